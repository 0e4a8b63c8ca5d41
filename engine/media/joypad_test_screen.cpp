/*
 * Runs a blocking debug screen that draws the live input state each frame. It stops when the kit's
 * message processing reports a nonzero result or Esc has been held for more than 60 frames in a
 * row. TestJoyPad points drawing at the back buffer and reloads the input devices. Each loop pass
 * then updates inputs with a step of 1.0, clears the screen and draws in order: a header, the game
 * inputs, the mouse and held keys, then either raw pads or Steam Input controllers, and finally
 * the on-screen debug log. The helpers only read InputControl's public state through one
 * TestScreenText, which multiplies every coordinate by the same scale.
 */
#include "engine/media/joypad_test_screen.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "engine/base/look_basics.h"
#include "engine/media/font_control.h"
#include "engine/media/input_control.h"
#include "engine/media/on_screen_dbg.h"
#include "kit/graphics.h"
#include "kit/input.h"
#include "kit/shapes.h"
#include "kit/window.h"
#include "steam/steam_api.h"

namespace {

// Every line on this screen is printed with this font.
constexpr StringCode kDebugFont = StrCode("debug");
constexpr int kRed = 0xff0000;
constexpr int kYellow = 0xffff00;
constexpr int kEscKey = 1;
// The Esc counter must exceed this value, so quitting takes 61 consecutive frames with Esc down.
constexpr int kQuitFrames = 60;
constexpr double kRowStep = 8.0;
// Pads and Steam controllers alternate between these two x positions, two to a band.
constexpr double kPadColumns[2] = {450.0, 675.0};
// Vertical size of one band of two pad columns, enough for the heading, 16 buttons and the axes.
constexpr double kPadRowHeight = 260.0;

// Text in the debug font at (x, y) x scale.
class TestScreenText {
public:
    explicit TestScreenText(double scale) : scale_(scale) {}

    // The format attribute lets the compiler check the arguments. The text is cut at 511
    // characters and passed on through "%s", so percent signs in it are not read as a second
    // format.
    void operator()(double x, double y, int colour, const char* format, ...) const __attribute__((format(printf, 5, 6))) {
        char text[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        FontControl::GetInstance().printText(kDebugFont, Scaled(x), Scaled(y), colour, 0, "%s", text);
    }
    // Truncates toward zero after scaling. The same function sizes the clearing box and places the
    // debug log, so all of them follow one scale.
    int Scaled(double v) const { return static_cast<int>(v * scale_); }

private:
    double scale_;
};

using Ic = InputControl;

// The quit hint, the inputs seen this frame, and a notice for a new one.
void DrawHeader(const TestScreenText& text, const InputControl& input, int quitCounter, int32_t& lastAnnounced) {
    // The header says "/60", but quitting needs the counter to pass 60.
    text(0, 0, kWhite, "quit state %d/60", quitCounter);
    text(0, 10, kWhite, "For PC/Steam: Press ESC for 1 sec. to quit");
    text(0, 20, kWhite, "For PS4: Press L3 + R3 for 1 sec. to quit (on cnt.1)");
    text(0, 30, kWhite, "For Switch: Press L-Stick + R-Stick for 1 sec. to quit (on cnt.1 or 9)");
    // The eight newest input ids are shown in two rows of four, at x 400, 500, 600 and 700.
    for (int i = 0; i < 8; ++i)
        text(400 + 100 * (i % 4), i < 4 ? 10 : 20, kWhite, "Inputted %d: %d", i, input.newInputIds[i]);
    // Comparing with the last announced id keeps an input from posting a new log line every frame
    // while it stays newest. `lastAnnounced` lives in TestJoyPad, so it persists between frames.
    if (input.newInputIds[0] != -1 && input.newInputIds[0] != lastAnnounced) {
        lastAnnounced = input.newInputIds[0];
        OnScreenDbg::Print(kYellow, 120, "おされた: %s Input ID: %d", input.GetInputName(lastAnnounced).c_str(),
                           lastAnnounced);
    }
}

// Every game input with its value, then its bound keys, buttons and Steam
// action, red while down.
void DrawGameInputs(const TestScreenText& text, const InputControl& input) {
    double y = 45;
    // The lambda captures `y` by reference, so binding rows and the game-input rows share one
    // running position. Unbound slots (-1) are skipped without taking a row.
    auto binding = [&](const char* kind, int slot, int32_t id) {
        if (id == -1) return;
        text(16, y, input.GetInputState(id).isDown ? kRed : kWhite, "input %s%d -- ID %d", kind, slot, id);
        y += kRowStep;
    };
    for (const GameInput* game : input.gameInputOrder) {
        // Only the last three digits of the game input's code are shown.
        text(0, y, game->downFrames >= 1 ? kRed : kWhite, "input '%s'(...%d)", game->name.c_str(),
             static_cast<int>(game->code % 1000));
        // Inputs that track activity show their down-frame count, and the others show their analog
        // value.
        if (game->trackActivity)
            text(200, y, kWhite, " -- %d", game->downFrames);
        else
            text(200, y, kWhite, " -- %.2f", game->analogValue);
        y += kRowStep;
        for (int slot = 0; slot < GameInput::kSlots; ++slot) binding("k", slot, game->current.keyIds[slot]);
        for (int slot = 0; slot < GameInput::kSlots; ++slot) binding("p", slot, game->current.padIds[slot]);
        const auto action = input.steamActions.find(game->steamActionCode);
        // A Steam action row is drawn only if the game input has a nonzero action code and that
        // code is in `steamActions`.
        if (game->steamActionCode != 0 && action != input.steamActions.end()) {
            text(16, y, action->second.state.isDown ? kRed : kWhite, "steam input '%s'",
                 action->second.actionName.c_str());
            y += kRowStep;
        }
    }
}

// Mouse buttons and the keys that are down, with their input ids.
void DrawMouseAndKeys(const TestScreenText& text, const InputControl& input) {
    double y = 45;
    // The mouse rows show the input id each button has (base plus index), next to its down-frame
    // count.
    for (int n = 0; n < Ic::kMouseButtons; ++n) {
        text(250, y, kWhite, "MouseButton %d", n + 1);
        text(330, y, kWhite, "(%d)", Ic::kMouseBase + n);
        text(370, y, kWhite, "%d", input.mouse[n].downFrames);
        y += kRowStep;
    }
    for (int code = 0; code < Ic::kKeyCount; ++code) {
        // Only keys that are currently held get a row, so the list grows and shrinks from frame to
        // frame.
        if (input.keyboard[code].downFrames == 0) continue;
        text(250, y, kWhite, "Keyboard Code 0x%02x", code);
        text(330, y, kWhite, "(%d)", code);
        text(370, y, kWhite, "%d", input.keyboard[code].downFrames);
        y += kRowStep;
    }
}

// A column a pad: its buttons and axes with their input ids.
void DrawPads(const TestScreenText& text, const InputControl& input) {
    // Pads are numbered from 1 to `padCount` inclusive, so index 0 of `pads` is never drawn.
    for (int p = 1; p <= input.padCount; ++p) {
        const double x = kPadColumns[(p - 1) % 2];
        // Pads 1 and 2 share the first band, and pads 3 and 4 sit one band lower.
        double row = 45 + kPadRowHeight * ((p - 1) / 2);
        const PadState& pad = input.pads[p];
        // A pad's input ids are its number times the device stride, plus the button or axis base
        // of its family.
        const int32_t base = Ic::kDeviceStride * p + (pad.isXInput ? Ic::kXInputButtonBase : Ic::kDirectInputButtonBase);
        const int32_t axisBase = Ic::kDeviceStride * p + (pad.isXInput ? Ic::kXInputAxisBase : Ic::kDirectInputAxisBase);
        text(x, row, kWhite, pad.isXInput ? "Controller %d is X-Input" : "Controller %d is DirectInput", p);
        row += kRowStep;
        for (int j = 0; j < 16; ++j) {
            text(x, row, kWhite, "Btn %d", j);
            text(x + 50, row, kWhite, "(%d)", base + j);
            text(x + 130, row, kWhite, "%d", pad.buttons[j].downFrames);
            row += kRowStep;
        }
        for (int k = 0; k < Ic::kAxes; ++k) {
            const double value = pad.axes[k];
            // The axis value is scaled by 100000 to compare with the default threshold, and the
            // row turns red once past it.
            const int colour = std::fabs(value) * 100000.0 > GameInput::kDefaultThreshold ? kRed : kWhite;
            text(x, row, colour, "Analogue Input %d", k);
            text(x + 100, row, colour, "(%d)", axisBase + k);
            text(x + 130, row, colour, "%.4f", value);
            row += kRowStep;
        }
    }
}

// A column a Steam Input controller: its active layers and every action.
void DrawSteamControllers(const TestScreenText& text, const InputControl& input, steam::Input& steamInput) {
    for (int c = 0; c < input.steamControllerCount; ++c) {
        // Steam controllers are counted from 0, so controller 0 takes the left column of the first
        // band.
        const double x = kPadColumns[c % 2];
        double row = 45 + kPadRowHeight * (c / 2);
        text(x, row, kWhite, "Steam Input Controller %d : handle 0x%llx", c,
             static_cast<unsigned long long>(input.steamControllers[c]));
        row += kRowStep;
        steam::ActionSetHandle layers[steam::kMaxControllers] = {};
        // The array starts zeroed and zero handles are skipped, so only slots the call filled in
        // are listed.
        steamInput.GetActiveActionSetLayers(input.steamControllers[c], layers);
        for (int i = 0; i < steam::kMaxControllers; ++i) {
            if (layers[i] == 0) continue;
            text(x, row, kWhite, "actionset layer %d: handle 0x%llx is active", i,
                 static_cast<unsigned long long>(layers[i]));
            row += kRowStep;
        }
        // Every action is listed under every controller, three rows each, with its down-frame
        // count on the third row.
        for (const auto& [actionCode, action] : input.steamActions) {
            text(x, row, kWhite, "action [%s] (action set %s)", action.actionName.c_str(), action.actionSetName.c_str());
            text(x, row + kRowStep, kWhite, " - actionset handle 0x%llx",
                 static_cast<unsigned long long>(action.actionSetHandle));
            text(x, row + 2 * kRowStep, kWhite, " - action handle 0x%llx : %d",
                 static_cast<unsigned long long>(action.digitalActionHandle), action.state.downFrames);
            row += 3 * kRowStep;
        }
    }
}

}  // namespace

int32_t InputControl::TestJoyPad(double scale) {
    const TestScreenText text(scale);
    const int previousTarget = kit::GetDrawScreen();
    // Drawing goes to the back buffer so that each finished frame appears at ScreenFlip. The
    // earlier target is saved so it can be restored on exit.
    kit::SetDrawScreen(kit::kBackBuffer);
    ReloadInputDevices();

    int quitCounter = 0;
    int32_t lastAnnounced = -1;
    int32_t result = 0;
    // A nonzero result from message processing ends the loop and is returned as is.
    while ((result = kit::ProcessMessage()) == 0) {
        // The step of 1.0 makes `heldTime` grow by one each frame on this screen.
        UpdateInputs(1.0, "TestJoyPad");
        quitCounter = kit::IsKeyDown(kEscKey) ? quitCounter + 1 : 0;
        if (quitCounter > kQuitFrames) {
            // Quitting with Esc returns 1.
            result = 1;
            break;
        }
        // A scaled 9999-square black box covers the whole screen at any scale before the frame is
        // redrawn.
        kit::DrawFillBox(0, 0, text.Scaled(9999), text.Scaled(9999), 0x000000);
        DrawHeader(text, *this, quitCounter, lastAnnounced);
        DrawGameInputs(text, *this);
        DrawMouseAndKeys(text, *this);
        // Raw pads are shown only while Steam Input is off. When it is on but SteamInput() gives
        // null, neither list is drawn.
        if (!steamInputActive) {
            DrawPads(text, *this);
        } else if (steam::Input* steamInput = steam::SteamInput()) {
            DrawSteamControllers(text, *this, *steamInput);
        }
        // Draw also ages the log messages and advances its frame counter, so it must run exactly
        // once per frame.
        OnScreenDbg::GetInstance().Draw(text.Scaled(32), text.Scaled(32));
        kit::ScreenFlip();
    }
    kit::SetDrawScreen(previousTarget);
    return result;
}
