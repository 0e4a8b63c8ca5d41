#pragma once
// The training menu's medal qualification: whether the chosen run may earn
// mastery medals, the reasons panel and the owned medal counts.
// Stand-in: always qualified; still lacks the qualification rules, the reasons and medal panels, the tempo line and the medal counts.
#include "game/training/training_menu_cards.h"

// Whether the run set up on the page may earn mastery medals.
bool trainingMedalsQualified(const TrainingMenuScreen& menu);
// The frame's qualification and reasons-panel slide.
void updateTrainingQualification(TrainingMenuScreen& menu);
// Refills the cache of owned medal counts (on every visit).
void refillTrainingMedalCounts(TrainingMenuScreen& menu);
