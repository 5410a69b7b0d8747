/*
 * Keeps the replaceable counter in a plain global pointer, null meaning the system's, which
 * SystemSeconds reads whatever is installed.
 */
#include "system/perf_counter.h"

namespace vitrelle::system {
namespace {
PerfCounter* gActive = nullptr;
}

double SystemSeconds() {
    PerfCounter& counter = SystemPerfCounter();
    int64_t frequency = 1, ticks = 0;
    if (!counter.QueryFrequency(&frequency) || frequency <= 0) return 0;
    counter.QueryCounter(&ticks);
    return double(ticks) / double(frequency);
}

PerfCounter& ActivePerfCounter() { return gActive != nullptr ? *gActive : SystemPerfCounter(); }

// Ownership stays with the caller, who must keep the counter alive while installed.
PerfCounter* SetPerfCounter(PerfCounter* counter) {
    PerfCounter* previous = gActive;
    gActive = counter;
    return previous;
}

}  // namespace vitrelle::system
