#pragma once
// The loadout page: the last menu step before a normal run. It runs a short
// list of panels (difficulty, then the held item or the flower, then the
// confirmation) one after the other, sliding them across the screen, and
// closes with a normal run once the last panel is confirmed.
#include <cstdint>
#include <span>

#include "game/menus/difficulty_panel.h"
#include "game/menus/flower_panel.h"
#include "game/menus/held_item_panel.h"
#include "game/menus/loadout_panel.h"

// The page's process-lifetime state, shared by its panels.
struct LoadoutPageState {
    int32_t loadoutStep = 0;       // the active panel; -1 backed out; count + 1 once completed
    double loadoutFade = 0.0;      // the page's presence, 0..1
    int32_t loadoutSlide = 0;      // one unit a frame toward 12 x the step
    double loadoutSpread = 0.0;    // the cards fan out from the centre as it grows to 1
    int32_t loadoutLastPanel = 2;  // the confirmation panel's index in the current list
    DifficultyPanelState difficulty;
    HeldItemPanelState heldItem;
    FlowerPanelState flower;
};

int loadoutPage(ProcessEntryData* entry, DrawField* field);
// One frame of the panel protocol; true when the loadout was completed.
bool runLoadoutPanels(std::span<const LoadoutPanel> panels, ProcessEntryData* entry, DrawField* field,
                      MenuPage page);
