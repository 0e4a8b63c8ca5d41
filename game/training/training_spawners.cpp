/*
 * The practice-mode and both boss-rush movement handlers each call remove objects outside the game
 * object's kept column range and return 0; the practice display's animation handler queues
 * nothing.
 */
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

int32_t mp_spawner_practiceMode(Entity*) { return clearStrays(); }
int32_t mp_spawner_bossrush_sc1(Entity*) { return clearStrays(); }
int32_t mp_spawner_bossrush_sc2(Entity*) { return clearStrays(); }
int32_t ap_spawner_practiceMode(Entity*, DrawField*) { return 0; }
