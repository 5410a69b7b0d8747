// Which texture of the Photos scope a photo index shows, and which one a new
// picture of a user's folder replaces. Until 30 pictures have come, index i
// shows slot i mod the number that came (a small folder thus fills every
// square); from then on a new picture is taken every kReplaceSeconds of the
// scope's time and replaces a slot that no square shows, the one loaded
// longest ago, else the one loaded longest ago of all. No GL: the scope
// uploads.
#pragma once

namespace vitrelle {

class PhotoSlots {
public:
    static constexpr int kCount = 30;
    static constexpr double kReplaceSeconds = 5.0;

    // The slot photo index `index` draws from; the index itself before any
    // picture came (an empty texture: a plain square).
    int SlotOf(int index) const { return loaded_ == 0 || loaded_ >= kCount ? index : index % loaded_; }
    // Whether a new picture is wanted at scope time `now` (seconds).
    bool Wants(double now) const { return loaded_ < kCount || now - lastFill_ >= kReplaceSeconds; }
    // The slot a new picture goes to; shown[s] is true when a square shows
    // slot s.
    int SlotFor(const bool shown[kCount]) const;
    void Filled(int slot, double now);
    int Loaded() const { return loaded_; }

private:
    int loaded_ = 0;
    double lastFill_ = 0.0;
    double filledAt_[kCount] = {};
};

}  // namespace vitrelle
