// The training menu's player-stats editor: stats-grid moves, the value rules
// of every stat row with their held-frame timings, the attack rule, the
// locked HP rows of training mode 3 and the scenario-2 flower keep.
#include "game/training/training_stats_editor.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/menus/menu_codes.h"
#include "game/menus/menu_state.h"
#include "game/training/practice_mode.h"
#include "game/training/training_menu_page.h"
#include "game/world/entities/game_control.h"
#include "game/world/progress/unlock_registry.h"
#include "tests/game/menus/menu_page_host.h"
#include "tests/support/captured_jobs.h"

namespace {

// Drives editTrainingStat directly, and the training menu page through MenuPageHostTest, with the
// player reset to fixed stats before each test.
class TrainingStatsEditorTest : public MenuPageHostTest {
protected:
    void SetUp() override {
        MenuPageHostTest::SetUp();
        // The menu state is reset so no cursor, mode or setting carries over between tests.
        trainingMenu() = TrainingMenuScreen{};
        ResetPlayer();
    }
    // The baseline every case starts from: hp 5000 of 10000, attack 10, no power, graze or item,
    // charge type 1 and all levels at 1.
    void ResetPlayer() {
        Entity& p = player();
        p.hp = 5000;
        p.maxHp = 10000;
        p.attackLevel = 10;
        p.power = 0;
        p.grazePoints = 0;
        p.heldItem.set(0);
        p.chargeCounter = 0;
        p.prevChargeCounter = 0;
        p.chargeType = 1;
        p.wideLevel = p.spearLevel = p.multiLevel = 1;
    }
    TrainingMenuScreen& menu() { return trainingMenu(); }
    Entity& player() { return game().liveWorld->player; }

    // Holds one direction from its first frame to `frames`, as the editor
    // sees it frame by frame.
    void Hold(int scenario, int row, bool left, int frames) {
        // The held count goes to the chosen direction's argument, and the other direction's
        // argument stays 0.
        for (int h = 1; h <= frames; ++h) editTrainingStat(player(), scenario, row, left ? h : 0, left ? 0 : h);
    }
    // The stat's value after one frame with the given held count.
    void Once(int scenario, int row, bool left, int held) {
        editTrainingStat(player(), scenario, row, left ? held : 0, left ? 0 : held);
    }
};

// Cursors sit in rows of four: with 8 entries these are 0-3 and 4-7, and with 11 a short third row
// holds 8-10. Left and right wrap within a row and down wraps to the top row. Down from 7 has
// nothing under it and lands on 3, while down from 6 goes to 10. Up from the top row keeps the
// cursor where it is.
TEST_F(TrainingStatsEditorTest, GridMovesWrapAndStayInsideTheRows) {
    const struct {
        int rows, cursor;
        const char* direction;
        int expected;
    } cases[] = {
        {8, 2, "menu-up", 2},      {8, 6, "menu-up", 2},      {8, 5, "menu-down", 1},
        {8, 1, "menu-down", 5},    {8, 4, "menu-left", 7},    {8, 7, "menu-right", 4},
        {11, 8, "menu-left", 10},  {11, 10, "menu-right", 8}, {11, 7, "menu-down", 3},
        {11, 6, "menu-down", 10},  {11, 9, "menu-left", 8},   {11, 0, "menu-left", 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trainingStatsGridMove(c.cursor, c.direction, c.rows), c.expected)
            << c.rows << " rows, " << c.cursor << " " << c.direction;
    }
    // Scenario 1 has 8 stat rows and scenario 2 has 11.
    EXPECT_EQ(trainingStatRowCount(1), 8);
    EXPECT_EQ(trainingStatRowCount(2), 11);
}

// field is the member whose value is checked; nullptr means the check is instead that the item's
// cooldown did not change.
TEST_F(TrainingStatsEditorTest, SingleFrameEditsFollowEachRowsRule) {
    struct Case {
        const char* name;
        int scenario, row;
        void (*setup)(Entity&);
        bool left;
        int held;
        int32_t Entity::*field;
        int32_t expected;
    };
    // held is the number of frames the key has been down: 1 is the first press and larger values
    // are repeats. HP moves 500 on a press, does not step at held 31 but steps at 35, and steps
    // every 2nd frame from 121. Graze moves 1 on a press and 50 on repeats, never below 0. Charge
    // type cycles 1, 2, 3 to the right; to the left, 1 gives 3, 2 gives 1 and anything else gives
    // 2.
    const Case cases[] = {
        {"hp -500 from 500 stays", 1, kStatHp, [](Entity& p) { p.hp = 500; }, true, 1, &Entity::hp, 500},
        {"hp +500 press", 1, kStatHp, [](Entity& p) { p.hp = 2000; }, false, 1, &Entity::hp, 2500},
        {"hp no step at 31", 1, kStatHp, [](Entity& p) { p.hp = 2000; }, false, 31, &Entity::hp, 2000},
        {"hp step at 35", 1, kStatHp, [](Entity& p) { p.hp = 2000; }, false, 35, &Entity::hp, 2500},
        {"hp every 2nd from 121", 1, kStatHp, [](Entity& p) { p.hp = 2000; }, false, 122, &Entity::hp, 2500},
        {"hp past max raises max", 1, kStatHp, [](Entity& p) { p.hp = p.maxHp = 3000; }, false, 1, &Entity::maxHp, 3500},
        {"max hp below hp lowers hp", 1, kStatMaxHp, [](Entity& p) { p.hp = p.maxHp = 3000; }, true, 1, &Entity::hp, 2500},
        {"max hp never below 500", 1, kStatMaxHp, [](Entity& p) { p.hp = p.maxHp = 500; }, true, 1, &Entity::maxHp, 500},
        {"graze +1 on press", 1, kStatGraze, [](Entity& p) { p.grazePoints = 100; }, false, 1, &Entity::grazePoints, 101},
        {"graze +50 on repeat", 1, kStatGraze, [](Entity& p) { p.grazePoints = 100; }, false, 30, &Entity::grazePoints, 150},
        {"graze -50 on repeat", 1, kStatGraze, [](Entity& p) { p.grazePoints = 100; }, true, 35, &Entity::grazePoints, 50},
        {"graze not below 0", 1, kStatGraze, [](Entity& p) { p.grazePoints = 20; }, true, 30, &Entity::grazePoints, 0},
        {"power ends below the cost", 1, kStatPower, [](Entity& p) { p.power = p.nextLevelCost() - 1; }, false, 1, &Entity::power, -1},
        {"power not below 0", 1, kStatPower, [](Entity& p) { p.power = 0; }, true, 1, &Entity::power, 0},
        {"cooldown none: no change", 1, kStatCooldown, [](Entity& p) { p.heldItem.set(StrCode("pudding")); }, false, 1, nullptr, 0},
        {"charge right 1->2", 2, kStatUses, [](Entity& p) { p.chargeType = 1; }, false, 1, &Entity::chargeType, 2},
        {"charge right 3->1", 2, kStatUses, [](Entity& p) { p.chargeType = 3; }, false, 1, &Entity::chargeType, 1},
        {"charge left 1->3", 2, kStatUses, [](Entity& p) { p.chargeType = 1; }, true, 1, &Entity::chargeType, 3},
        {"charge left 2->1", 2, kStatUses, [](Entity& p) { p.chargeType = 2; }, true, 1, &Entity::chargeType, 1},
        {"charge left other->2", 2, kStatUses, [](Entity& p) { p.chargeType = 0; }, true, 1, &Entity::chargeType, 2},
        {"wide not below 1", 2, kStatWideLevel, [](Entity& p) { p.wideLevel = 1; }, true, 1, &Entity::wideLevel, 1},
        {"pierce up", 2, kStatPierceLevel, [](Entity& p) { p.spearLevel = 5; }, false, 1, &Entity::spearLevel, 6},
        {"multi down", 2, kStatMultiLevel, [](Entity& p) { p.multiLevel = 3; }, true, 1, &Entity::multiLevel, 2},
        {"flower counter fast every 3rd", 2, kStatCooldown, [](Entity& p) { p.chargeCounter = 4; }, false, 93, &Entity::chargeCounter, 5},
        {"flower counter slow below 90", 2, kStatCooldown, [](Entity& p) { p.chargeCounter = 4; }, false, 87, &Entity::chargeCounter, 4},
    };
    for (const Case& c : cases) {
        ResetPlayer();
        c.setup(player());
        const HeldItem before = player().heldItem;
        int32_t expected = c.expected;
        // An expected power of -1 means nextLevelCost() - 1, read from the player after setup.
        // Raising power from there leaves it just below the cost.
        if (c.field == &Entity::power && expected == -1) expected = player().nextLevelCost() - 1;
        Once(c.scenario, c.row, c.left, c.held);
        if (c.field == nullptr) {
            EXPECT_EQ(player().heldItem.cooldown, before.cooldown) << c.name;
        } else {
            EXPECT_EQ(player().*c.field, expected) << c.name;
        }
    }
}

// One right press from 0 sets the flower counter to 1 and the field after it to the same value.
TEST_F(TrainingStatsEditorTest, FlowerCounterCopiesIntoTheWordAfterIt) {
    Once(2, kStatCooldown, false, 1);
    EXPECT_EQ(player().chargeCounter, 1);
    EXPECT_EQ(player().prevChargeCounter, 1);
}

TEST_F(TrainingStatsEditorTest, CooldownAndUsesMoveOnlyWithinTheItemsLimits) {
    player().heldItem.set(StrCode("mallet"));  // cooldown 10, 4 uses
    // Holding right for 200 frames drives the cooldown to 10 and no further, and useCount follows
    // it. Uses stop at 4 going up and at 0 going down.
    Hold(1, kStatCooldown, false, 200);
    EXPECT_EQ(player().heldItem.cooldown, 10);
    EXPECT_EQ(player().heldItem.useCount, 10);
    Hold(1, kStatUses, false, 200);
    EXPECT_EQ(player().heldItem.usesLeft, 4);
    Hold(1, kStatUses, true, 200);
    EXPECT_EQ(player().heldItem.usesLeft, 0);
    player().heldItem.set(StrCode("meat"));  // neither limit
    Once(1, kStatUses, false, 1);
    Once(1, kStatCooldown, false, 1);
    // An item with neither limit keeps usesLeft at -1 and cooldown at 0.
    EXPECT_EQ(player().heldItem.usesLeft, -1);
    EXPECT_EQ(player().heldItem.cooldown, 0);
}

TEST_F(TrainingStatsEditorTest, ItemRowsWrapThroughTheirListsAndSetTheSlot) {
    int count = 0;
    // Scenario 1 offers 11 items. Left from the first wraps to kItemSc1Reward, and right from
    // there returns to the first.
    const StringCode* items = trainingItemChoices(1, &count);
    ASSERT_EQ(count, 11);
    player().heldItem.set(items[0]);
    Once(1, kStatItem, true, 1);
    EXPECT_EQ(player().heldItem.code, kItemSc1Reward);
    Once(1, kStatItem, false, 1);
    EXPECT_EQ(player().heldItem.code, items[0]);
    // Next to the empty loadout entry is the charm; a mallet gets its limits.
    player().heldItem.set(StrCode("pudding"));
    Once(1, kStatItem, false, 1);
    EXPECT_EQ(player().heldItem.code, StrCode("mallet"));
    EXPECT_EQ(player().heldItem.maxUses, 4);
    // An item not in the list counts as the first entry.
    player().heldItem.set(StrCode("flowerGraze"));
    Once(1, kStatItem, false, 1);
    EXPECT_EQ(player().heldItem.code, items[1]);
    // Repeat every 8th frame from 32.
    Once(1, kStatItem, false, 33);
    EXPECT_EQ(player().heldItem.code, items[1]);
    Once(1, kStatItem, false, 40);
    EXPECT_EQ(player().heldItem.code, items[2]);

    // Scenario 2 offers five flowers. Right from the last wraps to flowerNormal, and left from
    // flowerNormal gives flowerWhite.
    const StringCode* flowers = trainingItemChoices(2, &count);
    ASSERT_EQ(count, 5);
    player().heldItem.set(flowers[4]);
    Once(2, kStatItem, false, 1);
    EXPECT_EQ(player().heldItem.code, StrCode("flowerNormal"));
    Once(2, kStatItem, true, 1);
    EXPECT_EQ(player().heldItem.code, StrCode("flowerWhite"));
}

TEST_F(TrainingStatsEditorTest, HoldingLeftOnAttackSpeedsUpAndSlowsDownByLevel) {
    // Above 1000: every frame from the 61st held frame, 3 a frame at 80.
    player().attackLevel = 5000;
    // 59 held frames come first. Each Once call below then acts as a later frame of the same hold:
    // at 60 the every-3rd repeat takes 1, at 61 and 62 the level falls 1 per frame, and at 80 it
    // falls 3.
    Hold(1, kStatAttack, true, 59);
    const int before = player().attackLevel;
    Once(1, kStatAttack, true, 60);
    EXPECT_EQ(player().attackLevel, before - 1) << "held 60: the ordinary every-3rd repeat";
    Once(1, kStatAttack, true, 61);
    EXPECT_EQ(player().attackLevel, before - 2) << "held 61: every frame";
    Once(1, kStatAttack, true, 62);
    EXPECT_EQ(player().attackLevel, before - 3);
    int level = player().attackLevel;
    Once(1, kStatAttack, true, 80);
    EXPECT_EQ(player().attackLevel, level - 3);

    const struct {
        int level, held, expected;
    } cases[] = {
        {1000, 100, 1000},  // at or below 1000 the per-frame fall needs more than 120
        {1000, 99, 999},    // the ordinary repeat above 50: every 3rd frame
        {1000, 121, 999},
        {1000, 140, 997},
        {100, 140, 100},    // at or below 100 the ordinary repeat takes over
        {100, 141, 99},
        {50, 141, 50},      // at or below 50: every 5th frame
        {50, 145, 49},
        {1, 1, 0},
        {0, 1, 0},
    };
    // Each case is a single frame at the given level and held count. A press at level 1 reaches 0,
    // and a press at 0 stays there.
    for (const auto& c : cases) {
        player().attackLevel = c.level;
        Once(1, kStatAttack, true, c.held);
        EXPECT_EQ(player().attackLevel, c.expected) << c.level << " held " << c.held;
    }
}

// A step that would pass INT_MAX saturates instead. This covers attack 5 short, graze 10 short of
// a 50 step, and hp 100 short of a 500 step, which also lifts maxHp to INT_MAX.
TEST_F(TrainingStatsEditorTest, HeldRightStopsAtTheLargestValueInsteadOfWrapping) {
    player().attackLevel = INT_MAX - 5;
    Once(1, kStatAttack, false, 100000);
    EXPECT_EQ(player().attackLevel, INT_MAX);
    player().grazePoints = INT_MAX - 10;
    Once(1, kStatGraze, false, 30);
    EXPECT_EQ(player().grazePoints, INT_MAX);
    player().hp = player().maxHp = INT_MAX - 100;
    Once(1, kStatHp, false, 1);
    EXPECT_EQ(player().hp, INT_MAX);
    EXPECT_EQ(player().maxHp, INT_MAX);
}

// With kTrainingModeNoMiss, OK on the HP or Max HP row stays in the grid. The attack row opens its
// editor as mode kTrainingStatEdit plus the row, where a right press adds 1. Cancel then steps
// back to the stats grid, and a second cancel to the training grid with the cursor on the stats
// row.
TEST_F(TrainingStatsEditorTest, TrainingModeThreeLocksTheHpRowsAndCancelLeavesToTheStatsRow) {
    Open(trainingMenuPage);
    for (int i = 0; i < 4; ++i) Frame();
    menu().settings.trainingMode = kTrainingModeNoMiss;
    enterTrainingStatsEditor(menu());
    Press(kOk);
    EXPECT_EQ(menu().mode, kTrainingStatsGrid) << "HP is locked";
    Press(kRightKey);
    ASSERT_EQ(menu().cursor, kStatMaxHp);
    Press(kOk);
    EXPECT_EQ(menu().mode, kTrainingStatsGrid) << "Max HP is locked";
    Press(kRightKey);
    Press(kOk);
    EXPECT_EQ(menu().mode, int{kTrainingStatEdit} + int{kStatAttack});
    const int level = player().attackLevel;
    Press(kRightKey);
    EXPECT_EQ(player().attackLevel, level + 1);
    Press(kCancel);
    EXPECT_EQ(menu().mode, kTrainingStatsGrid);
    Press(kCancel);
    EXPECT_EQ(menu().mode, kTrainingGrid);
    EXPECT_EQ(menu().cursor, kRowStats);
}

// With scenario 2 set, the next frame replaces a non-flower item with flowerNormal and leaves a
// flower alone. Scenario 1 leaves a bomb in place.
TEST_F(TrainingStatsEditorTest, ScenarioTwoPutsAFlowerInTheSlotOnTheNextDrawnFrame) {
    Open(trainingMenuPage);
    for (int i = 0; i < 4; ++i) Frame();
    menu().settings.scenario = 2;
    player().heldItem.set(StrCode("bomb"));
    Frame();
    EXPECT_EQ(player().heldItem.code, StrCode("flowerNormal"));
    player().heldItem.set(StrCode("flowerGraze"));
    Frame();
    EXPECT_EQ(player().heldItem.code, StrCode("flowerGraze"));
    menu().settings.scenario = 1;
    player().heldItem.set(StrCode("bomb"));
    Frame();
    EXPECT_EQ(player().heldItem.code, StrCode("bomb"));
}
}  // namespace

namespace {
// The strings of a frame's sprite-font jobs: consecutive glyph jobs at one
// anchor and colour make one string.
struct DrawnText {
    // One string rebuilt from glyph jobs, with the position and colour its glyphs share.
    std::string text;
    double x, y;
    int colour;
};
// A glyph job joins the previous string when x, y and colour match, since the glyphs of one string
// share an anchor; j.id is the character. A run stops at 64 characters and starts a new string.
std::vector<DrawnText> DrawnTexts(const DrawField& field) {
    std::vector<DrawnText> out;
    for (const CapturedJob& j : CaptureJobs(field, kSpriteGlyphFont)) {
        if (!out.empty() && out.back().x == j.x && out.back().y == j.y && out.back().colour == j.color &&
            out.back().text.size() < 64) {
            out.back().text += static_cast<char>(j.id);
        } else {
            out.push_back({std::string(1, static_cast<char>(j.id)), j.x, j.y, j.color});
        }
    }
    return out;
}
// Returns the first string that contains text, in any colour when colour is -1, or nullptr when
// none matches.
const DrawnText* FindText(const std::vector<DrawnText>& texts, const std::string& text, int colour = -1) {
    for (const DrawnText& t : texts) {
        if (t.text.find(text) != std::string::npos && (colour < 0 || t.colour == colour)) return &t;
    }
    return nullptr;
}

class TrainingStatsEditorDrawTest : public TrainingStatsEditorTest {
protected:
    void OpenEditor(int scenario) {
        Open(trainingMenuPage);
        for (int i = 0; i < 4; ++i) Frame();
        menu().settings.scenario = scenario;
        // The scenario is set before entering the editor, so the rows drawn are that scenario's.
        enterTrainingStatsEditor(menu());
        for (int i = 0; i < 20; ++i) Frame();
    }
};

// Past a limit, a value is drawn as a word: attack 9000 as over 9000 at x 751, graze 90000 as a
// lot, and an item with no cooldown or use limit as (no cooldown) and (unlimited). At 8999 the
// attack draws as a number again.
TEST_F(TrainingStatsEditorDrawTest, ValueWordsReplaceNumbersPastTheirLimits) {
    OpenEditor(1);
    player().attackLevel = 9000;
    player().grazePoints = 90000;
    player().heldItem.set(StrCode("meat"));
    Frame();
    std::vector<DrawnText> texts = DrawnTexts(field_);
    ASSERT_NE(FindText(texts, "over 9000", 0xFFFFFF), nullptr);
    EXPECT_DOUBLE_EQ(FindText(texts, "over 9000", 0xFFFFFF)->x, 700 + 51);
    EXPECT_NE(FindText(texts, "  a lot  "), nullptr);
    EXPECT_NE(FindText(texts, "(no cooldown)"), nullptr);
    EXPECT_NE(FindText(texts, " (unlimited)"), nullptr);
    player().attackLevel = 8999;
    Frame();
    EXPECT_EQ(FindText(DrawnTexts(field_), "over 9000"), nullptr);

    menu().settings.scenario = 2;
    player().heldItem.set(StrCode("flowerNormal"));
    player().chargeCounter = 9000;
    Frame();
    // In scenario 2, a flower counter of 9000 reads too much.
    EXPECT_NE(FindText(DrawnTexts(field_), "too much"), nullptr);
}

// The attack number's centre moves 8 to the left for each extra digit: 797 for one digit, and 797
// - 3 × 8 = 773 for four.
TEST_F(TrainingStatsEditorDrawTest, AttackCentresMoveLeftPerDigitAndHighLevelsShowTheExcess) {
    OpenEditor(2);
    const struct {
        int level;
        double x;
    } cases[] = {{7, 797}, {42, 789}, {512, 781}, {4096, 773}};
    for (const auto& c : cases) {
        player().attackLevel = c.level;
        Frame();
        const std::vector<DrawnText> texts = DrawnTexts(field_);
        const DrawnText* t = FindText(texts, std::to_string(c.level), 0xFFFFFF);
        ASSERT_NE(t, nullptr) << c.level;
        EXPECT_DOUBLE_EQ(t->x, c.x) << c.level;
    }
    // Wide level 7 draws +2, the part above 5, in 0xAAAAFF at (337, 445).
    player().wideLevel = 7;
    Frame();
    const std::vector<DrawnText> texts = DrawnTexts(field_);
    const DrawnText* plus = FindText(texts, "+2", 0xAAAAFF);
    ASSERT_NE(plus, nullptr);
    EXPECT_DOUBLE_EQ(plus->x, 200 + 137);
    EXPECT_DOUBLE_EQ(plus->y, 445);
}

TEST_F(TrainingStatsEditorDrawTest, TrainingModeThreeShowsNullityOnBothHpRows) {
    menu().settings.trainingMode = kTrainingModeNoMiss;
    OpenEditor(1);
    // Mode 3 is set again after opening, so the checked frame sees it whatever opening did to the
    // settings. Both HP rows then read NULLITY, and black copies are not counted.
    menu().settings.trainingMode = kTrainingModeNoMiss;
    Frame();
    int nullity = 0;
    for (const DrawnText& t : DrawnTexts(field_)) {
        if (t.text == "NULLITY" && t.colour != 0x000000) ++nullity;
    }
    EXPECT_EQ(nullity, 2);
}
}  // namespace
