/*
 * Tests playerTurn, the per-turn player step, with the attack resolver replaced by a lambda. The
 * lambda records each call's arguments and answers from a scripted list. Turn repeats what turn
 * resolution does first: it copies position, power and ice points into the prev fields, sets the
 * input bits and clears the per-turn penalty and miss flags. Tests then read the player's moveWork
 * slots (combo, charge state, blocked turns, marks, graze idle count) together with the recorded
 * calls, sounds and particles. A charged attack takes two Turn calls in order, the charge turn
 * first.
 */
#include "game/player/player_control.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/random_generators.h"
#include "game/player/attack_resolution.h"
#include "game/player/held_item_runner.h"
#include "game/world/entities/entity_pools.h"
#include "tests/support/world_fixture.h"

namespace {

// One recorded attack call, fields in argument order.
struct AttackCall {
    int32_t direction, combo, kind, reach, row, extraLevel;
    double multiplier;
};

// The turn control with its attacks recorded: each call answers the next of
// `answers` (0 once they run out).
class PlayerControlTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // turnLimit is set to the largest int32 value, and the turn starts at 20.
        game().turnLimit = 0x7FFFFFFF;
        game().currentTurn = 20;
        Entity& p = player();
        p.flags = kEntityLive;
        p.x = p.y = 0;
    }

    Entity& player() { return live().player; }

    // One turn on `bits`, the turn start copies taken first as turn
    // resolution does.
    void Turn(uint32_t bits) {
        Entity& p = player();
        p.prevX = p.x;
        p.prevY = p.y;
        p.prevPower = p.power;
        p.prevIcePoints = p.icePoints;
        p.inputBits = bits;
        game().penaltyAppliedThisTurn = 0;
        game().missedThisTurn = 0;
        // Clears calls and the answer cursor on every turn, so calls holds only this turn's
        // attacks. answers is replayed from its start each turn until a test replaces it.
        calls.clear();
        next = 0;
        // The step must return 0 on every turn these tests drive.
        ASSERT_EQ(
            playerTurn(&p,
                       [this](int32_t direction, int32_t combo, int32_t kind, int32_t reach, int32_t row,
                              int32_t extraLevel, double multiplier) {
                           calls.push_back({direction, combo, kind, reach, row, extraLevel, multiplier});
                           // A nonzero answer is a hit; 0 means the attack hit nothing.
                           return next < answers.size() ? answers[next++] : 0;
                       }),
            0);
    }

    // A charge turn, then `bits` on the charged turn.
    void Charged(uint32_t bits) {
        Turn(kInputCharge);
        Turn(bits);
    }

    // Counts live particles with the given animation key.
    int CountParticles(const char* key) {
        int n = 0;
        for (const Entity& e : live().particles)
            if (e.isLive() && e.animationKey == StrCode(key)) ++n;
        return n;
    }

    std::vector<AttackCall> calls;
    std::vector<int32_t> answers;
    size_t next = 0;
};

TEST_F(PlayerControlTest, MovesOneCellAndAttacksOnlyOnPurelyHorizontalMoves) {
    struct Case {
        uint32_t bits;
        int x, y;      // start
        int toX, toY;  // after the move
        int side;      // the attack's direction; 0 none
    };
    // Bits 1, 2, 4 and 8 move left, right, up and down. Combined bits move diagonally and never
    // attack. At x = -2, left stays put yet still attacks left. At (2, 2) right+down goes nowhere,
    // and at (2, 0) right+up only rises to y = -1.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},  {1, 0, 0, -1, 0, -1}, {2, 0, 0, 1, 0, 1},  {4, 0, 0, 0, -1, 0},
        {8, 0, 0, 0, 1, 0},  {5, 0, 0, -1, -1, 0}, {10, 0, 0, 1, 1, 0}, {1, -2, 0, -2, 0, -1},
        {10, 2, 2, 2, 2, 0}, {6, 2, 0, 2, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        Entity& p = player();
        p.x = c.x;
        p.y = c.y;
        // Every attack in this table answers a hit.
        answers = {1};
        Turn(c.bits);
        EXPECT_EQ(p.x, c.toX);
        EXPECT_EQ(p.y, c.toY);
        ASSERT_EQ(calls.size(), c.side != 0 ? 1u : 0u);
        // The attack-side slot holds the attack's direction, or 0 when none was made.
        EXPECT_EQ(p.moveWork[kPlayerAttackSide], c.side);
        if (c.side == 0) continue;
        const AttackCall& a = calls[0];
        EXPECT_EQ(a.direction, c.side);
        // A plain attack has reach 0, stays on the player's own row, uses extra level 0 and
        // multiplier 1.0.
        EXPECT_EQ(a.kind, kAttackPlain);
        EXPECT_EQ(a.reach, 0);
        EXPECT_EQ(a.row, kAttackOwnRow);
        EXPECT_EQ(a.extraLevel, 0);
        EXPECT_DOUBLE_EQ(a.multiplier, 1.0);
    }
    // With the right extent raised to 4, a move from 2 reaches 3, so the edge comes from the game
    // object.
    game().fieldExtentRight = 4;
    player().x = 2;
    Turn(kInputRight);
    EXPECT_EQ(player().x, 3) << "the area follows the game object's extents";
}

// At x = 2 a right input cannot move the player. A hit there gives combo 1, no blocked turn and no
// recorded move bits. A miss shows no attack, breaks the combo, counts a blocked turn and records
// the right bit.
TEST_F(PlayerControlTest, RightAtTheEdgeAttacksAndCountsABlockedTurnOnlyWhenNothingWasHit) {
    Entity& p = player();
    p.x = 2;
    answers = {1};
    Turn(kInputRight);
    EXPECT_EQ(p.x, 2);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, kAttackPlain);
    EXPECT_EQ(p.moveWork[kPlayerAttackSide], 1);
    EXPECT_EQ(p.moveWork[kPlayerCombo], 1);
    EXPECT_EQ(p.moveWork[kPlayerBlockedTurns], 0);
    EXPECT_EQ(p.moveWork[kPlayerMoveBits], 0);

    answers = {};
    Turn(kInputRight);
    EXPECT_EQ(p.moveWork[kPlayerAttackSide], 0) << "a miss shows no attack";
    EXPECT_EQ(p.moveWork[kPlayerCombo], 0);
    EXPECT_EQ(p.moveWork[kPlayerBlockedTurns], 1);
    EXPECT_EQ(p.moveWork[kPlayerMoveBits], static_cast<int>(kInputRight));
    Turn(kInputRight);
    EXPECT_EQ(p.moveWork[kPlayerBlockedTurns], 2);
    Turn(kInputLeft);
    EXPECT_EQ(p.moveWork[kPlayerBlockedTurns], 0) << "a move that changes the cell ends the count";
}

// Each hit raises the combo by one, and the attack receives the combo as it stood before. An up
// move makes no attack and resets the combo to 0.
TEST_F(PlayerControlTest, TheComboGrowsWithHitsAndBreaksOnAMissAnIdleTurnOrTheHitTimer) {
    Entity& p = player();
    answers = {1};
    Turn(kInputRight);
    answers = {1};
    Turn(kInputLeft);
    EXPECT_EQ(p.moveWork[kPlayerCombo], 2);
    answers = {1};
    Turn(kInputRight);
    EXPECT_EQ(calls[0].combo, 2) << "the combo before the attack is passed";
    EXPECT_EQ(p.moveWork[kPlayerCombo], 3);
    Turn(kInputUp);
    EXPECT_EQ(p.moveWork[kPlayerCombo], 0);

    p.moveWork[kPlayerCombo] = 5;
    // A running hit timer breaks the combo: the attack receives 0 instead of 5, and a hit leaves
    // it at 1.
    p.hitTimer = 2;
    answers = {1};
    Turn(kInputLeft);
    EXPECT_EQ(calls[0].combo, 0);
    EXPECT_EQ(p.moveWork[kPlayerCombo], 1);
}

// The charge turn sets kChargeReady and spawns 16 charge particles without moving. The next turn,
// from (1, 1), right+up moves two cells: x is clamped at 2 while y reaches -1. No attack is made,
// and the charge is cleared.
TEST_F(PlayerControlTest, AChargeLastsOneTurnAndMovesTwoCellsWithoutAttackingOnADiagonal) {
    Entity& p = player();
    Turn(kInputCharge);
    EXPECT_EQ(p.moveWork[kPlayerChargeState], kChargeReady);
    EXPECT_EQ(CountParticles("ap_charge_particle"), 16);
    EXPECT_EQ(p.x, 0);

    p.x = 1;
    p.y = 1;
    Turn(kInputRight | kInputUp);
    EXPECT_EQ(p.x, 2) << "clamped at the edge";
    EXPECT_EQ(p.y, -1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(p.moveWork[kPlayerChargeState], kChargeNone);

    Turn(kInputLeft);
    EXPECT_EQ(p.x, 1) << "the charge is spent: one cell again";
}

// Charging while already charged costs 3 power (40 to 37) and halves graze points (100 to 50). It
// sets a double-charge mark and drops the charge, so the next right input is a plain one-cell move
// with a plain attack.
TEST_F(PlayerControlTest, ASecondChargeIsPenalisedAndLosesTheCharge) {
    Entity& p = player();
    p.power = 40;
    p.grazePoints = 100;
    Turn(kInputCharge);
    Turn(kInputCharge);
    EXPECT_EQ(p.moveWork[kPlayerDoubleCharge], 1);
    EXPECT_EQ(p.moveWork[kPlayerChargeState], kChargeNone);
    EXPECT_EQ(p.power, 37);
    EXPECT_EQ(p.grazePoints, 50);
    Turn(kInputRight);
    EXPECT_EQ(p.moveWork[kPlayerDoubleCharge], 0) << "the mark lives one turn";
    EXPECT_EQ(p.x, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, kAttackPlain);
}

TEST_F(PlayerControlTest, TheGloveChargesWithItsSoundAndStrikesAtTwoAndAHalf) {
    // The glove's charged strike shows one of two attack values; each pass scripts the generator
    // so the other value appears.
    for (int shown : {kGloveAttackShownA, kGloveAttackShownB}) {
        SCOPED_TRACE(shown);
        WorldFixture::SetUp();
        Entity& p = player();
        p.flags = kEntityLive;
        p.heldItem.code = StrCode("glove");
        Turn(kInputCharge);
        EXPECT_EQ(p.moveWork[kPlayerChargeState], kChargeGloveReady);
        ASSERT_EQ(SoundsOf(StrCode("glove-charge")).size(), 1u);
        // Scripts the next random value as the offset of `shown` from kGloveAttackShownA, which
        // picks the shown attack.
        RNG_dxlib::GetInstance().ScriptForTesting(1, {static_cast<uint32_t>(shown - kGloveAttackShownA)});
        answers = {1};
        Turn(kInputRight);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].kind, kAttackGlove);
        EXPECT_DOUBLE_EQ(calls[0].multiplier, 2.5);
        EXPECT_EQ(p.moveWork[kPlayerAttackShown], shown);
    }
}

// With sectionState 5, charge and item inputs do nothing. With sectionState 4, an item input on an
// empty slot is refused and the player does not move. For the ice character, an item input never
// sets the refusal mark.
TEST_F(PlayerControlTest, AfterTheSectionItemAndChargeDoNothing) {
    Entity& p = player();
    game().sectionState = 5;
    Turn(kInputCharge);
    EXPECT_EQ(p.moveWork[kPlayerChargeState], kChargeNone);
    EXPECT_EQ(CountParticles("ap_charge_particle"), 0);
    Turn(kInputItem);
    EXPECT_EQ(p.moveWork[kPlayerItemRefused], 0);
    EXPECT_TRUE(SoundsOf(StrCode(kItemRefusalSound)).empty());

    game().sectionState = 4;
    Turn(kInputItem);
    EXPECT_EQ(p.moveWork[kPlayerItemRefused], 1) << "an empty slot is refused while the section runs";
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);

    WorldFixture::SetUp();
    game().setCharacterType(kCharacterIce);
    live().player.flags = kEntityLive;
    Turn(kInputItem);
    EXPECT_EQ(player().moveWork[kPlayerItemRefused], 0) << "the ice character uses its item before the turn";
}

// Marks count down by one each turn (1 to 0, 3 to 2), and a negative mark goes straight to 0.
TEST_F(PlayerControlTest, TheMarksCountDownToZero) {
    Entity& p = player();
    p.moveWork[kPlayerItemRefused] = 1;
    p.moveWork[kPlayerItemUsed] = 3;
    p.moveWork[kPlayerDoubleCharge] = -4;
    Turn(kInputUp);
    EXPECT_EQ(p.moveWork[kPlayerItemRefused], 0);
    EXPECT_EQ(p.moveWork[kPlayerItemUsed], 2);
    EXPECT_EQ(p.moveWork[kPlayerDoubleCharge], 0);
}

// One charge attack case: the player's charge type, level and gauge, then what each recorded call
// should carry and the gauge after a hit.
struct ChargeCase {
    const char* name;
    int32_t type, level, gauge;
    int32_t kind, calls, firstRow, reach, extra;
    double factor;
    int32_t gaugeAfterHit;
};

TEST_F(PlayerControlTest, ChargeAttacksFollowTheirTypeAndLevelAndPayTheGaugeWhenTheyHit) {
    // Worked rows: wide 1 makes 3 strikes on rows -1 to 1 at 0.9 and pays 6 (11 to 5). Wide 7
    // makes 7 strikes on rows -3 to 3, with extra level 2, and pays 5. The spear makes one strike
    // whose reach grows with level (1, 2, 7). The multi makes 3 or 5 strikes with successive
    // kinds. Higher levels pay less: spear 1 pays 5, spear 6 pays 5 from 9, multi 9 pays 4.
    const ChargeCase cases[] = {
        {"wide 1", kChargeWide, 1, 11, kAttackWide, 3, -1, 0, 0, 0.9, 5},
        {"wide 4", kChargeWide, 4, 11, kAttackWide, 5, -2, 0, 0, 1.2, 5},
        {"wide 7", kChargeWide, 7, 9, kAttackWide, 7, -3, 0, 2, 1.2, 4},
        {"spear 1", kChargeSpear, 1, 6, kAttackSpear, 1, kAttackOwnRow, 1, 0, 1.5, 1},
        {"spear 3", kChargeSpear, 3, 7, kAttackSpear, 1, kAttackOwnRow, 2, 0, 2.0, 2},
        {"spear 6", kChargeSpear, 6, 9, kAttackSpear, 1, kAttackOwnRow, 7, 1, 2.5, 4},
        {"multi 2", kChargeMulti, 2, 11, kAttackMulti, 3, kAttackOwnRow, 0, 0, 0.6, 5},
        {"multi 9", kChargeMulti, 9, 5, kAttackMulti, 5, kAttackOwnRow, 0, 0, 0.5, 1},
    };
    for (const ChargeCase& c : cases) {
        SCOPED_TRACE(c.name);
        WorldFixture::SetUp();
        Entity& p = player();
        p.flags = kEntityLive;
        p.chargeType = c.type;
        p.wideLevel = p.spearLevel = p.multiLevel = c.level;
        p.chargeGauge = c.gauge - 1;  // the charge turn adds one
        Turn(kInputCharge);
        ASSERT_EQ(p.chargeGauge, c.gauge);
        // Every strike answers a hit.
        answers.assign(c.calls, 1);
        Turn(kInputRight);
        ASSERT_EQ(calls.size(), static_cast<size_t>(c.calls));
        for (int i = 0; i < c.calls; ++i) {
            const AttackCall& a = calls[i];
            // Multi strikes take kinds kAttackMulti + i, and wide strikes take rows firstRow + i;
            // the others keep one kind and the own row.
            EXPECT_EQ(a.kind, c.kind == kAttackMulti ? kAttackMulti + i : c.kind);
            EXPECT_EQ(a.row, c.firstRow == kAttackOwnRow ? kAttackOwnRow : c.firstRow + i);
            EXPECT_EQ(a.reach, c.reach);
            EXPECT_EQ(a.extraLevel, c.extra);
            EXPECT_DOUBLE_EQ(a.multiplier, c.factor);
        }
        EXPECT_EQ(p.chargeGauge, c.gaugeAfterHit) << "paid, and no growth on the turn";
        // prevChargeGauge keeps the gauge from before the attack paid.
        EXPECT_EQ(p.prevChargeGauge, c.gauge);
        EXPECT_EQ(p.moveWork[kPlayerAttackShown], c.type);
        EXPECT_EQ(p.moveWork[kPlayerCombo], c.kind == kAttackMulti ? c.calls : 1)
            << "the multi counts its hitting strikes, the others one";
    }
}

// A wide charge still makes its 3 strikes, but because none hit, the gauge keeps the 11 it had
// after the charge turn and no attack is shown.
TEST_F(PlayerControlTest, AChargeAttackThatHitsNothingKeepsTheGaugeAsItWas) {
    Entity& p = player();
    p.chargeType = kChargeWide;
    p.chargeGauge = 10;
    Turn(kInputCharge);
    Turn(kInputLeft);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(p.chargeGauge, 11);
    EXPECT_EQ(p.moveWork[kPlayerAttackShown], kNoAttackShown);
    EXPECT_EQ(p.moveWork[kPlayerAttackSide], 0);
}

TEST_F(PlayerControlTest, ASpearOnAFullGaugeShieldsThePlayerWithTwoSounds) {
    // At gauge 10 or 11 a hitting spear sets itemTimer to 1, leaves the gauge at 5 and plays two
    // spear-full sounds: 0.8 volume at rate 1.23, then 1.0 at 1.33.
    for (int32_t gauge : {10, 11}) {
        SCOPED_TRACE(gauge);
        WorldFixture::SetUp();
        Entity& p = player();
        p.flags = kEntityLive;
        p.chargeType = kChargeSpear;
        p.chargeGauge = gauge - 1;
        Turn(kInputCharge);
        answers = {1};
        Turn(kInputRight);
        EXPECT_EQ(p.itemTimer, 1);
        EXPECT_EQ(p.chargeGauge, 5);
        const auto sounds = SoundsOf(StrCode("spear-full"));
        ASSERT_EQ(sounds.size(), 2u);
        EXPECT_DOUBLE_EQ(sounds[0].volume, 0.8);
        EXPECT_DOUBLE_EQ(sounds[0].playRate, 1.23);
        EXPECT_DOUBLE_EQ(sounds[1].volume, 1.0);
        EXPECT_DOUBLE_EQ(sounds[1].playRate, 1.33);
    }
    WorldFixture::SetUp();
    Entity& p = player();
    p.flags = kEntityLive;
    p.chargeType = kChargeSpear;
    // The charge turn brings this to 10, but itemTimer is already 3, so it stays 3 and no
    // spear-full sound plays.
    p.chargeGauge = 9;
    p.itemTimer = 3;
    Turn(kInputCharge);
    answers = {1};
    Turn(kInputRight);
    EXPECT_EQ(p.itemTimer, 3) << "a running item timer is kept";
    EXPECT_TRUE(SoundsOf(StrCode("spear-full")).empty());
}

// At gauge 4 the charge is too weak for a wide attack. It makes one normal attack at 1.5 but still
// shows the wide type, and the gauge grows to 5 instead of being paid.
TEST_F(PlayerControlTest, WithTooLittleGaugeTheChargeMakesANormalAttackAndTheGaugeGrows) {
    Entity& p = player();
    p.chargeType = kChargeWide;
    p.chargeGauge = 3;
    Turn(kInputCharge);
    EXPECT_EQ(p.chargeGauge, 4);
    answers = {1};
    Turn(kInputRight);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, kAttackNormal);
    EXPECT_DOUBLE_EQ(calls[0].multiplier, 1.5);
    EXPECT_EQ(p.moveWork[kPlayerAttackShown], kChargeWide);
    EXPECT_EQ(p.chargeGauge, 5);
}

// The second answer is a miss, so the multi stops after 2 calls. The charge turn broke the earlier
// combo of 2, leaving a combo of 1. The gauge still ends at 4, paid because one strike hit.
TEST_F(PlayerControlTest, TheMultiStopsAtTheFirstStrikeThatHitsNothing) {
    Entity& p = player();
    p.chargeType = kChargeMulti;
    p.multiLevel = 5;
    p.chargeGauge = 11;
    p.moveWork[kPlayerCombo] = 2;
    answers = {1, 0, 1};
    Charged(kInputRight);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].kind, kAttackMulti + 1);
    EXPECT_EQ(p.moveWork[kPlayerCombo], 1) << "the charge turn broke the combo; one strike hit";
    EXPECT_EQ(p.chargeGauge, 4);
}

// Holding flowerCharge scales charged calls by 1.6: normal 1.5 becomes 2.4, glove 2.5 becomes 4.0,
// wide 0.9 becomes 1.44, spear 1.5 becomes 2.4 and multi 0.5 becomes 0.8. An uncharged plain
// attack is scaled to 0.75. The normal case uses gauge 0 so that the charge falls back to a normal
// attack.
TEST_F(PlayerControlTest, TheFlowerChargeScalesEachCallsOwnFactor) {
    struct Case {
        const char* name;
        int32_t chargeType, gauge;
        bool glove, charged;
        double multiplier;
    };
    const Case cases[] = {
        {"plain", kChargeWide, 10, false, false, 0.75},  {"normal", kChargeWide, 0, false, true, 2.4},
        {"glove", kChargeWide, 10, true, true, 4.0},     {"wide 1", kChargeWide, 10, false, true, 1.44},
        {"spear 1", kChargeSpear, 10, false, true, 2.4}, {"multi 1", kChargeMulti, 10, false, true, 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorldFixture::SetUp();
        Entity& p = player();
        p.flags = kEntityLive;
        p.chargeType = c.chargeType;
        p.chargeGauge = c.gauge;
        if (c.charged) Turn(kInputCharge);
        // Replaces the charge state set by the charge turn with the glove's ready state.
        if (c.glove) p.moveWork[kPlayerChargeState] = kChargeGloveReady;
        p.heldItem.code = StrCode("flowerCharge");
        Turn(kInputRight);
        ASSERT_FALSE(calls.empty());
        EXPECT_DOUBLE_EQ(calls[0].multiplier, c.multiplier);
    }
}

TEST_F(PlayerControlTest, GrazePointsDecayAfterIdleTurns) {
    struct Case {
        const char* name;
        int32_t characterType;
        const char* item;
        int32_t start;
        std::vector<int32_t> after;  // graze points after each idle turn
    };
    // Default decay leaves graze alone for two idle turns, then 300 becomes 279 and 260, and 1
    // becomes 0. Flower graze holds for three turns, then drops 300 to 287. Ice holds for three
    // turns, then loses 1, 1 and 2. Holding the glove sets graze to 200 on every turn, even from
    // 0.
    const Case cases[] = {
        {"one point", kCharacterFirst, "", 1, {1, 1, 0, 0}},
        {"default", kCharacterFirst, "", 300, {300, 300, 279, 260}},
        {"flower graze", kCharacterFlower, "flowerGraze", 300, {300, 300, 300, 287}},
        {"ice", kCharacterIce, "", 300, {300, 300, 300, 299, 298, 297, 295}},
        {"glove", kCharacterFirst, "glove", 1, {200, 200, 200, 200}},
        {"glove from nothing", kCharacterFirst, "glove", 0, {200, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorldFixture::SetUp();
        game().setCharacterType(c.characterType);
        Entity& p = player();
        p.flags = kEntityLive;
        p.heldItem.code = *c.item ? StrCode(c.item) : 0;
        p.grazePoints = c.start;
        for (size_t turn = 0; turn < c.after.size(); ++turn) {
            Turn(kInputUp);
            EXPECT_EQ(p.grazePoints, c.after[turn]) << "turn " << turn + 1;
            // The last-graze slot follows graze points on every turn.
            EXPECT_EQ(p.moveWork[kPlayerLastGraze], p.grazePoints);
        }
    }
}

TEST_F(PlayerControlTest, ARiseOfGrazePowerOrIcePointsRestartsTheIdleCount) {
    struct Case {
        const char* name;
        int32_t characterType;
        // Member pointer to the field raised during the turn.
        int32_t Entity::*field;
    };
    const Case cases[] = {
        {"graze", kCharacterFirst, &Entity::grazePoints},
        {"power", kCharacterFirst, &Entity::power},
        {"ice points", kCharacterIce, &Entity::icePoints},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorldFixture::SetUp();
        game().setCharacterType(c.characterType);
        Entity& p = player();
        p.flags = kEntityLive;
        p.grazePoints = 300;
        for (int i = 0; i < 5; ++i)
            Turn(kInputUp);
        ASSERT_EQ(p.moveWork[kPlayerGrazeIdle], 5);
        // The prev copies are taken by hand before the rise, so the step sees the field above its
        // copy, as for a rise within the turn.
        p.prevX = p.x;
        p.prevY = p.y;
        p.prevPower = p.power;
        p.prevIcePoints = p.icePoints;
        p.*c.field += 1;  // a rise during the turn
        p.inputBits = kInputUp;
        calls.clear();
        playerTurn(&p, [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, double) { return 0; });
        // Any such rise restarts the idle count at 1 instead of taking it from 5 to 6.
        EXPECT_EQ(p.moveWork[kPlayerGrazeIdle], 1);
    }
}

// After the section, idle turns do not count while no enemy is in play, and a guarded enemy does
// not count as in play. With an unguarded enemy, three idle turns take 1 point to 0, matching the
// default decay.
TEST_F(PlayerControlTest, AfterTheSectionGrazePointsDecayOnlyWhileAnEnemyIsInPlay) {
    Entity& p = player();
    game().sectionState = 5;
    p.grazePoints = 1;
    for (int i = 0; i < 4; ++i)
        Turn(kInputUp);
    EXPECT_EQ(p.grazePoints, 1);
    EXPECT_EQ(p.moveWork[kPlayerGrazeIdle], 0);

    Entity* guarded = createEnemy();
    guarded->flags |= kEntityGuarded;
    for (int i = 0; i < 4; ++i)
        Turn(kInputUp);
    EXPECT_EQ(p.grazePoints, 1) << "a guarded enemy is not in play";

    createEnemy();
    for (int i = 0; i < 3; ++i)
        Turn(kInputUp);
    EXPECT_EQ(p.grazePoints, 0);
}

TEST_F(PlayerControlTest, TheContactFlagMirrorsTheSharedCellFlags) {
    // Either shared-cell flag, boss or player, sets the contact flag, and the contact flag on its
    // own is cleared.
    const uint64_t cases[][2] = {
        {0, 0},
        {kEntitySharedCellBoss, kEntityContactSeen},
        {kEntitySharedCellPlayer, kEntityContactSeen},
        {kEntityContactSeen, 0},
    };
    for (const auto& c : cases) {
        Entity& p = player();
        p.flags = kEntityLive | c[0];
        Turn(kInputUp);
        EXPECT_EQ(p.flags & kEntityContactSeen, c[1]) << std::hex << c[0];
    }
}

// A dying player neither moves nor attacks. Its charge state, marks and graze stay as they were,
// and the gauge is expected at 10.
TEST_F(PlayerControlTest, ADyingPlayerDoesNothing) {
    Entity& p = player();
    p.flags |= kEntityDying;
    p.moveWork[kPlayerChargeState] = kChargeReady;
    p.moveWork[kPlayerItemUsed] = 1;
    p.grazePoints = 1;
    for (int i = 0; i < 3; ++i)
        Turn(kInputRight);
    EXPECT_EQ(p.x, 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(p.moveWork[kPlayerChargeState], kChargeReady);
    EXPECT_EQ(p.moveWork[kPlayerItemUsed], 1);
    EXPECT_EQ(p.grazePoints, 1);
    EXPECT_EQ(p.chargeGauge, 10);
}

// The gauge grows by one each idle turn up to twice the charge cost plus one. Spear level 1 costs
// 5, so 8 stops at 11. Spear level 5 costs 4, so the cap of 9 brings the gauge down from 11.
TEST_F(PlayerControlTest, TheGaugeGrowsToTwiceTheCostPlusOne) {
    Entity& p = player();
    p.chargeType = kChargeSpear;
    p.chargeGauge = 8;
    for (int i = 0; i < 5; ++i)
        Turn(kInputUp);
    EXPECT_EQ(p.chargeGauge, 11);
    p.spearLevel = 5;
    Turn(kInputUp);
    EXPECT_EQ(p.chargeGauge, 9) << "the cheaper charge caps the gauge lower";
}

}  // namespace
