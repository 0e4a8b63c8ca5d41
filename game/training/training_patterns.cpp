#include "game/training/training_patterns.h"

// The system's reserved marker value.
static constexpr int32_t kMarkerValue = 52149;

int32_t mp_mastery_medal_particle(Entity*) { return kMarkerValue; }

// Stand-ins: register nothing yet; they still lack the tutorials.
void registerTutorial1Patterns() {}
void registerTutorial2Patterns() {}
