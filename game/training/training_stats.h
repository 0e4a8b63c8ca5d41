#pragma once
// The training runtime's attempt statistics.
#include "engine/core/string_code.h"

class DrawField;

namespace TrainingStats {
// Stand-in: a section is open while enterBossSection's section key is remembered; still lacks the attempt statistics.
bool sectionOpen();
// Stand-in: counts the record and forgets the open section; still lacks the section's result record.
void recordSection();
// Stand-in: counts the attempt as cleared or failed; still lacks the attempt record and its medals.
void closeAttempt(bool cleared);
// Stand-in: the remembered boss code and section key of enterBossSection; still lacks the statistics they index.
StringCode& currentBoss();
StringCode& currentSection();
}  // namespace TrainingStats

// Stand-in: draws nothing; still lacks the boss rush's result panel (attempts, sections, medals).
void drawTrainingResultPanel(DrawField* field, double top, int timer, double offset);
