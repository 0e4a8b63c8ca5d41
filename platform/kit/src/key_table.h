#pragma once
// Internal to the kit: the one fixed table between the window system's
// physical key positions and the kit's key codes, and the key names that
// input scripts use. Bindings are stored by key code, so this table never
// changes with the keyboard layout.

namespace kit::detail {

// The kit's key code of an SDL scancode, or -1 for a key the kit ignores.
int KeyCodeFromScancode(int scancode);

// The SDL scancode that produces a key code (the first one when several
// do), or 0 (SDL's unknown scancode) when no physical key does.
int ScancodeFromKeyCode(int code);

}  // namespace kit::detail
