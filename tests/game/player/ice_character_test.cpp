/*
 * Tests for the ice character's level curve, charge counter, point gains and pre-turn hook, run
 * against a WorldFixture world. IceCharacterTest's SetUp makes a live, ice-type player of kind
 * dorena at (1, -1) with 12000 hp. Many tests call SetUp again inside a loop so each case starts
 * from that state. Effects are checked after the fact, by reading the sound request queue and by
 * scanning the live particle pool for an animation key. IcePreTurnTest also registers two spy item
 * runners that count their calls, and its TearDown registers the item patterns again so later
 * tests get the real dagger release.
 */
#include "game/player/ice_character.h"

#include <vector>

#include <gtest/gtest.h>

#include "game/player/common_patterns.h"
#include "game/player/player_patterns.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/support/world_fixture.h"

namespace {

// Indices into the player's moveWork array that the hook reads and writes: the refused mark, the
// used mark, and the handle of a dagger waiting to be thrown.
constexpr int kRefusedMark = 4;
constexpr int kUsedMark = 10;
constexpr int kPendingDagger = 12;

class IceCharacterTest : public WorldFixture {
protected:
    // Every mid-test SetUp() call depends on this resetting the whole world, not just the player,
    // so counters, queues and pools start empty.
    void SetUp() override {
        WorldFixture::SetUp();
        game().setCharacterType(kCharacterIce);
        game().difficulty = kDifficultyNormal;
        Entity& p = player();
        p.flags = kEntityLive;
        p.kind = StrCode("dorena");
        p.x = 1;
        p.y = -1;
        p.difficulty = kDifficultyNormal;
        // The 12000 hp baseline is what the level-six bonus assertions add to, for example 12000 +
        // 4000 = 16000 at normal difficulty.
        p.hp = p.maxHp = 12000;
    }

    Entity& player() { return live().player; }

    // The live particles of one look, in pool order.
    std::vector<Entity*> Particles(const char* look) {
        std::vector<Entity*> out;
        // Slots that are no longer live are skipped even if they still hold the key, so a removed
        // particle does not count.
        for (Entity& e : live().particles)
            if (e.isLive() && e.animationKey == StrCode(look)) out.push_back(&e);
        return out;
    }

    // A live projectile that arms a freeze.
    Entity* ArmFreeze() {
        // The hook key alone marks the projectile as a freeze detonator; clearing its flags later
        // disarms it.
        Entity* detonator = createProjectile();
        detonator->preTurnKey = StrCode("mp_freeze_detonator");
        return detonator;
    }
};

TEST_F(IceCharacterTest, LevelOfPoints) {
    struct Case {
        int points;
        double level;
    };
    // The first levels span 900 points, so 899 is just short of 2 and 1350 is 2.5. Level 5 starts
    // at 3700 and spans 950, so 4600 is 5 + 900/950. Values from 21150 up clamp to 21, and
    // negative points clamp to 1.
    const Case cases[] = {
        {0, 1.0},      {899, 1.0 + 899.0 / 900.0}, {900, 2.0},  {1350, 2.5}, {4600, 5.0 + 900.0 / 950.0},
        {21150, 21.0}, {1'000'000, 21.0},          {-5, 1.0},   {-1'000'000, 1.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(iceLevelOfPoints(c.points), c.level) << c.points;
    // 21149 is one point under the last threshold, so it stays a hair below the cap.
    const double top = iceLevelOfPoints(21149);
    EXPECT_LT(top, 21.0);
    EXPECT_GT(top, 20.999);
}

TEST_F(IceCharacterTest, EveryThresholdStartsItsWholeLevel) {
    // A threshold maps exactly onto its whole level. Because one point below must be within 0.01
    // of it, every level span is over 100 points.
    for (int k = 0; k < kIceLevelCount; ++k) {
        EXPECT_DOUBLE_EQ(iceLevelOfPoints(iceLevelThresholds[k]), k + 1.0) << k;
        if (k > 0) {
            const double below = iceLevelOfPoints(iceLevelThresholds[k] - 1);
            EXPECT_LT(below, k + 1.0) << k;
            EXPECT_GT(below, k + 0.99) << k;
        }
    }
}

TEST_F(IceCharacterTest, SetLevelSetsOnlyThePoints) {
    struct Case {
        double level;
        int points;
    };
    // Out-of-range levels clamp: 0 gives 0 points and 25 gives 21150. For 20.5, level 20 starts at
    // 19950 and spans 1200, and 19950 + 600 = 20550.
    const Case cases[] = {{2.5, 1350}, {1.0, 0}, {0.0, 0}, {20.5, 20550}, {25.0, 21150}, {21.0, 21150}};
    for (const Case& c : cases) {
        Entity& p = player();
        // Nonzero starting values show that points are overwritten while attackLevel and hp keep
        // what they had.
        p.icePoints = 777;
        p.attackLevel = 7;
        setIceLevel(&p, c.level);
        EXPECT_EQ(p.icePoints, c.points) << c.level;
        EXPECT_EQ(p.attackLevel, 7) << c.level;
        EXPECT_EQ(p.hp, 12000);
        EXPECT_EQ(p.maxHp, 12000);
    }
    EXPECT_TRUE(SoundsOf(StrCode("ice-level-up")).empty());
    EXPECT_TRUE(Particles("ap_dorena_powerup_describe_particle").empty());
}

TEST_F(IceCharacterTest, SetLevelIsTheInverseOfTheLevelUpToAPoint) {
    // A step of 0.37 lands between thresholds. Converting back never rises above the requested
    // level and stays within 0.002 of it, so the stored points round down.
    for (double level = 1.0; level <= 21.0; level += 0.37) {
        setIceLevel(&player(), level);
        const double back = iceLevelOfPoints(player().icePoints);
        EXPECT_LE(back, level + 1e-9) << level;
        EXPECT_GT(back, level - 0.002) << level;
    }
}

TEST_F(IceCharacterTest, OtherCharactersAreLeftAlone) {
    for (int type : {kCharacterFirst, kCharacterFlower}) {
        // After the reset, the character type is switched away from ice, and then every ice call
        // must leave all state, sounds and particles untouched.
        SetUp();
        game().setCharacterType(type);
        Entity& p = player();
        p.chargeCounter = 5000;
        p.icePoints = 4600;
        p.attackLevel = 3;
        addIceCharge(&p, false, 50.0);
        addIcePoints(&p, 100);
        setIceLevel(&p, 10.0);
        EXPECT_EQ(p.chargeCounter, 5000) << type;
        EXPECT_EQ(p.icePoints, 4600) << type;
        EXPECT_EQ(p.attackLevel, 3) << type;
        EXPECT_EQ(p.maxHp, 12000) << type;
        EXPECT_TRUE(SoundControl::GetInstance().requestQueue.empty()) << type;
        EXPECT_TRUE(Particles("ap_character_attention_particle").empty()) << type;
    }
}

TEST_F(IceCharacterTest, ChargeValueFollowsTheCurveUnderTheLevelsCap) {
    struct Case {
        int32_t counter;
        double level;
        double value;
    };
    // The counter is in thousandths of a point. The cases fit a value equal to the points up to
    // 100 and half the excess above that: 150,000 gives 125 and 200,000 gives 150. The level then
    // caps the value: 100 at level 1, 120 at 3 and 8.99, and at least 150 from 9. Counters of
    // 99,999,000 or more read 999 at any level, and negative counters read 0.
    const Case cases[] = {
        {150'000, 1.0, 100.0},  {150'000, 9.0, 125.0},   {150'000, 15.0, 125.0},  {150'000, 3.0, 120.0},
        {50'000, 1.0, 50.0},    {300'000, 21.0, 200.0},  {200'000, 8.99, 120.0},  {200'000, 9.0, 150.0},
        {9'999'000, 21.0, 200.0}, {99'999'000, 1.0, 999.0}, {100'000'000, 1.0, 999.0}, {-4000, 21.0, 0.0},
    };
    for (const Case& c : cases) {
        Entity& p = player();
        p.chargeCounter = c.counter;
        setIceLevel(&p, c.level);
        EXPECT_DOUBLE_EQ(iceChargeValue(&p), c.value) << c.counter << " at level " << c.level;
    }
    EXPECT_EQ(iceChargeValue(nullptr), 0.0);
}

TEST_F(IceCharacterTest, ChargeStopsAtItsCeilingAndBigAmountsMakeItUnlimited) {
    Entity& p = player();
    // Amounts are scaled by 1000, so +5.0 would reach 10,003,500, but the counter stops at
    // 9,999,000. Once there, neither gains nor losses move it.
    p.chargeCounter = 9'998'500;
    addIceCharge(&p, true, 5.0);
    EXPECT_EQ(p.chargeCounter, 9'999'000);
    addIceCharge(&p, true, 5.0);
    EXPECT_EQ(p.chargeCounter, 9'999'000);
    addIceCharge(&p, true, -5.0);
    EXPECT_EQ(p.chargeCounter, 9'999'000) << "a counter at the ceiling no longer changes";

    p.chargeCounter = 0;
    // An amount of 10,000 is large enough to set the unlimited value instead of being added.
    addIceCharge(&p, true, 10'000.0);
    EXPECT_EQ(p.chargeCounter, kIceChargeUnlimited);
    EXPECT_DOUBLE_EQ(iceChargeValue(&p), 999.0);

    p.chargeCounter = 1000;
    // 1000 - 3500 = -2500; the counter stays negative, and its value reads 0.
    addIceCharge(&p, true, -3.5);
    EXPECT_EQ(p.chargeCounter, -2500) << "losses have no floor";
    EXPECT_DOUBLE_EQ(iceChargeValue(&p), 0.0);
    // A loss of -1e9 saturates at the int32 minimum instead of wrapping around.
    addIceCharge(&p, true, -1e9);
    EXPECT_EQ(p.chargeCounter, INT32_MIN) << "an enormous loss stops at the counter's range";
}

TEST_F(IceCharacterTest, AnArmedFreezeScalesEveryChangeOnce) {
    // Two detonators still apply the 0.4 factor only once: 20,000 x 0.4 = 8000 points, or
    // 8,000,000 units. Then -10 x 0.4 = -4 points, or -4000 units.
    ArmFreeze();
    ArmFreeze();
    Entity& p = player();
    addIceCharge(&p, true, 20'000.0);
    EXPECT_EQ(p.chargeCounter, 8'000'000) << "20,000 x 0.4 is not above 9999: not unlimited";
    addIceCharge(&p, true, -10.0);
    EXPECT_EQ(p.chargeCounter, 7'996'000);

    SetUp();
    Entity* spent = ArmFreeze();
    // With its flags cleared, the detonator no longer counts, so the next gain is unscaled: 10 x
    // 1000 = 10,000.
    spent->flags = 0;
    addIceCharge(&player(), true, 10.0);
    EXPECT_EQ(player().chargeCounter, 10'000) << "a freed detonator arms nothing";
}

TEST_F(IceCharacterTest, ChargeMilestonesPlayOnceEach) {
    struct Effect {
        int size, colour, alpha;
    };
    struct Case {
        int32_t from;   // charge points before
        double amount;  // one gain
        bool sound;
        std::vector<Effect> effects;
        size_t floorParticles;
    };
    // Milestones sit at 30, 60 and 90 points. A milestone is reached only when a gain crosses it
    // from below, so starting exactly at 30 reaches nothing, and losses reach nothing. The sound
    // plays only when 30 is crossed. When a single gain crosses several milestones, the table
    // expects the effect for 30 plus only the highest one above it: 0 + 95 gives the 30 and 90
    // effects. Floor particles add up per effect shown, with 3 for 30, 4 for 60 and 6 for 90: 3 +
    // 6 = 9 and 3 + 4 = 7.
    const Case cases[] = {
        {0, 95.0, true, {{400, 0x01FFFFFF, 255}, {330, 0x018866FF, 180}}, 9},  // 30 and 90, not 60
        {0, 35.0, true, {{400, 0x01FFFFFF, 255}}, 3},
        {0, 65.0, true, {{400, 0x01FFFFFF, 255}, {330, 0x0100FFFF, 180}}, 7},
        {40'000, 25.0, false, {{330, 0x0100FFFF, 180}}, 4},
        {50'000, 45.0, false, {{330, 0x018866FF, 180}}, 6},
        {30'000, 10.0, false, {}, 0},  // starts at 30: nothing is reached
        {95'000, -80.0, false, {}, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        Entity& p = player();
        p.chargeCounter = c.from;
        addIceCharge(&p, false, c.amount);
        const auto sounds = SoundsOf(StrCode("ice-charge-ready"));
        ASSERT_EQ(sounds.size(), c.sound ? 1u : 0u) << c.from << " + " << c.amount;
        if (c.sound) {
            EXPECT_DOUBLE_EQ(sounds[0].volume, 0.66);
            EXPECT_DOUBLE_EQ(sounds[0].playRate, 2.0);
        }
        const auto attention = Particles("ap_character_attention_particle");
        ASSERT_EQ(attention.size(), c.effects.size()) << c.from << " + " << c.amount;
        for (size_t i = 0; i < attention.size(); ++i) {
            const Entity& a = *attention[i];
            EXPECT_EQ(a.animWork[1], c.effects[i].size) << i;
            EXPECT_EQ(a.animWork[2], c.effects[i].colour) << i;
            EXPECT_EQ(a.animWork[3], c.effects[i].alpha) << i;
            // Attention particles take the player's kind and position.
            EXPECT_EQ(a.kind, StrCode("dorena")) << "drawn with the player's sprite group";
            EXPECT_EQ(a.x, 1);
            EXPECT_EQ(a.y, -1);
        }
        const auto floor = Particles("ap_frozen_floor_particle");
        EXPECT_EQ(floor.size(), c.floorParticles) << c.from << " + " << c.amount;
        for (const Entity* f : floor) {
            EXPECT_EQ(f->x, 1);
            EXPECT_EQ(f->y, -1);
        }
    }
}

TEST_F(IceCharacterTest, SilentChargeShowsNothing) {
    // The silent flag still adds the full 95,000, crossing all three milestones, but produces no
    // sound or particle.
    addIceCharge(&player(), true, 95.0);
    EXPECT_EQ(player().chargeCounter, 95'000);
    EXPECT_TRUE(SoundControl::GetInstance().requestQueue.empty());
    EXPECT_TRUE(Particles("ap_character_attention_particle").empty());
    EXPECT_TRUE(Particles("ap_frozen_floor_particle").empty());
}

TEST_F(IceCharacterTest, RisingAWholeLevelSetsTheAttackLevelAndGrantsTheLevelSixBonus) {
    Entity& p = player();
    // Level 6 starts at 4650, so +100 crosses it. The attack level becomes 6 / 2 + 5 = 8, and
    // maxHp and hp both gain the normal-difficulty bonus of 4000.
    p.icePoints = 4600;  // level 5.95
    p.attackLevel = 7;
    addIcePoints(&p, 100);
    EXPECT_EQ(p.icePoints, 4700);
    EXPECT_EQ(p.attackLevel, 8);
    EXPECT_EQ(p.hp, 16000);
    EXPECT_EQ(p.maxHp, 16000);
    const auto sounds = SoundsOf(StrCode("ice-level-up"));
    // A single rise requests two level-up sounds, at play rates 1.0 and then 1.75.
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_DOUBLE_EQ(sounds[0].volume, 0.7);
    EXPECT_DOUBLE_EQ(sounds[0].playRate, 1.0);
    EXPECT_DOUBLE_EQ(sounds[1].volume, 0.7);
    EXPECT_DOUBLE_EQ(sounds[1].playRate, 1.75);
    const auto notices = Particles("ap_dorena_powerup_describe_particle");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0]->x, 1);
    EXPECT_EQ(notices[0]->y, -1);
}

TEST_F(IceCharacterTest, FallingAWholeLevelTakesNothingBack) {
    Entity& p = player();
    p.icePoints = 17600;  // level 18.04
    p.attackLevel = 14;
    // 17400 points is level 17, so the attack level becomes 17 / 2 + 5 = 13. Falling removes no hp
    // and requests nothing.
    addIcePoints(&p, -200);
    EXPECT_EQ(p.attackLevel, 13);
    EXPECT_EQ(p.hp, 12000);
    EXPECT_EQ(p.maxHp, 12000);
    EXPECT_TRUE(SoundControl::GetInstance().requestQueue.empty());
    EXPECT_TRUE(Particles("ap_dorena_powerup_describe_particle").empty());

    // Points clamp at 0, which is level 1, so the attack level becomes 1 / 2 + 5 = 5.
    addIcePoints(&p, -1'000'000);
    EXPECT_EQ(p.icePoints, 0) << "ice points never fall below 0";
    EXPECT_EQ(p.attackLevel, 5);

    addIcePoints(&p, 0);
    EXPECT_EQ(p.attackLevel, 5);
}

TEST_F(IceCharacterTest, PointsWithinOneLevelChangeNothingElse) {
    Entity& p = player();
    // 4000 and 4100 both lie inside level 5 (3700 to 4650). The deliberately odd 99 shows that
    // attackLevel is rewritten only when the whole level changes.
    p.icePoints = 4000;
    p.attackLevel = 99;
    addIcePoints(&p, 100);
    EXPECT_EQ(p.icePoints, 4100);
    EXPECT_EQ(p.attackLevel, 99);
    EXPECT_TRUE(SoundControl::GetInstance().requestQueue.empty());
}

TEST_F(IceCharacterTest, LevelBonusesFollowThePlayersOwnDifficulty) {
    struct Case {
        int difficulty;
        int bonus;
    };
    // The bonus is indexed by the player's difficulty: 5000, 4000, 3000, 2000, and 2000 again for
    // index 4.
    const Case cases[] = {{0, 5000}, {1, 4000}, {2, 3000}, {3, 2000}, {4, 2000}};
    for (const Case& c : cases) {
        SetUp();
        // The game's difficulty differs: the player's copy counts.
        game().difficulty = c.difficulty == 0 ? kDifficultyNightmare : kDifficultyEasy;
        Entity& p = player();
        p.difficulty = c.difficulty;
        // 18,750 points crosses both bonus levels, 6 and 18, so the bonus is added twice in a
        // single call.
        addIcePoints(&p, 18'750);  // level 1 to 19: over 6 and 18 in one call
        EXPECT_EQ(p.maxHp, 12000 + 2 * c.bonus) << c.difficulty;
        EXPECT_EQ(p.hp, 12000 + 2 * c.bonus) << c.difficulty;
        EXPECT_EQ(p.attackLevel, 19 / 2 + 5);
        EXPECT_EQ(SoundsOf(StrCode("ice-level-up")).size(), 2u) << "one rise, however many levels";

        // 750 points is back at level 1.83; adding 4000 reaches 4750, past the level-6 threshold
        // of 4650.
        addIcePoints(&p, -18'000);  // back below 6
        addIcePoints(&p, 4'000);    // over 6 again
        EXPECT_EQ(p.maxHp, 12000 + 3 * c.bonus) << "rising over 6 again grants the bonus again";
    }
}

// ---- the pre-turn hook ----

int32_t gItemResult = 0;
int gItemCalls = 0;
int gReleaseCalls = 0;
int32_t gDaggerSeenByRelease = 0;

// Returns the configured result, which the hook reads as mark bits for the used and refused marks.
int32_t mpItem_iceSpy(Entity*, Entity*) {
    ++gItemCalls;
    return gItemResult;
}

// Records the dagger slot as it stands during the call, which shows the hook calls the release
// before clearing the slot.
int32_t mpItem_releaseSpy(Entity* player, Entity*) {
    ++gReleaseCalls;
    gDaggerSeenByRelease = player->moveWork[kPendingDagger];
    return 0;
}

class IcePreTurnTest : public IceCharacterTest {
protected:
    void SetUp() override {
        IceCharacterTest::SetUp();
        gItemResult = 0;
        gItemCalls = 0;
        gReleaseCalls = 0;
        gDaggerSeenByRelease = 0;
        // The spy named mpItem_iceSpy matches the held item set below. The second spy takes the
        // release pattern's name, so the hook's dagger throw reaches it.
        const PatternEntry items[] = {
            PatternEntry::Item("mpItem_iceSpy", "", mpItem_iceSpy),
            PatternEntry::Item("mpItem_dorenaIceDagger_2", "", mpItem_releaseSpy),
            PatternEntry::End(),
        };
        PatternRegistry::GetInstance().addItemPatterns(items);
        game().turnLimit = 1000;
        game().currentTurn = 1;
        player().heldItem.set(StrCode("iceSpy"));
    }
    void TearDown() override {
        // The dagger release goes back to the ice items' own row.
        registerItemPatterns();
        IceCharacterTest::TearDown();
    }
};

TEST_F(IcePreTurnTest, PassiveChargeByDifficulty) {
    struct Case {
        int difficulty;
        std::vector<int32_t> counters;  // after each turn, from empty
    };
    // Counters are after each turn. Every difficulty gets the 750 base. Easy and Normal add a term
    // that depends on the charge already held, so only their first turn is fixed here.
    const Case cases[] = {
        {kDifficultyHard, {750, 1500, 2250}},
        {kDifficultyNightmare, {750, 1500}},
        {kDifficultyEasy, {2970}},   // 0.75, then 2.25 - 2 x 0.75 / 50 = 2.22
        {kDifficultyNormal, {1237}}, // 0.75, then 0.5 - 0.5 x 0.75 / 30 = 0.4875
    };
    for (const Case& c : cases) {
        SetUp();
        player().difficulty = c.difficulty;
        game().difficulty = kDifficultyHard;  // the player's copy counts
        for (int32_t expected : c.counters) {
            EXPECT_EQ(mp_player_dorena_pre(&player()), 0);
            EXPECT_EQ(player().chargeCounter, expected) << c.difficulty;
        }
    }
}

TEST_F(IcePreTurnTest, EasyTermFadesOutAtFifty) {
    player().difficulty = kDifficultyEasy;
    player().chargeCounter = 60'000;
    mp_player_dorena_pre(&player());
    // At 60 points, Easy's extra term has shrunk to 0.25 (250 units) on top of the base.
    EXPECT_EQ(player().chargeCounter, 60'000 + 750 + 250);
}

TEST_F(IcePreTurnTest, NothingAfterTheLastBossPhaseOrWhileDying) {
    for (bool dying : {false, true}) {
        SetUp();
        if (dying) {
            // The dying flag, or section state 5, stops charge gain, the item runner and the marks
            // alike.
            player().flags |= kEntityDying;
        } else {
            game().sectionState = 5;
        }
        player().inputBits = kInputItem;
        mp_player_dorena_pre(&player());
        EXPECT_EQ(player().chargeCounter, 0) << dying;
        EXPECT_EQ(gItemCalls, 0) << dying;
        EXPECT_EQ(player().moveWork[kRefusedMark], 0) << dying;
    }
    SetUp();
    game().sectionState = 4;
    mp_player_dorena_pre(&player());
    EXPECT_GT(player().chargeCounter, 0) << "section state 4 still plays";
}

TEST_F(IcePreTurnTest, ItemInputRunsTheRunnerAndHoldsAFreshMarkForAWholeTurn) {
    struct Case {
        uint32_t input;
        int32_t result;
        int32_t usedBefore, refusedBefore;
        int calls;
        int32_t used, refused;
    };
    // Result bit 1 sets the used mark to 2, bit 2 sets the refused mark to 2, and 7 sets both. A
    // mark that is already up keeps the runner's value. Any input other than the item input skips
    // the runner.
    const Case cases[] = {
        {kInputItem, 1, 0, 0, 1, 2, 0},  // fresh used mark
        {kInputItem, 2, 0, 0, 1, 0, 2},  // fresh refused mark
        {kInputItem, 7, 0, 0, 1, 2, 2},
        {kInputItem, 1, 1, 0, 1, 1, 0},  // a mark that was already up stays as the runner left it
        {kInputCharge, 1, 0, 0, 0, 0, 0},
        {kInputUp, 1, 0, 0, 0, 0, 0},
        {0, 1, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        gItemResult = c.result;
        player().inputBits = c.input;
        player().moveWork[kUsedMark] = c.usedBefore;
        player().moveWork[kRefusedMark] = c.refusedBefore;
        mp_player_dorena_pre(&player());
        EXPECT_EQ(gItemCalls, c.calls) << c.input << "/" << c.result;
        EXPECT_EQ(player().moveWork[kUsedMark], c.used) << c.input << "/" << c.result;
        EXPECT_EQ(player().moveWork[kRefusedMark], c.refused) << c.input << "/" << c.result;
    }
}

TEST_F(IcePreTurnTest, PendingDaggerIsThrownOrDiscarded) {
    struct Case {
        uint32_t input;
        bool thrown;
    };
    // Every input except charge or item throws the dagger, including no input and the raw value
    // 10. Charge and item discard it instead. In every case the slot ends at 0.
    const Case cases[] = {
        {kInputLeft, true}, {kInputDown, true}, {10, true}, {0, true},
        {kInputCharge, false}, {kInputItem, false},
    };
    for (const Case& c : cases) {
        SetUp();
        gItemResult = 1;
        Entity* dagger = createProjectile();
        const auto handle = static_cast<int32_t>(dagger->handle);
        player().moveWork[kPendingDagger] = handle;
        player().inputBits = c.input;
        mp_player_dorena_pre(&player());
        EXPECT_EQ(player().moveWork[kPendingDagger], 0) << c.input;
        EXPECT_EQ(gReleaseCalls, c.thrown ? 1 : 0) << c.input;
        if (c.thrown) {
            EXPECT_EQ(gDaggerSeenByRelease, handle) << "the release finds the dagger by the player's handle";
        } else {
            EXPECT_FALSE(dagger->isLive()) << c.input << ": a refused throw removes the dagger";
        }
        if (c.input == kInputCharge) {
            // A charge input that discards the dagger also raises the refused mark.
            EXPECT_EQ(player().moveWork[kRefusedMark], 2);
        }
    }
}

TEST_F(IcePreTurnTest, DaggerIsSettledEvenAfterTheLastBossPhase) {
    // Section state 99 stops charge gain, yet the waiting dagger is still released. The handle
    // 12345 need not name any live entity.
    game().sectionState = 99;
    player().moveWork[kPendingDagger] = 12345;
    player().inputBits = kInputRight;
    mp_player_dorena_pre(&player());
    EXPECT_EQ(gReleaseCalls, 1);
    EXPECT_EQ(player().moveWork[kPendingDagger], 0);
    EXPECT_EQ(player().chargeCounter, 0);
}

TEST_F(IcePreTurnTest, AResolvedTurnRunsTheHookOnTheLivePlayer) {
    // A full turn runs the movement pattern and the hook. Only the base 750 is gained, because the
    // player's difficulty is Hard, and the used mark set to 2 has been counted down to 1.
    registerCommonPatterns();
    game().difficulty = kDifficultyLunatic;  // no charge for taking hits
    Entity& p = player();
    p.difficulty = kDifficultyHard;
    p.movementKey = StrCode("mp_player");
    p.preTurnKey = StrCode("mp_player_dorena_pre");
    p.inputBits = kInputItem;
    gItemResult = 1;
    game().resolveTurn(1, 0, false);
    EXPECT_EQ(gItemCalls, 1) << "the graze preview's turn has no item input";
    EXPECT_EQ(p.moveWork[kUsedMark], 1) << "the turn control counts the hook's fresh mark down to one turn";
    EXPECT_EQ(p.chargeCounter, 750);
}

}  // namespace
