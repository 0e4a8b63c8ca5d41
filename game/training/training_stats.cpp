#include "game/training/training_stats.h"

#include "game/training/training_sections.h"

namespace TrainingStats {
bool sectionOpen() { return rememberedSectionKey() != 0; }
}  // namespace TrainingStats
