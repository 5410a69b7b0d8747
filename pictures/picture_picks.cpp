/*
 * Draws indices at random, holding costly ones back while cheap ones remain. Next moves costly
 * draws from pool_ to waiting_, and takes from waiting_ once the pool is empty or kCheapPerCostly
 * cheap ones have gone out since the last costly one.
 */
#include "pictures/picture_picks.h"

namespace vitrelle {

void PicturePicks::Add(uint32_t index) { pool_.push_back(index); }

void PicturePicks::Clear() {
    pool_.clear();
    waiting_.clear();
}

// The list must not be empty; the last entry fills the gap, so removal shifts nothing.
uint32_t PicturePicks::TakeAtRandom(std::mt19937_64& random, std::vector<uint32_t>* from) {
    const size_t pick = size_t(random() % from->size());
    const uint32_t index = (*from)[pick];
    (*from)[pick] = from->back();
    from->pop_back();
    return index;
}

bool PicturePicks::Next(std::mt19937_64& random, const std::function<PictureCost(uint32_t index)>& judge,
                        uint32_t* index, bool* costly) {
    while (!pool_.empty() && !(cheapSinceCostly_ >= kCheapPerCostly && !waiting_.empty())) {
        const uint32_t drawn = TakeAtRandom(random, &pool_);
        // 0 is not yet judged, 1 cheap, 2 costly; Clear keeps these verdicts.
        if (judged_.size() <= drawn) judged_.resize(size_t(drawn) + 1, 0);
        if (judged_[drawn] == 0)
            judged_[drawn] = judge && judge(drawn) == PictureCost::Costly ? 2 : 1;
        if (judged_[drawn] == 2) {
            waiting_.push_back(drawn);
            continue;
        }
        ++cheapSinceCostly_;
        *index = drawn;
        *costly = false;
        return true;
    }
    if (waiting_.empty()) return false;
    cheapSinceCostly_ = 0;
    *index = TakeAtRandom(random, &waiting_);
    *costly = true;
    return true;
}

}  // namespace vitrelle
