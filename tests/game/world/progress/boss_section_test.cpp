/*
 * Tests BGM choice and medal bookkeeping for boss sections. chooseBossBgm returns the index of the
 * row for (scenario, stage, section), draws one of that row's weighted options whose condition
 * holds, and stores the pick in the row's chosenBgm. The draw is seeded through the RNG_dxlib
 * singleton. Conditions are judged by bossBgmConditionHolds, which reads medal and stage-clear
 * records from GameStore and tempos from SoundControl's bgmInfo; some of these reads create store
 * entries as a side effect. medalCode builds the store key that hasMedal and countMedals read.
 * Because the tests write directly into the shared table and stores, each test sets the state it
 * depends on.
 */
#include "game/world/progress/boss_section.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base/random_generators.h"
#include "engine/base/save_file_handler.h"
#include "engine/media/sound_control.h"
#include "game/world/entities/game_control.h"
#include "game/world/progress/stage_records.h"
#include "tests/support/save_stores.h"
#include "tests/support/world_fixture.h"

namespace {

constexpr StringCode kQuinDefault = 0x6bb0b5384846e8f1ull;  // option 0 of the Motlequin rows
constexpr StringCode kQuinFast = 0x01afca0515068a92ull;     // options 1 (condition 4) and 2 (condition 5)
constexpr StringCode kHollinSilver = 0x9be8b705e8861db7ull; // the weight-0.3 option, condition 1

class BossBgmTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
    }

    // Indexing bgmInfo makes an entry for a BGM that has none. The "no entry" cases below rely on
    // this by only ever setting the BGMs they want present.
    static void SetTempo(const char* bgm, double bpm) { SoundControl::GetInstance().bgmInfo[StrCode(bgm)].bpm = bpm; }
    static void SetTempo(StringCode bgm, double bpm) { SoundControl::GetInstance().bgmInfo[bgm].bpm = bpm; }

    // The chosen BGMs of `draws` calls, each under its own seed.
    static std::vector<StringCode> Choices(int scenario, int stage, int section, int draws) {
        std::vector<StringCode> out;
        // Seeds 1 to draws make every run produce the same sequence of choices.
        for (int seed = 1; seed <= draws; ++seed) {
            RNG_dxlib::GetInstance().Seed(seed);
            // The returned index is used to read back the pick that chooseBossBgm just wrote into
            // that row's chosenBgm.
            const int row = chooseBossBgm(scenario, stage, section);
            out.push_back(getBossSectionTable()[row].chosenBgm);
        }
        return out;
    }
    static int Count(const std::vector<StringCode>& v, StringCode code) {
        int n = 0;
        for (StringCode c : v) n += c == code;
        return n;
    }

    FreshSaveStores stores_;
};

TEST_F(BossBgmTest, ReturnsTheExactRow) {
    const struct {
        int scenario, stage, section, row;
    } cases[] = {{1, 1, 1, 0}, {1, 3, 2, 7}, {1, 4, 99, 17}, {1, 99, 99, 18}, {2, 1, 1, 19}, {2, 2, 4, 25}, {2, 4, 1, 34}, {2, 99, 99, 43}};
    // Scenario 1 uses rows 0 to 18 and scenario 2 starts at row 19. Row 43 is the last of the 44
    // rows, matching the section counts 19 + 25 in CountsSectionsAndMedals.
    for (const auto& c : cases) EXPECT_EQ(chooseBossBgm(c.scenario, c.stage, c.section), c.row) << c.scenario << " " << c.stage << " " << c.section;
}

TEST_F(BossBgmTest, BossRushRowsKeepNoBgm) {
    // A stale value is planted here, so the assertion below shows that a boss rush row has its
    // chosenBgm cleared, not just left as it was.
    getBossSectionTable()[18].chosenBgm = 0x1234;
    EXPECT_EQ(chooseBossBgm(1, 99, 99), 18);
    EXPECT_EQ(getBossSectionTable()[18].chosenBgm, 0u);
}

TEST_F(BossBgmTest, NoMatchingRowGivesRowZeroAndWritesNothing) {
    std::vector<BossSection>& table = getBossSectionTable();
    // Marking every chosenBgm and copying the whole table lets memcmp show that an unmatched
    // lookup changes no byte. Its result of 0 is also the real index of row 1/1/1.
    for (BossSection& row : table) row.chosenBgm = 0x5151;
    std::vector<BossSection> before = table;
    EXPECT_EQ(chooseBossBgm(3, 1, 1), 0);
    EXPECT_EQ(chooseBossBgm(1, 1, 7), 0);
    ASSERT_EQ(table.size(), before.size());
    EXPECT_EQ(std::memcmp(table.data(), before.data(), sizeof(BossSection) * table.size()), 0);
}

TEST_F(BossBgmTest, SilverMedalOptionOnlyWithTwoSilverMedals) {
    game().setDifficulty(kDifficultyHard);
    // Without medals, 300 draws never yield the silver option.
    const std::vector<StringCode> without = Choices(1, 3, 2, 300);
    EXPECT_EQ(Count(without, kHollinSilver), 0);
    // The other three options are all kept.
    EXPECT_GT(Count(without, 0xc83d1a8465012c12ull), 0);
    EXPECT_GT(Count(without, 0xa52364b8f84c4771ull), 0);
    EXPECT_GT(Count(without, 0xc90f16b739c00450ull), 0);

    // One silver medal, and two at another difficulty, are not enough.
    GameStore().GetInt(kMedalCategory, medalCode(1, 3, 1, kDifficultyHard, kMedalSilver)) = 1;
    GameStore().GetInt(kMedalCategory, medalCode(1, 3, 2, kDifficultyEasy, kMedalSilver)) = 1;
    GameStore().GetInt(kMedalCategory, medalCode(1, 3, 3, kDifficultyEasy, kMedalSilver)) = 1;
    EXPECT_EQ(Count(Choices(1, 3, 2, 300), kHollinSilver), 0);

    // A HARD silver on section 99, added to the HARD silver on section 1, is what finally makes
    // the option drawable.
    GameStore().GetInt(kMedalCategory, medalCode(1, 3, 99, kDifficultyHard, kMedalSilver)) = 1;
    EXPECT_GT(Count(Choices(1, 3, 2, 300), kHollinSilver), 0);
}

TEST_F(BossBgmTest, ClearConditions) {
    std::vector<BossSection>& table = getBossSectionTable();
    const BossSection& gaepel = table[11];
    const BossSection& trio = table[22];
    // Both conditions fail on an empty store. Condition 2 turns true after countScenarioClear(1,
    // 0), and condition 3 turns true after stage 2-2 is cleared.
    EXPECT_FALSE(bossBgmConditionHolds(gaepel, 2));
    EXPECT_FALSE(bossBgmConditionHolds(trio, 3));
    EXPECT_TRUE(GameStore().HasInt(kStageClearsCategory, stageRecordCode(2, 2, -1)));  // the read created it

    countScenarioClear(1, 0);
    EXPECT_TRUE(bossBgmConditionHolds(gaepel, 2));
    countStageClear(2, 2, kDifficultyEasy);  // counted under -1 as well
    EXPECT_TRUE(bossBgmConditionHolds(trio, 3));
    // Row 28 is the scenario 2, stage 3 row, so the 2-2 clear does not satisfy its condition 3.
    EXPECT_FALSE(bossBgmConditionHolds(table[28], 3));  // another stage

    // Condition values other than those checked above count as holding.
    for (int condition : {0, 6, -1, 52149}) EXPECT_TRUE(bossBgmConditionHolds(trio, condition)) << condition;
}

TEST_F(BossBgmTest, TempoConditionsReadTheDefaultBgmOrTheTrainingOverride) {
    const BossSection& quin = getBossSectionTable()[28];
    // No sound entry: both fail, and no entry is made.
    EXPECT_FALSE(bossBgmConditionHolds(quin, 4));
    EXPECT_FALSE(bossBgmConditionHolds(quin, 5));
    // A failed tempo check must look the BGM up without inserting it.
    EXPECT_TRUE(SoundControl::GetInstance().bgmInfo.empty());

    const struct {
        double bpm;
        bool fast, faster;
    } cases[] = {{194.9, false, false}, {195.0, true, false}, {199.9, true, false}, {200.0, true, true}, {260.0, true, true}};
    for (const auto& c : cases) {
        SetTempo("sc2-boss3-quin", c.bpm);
        EXPECT_EQ(bossBgmConditionHolds(quin, 4), c.fast) << c.bpm;
        EXPECT_EQ(bossBgmConditionHolds(quin, 5), c.faster) << c.bpm;
    }

    // The override BGM is tested instead while the override is set.
    SetTempo("sc2-boss3-quin", 120.0);
    SetTempo(0x77, 200.0);
    game().trainingBgmId = 0x77;
    // Setting trainingBgmId alone changes nothing; the default BGM's 120 bpm is still the one
    // read.
    EXPECT_FALSE(bossBgmConditionHolds(quin, 5));  // the flag is not set
    game().trainingBgmOverride = 1;
    EXPECT_TRUE(bossBgmConditionHolds(quin, 5));
    // While the override is on, the override BGM's missing entry fails the check, even though the
    // default BGM has a tempo.
    game().trainingBgmId = 0x78;  // no entry
    EXPECT_FALSE(bossBgmConditionHolds(quin, 4));
}

TEST_F(BossBgmTest, At195TheConditionFiveOptionIsRedrawn) {
    SetTempo("sc2-boss3-quin", 195.0);
    // Weights 1, 1 (condition 4) and 2 (condition 5): were the weight-2
    // option kept the fast BGM would come three times in four; redrawn,
    // both remaining options share the draws evenly.
    const std::vector<StringCode> at195 = Choices(2, 3, 1, 2000);
    EXPECT_EQ(Count(at195, kQuinDefault) + Count(at195, kQuinFast), 2000);
    EXPECT_GT(Count(at195, kQuinFast), 850);
    EXPECT_LT(Count(at195, kQuinFast), 1150);

    SetTempo("sc2-boss3-quin", 200.0);
    const std::vector<StringCode> at200 = Choices(2, 3, 1, 2000);
    // At 200 bpm all three options stay, so the fast BGM expects weight 3 of 4, about 1500 of 2000
    // draws.
    EXPECT_GT(Count(at200, kQuinFast), 1350);

    SetTempo("sc2-boss3-quin", 150.0);
    // At 150 bpm neither tempo condition holds, so only option 0 remains.
    EXPECT_EQ(Count(Choices(2, 3, 1, 300), kQuinDefault), 300);
}

TEST(MedalCode, FormatsTheMedalName) {
    // The name is "sc", scenario, "st", stage, "boss_", section, "_", difficulty, "_" and the
    // grade name. Grade 1 is gold, 2 silver and 3 bronze, and negative numbers are written with
    // their sign.
    EXPECT_EQ(medalCode(1, 3, 2, 4, 2), StrCode("sc1st3boss_2_4_silver"));
    EXPECT_EQ(medalCode(1, 3, 2, 4, 2), 0xe1dbd6cc7e3127d3ull);
    EXPECT_EQ(medalCode(2, 99, 99, 9999, 1), StrCode("sc2st99boss_99_9999_gold"));
    EXPECT_EQ(medalCode(1, 1, 1, -1, 3), StrCode("sc1st1boss_1_-1_bronze"));
    // Grades outside 1 to 3 hash the empty name instead of failing.
    for (int grade : {0, 4, -1}) EXPECT_EQ(medalCode(1, 3, 2, 4, grade), StrCode("")) << grade;
}

TEST(MedalCode, HasMedalAboveZeroAndCreatesTheEntry) {
    FreshSaveStores stores;
    const StringCode key = medalCode(2, 4, 1, 0, kMedalGold);
    EXPECT_FALSE(GameStore().HasInt(kMedalCategory, key));
    // Reading a missing medal answers false but leaves a 0 entry behind. Only values above zero
    // count as held.
    EXPECT_FALSE(hasMedal(2, 4, 1, 0, kMedalGold));
    ASSERT_TRUE(GameStore().HasInt(kMedalCategory, key));
    EXPECT_EQ(GameStore().GetInt(kMedalCategory, key), 0);
    for (const auto& [value, held] : {std::pair{1, true}, {5, true}, {-1, false}}) {
        GameStore().GetInt(kMedalCategory, key) = value;
        EXPECT_EQ(hasMedal(2, 4, 1, 0, kMedalGold), held) << value;
    }
}

TEST(MedalCode, CountsSectionsAndMedals) {
    FreshSaveStores stores;
    const struct {
        int scenario, stage, sections;
    } spans[] = {{2, -1, 25}, {-1, -1, 44}, {1, -1, 19}, {1, 4, 7}, {-1, 99, 2}, {2, 2, 6}, {3, -1, 0}};
    for (const auto& s : spans) {
        int sections = -5, gold = -5, silver = -5, bronze = -5;
        countMedals(sections, gold, silver, bronze, 1, s.scenario, s.stage);
        EXPECT_EQ(sections, s.sections) << s.scenario << " " << s.stage;
        EXPECT_EQ(gold + silver + bronze, 0);
    }

    GameStore().GetInt(kMedalCategory, medalCode(2, 3, 1, 1, kMedalGold)) = 1;
    GameStore().GetInt(kMedalCategory, medalCode(2, 3, 99, 1, kMedalSilver)) = 1;
    GameStore().GetInt(kMedalCategory, medalCode(2, 3, 2, 1, kMedalSilver)) = 1;
    GameStore().GetInt(kMedalCategory, medalCode(2, 4, 1, 1, kMedalBronze)) = 1;
    GameStore().GetInt(kMedalCategory, medalCode(2, 3, 1, 2, kMedalGold)) = 1;  // another difficulty
    GameStore().GetInt(kMedalCategory, medalCode(2, 3, 3, 9999, kMedalBronze)) = 1;

    int sections, gold, silver, bronze;
    // At difficulty 1 in stage 2-3 this counts the gold on section 1 and the silvers on sections
    // 99 and 2. The difficulty-2 gold and the 9999 bronze are not counted.
    countMedals(sections, gold, silver, bronze, 1, 2, 3);
    EXPECT_EQ(sections, 6);
    EXPECT_EQ(gold, 1);
    EXPECT_EQ(silver, 2);
    EXPECT_EQ(bronze, 0);
    countMedals(sections, gold, silver, bronze, 1, 2, -1);
    // The bronze on stage 2-4 is counted only once every stage of scenario 2 is included.
    EXPECT_EQ(bronze, 1);

    // Any difficulty reads the keys made with 9999.
    countMedals(sections, gold, silver, bronze, -1, 2, 3);
    EXPECT_EQ(gold + silver, 0);
    EXPECT_EQ(bronze, 1);
    // Counting also creates the entries it reads.
    EXPECT_TRUE(GameStore().HasInt(kMedalCategory, medalCode(2, 3, 5, 9999, kMedalGold)));
}

}  // namespace
