/*
 * Checks the kit clock under virtual time, where a frame loop paced to an absolute schedule
 * advances the clock by exactly the scheduled amount while taking almost no wall time. The
 * microsecond, millisecond and performance-counter readings agree, and only waits move them.
 */
#include "kit/time.h"

#include <gtest/gtest.h>

#include <chrono>

// CTest runs the kit tests with KIT_TIME=virtual.
TEST(Time, VirtualFrameLoopTakesNoWallTime) {
    ASSERT_TRUE(kit::IsVirtualTime());
    const int64_t startUs = kit::NowUs();
    const int startMs = kit::NowMs();
    const auto wallStart = std::chrono::steady_clock::now();
    // A frame loop on an absolute 60 fps schedule, as frame pacing runs it.
    for (int frame = 1; frame <= 600; ++frame) {
        // Each deadline is reckoned from the start rather than from the last frame, so truncation
        // never adds up. Frame 1 waits until 16666 microseconds, and frame 600 lands on exactly
        // 600 * 1000000 / 60 = 10000000.
        const int64_t deadline = startUs + frame * int64_t{1000000} / 60;
        kit::WaitUs(deadline - kit::NowUs());
    }
    const auto wall = std::chrono::steady_clock::now() - wallStart;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(wall).count(), 250);
    EXPECT_NEAR(kit::NowMs() - startMs, 10000, 17);
    EXPECT_EQ(kit::NowUs() - startUs, 10000000);
}

TEST(Time, ClocksAgreeAndOnlyWaitsMoveThem) {
    const int64_t us = kit::NowUs();
    const uint64_t counter = kit::PerfCounter();
    // A frequency of 1000000000 makes the counter tick in nanoseconds, so the 3 ms wait below adds
    // 3000000 ticks.
    EXPECT_EQ(kit::PerfFrequency(), 1000000000u);
    EXPECT_EQ(kit::NowUs(), us);
    kit::WaitMs(3);
    EXPECT_EQ(kit::NowUs() - us, 3000);
    EXPECT_EQ(kit::PerfCounter() - counter, 3000000u);
    EXPECT_EQ(kit::NowMs(), static_cast<int>(kit::NowUs() / 1000));
    // Zero and negative waits return at once and leave the clock untouched.
    kit::WaitUs(0);
    kit::WaitUs(-5);
    kit::WaitMs(-1);
    EXPECT_EQ(kit::NowUs() - us, 3000);
}
