/*
 * Tests for ap_velna_playerchar, which queues the player character's sprite, icon, marker, guide
 * and sound requests for one frame of the current turn. The fixture gives the player equal hp and
 * prevHp, so the character starts unhurt. Before each call, DrawAt empties the field's jobs and
 * the sound queue, so every assertion sees only that one call's output. Each test sets player
 * state (position, moveWork slots, flags, timers or settings), draws at chosen frames and compares
 * captured jobs and sounds. Sprite indices at 320 and above are read on the right-facing block,
 * and values from 640 up are compared as absolute indices.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/save_file_handler.h"
#include "engine/base/string_code.h"
#include "engine/media/game_input.h"
#include "engine/media/input_control.h"
#include "game/player/player_control.h"
#include "game/player/player_patterns.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "tests/support/captured_jobs.h"
#include "tests/support/looks_fixture.h"

namespace {

// Job family that marks the character sprite; Character() and Index() filter on it, so shadows and
// icons are ignored there.
constexpr uint64_t kSheet = StrCode("velna");
constexpr uint64_t kIcons = StrCode("fieldIcon");
constexpr StringCode kBump = StrCode("player-bump");

class FirstCharacterDrawingTest : public LooksFixture {
protected:
    void SetUp() override {
        LooksFixture::SetUp();
        Entity& p = player();
        // Matching hp and prevHp means unhurt; tests lower hp (15000, 10000) to make the draw take
        // its hurt branches.
        p.hp = p.prevHp = 20000;
    }
    Entity& player() { return live().player; }

    // Draws at frame d of the turn on a clean field and sound queue.
    void DrawAt(int d) {
        // Clearing both the jobs and the sound queue and counts keeps each DrawAt independent, so
        // repeated draws never pile up jobs or sounds.
        ClearJobs(field_);
        SoundControl::GetInstance().requestQueue.clear();
        SoundControl::GetInstance().requestCounts.clear();
        game().framesSinceTurn = d;
        ap_velna_playerchar(&player(), &field_);
    }
    std::vector<CapturedJob> Character() const { return CaptureJobs(field_, kSheet); }
    // The character sprite's index, or -1 when none was queued.
    int64_t Index(int d) {
        DrawAt(d);
        const std::vector<CapturedJob> jobs = Character();
        // Only the first character job is read; tests that expect extra copies, such as guard or
        // glow, look at the full list instead.
        return jobs.empty() ? -1 : static_cast<int64_t>(jobs[0].id);
    }
};

TEST_F(FirstCharacterDrawingTest, IdleStandsOnItsCellFacingRight) {
    player().x = player().prevX = 1;
    DrawAt(3);
    const std::vector<CapturedJob> jobs = Character();
    ASSERT_EQ(jobs.size(), 1u);
    // Idle and facing right gives pose 13 on the 320 block, placed on the cell itself with no
    // offset.
    EXPECT_EQ(jobs[0].id, 320u + 13u);
    EXPECT_DOUBLE_EQ(jobs[0].x, CellX(1));
    EXPECT_DOUBLE_EQ(jobs[0].y, CellY(0));
    // Priority 16 with blend mode 17 at alpha 255 and white tint is the plain, unmodified look of
    // the character.
    EXPECT_EQ(jobs[0].priority, 16);
    EXPECT_EQ(jobs[0].blendMode, 17);
    EXPECT_EQ(jobs[0].blendParam, 255);
    EXPECT_EQ(jobs[0].color, 0xffffff);
}

TEST_F(FirstCharacterDrawingTest, AMoveSlidesInFiveFramesWithItsPoses) {
    player().prevX = 0;
    player().x = 1;
    struct Case {
        int d;
        int64_t index;
    };
    // From prevX 0 to x 1, pose 61 holds through frame 7, pose 8 covers frames 8 to 10, and idle
    // pose 13 returns at frame 11.
    for (const Case& c : {Case{0, 320 + 61}, Case{7, 320 + 61}, Case{8, 320 + 8}, Case{10, 320 + 8}, Case{11, 320 + 13}})
        EXPECT_EQ(Index(c.d), c.index) << "d " << c.d;
    DrawAt(5);
    EXPECT_DOUBLE_EQ(Character()[0].x, CellX(1));
    DrawAt(2);
    // Worked value at d=2: 64 * (2 - 0.4) * 0.4 = 40.96 px past CellX(0); by frame 5 the slide has
    // reached CellX(1).
    EXPECT_DOUBLE_EQ(Character()[0].x, CellX(0) + 64.0 * (2.0 - 0.4) * 0.4);
    player().x = -1;
    // A step left from prevX 0 gives pose 26, and a step down in y gives pose 11, both still on
    // the 320 block.
    EXPECT_EQ(Index(3), 320 + 26);
    player().x = 0;
    player().y = 1;
    EXPECT_EQ(Index(3), 320 + 11);
}

// Pushing right at the right edge for eight turns in a row.
TEST_F(FirstCharacterDrawingTest, BlockedTurnsRunTheirSequenceAndBumpOnTheEighth) {
    player().x = player().prevX = 2;
    player().moveWork[kPlayerMoveBits] = 2;
    struct Turn {
        int k;
        int64_t atD4, atD12;
    };
    // k is the turn count modulo 8; entries below 640 are offsets added to that turn's block, and
    // entries of 640 or more are absolute.
    const Turn turns[] = {{1, 199, 199}, {2, 199, 199}, {3, 200, 200}, {4, 200, 200},
                          {5, 203, 203}, {6, 204, 204}, {7, 170, 640 + 3}, {0, 640 + 1, 640 + 1}};
    for (int i = 0; i < 8; ++i) {
        const Turn& t = turns[i];
        player().moveWork[kPlayerBlockedTurns] = i + 1;
        // The block alternates between 320 and 0 each turn, which the test ties to the
        // blocked-turn counter being odd on the first turn.
        const int sheet = (i % 2 == 0) ? 320 : 0;  // the counter is odd on the first turn
        // The bump sound is checked after the frame-1 draw alone, because DrawAt cleared the queue
        // that the frame-0 draw filled.
        DrawAt(0);
        DrawAt(1);
        const bool bump = t.k == 0;
        EXPECT_EQ(SoundsOf(kBump).size(), bump ? 1u : 0u) << "k " << t.k;
        if (bump) {
            EXPECT_DOUBLE_EQ(SoundsOf(kBump)[0].playRate, 2.0);
        }
        // Example: turn 7 at d=12 expects 640 + 3 as given, while turn 3 at d=4 on block 320
        // expects 520.
        const int64_t d4 = t.atD4 >= 640 ? t.atD4 : sheet + t.atD4;
        const int64_t d12 = t.atD12 >= 640 ? t.atD12 : sheet + t.atD12;
        EXPECT_EQ(Index(4), d4) << "k " << t.k;
        EXPECT_EQ(Index(12), d12) << "k " << t.k;
    }
    // After eight blocked turns the test expects animWork[2] to hold 8.
    EXPECT_EQ(player().animWork[2], 8);
}

TEST_F(FirstCharacterDrawingTest, TheStumbleRunsFramesOneSixtyEightToOneSeventyTwo) {
    player().moveWork[kPlayerMoveBits] = 1;
    player().moveWork[kPlayerBlockedTurns] = 7;
    struct Case {
        double d;
        int frame;
    };
    // The stumble advances one frame every two draw frames: d=6 gives 168 + 3 = 171. Reducing
    // modulo 320 lets either block pass.
    for (const Case& c : {Case{0, 168}, Case{2, 169}, Case{4, 170}, Case{6, 171}, Case{8, 172}})
        EXPECT_EQ(Index(static_cast<int>(c.d)) % 320, c.frame) << "d " << c.d;
    // One frame after the stumble ends, the absolute pose 643 is shown.
    EXPECT_EQ(Index(9), 640 + 3);
}

TEST_F(FirstCharacterDrawingTest, CombosChooseTheAttackVariant) {
    player().moveWork[kPlayerAttackSide] = 1;
    player().moveWork[kPlayerAttackShown] = kNoAttackShown;
    struct Case {
        int combo;
        int atD1, atD3, atD6;
    };
    // Several combos share a variant: 9 and 2 use 174/177/178, and 6, 8 and 10 use 55/56/57.
    const Case cases[] = {
        {1, 14, 14, 15},   {9, 174, 177, 178}, {2, 174, 177, 178}, {6, 55, 56, 57},
        {8, 55, 56, 57},   {7, 62, 64, 67},    {5, 126, 127, 127}, {10, 55, 56, 57},
    };
    for (const Case& c : cases) {
        player().moveWork[kPlayerCombo] = c.combo;
        EXPECT_EQ(Index(1), 320 + c.atD1) << "combo " << c.combo;
        EXPECT_EQ(Index(3), 320 + c.atD3) << "combo " << c.combo;
        EXPECT_EQ(Index(6), 320 + c.atD6) << "combo " << c.combo;
    }
    // Attack side -1 reads the same combo-9 pose 174 without the 320 offset; by frame 30 the
    // window is over and idle pose 13 shows.
    player().moveWork[kPlayerAttackSide] = -1;
    player().moveWork[kPlayerCombo] = 9;
    EXPECT_EQ(Index(1), 174);
    EXPECT_EQ(Index(30), 13) << "after the last window the attack pose ends";
}

TEST_F(FirstCharacterDrawingTest, GloveAttackShowsItsFrameAllTurn) {
    player().moveWork[kPlayerAttackSide] = 1;
    // Each glove variant holds one pose from frame 0 through frame 40, while x moves from 12 px
    // left of the cell to 12 px right.
    for (const auto& [shown, frame] : {std::pair{kGloveAttackShownA, 206}, std::pair{kGloveAttackShownB, 207}}) {
        player().moveWork[kPlayerAttackShown] = shown;
        EXPECT_EQ(Index(0), 320 + frame);
        EXPECT_DOUBLE_EQ(Character()[0].x, CellX(0) - 12.0);
        EXPECT_EQ(Index(40), 320 + frame);
        EXPECT_DOUBLE_EQ(Character()[0].x, CellX(0) + 12.0);
    }
}

TEST_F(FirstCharacterDrawingTest, HurtWhileAttackingShowsTheHurtShakeFromFrameTen) {
    player().moveWork[kPlayerAttackSide] = 1;
    player().moveWork[kPlayerCombo] = 9;
    player().moveWork[kPlayerAttackShown] = kNoAttackShown;
    // hp below prevHp together with a running hitTimer makes the character hurt in the middle of a
    // combo-9 attack.
    player().hp = 15000;
    player().hitTimer = 3;
    EXPECT_EQ(Index(9), 320 + 178);
    for (int d = 10; d <= 16; ++d) {
        EXPECT_EQ(Index(d), 320 + 29) << "d " << d;
        const double t = std::clamp((d - 7) / 10.0, 0.0, 1.0);
        // Worked shake: at d=10, t=0.3 and 10%4=2 gives +2.1, cut to 2; at d=12, t=0.5 and 12%4=0
        // gives -1.5, cut toward zero to -1.
        const int shake = static_cast<int>((d % 4 < 2 ? -1.0 : 1.0) * 3.0 * (1.0 - t));
        EXPECT_DOUBLE_EQ(Character()[0].x, CellX(0) + shake) << "d " << d;
        EXPECT_EQ(Character()[0].blendParam, 255) << "no blink during the shake";
    }
    // Once the shake frames are past, frame 17 goes back to attack pose 178.
    EXPECT_EQ(Index(17), 320 + 178) << "the attack frame returns while its window lasts";
}

TEST_F(FirstCharacterDrawingTest, BlinksOnEveryThirdFrameWhileTheHitTimerRuns) {
    player().hitTimer = 2;
    int dimmed = 0;
    for (int d = 20; d < 29; ++d) {
        DrawAt(d);
        const int alpha = Character()[0].blendParam;
        // Alpha drops to 160 only when animWork[0] is a multiple of 3; three dimmed draws out of
        // nine holds when that counter steps once per draw.
        EXPECT_EQ(alpha, player().animWork[0] % 3 == 0 ? 160 : 255);
        if (alpha == 160) ++dimmed;
    }
    EXPECT_EQ(dimmed, 3);
}

TEST_F(FirstCharacterDrawingTest, GuardedAndGlowingCopies) {
    player().flags |= kEntityGuarded;
    DrawAt(20);
    std::vector<CapturedJob> jobs = Character();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].blendMode, 18);
    EXPECT_EQ(jobs[0].color, 0x333333);
    // The guard adds a second copy with this tint at alpha int(0.6 * 255) = 153, and the first
    // copy switches to blend mode 18 with a dark tint.
    EXPECT_EQ(jobs[1].color, 0x1880088);
    EXPECT_EQ(jobs[1].blendParam, static_cast<int>(0.6 * 255));
    player().flags &= ~static_cast<uint64_t>(kEntityGuarded);
    player().itemTimer = 3;
    for (int frame = 0; frame < 4; ++frame) {
        DrawAt(20);
        jobs = Character();
        // With itemTimer running, an additive copy of the same pose at alpha 128 is added only
        // while animWork[0] % 4 is 0 or 1.
        const bool glow = player().animWork[0] % 4 < 2;
        ASSERT_EQ(jobs.size(), glow ? 2u : 1u);
        if (glow) {
            EXPECT_EQ(jobs[1].blendMode, 13);
            EXPECT_EQ(jobs[1].blendParam, 128);
            EXPECT_EQ(jobs[1].id, jobs[0].id);
        }
    }
}

TEST_F(FirstCharacterDrawingTest, BossContactHidesTheCharacterButNotItsMarks) {
    struct Case {
        uint64_t flags;
        int d;
        bool hidden;
    };
    // With the shared-cell boss flag the character hides from frame 7 on; once contact has been
    // seen it hides from frame 0 even when guarded; contact seen alone still draws at frame 9.
    const Case cases[] = {{kEntitySharedCellBoss, 6, false},
                          {kEntitySharedCellBoss, 7, true},
                          {kEntitySharedCellBoss | kEntityContactSeen, 0, true},
                          {kEntitySharedCellBoss | kEntityContactSeen | kEntityGuarded, 0, true},
                          {kEntityContactSeen, 9, false}};
    player().moveWork[kPlayerItemRefused] = 1;
    for (const Case& c : cases) {
        // Flags are replaced as a whole each case, so earlier cases leave no bits behind;
        // kPlayerItemRefused keeps the icon expected in every case.
        player().flags = kEntityLive | c.flags;
        DrawAt(c.d);
        EXPECT_EQ(Character().empty(), c.hidden) << std::hex << c.flags << " d " << c.d;
        EXPECT_EQ(CaptureJobs(field_, kIcons).size(), 1u);
    }
}

TEST_F(FirstCharacterDrawingTest, ItemRefusedShowsItsFrameAndIcon) {
    player().moveWork[kPlayerItemRefused] = 1;
    // The refused pose 191 comes with one double-width icon 13 at priority 16, 32 px above the
    // cell.
    EXPECT_EQ(Index(0), 320 + 191);
    const std::vector<CapturedJob> icons = CaptureJobs(field_, kIcons);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].id, 13u);
    EXPECT_EQ(icons[0].priority, 16);
    EXPECT_DOUBLE_EQ(icons[0].scaleX, 2.0);
    EXPECT_DOUBLE_EQ(icons[0].y, CellY(0) - 32.0);
    DrawAt(5);
    // By frame 5 the icon has risen another 16 px.
    EXPECT_DOUBLE_EQ(CaptureJobs(field_, kIcons)[0].y, CellY(0) - 48.0);
    player().hp = 10000;  // hurt: no mark
    DrawAt(5);
    EXPECT_TRUE(CaptureJobs(field_, kIcons).empty());
}

TEST_F(FirstCharacterDrawingTest, DoubleChargeSoundsFramesAndBlinkingIcon) {
    player().moveWork[kPlayerDoubleCharge] = 1;
    for (int d = 0; d <= 12; ++d) {
        const int64_t index = Index(d);
        // Pose 75 holds through frame 10, then 70; the icon shows while d <= 10 and d % 5 < 3, so
        // on 0-2, 5-7 and 10.
        EXPECT_EQ(index, 320 + (d <= 10 ? 75 : 70)) << "d " << d;
        const size_t icons = CaptureJobs(field_, kIcons).size();
        EXPECT_EQ(icons, (d <= 10 && d % 5 < 3) ? 1u : 0u) << "d " << d;
        // The start sound is requested only at frame 1 and the end sound only at frame 10.
        EXPECT_EQ(SoundsOf(StrCode("player-double-charge")).size(), d == 1 ? 1u : 0u);
        EXPECT_EQ(SoundsOf(StrCode("player-double-charge-end")).size(), d == 10 ? 1u : 0u);
    }
}

TEST_F(FirstCharacterDrawingTest, GrazeMarkerOnlyWithGrazeSupport) {
    player().animWork[10] = 1;
    DrawAt(0);
    EXPECT_TRUE(CaptureJobs(field_, StrCode("grazeMarker")).empty());
    // GetInt returns a reference here, so this assignment turns the setting on for later draws.
    SettingsStore().GetInt(StrCode("graze-support"), 0) = 1;
    DrawAt(20);
    const std::vector<CapturedJob> marks = CaptureJobs(field_, StrCode("grazeMarker"));
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_DOUBLE_EQ(marks[0].y, CellY(0) - 32.0);
    EXPECT_DOUBLE_EQ(marks[0].originY, 1.0);
    EXPECT_DOUBLE_EQ(marks[0].angle, 0.0);
}

// The guide's points turn about the character towards -45 (setting 2) or +45
// degrees (setting 3); a trailing set joins once the button is held 4 frames.
TEST_F(FirstCharacterDrawingTest, DiagonalGuideTurnsItsPointsWithTheSetting) {
    GameInput* diagonal = InputControl::GetInstance().GetGameInput("diagonal1");
    ASSERT_NE(diagonal, nullptr);
    const uint64_t light = StrCode("guideLight"), dark = StrCode("guideDark");
    struct Case {
        int setting, held;
        size_t sprites;
        double finalAngle;  // degrees of the current set
    };
    // Settings 0 and 1 draw no guide; with setting 2, holding 3 frames shows one set of 8 and
    // holding 4 or more adds the trailing set, for 16.
    const Case cases[] = {{0, 10, 0, 0}, {1, 10, 0, 0}, {2, 0, 0, 0}, {2, 3, 8, 0},
                          {2, 4, 16, 0}, {2, 10, 16, -45}, {3, 10, 16, 45}};
    for (const Case& c : cases) {
        SettingsStore().GetInt(StrCode("diagonal-button"), 0) = c.setting;
        diagonal->downFrames = c.held;
        DrawAt(20);
        const std::vector<CapturedJob> all = Jobs();
        std::vector<CapturedJob> guide;
        for (const CapturedJob& j : all)
            if (j.family == light || j.family == dark) guide.push_back(j);
        ASSERT_EQ(guide.size(), c.sprites) << "setting " << c.setting << " held " << c.held;
        // Angles are checked only for holds of 5 frames or more, where the guide has finished
        // turning to its final angle.
        if (c.held < 5 || guide.empty()) continue;
        for (const CapturedJob& j : guide) EXPECT_EQ(j.priority, 17);
        // The current set is the last eight; its second point started 80 px right.
        const CapturedJob& right = guide[guide.size() - 8 + 2];
        const double a = c.finalAngle * 3.14159265358979323846 / 180.0;
        // Worked value for setting 2: cos(-45°) * 80 ≈ 56.57, so the point sits about 56.57 px
        // right of and 56.57 px above the cell centre.
        EXPECT_NEAR(right.x, CellX(0) + 80.0 * std::cos(a), 1e-9);
        EXPECT_NEAR(right.y, CellY(0) + 80.0 * std::sin(a), 1e-9);
        EXPECT_DOUBLE_EQ(right.angle, 0.0) << "only the positions turn";
        EXPECT_EQ(right.color, 0xffffff);
        EXPECT_EQ(guide.back().color, 0x000000);
    }
}

TEST_F(FirstCharacterDrawingTest, KnockedOutInTrainingRestartsThePracticeOnce) {
    Entity* spawner = createSpawner(StrCode("mp_spawner_practiceMode"), StrCode("ap_spawner_practiceMode"));
    ASSERT_NE(spawner, nullptr);
    game().training = 1;
    game().trainingStage = 1;
    player().flags |= kEntityDying;
    // After 99 draws while dying, the practice spawner has not been signalled yet.
    for (int f = 1; f <= 99; ++f) DrawAt(0);
    EXPECT_EQ(spawner->moveWork[15], 0);
    DrawAt(0);
    // The 100th draw writes 1 into the spawner's moveWork[15], and only two jobs are queued for
    // that frame.
    EXPECT_EQ(spawner->moveWork[15], 1);
    EXPECT_EQ(Jobs().size(), 2u) << "only the defeat's shadow and character";
    spawner->moveWork[15] = 0;
    // Once the test resets the slot, a further draw leaves it at 0, so the restart is signalled
    // only once.
    DrawAt(0);
    EXPECT_EQ(spawner->moveWork[15], 0);
}

TEST_F(FirstCharacterDrawingTest, KnockedOutOutsideTrainingRunsTheGameOverScreen) {
    Entity* spawner = createSpawner(StrCode("mp_spawner_practiceMode"), StrCode("ap_spawner_practiceMode"));
    game().training = 1;
    game().trainingStage = 99;
    player().flags |= kEntityDying;
    // At a training stage other than 1, the same 100 draws leave the spawner untouched;
    // animWork[19] is expected at 100 and backToTitle stays 0.
    for (int f = 1; f <= 100; ++f) DrawAt(0);
    EXPECT_EQ(spawner->moveWork[15], 0);
    EXPECT_EQ(player().animWork[19], 100) << "the game-over screen draws the defeat";
    EXPECT_EQ(game().backToTitle, 0) << "nothing until ok";
}

}  // namespace
