#pragma once
// The script of scenario 2 stage 4, the scenario's last stage, on the stage
// script machine: 19 timed STATEs of guarded fairies, fast fairies, row-
// hunting balls and unique fairies, a row of warning rings before the fast
// fairies leave, cues for the stage background, a sideways move of the
// whole field on request, then the pre-boss talk, Ebril and the ending.
#include <cstdint>

#include "engine/base/string_code.h"
#include "game/world/entities/entity.h"

class DrawField;

inline constexpr int kSc2Stage4FirstHandOverState = 19;
inline constexpr int kSc2Stage4StateTableSize = 28;
inline constexpr StringCode kSc2Stage4PreBossTalk = StrCode("scenario2-stage4-boss");
static_assert(kSc2Stage4PreBossTalk == 0x33D8483A117E7424ull);
inline constexpr int32_t kSc2Stage4BossHp = 1200;

// The stage keeps its boss in its own word, not in the machine's boss handle.
inline constexpr int kSc2Stage4FinalBossHandle = 5;

// The field-layout move in the spawner's animation words.
enum Sc2Stage4LayoutWord : int {
    kLayoutRequest = 10,      // -1 none; else a Sc2Stage4Layout
    kLayoutInitialised = 11,
    kLayoutCurrent = 12,      // the layout whose move runs; -1 none
    kLayoutFrame = 13,        // frames since the move started
    kLayoutFromX = 14,
    kLayoutToX = 15,
};

enum Sc2Stage4Layout : int32_t {
    kSc2Stage4LayoutNone = -1,
    kSc2Stage4LayoutHome = 0,    // field origin x 225
    kSc2Stage4LayoutMiddle = 1,  // 335
    kSc2Stage4LayoutFar = 2,     // 560
};
inline constexpr int kLayoutMoveFrames = 30;

// The stage background's cue values.
inline constexpr int32_t kBackgroundCueNextPhase = 1;
inline constexpr int32_t kBackgroundCueLastPhase = 52149;

int32_t mp_spawner_sc2_stage4(Entity* spawner);
int32_t ap_spawner_sc2_stage4(Entity* spawner, DrawField* field);

// Spawns the table row whose movement key is `movementKey` (row 0 for a key
// no row holds) at (x, y) with HP by the spawner's difficulty.
EntityHandle spawnSc2Stage4Enemy(const Entity* spawner, Entity* enemy, StringCode movementKey, int x, int y);

// The lengths of STATEs 0 to 27.
const int32_t* sc2Stage4StateLengths();

// Ebril, guarded and still, into the stage's boss word.
void createSc2Stage4Boss(Entity* spawner);
// Ebril starts under her own song; nothing when she is gone.
void startSc2Stage4Boss(EntityHandle boss);
