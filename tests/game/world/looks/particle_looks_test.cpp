/*
 * Tests the particle looks drawn through LooksFixture. Particle creates a particle with a look
 * code at a cell. Frame empties the field, draws one frame and returns the captured jobs.
 * DrawnFrames runs frames until the particle frees itself. Each test checks the count, family,
 * priority, colour, blend, scale and position of the queued jobs frame by frame, plus the animWork
 * and animWorkReal slots where a look keeps its state. The later sections cover number and text
 * particles, which read fonts and a SmallTexts table, and drawGuardBreak, which draws straight
 * onto the field.
 */
#include "game/world/looks/particle_looks.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "engine/media/primitive.h"
#include "game/player/common_patterns.h"
#include "game/player/ice_character.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/support/captured_jobs.h"
#include "tests/support/looks_fixture.h"
#include "tests/support/renew.h"
#include "tests/support/small_texts.h"

namespace {

// Family of the plain boxes that slashes, streaks and sparkles are drawn with.
constexpr uint64_t kBox = GraphCtrl::family_PlainBox;
class ParticleLookTest : public LooksFixture {
protected:
    Entity* Particle(const char* look, int x = 0, int y = 0) {
        Entity* e = createParticle(StrCode(look));
        // prevX and prevY match x and y, so a look starts with no movement between turns.
        e->x = e->prevX = x;
        e->y = e->prevY = y;
        return e;
    }
    // One frame of the particle's look on an emptied field; its jobs.
    std::vector<CapturedJob> Frame(Entity* e) {
        // Only this frame's jobs are returned, because the field is emptied before Draw.
        ClearJobs(field_);
        Draw(e);
        return Jobs();
    }
    // Frames until the particle frees itself (at most `limit`); the number
    // of frames that queued something.
    int DrawnFrames(Entity* e, int limit = 1000) {
        // A particle queues nothing on the frame it frees itself (the slash test checks this), so
        // that frame is not counted.
        int drawn = 0;
        for (int i = 0; i < limit && e->isLive(); ++i)
            if (!Frame(e).empty()) ++drawn;
        return drawn;
    }
};

TEST_F(ParticleLookTest, SlashesDrawTheirBoxesForTheirLifetime) {
    struct Case {
        const char* look;
        int side;
        size_t boxes;
        int frames;
    };
    // Side 0 draws two boxes and side ±1 three. The dagger lives 11 frames and the slashes 9.
    for (const Case c : {Case{"ap_velna_attack_particle", 0, 2, 9}, Case{"ap_velna_attack_particle", -1, 3, 9},
                         Case{"ap_velna_attack_particle", 1, 3, 9}, Case{"ap_dorena_attack_particle", 0, 2, 9},
                         Case{"ap_bixie_attack_particle", -1, 3, 9}, Case{"ap_dorena_dagger_particle", 1, 3, 11}}) {
        SCOPED_TRACE(std::string(c.look) + " side " + std::to_string(c.side));
        Entity* e = Particle(c.look, 1, 0);
        e->animWork[0] = c.side;
        int frames = 0;
        while (e->isLive() && frames < 50) {
            const auto jobs = Frame(e);
            // The frame that frees the particle queues nothing and is not counted.
            if (!e->isLive()) {
                EXPECT_TRUE(jobs.empty());
                break;
            }
            ++frames;
            ASSERT_EQ(jobs.size(), c.boxes) << "frame " << frames;
            for (const CapturedJob& j : jobs) {
                EXPECT_EQ(j.family, kBox);
                EXPECT_TRUE(j.fast);
                EXPECT_EQ(j.blendParam, 255);
                EXPECT_DOUBLE_EQ(j.x, CellX(1));
            }
            // Side 0 uses a half-width of 32; a one-sided slash uses 16.
            const double outer = c.side == 0 ? 32.0 : 16.0;
            EXPECT_DOUBLE_EQ(jobs[0].scaleX, outer);
            EXPECT_EQ(jobs[0].priority, 13);
            EXPECT_EQ(jobs[1].priority, 14);
            EXPECT_DOUBLE_EQ(jobs[1].scaleY, 0.75 * jobs[0].scaleY);
            if (c.side != 0) {
                // A left slash is anchored at its left edge (origin 0) and a right one at its
                // right edge (origin 1).
                EXPECT_DOUBLE_EQ(jobs[0].originX, c.side < 0 ? 0.0 : 1.0);
                EXPECT_EQ(jobs[2].priority, 15);
                EXPECT_DOUBLE_EQ(jobs[2].angle, 45.0);
                // The third box is turned 45° and is as wide as the outer box's height times √2.
                EXPECT_NEAR(jobs[2].scaleX, jobs[0].scaleY * std::sqrt(2.0), 1e-9);
            }
            // The slashes are flat, scaleY 0, from frame 8 on and the dagger from frame 10, so
            // each is flat on its last drawn frames.
            const bool thin = std::string(c.look) == "ap_dorena_dagger_particle" ? frames >= 10 : frames >= 8;
            EXPECT_EQ(jobs[0].scaleY == 0.0, thin) << "frame " << frames;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_FALSE(e->isLive());
    }
}

TEST_F(ParticleLookTest, SlashColoursByCharacter) {
    struct Case {
        const char* look;
        int outer, core;
    };
    // Outer and core colours of each character's slash; the dagger shares the ice colours.
    for (const Case c : {Case{"ap_velna_attack_particle", 0xffffff, 0x000000},
                         Case{"ap_bixie_attack_particle", 0xccffaa, 0x336600},
                         Case{"ap_dorena_attack_particle", 0xaaccff, 0x003366},
                         Case{"ap_dorena_dagger_particle", 0xaaccff, 0x003366}}) {
        SCOPED_TRACE(c.look);
        const auto jobs = Frame(Particle(c.look));
        ASSERT_EQ(jobs.size(), 2u);
        EXPECT_EQ(jobs[0].color, c.outer);
        EXPECT_EQ(jobs[1].color, c.core);
    }
}

TEST_F(ParticleLookTest, BixieSlashWaitsItsDelayThenDrawsNineFramesLowerAndThicker) {
    Entity* e = Particle("ap_bixie_attack_particle");
    // animWork[2] = 4 gives four empty frames, and animWorkReal[0] = 10 lowers the boxes by 10.
    e->animWork[2] = 4;
    e->animWorkReal[0] = 10.0;
    e->animWorkReal[1] = 4.0;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Frame(e).empty()) << i;
    const auto first = Frame(e);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_DOUBLE_EQ(first[0].y, CellY(0) + 10.0);
    // On the first drawn frame t = 1/8, t(2 - t) = 0.234375, so scaleY = 16 × 0.765625 = 12.25.
    // Eight more drawn frames follow, nine in all.
    EXPECT_NEAR(first[0].scaleY, 16.0 * (1.0 - (1.0 / 8) * (2.0 - 1.0 / 8)), 1e-9);
    EXPECT_EQ(DrawnFrames(e), 8);
}

TEST_F(ParticleLookTest, DaggerTurnsItsBoxesAndStretchesOffAxis) {
    struct Case {
        int angle;
        double half;
    };
    // An angle of 90 keeps a half-width of 32; an angle of 30 widens it to 32 × 1.42 = 45.44. The
    // height is 30 × 0.81 = 24.3 in both cases.
    for (const Case c : {Case{90, 32.0}, Case{30, 32.0 * 1.42}}) {
        SCOPED_TRACE(c.angle);
        Entity* e = Particle("ap_dorena_dagger_particle");
        e->animWork[2] = c.angle;
        const auto jobs = Frame(e);
        ASSERT_EQ(jobs.size(), 2u);
        EXPECT_NEAR(jobs[0].scaleX, c.half, 1e-9);
        EXPECT_DOUBLE_EQ(jobs[0].angle, c.angle);
        EXPECT_NEAR(jobs[0].scaleY, 30.0 * (1.0 - 0.1 * 1.9), 1e-9);
    }
}

TEST_F(ParticleLookTest, HitSparkFlickersFliesOutAndFreesItself) {
    for (const char* look : {"ap_velna_attack_hit_particle", "ap_bixie_attack_hit_particle"}) {
        SCOPED_TRACE(look);
        Entity* e = Particle(look, 1, 1);
        e->animWork[0] = 0x123456;
        auto jobs = Frame(e);
        // animWork[3] is the flicker's on-time (1 to 3). Frame f shows when f % (on + 1) < on;
        // with on = 2, frames 1 and 2 show and frame 3 is blank.
        const int on = e->animWork[3];
        EXPECT_GE(on, 1);
        EXPECT_LE(on, 3);
        EXPECT_EQ(e->animWork[4], 1);
        // Frame 1 shows only when the flicker's on-time covers it.
        ASSERT_EQ(jobs.size(), 1 % (on + 1) < on ? 2u : 0u);
        int frames = 1;
        while (e->isLive() && frames < 500) {
            jobs = Frame(e);
            ++frames;
            const bool shown = frames % (on + 1) < on;
            ASSERT_EQ(jobs.size(), shown ? 2u : 0u) << frames;
            if (shown) {
                EXPECT_EQ(jobs[0].priority, 12);
                EXPECT_EQ(jobs[0].blendParam, 127);
                EXPECT_DOUBLE_EQ(jobs[0].originX, 0.0);
                EXPECT_EQ(jobs[1].blendParam, 255);
                // animWork[0] becomes the colour of the first job, and its angle follows
                // animWorkReal[1].
                EXPECT_EQ(jobs[0].color, 0x123456);
                EXPECT_DOUBLE_EQ(jobs[0].angle, e->animWorkReal[1]);
            }
        }
        EXPECT_FALSE(e->isLive());
    }
    Entity* muted = Particle("ap_velna_attack_hit_particle");
    // With animWork[2] set the spark draws nothing and stays alive.
    muted->animWork[2] = 1;
    EXPECT_TRUE(Frame(muted).empty());
    EXPECT_TRUE(muted->isLive());
}

TEST_F(ParticleLookTest, FirstCharactersSparksTakeTheOtherStyleWhileTheFlagIsSet) {
    // Velna style: decay 0.71 .. 0.8; the other style: 0.82 and thickness 1.
    const auto decay = [&] {
        Entity* e = Particle("ap_velna_attack_hit_particle");
        Frame(e);
        const double d = e->animWorkReal[9];
        e->flags = 0;
        return d;
    };
    EXPECT_LE(decay(), 0.8);
    setHitSparkAlternateStyle(true);
    EXPECT_DOUBLE_EQ(decay(), 0.82);
    setHitSparkAlternateStyle(false);
    EXPECT_LE(decay(), 0.8);

    InputControl& input = InputControl::GetInstance();
    // A press on its first frame (downFrames 1) switches the style on. Next, the on key is held at
    // 2 and only the fresh off press acts.
    input.GetGameInput("debug-hitspark-style-on")->downFrames = 1;
    EXPECT_DOUBLE_EQ(decay(), 0.82);
    input.GetGameInput("debug-hitspark-style-on")->downFrames = 2;
    input.GetGameInput("debug-hitspark-style-off")->downFrames = 1;
    EXPECT_LE(decay(), 0.8);
    // Renew restores the input, and the style is switched off so later tests get the default
    // sparks.
    test_support::Renew(input);
    setHitSparkAlternateStyle(false);
}

TEST_F(ParticleLookTest, GrazeSparkBurstsHomesIntoThePlayerAndFlashes) {
    live().player.x = -2;
    live().player.y = 0;
    Entity* e = Particle("ap_bullet_graze_particle", 2, 0);
    // The spark bursts for 16 frames with two jobs. It then homes (animWork[1] = 1) with three
    // jobs a frame, and on arrival (phase 2) plays one arrival sound.
    for (int i = 0; i < 16; ++i) {
        const auto jobs = Frame(e);
        ASSERT_EQ(jobs.size(), 2u);
        EXPECT_EQ(jobs[0].priority, 12);
        EXPECT_EQ(jobs[1].priority, 13);
    }
    EXPECT_EQ(e->animWork[1], 1);
    int homing = 0;
    while (e->animWork[1] == 1 && homing < 100) {
        const auto jobs = Frame(e);
        ++homing;
        if (e->animWork[1] == 1) { EXPECT_EQ(jobs.size(), 3u); }
    }
    EXPECT_EQ(e->animWork[1], 2);
    EXPECT_EQ(SoundsOf(kGrazeArrivalSound).size(), 1u);
    // The flash sits at the spark's last position, within one step of the player.
    int flashes = 0;
    while (e->isLive() && flashes < 50) {
        const auto jobs = Frame(e);
        ++flashes;
        ASSERT_EQ(jobs.size(), 4u);
        EXPECT_LE(std::hypot(jobs[0].x - CellX(-2), jobs[0].y - CellY(0)), 32.0);
    }
    // The flash lasts 16 frames with four jobs each, then the spark is freed.
    EXPECT_EQ(flashes, 16);
}

TEST_F(ParticleLookTest, GrazeSparkOnThePlayersCellSwitchesToItsFlashOnTheFirstHomingFrame) {
    Entity* e = Particle("ap_bullet_graze_particle");
    // A spark put into its homing phase right on the player's cell skips to the flash and draws
    // nothing that frame.
    e->animWork[1] = 1;
    e->animWorkReal[2] = CellX(0);
    e->animWorkReal[3] = CellY(0);
    EXPECT_TRUE(Frame(e).empty());
    EXPECT_EQ(e->animWork[1], 2);
}

TEST_F(ParticleLookTest, ChargeSparkQueuesItsRingOnTheFieldAndEndsWithinSixteenFrames) {
    live().player.x = 0;
    live().player.y = 0;
    Entity* e = Particle("ap_charge_particle");
    const auto jobs = Frame(e);
    // animWork[2] is drawn from 12 to 17.
    EXPECT_GE(e->animWork[2], 12);
    EXPECT_LE(e->animWork[2], 17);
    if (e->animWork[1] == 1) {
        // The ring is a primitive job on this field; then two streaks.
        ASSERT_EQ(CaptureJobs(field_, DrawFamily::Primitive).size(), 1u);
        EXPECT_EQ(CaptureJobs(field_, kBox).size(), 2u);
        EXPECT_EQ(Primitive::GetInstance().boundField, &field_) << "the bound field is put back";
    }
    int frames = 1;
    while (e->isLive() && frames < 100) {
        Frame(e);
        ++frames;
    }
    // The cap is 16 frames plus the longest draw of animWork[2].
    EXPECT_LE(frames, 16 + 17);
    EXPECT_FALSE(e->isLive());
    // Resets the Primitive counts so later tests start from zero.
    Primitive::GetInstance().ResetCounts();
}

TEST_F(ParticleLookTest, LeavesDriftFadeAndFreeThemselves) {
    Entity* e = Particle("ap_bixie_leafy_particle", 1, 0);
    const auto first = Frame(e);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].family, kLeafFamily);
    EXPECT_EQ(first[0].priority, 13);
    EXPECT_EQ(first[0].color, 0x88ff66);
    // The life is animWork[1] + 1, from 10 to 29. The alpha is 200 × min(1, life / 16); a life of
    // 12 gives 150. The remaining life - 1 frames each draw.
    const int life = e->animWork[1] + 1;
    EXPECT_GE(life, 10);
    EXPECT_LT(life, 30);
    EXPECT_EQ(first[0].blendParam, static_cast<int>(200.0 * std::min(1.0, life / 16.0)));
    EXPECT_EQ(DrawnFrames(e), life - 1);
}

TEST_F(ParticleLookTest, ItemSparkleFlashesTwiceThenFreesItself) {
    Entity* e = Particle("ap_itemget_particle");
    auto jobs = Frame(e);
    ASSERT_EQ(jobs.size(), 4u);
    EXPECT_EQ(jobs[0].priority, 13);
    EXPECT_EQ(jobs[0].color, 0x7fff7f);
    EXPECT_EQ(jobs[2].priority, 14);
    EXPECT_EQ(jobs[2].color, 0x00ff00);
    // animWork[3] is the length of the first flash; animWork[2] turns non-zero two frames after it
    // ends. The second flash then draws animWork[3] frames, read anew, before the sparkle frees
    // itself.
    const int first = e->animWork[3];
    int frames = 1;
    while (e->animWork[2] == 0) {
        Frame(e);
        ++frames;
    }
    EXPECT_EQ(frames, first + 2);
    const int second = e->animWork[3];
    EXPECT_EQ(DrawnFrames(e), second);
    EXPECT_FALSE(e->isLive());
}

TEST_F(ParticleLookTest, ItemUseRisesWithFiveRingsAndBlinksOut) {
    Entity* e = Particle("ap_itemuse_particle");
    e->kind = StrCode("item-icons");
    e->spriteId = StrCode("meat");
    for (int c = 1; c <= 24; ++c) Frame(e);
    auto jobs = Frame(e);  // frame 25: rings 0 to 4 started
    ASSERT_EQ(jobs.size(), 5u);
    EXPECT_DOUBLE_EQ(jobs[0].y, CellY(0) - 45.0);
    EXPECT_EQ(jobs[0].priority, 12);
    // On frame 25, h = 0.78125 × 1.21875 ≈ 0.952, so scaleX ≈ 1.167 and the alpha is 95.
    const double h = (25.0 / 32.0) * (2.0 - 25.0 / 32.0);
    EXPECT_DOUBLE_EQ(jobs[0].scaleX, 4.5 - 3.5 * h);
    EXPECT_EQ(jobs[0].blendParam, static_cast<int>(100.0 * h));
    int frames = 25;
    int blank = 0;
    while (e->isLive()) {
        if (Frame(e).empty()) ++blank;
        ++frames;
    }
    // The icon rises and rings for 150 frames; frame 151 frees it.
    EXPECT_EQ(frames, 151);
    EXPECT_EQ(blank, 16);  // two of every four frames from 121 to 150, and the last
}

TEST_F(ParticleLookTest, ItemReadyAndAttentionUseTheirDefaultsAndLastSeventyFrames) {
    for (const char* look : {"ap_itemready_particle", "ap_character_attention_particle"}) {
        SCOPED_TRACE(look);
        Entity* e = Particle(look);
        e->kind = StrCode("item-icons");
        const auto jobs = Frame(e);
        ASSERT_FALSE(jobs.empty());
        // The mark byte of the default colour never reaches the job.
        EXPECT_EQ(jobs[0].color, 0x00ffff);
        EXPECT_EQ(jobs[0].priority, 12);
        int frames = 1;
        while (e->isLive()) {
            Frame(e);
            ++frames;
        }
        EXPECT_EQ(frames, 71);
    }
}

TEST_F(ParticleLookTest, AttentionGrowsToItsFinalScale) {
    Entity* e = Particle("ap_character_attention_particle");
    for (int c = 1; c < 20; ++c) Frame(e);
    const auto jobs = Frame(e);
    ASSERT_EQ(jobs.size(), 1u);
    // By frame 20 the mark has grown to scale 5 and faded to alpha 0.
    EXPECT_DOUBLE_EQ(jobs[0].scaleX, 5.0);
    EXPECT_EQ(jobs[0].blendParam, 0);
}

TEST_F(ParticleLookTest, FadeOutStandsWhereItWasToldAndTakesItsDuration) {
    Entity* e = Particle("ap_free_position_fadeout_particle", 3, 3);
    e->animWork[1] = 200;
    e->animWork[2] = 0x00ff0000;
    e->animWork[3] = 200;
    e->animWork[4] = 10;
    // animWorkReal[0] and [1] are screen coordinates that replace cell (3, 3). animWork[4] = 10 is
    // the length: by frame 10 the mark reaches scale 2 and alpha 0.
    e->animWorkReal[0] = 50.0;
    e->animWorkReal[1] = 60.0;
    auto jobs = Frame(e);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_DOUBLE_EQ(jobs[0].x, 50.0);
    EXPECT_DOUBLE_EQ(jobs[0].y, 60.0);
    for (int c = 2; c < 10; ++c) Frame(e);
    jobs = Frame(e);
    EXPECT_DOUBLE_EQ(jobs[0].scaleX, 2.0);
    EXPECT_EQ(jobs[0].blendParam, 0);
    EXPECT_EQ(jobs[0].color, 0xff0000);
}

// ---- numbers ----

std::string Glyphs(const std::vector<CapturedJob>& jobs, uint64_t font) {
    // Glyph ids are character codes; this joins those of the jobs in the given font into a string.
    std::string out;
    for (const CapturedJob& j : jobs)
        if (j.family == font) out += static_cast<char>(j.id);
    return out;
}

TEST_F(ParticleLookTest, DealtDamagePriorityAndScaleGrowWithTheValue) {
    struct Case {
        int value;
        int priority;
        double scale;
    };
    // Priority and scale step up with the value: 9 and 10 differ in priority, 25 and 50 in scale
    // too, and 100 reaches 19 and 0.625.
    for (const Case c : {Case{9, 15, 0.5}, Case{10, 16, 0.5}, Case{25, 17, 0.55}, Case{50, 18, 0.6}, Case{99, 18, 0.6},
                         Case{100, 19, 0.625}, Case{199, 19, 0.625}}) {
        SCOPED_TRACE(c.value);
        Entity* e = Particle("ap_dmg_number_particle");
        e->animWork[1] = c.value;
        e->animWork[2] = 0;
        const auto jobs = Frame(e);
        ASSERT_FALSE(jobs.empty());
        // Kind 0 in animWork[2] draws dealt damage in the damage font.
        EXPECT_EQ(Glyphs(jobs, kNumberFontDamage), std::to_string(c.value));
        for (const CapturedJob& j : jobs) {
            EXPECT_EQ(j.priority, c.priority);
            EXPECT_NEAR(j.scaleX, c.scale, 1e-9);
        }
        e->flags = 0;
    }
}

TEST_F(ParticleLookTest, DealtDamageFromTwoHundredFlashesBetweenFontsWithoutAHop) {
    Entity* e = Particle("ap_dmg_number_particle");
    e->animWork[1] = 200;
    std::vector<uint64_t> fonts;
    for (int c = 1; c <= 8; ++c) {
        const auto jobs = Frame(e);
        // From 200 up the number shakes without the hop and flashes between fonts in pairs, player
        // font first. On frame 1, u = 1/16, so scaleX ≈ 0.5 × 7.2008 ≈ 3.6004.
        ASSERT_EQ(jobs.size(), 3u);
        EXPECT_EQ(jobs[0].priority, 20);
        // Offset within 30, base jitter within 3 and 1: no hop of 45.
        EXPECT_LE(std::fabs(jobs[0].y - CellY(0)), 34.0);
        const double u = std::min(1.0, c / 16.0);
        EXPECT_NEAR(jobs[0].scaleX, 0.5 * (8.0 - 6.6 * u * (2.0 - u)), 1e-9);
        fonts.push_back(jobs[0].family);
    }
    const std::vector<uint64_t> expected = {kNumberFontPlayer, kNumberFontDamage, kNumberFontDamage, kNumberFontPlayer,
                                            kNumberFontPlayer, kNumberFontDamage, kNumberFontDamage, kNumberFontPlayer};
    EXPECT_EQ(fonts, expected);
}

TEST_F(ParticleLookTest, DealtDamageBelowOneHundredHasNoJitterOnTopOfItsHop) {
    Entity* e = Particle("ap_dmg_number_particle");
    e->animWork[1] = 40;
    Frame(e);
    // animWorkReal[1] and [2] hold the number's fixed offset; once the shake and hop end on frame
    // 34, it sits exactly at the cell plus that offset.
    const double offsetX = e->animWorkReal[1];
    for (int c = 2; c < 34; ++c) Frame(e);
    const auto jobs = Frame(e);  // frame 34: the shake is over, the hop too
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_DOUBLE_EQ(jobs[0].x, CellX(0) + offsetX);
    EXPECT_DOUBLE_EQ(jobs[0].y, CellY(0) + e->animWorkReal[2]);
}

TEST_F(ParticleLookTest, PlayerNumbersShowWholePointsAndTwoDecimalsWhenTheyMatter) {
    struct Case {
        int kind, value;
        uint64_t font;
        int priority;
        std::string whole, point, decimals;
    };
    // Values are in thousandths with two decimals kept: 1500 shows 1.50, 12034 shows 12.03, and
    // 1005 and 3000 show no decimals. Kind 1 uses the player font at 20, kinds 2 and 5 the heal
    // font at 21.
    for (const Case& c : {Case{1, 1005, kNumberFontPlayer, 20, "1", "", ""},
                          Case{1, 1500, kNumberFontPlayer, 20, "1", ".", "50"},
                          Case{1, 12034, kNumberFontPlayer, 20, "12", ".", "03"},
                          Case{2, 2500, kNumberFontHeal, 21, "2", ".", "50"},
                          Case{5, 3000, kNumberFontHeal, 21, "3", "", ""}}) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.value));
        Entity* e = Particle("ap_dmg_number_particle");
        e->animWork[1] = c.value;
        e->animWork[2] = c.kind;
        const auto jobs = Frame(e);
        std::string whole, point, decimals;
        for (const CapturedJob& j : jobs) {
            EXPECT_EQ(j.family, c.font);
            EXPECT_EQ(j.priority, c.priority);
            // The whole part is drawn at scale 0.6; the decimals sit 20 right and 3 down from the
            // first job, with glyph spacing -2.
            if (j.scaleX == 0.6) whole += static_cast<char>(j.id);
            else if (j.id == '.') point += '.';
            else {
                decimals += static_cast<char>(j.id);
                EXPECT_EQ(j.glyphSpacing, -2);
                EXPECT_DOUBLE_EQ(j.x, jobs[0].x + 20.0);
                EXPECT_DOUBLE_EQ(j.y, jobs[0].y + 3.0);
            }
        }
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(point, c.point);
        EXPECT_EQ(decimals, c.decimals);
        e->flags = 0;
    }
}

TEST_F(ParticleLookTest, NumbersFadeFromSixtyAndAreGoneAfterSeventyFive) {
    Entity* e = Particle("ap_dmg_number_particle");
    e->animWork[1] = 5;
    std::vector<int> alpha;
    int frames = 0;
    while (e->isLive()) {
        const auto jobs = Frame(e);
        ++frames;
        if (!jobs.empty()) alpha.push_back(jobs[0].blendParam);
    }
    // 75 frames draw, and the 76th frees the number. The alpha stays 255 through frame 60 and then
    // falls by 255 × ((f - 60) / 15)²; frame 67 gives 255 - 55.53, which truncates to 199, and
    // frame 75 gives 0.
    EXPECT_EQ(frames, 76);
    ASSERT_EQ(alpha.size(), 75u);
    EXPECT_EQ(alpha[59], 255);
    EXPECT_EQ(alpha[74], 0);
    EXPECT_EQ(alpha[66], static_cast<int>(255.0 - 255.0 * (7.0 / 15) * (7.0 / 15)));
}

// ---- texts ----

class FloatingTextTest : public ParticleLookTest {
protected:
    void SetUp() override {
        ParticleLookTest::SetUp();
        // Every text test needs the font loaded; without it no row would be queued.
        ASSERT_TRUE(texts_.fontLoaded());
    }
    // The text and position of the one row queued this frame; "" for none.
    std::string Text(Entity* e, double* y = nullptr) {
        // Aging the compiled rows first keeps a row from an earlier frame out of QueuedRow's
        // answer.
        FontControl::GetInstance().AgeCompiledRows();
        Frame(e);
        int priority = 0;
        const auto* row = SmallTexts::QueuedRow(field_, &priority);
        if (!row) return "";
        EXPECT_EQ(priority, 12);
        if (y) *y = row->y;
        return row->text;
    }

    // Each entry is a text key and its template; $1_d$ and $2_d$ take the particle's numbers.
    SmallTexts texts_{"weak-move-notice,`Weak move!`", "flower-powerup-6-high,`Spear +$1_d$`",
                      "flower-powerup-6-3,`Spear level 3`", "flower-powerup-0,`+$1_d$ P`",
                      "flower-powerup-3-low,`Switch $1_d$`", "flower-powerup-other,`$1_d$/$2_d$`"};
};

TEST_F(FloatingTextTest, WeakMoveNoticeHopsBlinksAndLeaves) {
    Entity* e = Particle("ap_move_noob_particle", 0, 1);
    std::vector<double> ys;
    int shown = 0;
    int frames = 0;
    while (e->isLive()) {
        double y = 0.0;
        const std::string text = Text(e, &y);
        ++frames;
        if (text.empty()) continue;
        EXPECT_EQ(text, "Weak move!");
        ++shown;
        // ys holds the first 11 shown heights, measured from 32 above cell row 1.
        if (ys.size() < 11) ys.push_back(y - (CellY(1) - 32.0));
    }
    EXPECT_EQ(frames, 161);
    EXPECT_EQ(shown, 119 + 21);  // solid to frame 119, then two of every four of 120..160
    ASSERT_EQ(ys.size(), 11u);
    // The hop rises to -24 at its sixth frame and lands back at 0 by the eleventh.
    EXPECT_DOUBLE_EQ(ys[0], 0.0);
    EXPECT_DOUBLE_EQ(ys[5], -24.0);
    EXPECT_DOUBLE_EQ(ys[10], 0.0);
}

TEST_F(FloatingTextTest, FlowerTextsByKindAndValue) {
    struct Case {
        int kind, value;
        std::string text;
    };
    // Kind 6 picks its text by value: 7 gives the high text showing 2, and 3 gives the level text.
    // Kind 42 falls to the generic "kind/value" text.
    for (const Case& c : {Case{6, 7, "Spear +2"}, Case{6, 3, "Spear level 3"}, Case{0, 4, "+4 P"},
                          Case{3, 5, "Switch 5"}, Case{42, 9, "42/9"}}) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.value));
        Entity* e = Particle("ap_flower_powerup_describe_particle", 0, 0);
        e->animWork[0] = c.kind;
        e->animWork[1] = c.value;
        e->animWork[2] = -2;
        double y = 0.0;
        EXPECT_EQ(Text(e, &y), c.text);
        // With animWork[2] = -2 the row sits 68 above cell row 0.
        EXPECT_DOUBLE_EQ(y, CellY(0) - 32.0 - 36.0);
        e->flags = 0;
    }
}

TEST_F(FloatingTextTest, FlowerTextShowsLongerThanTheNotice) {
    Entity* e = Particle("ap_flower_powerup_describe_particle");
    e->animWork[0] = 0;
    int frames = 0;
    int shown = 0;
    while (e->isLive()) {
        if (!Text(e).empty()) ++shown;
        ++frames;
    }
    // The flower text lives 221 frames, 60 more than the notice, and blinks for the same last 41
    // of them.
    EXPECT_EQ(frames, 221);
    EXPECT_EQ(shown, 179 + 21);
}

TEST_F(FloatingTextTest, IceTextWithoutAMatchingLevelFreesItselfOnItsFirstFrame) {
    game().characterType = kCharacterIce;
    live().player.heldItem.code = 0;
    // With no held item, the ice character's text has nothing to show and frees itself on frame 1.
    Entity* e = Particle("ap_dorena_powerup_describe_particle");
    EXPECT_TRUE(Frame(e).empty());
    EXPECT_FALSE(e->isLive());
}

TEST(DorenaPowerupText, LevelsAndHeldItemsChooseTheText) {
    struct Case {
        int level;
        StringCode item;
        int index;
    };
    for (const Case c : {Case{3, 0, 0}, Case{6, 0, 1}, Case{9, 0, 2}, Case{12, StrCode("dorenaIceBarrier"), 3},
                         Case{12, StrCode("dorenaIceRocket"), 4}, Case{12, StrCode("dorenaIceDagger"), 5},
                         Case{12, StrCode("dorenaIceDecoy"), 6}, Case{12, 0, -1}, Case{12, StrCode("mallet"), -1},
                         Case{15, 0, 7}, Case{18, 0, 8}, Case{21, 0, 9}, Case{1, 0, -1}, Case{4, 0, -1}}) {
        SCOPED_TRACE(c.level);
        // Levels 3, 6 and 9 map to 0 to 2, and 15, 18 and 21 to 7 to 9. At 12 the held ice item
        // picks 3 to 6, and anything else gives -1; other levels give -1.
        EXPECT_EQ(dorenaPowerupTextIndex(c.level, c.item), c.index);
    }
}

// ---- guard break ----

TEST_F(ParticleLookTest, GuardBreakShowsOnlyWhileAGuardTurnWasSpent) {
    // drawGuardBreak queues nothing while guardTurns equals prevGuardTurns.
    Entity* e = createEnemy();
    e->guardTurns = 2;
    e->prevGuardTurns = 2;
    drawGuardBreak(e, &field_, 100, 200, 0);
    EXPECT_TRUE(CaptureJobs(field_).empty());

    e->guardTurns = 1;
    // With flag bit 0x20000000 set it also queues nothing, even after a guard turn was spent.
    e->flags |= 0x20000000;
    drawGuardBreak(e, &field_, 100, 200, 0);
    EXPECT_TRUE(CaptureJobs(field_).empty());
    e->flags &= ~uint64_t{0x20000000};

    struct Case {
        int frame;
        uint64_t id;
        int param;
    };
    // The frame picks the sprite id (0, 2 and 5 at frames 0, 5 and 11, then 0 again from 12). The
    // alpha stays 200 until 12, falls to 50 at 16 and is 0 from 20; frame -4 draws like frame 0.
    for (const Case c : {Case{0, 0, 200}, Case{5, 2, 200}, Case{11, 5, 200}, Case{12, 0, 200}, Case{16, 0, 50},
                         Case{20, 0, 0}, Case{30, 0, 0}, Case{-4, 0, 200}}) {
        SCOPED_TRACE(c.frame);
        ClearJobs(field_);
        drawGuardBreak(e, &field_, 100, 200, c.frame);
        const auto jobs = CaptureJobs(field_);
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].family, kShieldBreakFamily);
        EXPECT_EQ(jobs[0].id, c.id);
        EXPECT_EQ(jobs[0].priority, 17);
        EXPECT_EQ(jobs[0].blendMode, 18);
        EXPECT_EQ(jobs[0].blendParam, c.param);
        EXPECT_DOUBLE_EQ(jobs[0].scaleX, 3.0);
        EXPECT_DOUBLE_EQ(jobs[0].x, 100.0);
        EXPECT_DOUBLE_EQ(jobs[0].y, 200.0);
    }
}

}  // namespace
