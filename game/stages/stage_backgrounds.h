#pragma once
// The stage backgrounds drawn behind the field.
#include <cstdint>

// Raised by every game initialisation; the background drawers restart their
// scrolling on their next draw and clear it.
extern uint8_t stageBackgroundRestartFlag;
