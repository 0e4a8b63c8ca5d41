#pragma once
// The script of scenario 2 stage 3, on the stage script machine: 32 timed
// STATEs of brown rabbits, fairy formations, fairy-2 waves with their attack
// bits, bomb fairies, and two stretches on a wide field where DJ rabbits walk
// in from the left gathering fan balls; the mid-boss Ambre Solay in the
// middle; a send-away at the end of the song; then the boss Motlequin and
// the way to stage 4. Its per-frame part slides the field between layouts.
#include <cstdint>

#include "engine/base/string_code.h"
#include "game/stages/stage_machine.h"
#include "game/world/entities/entity.h"

class DrawField;

inline constexpr int kSc2Stage3FirstHandOverState = 32;
inline constexpr int kSc2Stage3StateTableSize = 41;
inline constexpr int kSc2Stage3Beats = 451;
// Cut-scene ids of the talks before and after the boss.
inline constexpr StringCode kSc2Stage3PreBossTalk = 0x3CEC8F9030689E03ull;
inline constexpr StringCode kSc2Stage3PostBossTalk = 0x43D8CAD26CB90F77ull;
inline constexpr StringCode kSc2Stage3SpawnerKey = StrCode("mp_spawner_sc2_stage3");
inline constexpr StringCode kSc2Stage3SpawnerLookKey = StrCode("ap_spawner_sc2_stage3");

// The stage's own script words beyond the machine's.
enum Sc2Stage3Word : int {
    kSc2Stage3BossHandle = 5,  // the boss's handle (0 = not created); the machine's boss word stays 0
    kSc2Stage3TurnTotal = 8,   // every turn of the stage; only the first turn resets it
};

// The per-frame part's words (animWork).
enum Sc2Stage3FrameWord : int {
    kSc2Stage3LayoutRequest = 10,
    kSc2Stage3LayoutInitialised = 11,
    kSc2Stage3LayoutCurrent = 12,
    kSc2Stage3LayoutFrame = 13,
    kSc2Stage3LayoutFromX = 14,
    kSc2Stage3LayoutToX = 15,
};

// Field layouts; the per-turn part asks only for the first two.
enum Sc2Stage3Layout : int32_t {
    kSc2Stage3NoLayout = -1,
    kSc2Stage3Narrow = 0,  // origin 225, columns -5 to 18 kept
    kSc2Stage3Wide = 1,    // origin 375, columns -18 to 18 kept
    kSc2Stage3Wider = 2,   // origin 425
    kSc2Stage3Centred = 3, // origin 640
    kSc2Stage3Layouts = 4,
};
inline constexpr int kSc2Stage3LayoutFrames = 30;

// Rows of the stage's enemy-kind table.
enum Sc2Stage3EnemyRow : int {
    kSc2Stage3BrownRabbit = 0,
    kSc2Stage3Fairy1 = 1,
    kSc2Stage3Fairy2 = 2,
    kSc2Stage3Fairy3 = 3,
    kSc2Stage3BombFairy = 4,
    kSc2Stage3DjRabbit = 5,
    kSc2Stage3UniqueFairy = 6,
    kSc2Stage3LazyFanBall = 7,
    kSc2Stage3Midboss = 8,
    kSc2Stage3EnemyRows = 9,
};

int32_t mp_spawner_sc2_stage3(Entity* spawner);
int32_t ap_spawner_sc2_stage3(Entity* spawner, DrawField* field);

// The enemy-kind table with HP and guard by `difficulty`.
void buildSc2Stage3EnemyKinds(int difficulty, StageEnemyKind table[kSc2Stage3EnemyRows]);
// The lengths of STATEs 0 to 40.
const int32_t* sc2Stage3StateLengths();

// Spawns the row of `table` with `movementKey` at (x, y), sliding in from `entryColumn`.
Entity* spawnSc2Stage3Enemy(const Entity* spawner, const StageEnemyKind* table, StringCode movementKey, int x,
                            int y, int entryColumn);
// One fairy 1 of the formation table's cell `index` (mirrored top to bottom
// when `mirror` is 1) with phase `phase`; nothing past cell 9 or on an empty cell.
void spawnFairyRow(const Entity* spawner, const StageEnemyKind* table, int index, int phase, int mirror);
// Two lazy fan balls for the DJ rabbits, unless the field is crowded.
void spawnDjFanBalls(const Entity* spawner, const StageEnemyKind* table, int shotStart);

// Every live enemy with `movementKey` holds its fire.
void silenceEnemies(StringCode movementKey);
// Every live enemy starts its retreat.
void sendEnemiesAway();

EntityHandle createSc2Stage3Boss(const Entity* spawner);
void startSc2Stage3Boss(EntityHandle boss);
