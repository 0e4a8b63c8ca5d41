/*
 * Builds lookup arrays on first use, from kKeys and kExtraScancodes. They map SDL scancodes to the
 * kit's key codes, key codes back to scancodes, and key codes to the names scripts use.
 * KeyCodeFromScancode serves event handling, while FindKeyCode and GetKeyName serve input scripts
 * and logs. A code with no row has an empty name and no scancode. Each row's code must be below
 * kKeyCount, because it indexes arrays of that size.
 */
#include "key_table.h"

#include <SDL.h>
#include <strings.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "kit/input.h"

namespace kit {
namespace {

struct KeyRow {
    int code;             // the kit's key code
    SDL_Scancode scancode;  // SDL_SCANCODE_UNKNOWN: no physical key maps to it
    const char* name;     // the name input scripts use
};

// One row per key code, in code order. The Japanese-layout keys that SDL
// reports under the US positions (^ on "=", @ on "[", : on "'") keep their
// own codes only by name: physically they arrive as 13, 26 and 40.
constexpr KeyRow kKeys[] = {
    {1, SDL_SCANCODE_ESCAPE, "Esc"},
    {2, SDL_SCANCODE_1, "Digit1"},
    {3, SDL_SCANCODE_2, "Digit2"},
    {4, SDL_SCANCODE_3, "Digit3"},
    {5, SDL_SCANCODE_4, "Digit4"},
    {6, SDL_SCANCODE_5, "Digit5"},
    {7, SDL_SCANCODE_6, "Digit6"},
    {8, SDL_SCANCODE_7, "Digit7"},
    {9, SDL_SCANCODE_8, "Digit8"},
    {10, SDL_SCANCODE_9, "Digit9"},
    {11, SDL_SCANCODE_0, "Digit0"},
    {12, SDL_SCANCODE_MINUS, "Minus"},
    {13, SDL_SCANCODE_EQUALS, "Equals"},
    {14, SDL_SCANCODE_BACKSPACE, "Backspace"},
    {15, SDL_SCANCODE_TAB, "Tab"},
    {16, SDL_SCANCODE_Q, "Q"},
    {17, SDL_SCANCODE_W, "W"},
    {18, SDL_SCANCODE_E, "E"},
    {19, SDL_SCANCODE_R, "R"},
    {20, SDL_SCANCODE_T, "T"},
    {21, SDL_SCANCODE_Y, "Y"},
    {22, SDL_SCANCODE_U, "U"},
    {23, SDL_SCANCODE_I, "I"},
    {24, SDL_SCANCODE_O, "O"},
    {25, SDL_SCANCODE_P, "P"},
    {26, SDL_SCANCODE_LEFTBRACKET, "LBracket"},
    {27, SDL_SCANCODE_RIGHTBRACKET, "RBracket"},
    {28, SDL_SCANCODE_RETURN, "Enter"},
    {29, SDL_SCANCODE_LCTRL, "LCtrl"},
    {30, SDL_SCANCODE_A, "A"},
    {31, SDL_SCANCODE_S, "S"},
    {32, SDL_SCANCODE_D, "D"},
    {33, SDL_SCANCODE_F, "F"},
    {34, SDL_SCANCODE_G, "G"},
    {35, SDL_SCANCODE_H, "H"},
    {36, SDL_SCANCODE_J, "J"},
    {37, SDL_SCANCODE_K, "K"},
    {38, SDL_SCANCODE_L, "L"},
    {39, SDL_SCANCODE_SEMICOLON, "Semicolon"},
    {40, SDL_SCANCODE_APOSTROPHE, "Apostrophe"},
    {41, SDL_SCANCODE_GRAVE, "Grave"},
    {42, SDL_SCANCODE_LSHIFT, "LShift"},
    {43, SDL_SCANCODE_BACKSLASH, "Backslash"},
    {44, SDL_SCANCODE_Z, "Z"},
    {45, SDL_SCANCODE_X, "X"},
    {46, SDL_SCANCODE_C, "C"},
    {47, SDL_SCANCODE_V, "V"},
    {48, SDL_SCANCODE_B, "B"},
    {49, SDL_SCANCODE_N, "N"},
    {50, SDL_SCANCODE_M, "M"},
    {51, SDL_SCANCODE_COMMA, "Comma"},
    {52, SDL_SCANCODE_PERIOD, "Period"},
    {53, SDL_SCANCODE_SLASH, "Slash"},
    {54, SDL_SCANCODE_RSHIFT, "RShift"},
    {55, SDL_SCANCODE_KP_MULTIPLY, "KeypadMultiply"},
    {56, SDL_SCANCODE_LALT, "LAlt"},
    {57, SDL_SCANCODE_SPACE, "Space"},
    {58, SDL_SCANCODE_CAPSLOCK, "CapsLock"},
    {59, SDL_SCANCODE_F1, "F1"},
    {60, SDL_SCANCODE_F2, "F2"},
    {61, SDL_SCANCODE_F3, "F3"},
    {62, SDL_SCANCODE_F4, "F4"},
    {63, SDL_SCANCODE_F5, "F5"},
    {64, SDL_SCANCODE_F6, "F6"},
    {65, SDL_SCANCODE_F7, "F7"},
    {66, SDL_SCANCODE_F8, "F8"},
    {67, SDL_SCANCODE_F9, "F9"},
    {68, SDL_SCANCODE_F10, "F10"},
    {69, SDL_SCANCODE_NUMLOCKCLEAR, "NumLock"},
    {70, SDL_SCANCODE_SCROLLLOCK, "ScrollLock"},
    {71, SDL_SCANCODE_KP_7, "Keypad7"},
    {72, SDL_SCANCODE_KP_8, "Keypad8"},
    {73, SDL_SCANCODE_KP_9, "Keypad9"},
    {74, SDL_SCANCODE_KP_MINUS, "KeypadMinus"},
    {75, SDL_SCANCODE_KP_4, "Keypad4"},
    {76, SDL_SCANCODE_KP_5, "Keypad5"},
    {77, SDL_SCANCODE_KP_6, "Keypad6"},
    {78, SDL_SCANCODE_KP_PLUS, "KeypadPlus"},
    {79, SDL_SCANCODE_KP_1, "Keypad1"},
    {80, SDL_SCANCODE_KP_2, "Keypad2"},
    {81, SDL_SCANCODE_KP_3, "Keypad3"},
    {82, SDL_SCANCODE_KP_0, "Keypad0"},
    {83, SDL_SCANCODE_KP_PERIOD, "KeypadPeriod"},
    {86, SDL_SCANCODE_NONUSBACKSLASH, "NonUsBackslash"},
    {87, SDL_SCANCODE_F11, "F11"},
    {88, SDL_SCANCODE_F12, "F12"},
    {100, SDL_SCANCODE_F13, "F13"},
    {101, SDL_SCANCODE_F14, "F14"},
    {102, SDL_SCANCODE_F15, "F15"},
    {112, SDL_SCANCODE_INTERNATIONAL2, "Kana"},
    {115, SDL_SCANCODE_INTERNATIONAL1, "Ro"},
    {121, SDL_SCANCODE_INTERNATIONAL4, "Convert"},
    {123, SDL_SCANCODE_INTERNATIONAL5, "NoConvert"},
    {125, SDL_SCANCODE_INTERNATIONAL3, "Yen"},
    {141, SDL_SCANCODE_KP_EQUALS, "KeypadEquals"},
    {144, SDL_SCANCODE_UNKNOWN, "Circumflex"},
    {145, SDL_SCANCODE_UNKNOWN, "At"},
    {146, SDL_SCANCODE_UNKNOWN, "Colon"},
    {156, SDL_SCANCODE_KP_ENTER, "KeypadEnter"},
    {157, SDL_SCANCODE_RCTRL, "RCtrl"},
    {179, SDL_SCANCODE_KP_COMMA, "KeypadComma"},
    {181, SDL_SCANCODE_KP_DIVIDE, "KeypadDivide"},
    {183, SDL_SCANCODE_PRINTSCREEN, "PrintScreen"},
    {184, SDL_SCANCODE_RALT, "RAlt"},
    {197, SDL_SCANCODE_PAUSE, "Pause"},
    {199, SDL_SCANCODE_HOME, "Home"},
    {200, SDL_SCANCODE_UP, "Up"},
    {201, SDL_SCANCODE_PAGEUP, "PageUp"},
    {203, SDL_SCANCODE_LEFT, "Left"},
    {205, SDL_SCANCODE_RIGHT, "Right"},
    {207, SDL_SCANCODE_END, "End"},
    {208, SDL_SCANCODE_DOWN, "Down"},
    {209, SDL_SCANCODE_PAGEDOWN, "PageDown"},
    {210, SDL_SCANCODE_INSERT, "Insert"},
    {211, SDL_SCANCODE_DELETE, "Delete"},
    {219, SDL_SCANCODE_LGUI, "LWin"},
    {220, SDL_SCANCODE_RGUI, "RWin"},
    {221, SDL_SCANCODE_APPLICATION, "Apps"},
    {222, SDL_SCANCODE_POWER, "Power"},
};

// Physical keys that share a code with a key above: the ISO key beside
// Enter is the backslash key of other layouts.
constexpr struct {
    SDL_Scancode scancode;
    int code;
} kExtraScancodes[] = {
    {SDL_SCANCODE_NONUSHASH, 43},
};

// codeOfScancode holds -1 where no key maps. scancodeOfCode holds SDL_SCANCODE_UNKNOWN for codes
// with no physical key. nameOfCode holds "" for codes with no row.
struct Tables {
    std::array<int, SDL_NUM_SCANCODES> codeOfScancode;
    std::array<int, kKeyCount> scancodeOfCode;
    std::array<const char*, kKeyCount> nameOfCode;
};

const Tables& GetTables() {
    // As a function-local static, the table is built at the first call. It therefore does not
    // depend on the order of static initialisation in the files whose listeners call into it.
    static const Tables tables = [] {
        Tables t;
        t.codeOfScancode.fill(-1);
        t.scancodeOfCode.fill(SDL_SCANCODE_UNKNOWN);
        // Gaps such as 84 and 85 get an empty name, so GetKeyName never returns null for an
        // in-range code.
        t.nameOfCode.fill("");
        for (const KeyRow& row : kKeys) {
            t.nameOfCode[row.code] = row.name;
            // Rows without a scancode still get a name, so those codes can be reached only through
            // scripts. Skipping them also keeps index SDL_SCANCODE_UNKNOWN at -1.
            if (row.scancode == SDL_SCANCODE_UNKNOWN) continue;
            t.codeOfScancode[row.scancode] = row.code;
            t.scancodeOfCode[row.code] = row.scancode;
        }
        // Extras run after the main rows and set only the scancode-to-code direction.
        // ScancodeFromKeyCode(43) therefore still returns the backslash scancode.
        for (const auto& extra : kExtraScancodes) t.codeOfScancode[extra.scancode] = extra.code;
        return t;
    }();
    return tables;
}

}  // namespace

namespace detail {

int KeyCodeFromScancode(int scancode) {
    // Out-of-range scancodes give -1, the same as a scancode with no key.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return -1;
    return GetTables().codeOfScancode[scancode];
}

int ScancodeFromKeyCode(int code) {
    // Out-of-range codes and codes with no physical key both give SDL_SCANCODE_UNKNOWN.
    if (code < 0 || code >= kKeyCount) return SDL_SCANCODE_UNKNOWN;
    return GetTables().scancodeOfCode[code];
}

}  // namespace detail

const char* GetKeyName(int code) {
    // Out-of-range codes give an empty string rather than null, so callers can print the result
    // directly.
    if (code < 0 || code >= kKeyCount) return "";
    return GetTables().nameOfCode[code];
}

int FindKeyCode(const char* name) {
    // Null and empty names give -1 before any parsing.
    if (name == nullptr || *name == '\0') return -1;
    bool digits = true;
    // The name counts as a number only if every character is a decimal digit, so "-1" and "+5" go
    // on to the name search.
    for (const char* p = name; *p; ++p) digits = digits && *p >= '0' && *p <= '9';
    // A number is a key code; the digit keys are named "Digit1" .. "Digit0".
    if (digits) {
        // The length limit keeps strtol far from overflow. It also rejects "0042", even though its
        // value would be 42.
        if (std::strlen(name) > 3) return -1;
        const long value = std::strtol(name, nullptr, 10);
        // Only digits reach here, so the value is at least 0. A number without a table row, such
        // as "84", still returns that code.
        return value < kKeyCount ? static_cast<int>(value) : -1;
    }
    for (const KeyRow& row : kKeys) {
        // The comparison ignores case, so "space" finds 57, and the first matching row in table
        // order wins.
        if (strcasecmp(row.name, name) == 0) return row.code;
    }
    return -1;
}

}  // namespace kit
