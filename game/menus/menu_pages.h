#pragma once
// The pages of the main menu beyond the title.
// The licence, achievements and music-room pages have files of their own.
// Stand-in: the options, input, display and calibration pages are each the least menu page (entered in 16 frames, Back on cancel) with its name as a heading; they still lack their own entries and choices.
#include "engine/core/process_manager.h"
#include "game/menus/loadout_page.h"
#include "game/menus/practice_pages.h"
#include "game/menus/scenario_select_page.h"

class DrawField;

int licensePage(ProcessEntryData* entry, DrawField* field);
int achievementsPage(ProcessEntryData* entry, DrawField* field);
int musicRoomPage(ProcessEntryData* entry, DrawField* field);
int optionsPage(ProcessEntryData* entry, DrawField* field);
int inputConfigPage(ProcessEntryData* entry, DrawField* field);
int displayConfigPage(ProcessEntryData* entry, DrawField* field);
int calibrationPage(ProcessEntryData* entry, DrawField* field);

// The least page: transitions of 16 frames, its heading while it is shown,
// Back on a fresh "cancel" while live. True when "ok" was freshly pressed
// while live (and "cancel" was not).
bool runLeastMenuPage(MenuPage page, ProcessEntryData* entry, DrawField* field, const char* heading);
