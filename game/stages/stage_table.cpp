#include "game/stages/stage_table.h"

#include <cstdio>

#include "engine/core/string_code.h"
#include "game/world/entities/game_control.h"

namespace {

struct StageRow {
    int scenario;
    int stage;
    int length;  // beats: the turn limit of the stage's section
    const char* song;
    StringCode movementKey;  // memoised on the first lookup
    StringCode animationKey;
};

StageRow stageRows[] = {
    {1, 1, 344, "stage1", 0, 0},      {1, 2, 424, "stage2", 0, 0},      {1, 3, 487, "stage3", 0, 0},
    {1, 4, 415, "stage4", 0, 0},      {2, 1, 363, "sc2-stage1", 0, 0},  {2, 2, 447, "sc2-stage2", 0, 0},
    {2, 3, 451, "sc2-stage3", 0, 0},  {2, 4, 291, "sc2-stage4", 0, 0},  {101, 1, 400, "sd1-stage1", 0, 0},
    {101, 2, 437, "sd1-stage2", 0, 0}, {101, 3, 451, "sd1-stage3", 0, 0}, {101, 4, 463, "sd1-stage4", 0, 0},
};

constexpr int kSideScenario = 101;

}  // namespace

// Stand-in: the table's songs and lengths only; still lacks the stage scripts behind the spawner keys.
bool isStageInTable(int scenario, int stage) {
    for (const StageRow& row : stageRows) {
        if (row.scenario == scenario && row.stage == stage) return true;
    }
    return false;
}

int requestStageStart(int scenario, int stage, int atBoss) {
    for (StageRow& row : stageRows) {
        if (row.scenario != scenario || row.stage != stage) continue;
        if (row.movementKey == 0) {
            char movement[64];
            char animation[64];
            if (scenario == kSideScenario) {
                std::snprintf(movement, sizeof movement, "mp_spawner_sd%d_stage%d", 1, stage);
                std::snprintf(animation, sizeof animation, "ap_spawner_sd%d_stage%d", 1, stage);
            } else {
                std::snprintf(movement, sizeof movement, "mp_spawner_sc%d_stage%d", scenario, stage);
                std::snprintf(animation, sizeof animation, "ap_spawner_sc%d_stage%d", scenario, stage);
            }
            row.movementKey = StrCode(movement);
            row.animationKey = StrCode(animation);
        }
        GameControl::GetInstance().requestSectionStart(row.movementKey, row.animationKey, StrCode(row.song), 1,
                                                       row.length, atBoss ? 1 : 0, 0, 0, 0, 0, 0, 0, 0);
        return 0;
    }
    return -1;
}
