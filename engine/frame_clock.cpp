#include "engine/frame_clock.h"

#include "system/perf_counter.h"

namespace vitrelle {

void FrameClock::StartClock() {
    system::PerfCounter& counter = system::ActivePerfCounter();
    counter.QueryFrequency(&counterFrequency);
    counter.QueryCounter(&startCount);
}

int64_t FrameClock::WholeMilliseconds(int64_t delta, int64_t frequency) {
    if (frequency <= 0) return 0;
    // delta * 1000 / frequency, split so the product cannot overflow (a
    // nanosecond counter would overflow after about 106 days otherwise).
    return (delta / frequency) * 1000 + ((delta % frequency) * 1000) / frequency;
}

bool FrameClock::Tick() {
    if (++frameCounter != 10) return false;

    int64_t now = 0;
    system::ActivePerfCounter().QueryCounter(&now);
    const int64_t ms = WholeMilliseconds(now - startCount, counterFrequency);
    const double seconds = ms * 0.001;
    const double interval = seconds - lastSeconds;
    lastSeconds = seconds;
    frameCounter = 0;
    // Ten frames in no measurable time (or no counter at all) would make the
    // estimate infinite for good; keep the previous estimate instead.
    if (interval > 0.0) fpsEstimate = (10.0 / interval + fpsEstimate) * 0.5;
    return true;
}

}  // namespace vitrelle
