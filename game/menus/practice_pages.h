#pragma once
// The two small pages under the title's TRAINING entry: the practice page
// (training menu, tutorials, Back) and the tutorials page (the two
// tutorials, Back). A tutorial choice closes the menus with a tutorial run.
#include <cstdint>

#include "engine/base/easing.h"
#include "engine/shell/process_manager.h"
#include "game/menus/menu_widgets.h"

class DrawField;

inline constexpr int kPracticeEntryCount = 3;

// One of the two pages' process-lifetime state; the main menu's state holds it.
struct PracticeListState {
    MenuEntry entries[kPracticeEntryCount];
    int32_t cursor = 0;
    bool laidOut = false;
    BoundedInt header{0};  // drives the header banner: 0 hidden .. 16 shown
};

int practicePage(ProcessEntryData* entry, DrawField* field);
int tutorialsPage(ProcessEntryData* entry, DrawField* field);
