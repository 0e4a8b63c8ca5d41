#pragma once
// The training runtime's attempt statistics.

namespace TrainingStats {
// Stand-in: a section is open while enterBossSection's section key is remembered; still lacks the attempt statistics.
bool sectionOpen();
}  // namespace TrainingStats
