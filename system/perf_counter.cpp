#include "system/perf_counter.h"

namespace vitrelle::platform {
namespace {
PerfCounter* gActive = nullptr;
}

PerfCounter& ActivePerfCounter() { return gActive != nullptr ? *gActive : SystemPerfCounter(); }

PerfCounter* SetPerfCounter(PerfCounter* counter) {
    PerfCounter* previous = gActive;
    gActive = counter;
    return previous;
}

}  // namespace vitrelle::platform
