/*
 * Tests the handler ap_bixie_playerchar, which draws the player's character for one frame of a
 * turn. Each test sets fields on the live player entity and then calls DrawAt with a frame count p
 * since the turn began. It then reads back the draw jobs captured on the field, grouped by sprite
 * family, and the queued sound requests. DrawAt clears jobs and sounds first, so every capture
 * holds only that call's output. Some results depend on how many times the handler has been called
 * rather than on p. Tests of those results repeat DrawAt at the same p or reset animWork slots
 * beforehand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "engine/base/string_code.h"
#include "engine/media/graph_control.h"
#include "game/player/player_control.h"
#include "game/player/player_patterns.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "tests/support/captured_jobs.h"
#include "tests/support/looks_fixture.h"

namespace {

// Sprite family of the character sheet. Character() filters on it, and the multi attack's
// afterimages carry it as their kind.
constexpr uint64_t kSheet = StrCode("bixie");
constexpr uint64_t kIcons = StrCode("fieldIcon");
constexpr uint64_t kGrazeMark = StrCode("grazeMarker");
// Sound code requested only on the eighth blocked turn.
constexpr StringCode kBump = StrCode("player-bump");
// Animation key that findParticleByAnimation walks to collect the afterimages.
constexpr StringCode kAfterimage = StrCode("ap_free_position_fadeout_particle");

// Quadratic ease-out 2t − t² with t clamped to [0, 1]. Ease(0) = 0, Ease(0.5) = 0.75 and Ease(1) =
// 1. The tests rebuild expected pixel offsets with it.
double Ease(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return (2.0 - t) * t;
}

// The fixture starts each test with a live player at full HP and a steady gauge of 3, with the
// wide charge type and every charge level at 1.
class FlowerCharacterDrawingTest : public LooksFixture {
protected:
    void SetUp() override {
        LooksFixture::SetUp();
        Entity& p = player();
        // Assigned rather than or-ed, so dying, boss-sharing and contact bits left from another
        // test are cleared.
        p.flags = kEntityLive;
        // Equal hp and prevHp mean no damage this turn, so no hit shake and no suppression of the
        // refusal mark.
        p.hp = p.prevHp = 20000;
        p.chargeType = kChargeWide;
        p.wideLevel = p.spearLevel = p.multiLevel = 1;
        // An unchanged gauge draws no pips; the idle test checks this.
        p.chargeGauge = p.prevChargeGauge = 3;
    }
    Entity& player() { return live().player; }

    // Draws at frame p of the turn on a clean field and sound queue.
    void DrawAt(int p) {
        // Clearing the jobs and both sound containers before the draw makes every capture and
        // SoundsOf reflect this single call.
        ClearJobs(field_);
        SoundControl::GetInstance().requestQueue.clear();
        SoundControl::GetInstance().requestCounts.clear();
        game().framesSinceTurn = p;
        ap_bixie_playerchar(&player(), &field_);
    }
    std::vector<CapturedJob> Character() const { return CaptureJobs(field_, kSheet); }
    // The character's frame, or -1 when it was not drawn.
    int64_t Frame(int p) {
        DrawAt(p);
        const std::vector<CapturedJob> jobs = Character();
        // The body is the first captured job. Extra copies, such as the shield glow, follow it.
        return jobs.empty() ? -1 : static_cast<int64_t>(jobs[0].id);
    }
    CapturedJob Body(int p) {
        DrawAt(p);
        const std::vector<CapturedJob> jobs = Character();
        // EXPECT rather than ASSERT, because the helper returns a value. An empty capture yields a
        // default job so the test can go on.
        EXPECT_FALSE(jobs.empty());
        return jobs.empty() ? CapturedJob{} : jobs[0];
    }
    // Negative side mirrors the sprite. shown selects the spear or multi pose when it is a charge
    // type.
    void Attack(int side, int combo, int shown = kNoAttackShown) {
        player().moveWork[kPlayerAttackSide] = side;
        player().moveWork[kPlayerCombo] = combo;
        player().moveWork[kPlayerAttackShown] = shown;
    }
};

TEST_F(FlowerCharacterDrawingTest, IdleStandsOnItsCellInTheDefaultFrame) {
    player().x = player().prevX = 1;
    const CapturedJob body = Body(3);
    ASSERT_EQ(Character().size(), 1u);
    EXPECT_EQ(body.id, 8u);
    EXPECT_DOUBLE_EQ(body.x, CellX(1));
    EXPECT_DOUBLE_EQ(body.y, CellY(0));
    EXPECT_EQ(body.priority, 16);
    EXPECT_EQ(body.blendMode, 1);
    EXPECT_EQ(body.blendParam, 255);
    EXPECT_EQ(body.color, 0xffffff);
    EXPECT_FALSE(body.mirror);
    EXPECT_TRUE(CaptureJobs(field_, GraphCtrl::family_PlainBox).empty()) << "no pips while the gauge stays";
}

TEST_F(FlowerCharacterDrawingTest, AMoveEasesOverFiveFramesWithItsPoses) {
    struct Case {
        int fromX, fromY, x, y;
        int p;
        int64_t frame;
    };
    // Moving one cell right at p 3 gives frame 6, left gives 7 and down gives 12. Right at p 9 and
    // 10 shows frame 0 and returns to 8 at p 11. Not moving stays on the idle frame 8.
    const Case cases[] = {
        {0, 0, 1, 0, 3, 6},  {0, 0, -1, 0, 3, 7}, {0, 0, 0, 1, 3, 12}, {0, 0, 1, 0, 9, 0},
        {0, 0, 1, 0, 10, 0}, {0, 0, 1, 0, 11, 8}, {0, 0, 0, 0, 3, 8},
    };
    for (const Case& c : cases) {
        player().prevX = c.fromX;
        player().prevY = c.fromY;
        player().x = c.x;
        player().y = c.y;
        EXPECT_EQ(Frame(c.p), c.frame) << "to (" << c.x << ", " << c.y << ") at p " << c.p;
    }
    player().prevX = 0;
    player().x = 1;
    player().y = player().prevY = 0;
    const CapturedJob mid = Body(2);
    // At p 2 the slide covers 64·Ease(0.4) = 64·0.64 = 40.96 px of the 64 px step.
    EXPECT_DOUBLE_EQ(mid.x, CellX(0) + 64.0 * Ease(0.4));
    // The hop is 8·Ease(2/3.5) ≈ 8·0.816 ≈ 6.53 px up at p 2.
    EXPECT_DOUBLE_EQ(mid.y, CellY(0) - 8.0 * Ease(2 / 3.5)) << "the move's hop";
    // By p 5 the slide has ended on the target cell.
    EXPECT_DOUBLE_EQ(Body(5).x, CellX(1));
}

TEST_F(FlowerCharacterDrawingTest, CombosPickTheirVariantAndRepeatCToFFromTheSeventh) {
    struct Case {
        int combo;
        int p;
        int64_t frame;
    };
    // Combos 1 to 6 each have their own frames, and combo 1 is back at idle frame 8 by p 20. From
    // combo 7 the frames repeat: 7 matches combo 3's frame 25, 11 matches combo 3 at both p 0 and
    // 6, and 15 matches it at p 0.
    const Case cases[] = {
        {0, 0, 16},  {1, 6, 18},  {1, 19, 19}, {1, 20, 8},  {2, 3, 21},  {3, 0, 24},  {3, 5, 25},
        {3, 24, 26}, {4, 4, 28},  {4, 22, 29}, {5, 9, 36},  {5, 24, 37}, {6, 8, 41},  {6, 24, 42},
        {7, 3, 25},  {8, 0, 27},  {9, 3, 34},  {10, 6, 40}, {11, 0, 24}, {11, 6, 25}, {15, 0, 24},
    };
    for (const Case& c : cases) {
        Attack(1, c.combo);
        EXPECT_EQ(Frame(c.p), c.frame) << "combo " << c.combo << " at p " << c.p;
    }
}

TEST_F(FlowerCharacterDrawingTest, VariantCHopsSixteenPixelsOnTheThirdAndEleventhHit) {
    for (int combo : {3, 11}) {
        SCOPED_TRACE(combo);
        Attack(-1, combo);
        // Rising: at p 7 the lift is 16·Ease(7/7.5) ≈ 16·0.9956 ≈ 15.93 px.
        EXPECT_NEAR(Body(7).y - CellY(0), -16.0 * Ease(7 / 7.5), 1e-9);
        const CapturedJob top = Body(8);
        // Falling: at p 8 the drop is 16·(0.5/7.5)² ≈ 0.071 px below the 16 px top.
        EXPECT_NEAR(top.y - CellY(0), -16.0 + 16.0 * std::pow(0.5 / 7.5, 2), 1e-9);
        EXPECT_TRUE(top.mirror) << "attacking to the left";
        // Landed again by p 15.
        EXPECT_DOUBLE_EQ(Body(15).y, CellY(0));
    }
    // Combo 2 is variant B, which has no hop and faces right when side is positive.
    Attack(1, 2);
    EXPECT_DOUBLE_EQ(Body(4).y, CellY(0)) << "variant B stays on the ground";
    EXPECT_FALSE(Body(4).mirror);
}

TEST_F(FlowerCharacterDrawingTest, TheSpearThrustHoldsItsFrameWithItsDipAndRise) {
    Attack(1, 2, kChargeSpear);
    struct Case {
        int p;
        int64_t frame;
        double dy;
    };
    // Frame 31 is held until p 24 and frame 8 returns at p 25. At p 0 the offset is 7 − 28·0.64 =
    // −10.92, and at p 10 it is 28·0.04 − 21 = −19.88. It rests at +7 from p 20. At p 22 it is 7 −
    // 4·0.96 = 3.16, and at p 24 it is 7 − 4·0.64 = 4.44.
    const Case cases[] = {
        {0, 31, 7.0 - 28.0 * Ease(5 / 12.5)},
        {10, 31, 28.0 * std::pow(2.5 / 12.5, 2) - 21.0},
        {20, 31, 7.0},
        {22, 31, 7.0 - 4.0 * Ease(2 / 2.5)},
        {24, 31, 7.0 + 4.0 * (std::pow(1.5 / 2.5, 2) - 1.0)},
        {25, 8, 7.0},
    };
    for (const Case& c : cases) {
        const CapturedJob body = Body(c.p);
        EXPECT_EQ(body.id, static_cast<uint64_t>(c.frame)) << "p " << c.p;
        EXPECT_NEAR(body.y - CellY(0), c.dy, 1e-9) << "p " << c.p;
    }
}

TEST_F(FlowerCharacterDrawingTest, TheMultiAttackLeavesAnAfterimageOnItsFirstThreeFrames) {
    Attack(1, 1, kChargeMulti);
    player().x = player().prevX = 1;
    // Four draws, p 0 to 3. The assertion below expects three afterimages.
    for (int p = 0; p <= 3; ++p) DrawAt(p);
    std::vector<Entity*> images;
    // Passing the previous result continues the search after it, so the loop visits each matching
    // particle once.
    for (Entity* e = findParticleByAnimation(kAfterimage); e; e = findParticleByAnimation(kAfterimage, e))
        images.push_back(e);
    ASSERT_EQ(images.size(), 3u);
    const Entity& first = *images[0];
    EXPECT_EQ(first.kind, kSheet);
    EXPECT_EQ(first.spriteId, 16u);
    EXPECT_EQ(first.x, 1);
    EXPECT_DOUBLE_EQ(first.animWorkReal[0], CellX(1));
    EXPECT_DOUBLE_EQ(first.animWorkReal[1], CellY(0));
    // The first afterimage's five work values must match these constants exactly.
    const int expected[] = {-3, 100, 0x100CC88, 133, 40};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(first.animWork[i], expected[i]) << "animWork " << i;
}

TEST_F(FlowerCharacterDrawingTest, AHitOnAnAttackTurnKeepsTheAttackFrameToNineThenShakes) {
    Attack(1, 1);
    player().prevHp = 20000;
    player().hp = 19000;
    // A drop from prevHp with hitTimer set is a hit on an attack turn.
    player().hitTimer = 3;
    const CapturedJob at9 = Body(9);
    EXPECT_EQ(at9.id, 19u);
    EXPECT_DOUBLE_EQ(at9.x, CellX(0));
    const CapturedJob at10 = Body(10);
    EXPECT_EQ(at10.id, 11u);
    // At p 10 the body switches to frame 11 and shakes +2.1 px. At p 12 it shakes −1.5 px, so the
    // shake shrinks as p grows.
    EXPECT_DOUBLE_EQ(at10.x, CellX(0) + 3.0 - 0.9) << "10 mod 4 shakes right";
    EXPECT_EQ(at10.blendParam, 255) << "no blink while shaking";
    EXPECT_DOUBLE_EQ(Body(12).x, CellX(0) - 3.0 + 1.5) << "12 mod 4 shakes left";
    EXPECT_EQ(Frame(17), 19) << "after the shake the attack frame returns";
}

// Pushing right at the right edge for eight turns in a row.
TEST_F(FlowerCharacterDrawingTest, BlockedTurnsTurnRoundEachTimeAndBumpOnTheEighth) {
    // Cell x 2 with move bits 2 is the push against the right edge that the comment above
    // describes.
    player().x = player().prevX = 2;
    player().moveWork[kPlayerMoveBits] = 2;
    struct Turn {
        int64_t atP4, atP12;
        double swayAtP8;
    };
    // The frames at p 4 and p 12 and the sway at p 8 for blocked counts 1 to 8. Counts 1–2 give 0,
    // 3–4 give 1 with a sway of −7 then +7, and 5–6 give 14. Count 7 goes from 2 to 3 and count 8
    // gives 4.
    const Turn turns[] = {{0, 0, 0},  {0, 0, 0},   {1, 1, -7}, {1, 1, 7},
                          {14, 14, 0}, {14, 14, 0}, {2, 3, 0},  {4, 4, 0}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE("blocked turn " + std::to_string(i + 1));
        const Turn& t = turns[i];
        // The count is set before each draw; each row's frames depend on it.
        player().moveWork[kPlayerBlockedTurns] = i + 1;
        DrawAt(0);
        const bool mirrored = Character()[0].mirror;
        EXPECT_EQ(mirrored, i % 2 == 1) << "the facing flips every blocked turn";
        DrawAt(1);
        // The bump is requested at p 1 only on the eighth turn, at play rate 2.
        EXPECT_EQ(SoundsOf(kBump).size(), i == 7 ? 1u : 0u);
        if (i == 7) {
            EXPECT_DOUBLE_EQ(SoundsOf(kBump)[0].playRate, 2.0);
        }
        EXPECT_EQ(Frame(4), t.atP4);
        EXPECT_EQ(Frame(12), t.atP12);
        EXPECT_DOUBLE_EQ(Body(8).x, CellX(2) + t.swayAtP8);
        // Every count hops to 32 px above the cell at p 5.
        EXPECT_DOUBLE_EQ(Body(5).y, CellY(0) - 32.0) << "the top of the hop";
    }
    // After the loop the handler has left the last count, 8, in animWork[2].
    EXPECT_EQ(player().animWork[2], 8);
    // Move bits 6 with a count of 1 picks frame 14 instead of the straight push's frame 0.
    player().moveWork[kPlayerMoveBits] = 6;
    player().moveWork[kPlayerBlockedTurns] = 1;
    EXPECT_EQ(Frame(4), 14) << "a diagonal";
}

TEST_F(FlowerCharacterDrawingTest, ChargedPosesLeanAndTheFullSpearGaugeRaisesTheSpear) {
    Entity& p = player();
    p.moveWork[kPlayerChargeState] = kChargeReady;
    struct Case {
        int32_t type, spearLevel, gauge;
        int p;
        int64_t frame;
    };
    // With the spear at level 1, a gauge of 10 raises the spear through frames 43, 44 and 45, then
    // frame 13 by p 12. A gauge of 9 stays on frame 13. At spear level 5 a gauge of 8 already
    // raises it. The wide type always shows frame 13.
    const Case cases[] = {
        {kChargeSpear, 1, 10, 0, 43}, {kChargeSpear, 1, 10, 5, 44}, {kChargeSpear, 1, 10, 8, 45},
        {kChargeSpear, 1, 10, 12, 13}, {kChargeSpear, 1, 9, 0, 13}, {kChargeSpear, 5, 8, 0, 43},
        {kChargeWide, 1, 10, 3, 13},  {kChargeWide, 1, 10, 12, 13},
    };
    for (const Case& c : cases) {
        p.chargeType = c.type;
        p.spearLevel = c.spearLevel;
        p.chargeGauge = p.prevChargeGauge = c.gauge;
        EXPECT_EQ(Frame(c.p), c.frame) << "type " << c.type << " gauge " << c.gauge << " p " << c.p;
    }
    p.chargeType = kChargeWide;
    // The wide lean at p 4 shifts 12·Ease(0.5) = 9 px left and 8 px up.
    EXPECT_DOUBLE_EQ(Body(4).x, CellX(0) - 12.0 * Ease(0.5));
    EXPECT_DOUBLE_EQ(Body(4).y, CellY(0) - 8.0);
}

TEST_F(FlowerCharacterDrawingTest, TheRefusedItemShowsItsFrameAndMarkUnlessHurt) {
    player().moveWork[kPlayerItemRefused] = 1;
    struct Case {
        int p;
        double above;
    };
    // The mark bobs: 32 px above the cell at p 0 and p 10, 48 px at p 5. It is icon 13 at double
    // width.
    for (const Case& c : {Case{0, 32}, Case{5, 48}, Case{10, 32}}) {
        EXPECT_EQ(Frame(c.p), 15);
        const std::vector<CapturedJob> marks = CaptureJobs(field_, kIcons);
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(marks[0].id, 13u);
        EXPECT_DOUBLE_EQ(marks[0].x, CellX(0));
        EXPECT_DOUBLE_EQ(marks[0].y, CellY(0) - c.above) << "p " << c.p;
        EXPECT_EQ(marks[0].priority, 16);
        EXPECT_DOUBLE_EQ(marks[0].scaleX, 2.0);
        EXPECT_EQ(marks[0].blendMode, 17);
    }
    // hp below prevHp means the player was hurt this turn, which suppresses the mark.
    player().hp = 19000;
    DrawAt(3);
    EXPECT_TRUE(CaptureJobs(field_, kIcons).empty());
}

TEST_F(FlowerCharacterDrawingTest, TheDoubleChargeSoundsTwiceAndBlinksItsMark) {
    player().moveWork[kPlayerDoubleCharge] = 1;
    // The start sound is requested at p 1 and the end sound at p 10.
    DrawAt(1);
    EXPECT_EQ(SoundsOf(StrCode("player-double-charge")).size(), 1u);
    DrawAt(10);
    EXPECT_EQ(SoundsOf(StrCode("player-double-charge-end")).size(), 1u);
    struct Case {
        int p;
        int64_t frame;
        bool mark;
    };
    // The body shows frame 11 while the mark blinks: on at p 0, 2 and 5, off at p 3. At p 11 the
    // frame falls back to 10 with no mark.
    for (const Case& c : {Case{0, 11, true}, Case{2, 11, true}, Case{3, 11, false}, Case{5, 11, true},
                          Case{11, 10, false}}) {
        EXPECT_EQ(Frame(c.p), c.frame) << "p " << c.p;
        const std::vector<CapturedJob> marks = CaptureJobs(field_, kIcons);
        ASSERT_EQ(marks.size(), c.mark ? 1u : 0u) << "p " << c.p;
        if (c.mark) {
            EXPECT_EQ(marks[0].id, 3u);
            EXPECT_DOUBLE_EQ(marks[0].x, CellX(0) + 24);
            EXPECT_DOUBLE_EQ(marks[0].y, CellY(0) - 24);
        }
    }
}

TEST_F(FlowerCharacterDrawingTest, AnItemUseLiftsFrameThirtyTwo) {
    player().moveWork[kPlayerItemUsed] = 1;
    // Frame 32 is lifted 10 px at p 5 and is back on the cell by p 10.
    const CapturedJob top = Body(5);
    EXPECT_EQ(top.id, 32u);
    EXPECT_DOUBLE_EQ(top.y, CellY(0) - 10.0);
    EXPECT_DOUBLE_EQ(Body(10).y, CellY(0));
}

TEST_F(FlowerCharacterDrawingTest, TheHitBlinkAndTheShieldGlow) {
    player().hitTimer = 2;
    // Resetting animWork[0] restarts the blink sequence. The three draws share p 20, yet the third
    // comes out at alpha 160.
    player().animWork[0] = 0;
    std::vector<int> alphas;
    for (int f = 0; f < 3; ++f) alphas.push_back(Body(20).blendParam);
    EXPECT_EQ(alphas, (std::vector<int>{255, 255, 160}));

    player().hitTimer = 0;
    player().shieldTimer = 1;
    // Each of the four draws at the same p gives 2, 1, 1, 2 character jobs; the extra job is the
    // glow copy.
    player().animWork[0] = 0;
    std::vector<size_t> copies;
    for (int f = 0; f < 4; ++f) {
        DrawAt(20);
        copies.push_back(Character().size());
    }
    EXPECT_EQ(copies, (std::vector<size_t>{2, 1, 1, 2}));
    const CapturedJob glow = Character()[1];
    EXPECT_EQ(glow.blendMode, 13);
    EXPECT_EQ(glow.blendParam, 128);
}

TEST_F(FlowerCharacterDrawingTest, ABossOnTheCellHidesTheCharacter) {
    player().flags |= kEntitySharedCellBoss;
    // Sharing a cell with a boss keeps the body up to p 6 and hides it from p 7.
    EXPECT_EQ(Frame(6), 8);
    EXPECT_EQ(Frame(7), -1);
    // Once contact is seen the body is hidden from p 0.
    player().flags |= kEntityContactSeen;
    EXPECT_EQ(Frame(0), -1);
}

TEST_F(FlowerCharacterDrawingTest, TheGrazeMarkOnlyWithGrazeSupport) {
    // animWork[10] requests the mark, but nothing is drawn while the setting is 0.
    player().animWork[10] = 1;
    DrawAt(0);
    EXPECT_TRUE(CaptureJobs(field_, kGrazeMark).empty()) << "the setting is off";
    // GetInt returns a reference, so assigning 1 turns the setting on for the rest of the test.
    SettingsStore().GetInt(StrCode("graze-support"), 0) = 1;
    DrawAt(5);
    const std::vector<CapturedJob> marks = CaptureJobs(field_, kGrazeMark);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].id, 1u);
    EXPECT_DOUBLE_EQ(marks[0].x, CellX(0));
    EXPECT_DOUBLE_EQ(marks[0].y, CellY(0) - 32);
    EXPECT_DOUBLE_EQ(marks[0].scaleX, 1.5);
    EXPECT_DOUBLE_EQ(marks[0].originY, 1.0);
    // The sway is damped by 1 − Ease(0.25) = 0.5625 at p 5.
    EXPECT_NEAR(marks[0].angle, std::sin(0.9434212162 * 5) * 57.295779578 * (1.0 - Ease(0.25)), 1e-9);
    player().animWork[10] = 0;
    DrawAt(5);
    EXPECT_TRUE(CaptureJobs(field_, kGrazeMark).empty());
}

// Gauge pips are the plain-box jobs.
std::vector<CapturedJob> Pips(const DrawField& field) { return CaptureJobs(field, GraphCtrl::family_PlainBox); }

// With a step of 5 there are ten pips in two columns of five: 0–4 at x −32 and 5–9 at x +32. Pip i
// in a column sits 56·i/5 px above y +24, so the top pip is 44.8 px higher.
TEST_F(FlowerCharacterDrawingTest, AGaugeRisingFromFourToSixFillsTheLeftColumn) {
    player().prevChargeGauge = 4;
    player().chargeGauge = 6;
    DrawAt(0);
    std::vector<CapturedJob> pips = Pips(field_);
    ASSERT_EQ(pips.size(), 10u);
    for (int i = 0; i < 5; ++i) {
        // At p 0 the left column, now full, and the newly gained sixth pip come in white.
        EXPECT_EQ(pips[i].color, 0xffffff) << "left pip " << i << " comes in white";
        EXPECT_DOUBLE_EQ(pips[i].x, CellX(0) - 32);
        EXPECT_DOUBLE_EQ(pips[i].y, CellY(0) + 24 - 56.0 * i / 5);
    }
    EXPECT_EQ(pips[5].color, 0xffffff) << "the sixth pip was gained";
    EXPECT_DOUBLE_EQ(pips[5].x, CellX(0) + 32);
    EXPECT_DOUBLE_EQ(pips[5].y, CellY(0) + 24);
    EXPECT_EQ(pips[0].priority, 12);
    EXPECT_DOUBLE_EQ(pips[0].scaleX, 5.0);
    EXPECT_DOUBLE_EQ(pips[0].scaleY, 3.0);
    EXPECT_EQ(pips[0].blendMode, 17);
    DrawAt(20);
    pips = Pips(field_);
    // By p 20 the full left column is green, the partly filled right column's pip is brown and
    // empty pips are black.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pips[i].color, 0x44ff00) << "left pip " << i;
    EXPECT_EQ(pips[5].color, 0x663300) << "the right column is not full";
    for (int i = 6; i < 10; ++i) EXPECT_EQ(pips[i].color, 0x000000) << "pip " << i;
    for (const CapturedJob& pip : pips) EXPECT_EQ(pip.blendParam, 255);
}

TEST_F(FlowerCharacterDrawingTest, LostPipsFadeFromRedAndASpillingGaugeFadesOut) {
    player().prevChargeGauge = 6;
    player().chargeGauge = 4;
    DrawAt(0);
    std::vector<CapturedJob> pips = Pips(field_);
    ASSERT_EQ(pips.size(), 10u);
    // Falling from 6 to 4 turns the no-longer-full left column brown. The two lost pips, 4 and 5,
    // start red and fade to black by p 20.
    EXPECT_EQ(pips[0].color, 0x663300);
    EXPECT_EQ(pips[4].color, 0xff0000);
    EXPECT_EQ(pips[5].color, 0xff0000);
    EXPECT_EQ(pips[6].color, 0x000000);
    DrawAt(20);
    EXPECT_EQ(Pips(field_)[4].color, 0x000000);

    // A spear level of 5 makes the step 4: eight pips.
    player().chargeType = kChargeSpear;
    player().spearLevel = 5;
    player().prevChargeGauge = 8;
    player().chargeGauge = 9;
    DrawAt(10);
    pips = Pips(field_);
    // Four pips per column: the y step is 56/4 = 14. A gauge of 9 above the eight pips fades them
    // to alpha 127 at p 10.
    ASSERT_EQ(pips.size(), 8u);
    EXPECT_EQ(pips[0].blendParam, 127);
    EXPECT_EQ(pips[7].color, 0x44ff00);
    EXPECT_DOUBLE_EQ(pips[5].y, CellY(0) + 24 - 56.0 / 4);
}

TEST_F(FlowerCharacterDrawingTest, KnockedOutInTrainingRestartsThePracticeOnce) {
    Entity* spawner = createSpawner(StrCode("mp_spawner_practiceMode"), StrCode("ap_spawner_practiceMode"));
    ASSERT_NE(spawner, nullptr);
    game().training = 1;
    game().trainingStage = 1;
    player().flags |= kEntityDying;
    // Every call counts as one frame of the knockout. The first 99 calls leave the practice
    // spawner's flag at 0.
    for (int f = 1; f <= 99; ++f) DrawAt(0);
    EXPECT_EQ(spawner->moveWork[15], 0);
    DrawAt(0);
    // The hundredth call sets it to 1 and still draws the character.
    EXPECT_EQ(spawner->moveWork[15], 1);
    EXPECT_FALSE(Character().empty()) << "the defeat draws the flower character";
    spawner->moveWork[15] = 0;
    DrawAt(0);
    // After the flag is cleared, a further call does not set it again.
    EXPECT_EQ(spawner->moveWork[15], 0);
}

TEST_F(FlowerCharacterDrawingTest, KnockedOutOutsideTrainingRunsTheGameOverScreen) {
    Entity* spawner = createSpawner(StrCode("mp_spawner_practiceMode"), StrCode("ap_spawner_practiceMode"));
    game().training = 1;
    // Stage 99 takes the game-over path instead. After 100 calls the spawner is untouched and
    // animWork[19] has counted to 100.
    game().trainingStage = 99;
    player().flags |= kEntityDying;
    for (int f = 1; f <= 100; ++f) DrawAt(0);
    EXPECT_EQ(spawner->moveWork[15], 0);
    EXPECT_EQ(player().animWork[19], 100) << "the game-over screen draws the defeat";
}

}  // namespace
