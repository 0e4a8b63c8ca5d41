#pragma once
// The training runtime's view of a boss fight: which boss section is being
// played, and the results the bosses report to it. Every operation does
// nothing while the game object runs its graze simulation.
#include "engine/core/string_code.h"

// Stand-in: outside training saves the practice checkpoint of the section, in training remembers the
// (boss code, section key) pair; still lacks the section statistics.
void enterBossSection(StringCode bossCode, StringCode sectionKey);
// The section key of the last enterBossSection in training; 0 once forgotten.
StringCode rememberedSectionKey();
// Stand-in: in training counts the call and forgets the section key; still lacks the section's result record.
void recordTrainingSection();
// Stand-in: in training counts the call and forgets the section key; still lacks closing the attempt.
void finishTrainingSectionCleared();
// Stand-in: in training counts the call; still lacks closing the attempt as a failure.
void finishTrainingSectionFailed();
