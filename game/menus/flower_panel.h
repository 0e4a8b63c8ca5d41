#pragma once
// The flower panel of the flower character's loadout.
// Stand-in: "ok" moves on, "cancel" goes back, the loadout item is none; still lacks the flower list, its cards, texts and the flower preview.
#include "game/menus/loadout_panel.h"

int flowerPanel(ProcessEntryData* entry, DrawField* field, MenuPage page, int step, int index);
