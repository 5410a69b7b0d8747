// FrameClock: counts frames and, every tenth frame, reads the performance
// counter to refresh a smoothed frames-per-second estimate and the whole
// milliseconds elapsed since the clock started (kept in seconds).
#pragma once

#include <cstdint>

namespace vitrelle {

struct FrameClock {
    int frameCounter = 0;        // frames since the last measurement
    int64_t counterFrequency = 0;  // counter ticks per second
    int64_t startCount = 0;      // counter value at StartClock
    double lastSeconds = 0.0;    // seconds value of the previous measurement
    double fpsEstimate = 15.0;   // smoothed frames per second

    // Reads the counter's frequency and start value.
    void StartClock();

    // Counts one frame; on every tenth it measures and returns true, with the
    // new seconds value in lastSeconds.
    bool Tick();

    // Whole milliseconds for a counter delta, truncated, without overflowing
    // for any delta a 64-bit counter can hold. 0 when the frequency is unknown.
    static int64_t WholeMilliseconds(int64_t delta, int64_t frequency);
};

}  // namespace vitrelle
