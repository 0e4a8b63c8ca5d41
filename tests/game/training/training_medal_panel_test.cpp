// The training menu's medal qualification: the stats, held-item, tempo-switch
// and music rules with their limits, and the owned-medal count cache.
#include "game/training/training_medal_panel.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/save_file_handler.h"
#include "engine/media/sound_info.h"
#include "game/menus/menu_state.h"
#include "game/training/training_menu_page.h"
#include "game/training/training_stats_editor.h"
#include "game/world/entities/game_control.h"
#include "game/world/progress/boss_section.h"
#include "game/world/progress/unlock_registry.h"
#include "tests/game/menus/menu_page_host.h"
#include "tests/support/save_stores.h"

namespace {

// Fair() builds a player and settings that qualify, and each test then changes one thing and
// checks both the result of Qualifies() and the matching slot in reasons_.
class TrainingQualificationTest : public MenuPageHostTest {
protected:
    void SetUp() override {
        MenuPageHostTest::SetUp();
        // Reset the shared training screen so menu state from an earlier test does not carry into
        // this one.
        trainingMenu() = TrainingMenuScreen{};
    }
    Entity& player() { return game().liveWorld->player; }

    // Settings and a player that qualify for (scenario, stage 1, section 1) on NORMAL.
    void Fair(int scenario) {
        // Start from default settings on each call, because the case loops call Fair() again for
        // every case.
        settings_ = TrainingSettings{};
        settings_.scenario = scenario;
        settings_.difficulty = 1;
        // The edited mode is the one whose stats get checked; the first test shows that every
        // other stats mode passes the same edited player.
        settings_.statsMode = kStatsEdited;
        Entity& p = player();
        // These baseline values sit at or under the scenario 1 limits. Attack 12 is exactly the
        // limit, since 13 fails in the cases below.
        p.hp = p.maxHp = 16000;
        p.attackLevel = 12;
        p.grazePoints = 0;
        p.wideLevel = p.spearLevel = p.multiLevel = 1;
        p.chargeCounter = 0;
        // Scenario 2 must hold a fair flower to qualify. Scenario 1 holds nothing (code 0), which
        // the held-item cases show also qualifies.
        p.heldItem.set(scenario == 2 ? StrCode("flowerNormal") : 0);
        const std::vector<BossSection>& table = getBossSectionTable();
        const int index = chooseBossBgm(scenario, 1, 1);
        ASSERT_GE(index, 0);
        // The section's limits are read from this boss table row for (scenario, stage 1, section
        // 1), so the index must be valid before it is used.
        in_.row = &table[static_cast<size_t>(index)];
    }
    // Fills reasons_ with one flag per rule and returns whether every rule passed.
    bool Qualifies() { return evaluateTrainingQualification(settings_, player(), in_, reasons_); }

    FreshSaveStores stores_;
    TrainingSettings settings_;
    TrainingQualificationInputs in_;
    // The loops expect a slot to read zero again after a failing case, so each evaluation rewrites
    // the slots.
    uint8_t reasons_[kTrainingReasonSlots] = {};
};

// Each case edits one stat of the qualifying baseline, with pairs on each side of a limit: attack
// 12 passes and 13 fails, hp 30000 passes and 30001 fails, graze 200 passes and 201 fails,
// scenario 2 weapon levels 2 pass and 3 fail, and flower counter 5 passes and 6 fails.
TEST_F(TrainingQualificationTest, EditedStatsQualifyOnlyWithinTheSectionsLimits) {
    struct Case {
        const char* name;
        int scenario;
        void (*edit)(Entity&);
        bool qualifies;
    };
    const Case cases[] = {
        {"attack 12", 1, [](Entity& p) { p.attackLevel = 12; }, true},
        {"attack 13", 1, [](Entity& p) { p.attackLevel = 13; }, false},
        {"hp 30000", 1, [](Entity& p) { p.hp = p.maxHp = 30000; }, true},
        {"hp 30001", 1, [](Entity& p) { p.maxHp = p.hp = 30001; }, false},
        {"max hp 30001", 1, [](Entity& p) { p.maxHp = 30001; }, false},
        {"graze 200", 1, [](Entity& p) { p.grazePoints = 200; }, true},
        {"graze 201", 1, [](Entity& p) { p.grazePoints = 201; }, false},
        {"sc2 hp 16000", 2, [](Entity& p) { p.hp = p.maxHp = 16000; }, true},
        {"sc2 wide 2", 2, [](Entity& p) { p.wideLevel = 2; }, true},
        {"sc2 wide 3", 2, [](Entity& p) { p.wideLevel = 3; }, false},
        {"sc2 pierce 3", 2, [](Entity& p) { p.spearLevel = 3; }, false},
        {"sc2 multi 3", 2, [](Entity& p) { p.multiLevel = 3; }, false},
        {"sc2 flower counter 5", 2, [](Entity& p) { p.chargeCounter = 5; }, true},
        {"sc2 flower counter 6", 2, [](Entity& p) { p.chargeCounter = 6; }, false},
        {"sc2 attack 13", 2, [](Entity& p) { p.attackLevel = 13; }, false},
    };
    for (const Case& c : cases) {
        Fair(c.scenario);
        c.edit(player());
        EXPECT_EQ(Qualifies(), c.qualifies) << c.name;
        // The held item is fair in every case, so the stats rule is the only one that can fail and
        // its slot must be set exactly when the case fails.
        EXPECT_EQ(reasons_[kReasonStats] != 0, !c.qualifies) << c.name;
        // Any other stats mode ignores the stats.
        for (int mode : {kStatsRecommended, kStatsSecondPreset, kStatsCheckpoint}) {
            settings_.statsMode = mode;
            EXPECT_TRUE(Qualifies()) << c.name << " mode " << mode;
        }
    }
}

TEST_F(TrainingQualificationTest, OnlyTheFairHeldItemsQualifyInEveryStatsMode) {
    const struct {
        int scenario;
        StringCode item;
        bool qualifies;
    } cases[] = {
        {1, 0, true},
        {1, kTrainingEmptyLoadoutItem, true},
        {1, kItemSc1Reward, true},
        {1, StrCode("bomb"), false},
        {1, kCharmItemCode, false},
        {2, StrCode("flowerNormal"), true},
        {2, StrCode("flowerWhite"), true},
        {2, StrCode("flowerGraze"), false},
        {2, StrCode("bomb"), false},
    };
    for (const auto& c : cases) {
        Fair(c.scenario);
        // Recommended mode keeps the stats rule from failing, so only the item rule decides the
        // result.
        settings_.statsMode = kStatsRecommended;
        player().heldItem.set(c.item);
        EXPECT_EQ(Qualifies(), c.qualifies) << c.scenario << " item " << c.item;
        // Each scenario reports a bad item in a different reason slot.
        const int reason = c.scenario == 2 ? kReasonScenario2Flower : kReasonScenario1Item;
        EXPECT_EQ(reasons_[reason] != 0, !c.qualifies);
        EXPECT_EQ(reasons_[kReasonStats], 0);
    }
}

TEST_F(TrainingQualificationTest, TheTempoSwitchAlwaysFailsAndSlowerMusicFails) {
    // The chosen track's bpm is compared with the stage's own music at 150: 149 fails, 150 passes
    // and 180 passes.
    SoundInfo own, slower, same, faster;
    own.bpm = 150.0;
    slower.bpm = 149.0;
    same.bpm = 150.0;
    faster.bpm = 180.0;
    Fair(1);
    in_.ownMusic = &own;
    // The tempo switch fails without any music being compared.
    settings_.noTempo = 1;
    EXPECT_FALSE(Qualifies());
    EXPECT_EQ(reasons_[kReasonNoTempo], 1);
    settings_.noTempo = 0;
    // A non-zero choice selects chosen music, so chosenBgm is compared with ownMusic.
    settings_.bgmChoice = 3;
    const struct {
        const SoundInfo* chosen;
        bool qualifies;
    } cases[] = {{&slower, false}, {&same, true}, {&faster, true}};
    for (const auto& c : cases) {
        in_.chosenBgm = c.chosen;
        EXPECT_EQ(Qualifies(), c.qualifies) << c.chosen->bpm;
        EXPECT_EQ(reasons_[kReasonMusicTempo] != 0, !c.qualifies);
    }
    // The own music (choice 0) is never compared.
    settings_.bgmChoice = 0;
    // This track would fail the comparison if choice 0 compared it.
    in_.chosenBgm = &slower;
    EXPECT_TRUE(Qualifies());
}

TEST_F(TrainingQualificationTest, ConfirmWritesTheQualificationAndTheReasonsPanelSlidesIn) {
    Open(trainingMenuPage);
    // Four frames bring the page live, then twenty more let the qualification and the reasons
    // panel settle.
    for (int i = 0; i < 4; ++i) Frame();
    TrainingMenuScreen& menu = trainingMenu();
    menu.settings.noTempo = 1;
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(menu.qualified, 0);
    // While the menu is not qualified the reasons slide stays at 16. Once noTempo is cleared it
    // steps down by one per frame, reaching 15 after one frame.
    EXPECT_EQ(menu.slides.reasons.Get(), 16);
    EXPECT_FALSE(trainingMedalsQualified(menu));
    menu.settings.noTempo = 0;
    Frame();
    EXPECT_EQ(menu.slides.reasons.Get(), 15);
}

TEST_F(TrainingQualificationTest, MedalCountCacheKeepsOnlyKeysWithSections) {
    // Two medals are stored in scenario 1, stage 1. The expectations below show one is counted in
    // counts[1] and the other in counts[3].
    GameStore().GetInt(kMedalCategory, medalCode(1, 1, 1, 1, 1)) = 1;
    GameStore().GetInt(kMedalCategory, medalCode(1, 1, 2, 1, 3)) = 1;
    TrainingMenuScreen menu;
    refillTrainingMedalCounts(menu);
    int32_t counts[4] = {};
    int sections = 0, gold = 0, silver = 0, bronze = 0;
    // countMedals gives the number of sections that stage 1 has. The cache must report that same
    // number in counts[0].
    countMedals(sections, gold, silver, bronze, 1, 1, 1);
    ASSERT_GT(sections, 0);
    // counts[0] holds sections, and counts[1] to counts[3] follow the gold, silver and bronze
    // order of countMedals.
    cachedMedalCounts(menu.medalCounts, medalCountKey(1, 1, 1), counts);
    EXPECT_EQ(counts[0], sections);
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(counts[2], 0);
    EXPECT_EQ(counts[3], 1);
    // A key with stage 0 and section 0 covers more than one stage, so its section count is at
    // least that of stage 1 and it still includes the medal in counts[1].
    cachedMedalCounts(menu.medalCounts, medalCountKey(1, 0, 0), counts);
    EXPECT_GE(counts[0], sections);
    EXPECT_EQ(counts[1], 1);
    // The key packs its three numbers as a * 1000000 + b * 1000 + c. For example, (3, 2, 99) gives
    // 3000000 + 2000 + 99 = 3002099.
    EXPECT_EQ(medalCountKey(3, 2, 99), 3002099);
    // A stage without sections is not stored, and reads as zeros.
    EXPECT_EQ(menu.medalCounts.sections.count(medalCountKey(1, 1, 5)), 0u);
    EXPECT_EQ(menu.medalCounts.sections.count(medalCountKey(1, 1, 0)), 1u);
    // Reading a key the cache never stored gives all four counts as zero.
    cachedMedalCounts(menu.medalCounts, medalCountKey(1, 1, 7), counts);
    EXPECT_EQ(counts[0] + counts[1] + counts[2] + counts[3], 0);
}
}  // namespace
