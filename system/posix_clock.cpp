// Performance counter on POSIX: CLOCK_MONOTONIC in nanoseconds.
#include <time.h>

#include "system/perf_counter.h"

namespace vitrelle::system {
namespace {

class PosixPerfCounter : public PerfCounter {
public:
    bool QueryFrequency(int64_t* ticksPerSecond) override {
        *ticksPerSecond = 1000000000;
        return true;
    }
    // Seconds are widened to 64 bits before scaling: 2 s and 5 ns give 2000000005. On failure the
    // ticks become 0, so a caller ignoring the result still reads a defined value.
    bool QueryCounter(int64_t* ticks) override {
        timespec ts{};
        if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) {
            *ticks = 0;
            return false;
        }
        *ticks = int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
        return true;
    }
};

}  // namespace

PerfCounter& SystemPerfCounter() {
    // Built on the first call, so static initialisers elsewhere can use it.
    static PosixPerfCounter counter;
    return counter;
}

}  // namespace vitrelle::system
