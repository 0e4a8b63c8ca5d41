// The stage-4 pair's member draw, read back from the captured jobs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/media/graph_control.h"
#include "game/bosses/boss_patterns.h"
#include "game/bosses/sc1_boss4.h"
#include "game/world/entities/entity_pools.h"
#include "tests/support/looks_fixture.h"

namespace {

// Fixture for the member-draw tests; each case builds one member with createEnemy and reads back
// what is captured when it is drawn.
class MemberDrawTest : public LooksFixture {
protected:
    // Tests that loop over cases call SetUp again for each case, so every case starts from freshly
    // registered patterns and the same scenario and character.
    void SetUp() override {
        LooksFixture::SetUp();
        registerSc1Boss4Patterns();
        game().scenario = 1;
        game().characterType = kCharacterFirst;
    }
    // Previous and current cells are equal, so the member is drawn without a glide; the kind and
    // animation key are what separate Pelia from Gaela, and 980 HP with the standing pose is the
    // resting state.
    Entity* Member(bool isPelia, int x, int y) {
        Entity* m = createEnemy();
        m->flags = kEntityLive;
        m->x = m->prevX = x;
        m->y = m->prevY = y;
        m->hp = m->maxHp = 980;
        m->kind = isPelia ? kPeliaFamily : kGaelaFamily;
        m->animationKey = isPelia ? StrCode("ap_pelia") : StrCode("ap_gaela");
        m->pose = kGaepelStand;
        return m;
    }
};

// The frame is picked by the pose modulo 100: 1→0, 2→1, 4→2, 7→3, and any other remainder, such as
// 3, 5, 8 or 0, falls back to frame 0. Mirroring starts at 2001, so 2000 is plain while 2004 gives
// frame 2 mirrored.
TEST_F(MemberDrawTest, ThePoseModuloAHundredPicksTheFrameAndFromTwoThousandOneItIsMirrored) {
    const struct {
        int32_t pose;
        uint64_t frame;
        bool mirrored;
    } cases[] = {
        {1, 0, false},    {2, 1, false},    {1002, 1, false}, {2002, 1, true}, {4, 2, false},
        {2004, 2, true},  {7, 3, false},    {3, 0, false},    {2001, 0, true}, {0, 0, false},
        {5, 0, false},    {2000, 0, false}, {1008, 0, false},
    };
    // The same table is run for Pelia and for Gaela, so the mapping must not depend on which
    // member is drawn.
    for (bool isPelia : {true, false}) {
        for (const auto& c : cases) {
            SetUp();
            Entity* m = Member(isPelia, 7, 0);
            m->pose = c.pose;
            const auto body = Of(Frame(m, 10), m->kind);
            ASSERT_EQ(body.size(), 1u) << c.pose;
            EXPECT_EQ(body[0].id, c.frame) << c.pose;
            EXPECT_EQ(body[0].mirror, c.mirrored) << c.pose;
            // Priority 11, blend mode 17 and blend parameter 255 must hold for every pose and both
            // members.
            EXPECT_EQ(body[0].priority, 11);
            EXPECT_EQ(body[0].blendMode, 17);
            EXPECT_EQ(body[0].blendParam, 255);
        }
    }
}

TEST_F(MemberDrawTest, SheHopsWhereThePoseAsksAndGlidesToHerCell) {
    Entity* m = Member(true, 7, 0);
    // A previous column of 9 with a current column of 7 makes this frame a two-column move, so the
    // x position is eased between the two cells.
    m->prevX = 9;
    // Frame 2 of a move: EaseOut(2/3) = 8/9 of the way; a ten-pixel hop.
    m->pose = kGaepelStand;
    auto body = Of(Frame(m, 2), kPeliaFamily);
    EXPECT_NEAR(body.at(0).x, CellX(9) + (CellX(7) - CellX(9)) * 8.0 / 9.0, 1e-9);
    // The hop height is h·u·(2−u) with u = frame/3.5; at frame 2, u ≈ 0.571, which lifts the body
    // about 8.2 of the ten pixels.
    EXPECT_NEAR(body.at(0).y, CellY(0) - 10.0 * (2 / 3.5) * (2 - 2 / 3.5), 1e-9);
    // Pose 4 stands still; pose 3 jumps thirty pixels at its top.
    m->pose = kGaepelDown;
    EXPECT_DOUBLE_EQ(Of(Frame(m, 2), kPeliaFamily).at(0).y, CellY(0));
    m->pose = kGaepelJump;
    // For the jump, u = 5/5.25 ≈ 0.952, so u·(2−u) ≈ 0.998 and the body sits about 29.9 pixels up,
    // close to the peak.
    EXPECT_NEAR(Of(Frame(m, 5), kPeliaFamily).at(0).y, CellY(0) - 30.0 * (5 / 5.25) * (2 - 5 / 5.25), 1e-9);
}

TEST_F(MemberDrawTest, SharingACellTheTwoSlidePastThenPeliaDrawsThePairSheet) {
    Entity* gaela = Member(false, 0, 0);
    Entity* pelia = Member(true, 0, 0);
    gaela->flags |= kEntitySharedCellBoss;
    pelia->flags |= kEntitySharedCellPlayer;
    // The slide is a smoothstep over six frames running from −10 to +10 pixels: frame 0 gives −10,
    // frame 3 gives 0 and frame 6 gives +10.
    auto slide = [](int frame) {
        const double t = frame / 6.0;
        return 20.0 * (3 - 2 * t) * t * t - 10.0;
    };
    for (int frame = 1; frame <= 6; ++frame) {
        const auto g = Of(Frame(gaela, frame), kGaelaFamily);
        const auto p = Of(Frame(pelia, frame), kPeliaFamily);
        ASSERT_EQ(g.size(), 1u);
        ASSERT_EQ(p.size(), 1u);
        // Word 7 is 1 (odd) after frame 1: Gaela slides right, Pelia left.
        EXPECT_NEAR(g[0].x, CellX(0) + slide(frame), 1e-9) << frame;
        EXPECT_NEAR(p[0].x, CellX(0) - slide(frame), 1e-9) << frame;
    }
    // Drawing the shared frames is what sets the contact mark on Gaela; it is checked before frame
    // 7.
    EXPECT_TRUE(gaela->flags & kEntityContactSeen);
    const auto gJoined = Frame(gaela, 7);
    EXPECT_TRUE(Of(gJoined, kGaelaFamily).empty()) << "Gaela is in Pelia's picture";
    EXPECT_FALSE(Of(gJoined, GraphCtrl::family_PlainBox).empty()) << "her HP bar stays";
    const auto pJoined = Frame(pelia, 7);
    EXPECT_TRUE(Of(pJoined, kPeliaFamily).empty());
    const auto pair = Of(pJoined, kGaepelPairFamily);
    ASSERT_EQ(pair.size(), 1u);
    EXPECT_FALSE(pair[0].mirror) << "word 7 odd";
    EXPECT_DOUBLE_EQ(pair[0].x, CellX(0));
    EXPECT_FALSE(Of(pJoined, GraphCtrl::family_PlainBox).empty());
    // The next turn's marking slides them the other way and mirrors the pair.
    Frame(gaela, 1);
    Frame(pelia, 1);
    EXPECT_NEAR(Of(Frame(gaela, 6), kGaelaFamily).at(0).x, CellX(0) - 10.0, 1e-9);
    EXPECT_TRUE(Of(Frame(pelia, 9), kGaepelPairFamily).at(0).mirror);
    // Apart again: the contact mark clears.
    pelia->flags &= ~uint64_t{kEntitySharedCellPlayer};
    EXPECT_EQ(Of(Frame(pelia, 9), kPeliaFamily).size(), 1u);
    EXPECT_FALSE(pelia->flags & kEntityContactSeen);
}

TEST_F(MemberDrawTest, AuraFadesInUnguardedAndOutWhileAMidbossIsDown) {
    Entity* m = Member(false, 7, 0);
    std::vector<CapturedJob> aura;
    // Fifteen unguarded draws raise the aura counter in animWork[12] to 15; the three aura jobs
    // halve in strength from 60.
    for (int i = 0; i < 15; ++i) aura = Of(Frame(m, 10), kGaelaAuraFamily);
    ASSERT_EQ(aura.size(), 3u);
    EXPECT_EQ(aura[0].blendParam, 60);  // 120 x 15 / 30
    EXPECT_EQ(aura[1].blendParam, 30);
    EXPECT_EQ(aura[2].blendParam, 15);
    EXPECT_EQ(aura[0].blendMode, 2);
    EXPECT_EQ(aura[0].priority, 10);
    EXPECT_NEAR(aura[0].angle, 90.0, 1e-9);  // frame 10: smoothstep 0.5
    m->flags |= kEntityGuarded;
    // While guarded, the counter stays at 15; in the midboss-fall pose it drops by one per draw,
    // so the aura fades out.
    Frame(m, 0);
    EXPECT_EQ(m->animWork[12], 15) << "guarded: the counter holds";
    m->pose = kGaepelMidbossFall;
    Frame(m, 0);
    EXPECT_EQ(m->animWork[12], 14) << "down: the counter falls";
}

TEST_F(MemberDrawTest, ABeatenMidbossFliesOffAndIsFreedAfterNinetyFrames) {
    Entity* m = Member(true, 10, 0);
    m->pose = kGaepelMidbossFlight;
    // The body is drawn on each of the 90 flight frames, and the member is still live after the
    // ninetieth.
    for (int i = 1; i <= 90; ++i) ASSERT_EQ(Of(Frame(m, 0), kPeliaFamily).size(), 1u) << i;
    EXPECT_TRUE(m->isLive());
    const auto last = Of(Frame(m, 0), kPeliaFamily);
    EXPECT_TRUE(last.empty()) << "gone once past 90";
    // Past frame 90 the member is freed: its flags are all zero and it draws nothing.
    EXPECT_EQ(m->flags, 0u);
    // Mirrored, the flight goes left.
    SetUp();
    Entity* g = Member(false, -10, 0);
    // Pose 2006 is mirrored, so the flight runs left; x moves by −600·k and y by −128·k, where k
    // is the smoothstep of 1/75.
    g->pose = 2006;
    const auto body = Of(Frame(g, 0), kGaelaFamily);
    const double t = 1.0 / 75.0;
    const double k = (3 - 2 * t) * t * t;
    EXPECT_NEAR(body.at(0).x, CellX(-10) - 600.0 * k, 1e-9);
    EXPECT_NEAR(body.at(0).y, CellY(0) - 128.0 * k, 1e-9);  // frame 0: no hop yet
}

TEST_F(MemberDrawTest, FinishedTheDefeatAnimationRunsWithTheColumnsFactor) {
    // Left of column 0 both fly left; within -3..3 at full width, beyond at 0.7.
    double flown[2] = {};
    // Column −2 lies within −3..3 and column −6 lies beyond it, so the ratio of the two flown
    // distances must come out at the 0.7 factor.
    const int columns[2] = {-2, -6};
    for (int i = 0; i < 2; ++i) {
        SetUp();
        Entity* m = Member(true, columns[i], 0);
        // Only a member that is finished and dying, in the defeated pose, takes this path; its
        // first drawn body uses frame 2 and it has no aura.
        m->flags |= kEntityFinished | kEntityDying;
        m->pose = kGaepelDefeated;
        const auto first = Of(Frame(m, 0), kPeliaFamily);
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0].id, 2u) << "the down frame";
        EXPECT_TRUE(Of(Frame(m, 0), kPeliaAuraFamily).empty());
        for (int f = 0; f < 60; ++f) Frame(m, 0);
        const auto body = Of(Frame(m, 0), kPeliaFamily);
        ASSERT_EQ(body.size(), 1u);
        flown[i] = body[0].x - CellX(columns[i]);
        int frames = 0;
        // The 400-frame cap stops the loop if the member never frees itself; the assertion after
        // it then fails instead.
        while (m->isLive() && frames < 400) {
            Frame(m, 0);
            ++frames;
        }
        EXPECT_FALSE(m->isLive()) << "gone once the animation ends";
    }
    ASSERT_LT(flown[0], 0.0);
    EXPECT_NEAR(flown[1] / flown[0], 0.7, 1e-9);
}

// On scenario 1 with character 0, only Pelia gets a clear code: Normal, Hard and Lunatic give
// sc1-clear1 to sc1-clear3, while Easy, another character, another scenario or Gaela give 0.
TEST_F(MemberDrawTest, OnlyPeliasDefeatCarriesTheClearOfTheDifficulty) {
    const struct {
        bool isPelia;
        int scenario, character, difficulty;
        uint64_t code;
    } cases[] = {
        {true, 1, 0, kDifficultyEasy, 0},
        {true, 1, 0, kDifficultyNormal, StrCode("sc1-clear1")},
        {true, 1, 0, kDifficultyHard, StrCode("sc1-clear2")},
        {true, 1, 0, kDifficultyLunatic, StrCode("sc1-clear3")},
        {true, 1, 1, kDifficultyHard, 0},
        {true, 2, 0, kDifficultyHard, 0},
        {false, 1, 0, kDifficultyHard, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sc1Boss4ClearCode(c.isPelia, c.scenario, c.character, c.difficulty), c.code)
            << c.isPelia << c.scenario << c.character << c.difficulty;
    }
    // Nightmare must not reuse any of the three clear codes.
    const uint64_t nightmare = sc1Boss4ClearCode(true, 1, 0, kDifficultyNightmare);
    for (const char* clear : {"sc1-clear1", "sc1-clear2", "sc1-clear3"}) EXPECT_NE(nightmare, StrCode(clear));
}

}  // namespace
