#pragma once
// The pages of the main menu beyond the title, each in files of its own
// (scenario select, practice and tutorials, loadout, options and the pages it
// opens, achievements, music room, licence).
#include "engine/shell/process_manager.h"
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

