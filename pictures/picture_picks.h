// The order a round's pictures are decoded in: at random, but a costly one
// drawn while cheap ones remain waits, so that one large picture never keeps
// the cheap ones from the screen. A waiting one is taken when no cheap one
// is left, or once kCheapPerCostly cheap ones have come since the last
// costly one (a screenful: then the screen is full and each picture only
// replaces one). The cost of each path is judged once, on its first draw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "pictures/picture_cost.h"

namespace vitrelle {

class PicturePicks {
public:
    static constexpr size_t kCheapPerCostly = 30;

    // A path by its index into the caller's list.
    void Add(uint32_t index);
    bool Empty() const { return pool_.empty() && waiting_.empty(); }
    void Clear();

    // Takes the next path of the round into *index; false when none is
    // left. `judge` tells a path's cost (it may read the file); it is asked
    // once per path, and is not asked when it is null (every path cheap).
    // *costly says what the taken one is.
    bool Next(std::mt19937_64& random, const std::function<PictureCost(uint32_t index)>& judge, uint32_t* index,
              bool* costly);

private:
    static uint32_t TakeAtRandom(std::mt19937_64& random, std::vector<uint32_t>* from);

    std::vector<uint32_t> pool_;     // not yet drawn, or drawn and cheap
    std::vector<uint32_t> waiting_;  // costly ones drawn, not yet taken
    std::vector<uint8_t> judged_;    // by index: 0 not yet, 1 cheap, 2 costly
    size_t cheapSinceCostly_ = 0;
};

}  // namespace vitrelle
