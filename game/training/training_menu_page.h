#pragma once
// The training menu: the page on which a training run is set up (difficulty,
// scenario, stage or boss rush, section, training mode, player stats, music
// and tempo) and started. It edits the live player while it runs, so the run
// starts with what the page shows.
#include "engine/shell/process_manager.h"
#include "game/training/training_menu_cards.h"

class DrawField;

int trainingMenuPage(ProcessEntryData* entry, DrawField* field);

// The grid row a direction leads to from `row` (boss rush: row 8 skipped).
int trainingGridMove(int row, const char* direction, bool bossRush);

// "ok" on list entry `index` of the open list of `row`: false, changing
// nothing, when the entry cannot be chosen.
bool chooseTrainingListEntry(TrainingMenuScreen& menu, int row, int index);

// Applies the settings to the live player of the game object.
void applyTrainingSettings(TrainingMenuScreen& menu);

// The status panel of the chosen character as the run will start with it,
// drawn every frame the page shows: the HUD level follows the page's entry
// slide, and the panel is queued into `field` when it is not null.
void drawTrainingStatusPreview(const TrainingMenuScreen& menu, DrawField* field);

// The first-call set-up: captions, slide ranges, boss table, music list.
void initialiseTrainingMenu(TrainingMenuScreen& menu);

// Draws the page's cards, lists, header, question, rings, portraits and hint.
void drawTrainingMenu(TrainingMenuScreen& menu, const ProcessEntryData* entry, DrawField* field);
// The slide values' step of one frame.
void stepTrainingMenuSlides(TrainingMenuScreen& menu, const ProcessEntryData* entry);
