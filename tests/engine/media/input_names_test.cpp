/*
 * Checks that the input control turns ids into display names in English and, once
 * SetJapanese(true) is called, in Japanese, with an empty string for any id that has no name. A
 * second test walks the keyboard name table returned by GetKeyNameRows and checks its codes and
 * the lengths of its names.
 */
#include "engine/media/input_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/input_fixture.h"

namespace {

using InputNames = InputFixture;

// One expected naming: the id handed to GetInputName and the exact text it must return in each
// language; an empty pair marks an id that must get no name.
struct NameCase {
    int id;
    const char* english;
    const char* japanese;
};

// Covers negative ids, keyboard codes with a table entry and without one (13 and 255 fall back to
// the "[KEY ID n]" form), mouse buttons and controller ids, then ids past the tables that must
// come back empty.
const NameCase kNames[] = {
    {-1, "", ""},
    {-7, "", ""},
    {200, "Keyboard Arrow Key ↑", "Keyboard 矢印キー ↑"},
    {29, "Keyboard L Ctrl", "Keyboard 左Ctrl"},
    {12, "Keyboard −", "Keyboard −"},
    {72, "Keyboard Numpad 8", "Keyboard テンキー 8"},
    {83, "Keyboard Numpad .", "Keyboard テンキー ."},
    {156, "Keyboard Numpad Enter", "Keyboard テンキー Enter"},
    {13, "Keyboard [KEY ID 13]", "Keyboard [キー番号 13]"},
    {255, "Keyboard [KEY ID 255]", "Keyboard [キー番号 255]"},
    {1000, "Left Mouse Button", "マウス 左 ボタン"},
    {1002, "Mouse Wheel (MOUSE3)", "マウスホイール(ボタン3)"},
    {1007, "MOUSE8", "マウスボタン 8"},
    {110012, "XInput Controller 1 - A Button", "コントローラ 1(XInput) A ボタン"},
    {1610010, "XInput Controller 16 - [Button 10]", "コントローラ 16(XInput) [ボタン 10]"},
    {1710000, "XInput D-Pad ↑", "XInput 方向キー ↑"},
    {311000, "DirectInput Controller 3 - Button 1", "コントローラ 3(DirectInput) ボタン 1"},
    {1711031, "DirectInput Button 32", "DirectInput ボタン 32"},
    {1711500, "DirectInput POV0 UP", "DirectInput POV0 上"},
    {211533, "DirectInput Controller 2 - POV3 LEFT", "コントローラ 2(DirectInput) POV3 左"},
    {1711504, "DirectInput POV0 (UNKNOWN)", "DirectInput POV0 (不明)"},
    {1712003, "XInput L Joystick (UP)", "XInput 左スティック(上)"},
    {112010, "XInput Controller 1 - [LT]", "コントローラ 1(XInput) [LT トリガー]"},
    {1712015, "XInput R Joystick (DOWN)", "XInput 右スティック(下)"},
    {413003, "DirectInput Controller 4 - Rx Axis+", "コントローラ 4(DirectInput) アナログ Rx軸+"},
    {1713011, "DirectInput Y Axis-", "DirectInput アナログ Y軸-"},
    // Outside the name tables.
    {256, "", ""},
    {999, "", ""},
    {1008, "", ""},
    {9999, "", ""},
    {10012, "", ""},
    {110020, "", ""},
    {112006, "", ""},
    {112016, "", ""},
    {113009, "", ""},
    {114000, "", ""},
    {1810012, "", ""},
    {2147483647, "", ""},
};

// The English pass must run before SetJapanese(true), because the language stays switched for the
// rest of the test; each failure is tagged with its id.
TEST_F(InputNames, EveryIdInBothLanguages) {
    for (const NameCase& c : kNames) EXPECT_EQ(control().GetInputName(c.id), c.english) << c.id;
    SetJapanese(true);
    for (const NameCase& c : kNames) EXPECT_EQ(control().GetInputName(c.id), c.japanese) << c.id;
}

// GetKeyNameRows returns the rows and writes their number through its out parameter; every row
// must have a code in 1..255 that is strictly above the previous one, and an English name that no
// other row uses.
TEST(KeyNameTable, CodesAreUniqueAscendingAndNamed) {
    int count = 0;
    const KeyNameRow* rows = GetKeyNameRows(&count);
    std::set<std::string> english;
    for (int i = 0; i < count; ++i) {
        // The first row is compared with 0, so a code of 0 would fail.
        EXPECT_GT(rows[i].code, i > 0 ? rows[i - 1].code : 0);
        EXPECT_LT(rows[i].code, 256);
        EXPECT_TRUE(english.insert(rows[i].english).second) << rows[i].english;
        // Sizes are counted in bytes, so a Japanese name in multi-byte UTF-8 reaches the 64-byte
        // limit with fewer characters.
        EXPECT_LT(std::string(rows[i].english).size(), 64u);
        // The Japanese name may be null, and then only the English one is checked.
        if (rows[i].japanese) {
            EXPECT_LT(std::string(rows[i].japanese).size(), 64u);
        }
    }
}

}  // namespace
