#pragma once
// The script of scenario 2 stage 1, on the stage script machine: twenty
// timed STATEs of fairies, rabbits and yin-yang balls with two unique
// fairies in the middle of the song, then the first boss of the scenario and
// the way to stage 2. The talk after the boss knows whether the player was
// hit during the fight.
#include <cstdint>

#include "engine/base/string_code.h"
#include "game/stages/stage_machine.h"
#include "game/world/entities/entity.h"

class DrawField;

inline constexpr int kSc2Stage1FirstHandOverState = 20;
inline constexpr int kSc2Stage1StateTableSize = 29;
inline constexpr StringCode kSc2Stage1PreBossTalk = StrCode("scenario2-stage1-boss");
inline constexpr StringCode kSc2Stage1PostBossTalk = StrCode("scenario2-stage1-clear");
inline constexpr StringCode kSc2Stage1PostBossTalkNoHit = StrCode("scenario2-stage1-clear-nohit");

// The stage's own script word beyond the machine's.
enum Sc2Stage1Word : int {
    // Turns on which the player's hit timer ran, counted from the boss's creation.
    kSc2Stage1HitTurns = 5,
};

// Rows of the stage's enemy-kind table.
enum Sc2Stage1EnemyRow : int {
    kSc2Stage1Fairy00 = 0,
    kSc2Stage1Fairy01 = 1,
    kSc2Stage1Fairy02 = 2,
    kSc2Stage1Walker03 = 3,
    kSc2Stage1Rabbit01 = 4,
    kSc2Stage1Rabbit02 = 5,  // never spawned by this script
    kSc2Stage1Unique1 = 6,
    kSc2Stage1Unique2 = 7,
    kSc2Stage1Ball01 = 8,
    kSc2Stage1Ball02 = 9,
    kSc2Stage1EnemyRows = 10,
};

int32_t mp_spawner_sc2_stage1(Entity* spawner);
int32_t ap_spawner_sc2_stage1(Entity* spawner, DrawField* field);

// The enemy-kind table with HP by `difficulty`, as the per-turn part builds it.
void buildSc2Stage1EnemyKinds(int difficulty, StageEnemyKind table[kSc2Stage1EnemyRows]);

// Spawns the row of `table` whose movement key is `movementKey` (row 0 for a
// key no row holds) at (x, y), sliding in from column 16, or 18 when x lies
// beyond 16.
EntityHandle spawnSc2Stage1Enemy(const Entity* spawner, const StageEnemyKind* table, Entity* enemy,
                                 StringCode movementKey, int x, int y);

// The lengths of STATEs 0 to 28.
const int32_t* sc2Stage1StateLengths();

EntityHandle createSc2Stage1Boss(const Entity* spawner);
void startSc2Stage1Boss(EntityHandle boss);
