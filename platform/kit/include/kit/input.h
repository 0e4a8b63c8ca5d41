#pragma once
// The kit's input: keyboard, mouse and pads.
//
// Keys are named by the kit's key codes (the DirectInput scan codes: 1 Esc,
// 28 Enter, 44 Z, 57 Space, 200 Up, ...). The keyboard and mouse state is
// kept by the kit itself from the window system's events as the message pump
// delivers them, so events injected into the queue count like real ones.
// Presses are latched, so that no tap is lost: a key (or mouse or pad
// button) that went down during a pump call reads as down, even when it was
// released within the same call, until the first pump call after a read has
// reported it; from then on it reads as it is. Pump calls with no read in
// between keep the latch. A key held across pump calls reads as down
// throughout.
//
// Pads are numbered from 1 in the kit's enumeration order. A pad the window
// system knows as a game controller is XInput-shaped; any other joystick is
// DirectInput-shaped.
#include <cstdint>
#include <string>

namespace kit {

constexpr int kKeyCount = 256;

// Mouse buttons as bits of the kit's mask.
constexpr int kMouseLeft = 1 << 0;
constexpr int kMouseRight = 1 << 1;
constexpr int kMouseMiddle = 1 << 2;

constexpr int kMaxPads = 16;

// ---- Keyboard ----------------------------------------------------------

// Copies the 256-entry key snapshot into `keys`: 1 for a key that is down,
// 0 otherwise, indexed by key code. Returns 0.
int GetKeyboardState(uint8_t keys[kKeyCount]);

// 1 when the key of that code is down, 0 when up or out of range.
int IsKeyDown(int code);

// The kit's name of a key code (as input scripts write it), or "" for a
// code without a name.
const char* GetKeyName(int code);

// The key code of a name (case ignored) or of a decimal number 0-255; -1
// when it names no key.
int FindKeyCode(const char* name);

// ---- Mouse -------------------------------------------------------------

// The buttons that are down, as the kit's mask: bit 0 left, 1 right,
// 2 middle, 3 and up further buttons.
int GetMouseButtons();

// The last pointer position in window coordinates. Returns 0.
int GetMousePosition(int* x, int* y);

// ---- Pads --------------------------------------------------------------

// Pad type answers.
constexpr int kPadDirectInput = 0;
constexpr int kPadXInput = 1;

// XInput button order.
enum XInputButton : int {
    kXInputDpadUp = 0,
    kXInputDpadDown = 1,
    kXInputDpadLeft = 2,
    kXInputDpadRight = 3,
    kXInputStart = 4,
    kXInputBack = 5,
    kXInputLeftThumb = 6,
    kXInputRightThumb = 7,
    kXInputLeftShoulder = 8,
    kXInputRightShoulder = 9,
    // 10 and 11 are never reported.
    kXInputA = 12,
    kXInputB = 13,
    kXInputX = 14,
    kXInputY = 15,
};

struct XInputState {
    uint8_t buttons[16];   // 1 down, 0 up, in `XInputButton` order
    uint8_t leftTrigger;   // 0..255
    uint8_t rightTrigger;  // 0..255
    int16_t thumbLX;       // -32768..32767, right positive
    int16_t thumbLY;       // -32768..32767, up positive
    int16_t thumbRX;
    int16_t thumbRY;
};

// A POV angle reported for a centred hat.
constexpr int kPovCentred = -1;

struct DirectInputState {
    int x, y, z;       // axes in -1000..1000
    int rx, ry, rz;    // rotation axes in -1000..1000
    int pov[4];        // hundredths of a degree clockwise from up, or kPovCentred
    uint8_t buttons[32];  // 1 down, 0 up
};

// Closes every pad and enumerates the connected ones again (at most
// kMaxPads). Returns 0, or -1 when the pad subsystem cannot start.
int ReinitPads();

// Number of pads found by the last enumeration (the first query enumerates).
int GetPadCount();

// kPadXInput or kPadDirectInput; -1 for a pad number that has no pad.
int GetPadType(int pad);

// The pad's instance name (this device) and product name (its model: the
// same for every pad of one model). Returns 0, or -1 with both emptied.
int GetPadName(int pad, std::string* instanceName, std::string* productName);

// The state of an XInput-shaped pad. Returns 0, or -1 with `out` zeroed when
// the pad does not exist or is not XInput-shaped.
int GetPadXInputState(int pad, XInputState* out);

// The DirectInput-shaped state of any pad. Returns 0, or -1 when the pad
// does not exist; `out` is zeroed with hats centred first either way.
int GetPadDirectInputState(int pad, DirectInputState* out);

}  // namespace kit
