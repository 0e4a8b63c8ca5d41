#pragma once
// The pages of the main menu beyond the title, each in files of its own
// (scenario select, practice and tutorials, loadout, options and the pages it
// opens, achievements, music room, licence), and the least menu page the
// remaining stand-ins draw with.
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
