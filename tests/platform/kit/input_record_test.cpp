// KIT_RECORD_INPUT: the keys the pump received are written as an input
// script at kit::End, and replaying that script gives the same key states
// frame by frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kit/input.h"
#include "kit/virtual_input.h"
#include "kit/window.h"
#include "tests/support/self_child.h"
#include "tests/support/temp_dir.h"

namespace {

std::string RunRecordChild(const std::string& env) {
    return test_support::RunSelfChild("CM_INPUT_RECORD_CHILD=1 " + env, "InputRecordChild.*");
}

// Presses keys through window-system events on frames 2, 3 and 5 (a repeat
// of a held key included), then prints the frames with Z or Up down.
TEST(InputRecordChild, PressAndReport) {
    if (std::getenv("CM_INPUT_RECORD_CHILD") == nullptr) GTEST_SKIP() << "runs only as a child";
    ASSERT_EQ(kit::Init(), 0);
    const bool live = std::getenv("CM_INPUT_RECORD_LIVE") != nullptr;
    std::string seen;
    for (int frame = 1; frame <= 7; ++frame) {
        if (live && frame == 2) kit::PushKeyEvent(44, true);
        if (live && frame == 3) kit::PushKeyEvent(200, true);
        if (live && frame == 4) kit::PushKeyEvent(44, true);  // still held: not a change
        if (live && frame == 5) kit::PushKeyEvent(44, false);
        ASSERT_EQ(kit::ProcessMessage(), 0);
        seen += " " + std::to_string(kit::IsKeyDown(44)) + std::to_string(kit::IsKeyDown(200));
        kit::ScreenFlip();
    }
    std::printf("\nseen:%s\n", seen.c_str());
    kit::End();
}

std::string Seen(const std::string& output) {
    const size_t at = output.find("\nseen:");
    return at == std::string::npos ? "(missing)" : output.substr(at + 6, output.find('\n', at + 6) - at - 6);
}

TEST(InputRecord, RecordedKeysReplayFrameForFrame) {
    TempDir dir;
    const std::string record = (dir.path() / "keys.txt").string();
    const std::string live =
        RunRecordChild("KIT_RENDERER=null CM_INPUT_RECORD_LIVE=1 KIT_RECORD_INPUT='" + record + "'");
    EXPECT_EQ(Seen(live), " 00 10 11 11 01 01 01") << live;
    EXPECT_EQ(dir.Read("keys.txt"),
              "# keys received, by drawn frame: FRAME KEY down|up\n2 44 down\n3 200 down\n5 44 up\n");
    const std::string replay = RunRecordChild("KIT_RENDERER=null KIT_INPUT_SCRIPT='" + record + "'");
    EXPECT_EQ(Seen(replay), Seen(live)) << replay;
}

}  // namespace
