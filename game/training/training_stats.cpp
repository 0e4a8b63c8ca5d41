/*
 * The counters and the current boss and section codes live on the game object; recordSection and
 * closeAttempt do nothing during simulation.
 */
#include "game/training/training_stats.h"

#include "game/training/training_sections.h"
#include "game/world/entities/game_control.h"

namespace TrainingStats {
// True from when a section key is written until recordSection zeroes it.
bool sectionOpen() { return rememberedSectionKey() != 0; }

void recordSection() {
    GameControl& g = GameControl::GetInstance();
    if (g.simulating) return;
    ++g.trainingSectionsRecorded;
    g.trainingSectionKey = 0;
}

void closeAttempt(bool cleared) {
    GameControl& g = GameControl::GetInstance();
    if (g.simulating) return;
    ++(cleared ? g.trainingSectionsCleared : g.trainingSectionsFailed);
}

// Returns references, so assigning through them writes the game object's fields.
StringCode& currentBoss() { return GameControl::GetInstance().trainingBossCode; }
StringCode& currentSection() { return GameControl::GetInstance().trainingSectionKey; }
}  // namespace TrainingStats

void drawTrainingResultPanel(DrawField*, double, int, double) {}
