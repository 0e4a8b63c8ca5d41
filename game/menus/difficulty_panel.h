#pragma once
// The first loadout panel: four difficulty cards side by side (EASY to the
// fourth level), stepped through with left and right.
#include <cstdint>

#include "game/menus/loadout_panel.h"

inline constexpr int kDifficultyCardCount = 4;

// The panel's process-lifetime state.
struct DifficultyPanelState {
    int32_t cursor = 0;  // the highlighted difficulty; kept between visits
    MenuIconEntry cards[kDifficultyCardCount];
    bool spritesSet = false;
    double viewX = 0.0, viewY = 0.0;
};

int difficultyPanel(ProcessEntryData* entry, DrawField* field, MenuPage page, int step, int index);
