/*
 * Picks the texture slot for a new picture and records when slots were filled, so that empty slots
 * are used up in order before replacement starts.
 */
#include "scopes/photo_slots.h"

namespace vitrelle {

int PhotoSlots::SlotFor(const bool shown[kCount]) const {
    if (loaded_ < kCount) return loaded_;
    int oldestFree = -1, oldest = 0;
    for (int s = 0; s < kCount; ++s) {
        // Strict comparison: the lowest slot wins a tie.
        if (filledAt_[s] < filledAt_[oldest]) oldest = s;
        if (!shown[s] && (oldestFree < 0 || filledAt_[s] < filledAt_[oldestFree])) oldestFree = s;
    }
    return oldestFree >= 0 ? oldestFree : oldest;
}

void PhotoSlots::Filled(int slot, double now) {
    if (slot == loaded_ && loaded_ < kCount) ++loaded_;
    filledAt_[slot] = now;
    lastFill_ = now;
}

}  // namespace vitrelle
