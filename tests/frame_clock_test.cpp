/*
 * Drives the frame clock with simulated time and checks the frame rate and seconds it derives. The
 * fixture puts its own counter in place of the global one, and each test advances that counter,
 * then ticks the clock. Measurements appear on every tenth tick, so the tests work in groups of
 * ten frames.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/frame_clock.h"
#include "system/perf_counter.h"

namespace vitrelle {
namespace {

// Installs a simulated counter for the test's lifetime.
class FrameClockTest : public ::testing::Test {
protected:
    void Use(int64_t frequency) {
        // Assigned in place, so the pointer SetUp installed stays valid; the clock must start
        // after this, on the new counter.
        counter_ = system::SimulatedPerfCounter(frequency);
        clock_ = FrameClock();
        clock_.StartClock();
    }
    void SetUp() override {
        previous_ = system::SetPerfCounter(&counter_);
        Use(1000000000);
    }
    // Puts the earlier counter back before counter_ is destroyed, so no dangling pointer stays
    // installed.
    void TearDown() override { system::SetPerfCounter(previous_); }

    // Ticks n frames, advancing the counter by `each` ticks per frame.
    void Frames(int n, int64_t each) {
        for (int i = 0; i < n; ++i) {
            counter_.Advance(each);
            clock_.Tick();
        }
    }

    system::SimulatedPerfCounter counter_;
    system::PerfCounter* previous_ = nullptr;
    FrameClock clock_;
};

TEST_F(FrameClockTest, FirstNineFramesKeepTheStartEstimate) {
    for (int frame = 1; frame <= 9; ++frame) {
        counter_.Advance(50000000);
        EXPECT_FALSE(clock_.Tick());
        EXPECT_EQ(clock_.fpsEstimate, 15.0);
        EXPECT_EQ(clock_.lastSeconds, 0.0);
    }
    counter_.Advance(50000000);  // 500 ms from the start at frame 10
    EXPECT_TRUE(clock_.Tick());
    EXPECT_EQ(clock_.lastSeconds, 0.5);
    // Ten frames in 0.5 s are 20 fps, averaged with the old estimate: (15 + 20) / 2 = 17.5.
    EXPECT_EQ(clock_.fpsEstimate, 17.5);
    EXPECT_EQ(clock_.frameCounter, 0);
}

TEST_F(FrameClockTest, SteadyRateConvergesOnlyOnEveryTenthFrame) {
    // At 25 fps each measurement halves the remaining gap: 15, 20, 22.5 and so on.
    const double expected[] = {20.0, 22.5, 23.75, 24.375, 24.6875};
    for (double estimate : expected) {
        Frames(9, 40000000);
        const double before = clock_.fpsEstimate;
        Frames(1, 40000000);
        EXPECT_NE(clock_.fpsEstimate, before);
        EXPECT_DOUBLE_EQ(clock_.fpsEstimate, estimate);
    }
}

TEST_F(FrameClockTest, SecondsAdvanceInWholeMilliseconds) {
    Use(3579545);
    counter_.Advance(1789772);  // 499.9998 ms
    // Adds no time; the ten ticks only bring the clock to its measuring frame.
    Frames(10, 0);
    EXPECT_EQ(clock_.lastSeconds, 499 * 0.001);

    Use(1000000000);
    Frames(10, 123456789);  // 1234.56789 ms
    EXPECT_EQ(clock_.lastSeconds, 1234 * 0.001);
}

TEST_F(FrameClockTest, ZeroIntervalAndMissingCounterKeepTheEstimateFinite) {
    Frames(10, 0);
    EXPECT_TRUE(std::isfinite(clock_.fpsEstimate));
    EXPECT_EQ(clock_.fpsEstimate, 15.0);
    Frames(10, 10000000);  // the clock recovers with the next real interval
    // 100 ms for ten frames is 100 fps: (15 + 100) / 2.
    EXPECT_EQ(clock_.fpsEstimate, 57.5);

    Use(0);  // no high-resolution counter
    Frames(30, 10000000);
    EXPECT_EQ(clock_.fpsEstimate, 15.0);
    EXPECT_EQ(clock_.lastSeconds, 0.0);
}

TEST(FrameClockMilliseconds, NoOverflowOnLongRuns) {
    // 200 days of a nanosecond counter: delta * 1000 alone would overflow.
    const int64_t ns = int64_t(200) * 86400 * 1000000000 + 999999;
    EXPECT_EQ(FrameClock::WholeMilliseconds(ns, 1000000000), int64_t(200) * 86400 * 1000);
    EXPECT_EQ(FrameClock::WholeMilliseconds(1789772, 3579545), 499);
    EXPECT_EQ(FrameClock::WholeMilliseconds(5, 0), 0);
}

}  // namespace
}  // namespace vitrelle
