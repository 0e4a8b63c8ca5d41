#include "game/training/training_sections.h"

#include "game/training/player_checkpoint.h"
#include "game/world/entities/game_control.h"

namespace {

GameControl& game() { return GameControl::GetInstance(); }

// In training and not simulating: the runtime keeps books.
bool trainingBooksOpen() { return game().training && !game().simulating; }

}  // namespace

void enterBossSection(StringCode bossCode, StringCode sectionKey) {
    GameControl& g = game();
    if (g.simulating) return;
    if (!g.training) {
        // The checkpoint slot is the difficulty: practice starts the section with these stats.
        savePracticeCheckpoint(sectionKey, g.difficulty);
        return;
    }
    g.trainingBossCode = bossCode;
    g.trainingSectionKey = sectionKey;
}

StringCode rememberedSectionKey() { return game().trainingSectionKey; }

void recordTrainingSection() {
    if (!trainingBooksOpen()) return;
    ++game().trainingSectionsRecorded;
    game().trainingSectionKey = 0;
}

void finishTrainingSectionCleared() {
    if (!trainingBooksOpen()) return;
    ++game().trainingSectionsCleared;
    game().trainingSectionKey = 0;
}

void finishTrainingSectionFailed() {
    if (!trainingBooksOpen()) return;
    ++game().trainingSectionsFailed;
}
