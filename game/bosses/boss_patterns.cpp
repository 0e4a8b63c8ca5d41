#include "game/bosses/boss_patterns.h"

#include <initializer_list>

#include "engine/media/draw_field.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/pattern_registry.h"

namespace {

constexpr int kBossPriority = 11;
constexpr int kPlainAlphaBlend = 17;

// Stand-in boss drawing: the body's sprite 0 on its cell; still lacks the bosses' own drawings.
int32_t drawBossStandIn(Entity* boss, DrawField* field) {
    const GameControl& g = GameControl::GetInstance();
    field->queueSprite(boss->kind, 0, kBossPriority, g.fieldOriginX + boss->x * g.cellSize,
                       g.fieldOriginY + boss->y * g.cellSize, 1.0, 1.0, 0.0, false, false, 0.5, 0.5,
                       kPlainAlphaBlend, 255, 0xFFFFFF);
    return 0;
}

void registerBossLooks(std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const PatternEntry animation[] = {
            PatternEntry::Animation(key, "ボス", drawBossStandIn),
            PatternEntry::End(),
        };
        PatternRegistry::GetInstance().addAnimationPatterns(animation);
    }
}

}  // namespace

// Stand-ins: only the bosses' draw keys, drawing the body still; they still lack the boss fights
// (no phase keys: a started boss stays put). The scenario-1 stage-1 fight is in sc1_boss1.cpp,
// the stage-2 fight in sc1_boss2.cpp, the stage-4 pair in sc1_boss4.cpp, the scenario-2
// stage-1 fight in sc2_boss1.cpp, the stage-2 trio in sc2_boss2.cpp, the
// stage-3 fight in sc2_boss3.cpp.
void registerSc1Boss3Patterns() { registerBossLooks({"ap_holchan"}); }

void registerSc2Boss4Patterns() { registerBossLooks({"ap_ebril"}); }
