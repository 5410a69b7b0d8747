#include "tests/support/test_clock.h"

#include <time.h>

#include <cstdint>

#include "system/perf_counter.h"

namespace vitrelle::test {

double Now() {
    // The system's counter, not the frame clock's, which a test may replace.
    system::PerfCounter& counter = system::SystemPerfCounter();
    int64_t ticksPerSecond = 1, ticks = 0;
    counter.QueryFrequency(&ticksPerSecond);
    counter.QueryCounter(&ticks);
    return double(ticks) / double(ticksPerSecond);
}

void Pause(double seconds) {
    timespec t{time_t(seconds), long((seconds - double(time_t(seconds))) * 1e9)};
    nanosleep(&t, nullptr);
}

}  // namespace vitrelle::test
