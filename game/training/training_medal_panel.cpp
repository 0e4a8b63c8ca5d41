#include "game/training/training_medal_panel.h"

bool trainingMedalsQualified(const TrainingMenuScreen&) { return true; }

void updateTrainingQualification(TrainingMenuScreen& menu) { menu.slides.reasons.StepToward(0); }

void refillTrainingMedalCounts(TrainingMenuScreen& menu) {
    for (int32_t& count : menu.medalCounts) count = 0;
}
