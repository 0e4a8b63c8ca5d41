#include "game/world/progress/stage_records.h"

#include <cstdio>

#include "engine/base/save_file_handler.h"

StringCode stageRecordCode(int scenario, int stage, int variant) {
    // Made afresh on every call: a record is read or written a few times a
    // page, each time beside a store look-up that costs as much.
    char text[48];
    std::snprintf(text, sizeof text, "sc%d_st%d_%d", scenario, stage, variant);
    return StrCode(text);
}

int getScenarioClearCount(int scenario) {
    return GameStore().GetInt(kScenarioClearsCategory, stageRecordCode(scenario, 0, -1));
}

void countScenarioClear(int scenario, int variant) {
    if (variant != -1) countScenarioClear(scenario, -1);
    ++GameStore().GetInt(kScenarioClearsCategory, stageRecordCode(scenario, 0, variant));
}

void countStageClear(int scenario, int stage, int difficulty) {
    if (difficulty != -1) countStageClear(scenario, stage, -1);
    ++GameStore().GetInt(kStageClearsCategory, stageRecordCode(scenario, stage, difficulty));
}

int getStageReachCount(int scenario, int stage) {
    return GameStore().GetInt(kStageReachesCategory, stageRecordCode(scenario, stage, 0));
}

void countStageReach(int scenario, int stage) {
    ++GameStore().GetInt(kStageReachesCategory, stageRecordCode(scenario, stage, 0));
}

int getSaveValueByCode(StringCode code) { return GameStore().GetInt(kHeardMusicCategory, code); }
