#pragma once
// The training menu's player-stats editor: the stat rows of the live player
// edited by hand when "Player Stats" is set to edited.
// Stand-in: StatsGrid only backs out with "cancel" to the grid's "Player Stats" row; still lacks its stat rows, StatEdit, drawing and prompts' effects.
#include "game/training/training_menu_cards.h"

// Enters StatsGrid with the cursor on stat row 0 and the editor's slide cleared.
void enterTrainingStatsEditor(TrainingMenuScreen& menu);
// One frame of input in StatsGrid or StatEdit.
void runTrainingStatsEditor(TrainingMenuScreen& menu);
