/*
 * Drives the kit's gamepad layer with virtual pads. The fixture attaches controllers or joysticks,
 * then ReinitPads makes the kit count them, and PadNamed finds a pad's kit number by product name.
 * Values set on the virtual device are then read back as XInput-shaped or DirectInput-shaped
 * state, with fixed axis scales, button indices and hat values. TearDown detaches every pad the
 * test attached and re-initialises, so each test starts from the same pad set.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kit/input.h"
#include "kit/virtual_input.h"
#include "kit/window.h"

namespace {

// Virtual pads report without a focused window only with this set before
// the pads start.
[[maybe_unused]] const int g_background = setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);

// The kit pad number of the pad with that product name, or 0.
int PadNamed(const std::string& product) {
    // Kit pad numbers run from 1 to GetPadCount inclusive; with duplicate product names the lowest
    // number wins.
    for (int pad = 1; pad <= kit::GetPadCount(); ++pad) {
        std::string instance, name;
        if (kit::GetPadName(pad, &instance, &name) == 0 && name == product) return pad;
    }
    return 0;
}

class KitPads : public ::testing::Test {
protected:
    // Re-initialising after detaching makes the kit drop the detached pads from its count.
    void TearDown() override {
        for (int id : attached_) kit::DetachVirtualPad(id);
        kit::ReinitPads();
    }
    // Attaching alone is not enough: the kit sees the pad only after ReinitPads.
    int Controller(const char* name) { return Keep(kit::AttachVirtualController(name)); }
    int Joystick(const char* name, int axes, int buttons, int hats) {
        return Keep(kit::AttachVirtualJoystick(name, axes, buttons, hats));
    }

private:
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a void function. The id is
    // recorded either way, so TearDown detaches it.
    int Keep(int id) {
        EXPECT_GE(id, 0);
        attached_.push_back(id);
        return id;
    }
    std::vector<int> attached_;
};

TEST_F(KitPads, ControllerIsXInputShapedWithTheKitsButtonOrderAndUpPositiveSticks) {
    const int id = Controller("Cobalt Test Pad");
    ASSERT_EQ(kit::ReinitPads(), 0);
    const int pad = PadNamed("Cobalt Test Pad");
    ASSERT_GT(pad, 0);
    EXPECT_EQ(kit::GetPadType(pad), kit::kPadXInput);

    ASSERT_TRUE(kit::SetVirtualPadButton(id, kit::kXInputA, true));
    // The kit reads up as positive: -32768 pushed up reads 32767, and 32767 pulled down reads
    // -32767, while X keeps its sign.
    ASSERT_TRUE(kit::SetVirtualPadAxis(id, kit::kVirtualLeftY, -32768));  // pushed up
    ASSERT_TRUE(kit::SetVirtualPadAxis(id, kit::kVirtualRightY, 32767));  // pulled down
    ASSERT_TRUE(kit::SetVirtualPadAxis(id, kit::kVirtualLeftX, -32768));
    ASSERT_TRUE(kit::SetVirtualPadAxis(id, kit::kVirtualRightTrigger, 32767));
    kit::XInputState state;
    ASSERT_EQ(kit::GetPadXInputState(pad, &state), 0);
    // kXInputA lands at index 12, and every other button index reads 0.
    for (int b = 0; b < 16; ++b) EXPECT_EQ(state.buttons[b], b == 12 ? 1 : 0) << b;
    EXPECT_EQ(state.thumbLY, 32767);
    EXPECT_EQ(state.thumbRY, -32767);
    EXPECT_EQ(state.thumbLX, -32768);
    EXPECT_EQ(state.thumbRX, 0);
    // A full trigger axis of 32767 reads 255, and an untouched one reads 0.
    EXPECT_EQ(state.rightTrigger, 255);
    EXPECT_EQ(state.leftTrigger, 0);
}

TEST_F(KitPads, EveryControllerButtonLandsOnItsIndex) {
    const int id = Controller("Cobalt Button Pad");
    kit::ReinitPads();
    const int pad = PadNamed("Cobalt Button Pad");
    ASSERT_GT(pad, 0);
    // Each button is pressed alone and released before the next, so exactly one index reads 1 each
    // time; 10 and 11 are skipped.
    for (int b : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15}) {
        ASSERT_TRUE(kit::SetVirtualPadButton(id, b, true));
        kit::XInputState state;
        kit::GetPadXInputState(pad, &state);
        for (int j = 0; j < 16; ++j) EXPECT_EQ(state.buttons[j], j == b ? 1 : 0) << b << " " << j;
        kit::SetVirtualPadButton(id, b, false);
    }
    EXPECT_FALSE(kit::SetVirtualPadButton(id, 10, true)) << "10 and 11 have no button";
}

TEST_F(KitPads, JoystickIsDirectInputShapedWithPovsAndThousandthAxes) {
    // Six axes, twelve buttons and two hats.
    const int id = Joystick("Cobalt Test Stick", 6, 12, 2);
    ASSERT_EQ(kit::ReinitPads(), 0);
    const int pad = PadNamed("Cobalt Test Stick");
    ASSERT_GT(pad, 0);
    EXPECT_EQ(kit::GetPadType(pad), kit::kPadDirectInput);
    kit::XInputState xs;
    // A plain joystick has no XInput state, so the read must fail.
    EXPECT_EQ(kit::GetPadXInputState(pad, &xs), -1);

    ASSERT_TRUE(kit::SetVirtualPadHat(id, 0, 4500));
    ASSERT_TRUE(kit::SetVirtualPadAxis(id, 0, 32767));
    ASSERT_TRUE(kit::SetVirtualPadAxis(id, 1, -32768));
    ASSERT_TRUE(kit::SetVirtualPadAxis(id, 5, 16384));
    ASSERT_TRUE(kit::SetVirtualPadButton(id, 11, true));
    kit::DirectInputState state;
    ASSERT_EQ(kit::GetPadDirectInputState(pad, &state), 0);
    EXPECT_EQ(state.pov[0], 4500);
    EXPECT_EQ(state.pov[1], kit::kPovCentred);
    EXPECT_EQ(state.pov[2], kit::kPovCentred) << "hats the pad lacks read centred";
    // Axes scale to about ±1000: 32767 reads 1000, -32768 reads -1000, and 16384 on axis 5 reads
    // 500 as rz; axis 2, read as z, is untouched and reads 0.
    EXPECT_EQ(state.x, 1000);
    EXPECT_EQ(state.y, -1000);
    EXPECT_EQ(state.z, 0);
    EXPECT_EQ(state.rz, 500);
    for (int b = 0; b < 32; ++b) EXPECT_EQ(state.buttons[b], b == 11 ? 1 : 0) << b;

    const struct {
        int pov;
    } hats[] = {{0}, {9000}, {13500}, {18000}, {22500}, {27000}, {31500}, {kit::kPovCentred}};
    // The eight directions from 0 to 31500 in steps of 4500, and centred, each read back
    // unchanged.
    for (const auto& h : hats) {
        ASSERT_TRUE(kit::SetVirtualPadHat(id, 1, h.pov));
        kit::GetPadDirectInputState(pad, &state);
        EXPECT_EQ(state.pov[1], h.pov);
    }
    EXPECT_FALSE(kit::SetVirtualPadHat(id, 0, 1000)) << "not a hat direction";
}

TEST_F(KitPads, ControllerAlsoReadsAsDirectInput) {
    const int id = Controller("Cobalt Dual Pad");
    kit::ReinitPads();
    const int pad = PadNamed("Cobalt Dual Pad");
    ASSERT_GT(pad, 0);
    kit::SetVirtualPadAxis(id, kit::kVirtualLeftX, 32767);
    kit::DirectInputState state;
    ASSERT_EQ(kit::GetPadDirectInputState(pad, &state), 0);
    // A controller's stick uses the same ±1000 scale as a joystick axis.
    EXPECT_EQ(state.x, 1000);
}

// Two pads of one model are both listed with the same product name, and each still gets a
// non-empty instance name.
TEST_F(KitPads, NamesAreStablePerModel) {
    Controller("Cobalt Twin Pad");
    Controller("Cobalt Twin Pad");
    kit::ReinitPads();
    std::vector<int> twins;
    for (int pad = 1; pad <= kit::GetPadCount(); ++pad) {
        std::string instance, product;
        ASSERT_EQ(kit::GetPadName(pad, &instance, &product), 0);
        EXPECT_FALSE(instance.empty());
        if (product == "Cobalt Twin Pad") twins.push_back(pad);
    }
    EXPECT_EQ(twins.size(), 2u);
}

// A button pressed and released between two pumps reads as pressed until a
// read has reported it, and as released from the next pump on; a button held
// across pumps stays pressed.
TEST_F(KitPads, ButtonTappedBetweenTwoPumpsReadsDownForOnePump) {
    const int controllerId = Controller("Cobalt Tap Pad");
    const int stickId = Joystick("Cobalt Tap Stick", 2, 4, 0);
    ASSERT_EQ(kit::ReinitPads(), 0);
    const int controller = PadNamed("Cobalt Tap Pad");
    const int stick = PadNamed("Cobalt Tap Stick");
    ASSERT_GT(controller, 0);
    ASSERT_GT(stick, 0);
    // Drains events left by earlier tests, so only the taps below are pending.
    ASSERT_EQ(kit::ProcessMessage(), 0);  // earlier tests' events

    ASSERT_TRUE(kit::SetVirtualPadButton(controllerId, kit::kXInputA, true));
    ASSERT_TRUE(kit::SetVirtualPadButton(controllerId, kit::kXInputA, false));
    ASSERT_TRUE(kit::SetVirtualPadButton(controllerId, kit::kXInputB, true));
    ASSERT_TRUE(kit::SetVirtualPadButton(stickId, 2, true));
    ASSERT_TRUE(kit::SetVirtualPadButton(stickId, 2, false));
    ASSERT_EQ(kit::ProcessMessage(), 0);
    // A second pump with no read in between must not lose presses that were already released.
    ASSERT_EQ(kit::ProcessMessage(), 0);  // no read in between: the presses stay
    kit::XInputState x;
    kit::DirectInputState d;
    ASSERT_EQ(kit::GetPadXInputState(controller, &x), 0);
    ASSERT_EQ(kit::GetPadDirectInputState(stick, &d), 0);
    EXPECT_EQ(x.buttons[kit::kXInputA], 1);
    EXPECT_EQ(x.buttons[kit::kXInputB], 1);
    EXPECT_EQ(x.buttons[kit::kXInputX], 0);
    EXPECT_EQ(d.buttons[2], 1);
    EXPECT_EQ(d.buttons[1], 0);

    // After the reads above, this pump releases the tapped buttons; B, never released, stays down.
    ASSERT_EQ(kit::ProcessMessage(), 0);
    kit::GetPadXInputState(controller, &x);
    kit::GetPadDirectInputState(stick, &d);
    EXPECT_EQ(x.buttons[kit::kXInputA], 0);
    EXPECT_EQ(x.buttons[kit::kXInputB], 1) << "held";
    EXPECT_EQ(d.buttons[2], 0);
}

TEST_F(KitPads, PadsBeyondTheCountReadEmpty) {
    kit::ReinitPads();
    const int beyond = kit::GetPadCount() + 1;
    // Pad 0, a negative number and one past the count all fail and clear the outputs: empty names,
    // zeroed axes and centred hats.
    for (int pad : {0, -1, beyond}) {
        EXPECT_EQ(kit::GetPadType(pad), -1);
        std::string instance = "x", product = "y";
        EXPECT_EQ(kit::GetPadName(pad, &instance, &product), -1);
        EXPECT_EQ(instance, "");
        EXPECT_EQ(product, "");
        kit::DirectInputState state;
        state.x = 5;
        EXPECT_EQ(kit::GetPadDirectInputState(pad, &state), -1);
        EXPECT_EQ(state.x, 0);
        EXPECT_EQ(state.pov[3], kit::kPovCentred);
    }
}

TEST_F(KitPads, ReinitFindsNewPadsDropsDetachedOnesAndStopsAtSixteen) {
    kit::ReinitPads();
    const int before = kit::GetPadCount();
    const int id = kit::AttachVirtualJoystick("Cobalt Gone Stick", 2, 2, 0);
    ASSERT_GE(id, 0);
    // Attaching does not change the count until the next ReinitPads.
    EXPECT_EQ(kit::GetPadCount(), before) << "the kit counts only at re-initialisation";
    kit::ReinitPads();
    EXPECT_EQ(kit::GetPadCount(), before + 1);
    ASSERT_TRUE(kit::DetachVirtualPad(id));
    kit::ReinitPads();
    EXPECT_EQ(kit::GetPadCount(), before);
    EXPECT_EQ(PadNamed("Cobalt Gone Stick"), 0);

    // Attached through Joystick so TearDown detaches them; one more than kMaxPads shows that the
    // count stops at the limit.
    for (int i = 0; i < kit::kMaxPads + 1; ++i) Joystick("Cobalt Crowd Stick", 1, 1, 0);
    kit::ReinitPads();
    EXPECT_EQ(kit::GetPadCount(), kit::kMaxPads);
}

}  // namespace
