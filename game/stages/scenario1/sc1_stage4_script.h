#pragma once
// The script of scenario 1 stage 4, the scenario's last stage, on the stage
// script machine: 26 timed STATEs of yin-yang balls and fairies, Pelia as a
// mid-boss in STATE 7 (orbiting balls once she is beaten), Gaela as a
// mid-boss on the left of the field in STATE 15 (ball waves once she is
// beaten), then the pre-boss talk, the pair of both together and the ending.
#include <cstdint>

#include "engine/base/string_code.h"
#include "game/world/entities/entity.h"

class DrawField;

inline constexpr int kSc1Stage4FirstHandOverState = 26;
inline constexpr int kSc1Stage4StateTableSize = 35;
inline constexpr StringCode kSc1Stage4PreBossTalk = StrCode("scenario1-stage4-boss");

// The stage's own script words beyond the machine's.
enum Sc1Stage4Word : int {
    kSc1Stage4MidbossHandle = 3,     // STATEs 7 to 25: the mid-boss on the field
    kSc1Stage4SecondBossHandle = 5,  // Pelia in the pair fight (Gaela is the boss handle)
    kSc1Stage4OrbitBallCount = 7,    // orbiting balls spawned after the first mid-boss
    // The frame of the per-turn part's last debug jump: the per-frame part
    // leaves that press alone.
    kSc1Stage4DebugJumpFrame = 8,
};

// Rows of the stage's enemy-kind table.
enum Sc1Stage4EnemyRow : int {
    kSc1Stage4Ball01 = 0,
    kSc1Stage4Ball02 = 1,
    kSc1Stage4Ball03 = 2,
    kSc1Stage4Fairy01 = 3,
    kSc1Stage4Fairy02 = 4,
    kSc1Stage4Fairy02NoFollow = 5,
    kSc1Stage4Fairy03 = 6,
    kSc1Stage4Fairy04 = 7,
    kSc1Stage4MidbossPelia = 8,
    kSc1Stage4MidbossGaela = 9,
    kSc1Stage4Carrier09 = 10,
    kSc1Stage4EnemyRows = 11,
};

int32_t mp_spawner_sc1_stage4(Entity* spawner);
int32_t ap_spawner_sc1_stage4(Entity* spawner, DrawField* field);

// Spawns the table row whose movement key is `movementKey` (row 0 for a key
// no row holds) at (x, y), drawn sliding in from `entryColumn`, with HP by
// the spawner's difficulty.
EntityHandle spawnSc1Stage4Enemy(const Entity* spawner, Entity* enemy, StringCode movementKey, int x, int y,
                                 int entryColumn);

// The lengths of STATEs 0 to 34.
const int32_t* sc1Stage4StateLengths();

// Creates both members guarded and still: Gaela into the boss handle,
// Pelia into the second boss handle.
void createSc1Stage4BossPair(Entity* spawner);
// Both start together under the pair's song; nothing unless both resolve.
void startSc1Stage4BossPair(EntityHandle first, EntityHandle second);
