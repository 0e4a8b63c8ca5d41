// The input test screen closes once Esc has been held for more than 60
// passes, else with the message pump's result.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/media/game_input.h"
#include "engine/media/input_control.h"
#include "kit/graphics.h"
#include "kit/input.h"
#include "kit/virtual_input.h"
#include "kit/window.h"
#include "tests/support/input_fixture.h"
#include "tests/support/kit_window.h"
#include "tests/support/temp_dir.h"

namespace {

// Run in a child process of its own, so that the input script is read at
// its first pump and its frames count from 1. The window is there so that
// the screen's flips count the frames the script and the limit name.
[[noreturn]] void RunScreenAndExit() {
    test_support::EnsureKitWindow();
    registerDefaultInputs();
    const int result = InputControl::GetInstance().TestJoyPad(1.0);
    std::exit(result == 1 ? 1 : result == -1 ? 2 : 3);
}

TEST(JoyPadTestScreen, ClosesAfterEscIsHeldForMoreThanSixtyPasses) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* script;
        const char* maxFrames;
        int exitCode;  // 1: closed by Esc, 2: the pump's -1
    };
    const Case cases[] = {
        {"1 Esc down\n", "61", 1},
        {"1 Esc down\n", "60", 2},
        {"1 Esc down\n30 Esc up\n31 Esc down\n", "91", 1},
        {"1 Esc down\n30 Esc up\n31 Esc down\n", "90", 2},
        {"1 Z down\n", "80", 2},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " max " + c.maxFrames);
        const std::string path = dir.Write("script.txt", c.script).string();
        setenv("KIT_INPUT_SCRIPT", path.c_str(), 1);
        setenv("KIT_MAX_FRAMES", c.maxFrames, 1);
        EXPECT_EXIT(RunScreenAndExit(), ::testing::ExitedWithCode(c.exitCode), "");
    }
    unsetenv("KIT_INPUT_SCRIPT");
    unsetenv("KIT_MAX_FRAMES");
}

using JoyPadTestScreenDraws = InputFixture;

// Every part of the screen is drawn (pads, keys, mouse, game inputs, then
// Steam controllers) until the pump gives up, whose result comes back.
TEST_F(JoyPadTestScreenDraws, ReturnsThePumpsResultAndRestoresTheTarget) {
    test_support::EnsureKitWindow();
    registerDefaultInputs();
    control().Initialize();
    const int pad = kit::AttachVirtualController("Cobalt Screen Pad");
    const int stick = kit::AttachVirtualJoystick("Cobalt Screen Stick", 6, 32, 4);
    kit::SetVirtualPadButton(pad, kit::kXInputA, true);
    kit::SetVirtualPadAxis(stick, 0, 32767);
    Key(44, true);
    Mouse(2, true);

    const int screen = kit::MakeScreen(64, 64, true);
    kit::SetDrawScreen(screen);
    const std::string limit = std::to_string(kit::GetFlipCount() + 5);  // five more drawn frames
    setenv("KIT_MAX_FRAMES", limit.c_str(), 1);
    EXPECT_EQ(control().TestJoyPad(0.5), -1);
    EXPECT_EQ(control().padCount, 2) << "the screen reloads the devices";
    EXPECT_EQ(control().GetInputState(44).downFrames, 5);
    EXPECT_EQ(kit::GetDrawScreen(), screen);

    StartSteam(1);
    control().Initialize();
    const std::string steamLimit = std::to_string(kit::GetFlipCount() + 3);
    setenv("KIT_MAX_FRAMES", steamLimit.c_str(), 1);
    EXPECT_EQ(control().TestJoyPad(1.0), -1);
    EXPECT_EQ(control().steamInputActive, 1);
    unsetenv("KIT_MAX_FRAMES");

    kit::SetDrawScreen(kit::kBackBuffer);
    kit::DeleteImage(screen);
    kit::DetachVirtualPad(pad);
    kit::DetachVirtualPad(stick);
}

}  // namespace
