// The high-resolution performance counter: monotonic integer ticks against a
// separate frequency. The frame clock reads it through this seam so that tests
// and the renderer can run on simulated time.
#pragma once

#include <cstdint>

namespace vitrelle::system {

class PerfCounter {
public:
    virtual ~PerfCounter() = default;
    // Each fills its argument and tells whether it could; callers may ignore it.
    virtual bool QueryFrequency(int64_t* ticksPerSecond) = 0;
    virtual bool QueryCounter(int64_t* ticks) = 0;
};

// The system's counter (CLOCK_MONOTONIC in nanoseconds on POSIX).
PerfCounter& SystemPerfCounter();

// The system's counter in seconds (0 when it cannot be read), for rates
// measured in real time.
double SystemSeconds();

// The counter the frame clock reads: the system's unless replaced. Passing
// nullptr restores the system's; the previous one is returned.
PerfCounter& ActivePerfCounter();
PerfCounter* SetPerfCounter(PerfCounter* counter);

// A counter driven by hand: frequency fixed at construction, time advanced by
// Advance(). Used for tests and deterministic renders.
class SimulatedPerfCounter : public PerfCounter {
public:
    explicit SimulatedPerfCounter(int64_t ticksPerSecond = 1000000000) : frequency_(ticksPerSecond) {}
    bool QueryFrequency(int64_t* ticksPerSecond) override {
        *ticksPerSecond = frequency_;
        return frequency_ != 0;
    }
    bool QueryCounter(int64_t* ticks) override {
        *ticks = now_;
        return true;
    }
    void Advance(int64_t ticks) { now_ += ticks; }
    void Set(int64_t ticks) { now_ = ticks; }

private:
    int64_t frequency_;
    int64_t now_ = 0;
};

}  // namespace vitrelle::system
