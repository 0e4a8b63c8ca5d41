#include "engine/base/time_keeper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "engine/base/string_code.h"
#include "kit/time.h"
#include "kit/virtual_input.h"
#include "kit/window.h"
#include "tests/support/kit_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/save_stores.h"
#include "tests/support/self_child.h"

namespace {

// Runs on the kit's virtual clock (KIT_TIME=virtual): only waits move it, so
// the test's own waits stand for the work of a frame.
class TimeKeeperTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kit::IsVirtualTime()) << "pacing tests need KIT_TIME=virtual"; }

    static void Apply(int fpsLimit, int frameRate) {
        SettingsStore().GetInt(StrCode("fps-limit"), 0) = fpsLimit;
        SettingsStore().GetInt(StrCode("frame-rate"), 0) = frameRate;
        ApplyFrameRateSettings();
    }
    // One frame whose work takes `us`, then the frame wait; also reports how
    // long the wait itself took.
    static int Frame(int64_t us, int64_t* waited = nullptr) {
        kit::WaitUs(us);
        const int64_t before = kit::NowUs();
        const int result = TimeKeeper::GetInstance().CHRONO_Frame();
        if (waited) *waited = kit::NowUs() - before;
        return result;
    }

    FreshSaveStores stores_;
    TimeKeeper& keeper_ = TimeKeeper::GetInstance();
};

TEST_F(TimeKeeperTest, FrameRateSettings) {
    struct Case {
        int frameRate;
        int fps;
        int64_t period;
    };
    const Case cases[] = {{0, 60, 16666}, {5, 60, 16666}, {10, 60, 16666}, {11, 11, 90909}, {144, 144, 6944}};
    for (const Case& c : cases) {
        Apply(1, c.frameRate);
        EXPECT_TRUE(keeper_.IsEnabled());
        EXPECT_FALSE(keeper_.IsStarted());
        EXPECT_EQ(keeper_.GetMode(), TimeKeeper::kModeChrono);
        EXPECT_EQ(keeper_.GetFps(), c.fps) << c.frameRate;
        EXPECT_EQ(keeper_.GetPeriodUs(), c.period) << c.frameRate;
    }
    Apply(0, 30);  // pacing off keeps mode and rate
    EXPECT_FALSE(keeper_.IsEnabled());
    EXPECT_EQ(keeper_.GetMode(), TimeKeeper::kModeChrono);
    EXPECT_EQ(keeper_.GetFps(), 144);
}

// Both clocks keep the same schedule; the table runs each case in each mode.
class TimeKeeperModes : public TimeKeeperTest, public ::testing::WithParamInterface<int> {
protected:
    void Start(int fps) {
        keeper_.Enable(GetParam(), fps);
        ASSERT_EQ(keeper_.CHRONO_Frame(), 0);  // the first call only sets the base
        ASSERT_TRUE(keeper_.IsStarted());
    }
};

TEST_P(TimeKeeperModes, OnTimeAndEarlyFrames) {
    Start(60);
    int64_t waited = -1;
    EXPECT_EQ(Frame(16666, &waited), 0);
    EXPECT_EQ(waited, 0);
    EXPECT_EQ(Frame(16666 - 5000, &waited), 0);  // 5 ms early: no wait
    EXPECT_EQ(waited, 0);
    EXPECT_EQ(Frame(16666 + 20000, &waited), 2);  // 15 ms late on the schedule
    EXPECT_EQ(waited, 0);

    keeper_.Enable(GetParam(), 30);
    ASSERT_EQ(keeper_.CHRONO_Frame(), 0);
    EXPECT_EQ(Frame(33333 - 30000, &waited), 1);  // 30 ms early: waits until 10 ms ahead
    EXPECT_EQ(waited, 20000);
}

TEST_P(TimeKeeperModes, LateFramesCatchUpWithoutWaiting) {
    Start(60);
    EXPECT_EQ(Frame(16666 + 50000), 2);
    // The schedule is absolute: frames of 4 ms each run without a wait until
    // the 50 ms are made up.
    std::vector<int> results;
    int64_t waitedTotal = 0;
    for (int i = 0; i < 4; ++i) {
        int64_t waited = 0;
        results.push_back(Frame(4000, &waited));
        waitedTotal += waited;
    }
    EXPECT_EQ(results, (std::vector<int>{2, 2, 2, 0}));  // late by 37.3, 24.7, 12.0, then 0.7 ms early
    EXPECT_EQ(waitedTotal, 0);
    int64_t waited = 0;
    EXPECT_EQ(Frame(4000, &waited), 1);  // 13.3 ms early: waits until 10 ms ahead
    EXPECT_EQ(waited, 3330);
}

TEST_P(TimeKeeperModes, LongStallRestartsTheSchedule) {
    Start(60);
    EXPECT_EQ(Frame(16666 + 150000), -1);
    EXPECT_FALSE(keeper_.IsStarted());
    EXPECT_EQ(Frame(0), 0);  // a new base
    EXPECT_TRUE(keeper_.IsStarted());
    EXPECT_EQ(Frame(16666), 0);

    // More than 100 ms early restarts too (the clock cannot run backwards, so
    // the base is pushed forward instead).
    keeper_.ShiftBase(200);
    EXPECT_EQ(Frame(16666), -1);
    EXPECT_EQ(Frame(0), 0);
}

TEST_P(TimeKeeperModes, ShiftedBaseHidesADeliberateWait) {
    Start(60);
    keeper_.ShiftBase(120);
    EXPECT_EQ(Frame(16666 + 120000), 0);
    EXPECT_EQ(Frame(16666), 0);
}

TEST_P(TimeKeeperModes, FoldEvery1200FramesKeepsTheSchedule) {
    Start(60);
    // Across the fold the lateness must carry on exactly.
    for (int i = 1; i <= 1199; ++i) ASSERT_EQ(Frame(16666), 0) << i;
    EXPECT_EQ(keeper_.GetFrames(), 1199);
    EXPECT_EQ(Frame(16666), 0);
    EXPECT_EQ(keeper_.GetFrames(), 1200);
    EXPECT_EQ(Frame(16666 + 9000), 0);  // frame 1201 folds to 1, still 9 ms late
    EXPECT_EQ(keeper_.GetFrames(), 1);
    EXPECT_EQ(Frame(16666 + 2000), 2);  // 11 ms late
    EXPECT_EQ(Frame(0), 0);  // 5.7 ms early
    int64_t waited = 0;
    EXPECT_EQ(Frame(0, &waited), 1);  // 22.3 ms early
    EXPECT_EQ(waited, 12332);
}

TEST_P(TimeKeeperModes, DisabledReturnsZeroAtOnce) {
    Start(60);
    Apply(0, 0);
    for (int64_t work : {0, 200000, 5000}) {
        int64_t waited = -1;
        EXPECT_EQ(Frame(work, &waited), 0);
        EXPECT_EQ(waited, 0);
    }
}

TEST_P(TimeKeeperModes, VerboseLines) {
    const char* source = GetParam() == TimeKeeper::kModeChrono ? "TimeKeeper::CHRONO_Frame" : "TimeKeeper::DXLIB_Frame";
    Start(30);
    LogCapture log;
    EXPECT_EQ(Frame(3333), 1);
    EXPECT_EQ(Frame(333333), -1);
    EXPECT_TRUE(log.lines().empty());  // quiet unless verbose

    keeper_.ToggleVerbose();
    ASSERT_EQ(Frame(0), 0);
    EXPECT_EQ(Frame(3333), 1);
    EXPECT_EQ(Frame(363333), -1);  // 320 ms late at the second frame
    keeper_.ToggleVerbose();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "[0/INFO: " + std::string(source) + "()]: waited cycles: 1 -- current delta: -30000 >> -10000\n",
                               "[0/INFO: " + std::string(source) + "()]: Too much slowness(delta = 320000); initializing.\n",
                           }));
}

// Sets a frame limit that has already passed; a limit needs one flip behind
// it (0 means no limit), whichever test ran first.
void PassFrameLimit() {
    if (kit::GetFlipCount() == 0) {
        test_support::EnsureKitWindow();
        kit::ScreenFlip();
    }
    setenv("KIT_MAX_FRAMES", std::to_string(kit::GetFlipCount()).c_str(), 1);
}

// The frame-limit seam ends a run during the wait as a quit does: the wait
// ends with -1 and nothing is logged, since nothing failed.
TEST_P(TimeKeeperModes, TheFrameLimitEndsTheWaitQuietly) {
    Start(30);
    PassFrameLimit();
    LogCapture log;
    const int result = Frame(0);
    unsetenv("KIT_MAX_FRAMES");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
}

// A window closed during the wait is a failed pump: -1 after the Fatal
// line. Runs in a child of this binary, since a closed window stays closed.
TEST_P(TimeKeeperModes, AClosedWindowEndsTheWaitWithAFatalLine) {
    const std::string mode = GetParam() == TimeKeeper::kModeChrono ? "Chrono" : "Dxlib";
    if (std::getenv("CM_TIME_KEEPER_CLOSE_CHILD") == nullptr) {
        int status = -1;
        const std::string output = test_support::RunSelfChild(
            "CM_TIME_KEEPER_CLOSE_CHILD=1", "Clocks/TimeKeeperModes.AClosedWindowEndsTheWaitWithAFatalLine/" + mode,
            &status);
        EXPECT_EQ(status, 0) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        return;
    }
    test_support::EnsureKitWindow();
    Start(30);
    ASSERT_TRUE(kit::PushWindowCloseEvent());
    LogCapture log;
    EXPECT_EQ(Frame(0), -1);
    const std::string source = mode == "Chrono" ? "TimeKeeper::CHRONO_Frame" : "TimeKeeper::DXLIB_Frame";
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"[3/FATAL: " + source + "()]: ProcessMessage failure.\n"}));
}

TEST_F(TimeKeeperTest, ModeNoneReturnsMinusOne) {
    keeper_.Enable(TimeKeeper::kModeNone, 60);
    EXPECT_EQ(keeper_.CHRONO_Frame(), -1);
    keeper_.Disable();
    EXPECT_EQ(keeper_.CHRONO_Frame(), -1);
}

INSTANTIATE_TEST_SUITE_P(Clocks, TimeKeeperModes, ::testing::Values(TimeKeeper::kModeChrono, TimeKeeper::kModeDxlib),
                         [](const auto& info) { return info.param == TimeKeeper::kModeChrono ? "Chrono" : "Dxlib"; });

}  // namespace
