/*
 * Tests the input control's per-frame sampling through a fixture that drives the kit's virtual
 * keyboard, mouse and pads and can start Steam Input with a given controller count. Every input
 * has an integer id: keys 0 to 255, mouse button b at 1000 + b, pad inputs at 100000 * device plus
 * an offset, and 1700000 plus an offset for the matching input of whichever pad has held it
 * longest. Each Frame() updates the InputState of every id, the ten newInputIds slots and the
 * prompt style, while ReloadInputDevices re-enumerates the pads and their names.
 */
#include "engine/media/input_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/input.h"
#include "kit/virtual_input.h"
#include "steam/steam_api.h"
#include "tests/support/input_fixture.h"

namespace {

using InputControlTest = InputFixture;

// Copies the new-input slots so a frame's whole list compares in one check; unused slots are -1.
std::vector<int> NewIds() {
    const InputControl& c = InputControl::GetInstance();
    return std::vector<int>(c.newInputIds, c.newInputIds + InputControl::kNewInputSlots);
}

// True only when every counter and the down flag are zero, which is what ids without input and
// unchecked ids read.
bool IsIdle(const InputState& s) {
    return s.downFrames == 0 && s.heldTime == 0.0 && s.lastDownFrames == 0 && s.lastHeldTime == 0.0 && s.isDown == 0;
}

// Before any frame: no prompt style, no last pad, empty new-input slots, two config groups, and a
// name for every key code, with a placeholder naming the code wherever no name is given.
TEST_F(InputControlTest, SetUpStartsWithNothingPressedAndNamedKeys) {
    EXPECT_EQ(control().promptStyle, InputControl::kPromptNone);
    EXPECT_EQ(control().lastPadDevice, -1);
    EXPECT_EQ(NewIds(), std::vector<int>(10, -1));
    EXPECT_EQ(control().configGroupCount, 2);
    EXPECT_EQ(control().configGroup, 0);
    EXPECT_EQ(control().steamInputActive, 0);
    for (int o : {0, 200, 405}) EXPECT_EQ(control().glyphScreens[o], -1);
    EXPECT_STREQ(control().keyNamesEn[13], "[KEY ID 13]");
    EXPECT_STREQ(control().keyNamesJp[255], "[キー番号 255]");
    EXPECT_STREQ(control().keyNamesEn[29], "L Ctrl");
    EXPECT_STREQ(control().keyNamesJp[29], "左Ctrl");
    EXPECT_STREQ(control().keyNamesJp[44], "Z") << "the same in both languages unless given";
}

TEST_F(InputControlTest, KeyCountsFramesWhileHeldAndKeepsThemOneFrameAfterRelease) {
    Key(44, true);
    std::vector<int> down;
    for (int i = 0; i < 3; ++i) {
        Frame();
        down.push_back(control().GetInputState(44).downFrames);
        EXPECT_EQ(control().GetInputState(44).isDown, 1);
    }
    EXPECT_EQ(down, (std::vector<int>{1, 2, 3}));
    // heldTime reaches 3.0 after three frames, so each Frame() adds 1.0 here.
    EXPECT_EQ(control().GetInputState(44).heldTime, 3.0);

    // On release the counts move to lastDownFrames and lastHeldTime for exactly one frame, and a
    // new press counts from 1 again.
    Key(44, false);
    Frame();
    const InputState& released = control().GetInputState(44);
    EXPECT_EQ(released.isDown, 0);
    EXPECT_EQ(released.downFrames, 0);
    EXPECT_EQ(released.heldTime, 0.0);
    EXPECT_EQ(released.lastDownFrames, 3);
    EXPECT_EQ(released.lastHeldTime, 3.0);
    Frame();
    EXPECT_EQ(control().GetInputState(44).lastDownFrames, 0);

    Key(44, true);
    Frame();
    EXPECT_EQ(control().GetInputState(44).downFrames, 1);
}

TEST_F(InputControlTest, MouseButtonsAreIdsFromThousandByMaskBit) {
    // Mouse button 1 is id 1001 while button 0, id 1000, stays idle; mouse input sets the keyboard
    // prompt style.
    Mouse(1, true);
    Frame();
    EXPECT_EQ(control().GetInputState(1001).downFrames, 1);
    EXPECT_EQ(control().GetInputState(1000).downFrames, 0);
    EXPECT_EQ(control().promptStyle, InputControl::kPromptKeyboard);
    EXPECT_EQ(NewIds()[0], 1001);
    Mouse(1, false);
    Frame();
    EXPECT_EQ(control().GetInputState(1001).lastDownFrames, 1);
}

TEST_F(InputControlTest, ElevenKeysInOneFrameLeaveTheFirstTenByCode) {
    // Sorted by code the keys are 2, 16, 17, 18, 19, 30, 44, 45, 57, 200, 203, so 203 misses the
    // ten slots, yet its state is still counted, as the loop below checks.
    const int keys[] = {57, 16, 44, 200, 2, 30, 45, 17, 203, 18, 19};  // pressed out of code order
    for (int k : keys) Key(k, true);
    Frame();
    EXPECT_EQ(NewIds(), (std::vector<int>{2, 16, 17, 18, 19, 30, 44, 45, 57, 200}));
    for (int k : keys) EXPECT_EQ(control().GetInputState(k).downFrames, 1) << k;
}

TEST_F(InputControlTest, NewIdsAreKeysThenMouseThenPads) {
    const int pad = AttachController("Cobalt Order Pad");
    const int device = PadOf("Cobalt Order Pad");
    ASSERT_GT(device, 0);
    const int base = 100000 * device;
    // Eight keys, mouse button 0 and pad button B fill all ten slots in the order keys by code,
    // mouse, pad; XInput B lands at offset 10013.
    for (int k : {20, 3, 9, 48, 50, 33, 36, 21}) Key(k, true);
    Mouse(0, true);
    Button(pad, kit::kXInputB, true);
    Axis(pad, kit::kVirtualLeftX, 32767);  // an analog event, dropped: all ten slots are taken
    Frame();
    EXPECT_EQ(NewIds(), (std::vector<int>{3, 9, 20, 21, 33, 36, 48, 50, 1000, base + 10013}));
    EXPECT_EQ(control().promptStyle, InputControl::kPromptXInput) << "the pad came last";
}

// The prompt style and lastPadDevice follow the device of the last new input sampled in a frame,
// and held inputs leave them alone.
TEST_F(InputControlTest, PromptStyleFollowsTheLastDeviceOfEachFrame) {
    const int xpad = AttachController("Cobalt Prompt Pad");
    const int dpad = AttachJoystick("Cobalt Prompt Stick");
    const int xdev = PadOf("Cobalt Prompt Pad");
    const int ddev = PadOf("Cobalt Prompt Stick");
    ASSERT_GT(xdev, 0);
    ASSERT_GT(ddev, 0);

    Key(30, true);
    Frame();
    EXPECT_EQ(control().promptStyle, InputControl::kPromptKeyboard);
    EXPECT_EQ(control().lastPadDevice, -1);

    Button(xpad, kit::kXInputA, true);
    Frame();
    EXPECT_EQ(control().promptStyle, InputControl::kPromptXInput);
    EXPECT_EQ(control().lastPadDevice, xdev);
    Frame();
    EXPECT_EQ(control().promptStyle, InputControl::kPromptXInput) << "held inputs change nothing";

    Button(dpad, 4, true);
    Frame();
    EXPECT_EQ(control().promptStyle, InputControl::kPromptDirectInput);
    EXPECT_EQ(control().lastPadDevice, ddev);

    Axis(xpad, kit::kVirtualRightTrigger, 32767);  // axis events count 0: they win every frame
    Frame(2);
    EXPECT_EQ(control().promptStyle, InputControl::kPromptXInput);
    EXPECT_EQ(control().lastPadDevice, xdev);
    Key(31, true);
    Frame();
    EXPECT_EQ(control().promptStyle, InputControl::kPromptXInput) << "pads are sampled after the keys";

    // Releasing the trigger ends its events, so the next key press sets the keyboard style and a
    // DirectInput axis moved after it sets the DirectInput style.
    Axis(xpad, kit::kVirtualRightTrigger, 0);
    Key(32, true);
    Frame();
    EXPECT_EQ(control().promptStyle, InputControl::kPromptKeyboard);
    Axis(dpad, 2, -32768);
    Frame();
    EXPECT_EQ(control().promptStyle, InputControl::kPromptDirectInput);
}

TEST_F(InputControlTest, XInputAxesMapToUnitRangesWithEvents) {
    const int pad = AttachController("Cobalt Axis Pad");
    const int device = PadOf("Cobalt Axis Pad");
    ASSERT_GT(device, 0);
    Frame();
    const PadState& state = control().pads[device];
    EXPECT_EQ(state.isXInput, 1);
    // The values match the mapping (2v + 1) / 65535 of a raw value v: 0 gives 1/65535, -32768
    // gives -1 and 32767 gives 1.
    EXPECT_NEAR(state.axes[2], 1.0 / 65535, 1e-12) << "a stick at rest is not exactly 0";
    EXPECT_EQ(state.axes[0], 0.0);

    // Left X at -32768 reads -1.0 in axes[2], while left Y at -32768, pushed up, reads 1.0 in
    // axes[3], so the Y axis is inverted.
    Axis(pad, kit::kVirtualLeftX, -32768);
    Axis(pad, kit::kVirtualLeftY, -32768);  // pushed up
    Axis(pad, kit::kVirtualRightTrigger, 32767);
    Frame();
    EXPECT_EQ(state.axes[2], -1.0);
    EXPECT_EQ(state.axes[3], 1.0);
    EXPECT_EQ(state.axes[1], 1.0);
    const int base = 100000 * device;
    // Each moved axis adds an analog id from base + 12000 to the new-input list, but these ids
    // keep no InputState.
    EXPECT_EQ(NewIds(), (std::vector<int>{base + 12001, base + 12012, base + 12003, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_TRUE(IsIdle(control().GetInputState(base + 12012))) << "analog ids have no state";
}

TEST_F(InputControlTest, DirectInputHatsButtonsAndAxes) {
    const int pad = AttachJoystick("Cobalt Hat Stick");
    const int device = PadOf("Cobalt Hat Stick");
    ASSERT_GT(device, 0);
    const int base = 100000 * device;
    EXPECT_EQ(control().pads[device].isXInput, 0);
    EXPECT_EQ(control().devices[device].isXInput, 0);

    // Hat 1 at 4500 lies between up and right, so its up (11510) and right (11511) ids are both
    // down; hat ids are 11500 + 10 * hat + direction with 0 up, 1 right, 2 down, 3 left, buttons
    // sit at 11000 + button and axis events at 13000 + axis.
    Hat(pad, 1, 4500);
    Button(pad, 31, true);
    Axis(pad, 5, 32767);
    Frame();
    EXPECT_EQ(control().GetInputState(base + 11510).downFrames, 1) << "hat 1 up";
    EXPECT_EQ(control().GetInputState(base + 11511).downFrames, 1) << "hat 1 right";
    EXPECT_EQ(control().GetInputState(base + 11512).downFrames, 0);
    EXPECT_EQ(control().GetInputState(base + 11500).downFrames, 0);
    EXPECT_EQ(control().GetInputState(base + 11031).downFrames, 1);
    EXPECT_EQ(control().pads[device].axes[5], 1.0);
    EXPECT_EQ(NewIds(), (std::vector<int>{base + 11031, base + 11510, base + 11511, base + 13005, -1, -1, -1, -1, -1, -1}));

    struct Case {
        int pov;
        bool up, right, down, left;
    };
    // POV values are hundredths of a degree clockwise from up; the diagonals 13500, 22500 and
    // 31500 set two directions at once and kPovCentred sets none.
    const Case cases[] = {{0, 1, 0, 0, 0},     {9000, 0, 1, 0, 0},  {13500, 0, 1, 1, 0}, {18000, 0, 0, 1, 0},
                          {22500, 0, 0, 1, 1}, {27000, 0, 0, 0, 1}, {31500, 1, 0, 0, 1}, {kit::kPovCentred, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        Hat(pad, 0, c.pov);
        Frame();
        const bool want[4] = {c.up, c.right, c.down, c.left};
        for (int d = 0; d < 4; ++d) EXPECT_EQ(control().GetInputState(base + 11500 + d).isDown, want[d]) << c.pov << " " << d;
    }

    Button(pad, 31, false);
    Frame();
    // Button 31 was held for one earlier frame plus the eight case frames, so it reports 9.
    EXPECT_EQ(control().GetInputState(base + 11031).lastDownFrames, 9);
    Frame();
    EXPECT_EQ(control().GetInputState(base + 11031).lastDownFrames, 0) << "a pad release shows for one frame";
}

TEST_F(InputControlTest, AnyPadReadsTheLongestHeldThenTheLongestLastPress) {
    const int first = AttachController("Cobalt Any Pad");
    const int second = AttachController("Cobalt Any Pad");
    ASSERT_EQ(control().padCount, 2);
    const int anyA = 1710012;
    EXPECT_TRUE(IsIdle(control().GetInputState(anyA)));

    // The second pad is pressed a frame before the first, so the any-pad id reads its two frames;
    // after both release it reads the larger lastDownFrames, and one frame later the shared idle
    // object itself.
    Button(second, kit::kXInputA, true);
    Frame();
    Button(first, kit::kXInputA, true);
    Frame();
    // Which device each virtual pad became does not matter: the one pressed first is held longer.
    EXPECT_EQ(control().GetInputState(anyA).downFrames, 2);
    Frame();
    EXPECT_EQ(control().GetInputState(anyA).downFrames, 3);

    Button(first, kit::kXInputA, false);
    Button(second, kit::kXInputA, false);
    Frame();
    EXPECT_EQ(control().GetInputState(anyA).downFrames, 0);
    EXPECT_EQ(control().GetInputState(anyA).lastDownFrames, 3) << "the longer of the two releases";
    Frame();
    EXPECT_EQ(&control().GetInputState(anyA), &control().idle);

    Button(first, kit::kXInputA, true);
    Button(second, kit::kXInputA, true);
    Frame();
    // On equal hold the any-pad id returns the state of device 1, id 110012.
    EXPECT_EQ(&control().GetInputState(anyA), &control().GetInputState(110012)) << "the first device on ties";
}

TEST_F(InputControlTest, UncheckedIdsReadTheIdleState) {
    const int xpad = AttachController("Cobalt Unchecked Pad");
    const int dpad = AttachJoystick("Cobalt Unchecked Stick");
    const int xdev = PadOf("Cobalt Unchecked Pad");
    const int ddev = PadOf("Cobalt Unchecked Stick");
    ASSERT_GT(xdev, 0);
    ASSERT_GT(ddev, 0);
    // Everything that such an id could alias is down.
    for (int k = 0; k < 256; ++k) kit::PushKeyEvent(k, true);
    for (int b = 0; b < 8; ++b) Mouse(b, true);
    for (int b : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15}) Button(xpad, b, true);
    for (int b = 0; b < 32; ++b) Button(dpad, b, true);
    for (int h = 0; h < 4; ++h) Hat(dpad, h, 0);
    Frame(2);
    const int x = 100000 * xdev;
    const int d = 100000 * ddev;
    // Confirms the held inputs registered, so idle results below cannot come from missing input.
    ASSERT_EQ(control().GetInputState(d + 11510).downFrames, 2) << "hat 1 up is down";

    // Each id lies outside the ranges the control checks: negative ids, keys past 255, mouse
    // buttons past 1007, ids below device 1, XInput pads given DirectInput or analog offsets,
    // DirectInput button 32, hat 4 or direction 4, device 18, any-pad ids with bad offsets, and
    // the int maximum. Each must return the shared idle object although everything it could alias
    // is held.
    const int ids[] = {-1, -5, 256, 999, 1008, 9999, 10012, 99999, x + 10500, x + 10016, x + 11000, x + 12002,
                       d + 11032, d + 11499, d + 11540, d + 11504, d + 11599, d + 10012, d + 13000, 1810012, 1811000,
                       1710500, 1711032, 1711540, 1711504, 1712000, 2147483647};
    for (int id : ids) {
        const InputState& s = control().GetInputState(id);
        EXPECT_EQ(&s, &control().idle) << id;
        EXPECT_TRUE(IsIdle(s)) << id;
    }
    for (int k = 0; k < 256; ++k) kit::PushKeyEvent(k, false);
}

TEST_F(InputControlTest, PadsBeyondTheEnumerationReadIdle) {
    const int pad = AttachController("Cobalt Lone Pad");
    Button(pad, kit::kXInputA, true);
    Frame();
    ASSERT_EQ(control().padCount, 1);
    // With one pad enumerated, devices 2 and 16 read idle although their ids are well formed.
    EXPECT_EQ(control().GetInputState(110012).downFrames, 1);
    EXPECT_TRUE(IsIdle(control().GetInputState(210012)));
    EXPECT_TRUE(IsIdle(control().GetInputState(1610012)));
}

TEST_F(InputControlTest, AtMostSixteenPads) {
    // The seventeenth joystick is not enumerated; device 16, the last one kept, is a DirectInput
    // pad.
    for (int i = 0; i < 17; ++i) AttachJoystick("Cobalt Crowd " + std::to_string(i), 2, 2, 1);
    EXPECT_EQ(control().padCount, 16);
    Frame();
    EXPECT_EQ(control().pads[16].isXInput, 0);
}

TEST_F(InputControlTest, ReloadNamesThePadsAndLogsThem) {
    AttachController("Cobalt Named Pad");
    AttachJoystick("Cobalt Named Stick");
    log.Clear();
    // Reload stores each pad's product name and its StrCode and logs two INFO lines per pad
    // exactly once; device 0 is never a pad and keeps name code 0.
    control().ReloadInputDevices();
    ASSERT_EQ(control().padCount, 2);
    for (int p = 1; p <= 2; ++p) {
        const InputDevice& device = control().devices[p];
        EXPECT_EQ(device.nameCode, StrCode(device.productName)) << p;
        EXPECT_EQ(device.isXInput, control().pads[p].isXInput) << p;
        std::string instance, product;
        kit::GetPadName(p, &instance, &product);
        EXPECT_EQ(device.productName, product);
        const std::string named = "controller " + std::to_string(p) + " : `" + instance + "` / `" + product + "` ";
        const std::string coded = "controller " + std::to_string(p) + " - stringcoded: " + std::to_string(device.nameCode);
        EXPECT_EQ(log.Count("[0/INFO: ReloadInputDevices()]: " + named + "\n"), 1) << named;
        EXPECT_EQ(log.Count("[0/INFO: ReloadInputDevices()]: " + coded + "\n"), 1) << coded;
    }
    EXPECT_EQ(control().devices[PadOf("Cobalt Named Pad")].isXInput, 1);
    EXPECT_EQ(control().devices[0].nameCode, 0u);
}

TEST_F(InputControlTest, ReloadForgetsTheLastPadAndTheNamesOfGonePads) {
    const int pad = AttachController("Cobalt Gone Pad");
    Button(pad, kit::kXInputA, true);
    Frame();
    ASSERT_EQ(control().lastPadDevice, 1);
    // After the pad is detached, reload drops lastPadDevice back to -1 and clears device 1's name,
    // so its ids read idle.
    kit::DetachVirtualPad(pad);
    control().ReloadInputDevices();
    EXPECT_EQ(control().lastPadDevice, -1);
    EXPECT_EQ(control().padCount, 0);
    EXPECT_TRUE(control().devices[1].productName.empty());
    EXPECT_EQ(control().devices[1].nameCode, 0u);
    EXPECT_TRUE(IsIdle(control().GetInputState(110012)));
}

TEST_F(InputControlTest, SteamInputControllersReplaceTheKitsPads) {
    const int pad = AttachController("Cobalt Steam Pad");
    Button(pad, kit::kXInputA, true);
    // With Steam Input holding two controllers the kit's pads are not enumerated: padCount is 0,
    // unused controller slots stay 0, and the held A button yields no device state, no any-pad
    // state and no new id.
    StartSteam(2);
    control().ReloadInputDevices();
    EXPECT_EQ(control().steamInputActive, 1);
    EXPECT_EQ(control().steamControllerCount, 2);
    EXPECT_NE(control().steamControllers[0], 0u);
    EXPECT_NE(control().steamControllers[1], 0u);
    EXPECT_EQ(control().steamControllers[2], 0u);
    EXPECT_EQ(control().padCount, 0);
    Frame();
    EXPECT_TRUE(IsIdle(control().GetInputState(110012)));
    EXPECT_TRUE(IsIdle(control().GetInputState(1710012)));
    EXPECT_EQ(NewIds(), std::vector<int>(10, -1));
}

TEST_F(InputControlTest, SteamWithoutControllersLeavesTheKitsPads) {
    // Steam started without controllers leaves Steam Input off and the kit's pad working as device
    // 1.
    StartSteam(0);
    const int pad = AttachController("Cobalt Kit Pad");
    Button(pad, kit::kXInputA, true);
    Frame();
    EXPECT_EQ(control().steamInputActive, 0);
    EXPECT_EQ(control().padCount, 1);
    EXPECT_EQ(control().GetInputState(110012).downFrames, 1);
}

}  // namespace
