#pragma once
// The last loadout panel: one bouncing line of confirmation between two
// icons of the chosen character; "ok" starts the run.
#include "game/menus/loadout_panel.h"

int loadoutConfirmPanel(ProcessEntryData* entry, DrawField* field, MenuPage page, int step, int index);
