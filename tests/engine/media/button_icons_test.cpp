/*
 * Tests how the input manager reached through control() turns input ids into icon family and id
 * pairs. It covers per-model icon modifiers, their save as 24-byte records in the fixture's
 * settings store, and their reload. It also covers how the prompt style picks a game input's icon,
 * including Steam glyph screens built during Initialize. Saving and loading only touch storage
 * once control().store points at SettingsStore(), so tests set it before calling SetIconModifier
 * or LoadIconModifiers. Assertions read the manager's fields directly, such as iconModifierSets,
 * devices, lastPadDevice and glyphScreens.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "engine/media/input_control.h"
#include "kit/graphics.h"
#include "tests/support/steam_test_double.h"
#include "tests/support/input_fixture.h"
#include "tests/support/kit_window.h"
#include "tests/support/renew.h"
#include "tests/support/temp_dir.h"

namespace {

// Family codes reported by GetInputIcon and GetGameInputIcon; the tests compare them verbatim.
constexpr uint64_t kKeyboard = 0x390ffbf53e592b07;
constexpr uint64_t kXInput = 0x17bc8d6822052379;
constexpr uint64_t kDirectInput = 0x0997dbf439664c06;
constexpr uint64_t kModifier = 0x4c7f819fc1c0ee82;
constexpr uint64_t kGraph = 0x001ae52dd334e5af;

// Holds one icon result so it can be compared in one EXPECT_EQ.
struct Icon {
    uint64_t family;
    uint64_t id;
    bool operator==(const Icon&) const = default;
};

// Prints the family in hex and the id as signed, so an id of ~0 appears as -1 in failure messages.
std::ostream& operator<<(std::ostream& out, const Icon& icon) {
    return out << std::hex << "(0x" << icon.family << ", " << std::dec << static_cast<int64_t>(icon.id) << ")";
}

class ButtonIconTest : public InputFixture {
protected:
    // Both fields start at 99, so an output the call never writes shows up as 99 instead of
    // passing by luck; a nonzero noModifier asks for the icon without any modifier.
    static Icon InputIcon(int32_t id, uint8_t noModifier = 0) {
        Icon icon{99, 99};
        control().GetInputIcon(id, icon.family, icon.id, noModifier);
        return icon;
    }
    static Icon GameInputIcon(StringCode code) {
        Icon icon{99, 99};
        control().GetGameInputIcon(code, icon.family, icon.id);
        return icon;
    }
    // Reads slot 0 of the modifier category as the raw saved byte string.
    static std::string StoredModifiers() { return SettingsStore().GetString(InputControl::kIconModifierCategory, 0); }
    // Two pads of one model and one of another; the manager writes to the
    // settings store.
    void ThreePads() {
        // Pads become devices 1 to 3, which ids address through their hundred-thousands part:
        // 100000 is pad 1, 200000 pad 2 and 300000 pad 3, the Model B pad.
        AttachController("Model A");
        AttachController("Model A");
        AttachController("Model B");
        control().store = &SettingsStore();
        ASSERT_EQ(control().padCount, 3);
    }
};

// The device part of an id is dropped before picking the family: 110012 leaves 10012 in the XInput
// family, and 1611999 leaves 11999 in the DirectInput family even with device number 16. Ids under
// 100000 stay whole as keyboard icons, and 114000 yields the zero pair.
TEST_F(ButtonIconTest, InputIdsMapToTheirFamilies) {
    const struct {
        int32_t id;
        Icon icon;
    } cases[] = {
        {200, {kKeyboard, 200}},
        {1003, {kKeyboard, 1003}},
        {110012, {kXInput, 10012}},
        {112010, {kXInput, 12010}},
        {111500, {kDirectInput, 11500}},
        {213005, {kDirectInput, 13005}},
        {114000, {0, 0}},
        {1611999, {kDirectInput, 11999}},
    };
    for (const auto& c : cases) EXPECT_EQ(InputIcon(c.id), c.icon) << c.id;
}

// A modifier is keyed by the pad's product name, not by the pad. Setting it through pad 1 shows on
// pad 2 too, while pad 3 and other buttons keep their plain icon. It is kept once in
// iconModifierSets and copied into each matching device's map, as device 2 shows.
TEST_F(ButtonIconTest, AModifierShowsOnEveryPadOfTheModel) {
    ThreePads();
    control().SetIconModifier(100000 + 10000, 77);
    EXPECT_EQ(InputIcon(100000 + 10000), (Icon{kModifier, 77}));
    EXPECT_EQ(InputIcon(200000 + 10000), (Icon{kModifier, 77})) << "same product name";
    EXPECT_EQ(InputIcon(300000 + 10000), (Icon{kXInput, 10000})) << "another model";
    EXPECT_EQ(InputIcon(100000 + 10000, 1), (Icon{kXInput, 10000})) << "noModifier";
    EXPECT_EQ(InputIcon(100000 + 10001), (Icon{kXInput, 10001})) << "another button";
    ASSERT_EQ(control().iconModifierSets.size(), 1u);
    EXPECT_EQ(control().iconModifierSets[0].nameCode, StrCode("Model A"));
    EXPECT_EQ(control().devices[2].orderedIconModifiers, (std::map<int32_t, int32_t>{{10000, 77}}));
}

// A keyboard id looks up the modifiers of lastPadDevice. Here 44 was set through pad 2, so it
// applies while pad 2 was last used and not for the Model B pad 3.
TEST_F(ButtonIconTest, KeyboardIdsTakeTheModifierOfTheLastPad) {
    ThreePads();
    control().SetIconModifier(200000 + 44, 5);
    EXPECT_EQ(InputIcon(44), (Icon{kKeyboard, 44})) << "no pad used yet";
    control().lastPadDevice = 2;
    EXPECT_EQ(InputIcon(44), (Icon{kModifier, 5}));
    EXPECT_EQ(InputIcon(44, 1), (Icon{kKeyboard, 44}));
    control().lastPadDevice = 3;
    EXPECT_EQ(InputIcon(44), (Icon{kKeyboard, 44}));
}

// Every SetIconModifier call saves at once, so after two calls the store holds two 24-byte
// records, 48 bytes in all.
TEST_F(ButtonIconTest, ModifiersSurviveSaveAndLoadIntoAFreshManager) {
    ThreePads();
    control().SetIconModifier(100000 + 10000, 77);
    control().SetIconModifier(300000 + 11003, 12);
    EXPECT_TRUE(log.Contains("[0/INFO: SaveIconModifiers()]: Saved iconmod-settings: 48 bytes\n"));
    const std::string stored = StoredModifiers();
    ASSERT_EQ(stored.size(), 48u);
    // First record: name code, input code, sprite, eight zero bytes, little-endian.
    const StringCode modelA = StrCode("Model A");
    for (int i = 0; i < 8; ++i) EXPECT_EQ(static_cast<uint8_t>(stored[i]), (modelA >> (8 * i)) & 0xFF) << i;
    // The input code 10000 is checked low byte then high byte at offsets 8 and 9, and the sprite
    // at offset 12.
    EXPECT_EQ(static_cast<uint8_t>(stored[8]), 10000 & 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(stored[9]), 10000 >> 8);
    EXPECT_EQ(static_cast<uint8_t>(stored[12]), 77);
    EXPECT_EQ(stored.substr(16, 8), std::string(8, '\0'));

    // Renew rebuilds the manager. After ReloadInputDevices the pads are back, but the modifiers
    // are not until they are loaded.
    test_support::Renew(control());
    control().ReloadInputDevices();
    EXPECT_EQ(InputIcon(100000 + 10000), (Icon{kXInput, 10000}));
    log.Clear();
    // The fresh manager needs the store pointer set again before LoadIconModifiers can read
    // anything.
    control().store = &SettingsStore();
    control().LoadIconModifiers();
    const std::vector<std::string> expected = {
        "[0/INFO: LoadIconModifiers()]: the string is 48 bytes\n",
        "[0/INFO: LoadIconModifiers()]: Reconstructed Data: controller " + std::to_string(modelA) +
            ", inputID 10000 -> sprite 77\n",
        "[0/INFO: LoadIconModifiers()]: Reconstructed Data: controller " + std::to_string(StrCode("Model B")) +
            ", inputID 11003 -> sprite 12\n",
        "[0/INFO: LoadIconModifiers()]: processed 2 icon mods\n",
    };
    // Loading logs the string length, one line per rebuilt record with the decimal name code, and
    // the record count.
    EXPECT_EQ(log.lines(), expected);
    EXPECT_EQ(InputIcon(200000 + 10000), (Icon{kModifier, 77}));
    EXPECT_EQ(InputIcon(300000 + 11003), (Icon{kModifier, 12}));
}

// 30 bytes are one full 24-byte record plus 6 trailing bytes; only the full record is turned into
// a modifier.
TEST_F(ButtonIconTest, ATrailingPartialRecordIsIgnored) {
    AttachController("Model A");
    std::string bytes(30, '\0');
    const StringCode modelA = StrCode("Model A");
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((modelA >> (8 * i)) & 0xFF);
    bytes[8] = static_cast<char>(10001 & 0xFF);
    bytes[9] = static_cast<char>(10001 >> 8);
    bytes[12] = 9;
    bytes[24] = 1;  // the start of a record that never ends
    SettingsStore().SetString(InputControl::kIconModifierCategory, 0, bytes);
    control().store = &SettingsStore();
    control().LoadIconModifiers();
    EXPECT_TRUE(log.Contains("the string is 30 bytes\n"));
    EXPECT_TRUE(log.Contains("processed 1 icon mods\n"));
    EXPECT_EQ(InputIcon(100000 + 10001), (Icon{kModifier, 9}));
}

// None of these ids names an attached pad: 44 has no last pad yet, 10000 has no device part,
// device 4 does not exist, and 17 and 18 lie beyond. So nothing is recorded and the store is never
// written.
TEST_F(ButtonIconTest, IdsWithoutAModelCarryNoModifier) {
    ThreePads();
    const int32_t ids[] = {44, 10000, 400000 + 10000, 1700000 + 10000, 1800000 + 10000};
    for (int32_t id : ids) control().SetIconModifier(id, 3);  // keyboard, no pad 4, any pad, beyond
    EXPECT_TRUE(control().iconModifierSets.empty());
    EXPECT_FALSE(log.Contains("Saved iconmod-settings"));
    EXPECT_FALSE(SettingsStore().HasString(InputControl::kIconModifierCategory, 0));
    // Removing a modifier that does not exist changes nothing either.
    control().SetIconModifier(100000 + 10000, InputControl::kRemoveModifier);
    EXPECT_TRUE(control().iconModifierSets.empty());
    EXPECT_FALSE(log.Contains("Saved iconmod-settings"));
}

// Removing through pad 2 clears the modifier set through pad 1, since both are Model A. The set
// itself stays, now empty, and the save writes an empty string.
TEST_F(ButtonIconTest, RemovingTheLastModifierLeavesAnEmptySet) {
    ThreePads();
    control().SetIconModifier(100000 + 10000, 77);
    control().SetIconModifier(200000 + 10000, InputControl::kRemoveModifier);
    ASSERT_EQ(control().iconModifierSets.size(), 1u);
    EXPECT_TRUE(control().iconModifierSets[0].modifiers.empty());
    EXPECT_EQ(InputIcon(100000 + 10000), (Icon{kXInput, 10000}));
    EXPECT_TRUE(log.Contains("Saved iconmod-settings: 0 bytes\n"));
    EXPECT_EQ(StoredModifiers(), "");
}

// With no store the modifier still applies in memory. LoadIconModifiers returns without touching
// the set or logging, and the save logs nothing either.
TEST_F(ButtonIconTest, WithoutAStoreNothingIsSavedOrLoaded) {
    AttachController("Model A");
    log.Clear();
    control().store = nullptr;
    control().SetIconModifier(100000 + 10000, 4);
    EXPECT_EQ(InputIcon(100000 + 10000), (Icon{kModifier, 4})) << "still applied";
    control().LoadIconModifiers();
    EXPECT_EQ(control().iconModifierSets.size(), 1u);
    EXPECT_TRUE(log.lines().empty());
}

// Key slot 0 is unbound, so the keyboard prompt uses slot 1's 45. 1711003 resolves to DirectInput
// 11003 and 1710001 to XInput 10001, so each pad style picks the binding of its own family.
TEST_F(ButtonIconTest, GameInputIconByPromptStyle) {
    GameInput* input = control().GetGameInput("icon-test");
    input->current.keyIds[0] = -1;
    input->current.keyIds[1] = 45;
    input->current.keyIds[2] = 44;
    input->current.padIds[0] = 1711003;
    input->current.padIds[1] = 1710001;
    const StringCode code = input->code;

    const struct {
        int32_t style;
        Icon icon;
    } cases[] = {
        {InputControl::kPromptNone, {0, 0}},
        {InputControl::kPromptKeyboard, {kKeyboard, 45}},
        {InputControl::kPromptXInput, {kXInput, 10001}},
        {InputControl::kPromptDirectInput, {kDirectInput, 11003}},
        {InputControl::kPromptSteamInput, {0, 0}},  // Steam is not running
    };
    for (const auto& c : cases) {
        control().promptStyle = c.style;
        EXPECT_EQ(GameInputIcon(code), c.icon) << c.style;
    }

    // Each pad style falls back to the other family.
    input->current.padIds[0] = -1;
    control().promptStyle = InputControl::kPromptDirectInput;
    EXPECT_EQ(GameInputIcon(code), (Icon{kXInput, 10001}));
    input->current.padIds[0] = 1711003;
    input->current.padIds[1] = -1;
    control().promptStyle = InputControl::kPromptXInput;
    EXPECT_EQ(GameInputIcon(code), (Icon{kDirectInput, 11003}));

    // No keyboard binding at all.
    std::fill(std::begin(input->current.keyIds), std::end(input->current.keyIds), -1);
    control().promptStyle = InputControl::kPromptKeyboard;
    EXPECT_EQ(GameInputIcon(code), (Icon{kKeyboard, ~0ull}));
    EXPECT_EQ(GameInputIcon(StrCode("unknown-input")), (Icon{kKeyboard, ~0ull}));
}

// Steam runs with one controller but no glyph paths are set, so every glyph screen handle stays
// -1.
TEST_F(ButtonIconTest, GlyphScreensStayEmptyWithoutGlyphs) {
    StartSteam(1);
    control().Initialize();
    EXPECT_TRUE(std::all_of(std::begin(control().glyphScreens), std::end(control().glyphScreens),
                            [](int handle) { return handle == -1; }));
}

// An 8x8 white PNG serves as glyph 7, while glyph 9 points at a file that is never written.
TEST_F(ButtonIconTest, SteamGlyphsBecomeOutlinedScreensAndPromptIcons) {
    test_support::EnsureKitWindow();
    TempDir dir;
    const int white = test_support::SolidImage(8, 8, 255, 255, 255, 255);
    const std::string png = (dir.path() / "glyph.png").string();
    ASSERT_EQ(kit::SaveImagePng(white, png.c_str(), true), 0);
    kit::DeleteImage(white);

    StartSteam(1);
    control().ReloadInputDevices();
    steam::SetGlyphPath(7, png.c_str());
    steam::SetGlyphPath(9, (dir.path() / "missing.png").string().c_str());
    // Action origins 500, 7 and 3 are bound; only 7 has a glyph path that loads.
    steam::SetActionOrigins("icon_action", {500, 7, 3});
    GameInput* input = control().GetGameInput("icon-test");
    input->SetSteamAction("icon_action");
    const int target = kit::GetDrawScreen();
    kit::SetDrawBright(200, 100, 50);
    // Initialize builds the glyph screens but must leave the current draw screen and draw
    // brightness as they were, which the next checks confirm.
    control().Initialize();

    EXPECT_EQ(kit::GetDrawScreen(), target);
    int r = 0, g = 0, b = 0;
    kit::GetDrawBright(&r, &g, &b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{200, 100, 50}));
    kit::SetDrawBright(255, 255, 255);
    EXPECT_EQ(control().glyphScreens[9], -1) << "the image does not load";
    const int screen = control().glyphScreens[7];
    ASSERT_NE(screen, -1);
    const test_support::Pixels pixels = test_support::ReadBack(screen);
    // The 28x26 screen holds the glyph scaled to 24x24 at x 2 and y 1, so white spans x 2 to 25
    // and y 1 to 24. The one-pixel black outline sits at x 1 and 26 and at y 0 and 25, and columns
    // 0 and 27 stay transparent.
    ASSERT_EQ(pixels.w, 28);
    ASSERT_EQ(pixels.h, 26);
    // 24 white pixels from x 2 and y 1, one black pixel around them.
    EXPECT_EQ(pixels.at(14, 13)[0], 255);
    EXPECT_EQ(pixels.at(2, 1)[0], 255);
    EXPECT_EQ(pixels.at(25, 24)[0], 255);
    for (auto [x, y] : {std::pair{1, 13}, std::pair{26, 13}, std::pair{14, 0}, std::pair{14, 25}}) {
        EXPECT_EQ(pixels.at(x, y)[0], 0) << x << "," << y;
        EXPECT_EQ(pixels.at(x, y)[3], 255) << x << "," << y;
    }
    EXPECT_EQ(pixels.at(0, 13)[3], 0);
    EXPECT_EQ(pixels.at(27, 13)[3], 0);

    control().promptStyle = InputControl::kPromptSteamInput;
    // Steam prompts read origins from lastSteamController, so it must be set before asking for the
    // icon.
    control().lastSteamController = control().steamControllers[0];
    // With origins 500, 7 and 3 the icon is origin 7's screen, in the graph family.
    EXPECT_EQ(GameInputIcon(input->code), (Icon{kGraph, static_cast<uint64_t>(screen)}));
    steam::SetActionOrigins("icon_action", {9});
    // An origin whose glyph did not load still yields the graph family, with id ~0, while no
    // origins at all give the zero pair.
    EXPECT_EQ(GameInputIcon(input->code), (Icon{kGraph, ~0ull})) << "an origin without a screen";
    steam::SetActionOrigins("icon_action", {});
    EXPECT_EQ(GameInputIcon(input->code), (Icon{0, 0}));
    // The test deletes the glyph screen handle itself once the checks are done.
    kit::DeleteImage(screen);
}

}  // namespace
