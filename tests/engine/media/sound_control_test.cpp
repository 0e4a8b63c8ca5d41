#include "engine/media/sound_control.h"

#include <gtest/gtest.h>

namespace {

class SoundControlTest : public ::testing::Test {
protected:
    void SetUp() override { sound().ClearRequestsForTesting(); }
    static SoundControl& sound() { return SoundControl::GetInstance(); }
};

TEST_F(SoundControlTest, NineRequestsOfOneKeyAtMost) {
    for (int i = 0; i < 10; ++i) sound().PlaySE(StrCode("hit"), 0.5, 1.0, -1, 0);
    sound().PlaySE(StrCode("other"), 0.5, 1.0, -1, 0);
    EXPECT_EQ(sound().requestQueue.size(), 10u);
    EXPECT_EQ(sound().requestQueue.back().key, StrCode("other"));
}

TEST_F(SoundControlTest, DelayedRequestsWaitApart) {
    sound().PlaySE(StrCode("late"), 0.25, 1.5, 2, 3);
    ASSERT_EQ(sound().delayedQueue.size(), 1u);
    EXPECT_TRUE(sound().requestQueue.empty());
    const SoundRequest& r = sound().delayedQueue[0];
    EXPECT_EQ(r.volume, 0.25);
    EXPECT_EQ(r.playRate, 1.5);
    EXPECT_EQ(r.perFrameLimit, 2);
    EXPECT_EQ(r.delay, 3);
}

TEST_F(SoundControlTest, MutedForTheSimulation) {
    sound().simulationMute = true;
    sound().PlaySE(StrCode("hit"), 0.5, 1.0, -1, 0);
    EXPECT_TRUE(sound().requestQueue.empty());
    EXPECT_TRUE(sound().requestCounts.empty());
}

}  // namespace
