#pragma once
// The debug input test screen of the input manager: every game input with
// its bindings, the mouse, the keys that are down and every pad or Steam
// Input controller, live, until Esc is held for a second.
//
// Defines InputControl::TestJoyPad (declared with InputControl).
#include "engine/media/input_control.h"
