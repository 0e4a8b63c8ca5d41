#include "game/stages/stage_table.h"
#include "game/training/training_patterns.h"
#include "game/world/entities/game_control.h"

namespace {

int32_t clearStrays() {
    const GameControl& g = GameControl::GetInstance();
    clearObjectsOutsideColumns(g.keptColumnMin, g.keptColumnMax);
    return 0;
}

}  // namespace

int32_t mp_spawner_TUTORIAL1(Entity*) { return clearStrays(); }
int32_t mp_spawner_TUTORIAL2(Entity*) { return clearStrays(); }
int32_t ap_spawner_TUTORIAL1(Entity*, DrawField*) { return 0; }
int32_t ap_spawner_TUTORIAL2(Entity*, DrawField*) { return 0; }
