/*
 * Tests the stage record keys and counters. stageRecordCode builds each key as the string code of
 * a text like "sc1_st3_-1". The count functions add to integers in the game store under the
 * stage-clear, scenario-clear and stage-reach categories. The two helpers read those integers back
 * through the same keys, and each counting test starts from fresh save stores.
 */
#include "game/world/progress/stage_records.h"

#include <gtest/gtest.h>

#include "engine/base/save_file_handler.h"
#include "tests/support/save_stores.h"

namespace {

// Difficulty -1 is the total key, which the counter also raises on every clear of the stage.
int StageClears(int scenario, int stage, int difficulty) {
    return GameStore().GetInt(kStageClearsCategory, stageRecordCode(scenario, stage, difficulty));
}
// Scenario clears are keyed with stage 0, so the variant takes the difficulty's place in the text.
int ScenarioClears(int scenario, int variant) {
    return GameStore().GetInt(kScenarioClearsCategory, stageRecordCode(scenario, 0, variant));
}

TEST(StageRecords, CodesAreTheCodesOfTheirTexts) {
    const struct {
        int scenario, stage, variant;
        const char* text;
    } cases[] = {
        {1, 3, -1, "sc1_st3_-1"},
        {2, 0, 5, "sc2_st0_5"},
        {-7, 12, 0, "sc-7_st12_0"},
        // These three collide under stage * 1024 + (scenario << 20) + variant.
        {0, 1, 0, "sc0_st1_0"},
        {0, 0, 1024, "sc0_st0_1024"},
        {1, 0, -1048576 + 1024, "sc1_st0_-1047552"},
    };
    for (int round = 0; round < 2; ++round)  // the memoised answer is the same
        for (const auto& c : cases)
            EXPECT_EQ(stageRecordCode(c.scenario, c.stage, c.variant), StrCode(c.text)) << c.text;
    // Pins one code to a fixed value, so a change in how StrCode hashes the text fails here and
    // not only in the comparison above.
    EXPECT_EQ(stageRecordCode(1, 3, -1), 0x725ccc5608f5bb4cull);
}

TEST(StageRecords, StageClearsCountUnderTheDifficultyAndUnderAll) {
    FreshSaveStores stores;
    countStageClear(1, 3, 2);
    EXPECT_EQ(StageClears(1, 3, 2), 1);
    EXPECT_EQ(StageClears(1, 3, -1), 1);
    countStageClear(1, 3, 0);
    EXPECT_EQ(StageClears(1, 3, -1), 2);
    EXPECT_EQ(StageClears(1, 3, 0), 1);
    EXPECT_EQ(StageClears(1, 3, 2), 1);
    // A clear counted at -1 adds to the total once, not twice: 2 becomes 3.
    countStageClear(1, 3, -1);
    EXPECT_EQ(StageClears(1, 3, -1), 3);
}

TEST(StageRecords, ScenarioClearsCountUnderTheVariantAndUnderAll) {
    FreshSaveStores stores;
    countScenarioClear(2, -1);
    EXPECT_EQ(ScenarioClears(2, -1), 1);
    EXPECT_EQ(GameStore().Serialize(), 256 + 24);  // nothing else was created
    countScenarioClear(2, 1);
    EXPECT_EQ(ScenarioClears(2, 1), 1);
    // getScenarioClearCount reads the total key, here raised by both the -1 and the variant 1
    // clear.
    EXPECT_EQ(getScenarioClearCount(2), 2);
    EXPECT_EQ(getScenarioClearCount(1), 0);
}

TEST(StageRecords, StageReachesAndHeardMusic) {
    FreshSaveStores stores;
    EXPECT_FALSE(GameStore().HasInt(kStageReachesCategory, stageRecordCode(1, 4, 0)));
    EXPECT_EQ(getStageReachCount(1, 4), 0);
    // The getter leaves the record behind after reading it, so HasInt is now true.
    EXPECT_TRUE(GameStore().HasInt(kStageReachesCategory, stageRecordCode(1, 4, 0)));
    countStageReach(1, 4);
    countStageReach(1, 4);
    EXPECT_EQ(getStageReachCount(1, 4), 2);

    // A song never heard reads 0; getSaveValueByCode reads the heard-music category.
    EXPECT_EQ(getSaveValueByCode(StrCode("song-a")), 0);
    GameStore().GetInt(kHeardMusicCategory, StrCode("song-a")) = 1;
    EXPECT_EQ(getSaveValueByCode(StrCode("song-a")), 1);
}

}  // namespace
