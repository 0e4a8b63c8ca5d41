#include "game/scenes/scene_patterns.h"

#include "game/stages/stage_table.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"

// The talk player and its effects are in talk_scene.cpp.
// Stand-ins: do nothing and draw nothing yet; they still lack the staff roll.
int32_t mp_staffroll_chars(Entity*) { return 0; }
int32_t ap_staffroll_chars(Entity*, DrawField*) { return 0; }

int32_t mp_spawner_STAFFROLL_STAGE(Entity*) {
    const GameControl& g = GameControl::GetInstance();
    clearObjectsOutsideColumns(g.keptColumnMin, g.keptColumnMax);
    return 0;
}
int32_t ap_spawner_STAFFROLL_STAGE(Entity*, DrawField*) { return 0; }
