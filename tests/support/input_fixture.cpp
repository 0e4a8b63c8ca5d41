/*
 * Resets the input world around every test: Steam stopped, every key and mouse button released
 * through the message pump, English names set and the input manager renewed. TearDown also
 * detaches the virtual pads the test attached and lifts every Steam digital action before running
 * the same reset. The attach functions reload the manager's devices, so a pad is visible to the
 * manager right after it is attached.
 */
#include "tests/support/input_fixture.h"

#include <cstdlib>

#include "engine/media/app_class.h"
#include "kit/input.h"
#include "kit/virtual_input.h"
#include "kit/window.h"
#include "steam/steam_api.h"
#include "tests/support/steam_test_double.h"
#include "tests/support/renew.h"

namespace {

// Virtual pads report without a focused window only with this set before
// the pads start.
[[maybe_unused]] const int g_background = setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);

// Records whether the fixture started Steam, so StopSteam shuts it down only in that case and can
// be called at any time.
bool g_steamRunning = false;

void ReleaseEverything() {
    // Sends up events for every key code and all eight mouse buttons, then pumps once, so no press
    // leaks into the next test.
    for (int code = 0; code < kit::kKeyCount; ++code) kit::PushKeyEvent(code, false);
    for (int bit = 0; bit < 8; ++bit) kit::PushMouseButtonEvent(bit, false, 0, 0);
    kit::ProcessMessage();
}

void StopSteam() {
    if (g_steamRunning) steam::SteamAPI_Shutdown();
    g_steamRunning = false;
    steam::ResetStandInBehaviour();
}

}  // namespace

void InputFixture::SetUp() {
    StopSteam();
    ReleaseEverything();
    SetJapanese(false);
    test_support::Renew(control());
}

void InputFixture::TearDown() {
    for (int id : attached_) kit::DetachVirtualPad(id);
    attached_.clear();
    for (const auto& [code, action] : control().steamActions) steam::SetDigitalActionDown(action.actionName.c_str(), false);
    StopSteam();
    ReleaseEverything();
    SetJapanese(false);
    test_support::Renew(control());
}

void InputFixture::Frame(int count) {
    for (int i = 0; i < count; ++i) {
        kit::ProcessMessage();
        control().UpdateInputs(1.0, "test");
    }
}

void InputFixture::Key(int code, bool down) { EXPECT_TRUE(kit::PushKeyEvent(code, down)) << code; }

void InputFixture::Mouse(int bit, bool down) { EXPECT_TRUE(kit::PushMouseButtonEvent(bit, down, 10, 10)) << bit; }

int InputFixture::AttachController(const std::string& product) {
    const int id = kit::AttachVirtualController(product.c_str());
    EXPECT_GE(id, 0) << product;
    attached_.push_back(id);
    control().ReloadInputDevices();
    return id;
}

int InputFixture::AttachJoystick(const std::string& product, int axes, int buttons, int hats) {
    const int id = kit::AttachVirtualJoystick(product.c_str(), axes, buttons, hats);
    EXPECT_GE(id, 0) << product;
    attached_.push_back(id);
    control().ReloadInputDevices();
    return id;
}

int InputFixture::PadOf(const std::string& product) {
    // Device numbers start at 1, which leaves 0 free to mean no match; the first pad with that
    // name wins.
    for (int pad = 1; pad <= control().padCount; ++pad) {
        if (control().devices[pad].productName == product) return pad;
    }
    return 0;
}

void InputFixture::Button(int pad, int button, bool down) { EXPECT_TRUE(kit::SetVirtualPadButton(pad, button, down)); }

void InputFixture::Axis(int pad, int axis, int value) { EXPECT_TRUE(kit::SetVirtualPadAxis(pad, axis, value)); }

void InputFixture::Hat(int pad, int hat, int pov) { EXPECT_TRUE(kit::SetVirtualPadHat(pad, hat, pov)); }

void InputFixture::StartSteam(int controllers) {
    StopSteam();
    steam::StandInBehaviour behaviour;
    behaviour.controllers = controllers;
    steam::SetStandInBehaviour(behaviour);
    ASSERT_TRUE(steam::SteamAPI_Init(480));
    g_steamRunning = true;
}

void InputFixture::SetJapanese(bool japanese) {
    AppClass::GetInstance().SetLanguage(japanese ? StrCode("japanese") : StrCode("english"));
}
