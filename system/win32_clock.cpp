// Performance counter on Windows: QueryPerformanceCounter / Frequency.
#include <windows.h>

#include "system/perf_counter.h"

namespace vitrelle::system {
namespace {

// Reads the system's performance counter and its rate through one shared object; a failed call
// stores 0 and returns false, so the output is written on both paths.
class Win32PerfCounter : public PerfCounter {
public:
    bool QueryFrequency(int64_t* ticksPerSecond) override {
        LARGE_INTEGER value;
        BOOL ok = QueryPerformanceFrequency(&value);
        *ticksPerSecond = ok ? value.QuadPart : 0;
        return ok != 0;
    }
    bool QueryCounter(int64_t* ticks) override {
        LARGE_INTEGER value;
        BOOL ok = QueryPerformanceCounter(&value);
        *ticks = ok ? value.QuadPart : 0;
        return ok != 0;
    }
};

}  // namespace

PerfCounter& SystemPerfCounter() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static Win32PerfCounter counter;
    return counter;
}

}  // namespace vitrelle::system
