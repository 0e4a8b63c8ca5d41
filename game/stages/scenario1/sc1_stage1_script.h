#pragma once
// The script of scenario 1 stage 1, on the stage script machine: twenty
// timed STATEs of fairies and a carrier, two guard fairies on the outer rows
// in the middle of the song, then the first boss and the way to stage 2.
#include <cstdint>

#include "engine/base/string_code.h"
#include "game/world/entities/entity.h"

class DrawField;

inline constexpr int kSc1Stage1FirstHandOverState = 20;
inline constexpr int kSc1Stage1StateTableSize = 29;
inline constexpr StringCode kSc1Stage1PreBossTalk = StrCode("scenario1-stage1-boss");
inline constexpr StringCode kSc1Stage1PostBossTalk = StrCode("scenario1-stage1-clear");

// Rows of the stage's enemy-kind table.
enum Sc1Stage1EnemyRow : int {
    kSc1Stage1Fairy00 = 0,
    kSc1Stage1Fairy01 = 1,
    kSc1Stage1Fairy02 = 2,
    kSc1Stage1Fairy03 = 3,
    kSc1Stage1Fairy04 = 4,
    kSc1Stage1Guard05 = 5,
    kSc1Stage1Carrier = 6,
    kSc1Stage1EnemyRows = 7,
};

int32_t mp_spawner_sc1_stage1(Entity* spawner);
int32_t ap_spawner_sc1_stage1(Entity* spawner, DrawField* field);

// Spawns row `row` (row 0 for an index outside the table) at (x, y),
// entering from column 16, with HP by the spawner's difficulty.
EntityHandle spawnSc1Stage1Enemy(const Entity* spawner, Entity* enemy, int row, int x, int y);

EntityHandle createSc1Stage1Boss(const Entity* spawner);
void startSc1Stage1Boss(EntityHandle boss);
