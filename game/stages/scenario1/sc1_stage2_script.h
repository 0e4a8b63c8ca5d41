#pragma once
// The script of scenario 1 stage 2, on the stage script machine: 28 timed
// STATEs of rabbits, chargers, fairies and two carriers, two guard fairies
// on the outer rows in STATEs 4 to 7, a rabbit tracking the player in STATEs
// 17 and 18, repeats of earlier STATEs, then the second boss and stage 3.
#include <cstdint>

#include "engine/base/string_code.h"
#include "game/world/entities/entity.h"

class DrawField;

inline constexpr int kSc1Stage2FirstHandOverState = 28;
inline constexpr int kSc1Stage2StateTableSize = 37;
inline constexpr StringCode kSc1Stage2PreBossTalk = 0xEFDF439C879AB2E1ull;
inline constexpr StringCode kSc1Stage2PostBossTalk = 0x775B36B9070C25D5ull;

// Rows of the stage's enemy-kind table.
enum Sc1Stage2EnemyRow : int {
    kSc1Stage2Rabbit01 = 0,
    kSc1Stage2Rabbit02 = 1,
    kSc1Stage2Rabbit03 = 2,
    kSc1Stage2Fairy01 = 3,
    kSc1Stage2Fairy02 = 4,
    kSc1Stage2Fairy03 = 5,
    kSc1Stage2Fairy04 = 6,
    kSc1Stage2Fairy05 = 7,
    kSc1Stage2Charger01 = 8,
    kSc1Stage2Charger02 = 9,
    kSc1Stage2Carrier02 = 10,
    kSc1Stage2Carrier03 = 11,
    kSc1Stage2EnemyRows = 12,
};

int32_t mp_spawner_sc1_stage2(Entity* spawner);
int32_t ap_spawner_sc1_stage2(Entity* spawner, DrawField* field);

// Spawns the table row whose movement key is `movementKey` (row 0 for a key
// no row holds) at (x, y), entering from column 16, with HP by the
// spawner's difficulty.
EntityHandle spawnSc1Stage2Enemy(const Entity* spawner, Entity* enemy, StringCode movementKey, int x, int y);

// The rabbits' entry column by difficulty.
int sc1Stage2RabbitColumn(int difficulty);

// The lengths of STATEs 0 to 36.
const int32_t* sc1Stage2StateLengths();

EntityHandle createSc1Stage2Boss(const Entity* spawner);
void startSc1Stage2Boss(EntityHandle boss);
