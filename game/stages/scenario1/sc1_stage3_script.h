#pragma once
// The script of scenario 1 stage 3, on the stage script machine: 32 timed
// STATEs of magic rabbits, fairies, ghosts entering behind the player and
// item carriers, a four-STATE dance section with a dance leader, repeat
// STATEs whose extra fairies depend on how crowded the field is, then the
// third boss and stage 4. Its per-turn part also takes the developer's STATE
// jumps, without clearing the field.
#include <cstdint>

#include "engine/base/string_code.h"
#include "game/stages/stage_machine.h"
#include "game/world/entities/entity.h"

class DrawField;

inline constexpr int kSc1Stage3FirstHandOverState = 32;
inline constexpr int kSc1Stage3StateTableSize = 41;
inline constexpr StringCode kSc1Stage3PreBossTalk = 0x3CEC985921E22680ull;
inline constexpr StringCode kSc1Stage3PostBossTalk = 0x43D8C9B170FA17F4ull;

// The dance section: STATEs 6 to 9, sixteen beats each.
inline constexpr int kSc1Stage3FirstDanceState = 6;
inline constexpr int kSc1Stage3LastDanceState = 9;

// The stage's own spawner words.
enum Sc1Stage3ScriptWord : int {
    kSc1Stage3WordReplaying = 6,   // 1 while a repeat STATE runs an earlier STATE's turn
    kSc1Stage3WordTurnJumped = 7,  // 1 when this frame's turn took a debug jump
};

// Rows of the stage's enemy-kind table.
enum Sc1Stage3EnemyRow : int {
    kSc1Stage3MagicRabbit01 = 0,
    kSc1Stage3MagicRabbit02 = 1,
    kSc1Stage3Fairy01 = 2,
    kSc1Stage3Fairy02 = 3,
    kSc1Stage3Fairy03 = 4,
    kSc1Stage3Ghost01 = 5,
    kSc1Stage3Carrier04 = 6,
    kSc1Stage3Carrier05 = 7,
    kSc1Stage3Carrier06 = 8,
    kSc1Stage3Dancer01 = 9,
    kSc1Stage3Dancer02 = 10,
    kSc1Stage3Dancer03 = 11,
    kSc1Stage3Charger01 = 12,
    kSc1Stage3Charger02 = 13,
    kSc1Stage3EnemyRows = 14,
};

// Every enemy enters from column 16 but the ghosts, which come in at
// column -5 from the far left, behind the player.
inline constexpr int kSc1Stage3EntryColumn = 16;
inline constexpr int kSc1Stage3GhostColumn = -5;
inline constexpr int kSc1Stage3GhostEntryColumn = -16;

int32_t mp_spawner_sc1_stage3(Entity* spawner);
int32_t ap_spawner_sc1_stage3(Entity* spawner, DrawField* field);

// The stage's enemy-kind table, HP chosen by the spawner's difficulty.
void buildSc1Stage3EnemyTable(const Entity* spawner, StageEnemyKind (&table)[kSc1Stage3EnemyRows]);

// Spawns the table row whose movement key is `movementKey` (row 0 for a key
// no row holds) at (x, y), drawn sliding in from `entryColumn`.
EntityHandle spawnSc1Stage3Enemy(const Entity* spawner, const StageEnemyKind* table, Entity* enemy,
                                 StringCode movementKey, int x, int y, int entryColumn);

// The dance leader comes on (13, 0) at beat b when at most one enemy lives.
void addDanceLeader(const Entity* spawner, const StageEnemyKind* table, int beat);

// The lengths of STATEs 0 to 40.
const int32_t* sc1Stage3StateLengths();

EntityHandle createSc1Stage3Boss(const Entity* spawner);
void startSc1Stage3Boss(EntityHandle boss);
