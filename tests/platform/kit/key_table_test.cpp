/*
 * Checks the kit's key translation in both directions: SDL scancodes to the kit's key codes, key
 * codes back to scancodes, and text (key names or decimal numbers) to key codes. The cases pin
 * down single codes. The round-trip test sweeps every code below kit::kKeyCount, so any table
 * entry that breaks the reverse mapping fails there.
 */
#include "platform/kit/src/key_table.h"

#include <gtest/gtest.h>

#include "kit/input.h"

namespace {

// Physical keys by their USB usage numbers, which SDL's scancodes are.
struct KeyCase {
    // Label printed when a case fails.
    const char* key;
    int usage;
    // The kit key code that scancode must give; two scancodes may share one code, as 49 and 50
    // both give 43.
    int code;
};

TEST(KeyTable, PhysicalKeysGiveTheKitsCodes) {
    const KeyCase cases[] = {
        {"Up", 82, 200},       {"Left", 80, 203},         {"Right", 79, 205},    {"Down", 81, 208},
        {"Z", 29, 44},         {"X", 27, 45},             {"Escape", 41, 1},     {"Space", 44, 57},
        {"Enter", 40, 28},     {"keypad Enter", 88, 156}, {"right Ctrl", 228, 157}, {"Backspace", 42, 14},
        {"A", 4, 30},          {"1", 30, 2},              {"0", 39, 11},         {"F1", 58, 59},
        {"F12", 69, 88},       {"left Shift", 225, 42},   {"right Alt", 230, 184}, {"keypad /", 84, 181},
        {"Delete", 76, 211},   {"Pause", 72, 197},        {"Yen", 137, 125},     {"keypad 7", 95, 71},
        {"ISO # key", 50, 43}, {"Backslash", 49, 43},
    };
    // The streamed key label names the failing case, since the values alone would not.
    for (const KeyCase& c : cases) EXPECT_EQ(kit::detail::KeyCodeFromScancode(c.usage), c.code) << c.key;
}

TEST(KeyTable, KeysOutsideTheTableAreIgnored) {
    // Covers zero, a negative, a value far past any table, and two in-range scancodes that simply
    // have no entry; all must give -1.
    for (int usage : {0, 107 /* F16 */, 127 /* mute */, -1, 100000})
        EXPECT_EQ(kit::detail::KeyCodeFromScancode(usage), -1) << usage;
}

// Goes from the code side because several scancodes can share a code, so scancode to code to
// scancode cannot hold for both 49 and 50.
TEST(KeyTable, EveryCodeWithAPhysicalKeyRoundTrips) {
    int mapped = 0;
    for (int code = 0; code < kit::kKeyCount; ++code) {
        const int scancode = kit::detail::ScancodeFromKeyCode(code);
        // ScancodeFromKeyCode gives 0 for a code with no physical key; such codes are skipped.
        if (scancode == 0) continue;
        ++mapped;
        EXPECT_EQ(kit::detail::KeyCodeFromScancode(scancode), code) << code;
        EXPECT_STRNE(kit::GetKeyName(code), "") << code;
    }
    // Keeps the test from passing when the reverse table yields 0 for everything.
    EXPECT_GT(mapped, 100);
}

// Names match regardless of case ("z" and "Z" both give 44). Plain decimal numbers 0 to 255 are
// taken as codes, while "256", "-1" and "00044" with leading zeros are refused.
TEST(KeyTable, NamesAndNumbersFindCodes) {
    const struct {
        const char* text;
        int code;
    } cases[] = {
        {"Z", 44},  {"z", 44},         {"Up", 200},  {"ESC", 1},    {"KeypadEnter", 156}, {"RCtrl", 157},
        {"44", 44}, {"0", 0},          {"255", 255}, {"Digit1", 2}, {"Circumflex", 144},  {"At", 145},
        {"Colon", 146}, {"Yen", 125},  {"256", -1},  {"", -1},      {"Zed", -1},          {"-1", -1},
        {"00044", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(kit::FindKeyCode(c.text), c.code) << c.text;
    EXPECT_EQ(kit::FindKeyCode(nullptr), -1);
    EXPECT_STREQ(kit::GetKeyName(44), "Z");
    EXPECT_STREQ(kit::GetKeyName(200), "Up");
    // Codes without a name and codes past the range give an empty string, not null.
    EXPECT_STREQ(kit::GetKeyName(0), "");
    EXPECT_STREQ(kit::GetKeyName(256), "");
}

}  // namespace
