/*
 * Maps a scenario and stage to the section that stage starts: three constant four-stage tables
 * give each stage's length and first song layer, and a lookup copies the chosen row and builds its
 * movement and animation spawner keys from formatted names. requestStageStart passes what the
 * lookup returns to GameControl. The remaining functions act on the active world: they count or
 * flag enemies by their movement key, or raise the ice character's charge.
 */
#include "game/stages/stage_table.h"

#include <cstdio>

#include "game/player/ice_character.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"

namespace {

constexpr int kStagesPerScenario = 4;
constexpr int kSideScenario = 101;
constexpr double kStageStartIceCharge = 50.0;

// A row sets the length and song layer 0 and leaves layers 1 to 5 and both spawner keys at 0;
// lookupStageTable relies on that zero animationKey to build the keys.
#define STAGE_ROW(length, song) {length, {StrCode(song), 0, 0, 0, 0, 0}, 0, 0}

const StageTableEntry scenario2Stages[kStagesPerScenario] = {
    STAGE_ROW(363, "sc2-stage1"),
    STAGE_ROW(447, "sc2-stage2"),
    STAGE_ROW(451, "sc2-stage3"),
    STAGE_ROW(291, "sc2-stage4"),
};
const StageTableEntry scenario1Stages[kStagesPerScenario] = {
    STAGE_ROW(344, "stage1"),
    STAGE_ROW(424, "stage2"),
    STAGE_ROW(487, "stage3"),
    STAGE_ROW(415, "stage4"),
};
const StageTableEntry sideScenarioStages[kStagesPerScenario] = {
    STAGE_ROW(400, "sd1-stage1"),
    STAGE_ROW(437, "sd1-stage2"),
    STAGE_ROW(451, "sd1-stage3"),
    STAGE_ROW(463, "sd1-stage4"),
};

#undef STAGE_ROW

// Only modes 1, 2 and 101 have tables; any other mode gives nullptr, which both the lookup and
// isStageInTable treat as a stage outside the table.
const StageTableEntry* stagesOf(int mode) {
    switch (mode) {
        case 1: return scenario1Stages;
        case 2: return scenario2Stages;
        case kSideScenario: return sideScenarioStages;
        default: return nullptr;
    }
}

// The side scenario always formats the number 1, not its mode: mode 101, stage 3 gives
// "mp_spawner_sd1_stage3", while mode 2, stage 4 gives "mp_spawner_sc2_stage4".
void makeSpawnerKeys(StageTableEntry& entry, int mode, int stage) {
    char movement[64];
    char animation[64];
    if (mode == kSideScenario) {
        std::snprintf(movement, sizeof movement, "mp_spawner_sd%d_stage%d", 1, stage);
        std::snprintf(animation, sizeof animation, "ap_spawner_sd%d_stage%d", 1, stage);
    } else {
        std::snprintf(movement, sizeof movement, "mp_spawner_sc%d_stage%d", mode, stage);
        std::snprintf(animation, sizeof animation, "ap_spawner_sc%d_stage%d", mode, stage);
    }
    entry.movementKey = StrCode(movement);
    entry.animationKey = StrCode(animation);
}

}  // namespace

int lookupStageTable(int mode, int stage, StringCode& movementKey, StringCode& animationKey, int32_t& length,
                     StringCode songs[kStageSongLayers]) {
    const StageTableEntry* stages = stagesOf(mode);
    // Stages are numbered from 1, so stage n reads row n - 1; on -1 none of the outputs is
    // written.
    if (stages == nullptr || stage <= 0 || stage > kStagesPerScenario) return -1;
    // The table stays constant: the spawner keys are made on a copy.
    StageTableEntry entry = stages[stage - 1];
    if (entry.animationKey == 0) makeSpawnerKeys(entry, mode, stage);
    movementKey = entry.movementKey;
    animationKey = entry.animationKey;
    length = entry.length;
    for (int i = 0; i < kStageSongLayers; ++i) songs[i] = entry.songs[i];
    return 0;
}

bool isStageInTable(int scenario, int stage) {
    return stagesOf(scenario) != nullptr && stage >= 1 && stage <= kStagesPerScenario;
}

int requestStageStart(int scenario, int stage, int atBoss) {
    StringCode movementKey = 0;
    StringCode animationKey = 0;
    int32_t length = 0;
    StringCode songs[kStageSongLayers] = {};
    if (lookupStageTable(scenario, stage, movementKey, animationKey, length, songs) != 0) return -1;
    // Layer 0 comes before the length, atBoss is narrowed to one byte, and layers 1 to 5 follow
    // it.
    GameControl::GetInstance().requestSectionStart(movementKey, animationKey, songs[0], 1, length,
                                                   static_cast<uint8_t>(atBoss), songs[1], songs[2], songs[3],
                                                   songs[4], songs[5], 0);
    return 0;
}

int countStageEnemiesByMovement(StringCode movementKey) {
    int count = 0;
    for (const Entity& e : GameControl::GetInstance().activeWorld().enemies) {
        // An enemy flagged killed or dying is skipped even though it is still live.
        if (!e.isLive() || (e.flags & (kEntityKilled | kEntityDying)) != 0) continue;
        if (movementKey == 0 || e.movementKey == movementKey) ++count;
    }
    return count;
}

void signalEnemiesByMovement(StringCode movementKey) {
    for (Entity& e : GameControl::GetInstance().activeWorld().enemies) {
        if (!e.isLive() || e.isDying()) continue;
        // This only sets the word to 1 and never clears it, so calling it again changes nothing.
        if (movementKey == 0 || e.movementKey == movementKey) e.moveWork[1] = 1;
    }
}

void topUpIceChargeForStage() {
    GameControl& g = GameControl::GetInstance();
    if (g.characterType != kCharacterIce) return;
    // Calls addIceCharge with 1.0 until iceChargeValue reports at least 50; a charge already at 50
    // or more is left as it is.
    Entity* player = &g.activeWorld().player;
    while (iceChargeValue(player) < kStageStartIceCharge) addIceCharge(player, true, 1.0);
}
