/*
 * Tests ap_dorena_playerchar, the animation handler that draws the player's character from the
 * "dorena" sheet. It chooses a sprite frame, an offset and extra marks from the player's turn
 * state and from framesSinceTurn. DrawAt clears the field and the sound queue before each draw, so
 * each capture holds one frame's jobs; Frame and Body read the first character job. Cases set
 * moveWork slots (attack side, combo, charge, item marks, blocked turns), hp against prevHp and
 * timers, then compare sprite ids, eased positions, blend values, icon marks, sounds and
 * afterimage particles. The handler keeps counters in animWork between calls, so the order of
 * draws within a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "engine/base/string_code.h"
#include "game/player/player_control.h"
#include "game/player/player_patterns.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/support/captured_jobs.h"
#include "tests/support/looks_fixture.h"

namespace {

constexpr uint64_t kSheet = StrCode("dorena");
constexpr uint64_t kIcons = StrCode("fieldIcon");
constexpr uint64_t kGrazeMark = StrCode("grazeMarker");
constexpr uint64_t kAim = StrCode("dorenaAim");
constexpr StringCode kBump = StrCode("player-bump");
constexpr StringCode kRefusal = StrCode("buzzer");
constexpr StringCode kDoubleCharge = StrCode("player-double-charge");
constexpr StringCode kDoubleChargeEnd = StrCode("player-double-charge-end");
constexpr StringCode kAfterimage = StrCode("ap_free_position_fadeout_particle");
constexpr int kDaggerSlot = 12;

// An ease-out over t clamped to [0, 1]: 0 gives 0, 0.5 gives 0.75, and 1 or more gives 1.
double Ease(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return (2.0 - t) * t;
}

class IceCharacterDrawingTest : public LooksFixture {
protected:
    void SetUp() override {
        LooksFixture::SetUp();
        Entity& p = player();
        p.flags = kEntityLive;
        p.hp = p.prevHp = 20000;
        // No attack is shown, so the default pose is the idle one unless a test sets an attack.
        p.moveWork[kPlayerAttackShown] = kNoAttackShown;
    }
    Entity& player() { return live().player; }

    // Draws at frame p of the turn on a clean field and sound queue.
    void DrawAt(int p) {
        ClearJobs(field_);
        SoundControl::GetInstance().requestQueue.clear();
        SoundControl::GetInstance().requestCounts.clear();
        game().framesSinceTurn = p;
        EXPECT_EQ(ap_dorena_playerchar(&player(), &field_), 0);
    }
    std::vector<CapturedJob> Character() const { return CaptureJobs(field_, kSheet); }
    // The character's frame, or -1 when it was not drawn.
    int64_t Frame(int p) {
        DrawAt(p);
        const std::vector<CapturedJob> jobs = Character();
        // A job's id is the sprite frame on the sheet.
        return jobs.empty() ? -1 : static_cast<int64_t>(jobs[0].id);
    }
    CapturedJob Body(int p) {
        DrawAt(p);
        const std::vector<CapturedJob> jobs = Character();
        EXPECT_FALSE(jobs.empty());
        // A default job keeps the test running after the EXPECT above has already reported the
        // failure.
        return jobs.empty() ? CapturedJob{} : jobs[0];
    }
    void Attack(int side, int combo, int shown = kNoAttackShown) {
        player().moveWork[kPlayerAttackSide] = side;
        player().moveWork[kPlayerCombo] = combo;
        player().moveWork[kPlayerAttackShown] = shown;
    }
    // Passing the previous match makes findParticleByAnimation continue the search after it, so
    // each afterimage is collected once.
    std::vector<Entity*> Afterimages() {
        std::vector<Entity*> images;
        for (Entity* e = findParticleByAnimation(kAfterimage); e; e = findParticleByAnimation(kAfterimage, e))
            images.push_back(e);
        return images;
    }
};

TEST_F(IceCharacterDrawingTest, IdleStandsOnItsCellInFrameZero) {
    player().x = player().prevX = 1;
    const CapturedJob body = Body(3);
    ASSERT_EQ(Character().size(), 1u);
    EXPECT_EQ(body.id, 0u);
    EXPECT_DOUBLE_EQ(body.x, CellX(1));
    EXPECT_DOUBLE_EQ(body.y, CellY(0));
    EXPECT_EQ(body.priority, 16);
    EXPECT_EQ(body.blendMode, 1);
    EXPECT_EQ(body.blendParam, 255);
    EXPECT_EQ(body.color, 0xffffff);
    // With the attack side at 0 the pose is not mirrored.
    EXPECT_FALSE(body.mirror);
    EXPECT_TRUE(CaptureJobs(field_, kAim).empty()) << "no aim without a pending dagger";
}

TEST_F(IceCharacterDrawingTest, AMoveEasesOverFiveFramesWithItsPoses) {
    struct Case {
        int fromX, fromY, x, y;
        int p;
        int64_t frame;
    };
    // A move shows frame 1 when the column rose, 2 when it fell and 3 when only the row changed;
    // by p 9 the move is over and frame 0 is shown.
    const Case cases[] = {
        {0, 0, 1, 0, 2, 1},   // the column rose
        {1, 0, 0, 0, 2, 2},   // the column fell
        {0, 0, 0, 1, 2, 3},   // only the row changed
        {0, 0, 1, 0, 9, 0},   // late in the turn: standing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("p " + std::to_string(c.p) + " to " + std::to_string(c.x) + "," + std::to_string(c.y));
        player().prevX = c.fromX;
        player().prevY = c.fromY;
        player().x = c.x;
        player().y = c.y;
        const CapturedJob body = Body(c.p);
        EXPECT_EQ(body.id, static_cast<uint64_t>(c.frame));
        // The body eases between cells over five frames; at p 2, Ease(0.4) is 0.64 of the way.
        const double e = Ease(c.p / 5.0);
        EXPECT_DOUBLE_EQ(body.x, CellX(c.fromX) + e * (CellX(c.x) - CellX(c.fromX)));
        // The hop rises 8 pixels over 3.5 frames, then falls back along a square and is level
        // again by p 7; at p 2 it is about -6.53.
        const double hop = c.p < 3.5 ? -8.0 * Ease(c.p / 3.5) : 8.0 * (std::pow(std::min((c.p - 3.5) / 3.5, 1.0), 2) - 1.0);
        EXPECT_DOUBLE_EQ(body.y, CellY(c.fromY) + e * (CellY(c.y) - CellY(c.fromY)) + hop);
    }
}

TEST_F(IceCharacterDrawingTest, PlainHitsPickTheirVariantByCombo) {
    struct Case {
        int combo;
        uint64_t frame;
        double hop, half;  // the variant's own hop; 0: none
    };
    // Each combo picks a frame and an optional hop with its half-time. Combos 0 and 1 share frame
    // 11, and the larger combos 8 and 12 repeat the variants of 3 and 7.
    const Case cases[] = {
        {0, 11, 0, 0},   {1, 11, 0, 0},  {2, 12, 6, 7.5},  {3, 13, 16, 7.5}, {4, 24, 6, 7.5},
        {5, 26, 0, 0},   {6, 28, 0, 0},  {7, 30, 24, 7.5}, {8, 13, 16, 7.5}, {12, 30, 24, 7.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("combo " + std::to_string(c.combo));
        Attack(1, c.combo);
        const CapturedJob body = Body(5);
        EXPECT_EQ(body.id, c.frame);
        // At p 5 with half 7.5, Ease(0.667) is 0.889 of the hop height.
        const double hop = c.hop > 0 ? -c.hop * Ease(5 / c.half) : 0.0;
        EXPECT_DOUBLE_EQ(body.y, CellY(0) + hop);
        EXPECT_FALSE(body.mirror);
        EXPECT_EQ(Frame(19), static_cast<int64_t>(c.frame));
        // The attack frame is held through p 19 and replaced by frame 0 from p 20.
        EXPECT_EQ(Frame(20), 0) << "the attack pose ends at 20";
    }
    Attack(-1, 3);
    // Side -1 mirrors the attack pose.
    EXPECT_TRUE(Body(0).mirror) << "an attack to the left";
}

TEST_F(IceCharacterDrawingTest, AMovingAttackWithoutItsOwnHopTakesTheMoveHop) {
    player().x = 1;
    Attack(1, 1);
    const CapturedJob body = Body(2);
    EXPECT_EQ(body.id, 11u);
    // Combo 1 has no hop of its own, so a move on the same turn lends it the move's 8-pixel hop.
    EXPECT_DOUBLE_EQ(body.y, CellY(0) - 8.0 * Ease(2 / 3.5));
    Attack(1, 7);
    EXPECT_DOUBLE_EQ(Body(2).y, CellY(0) - 24.0 * Ease(2 / 7.5)) << "the variant's own hop replaces it";
}

TEST_F(IceCharacterDrawingTest, AChargeAttackDrawsThirteenWithAnAfterimageOnFramesZeroToFour) {
    player().x = player().prevX = 1;
    // Combo 6 with attack shown set is the charge attack: frame 13 through p 8, and one afterimage
    // particle for each draw at p 0 to 4.
    Attack(1, 6, 1);
    for (int p = 0; p <= 8; ++p) EXPECT_EQ(Frame(p), 13) << "p " << p;
    const std::vector<Entity*> images = Afterimages();
    ASSERT_EQ(images.size(), 5u);
    const Entity& first = *images[0];
    EXPECT_EQ(first.kind, kSheet);
    EXPECT_EQ(first.spriteId, 13u);
    EXPECT_EQ(first.x, 1);
    EXPECT_DOUBLE_EQ(first.animWorkReal[0], CellX(1));
    EXPECT_DOUBLE_EQ(first.animWorkReal[1], CellY(0));
    // The first afterimage's animWork is expected to hold these five values in order.
    const int expected[] = {-3, 100, 0xFFFFFF, 200, 40};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(first.animWork[i], expected[i]) << "animWork " << i;
    // The afterimage is placed on the body's drawn position, including the 16-pixel hop at p 4.
    EXPECT_DOUBLE_EQ(images[4]->animWorkReal[1], CellY(0) - 16.0 * Ease(4 / 7.5)) << "drawn where the hop is";
}

TEST_F(IceCharacterDrawingTest, AHitOnAnAttackTurnKeepsTheAttackFrameToNineThenShakes) {
    // A hurt attack turn: hp is below prevHp and hitTimer is 3.
    Attack(1, 3);
    player().hp = 19000;
    player().hitTimer = 3;
    EXPECT_EQ(Body(9).id, 13u);
    const CapturedJob at10 = Body(10);
    // From p 10 the hurt frame 7 shakes sideways; by p 17 the attack frame 13 returns, and p 20
    // goes back to idle.
    EXPECT_EQ(at10.id, 7u);
    EXPECT_DOUBLE_EQ(at10.x, CellX(0) + 3.0 - 0.9) << "10 mod 4 shakes right";
    EXPECT_EQ(at10.blendParam, 255) << "no blink while shaking";
    EXPECT_DOUBLE_EQ(Body(12).x, CellX(0) - 3.0 + 1.5) << "12 mod 4 shakes left";
    const CapturedJob at17 = Body(17);
    EXPECT_EQ(at17.id, 13u) << "the shake is over: the attack frame returns";
    EXPECT_DOUBLE_EQ(at17.x, CellX(0));
    EXPECT_EQ(Frame(20), 0);
}

TEST_F(IceCharacterDrawingTest, HitBlinkDimsEveryThirdFrame) {
    player().hitTimer = 5;
    std::vector<int> alphas;
    // The same p is drawn three times; animWork[0] counts the draws and the third one is dimmed to
    // 160.
    for (int i = 0; i < 3; ++i) alphas.push_back(Body(3).blendParam);
    EXPECT_EQ(alphas, (std::vector<int>{255, 255, 160}));
    EXPECT_EQ(player().animWork[0], 3);
}

// Pushing in one direction against the edge, turn after turn.
TEST_F(IceCharacterDrawingTest, BlockedMovesByTheirCountModEight) {
    // Column 2 with bits 2, which the cases treat as a push against the edge.
    player().x = player().prevX = 2;
    struct Case {
        int bits, blocked;
        uint64_t frame;
        int sideWhenOdd;  // animWork[3] after an odd number of blocked turns
        bool bump;
    };
    // The count of blocked turns picks the frame modulo eight: 1, 2, 5 and 6 give 16; 3, 4 and 7
    // give 17; 8 gives 20 with a bump sound at double rate. A diagonal push (bits 6) at count 0
    // gives 17.
    const Case cases[] = {
        {2, 8, 20, 8, true},  {2, 1, 16, 1, false}, {2, 2, 16, 1, false}, {2, 5, 16, 1, false},
        {2, 6, 16, 1, false}, {2, 3, 17, 3, false}, {2, 4, 17, 3, false}, {2, 7, 17, 3, false},
        {6, 0, 17, 3, false},  // a diagonal against the edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("bits " + std::to_string(c.bits) + " blocked " + std::to_string(c.blocked));
        player().moveWork[kPlayerMoveBits] = c.bits;
        player().moveWork[kPlayerBlockedTurns] = c.blocked;
        // animWork[2] is the counter that each draw at p 0 steps; it is reset so each case begins
        // from the same parity.
        player().animWork[2] = 0;
        const CapturedJob first = Body(0);  // the counter becomes 1: odd
        EXPECT_EQ(first.id, c.frame);
        EXPECT_FALSE(first.mirror);
        EXPECT_EQ(player().animWork[3], c.sideWhenOdd);
        DrawAt(1);
        EXPECT_EQ(SoundsOf(kBump).size(), c.bump ? 1u : 0u);
        if (c.bump) {
            EXPECT_DOUBLE_EQ(SoundsOf(kBump)[0].playRate, 2.0);
        }
        // The blocked hop peaks 32 pixels above the cell at p 5.
        EXPECT_DOUBLE_EQ(Body(5).y, CellY(0) - 32.0) << "the top of the hop";
        EXPECT_EQ(Frame(12), static_cast<int64_t>(c.frame)) << "held for the turn";
        // The second draw at p 0 makes the counter even: mirrored unless it is the bump, and
        // animWork[3] becomes 8 for the bump or one more than before otherwise.
        const CapturedJob second = Body(0);  // the counter becomes 2: even
        EXPECT_EQ(second.mirror, !c.bump) << "mirrored on an even counter, never the bump";
        EXPECT_EQ(player().animWork[3], c.bump ? 8 : c.sideWhenOdd + 1);
    }
}

// Neither an attack turn nor a hurt turn (hp 100 below prevHp) shows the blocked pose or steps its
// counter.
TEST_F(IceCharacterDrawingTest, NoBlockedPoseOnAnAttackOrHurtTurn) {
    player().moveWork[kPlayerMoveBits] = 2;
    player().moveWork[kPlayerBlockedTurns] = 1;
    Attack(1, 1);
    EXPECT_EQ(Frame(21), 0);
    EXPECT_EQ(player().animWork[2], 0);
    Attack(0, 0);
    player().hp = 100;
    EXPECT_EQ(Frame(0), 0);
    EXPECT_EQ(player().animWork[2], 0);
}

TEST_F(IceCharacterDrawingTest, ChargedPoseLeansAndHops) {
    // A ready charge shows frame 4, leaning 12 pixels left by Ease(p/8) and hopping 8 pixels by
    // Ease(p/4).
    player().moveWork[kPlayerChargeState] = kChargeReady;
    const CapturedJob at2 = Body(2);
    EXPECT_EQ(at2.id, 4u);
    EXPECT_DOUBLE_EQ(at2.x, CellX(0) - 12.0 * Ease(2 / 8.0));
    EXPECT_DOUBLE_EQ(at2.y, CellY(0) - 8.0 * Ease(2 / 4.0));
    const CapturedJob at12 = Body(12);
    EXPECT_EQ(at12.id, 4u);
    EXPECT_DOUBLE_EQ(at12.x, CellX(0) - 12.0);
    player().hp = 100;
    // With hp below prevHp the charged pose still wins over the hurt one.
    EXPECT_EQ(Frame(10), 4) << "charged wins over hurt";
}

TEST_F(IceCharacterDrawingTest, DoubleChargeMarkAndSounds) {
    // A double charge shows frame 14, with a sound at p 1 and, at p 10, the end sound; frame 7
    // follows at p 11.
    player().moveWork[kPlayerDoubleCharge] = 1;
    DrawAt(1);
    EXPECT_EQ(Character()[0].id, 14u);
    EXPECT_EQ(SoundsOf(kDoubleCharge).size(), 1u);
    const std::vector<CapturedJob> marks = CaptureJobs(field_, kIcons);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].id, 3u);
    // The double-charge mark is icon 3, placed 24 pixels right of and above the cell at scale 2.
    EXPECT_DOUBLE_EQ(marks[0].x, CellX(0) + 24);
    EXPECT_DOUBLE_EQ(marks[0].y, CellY(0) - 24);
    EXPECT_DOUBLE_EQ(marks[0].scaleX, 2.0);
    EXPECT_EQ(marks[0].blendMode, 17);
    EXPECT_DOUBLE_EQ(Character()[0].y, CellY(0) - 9.0 * Ease(1 / 5.0));
    DrawAt(3);
    EXPECT_TRUE(CaptureJobs(field_, kIcons).empty()) << "3 mod 5 hides the mark";
    DrawAt(10);
    EXPECT_EQ(SoundsOf(kDoubleChargeEnd).size(), 1u);
    EXPECT_EQ(Character()[0].id, 14u);
    EXPECT_EQ(Frame(11), 7);
    player().hp = 100;
    // On a hurt turn the double charge draws frame 0 instead.
    EXPECT_EQ(Frame(3), 0) << "not on a hurt turn";
}

TEST_F(IceCharacterDrawingTest, AnItemRefusedForChargeShowsTheUsePoseThenTheRefusal) {
    player().moveWork[kPlayerItemUsed] = 1;
    player().moveWork[kPlayerItemRefused] = 1;
    struct Case {
        int p;
        uint64_t frame;
        double lift;
        double markRise;  // 0: no mark
    };
    // Frames run 4, then 5 at p 6, then 6 from p 8. The body lifts to 10 pixels by p 8 and is back
    // down by p 14. At p 14 the refusal mark (icon 13) appears 32 pixels up with the buzzer; it
    // rises to 48 by p 19 and sinks again by p 22.
    const Case cases[] = {
        {0, 4, 0, 0},
        {3, 4, 0, 0},
        {6, 5, 10 * Ease(0.5), 0},
        {8, 6, 10, 0},
        {10, 6, 10 - 10 * 0.25, 0},
        {14, 6, 0, 32},
        {16, 6, 0, 32 + 16 * Ease(0.4)},
        {19, 6, 0, 48},
        {22, 6, 0, 48 - 16 * 0.36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("p " + std::to_string(c.p));
        const CapturedJob body = Body(c.p);
        EXPECT_EQ(body.id, c.frame);
        EXPECT_NEAR(body.y, CellY(0) - c.lift, 1e-9);
        const std::vector<CapturedJob> marks = CaptureJobs(field_, kIcons);
        ASSERT_EQ(marks.size(), c.markRise > 0 ? 1u : 0u);
        if (c.markRise > 0) {
            EXPECT_EQ(marks[0].id, 13u);
            EXPECT_NEAR(marks[0].y, CellY(0) - c.markRise, 1e-9);
        }
        EXPECT_EQ(SoundsOf(kRefusal).size(), c.p == 14 ? 1u : 0u);
    }
    // Used but not refused: no mark is drawn.
    player().moveWork[kPlayerItemRefused] = 0;
    DrawAt(16);
    EXPECT_TRUE(CaptureJobs(field_, kIcons).empty()) << "an item used with enough charge shows no mark";
}

TEST_F(IceCharacterDrawingTest, ARefusalWithoutAnItemUseShowsThePlainRefusal) {
    player().moveWork[kPlayerItemRefused] = 1;
    const CapturedJob body = Body(2);
    EXPECT_EQ(body.id, 6u);
    const std::vector<CapturedJob> marks = CaptureJobs(field_, kIcons);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_NEAR(marks[0].y, CellY(0) - 32 - 16 * Ease(0.4), 1e-9);
    // A refusal alone shows frame 6 and a mark already risen as at p 16, but no buzzer from the
    // drawing.
    EXPECT_TRUE(SoundsOf(kRefusal).empty()) << "the item runner plays the refusal";
}

TEST_F(IceCharacterDrawingTest, AHealedTurnFlashesGreen) {
    // hp above prevHp marks a healed turn: two extra copies of the body frame are drawn green.
    player().hp = 20500;
    DrawAt(4);
    std::vector<CapturedJob> body = Character();
    ASSERT_EQ(body.size(), 3u);
    EXPECT_EQ(body[1].blendMode, 18);
    // At p 4 both glow alphas have lost a quarter: 255 becomes 191 and 120 becomes 90.
    EXPECT_EQ(body[1].blendParam, static_cast<int>(255 - 255 * 0.25));
    EXPECT_EQ(body[1].color, 0x0100FF00);
    EXPECT_EQ(body[2].blendMode, 17);
    EXPECT_EQ(body[2].blendParam, static_cast<int>(120 - 120 * 0.25));
    EXPECT_EQ(body[2].color, 0x0100FF00);
    for (const CapturedJob& j : body) EXPECT_EQ(j.id, body[0].id);
    player().hp = player().prevHp;
    DrawAt(4);
    EXPECT_EQ(Character().size(), 1u);
}

TEST_F(IceCharacterDrawingTest, ItemAndShieldTimersGlowEveryOtherPair) {
    player().shieldTimer = 4;
    std::vector<size_t> counts;
    for (int i = 0; i < 4; ++i) {
        DrawAt(3);
        counts.push_back(Character().size());
    }
    // Four draws at the same p give glow, none, none, glow, so the glow follows a counter stepped
    // on each draw rather than p.
    EXPECT_EQ(counts, (std::vector<size_t>{2, 1, 1, 2})) << "the counter steps before it is read";
    DrawAt(3);
    // The glow job has blend mode 13 at alpha 128.
    EXPECT_EQ(Character()[1].blendMode, 13);
    EXPECT_EQ(Character()[1].blendParam, 128);
}

TEST_F(IceCharacterDrawingTest, HiddenWhileABossSharesTheCell) {
    player().flags |= kEntitySharedCellBoss;
    // With a boss sharing the cell, the body is drawn through p 6 and hidden from p 7; once
    // contact is seen, it is hidden from p 0.
    EXPECT_EQ(Frame(6), 0);
    EXPECT_EQ(Frame(7), -1);
    player().flags |= kEntityContactSeen;
    EXPECT_EQ(Frame(0), -1);
}

TEST_F(IceCharacterDrawingTest, TheGrazeMarkOnlyWithGrazeSupport) {
    player().animWork[10] = 2;
    DrawAt(0);
    EXPECT_TRUE(CaptureJobs(field_, kGrazeMark).empty()) << "the setting is off";
    // GetInt returns a stored reference, so writing 1 through it turns graze support on.
    SettingsStore().GetInt(StrCode("graze-support"), 0) = 1;
    DrawAt(5);
    const std::vector<CapturedJob> marks = CaptureJobs(field_, kGrazeMark);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].id, 2u);
    EXPECT_DOUBLE_EQ(marks[0].y, CellY(0) - 32);
    EXPECT_DOUBLE_EQ(marks[0].scaleX, 1.5);
    EXPECT_DOUBLE_EQ(marks[0].originY, 1.0);
    // The mark wobbles on a sine of p whose swing is damped by 1 - Ease(p/20), here 1 -
    // Ease(0.25).
    EXPECT_NEAR(marks[0].angle, std::sin(0.9434212162 * 5) * 57.295779578 * (1.0 - Ease(0.25)), 1e-9);
}

TEST_F(IceCharacterDrawingTest, TheDaggerAimSitsOnTheCurrentCellWhileADaggerIsPending) {
    player().prevX = 0;
    player().x = 2;
    // A non-zero dagger slot means a dagger is pending, and the aim is drawn.
    player().moveWork[kDaggerSlot] = 7;
    struct Case {
        int p;
        int alpha;
    };
    // The aim sits on the current cell, not the eased one, and fades in: alpha 0 at p 0, 16 at p
    // 6, then held at 32 from p 12 on.
    for (const Case& c : {Case{0, 0}, Case{6, 16}, Case{12, 32}, Case{30, 32}}) {
        SCOPED_TRACE("p " + std::to_string(c.p));
        DrawAt(c.p);
        const std::vector<CapturedJob> aim = CaptureJobs(field_, kAim);
        ASSERT_EQ(aim.size(), 1u);
        EXPECT_DOUBLE_EQ(aim[0].x, CellX(2)) << "not eased";
        EXPECT_DOUBLE_EQ(aim[0].y, CellY(0));
        EXPECT_DOUBLE_EQ(aim[0].scaleX, 16.0);
        EXPECT_DOUBLE_EQ(aim[0].scaleY, 16.0);
        EXPECT_EQ(aim[0].blendMode, 18);
        EXPECT_EQ(aim[0].blendParam, c.alpha);
        EXPECT_EQ(aim[0].color, 0xffffff);
    }
    player().moveWork[kDaggerSlot] = 0;
    DrawAt(12);
    EXPECT_TRUE(CaptureJobs(field_, kAim).empty());
}

TEST_F(IceCharacterDrawingTest, KnockedOutInTrainingRestartsThePracticeOnce) {
    Entity* spawner = createSpawner(StrCode("mp_spawner_practiceMode"), StrCode("ap_spawner_practiceMode"));
    ASSERT_NE(spawner, nullptr);
    game().training = 1;
    game().trainingStage = 1;
    player().flags |= kEntityDying;
    // Ninety-nine draws of the dying player leave the practice spawner alone; the hundredth sets
    // its moveWork[15] to 1.
    for (int f = 1; f <= 99; ++f) DrawAt(0);
    EXPECT_EQ(spawner->moveWork[15], 0);
    DrawAt(0);
    EXPECT_EQ(spawner->moveWork[15], 1);
    EXPECT_FALSE(Character().empty()) << "the defeat draws the ice character";
    // After the spawner is reset, one more draw does not set it again, so the restart fires once.
    spawner->moveWork[15] = 0;
    DrawAt(0);
    EXPECT_EQ(spawner->moveWork[15], 0);
}

TEST_F(IceCharacterDrawingTest, KnockedOutOnTheBossRushStageRunsTheGameOverScreen) {
    Entity* spawner = createSpawner(StrCode("mp_spawner_practiceMode"), StrCode("ap_spawner_practiceMode"));
    game().training = 1;
    game().trainingStage = 99;
    player().flags |= kEntityDying;
    // On training stage 99 the spawner is never touched, and the hundred draws leave animWork[19]
    // at 100.
    for (int f = 1; f <= 100; ++f) DrawAt(0);
    EXPECT_EQ(spawner->moveWork[15], 0);
    EXPECT_EQ(player().animWork[19], 100) << "the game-over screen draws the defeat";
}

TEST_F(IceCharacterDrawingTest, RegistrationPutsTheCharacterAtTheHeadOfItsDrawTable) {
    PatternRegistry& registry = PatternRegistry::GetInstance();
    // Registration adds the character row under its key, so a call through the registry draws the
    // character, and it also registers the two projectile movements and three extra animations.
    registerIceCharacterPatterns();
    const auto row = registry.animationMap().find(StrCode("ap_dorena_playerchar"));
    ASSERT_NE(row, registry.animationMap().end());
    EXPECT_STREQ(row->second.name, "ap_dorena_playerchar");
    EXPECT_STREQ(row->second.description, "ドレナちゃん");
    EXPECT_EQ(registry.callAnimation(&player(), &field_, StrCode("ap_dorena_playerchar")), 0);
    EXPECT_EQ(Character().size(), 1u) << "game initialisation's key now draws the character";
    for (const char* key : {"mp_dorenaIceRocketProjectile", "mp_dorenaIceDecoyProjectile"})
        EXPECT_NE(registry.movementMap().find(StrCode(key)), registry.movementMap().end()) << key;
    for (const char* key : {"ap_dorenaIceRocketProjectile", "ap_dorenaIceDecoyProjectile", "ap_dorena_icedmg_debug"})
        EXPECT_NE(registry.animationMap().find(StrCode(key)), registry.animationMap().end()) << key;
}

}  // namespace
