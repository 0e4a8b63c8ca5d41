#pragma once
// The script of scenario 2 stage 2, on the stage script machine: 28 timed
// STATEs of rabbits hopping on the stage's beat, fairies, ghosts, chargers,
// wolves and unique fairies, with the field view moved right twice while the
// ghosts pass; then the boss trio and the way to stage 3.
#include <cstdint>

#include "engine/base/string_code.h"
#include "game/stages/stage_machine.h"
#include "game/world/entities/entity.h"

class DrawField;

inline constexpr int kSc2Stage2FirstHandOverState = 28;
inline constexpr int kSc2Stage2StateTableSize = 37;
inline constexpr int kSc2Stage2Beats = 447;
inline constexpr StringCode kSc2Stage2PreBossTalk = StrCode("scenario2-stage2-boss");
inline constexpr StringCode kSc2Stage2PostBossTalk = StrCode("scenario2-stage2-clear");
inline constexpr StringCode kSc2Stage2SpawnerKey = StrCode("mp_spawner_sc2_stage2");

// The stage's own script words beyond the machine's.
enum Sc2Stage2Word : int {
    kSc2Stage2TrioHandle1 = 5,  // Pomi
    kSc2Stage2TrioHandle2 = 6,  // Rone
    kSc2Stage2TrioHandle3 = 7,  // Zoli
    kSc2Stage2StageTurn = 8,    // the stage's turns from 1; a debug jump sets the STATE's first beat
    kSc2Stage2WolfCooldown = 13,
    kSc2Stage2UniqueCooldown = 14,
};

// The per-frame part's words (animWork).
enum Sc2Stage2FrameWord : int {
    kSc2Stage2LayoutRequest = 10,
    kSc2Stage2LayoutInitialised = 11,
};

// Field-view requests from the per-turn part to the per-frame part.
enum Sc2Stage2Layout : int32_t {
    kLayoutNone = -1,
    kLayoutHome = 0,    // field origin x 225
    kLayoutRight = 1,   // field origin x 300
    kLayoutCentre = 2,  // field origin x 640, never requested here
};

// Rows of the stage's enemy-kind table.
enum Sc2Stage2EnemyRow : int {
    kSc2Stage2Rabbit = 0,
    kSc2Stage2Rabbit2 = 1,  // never spawned by this script
    kSc2Stage2Fairy1 = 2,
    kSc2Stage2Fairy2 = 3,
    kSc2Stage2Ghost = 4,
    kSc2Stage2Charger = 5,
    kSc2Stage2Unique1 = 6,
    kSc2Stage2Unique2 = 7,
    kSc2Stage2Wolf = 8,
    kSc2Stage2EnemyRows = 9,
};

int32_t mp_spawner_sc2_stage2(Entity* spawner);
int32_t ap_spawner_sc2_stage2(Entity* spawner, DrawField* field);

void buildSc2Stage2EnemyKinds(int difficulty, StageEnemyKind table[kSc2Stage2EnemyRows]);
const int32_t* sc2Stage2StateLengths();
// The first beat of STATE n.
int32_t sc2Stage2BeatOfState(int n);

// Every live wolf gets its leave signal.
void signalWolves();

// Creates Pomi, Rone and Zoli into the spawner's trio words; returns Pomi.
EntityHandle createSc2Stage2Trio(Entity* spawner);
// The trio's fight begins: nothing unless all three resolve.
void startSc2Stage2Trio(EntityHandle first, EntityHandle second, EntityHandle third);
