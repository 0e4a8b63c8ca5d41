#pragma once
// The first character's status panel, in five profiled layers: the title
// logo, the difficulty, the face, the HP bar and the attack, graze and [P]
// rows closed by the held-item panel (held_item_panel.h).
//
// Defines drawStatusUIStandard (declared with the shared layout).
#include "game/hud/status_panel_layout.h"
