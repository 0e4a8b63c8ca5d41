// KIT_FRAME_TIMES: every drawn frame's wall and CPU time are written at
// kit::End, one line a frame, on the real clock even under virtual time.
#include <gtest/gtest.h>

#include <time.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "kit/window.h"
#include "tests/support/self_child.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kFrames = 5;
constexpr int kBusyFrame = 3;
constexpr double kBusyMs = 40.0;

double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Five flips; the work of frame 3 keeps the CPU busy for 40 ms of its own
// time, so a loaded machine that shares the core lengthens the frame's wall
// time but takes nothing from its CPU time.
TEST(FrameTimesChild, FlipFiveFrames) {
    if (std::getenv("CM_FRAME_TIMES_CHILD") == nullptr) GTEST_SKIP() << "runs only as a child";
    ASSERT_EQ(kit::Init(), 0);
    volatile double sink = 0;
    for (int frame = 1; frame <= kFrames; ++frame) {
        ASSERT_EQ(kit::ProcessMessage(), 0);
        if (frame == kBusyFrame) {
            const double until = ThreadCpuMs() + kBusyMs;
            while (ThreadCpuMs() < until) sink = sink + 1.0;
        }
        kit::ScreenFlip();
    }
    kit::End();
}

struct FrameLine {
    int frame;
    double wallMs, cpuMs;
};

std::vector<FrameLine> ParseTimes(const std::string& text) {
    std::vector<FrameLine> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        FrameLine f{};
        fields >> f.frame >> f.wallMs >> f.cpuMs;
        if (fields) lines.push_back(f);
    }
    return lines;
}

TEST(FrameTimes, OneLinePerFrameOnTheRealClockUnderVirtualTime) {
    TempDir dir;
    const std::string path = (dir.path() / "times.txt").string();
    const std::string out = test_support::RunSelfChild(
        "CM_FRAME_TIMES_CHILD=1 KIT_RENDERER=null KIT_TIME=virtual KIT_FRAME_TIMES='" + path + "'",
        "FrameTimesChild.*");
    const std::string text = dir.Read("times.txt");
    ASSERT_EQ(text.rfind("# drawn frames: FRAME WALL_MS CPU_MS\n", 0), 0u) << text << out;
    const std::vector<FrameLine> lines = ParseTimes(text);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kFrames)) << text;
    for (int i = 0; i < kFrames; ++i) {
        EXPECT_EQ(lines[i].frame, i + 1);
        EXPECT_GE(lines[i].wallMs, 0.0);
        EXPECT_GE(lines[i].cpuMs, 0.0);
    }
    // The busy frame shows its work in both clocks; virtual time would have
    // shown no wall time at all.
    const FrameLine& busy = lines[kBusyFrame - 1];
    EXPECT_GE(busy.cpuMs, kBusyMs * 0.9) << text;
    EXPECT_GE(busy.wallMs, kBusyMs * 0.9) << text;
}

}  // namespace
