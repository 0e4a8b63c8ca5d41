/*
 * Tests the flower items and the effect handlers they trigger. applyFlowerLevel takes a table and
 * the player, spends chargeCounter in whole payouts of the level it selects and stores the payout
 * count in moveWork[kFlowerPayoutSlot]. Effect handlers looked up through PatternRegistry read
 * that count. They change the player's stats, spawn description and sparkle particles and request
 * sounds, and the tests read all of these back. The held-item runner is tested with heldItem.set
 * followed by useHeldItem; it marks the item used or refused and applies the refusal penalty. The
 * last test checks what registerFlowerCharacterPatterns puts into the registry maps.
 */
#include "game/player/flower_items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/player/flower_tables.h"
#include "game/player/held_item_runner.h"
#include "game/player/player_control.h"
#include "game/player/player_patterns.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/support/looks_fixture.h"

namespace {

constexpr StringCode kDescriptionLook = StrCode("ap_flower_powerup_describe_particle");
constexpr StringCode kItemGetLook = StrCode("ap_itemget_particle");
constexpr StringCode kSupercharge = StrCode("sc2-supercharge-flower");
constexpr int kPower = 20;  // a beat-miss penalty takes 1 [P] from here
// The characterKind value the fixture gives the player.
constexpr int kFlowerCharacterKind = 1;

// A description particle's animWork[0..2]. line becomes negative as newer descriptions stack on
// the same cell.
struct Description {
    int kind, value, line;
};

class FlowerItemsTest : public LooksFixture {
protected:
    void SetUp() override {
        LooksFixture::SetUp();
        // Registers the flower handlers so that effect codes and item names resolve in every test.
        registerFlowerCharacterPatterns();
        // A playable turn of scenario 2, so a refusal's penalty applies.
        game().turnLimit = 1000;
        game().currentTurn = 10;
        game().sectionState = 0;
        game().scenario = 2;
        Entity& p = player();
        p.flags = kEntityLive;
        p.characterKind = kFlowerCharacterKind;
        p.x = p.prevX = -1;
        p.y = p.prevY = 1;
        p.maxHp = 10000;
        p.hp = 10000;
        p.attackLevel = 1;
        p.power = kPower;
        p.grazePoints = 100;
        p.chargeType = kChargeWide;
        p.difficulty = 1;
    }

    Entity& player() { return live().player; }

    // Runs one effect handler with n payouts.
    int32_t Effect(const char* name, int32_t n) {
        player().moveWork[kFlowerPayoutSlot] = n;
        return PatternRegistry::GetInstance().callItemPattern(&player(), nullptr, flowerEffectCode(name));
    }
    // Collects every live description particle in the order findParticleByAnimation returns them.
    static std::vector<Description> Descriptions() {
        std::vector<Description> out;
        for (Entity* e = findParticleByAnimation(kDescriptionLook); e; e = findParticleByAnimation(kDescriptionLook, e))
            out.push_back({e->animWork[0], e->animWork[1], e->animWork[2]});
        return out;
    }
    static std::vector<int> SparkleColours() {
        std::vector<int> out;
        for (Entity* e = findParticleByAnimation(kItemGetLook); e; e = findParticleByAnimation(kItemGetLook, e))
            out.push_back(e->animWork[0]);
        return out;
    }
    // Looks for payout sounds 0 to 6. Returns the highest index requested, or −1 when none was.
    static int PayoutSoundPlayed() {
        int found = -1;
        for (int i = 0; i <= 6; ++i)
            if (!SoundsOf(StrCode(("flower-payout-" + std::to_string(i)).c_str())).empty()) found = i;
        return found;
    }
};

// Each cash-in pays the selected level by its own threshold.
TEST_F(FlowerItemsTest, ACashInPaysTheLevelAsOftenAsItsThresholdFits) {
    struct Case {
        const char* name;
        const FlowerTable* table;
        int32_t counter;
        int32_t payouts, left;
        double shake;
        int sound;
    };
    // Payouts are whole multiples of the selected level's threshold, and left is the remainder. 55
    // = 11×5 leaves 0, 27 = 25 + 2 heals once, 24 = 20 + 4 raises the spear once, and 130 = 5×25 +
    // 5. Shake and sound index vary by case as listed.
    const Case cases[] = {
        {"normal 55: power x11", &kFlowerTableNormal, 55, 11, 0, 7.0, 2},
        {"normal 12: max HP once", &kFlowerTableNormal, 12, 1, 2, 0.0, 0},
        {"normal 27: heal once", &kFlowerTableNormal, 27, 1, 2, 4.0, 1},
        {"normal 24: spear once", &kFlowerTableNormal, 24, 1, 4, 0.0, 0},
        {"normal 25: heal once", &kFlowerTableNormal, 25, 1, 0, 4.0, 1},
        {"white 35: power x3", &kFlowerTableWhite, 35, 3, 5, 11.0, 3},
        {"graze 130: heal and power x5", &kFlowerTableGraze, 130, 5, 5, 16.0, 4},
        {"charge 175: heal x7", &kFlowerTableCharge, 175, 7, 0, 20.0, 5},
    };
    for (const Case& c : cases) {
        // Resets the player and game fields so a case never sees the previous case's counter or
        // stats.
        SetUp();
        SCOPED_TRACE(c.name);
        player().chargeCounter = c.counter;
        player().shieldTimer = 0;
        EXPECT_EQ(applyFlowerLevel(*c.table, &player()), kItemResultFlowerUsed);
        EXPECT_EQ(player().moveWork[kFlowerPayoutSlot], c.payouts);
        EXPECT_EQ(player().chargeCounter, c.left);
        // Every paid cash-in sets shieldTimer to 1.
        EXPECT_EQ(player().shieldTimer, 1);
        EXPECT_DOUBLE_EQ(game().screenShake, c.shake);
        EXPECT_EQ(PayoutSoundPlayed(), c.sound);
        EXPECT_TRUE(Unlocks().empty());
    }
}

TEST_F(FlowerItemsTest, ThePowerLevelPaysItsPointsIntoPowerAtTheFlowerCosts) {
    player().chargeCounter = 55;
    player().power = 0;
    ASSERT_EQ(mpItem_flowerNormal(&player(), nullptr), kItemResultFlowerUsed);
    // 11 [P] at a cost of 1 a level below level 12.
    EXPECT_EQ(player().attackLevel, 12);
    EXPECT_EQ(player().power, 0);
    ASSERT_EQ(Descriptions().size(), 1u);
    EXPECT_EQ(Descriptions()[0].kind, kDescribePowerUp);
    EXPECT_EQ(Descriptions()[0].value, 11);
    // Four yellow sparkles for a power payout.
    EXPECT_EQ(SparkleColours(), std::vector<int>(4, 0xFFFF00));
    int effectSounds = 0;
    // Counts only requests at rate 2.5 and full volume. That picks out the effect's own sound from
    // the level-up's two requests of the same code.
    for (const SoundRequest& r : SoundsOf(StrCode("power-up")))
        if (r.playRate == 2.5 && r.volume == 1.0) ++effectSounds;
    EXPECT_EQ(effectSounds, 1) << "besides the level-up's own two";
}

TEST_F(FlowerItemsTest, TooFewPointsAreRefusedWithAPenaltyAndNothingSpent) {
    player().chargeCounter = 4;
    player().shieldTimer = 0;
    // A counter of 4 fits no normal threshold. The call returns 0 and changes neither the counter
    // nor the shield.
    EXPECT_EQ(applyFlowerLevel(kFlowerTableNormal, &player()), 0);
    EXPECT_EQ(player().chargeCounter, 4);
    EXPECT_EQ(player().shieldTimer, 0);
    EXPECT_EQ(PayoutSoundPlayed(), -1);

    // Through the runner: the refusal mark, the sound and the penalty.
    player().heldItem.set(StrCode("flowerNormal"));
    // The runner marks the refusal and requests the refusal sound. It takes 1 from power and
    // halves grazePoints from 100 to 50, but still spends no counter.
    player().useHeldItem();
    EXPECT_EQ(player().moveWork[kPlayerItemRefused], 1);
    EXPECT_EQ(player().moveWork[kPlayerItemUsed], 0);
    EXPECT_EQ(SoundsOf(StrCode(kItemRefusalSound)).size(), 1u);
    EXPECT_EQ(player().power, kPower - 1);
    EXPECT_EQ(player().grazePoints, 50);
    EXPECT_EQ(player().chargeCounter, 4);
}

TEST_F(FlowerItemsTest, EveryFlowerItemUsesItsOwnTableThroughTheRunner) {
    struct Case {
        const char* item;
        int32_t counter, left;
    };
    // Counters that only the named table pays as shown.
    const Case cases[] = {
        {"flowerNormal", 11, 1}, {"flowerNewbie", 13, 1}, {"flowerGraze", 15, 3},
        {"flowerCharge", 24, 6}, {"flowerWhite", 19, 9},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.item);
        player().chargeCounter = c.counter;
        player().heldItem.set(StrCode(c.item));
        player().useHeldItem();
        EXPECT_EQ(player().moveWork[kPlayerItemUsed], 1);
        EXPECT_EQ(player().moveWork[kPlayerItemRefused], 0);
        EXPECT_EQ(player().chargeCounter, c.left);
    }
}

TEST_F(FlowerItemsTest, NineFullCyclesOfAFlaggedFlowerAwardTheAchievement) {
    struct Case {
        const char* name;
        const FlowerTable* table;
        int32_t counter;
        int scenario;
        bool simulating;
        bool achievement;
        double shake;
    };
    // 225 = 9×25 on the normal table earns the unlock, and 200 = 8×25 does not. Nine white cycles,
    // the tutorial scenario and a simulation earn nothing. A simulation also leaves shake at 0.
    const Case cases[] = {
        {"normal, 9 cycles", &kFlowerTableNormal, 225, 2, false, true, 33.0},
        {"normal, 8 cycles", &kFlowerTableNormal, 200, 2, false, false, 20.0},
        {"white, 9 cycles", &kFlowerTableWhite, 90, 2, false, false, 33.0},
        {"tutorial", &kFlowerTableNewbie, 240, 0, false, false, 33.0},
        {"simulation", &kFlowerTableGraze, 250, 2, true, false, 0.0},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.name);
        game().scenario = c.scenario;
        game().simulating = c.simulating;
        // The cash-in runs on the active world's player, a copy of the fixture player.
        Entity& p = game().activeWorld().player;
        p = player();
        p.chargeCounter = c.counter;
        EXPECT_EQ(applyFlowerLevel(*c.table, &p), kItemResultFlowerUsed);
        // Simulation is switched off again before Unlocks is read.
        game().simulating = 0;
        EXPECT_EQ(Unlocks() == std::vector<StringCode>{kSupercharge}, c.achievement);
        EXPECT_DOUBLE_EQ(game().screenShake, c.shake);
        EXPECT_EQ(p.chargeCounter, 0);
    }
}

TEST_F(FlowerItemsTest, ASpearEffectSwitchesFirstAndRaisesWithTheRestOfThePayouts) {
    struct Case {
        int32_t type;
        int32_t n;
        int32_t level;  // spear level after
        int kind;
        size_t swooshes, chimes;
    };
    // From wide, the first payout switches to spear and the remaining n − 1 raise it: 2 becomes 2
    // or 4. From spear, every payout raises it: 2 becomes 3 or 5. A switch gives one swoosh and
    // one chime, and a raise gives two swooshes.
    const Case cases[] = {
        {kChargeWide, 1, 2, kDescribeToSpear, 1, 1},
        {kChargeWide, 3, 4, kDescribeToSpear, 1, 1},
        {kChargeSpear, 1, 3, kDescribeSpearUp, 2, 0},
        {kChargeSpear, 3, 5, kDescribeSpearUp, 2, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE("type " + std::to_string(c.type) + ", n " + std::to_string(c.n));
        player().chargeType = c.type;
        player().spearLevel = 2;
        player().wideLevel = 7;
        EXPECT_EQ(Effect("chargeAtk_spear", c.n), kItemResultFlowerUsed);
        EXPECT_EQ(player().chargeType, kChargeSpear);
        EXPECT_EQ(player().spearLevel, c.level);
        EXPECT_EQ(player().wideLevel, 7);
        ASSERT_EQ(Descriptions().size(), 1u);
        EXPECT_EQ(Descriptions()[0].kind, c.kind);
        EXPECT_EQ(Descriptions()[0].value, c.level);
        EXPECT_EQ(SoundsOf(StrCode("charge-type-swoosh")).size(), c.swooshes);
        EXPECT_EQ(SoundsOf(StrCode("charge-type-chime")).size(), c.chimes);
        EXPECT_EQ(SparkleColours(), std::vector<int>(4, 0xFF2222));
    }
}

TEST_F(FlowerItemsTest, TheToggleAndTheCurrentTypeEffectFollowTheChargeType) {
    struct Case {
        const char* effect;
        int32_t typeBefore, typeAfter;
        int kind;
        int32_t value;
        int colour;
    };
    // Levels: wide 2, spear 4, multi 6; n = 2.
    const Case cases[] = {
        {"chargeAtkToggle", kChargeWide, kChargeSpear, kDescribeToSpear, 4, 0xFF2222},
        {"chargeAtkToggle", kChargeSpear, kChargeMulti, kDescribeToMulti, 6, 0x00FF00},
        {"chargeAtkToggle", kChargeMulti, kChargeWide, kDescribeToWide, 2, 0x4433FF},
        {"chargeAtkToggle", 0, kChargeWide, kDescribeToWide, 2, 0x4433FF},
        {"chargeAtk_currentUp", kChargeSpear, kChargeSpear, kDescribeSpearUp, 6, 0xFF2222},
        {"chargeAtk_currentUp", kChargeMulti, kChargeMulti, kDescribeMultiUp, 8, 0x00FF00},
        {"chargeAtk_currentUp", 0, 0, kDescribeWideUp, 4, 0x4433FF},
        {"chargeAtk_multi", kChargeWide, kChargeMulti, kDescribeToMulti, 7, 0x00FF00},
        {"chargeAtk_wide", kChargeWide, kChargeWide, kDescribeWideUp, 4, 0x4433FF},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(std::string(c.effect) + " from " + std::to_string(c.typeBefore));
        player().chargeType = c.typeBefore;
        player().wideLevel = 2;
        player().spearLevel = 4;
        player().multiLevel = 6;
        EXPECT_EQ(Effect(c.effect, 2), kItemResultFlowerUsed);
        EXPECT_EQ(player().chargeType, c.typeAfter);
        ASSERT_EQ(Descriptions().size(), 1u);
        EXPECT_EQ(Descriptions()[0].kind, c.kind);
        EXPECT_EQ(Descriptions()[0].value, c.value);
        EXPECT_EQ(SparkleColours(), std::vector<int>(4, c.colour));
    }
}

TEST_F(FlowerItemsTest, ThePercentHealStepsByTheDifficultysShare) {
    struct Case {
        const char* name;
        int32_t difficulty, hp, maxHp, n;
        int32_t hpAfter, maxHpAfter, percent;
    };
    // maxHp rises 2000 per payout in every row that has a maximum: 23000 to 27000 with two
    // payouts, 10000 to 16000 with three. The shown percent stops at 100, as the HARD row shows.
    const Case cases[] = {
        // 75 % of 23 is not enough from 5 hearts, 75 % of 46 is: 34.5 + 4
        // hearts, capped at the new maximum of 27.
        {"NORMAL, two steps", 1, 5000, 23000, 2, 27000, 27000, 100},
        {"LUNATIC, one step", 3, 2000, 20000, 1, 14000, 22000, 50},
        {"NIGHTMARE, two steps short", 4, 1000, 10000, 2, 13000, 14000, 80},
        {"HARD, two of three steps", 2, 2000, 10000, 3, 16000, 16000, 100},
        {"EASY, one step", 0, 1000, 10000, 1, 12000, 12000, 100},
        {"already full", 1, 10000, 10000, 2, 14000, 14000, 100},
        {"no maximum", 1, 0, 0, 1, 0, 0, 100},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.name);
        player().difficulty = c.difficulty;
        player().hp = c.hp;
        player().maxHp = c.maxHp;
        EXPECT_EQ(Effect("percentHeal", c.n), kItemResultFlowerUsed);
        EXPECT_EQ(player().hp, c.hpAfter);
        EXPECT_EQ(player().maxHp, c.maxHpAfter);
        ASSERT_EQ(Descriptions().size(), 1u);
        EXPECT_EQ(Descriptions()[0].kind, kDescribeHeal);
        EXPECT_EQ(Descriptions()[0].value, c.percent);
        ASSERT_EQ(SoundsOf(StrCode("heal")).size(), 1u);
        // The percent heal's sound plays at rate 1.1.
        EXPECT_DOUBLE_EQ(SoundsOf(StrCode("heal"))[0].playRate, 1.1);
    }
}

TEST_F(FlowerItemsTest, TheNewbieLastLevelTopsTheGuardUpToSixAndStillHeals) {
    Entity& p = player();
    p.guardTurns = 5;
    p.hp = 4000;
    p.maxHp = 10000;
    p.chargeCounter = 24;
    // A counter of 24 on the newbie table gives one guard turn, capped at six, a maxHp raise of
    // 2000 and a heal. It spends the whole counter.
    ASSERT_EQ(mpItem_flowerNewbie(&p, nullptr), kItemResultFlowerUsed);
    EXPECT_EQ(p.guardTurns, 6);
    EXPECT_EQ(p.maxHp, 12000);
    // 75 % of 10 hearts plus 2, then the bonus heart: capped at 12.
    EXPECT_EQ(p.hp, 12000);
    EXPECT_EQ(p.chargeCounter, 0);
    bool guardShown = false;
    for (const Description& d : Descriptions())
        if (d.kind == kDescribeGuardTurns) guardShown = d.value == 1;
    EXPECT_TRUE(guardShown) << "one guard turn gained";
}

TEST_F(FlowerItemsTest, ShieldsNeverPassSixAndShowOnlyWhatTheyGained) {
    struct Case {
        const char* effect;
        int32_t before, n, after;
        bool shown;
    };
    // shield1 adds 1 per payout, shield2 adds 2 and shield3 adds 3, all capped at 6 (2 + 6 stops
    // at 6). A count already at or above 6 is left as is, 8 included, and shows no description.
    const Case cases[] = {
        {"shield1", 0, 2, 2, true}, {"shield2", 1, 2, 5, true}, {"shield3", 2, 2, 6, true},
        {"shield1", 6, 1, 6, false}, {"shield3", 8, 1, 8, false},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(std::string(c.effect) + " from " + std::to_string(c.before));
        player().guardTurns = c.before;
        EXPECT_EQ(Effect(c.effect, c.n), kItemResultFlowerUsed) << "a full shield still pays";
        EXPECT_EQ(player().guardTurns, c.after);
        // Two blue sparkles in every case, even when nothing was gained.
        EXPECT_EQ(SparkleColours(), std::vector<int>(2, 0x0088FF));
        const std::vector<Description> shown = Descriptions();
        ASSERT_EQ(shown.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(shown[0].kind, kDescribeGuardTurns);
            EXPECT_EQ(shown[0].value, c.after - c.before);
        }
    }
}

TEST_F(FlowerItemsTest, MaxHpGrazeAndBonusHealEffects) {
    Entity& p = player();
    p.hp = 3000;
    p.maxHp = 10000;
    // maxhpUp with two payouts raises the maximum 2000 and heals 4000: 3000 becomes 7000.
    EXPECT_EQ(Effect("maxhpUp", 2), kItemResultFlowerUsed);
    EXPECT_EQ(p.maxHp, 12000);
    EXPECT_EQ(p.hp, 7000);
    // The weak variant raises the maximum the same 2000 but heals only 2000.
    EXPECT_EQ(Effect("maxhpUpWeak", 2), kItemResultFlowerUsed);
    EXPECT_EQ(p.maxHp, 14000);
    EXPECT_EQ(p.hp, 9000);
    EXPECT_DOUBLE_EQ(SoundsOf(StrCode("heal"))[0].playRate, 0.7);
    p.grazeBonus = 1;
    // grazeUp adds 2 per payout, so 1 becomes 7, and shows the payout count 3.
    EXPECT_EQ(Effect("grazeUp", 3), kItemResultFlowerUsed);
    EXPECT_EQ(p.grazeBonus, 7);
    EXPECT_EQ(Effect("bonusHeal", 5), kItemResultFlowerUsed);
    EXPECT_EQ(p.hp, 10000) << "one heart whatever the payouts";
    const std::vector<Description> shown = Descriptions();
    ASSERT_EQ(shown.size(), 3u) << "the bonus heal shows none";
    EXPECT_EQ(shown[0].kind, kDescribeMaxHpUp);
    EXPECT_EQ(shown[1].kind, kDescribeMaxHpUp);
    EXPECT_EQ(shown[2].kind, kDescribeGrazeUp);
    EXPECT_EQ(shown[2].value, 3);

    // A maximum of 0 is never raised.
    p.maxHp = 0;
    p.hp = 0;
    Effect("maxhpUp", 1);
    EXPECT_EQ(p.maxHp, 0);
    EXPECT_EQ(p.hp, 0);
}

TEST_F(FlowerItemsTest, ANewDescriptionMovesTheOlderOnesOnItsCellUp) {
    Entity* elsewhere = createParticle(kDescriptionLook);
    elsewhere->x = 2;
    elsewhere->y = 1;
    Entity* first = spawnPowerupDescription(&player(), kDescribePowerUp, 1);
    Entity* second = spawnPowerupDescription(&player(), kDescribeHeal, 50);
    Entity* third = spawnPowerupDescription(&player(), kDescribeGrazeUp, 2);
    EXPECT_EQ(first->animWork[2], -2);
    EXPECT_EQ(second->animWork[2], -1);
    EXPECT_EQ(third->animWork[2], 0);
    EXPECT_EQ(elsewhere->animWork[2], 0);
    EXPECT_EQ(third->x, -1);
    EXPECT_EQ(third->y, 1);
    EXPECT_EQ(third->animWork[0], kDescribeGrazeUp);
    EXPECT_EQ(third->animWork[1], 2);
    EXPECT_EQ(third->animationKey, kDescriptionLook);
}

TEST_F(FlowerItemsTest, SparklesComeInTheirCountAndNoneForNothing) {
    // A count of zero or below spawns no sparkles.
    spawnItemGetParticles(&player(), 0x123456, 0);
    spawnItemGetParticles(&player(), 0x123456, -2);
    EXPECT_TRUE(SparkleColours().empty());
    // Three sparkles, each with the given colour and on the player's cell.
    spawnItemGetParticles(&player(), 0x123456, 3);
    EXPECT_EQ(SparkleColours(), std::vector<int>(3, 0x123456));
    Entity* sparkle = findParticleByAnimation(kItemGetLook);
    EXPECT_EQ(sparkle->x, -1);
    EXPECT_EQ(sparkle->y, 1);
}

TEST(FlowerRegistrationTest, RegistersTheDrawingTheFlowersAndTheFourteenEffects) {
    PatternRegistry& registry = PatternRegistry::GetInstance();
    // Registration adds no movement entries, so the movement map's size must not change.
    const size_t movements = registry.movementMap().size();
    registerFlowerCharacterPatterns();
    EXPECT_EQ(registry.movementMap().size(), movements) << "an empty movement table";
    const PatternEntry& drawing = registry.animationMap().at(StrCode("ap_bixie_playerchar"));
    EXPECT_STREQ(drawing.description, "ビクシーちゃん");
    struct Row {
        const char* name;
        const char* description;
    };
    const Row rows[] = {
        {"mpItem_flowerNormal", "マジカルフラワー"},
        {"mpItem_flowerNewbie", "わかばフラワー"},
        {"mpItem_flowerGraze", "グレイズフラワー"},
        {"mpItem_flowerCharge", "チャージフラワー"},
        {"mpItem_flowerWhite", "ホワイトフラワー"},
        {"PlayerBixie::flowerFx_powerUp", "ぱわーアップ"},
        {"PlayerBixie::flowerFx_maxhpUp", "最大HPアップ + ヒール"},
        {"PlayerBixie::flowerFx_maxhpUpWeak", "最大HPアップ + 弱ヒール"},
        {"PlayerBixie::flowerFx_chargeAtk_wide", "ワイドアタックきりかえ / レベルアップ"},
        {"PlayerBixie::flowerFx_chargeAtk_spear", "スピアアタックきりかえ / レベルアップ"},
        {"PlayerBixie::flowerFx_chargeAtk_multi", "マルチアタックきりかえ / レベルアップ"},
        {"PlayerBixie::flowerFx_chargeAtkToggle", "チャージ攻撃きりかえ"},
        {"PlayerBixie::flowerFx_chargeAtk_currentUp", "装備中チャージ攻撃レベルアップ"},
        {"PlayerBixie::flowerFx_percentHeal", "割合ヒール"},
        {"PlayerBixie::flowerFx_bonusHeal", "ボーナスヒール1"},
        {"PlayerBixie::flowerFx_grazeUp", "グレイズ効率アップ"},
        {"PlayerBixie::flowerFx_shield1", "シールド追加1"},
        {"PlayerBixie::flowerFx_shield2", "シールド追加2"},
        {"PlayerBixie::flowerFx_shield3", "シールド追加3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row's name is both the lookup key and the stored name. Every entry must carry its
        // description and a handler.
        const auto found = registry.itemMap().find(StrCode(row.name));
        ASSERT_NE(found, registry.itemMap().end());
        EXPECT_STREQ(found->second.name, row.name);
        EXPECT_STREQ(found->second.description, row.description);
        EXPECT_NE(found->second.handler, nullptr);
    }
}

}  // namespace
