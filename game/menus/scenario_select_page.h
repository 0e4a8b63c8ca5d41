#pragma once
// The scenario select: the page that GAME START opens. It offers the two
// scenarios; a pick writes the run's scenario and character and opens the
// loadout page, and the first pick of the second scenario starts its
// tutorial instead.
#include <cstdint>

#include "engine/base/easing.h"
#include "engine/shell/process_manager.h"
#include "game/menus/menu_widgets.h"

class DrawField;

inline constexpr int kScenarioCardCount = 2;

// The page's process-lifetime state; the main menu's state holds it.
struct ScenarioSelectState {
    ScenarioCard cards[kScenarioCardCount];
    int32_t cursor = 0;
    BoundedInt headingFade{0};  // 0..16 once started: the heading's slide
    bool started = false;       // the first call of the process has run
};

int scenarioSelectPage(ProcessEntryData* entry, DrawField* field);
