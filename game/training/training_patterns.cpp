#include "game/training/training_patterns.h"

// The system's reserved marker value.
static constexpr int32_t kMarkerValue = 52149;

int32_t mp_mastery_medal_particle(Entity*) { return kMarkerValue; }

// Stand-ins: register nothing and draw nothing yet; they still lack the tutorials and the medal's look.
void registerTutorial1Patterns() {}
void registerTutorial2Patterns() {}
int32_t ap_mastery_medal_particle(Entity*, DrawField*) { return 0; }
