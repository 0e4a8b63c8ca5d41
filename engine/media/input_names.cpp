/*
 * Turns numeric input ids into English or Japanese display names. FormatInputName checks the id
 * against fixed ranges. It reads ids below 1000 as keyboard codes, whose names come from the
 * caller's table, and ids 1000-1007 as mouse buttons. Higher ids split into a device number and a
 * code, and the code's range selects a pad button, a hat, an XInput axis or a DirectInput axis.
 * The static tables are indexed [language] with 0 for English and 1 for Japanese. Each PadFormats
 * pair picks the numbered-pad or any-pad wording, and every failure or unnamed case yields an
 * empty string.
 */
#include "engine/media/input_names.h"

#include <iterator>

#include "engine/base/text_helpers.h"

namespace {

// Key codes are the kit's (DirectInput scan codes).
const KeyNameRow kKeyNames[] = {
    {1, "Esc", nullptr},
    {2, "1", nullptr},
    {3, "2", nullptr},
    {4, "3", nullptr},
    {5, "4", nullptr},
    {6, "5", nullptr},
    {7, "6", nullptr},
    {8, "7", nullptr},
    {9, "8", nullptr},
    {10, "9", nullptr},
    {11, "0", nullptr},
    {12, "−", nullptr},
    {14, "Backspace", nullptr},
    {15, "Tab", nullptr},
    {16, "Q", nullptr},
    {17, "W", nullptr},
    {18, "E", nullptr},
    {19, "R", nullptr},
    {20, "T", nullptr},
    {21, "Y", nullptr},
    {22, "U", nullptr},
    {23, "I", nullptr},
    {24, "O", nullptr},
    {25, "P", nullptr},
    {26, "[", nullptr},
    {27, "]", nullptr},
    {28, "Enter", nullptr},
    {29, "L Ctrl", "左Ctrl"},
    {30, "A", nullptr},
    {31, "S", nullptr},
    {32, "D", nullptr},
    {33, "F", nullptr},
    {34, "G", nullptr},
    {35, "H", nullptr},
    {36, "J", nullptr},
    {37, "K", nullptr},
    {38, "L", nullptr},
    {39, ";", nullptr},
    {42, "L Shift", "左Shift"},
    {43, "＼", nullptr},
    {44, "Z", nullptr},
    {45, "X", nullptr},
    {46, "C", nullptr},
    {47, "V", nullptr},
    {48, "B", nullptr},
    {49, "N", nullptr},
    {50, "M", nullptr},
    {51, "，", nullptr},
    {52, "．", nullptr},
    {53, "／", nullptr},
    {54, "R Shift", "右Shift"},
    {55, "Numpad *", "テンキー *"},
    {56, "L Alt", "左Alt"},
    {57, "Space", nullptr},
    {58, "Caps Lock", nullptr},
    {59, "F1", nullptr},
    {60, "F2", nullptr},
    {61, "F3", nullptr},
    {62, "F4", nullptr},
    {63, "F5", nullptr},
    {64, "F6", nullptr},
    {65, "F7", nullptr},
    {66, "F8", nullptr},
    {67, "F9", nullptr},
    {68, "F10", nullptr},
    {70, "ScrollLock", nullptr},
    {71, "Numpad 7", "テンキー 7"},
    {72, "Numpad 8", "テンキー 8"},
    {73, "Numpad 9", "テンキー 9"},
    {74, "Numpad -", "テンキー -"},
    {75, "Numpad 4", "テンキー 4"},
    {76, "Numpad 5", "テンキー 5"},
    {77, "Numpad 6", "テンキー 6"},
    {78, "Numpad +", "テンキー +"},
    {79, "Numpad 1", "テンキー 1"},
    {80, "Numpad 2", "テンキー 2"},
    {81, "Numpad 3", "テンキー 3"},
    {82, "Numpad 0", "テンキー 0"},
    {83, "Numpad .", "テンキー ."},
    {87, "F11", nullptr},
    {88, "F12", nullptr},
    {125, "¥", nullptr},
    {144, "＾", nullptr},
    {145, "@", nullptr},
    {146, ":", nullptr},
    {156, "Numpad Enter", "テンキー Enter"},
    {157, "R Ctrl", "右Ctrl"},
    {181, "Numpad /", "テンキー /"},
    {184, "R Alt", "右Alt"},
    {197, "Pause/Break", nullptr},
    {199, "Home", nullptr},
    {200, "Arrow Key ↑", "矢印キー ↑"},
    {201, "Page Up", nullptr},
    {203, "Arrow Key ←", "矢印キー ←"},
    {205, "Arrow Key →", "矢印キー →"},
    {207, "End", nullptr},
    {208, "Arrow Key ↓", "矢印キー ↓"},
    {209, "Page Down", nullptr},
    {210, "Insert", nullptr},
    {211, "Delete", nullptr},
};

// Mouse buttons 1-8 (ids 1000-1007).
const char* const kMouseNames[2][8] = {
    {"Left Mouse Button", "Right Mouse Button", "Mouse Wheel (MOUSE3)", "MOUSE4", "MOUSE5", "MOUSE6", "MOUSE7",
     "MOUSE8"},
    {"マウス 左 ボタン", "マウス 右 ボタン", "マウスホイール(ボタン3)", "マウスボタン 4", "マウスボタン 5",
     "マウスボタン 6", "マウスボタン 7", "マウスボタン 8"},
};

// XInput buttons in the kit's order (codes 10000-10015).
const char* const kXInputButtonNames[2][16] = {
    {"D-Pad ↑", "D-Pad ↓", "D-Pad ←", "D-Pad →", "START", "BACK", "L Joystick", "R Joystick", "LB", "RB",
     "[Button 10]", "[Button 11]", "A Button", "B Button", "X Button", "Y Button"},
    {"方向キー ↑", "方向キー ↓", "方向キー ←", "方向キー →", "START ボタン", "BACK ボタン", "左スティック",
     "右スティック", "LB ボタン", "RB ボタン", "[ボタン 10]", "[ボタン 11]", "A ボタン", "B ボタン", "X ボタン",
     "Y ボタン"},
};

// Hat directions 0 up, 1 right, 2 down, 3 left, then the name of any other.
const char* const kHatNames[2][5] = {
    {"UP", "RIGHT", "DOWN", "LEFT", "(UNKNOWN)"},
    {"上", "右", "下", "左", "(不明)"},
};

// Axes k = 0..5: [language][0 above +0.5, 1 below -0.5][k].
const char* const kXInputAxisNames[2][2][6] = {
    {{"LT", "RT", "L Joystick (RIGHT)", "L Joystick (UP)", "R Joystick (RIGHT)", "R Joystick (UP)"},
     {"[LT]", "[RT]", "L Joystick (LEFT)", "L Joystick (DOWN)", "R Joystick (LEFT)", "R Joystick (DOWN)"}},
    {{"LT トリガー", "RT トリガー", "左スティック(右)", "左スティック(上)", "右スティック(右)", "右スティック(上)"},
     {"[LT トリガー]", "[RT トリガー]", "左スティック(左)", "左スティック(下)", "右スティック(左)",
      "右スティック(下)"}},
};
// Same [language][side][axis] layout as the XInput table: AxisName reads side 0 for code offsets
// 0-5 and side 1 for offsets 10-15.
const char* const kDirectInputAxisNames[2][2][6] = {
    {{"X Axis+", "Y Axis+", "Z Axis+", "Rx Axis+", "Ry Axis+", "Rz Axis+"},
     {"X Axis-", "Y Axis-", "Z Axis-", "Rx Axis-", "Ry Axis-", "Rz Axis-"}},
    {{"X軸+", "Y軸+", "Z軸+", "Rx軸+", "Ry軸+", "Rz軸+"}, {"X軸-", "Y軸-", "Z軸-", "Rx軸-", "Ry軸-", "Rz軸-"}},
};

// The two formats of a pad name: a specific pad (with its number), any pad.
struct PadFormats {
    // Takes the device number first, then the name or button, e.g. "XInput Controller %d - %s".
    const char* pad;
    // Leaves the device number out; it is used when the id's device is kAnyPadDevice.
    const char* anyPad;
};
// The two any-pad XInput strings are the same; only the numbered form differs by language.
const PadFormats kXInputFormats[2] = {{"XInput Controller %d - %s", "XInput %s"},
                                      {"コントローラ %d(XInput) %s", "XInput %s"}};
// Buttons are printed as numbers, so both forms take %d rather than %s for the second field.
const PadFormats kButtonFormats[2] = {{"DirectInput Controller %d - Button %d", "DirectInput Button %d"},
                                      {"コントローラ %d(DirectInput) ボタン %d", "DirectInput ボタン %d"}};
// Each form takes the hat number and then a direction name from kHatNames.
const PadFormats kHatFormats[2] = {{"DirectInput Controller %d - POV%d %s", "DirectInput POV%d %s"},
                                   {"コントローラ %d(DirectInput) POV%d %s", "DirectInput POV%d %s"}};
// The Japanese forms add a word before the axis name that the English ones lack.
const PadFormats kDirectInputAxisFormats[2] = {{"DirectInput Controller %d - %s", "DirectInput %s"},
                                               {"コントローラ %d(DirectInput) アナログ %s", "DirectInput アナログ %s"}};

// Device 17 is the top device number FormatInputName accepts, and it selects the anyPad formats.
constexpr int kAnyPadDevice = 17;

// The axis name of an analog code offset (0-5 above, 10-15 below), or null.
const char* AxisName(const char* const (&names)[2][6], int offset) {
    // Offsets 0-5 are the positive half-axes. For example, offset 3 of the XInput table gives "L
    // Joystick (UP)".
    if (offset >= 0 && offset < 6) return names[0][offset];
    // Offsets 10-15 are the negative half-axes, so 12 gives names[1][2], "L Joystick (LEFT)".
    if (offset >= 10 && offset < 16) return names[1][offset - 10];
    // Offsets 6-9 have no name, and callers turn null into an empty string.
    return nullptr;
}

// A negative length from FormatBuffer512 means formatting failed, and it becomes an empty string
// instead of whatever the buffer holds.
std::string Formatted(int length, const char (&buffer)[512]) { return length < 0 ? std::string() : std::string(buffer); }

// "%d - %s"-shaped pad names: the specific form takes the device first.
std::string PadName(const PadFormats& formats, int device, const char* name) {
    char buffer[512];
    // The any-pad form skips the device argument, so the argument lists differ and the call cannot
    // be shared.
    const int length = device == kAnyPadDevice ? FormatBuffer512(buffer, formats.anyPad, name)
                                               : FormatBuffer512(buffer, formats.pad, device, name);
    return Formatted(length, buffer);
}

}  // namespace

// The returned pointer is to the static table, so it stays valid for the whole run; `count`
// receives its row count, 101.
const KeyNameRow* GetKeyNameRows(int* count) {
    *count = static_cast<int>(std::size(kKeyNames));
    return kKeyNames;
}

// The range checks run in ascending id order, and each one returns, so the first range that fits
// decides the kind of input.
std::string FormatInputName(int32_t id, bool japanese, const char (*keyNames)[64]) {
    // Index into the first dimension of every name table.
    const int lang = japanese ? 1 : 0;
    char buffer[512];
    // Negative ids, including -1 for "unbound", are rejected before any table is indexed.
    if (id < 0) return std::string();
    if (id < 1000) {
        // Ids 256-999 fall in the keyboard band but lie past the 256-entry `keyNames` table, so
        // they get an empty name.
        if (id > 255) return std::string();
        return Formatted(FormatBuffer512(buffer, "Keyboard %s", keyNames[id]), buffer);
    }
    // Mouse ids map straight onto the table, so 1002 gives "Mouse Wheel (MOUSE3)". Ids 1008-9999
    // get an empty name.
    if (id < 10000) return id < 1008 ? std::string(kMouseNames[lang][id - 1000]) : std::string();

    // Id 210003 splits into device 2 and code 10003.
    const int device = id / 100000;
    const int code = id % 100000;
    // Ids 10000-99999 have device 0, which is rejected here along with devices above 17.
    if (device < 1 || device > kAnyPadDevice) return std::string();
    const bool any = device == kAnyPadDevice;

    // Code 10003 gives "D-Pad →", so id 210003 becomes "XInput Controller 2 - D-Pad →" and id
    // 1710003 becomes "XInput D-Pad →".
    if (code >= 10000 && code <= 10015) return PadName(kXInputFormats[lang], device, kXInputButtonNames[lang][code - 10000]);
    if (code >= 11000 && code <= 11499) {
        // Button numbers are 1-based: code 11000 is button 1 and code 11499 is button 500.
        const int button = code - 10999;
        const int length = any ? FormatBuffer512(buffer, kButtonFormats[lang].anyPad, button)
                               : FormatBuffer512(buffer, kButtonFormats[lang].pad, device, button);
        return Formatted(length, buffer);
    }
    if (code >= 11500 && code <= 11999) {
        // Each hat owns ten codes. Code 11523 gives offset 23, so hat 2, direction 3, which is
        // "LEFT".
        const int hat = (code - 11500) / 10;
        const int direction = (code - 11500) % 10;
        // Directions 4-9 all take the fifth entry, "(UNKNOWN)".
        const char* name = kHatNames[lang][direction < 4 ? direction : 4];
        const int length = any ? FormatBuffer512(buffer, kHatFormats[lang].anyPad, hat, name)
                               : FormatBuffer512(buffer, kHatFormats[lang].pad, device, hat, name);
        return Formatted(length, buffer);
    }
    if (code >= 12000 && code <= 12015) {
        // Codes 12006-12009 lie inside this range but get null from AxisName and so an empty name.
        const char* name = AxisName(kXInputAxisNames[lang], code - 12000);
        return name ? PadName(kXInputFormats[lang], device, name) : std::string();
    }
    if (code >= 13000 && code <= 13015) {
        const char* name = AxisName(kDirectInputAxisNames[lang], code - 13000);
        // DirectInput axes use their own formats, which put "DirectInput" rather than "XInput" in
        // front of the name.
        return name ? PadName(kDirectInputAxisFormats[lang], device, name) : std::string();
    }
    // Pad codes between and beyond the named ranges, such as 10016-10999, have no name.
    return std::string();
}
