#pragma once
// The pages of the main menu beyond the title. The options page
// (options_page.cpp) and the pages it opens (config_pages.cpp) are built.
// Stand-in for the others: each is the least menu page (entered in 16 frames, Back on cancel) with its name as a heading; still lacks its own entries and choices, except that the scenario select's "ok" starts a normal run of scenario 1 with the first character on NORMAL.
#include "engine/core/process_manager.h"

class DrawField;

int licensePage(ProcessEntryData* entry, DrawField* field);
int scenarioSelectPage(ProcessEntryData* entry, DrawField* field);
int loadoutPage(ProcessEntryData* entry, DrawField* field);
int achievementsPage(ProcessEntryData* entry, DrawField* field);
int practicePage(ProcessEntryData* entry, DrawField* field);
int tutorialsPage(ProcessEntryData* entry, DrawField* field);
int musicRoomPage(ProcessEntryData* entry, DrawField* field);
int optionsPage(ProcessEntryData* entry, DrawField* field);
int inputConfigPage(ProcessEntryData* entry, DrawField* field);
int displayConfigPage(ProcessEntryData* entry, DrawField* field);
int calibrationPage(ProcessEntryData* entry, DrawField* field);

// The least page: transitions of 16 frames, its heading while it is shown,
// Back on a fresh "cancel" while live. True when "ok" was freshly pressed
// while live (and "cancel" was not).
bool runLeastMenuPage(MenuPage page, ProcessEntryData* entry, DrawField* field, const char* heading);
