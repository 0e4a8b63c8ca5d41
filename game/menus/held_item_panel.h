#pragma once
// The held-item panel of the first character's loadout.
// Stand-in: "ok" moves on, "cancel" goes back, the loadout item is none; still lacks the item list, its cards, texts and availability.
#include "game/menus/loadout_panel.h"

int heldItemPanel(ProcessEntryData* entry, DrawField* field, MenuPage page, int step, int index);
