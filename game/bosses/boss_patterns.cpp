#include "game/bosses/boss_patterns.h"

#include "game/bosses/frozen_floor_particle.h"
#include "game/world/looks/pattern_registry.h"

// Stand-ins: register nothing yet; they still lack the boss fights.
void registerSc1Boss1Patterns() {}
void registerSc1Boss2Patterns() {}
void registerSc1Boss3Patterns() {}
void registerSc1Boss4Patterns() {}

// Stand-in: only the frozen floor; still lacks the scenario-2 stage-1 boss fight.
void registerSc2Boss1Patterns() {
    const PatternEntry animation[] = {
        PatternEntry::Animation("ap_frozen_floor_particle", "凍った床", ap_frozen_floor_particle),
        PatternEntry::End(),
    };
    PatternRegistry::GetInstance().addAnimationPatterns(animation);
}

void registerSc2Boss2Patterns() {}
void registerSc2Boss3Patterns() {}
void registerSc2Boss4Patterns() {}
