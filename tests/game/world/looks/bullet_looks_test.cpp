/*
 * Tests the bullet, character, item and spark looks. Each test draws an entity through the looks
 * fixture's Draw and then inspects the queued draw jobs (position, angle, scale, blend, colour and
 * priority) or the work fields the look writes back into the entity. game().framesSinceTurn drives
 * all animation within a turn, and the movement key selects variants such as glow, weak, thawing
 * and deflected. Within a loop, each case clears the jobs and frees its entity by zeroing flags,
 * so later cases capture only their own jobs.
 */
#include "game/world/looks/bullet_looks.h"

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "game/player/common_patterns.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/look_helpers.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/support/captured_jobs.h"
#include "tests/support/looks_fixture.h"
#include "tests/support/small_texts.h"

namespace {

constexpr uint64_t kBody = StrCode("test-body");
// A flag bit ORed into flags: with it set, the straight look also queues a job in
// kBulletGlowFamily, and without it none is queued.
constexpr uint64_t kGlow = 0x10000;
class BulletLookTest : public LooksFixture {
protected:
    // Positions are cells and are turned into screen points by CellX and CellY. kind is set to
    // kBody so the body's jobs can be captured by that family.
    Entity* Bullet(const char* look, int x, int y, int prevX, int prevY) {
        Entity* e = createProjectile();
        e->animationKey = StrCode(look);
        e->kind = kBody;
        e->x = x;
        e->y = y;
        e->prevX = prevX;
        e->prevY = prevY;
        return e;
    }
};

TEST_F(BulletLookTest, StraightBulletGlidesTurnedAlongItsMove) {
    struct Case {
        int dx, dy;
        double angle;
    };
    // The previous cell is always (1,0) and the current one is (1+dx, dy). Moving -x gives an
    // angle of 360, not 0; +x gives 180, +y gives 270 and -y gives 90.
    for (const Case c : {Case{-1, 0, 360.0}, Case{1, 0, 180.0}, Case{0, 1, 270.0}, Case{0, -1, 90.0}}) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        Entity* e = Bullet("ap_generic_bullet_straight", 1 + c.dx, c.dy, 1, 0);
        game().framesSinceTurn = 0;
        // At frame 0 the bullet is drawn on its previous cell, and by frame 5 it is on its current
        // cell.
        Draw(e);
        game().framesSinceTurn = 5;
        Draw(e);
        const auto jobs = Jobs();
        ASSERT_EQ(jobs.size(), 2u);
        // Starts on the previous cell, arrives 5 frames after the turn.
        EXPECT_DOUBLE_EQ(jobs[0].x, CellX(1));
        EXPECT_DOUBLE_EQ(jobs[0].y, CellY(0));
        EXPECT_DOUBLE_EQ(jobs[1].x, CellX(1 + c.dx));
        EXPECT_DOUBLE_EQ(jobs[1].y, CellY(c.dy));
        for (const CapturedJob& j : jobs) {
            EXPECT_EQ(j.priority, 10);
            EXPECT_EQ(j.family, kBody);
            EXPECT_NEAR(j.angle, c.angle, 1e-6);
            EXPECT_DOUBLE_EQ(j.scaleX, 2.0);
            EXPECT_DOUBLE_EQ(j.scaleY, 2.0);
            EXPECT_EQ(j.blendMode, 17);
            EXPECT_EQ(j.blendParam, 255);
            EXPECT_EQ(j.color, 0xffffff);
            EXPECT_DOUBLE_EQ(j.originX, 0.5);
        }
        ClearJobs(field_);
        e->flags = 0;
    }
}

// The first draw moves +y, giving 270. The second draw has no move, because prev equals current,
// yet it keeps 270, so the look carries its angle over from the earlier draw.
TEST_F(BulletLookTest, StraightBulletKeepsItsAngleOnTurnsWithoutAMove) {
    Entity* e = Bullet("ap_generic_bullet_straight", 2, 1, 2, 0);
    Draw(e);
    e->prevY = 1;
    Draw(e);
    const auto jobs = Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_NEAR(jobs[1].angle, 270.0, 1e-6);
}

TEST_F(BulletLookTest, InitializerDrawsItsFirstFrameAtItsSizeThenIsTheStraightLook) {
    const std::pair<const char*, double> sizes[] = {
        {"ap_generic_bullet_straight_initializer_bsize100", 1.0}, {"ap_generic_bullet_straight_initializer_bsize125", 1.25},
        {"ap_generic_bullet_straight_initializer_bsize133", 1.33}, {"ap_generic_bullet_straight_initializer_bsize150", 1.5},
        {"ap_generic_bullet_straight_initializer_bsize166", 1.66}, {"ap_generic_bullet_straight_initializer_bsize175", 1.75},
        {"ap_generic_bullet_straight_initializer_bsize200", 2.0},
    };
    for (const auto& [key, size] : sizes) {
        SCOPED_TRACE(key);
        Entity* e = Bullet(key, 0, 0, 1, 0);
        // The size scales both axes and animWorkReal[12] multiplies x on top. For example,
        // bsize125 gives scaleX 2.5 and scaleY 1.25.
        e->animWorkReal[12] = 2.0;  // the x factor still applies
        Draw(e);
        // The first draw swaps in the straight key, and the second draw still uses the size, so
        // the size outlives the key swap.
        EXPECT_EQ(e->animationKey, StrCode("ap_generic_bullet_straight"));
        Draw(e);
        const auto jobs = Jobs();
        ASSERT_EQ(jobs.size(), 2u);
        for (const CapturedJob& j : jobs) {
            EXPECT_DOUBLE_EQ(j.scaleX, size * 2.0);
            EXPECT_DOUBLE_EQ(j.scaleY, size);
        }
        ClearJobs(field_);
        e->flags = 0;
    }
}

TEST_F(BulletLookTest, GlowEasesWithinTheTurnAndFrozenBulletsGlowIceBlue) {
    struct Case {
        const char* movement;
        int frame;
        double scale;
        int colour;
    };
    // The glow shrinks from 0.375 at frame 0 to 0.32 by frame 16 and then holds. At frame 8,
    // halfway, 0.75 of the 0.055 drop is done, which fits an ease-out of 1-(1-t)^2 with t=0.5.
    // Frozen keys 1 and 2 hold 0.33 in ice blue at any frame, while key 0 behaves as unfrozen.
    for (const Case c : {Case{"mp_xy_movement", 0, 0.375, 0xffbbdd}, Case{"mp_xy_movement", 8, 0.375 - 0.055 * 0.75, 0xffbbdd},
                         Case{"mp_xy_movement", 16, 0.32, 0xffbbdd}, Case{"mp_xy_movement", 40, 0.32, 0xffbbdd},
                         Case{"mp_frozen_projectile_1", 0, 0.33, 0x99ffff}, Case{"mp_frozen_projectile_2", 16, 0.33, 0x99ffff},
                         Case{"mp_frozen_projectile_0", 0, 0.375, 0xffbbdd}}) {
        SCOPED_TRACE(std::string(c.movement) + " frame " + std::to_string(c.frame));
        Entity* e = Bullet("ap_generic_bullet_straight", 0, 0, 0, 0);
        e->movementKey = StrCode(c.movement);
        e->flags |= kGlow;
        e->animWork[11] = 14;
        game().framesSinceTurn = c.frame;
        Draw(e);
        const auto glow = CaptureJobs(field_, kBulletGlowFamily);
        ASSERT_EQ(glow.size(), 1u);
        EXPECT_EQ(glow[0].priority, 15);
        EXPECT_NEAR(glow[0].scaleX, c.scale, 1e-9);
        EXPECT_EQ(glow[0].color, c.colour);
        EXPECT_EQ(glow[0].blendParam, 125);
        EXPECT_DOUBLE_EQ(glow[0].angle, 0.0);
        ClearJobs(field_);
        e->flags = 0;
    }
    Entity* plain = Bullet("ap_generic_bullet_straight", 0, 0, 0, 0);
    Draw(plain);
    EXPECT_TRUE(CaptureJobs(field_, kBulletGlowFamily).empty());
}

TEST_F(BulletLookTest, WeakBulletDimsAndShrinksWithinATurn) {
    struct Case {
        const char* movement;
        int frame;
        int param;
        double scale;
    };
    // A weak bullet dims from 255 to 191 and shrinks from 2.0 to 1.7 (a 15% cut) by frame 12, then
    // holds. The refracted case at frame 1 has 19% of that cut applied, and a plain movement key
    // is not dimmed.
    for (const Case c : {Case{"mp_xy_movement_weak", 0, 255, 2.0}, Case{"mp_xy_movement_weak", 12, 191, 1.7},
                         Case{"mp_xy_movement_weak", 30, 191, 1.7}, Case{"mp_weakbullet_refracted", 1, 249, 2.0 * (1 - 0.15 * 0.19)},
                         Case{"mp_xy_movement", 12, 255, 2.0}}) {
        SCOPED_TRACE(std::string(c.movement) + " frame " + std::to_string(c.frame));
        Entity* e = Bullet("ap_generic_bullet_straight", 0, 0, 0, 0);
        e->movementKey = StrCode(c.movement);
        game().framesSinceTurn = c.frame;
        Draw(e);
        const auto jobs = CaptureJobs(field_, kBody);
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].blendParam, c.param);
        EXPECT_NEAR(jobs[0].scaleX, c.scale, 1e-9);
        ClearJobs(field_);
        e->flags = 0;
    }
}

TEST_F(BulletLookTest, ThawingBulletFadesByTurnsLeft) {
    struct Case {
        int turnsLeft, frame;
        int param;
        double maxShake;
    };
    // moveWork[7] is read as turns left. At 5 turns the bullet is drawn at 127 with no shake, at 1
    // turn at 153 shaking at most 1 pixel, and at 0 turns at 229 shaking at most 4 pixels. At 0
    // turns and frame 3 it falls back to 153.
    for (const Case c : {Case{5, 0, 127, 0.0}, Case{1, 0, 153, 1.0}, Case{0, 0, 229, 4.0}, Case{0, 3, 153, 4.0}}) {
        SCOPED_TRACE(std::to_string(c.turnsLeft) + " frame " + std::to_string(c.frame));
        Entity* e = Bullet("ap_generic_bullet_straight", 0, 0, 0, 0);
        e->movementKey = StrCode("mp_thawing_bullet");
        e->moveWork[7] = c.turnsLeft;
        game().framesSinceTurn = c.frame;
        Draw(e);
        const auto jobs = CaptureJobs(field_, kBody);
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].blendParam, c.param);
        EXPECT_LE(std::fabs(jobs[0].x - CellX(0)), c.maxShake);
        EXPECT_LE(std::fabs(jobs[0].y - CellY(0)), c.maxShake);
        ClearJobs(field_);
        e->flags = 0;
    }
}

TEST_F(BulletLookTest, DeflectedBulletKeepsItsLookForTwoFramesThenFliesOffWithTwoSparks) {
    Entity* e = Bullet("ap_generic_bullet_straight", 2, 1, 3, 1);
    e->movementKey = StrCode("mp_weakbullet_refracted");
    e->moveWork[1] = 3;
    e->moveWork[2] = 1;
    game().framesSinceTurn = 1;
    // At frame 1 the old look is kept and no sparks exist yet. The switch to the refracted look
    // and the two sparks come at frame 2.
    Draw(e);
    EXPECT_EQ(e->animationKey, StrCode("ap_generic_bullet_straight"));
    EXPECT_EQ(findParticleByAnimation(StrCode("ap_smol_star_particle")), nullptr);

    game().framesSinceTurn = 2;
    Draw(e);
    EXPECT_EQ(e->animationKey, StrCode("ap_weakbullet_refracted"));
    // It came from larger x, so it flies off that way.
    EXPECT_GE(e->animWorkReal[5], 2.0);
    EXPECT_LE(e->animWorkReal[5], 8.0);
    EXPECT_LE(e->animWorkReal[6], -2.5);
    const CapturedJob drawn = CaptureJobs(field_, kBody).back();
    // animWorkReal[1] and [2] store the drawn offset from the field origin, which the sparks copy
    // as their start.
    EXPECT_DOUBLE_EQ(e->animWorkReal[1], drawn.x - kOriginX);
    EXPECT_DOUBLE_EQ(e->animWorkReal[2], drawn.y - kOriginY);

    std::vector<Entity*> sparks;
    // Passing the last match as the second argument continues the search after it, so the loop
    // visits each spark once.
    for (Entity* s = findParticleByAnimation(StrCode("ap_smol_star_particle")); s;
         s = findParticleByAnimation(StrCode("ap_smol_star_particle"), s))
        sparks.push_back(s);
    ASSERT_EQ(sparks.size(), 2u);
    for (Entity* s : sparks) {
        // Back towards the cell it came from (angle 0), within 60 degrees.
        EXPECT_LE(std::fabs(s->animWorkReal[6]), 60.0);
        EXPECT_DOUBLE_EQ(s->animWorkReal[1], e->animWorkReal[1]);
    }
}

TEST_F(BulletLookTest, DeflectedBulletShrinksAwayAndMarksItselfDone) {
    Entity* e = Bullet("ap_weakbullet_refracted", 2, 0, 2, 0);
    e->animWorkReal[5] = 3.0;
    e->animWorkReal[6] = -5.0;
    Draw(e);
    const auto first = CaptureJobs(field_, kBody);
    ASSERT_EQ(first.size(), 1u);
    // The y speed gains 0.75 before the move, so the first step is -5 + 0.75 = -4.25, and the
    // scale falls by a factor of 0.98 each frame.
    EXPECT_DOUBLE_EQ(first[0].x, kOriginX + 3.0);
    EXPECT_DOUBLE_EQ(first[0].y, kOriginY - 4.25);
    EXPECT_DOUBLE_EQ(first[0].scaleX, 2.0 * 0.98);
    int frames = 1;
    while (e->moveWork[0] != -1 && frames < 1000) {
        Draw(e);
        ++frames;
    }
    EXPECT_EQ(e->moveWork[0], -1);
    // moveWork[0] becomes -1 once the scale, starting at 2.0, drops below 0.004. That takes
    // ceil(log(0.002)/log(0.98)) = 308 frames, well under the loop's cap of 1000.
    EXPECT_EQ(frames, static_cast<int>(std::ceil(std::log(0.004 / 2.0) / std::log(0.98))));
}

TEST_F(BulletLookTest, StarSparkFliesSpinsShrinksAndFreesItself) {
    // An angle of 90 sends the spark straight down. Draw returns -1 on the frame the spark frees
    // itself, and every frame queues one job, down to a final one with scaleX 0.
    Entity* s = createParticle(StrCode("ap_smol_star_particle"));
    s->animWorkReal[6] = 90.0;
    int frames = 0;
    int32_t result = 0;
    while (s->isLive() && frames < 500) {
        result = Draw(s);
        ++frames;
    }
    EXPECT_FALSE(s->isLive());
    EXPECT_EQ(result, -1);
    const auto jobs = CaptureJobs(field_, kStarSparkFamily);
    ASSERT_EQ(static_cast<int>(jobs.size()), frames);
    EXPECT_EQ(jobs.front().id, 6u);
    EXPECT_EQ(jobs.front().priority, 11);
    // Straight down, well away after its first jump.
    EXPECT_NEAR(jobs.front().x, kOriginX, 1e-6);
    EXPECT_GT(jobs.front().y, kOriginY + 4.0 * 0.9 * 3.0);
    EXPECT_DOUBLE_EQ(jobs.back().scaleX, 0.0);
}

TEST_F(BulletLookTest, PiercingBulletLeavesAfterimagesBackToItsPreviousCell) {
    Entity* e = Bullet("ap_generic_bullet_piercing", 0, 0, 1, 0);
    struct Case {
        int frame;
        int trailParam;
    };
    // Trail jobs use blend mode 2 and fade from 192 (frames 0 and 3) to 90 (frame 12) and 0 (frame
    // 20). The body is queued last, with blend 17, on the current cell.
    for (const Case c : {Case{0, 192}, Case{3, 192}, Case{12, 90}, Case{20, 0}}) {
        SCOPED_TRACE(c.frame);
        game().framesSinceTurn = c.frame;
        Draw(e);
        const auto jobs = CaptureJobs(field_, kBody);
        std::vector<double> trail;
        for (const CapturedJob& j : jobs) {
            EXPECT_EQ(j.priority, 10);
            EXPECT_DOUBLE_EQ(j.scaleX, 2.0);
            EXPECT_DOUBLE_EQ(j.y, CellY(0));
            if (j.blendMode == 2) {
                EXPECT_EQ(j.blendParam, c.trailParam);
                trail.push_back(j.x);
            }
        }
        // Every 12 pixels from the current cell, then one on the previous.
        const std::vector<double> expected = {CellX(0), CellX(0) + 12, CellX(0) + 24, CellX(0) + 36, CellX(0) + 48,
                                              CellX(0) + 60, CellX(1)};
        EXPECT_EQ(trail, expected);
        EXPECT_EQ(jobs.back().blendMode, 17);
        EXPECT_DOUBLE_EQ(jobs.back().x, CellX(0));
        ClearJobs(field_);
    }
    // By frame 21 the trail is gone and only the body job is queued.
    game().framesSinceTurn = 21;
    Draw(e);
    EXPECT_EQ(CaptureJobs(field_, kBody).size(), 1u);
}

TEST_F(BulletLookTest, PlainCharacterGlidesAndWhenDyingIsThrownUpThenFreedPastY800) {
    Entity* e = createEnemy();
    e->animationKey = StrCode("ap_generic_character");
    e->kind = kBody;
    e->x = e->prevX = 1;
    e->y = e->prevY = 0;
    Draw(e);
    auto jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].id, 0u);
    EXPECT_EQ(jobs[0].priority, 11);
    EXPECT_DOUBLE_EQ(jobs[0].scaleX, 1.0);
    ClearJobs(field_);

    // A dying character switches to sprite 2 and starts 8 pixels right of its cell and 19 pixels
    // up. It then falls along a square curve and is freed on the frame it passes y 800.
    e->flags |= kEntityDying;
    Draw(e);
    jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].id, 2u);
    EXPECT_DOUBLE_EQ(jobs[0].x, CellX(1) + 8.0);
    EXPECT_DOUBLE_EQ(jobs[0].y, CellY(0) + 81.0 - 100.0);
    int frames = 1;
    while (e->isLive() && frames < 200) {
        ClearJobs(field_);
        Draw(e);
        ++frames;
    }
    // The frame that passes y 800 is still queued; the body is then freed.
    jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_GT(jobs[0].y, 800.0);
    // This checks that the frame before the last one, traced along the (n-10)^2 curve, was still
    // at or above 800.
    EXPECT_LE(CellY(0) + (frames - 1 - 10) * (frames - 1 - 10) - 100.0, 800.0);
    EXPECT_FALSE(e->isLive());
}

TEST_F(BulletLookTest, SmallItemsSpreadByTheirIndexOnTheCell) {
    // Item indices 0 to 6 use these fixed offsets from the cell. Indices 7 and 8 get a random
    // offset within 24 pixels that changes on every draw.
    const ScreenPoint fixed[7] = {{0, 0}, {-7.5, 7.5}, {4.5, 15}, {-12, -9}, {19.5, 0}, {-10.5, 24}, {10.5, -27}};
    game().framesSinceTurn = 5;
    std::vector<Entity*> items;
    for (int i = 0; i < 9; ++i) {
        Entity* e = createItem();
        e->animationKey = StrCode("ap_smallitem");
        e->kind = kBody;
        e->spriteId = 4;
        e->animWork[0] = i;
        items.push_back(e);
    }
    std::vector<std::vector<CapturedJob>> frames;
    for (int f = 0; f < 2; ++f) {
        for (Entity* e : items) Draw(e);
        frames.push_back(Jobs());
        ClearJobs(field_);
    }
    for (const auto& jobs : frames) {
        ASSERT_EQ(jobs.size(), 9u);
        for (int i = 0; i < 9; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(jobs[i].priority, 11);
            EXPECT_EQ(jobs[i].id, 4u);
            if (i < 7) {
                EXPECT_DOUBLE_EQ(jobs[i].x, CellX(0) + fixed[i].x);
                EXPECT_DOUBLE_EQ(jobs[i].y, CellY(0) + fixed[i].y);
            } else {
                EXPECT_LE(std::fabs(jobs[i].x - CellX(0)), 24.0);
                EXPECT_LE(std::fabs(jobs[i].y - CellY(0)), 24.0);
            }
        }
    }
    // Items 7 and 8 take a fresh offset every frame.
    EXPECT_NE(frames[0][7].x, frames[1][7].x);
    EXPECT_NE(frames[0][8].y, frames[1][8].y);
}

// Floor items with the label font and texts loaded.
class ItemLabelTest : public BulletLookTest {
protected:
    void SetUp() override {
        BulletLookTest::SetUp();
        // Every label test depends on the font, so a missing font stops the test before any draw.
        ASSERT_TRUE(texts_.fontLoaded());
    }
    // The text of the one label row queued, or "" when none is.
    std::string LabelText(double& x, double& y) {
        int priority = 0;
        // QueuedRow reports at most one queued row, together with its priority, and returns null
        // when none is queued.
        const auto* row = SmallTexts::QueuedRow(field_, &priority);
        if (!row) return "";
        EXPECT_EQ(priority, 12);
        x = row->x;
        y = row->y;
        EXPECT_DOUBLE_EQ(row->anchorX, 0.5);
        EXPECT_DOUBLE_EQ(row->anchorY, 0.0);
        EXPECT_EQ(row->colour, 0xffffff);
        return row->text;
    }
    Entity* Item(StringCode id) {
        Entity* e = createItem();
        e->animationKey = StrCode("ap_generic_item");
        e->kind = StrCode("item-icons");
        e->spriteId = id;
        e->x = e->prevX = 1;
        e->y = e->prevY = -1;
        return e;
    }

    // Each entry pairs a label key with its text, which the label lookup then resolves.
    SmallTexts texts_{"item-label-none,`Something`", "item-label-meat,`Meat`", "item-label-charm,`Charm`"};
};

TEST_F(ItemLabelTest, LabelFollowsItemCodesAboveOneHundred) {
    struct Case {
        StringCode id;
        const char* label;
    };
    // Codes 100 and below get no label. Codes above 100 that are not known fall back to the none
    // label, Something.
    for (const Case c : {Case{100, ""}, Case{7, ""}, Case{101, "Something"}, Case{StrCode("meat"), "Meat"},
                         Case{0x00000652452b7ad7ULL, "Charm"}, Case{StrCode("nothing-known"), "Something"}}) {
        SCOPED_TRACE(c.id);
        Entity* e = Item(c.id);
        Draw(e);
        const auto sprites = CaptureJobs(field_, StrCode("item-icons"));
        ASSERT_EQ(sprites.size(), 1u);
        EXPECT_EQ(sprites[0].id, c.id);
        EXPECT_EQ(sprites[0].priority, 11);
        double x = 0.0;
        double y = 0.0;
        EXPECT_EQ(LabelText(x, y), c.label);
        if (c.label[0] != '\0') {
            EXPECT_DOUBLE_EQ(x, CellX(1));
            // The label is centred on the item's cell x and sits 32 pixels above the cell.
            EXPECT_DOUBLE_EQ(y, CellY(-1) - 32.0);
        }
        // Queued-text mode is only on for the label.
        EXPECT_FALSE(FontControl::GetInstance().IsQueuedText());
        ClearJobs(field_);
        FontControl::GetInstance().AgeCompiledRows();
        e->flags = 0;
    }
}

TEST(ItemLabels, EveryLabelledItemHasItsOwnText) {
    const StringCode items[] = {StrCode("meat"),    StrCode("bomb"),     StrCode("mallet"),   StrCode("belt"),
                                StrCode("belt0"),   StrCode("belt1"),    StrCode("belt2"),    StrCode("belt3"),
                                StrCode("glove"),   StrCode("magnet"),   StrCode("1up"),      StrCode("orsoline"),
                                StrCode("thepact"), StrCode("parasol"),  0x00000652452b7ad7ULL, StrCode("pudding"),
                                0xbf29f011815bf81fULL, 0xbf6217e41805222aULL, 0xa467f241be20b26dULL,
                                0xa27911ffe7e6e717ULL, 0x5e2d22ecfa7037e1ULL, 0x1852342095b4d786ULL,
                                0x03daed8f6d97df47ULL, 0x46b26057e6a4e904ULL, 0x38021461d476daf7ULL,
                                0xe450ecc18a8aac34ULL, 0x89b46206c002865eULL, 0xed44bf95f610a802ULL,
                                0xe450ec95b68c1c29ULL, 0x89b461d9f00df9c3ULL, 0xed44bfc3f9619d9fULL};
    std::set<StringCode> texts;
    for (const StringCode item : items) texts.insert(itemLabelText(item));
    texts.insert(itemLabelText(0));
    // Thirty-one items plus code 0 must give 32 distinct texts, so no two listed items share a
    // text and none shares code 0's. Unknown code 12345 falls back to code 0's text.
    EXPECT_EQ(texts.size(), 32u);
    EXPECT_EQ(itemLabelText(12345), itemLabelText(0));
}

}  // namespace
