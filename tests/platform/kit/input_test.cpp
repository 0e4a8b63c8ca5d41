/*
 * Tests the kit input layer: key and mouse events pushed through virtual input become visible only
 * when a message pump delivers them. A press and release inside one pump still reads as down,
 * until the pump after a read drops it. Input scripts are parsed from text into frame-numbered key
 * changes that the pump applies on their frames alongside ordinary events. Each fixture test
 * starts from a cleared script and released keys. One test reruns this binary as a child so that a
 * script from the environment drives the pump from its first frame.
 */
#include "kit/input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/virtual_input.h"
#include "kit/window.h"
#include "platform/kit/src/input_script.h"
#include "tests/support/kit_log_capture.h"
#include "tests/support/kit_window.h"
#include "tests/support/self_child.h"
#include "tests/support/temp_dir.h"

namespace {

// One drawn frame: the real message pump, then the flip that closes the
// frame; returns the frame's number.
int64_t Pump() {
    test_support::EnsureKitWindow();
    // Read before the pump, so the number returned is the frame whose events and script lines this
    // pump delivers; ScriptedTapOnOneFrameReadsDownForThatFrame checks this.
    const int64_t frame = kit::GetMessageFrame();
    EXPECT_EQ(kit::ProcessMessage(), 0);
    // The flip closes the frame, so the next call reports a later frame number, which the script
    // tests count on.
    kit::ScreenFlip();
    return frame;
}

class KitInput : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty script, so scripted presses left by an earlier test cannot land on this test's
        // frames.
        kit::detail::SetInputScript({});
        // Leave every key and button up, whatever an earlier test did.
        for (int code = 0; code < kit::kKeyCount; ++code) kit::PushKeyEvent(code, false);
        // Each release also carries position 0,0, since clicks set the mouse position as
        // MousePositionFollowsMotionAndClicks shows.
        for (int bit = 0; bit < 8; ++bit) kit::PushMouseButtonEvent(bit, false, 0, 0);
        // One pump applies every release, so each test starts on a frame where nothing reads down.
        Pump();
    }
};

// The key state is a snapshot taken by the pump: pushing an event alone changes nothing that
// IsKeyDown or GetKeyboardState report.
TEST_F(KitInput, InjectedKeyReachesTheSnapshotInTheSamePump) {
    ASSERT_TRUE(kit::PushKeyEvent(44, true));
    EXPECT_EQ(kit::IsKeyDown(44), 0) << "nothing changes before the pump";
    Pump();
    uint8_t keys[kit::kKeyCount];
    EXPECT_EQ(kit::GetKeyboardState(keys), 0);
    EXPECT_EQ(keys[44], 1);
    EXPECT_EQ(kit::IsKeyDown(44), 1);
    EXPECT_EQ(keys[45], 0);

    Pump();
    EXPECT_EQ(kit::IsKeyDown(44), 1) << "a held key stays down";

    kit::PushKeyEvent(44, false);
    Pump();
    EXPECT_EQ(kit::IsKeyDown(44), 0);
}

// A tap (down and up before the game's next look) must never be lost: it
// reads as down for the pump that delivered it and as up from the next one.
TEST_F(KitInput, PressAndReleaseWithinOnePumpReadsDownForThatPumpOnly) {
    kit::PushKeyEvent(44, true);
    kit::PushKeyEvent(44, false);
    // Key 200 is pressed without a release, to contrast a held key with the tap on 44.
    kit::PushKeyEvent(200, true);
    Pump();
    uint8_t keys[kit::kKeyCount];
    kit::GetKeyboardState(keys);
    EXPECT_EQ(kit::IsKeyDown(44), 1);
    EXPECT_EQ(keys[44], 1);
    EXPECT_EQ(kit::IsKeyDown(200), 1);
    EXPECT_EQ(keys[45], 0);

    Pump();
    kit::GetKeyboardState(keys);
    EXPECT_EQ(kit::IsKeyDown(44), 0);
    EXPECT_EQ(keys[44], 0);
    EXPECT_EQ(kit::IsKeyDown(200), 1) << "a held key stays down";
}

// Frame pacing pumps while it waits, so several pumps may pass between two
// reads of the game: a tap delivered by one of them must still be read.
TEST_F(KitInput, TapSurvivesPumpsNobodyReadAndIsDroppedAfterItsRead) {
    kit::PushKeyEvent(45, true);
    kit::PushKeyEvent(45, false);
    Pump();
    Pump();
    Pump();
    // Three pumps passed without a read, yet the tap is still pending.
    EXPECT_EQ(kit::IsKeyDown(45), 1);
    EXPECT_EQ(kit::IsKeyDown(45), 1) << "every read before the next pump sees it";
    // The first pump after the tap was read drops it.
    Pump();
    EXPECT_EQ(kit::IsKeyDown(45), 0);

    // The same rule holds for mouse buttons: bit 1 is reported as kMouseRight.
    kit::PushMouseButtonEvent(1, true, 0, 0);
    kit::PushMouseButtonEvent(1, false, 0, 0);
    Pump();
    Pump();
    EXPECT_EQ(kit::GetMouseButtons(), kit::kMouseRight);
    Pump();
    EXPECT_EQ(kit::GetMouseButtons(), 0);
}

// A release followed by a press in one pump ends with the key down, so the key must not be treated
// as a tap and dropped on the next pump.
TEST_F(KitInput, HeldKeyReleasedAndPressedAgainWithinOnePumpStaysDown) {
    kit::PushKeyEvent(205, true);
    Pump();
    kit::PushKeyEvent(205, false);
    kit::PushKeyEvent(205, true);
    Pump();
    EXPECT_EQ(kit::IsKeyDown(205), 1);
    Pump();
    EXPECT_EQ(kit::IsKeyDown(205), 1);
}

TEST_F(KitInput, MouseClickWithinOnePumpReadsDownForThatPumpOnly) {
    kit::PushMouseButtonEvent(0, true, 3, 4);
    kit::PushMouseButtonEvent(0, false, 3, 4);
    Pump();
    EXPECT_EQ(kit::GetMouseButtons(), kit::kMouseLeft);
    Pump();
    EXPECT_EQ(kit::GetMouseButtons(), 0);
}

// Codes 0 and 144 have no physical key and 300 is out of range, so the push is refused; reads
// outside 0..255 return 0.
TEST_F(KitInput, KeysWithoutPhysicalKeyCannotBeInjected) {
    EXPECT_FALSE(kit::PushKeyEvent(144, true));
    EXPECT_FALSE(kit::PushKeyEvent(0, true));
    EXPECT_FALSE(kit::PushKeyEvent(300, true));
    EXPECT_EQ(kit::IsKeyDown(-1), 0);
    EXPECT_EQ(kit::IsKeyDown(256), 0);
}

// Bits 0 to 2 map to the named constants and higher bits pass through as 1 << bit.
TEST_F(KitInput, MouseButtonsLandOnTheKitsBits) {
    const struct {
        int bit;
        int mask;
    } cases[] = {{0, kit::kMouseLeft}, {1, kit::kMouseRight}, {2, kit::kMouseMiddle}, {3, 1 << 3}, {4, 1 << 4}};
    for (const auto& c : cases) {
        kit::PushMouseButtonEvent(c.bit, true, 10, 20);
        Pump();
        EXPECT_EQ(kit::GetMouseButtons(), c.mask) << c.bit;
        kit::PushMouseButtonEvent(c.bit, false, 10, 20);
        Pump();
        EXPECT_EQ(kit::GetMouseButtons(), 0) << c.bit;
    }
    EXPECT_EQ(kit::kMouseMiddle, 1 << 2);
    EXPECT_EQ(kit::kMouseRight, 1 << 1);

    kit::PushMouseButtonEvent(2, true, 5, 6);
    kit::PushMouseButtonEvent(1, true, 5, 6);
    Pump();
    // Middle (1 << 2) plus right (1 << 1) gives 0b110, so several held buttons combine into one
    // mask.
    EXPECT_EQ(kit::GetMouseButtons(), 0b110);
}

// Clicks carry coordinates and move the reported position too, not just motion events.
TEST_F(KitInput, MousePositionFollowsMotionAndClicks) {
    kit::PushMouseMotionEvent(321, 123);
    Pump();
    int x = -1, y = -1;
    EXPECT_EQ(kit::GetMousePosition(&x, &y), 0);
    EXPECT_EQ(x, 321);
    EXPECT_EQ(y, 123);
    kit::PushMouseButtonEvent(0, true, 7, 8);
    Pump();
    kit::GetMousePosition(&x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
}

TEST(InputScript, ParsesNumbersAndNamesAndSkipsBadLines) {
    KitLogCapture log;
    const std::string text =
        "# a comment\n"
        "\n"
        "5 Z up\n"
        "3 44 down\r\n"
        "3 Enter down\n"
        "0 Z down\n"
        "4 Nokey down\n"
        "4 Z sideways\n"
        "x Z down\n"
        "6 Z down extra\n"
        "7 esc up\n";
    const std::vector<kit::detail::ScriptedKey> lines = kit::detail::ParseInputScript(text, "test.txt");
    // Traced: the comment and blank lines are skipped; frame 0, an unknown name, a bad state, a
    // bad frame and an extra word are logged (5 lines); a trailing CR is stripped and lower-case
    // names are accepted, leaving 4 entries.
    ASSERT_EQ(lines.size(), 4u);
    const struct {
        int64_t frame;
        int code;
        bool down;
    } expected[] = {{3, 44, true}, {3, 28, true}, {5, 44, false}, {7, 1, false}};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].frame, expected[i].frame) << i;
        EXPECT_EQ(lines[i].code, expected[i].code) << i;
        EXPECT_EQ(lines[i].down, expected[i].down) << i;
    }
    EXPECT_EQ(log.lines().size(), 5u);
    EXPECT_TRUE(log.Contains("test.txt:6:"));
    EXPECT_TRUE(log.Contains("test.txt:10:"));
}

TEST_F(KitInput, ScriptPressesAndReleasesAtTheirFrames) {
    const int64_t base = kit::GetMessageFrame();
    // A release applies on its own frame: down on base+3 and up on base+5 give down frames base+3
    // and base+4 only.
    kit::detail::SetInputScript({{base + 3, 44, true}, {base + 5, 44, false}});
    std::vector<int64_t> seen;
    for (int i = 0; i < 7; ++i) {
        const int64_t frame = Pump();
        if (kit::IsKeyDown(44)) seen.push_back(frame);
    }
    EXPECT_EQ(seen, (std::vector<int64_t>{base + 3, base + 4}));
}

TEST_F(KitInput, ScriptedTapOnOneFrameReadsDownForThatFrame) {
    const int64_t next = kit::GetMessageFrame();
    // A down and an up on the same frame behave as a tap: down for that frame, up from the next.
    kit::detail::SetInputScript({{next, 205, true}, {next, 205, false}});
    EXPECT_EQ(Pump(), next);
    EXPECT_EQ(kit::IsKeyDown(205), 1);
    Pump();
    EXPECT_EQ(kit::IsKeyDown(205), 0);
}

TEST_F(KitInput, ScriptFileIsReadAndItsKeysMixWithEvents) {
    TempDir dir;
    const int64_t next = kit::GetMessageFrame();
    // The script releases 200 on next+1 while the event-held 45 stays down, so script and events
    // change keys independently.
    const auto path = dir.Write("script.txt", std::to_string(next) + " Up down\n" + std::to_string(next + 1) + " 200 up\n");
    ASSERT_TRUE(kit::detail::LoadInputScriptFile(path.c_str()));
    kit::PushKeyEvent(45, true);
    Pump();
    EXPECT_EQ(kit::IsKeyDown(200), 1);
    EXPECT_EQ(kit::IsKeyDown(45), 1);
    Pump();
    EXPECT_EQ(kit::IsKeyDown(200), 0);
    EXPECT_EQ(kit::IsKeyDown(45), 1);
}

TEST_F(KitInput, EnvironmentNamesTheScript) {
    TempDir dir;
    const auto path = dir.Write("env-script.txt", std::to_string(kit::GetMessageFrame()) + " X down\n");
    setenv("KIT_INPUT_SCRIPT", path.c_str(), 1);
    EXPECT_TRUE(kit::detail::LoadInputScriptFromEnvironment());
    unsetenv("KIT_INPUT_SCRIPT");
    // With the variable unset loading fails, and the script loaded before stays in effect: X (45)
    // still goes down on the next pump.
    EXPECT_FALSE(kit::detail::LoadInputScriptFromEnvironment());
    Pump();
    EXPECT_EQ(kit::IsKeyDown(45), 1);
}

// Run in a child process of this binary, so that its pump starts at frame 1
// with the script of its environment: prints the frames on which Z was down.
TEST(InputScriptChild, ReportFramesWithZDown) {
    // The fresh process starts its pump at frame 1 with no earlier pumps from other tests.
    if (std::getenv("CM_INPUT_SCRIPT_CHILD") == nullptr) GTEST_SKIP() << "runs only as the child of the next test";
    std::string frames;
    for (int i = 0; i < 7; ++i) {
        const int64_t frame = Pump();
        if (kit::IsKeyDown(44)) frames += " " + std::to_string(frame);
    }
    std::printf("\nframes-with-Z-down:%s\n", frames.c_str());
}

TEST(InputScript, EnvironmentScriptDrivesTheRealPumpFromTheFirstFrame) {
    TempDir dir;
    const auto script = dir.Write("script.txt", "# Z for two frames\n3 Z down\n5 Z up\n");
    int status = -1;
    const std::string output = test_support::RunSelfChild(
        "CM_INPUT_SCRIPT_CHILD=1 KIT_INPUT_SCRIPT='" + script.string() + "'", "InputScriptChild.*", &status);
    EXPECT_EQ(status, 0) << output;
    // Frames 3 and 4 only: the script's frame numbers line up with the child's first pump being
    // frame 1.
    EXPECT_NE(output.find("\nframes-with-Z-down: 3 4\n"), std::string::npos) << output;
}

TEST(InputScript, MissingFileIsLoggedAndRefused) {
    KitLogCapture log;
    // A missing file is refused, and the log names its path.
    EXPECT_FALSE(kit::detail::LoadInputScriptFile("/nonexistent/script.txt"));
    EXPECT_TRUE(log.Contains("/nonexistent/script.txt"));
}

}  // namespace
