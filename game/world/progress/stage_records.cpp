#include "game/world/progress/stage_records.h"

#include <cstdio>
#include <functional>

#include <tsl/robin_map.h>

#include "engine/core/save_file_handler.h"

namespace {

struct RecordKey {
    int scenario, stage, variant;
    bool operator==(const RecordKey&) const = default;
};

struct RecordKeyHash {
    size_t operator()(const RecordKey& k) const {
        uint64_t h = static_cast<uint32_t>(k.scenario);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.stage);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.variant);
        return std::hash<uint64_t>{}(h * 0x9E3779B97F4A7C15ull);
    }
};

}  // namespace

StringCode stageRecordCode(int scenario, int stage, int variant) {
    // Keyed by all three ints: no two records can share a memo entry.
    static tsl::robin_map<RecordKey, StringCode, RecordKeyHash> memo;
    const RecordKey key{scenario, stage, variant};
    if (const auto it = memo.find(key); it != memo.end()) return it->second;
    char text[48];
    std::snprintf(text, sizeof text, "sc%d_st%d_%d", scenario, stage, variant);
    const StringCode code = StrCode(text);
    memo.emplace(key, code);
    return code;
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
