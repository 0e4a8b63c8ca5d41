// The stage-4 pair's members as mid-bosses: their HP, the walk in, the
// fight and the walk off, Gaela's pan of the field view, and the fall with
// its cancelled bullets and carrier drop.
#include "game/bosses/sc1_stage4_midbosses.h"

#include <gtest/gtest.h>

#include "game/world/entities/entity_pools.h"
#include "tests/support/world_fixture.h"

namespace {

class Sc1Stage4MidbossesTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        live().player.flags = kEntityLive;
        game().fieldOriginX = kHomeFieldOriginX;
    }
    Entity* Midboss(int x, int difficulty) {
        Entity* m = createEnemy();
        m->flags = kEntityLive | kEntityGuarded;
        m->x = m->prevX = x;
        m->y = m->prevY = 1;
        m->hp = m->maxHp = 9999;
        m->difficulty = difficulty;
        return m;
    }
    int Items() {
        int n = 0;
        for (const Entity& i : live().items) n += i.isLive() ? 1 : 0;
        return n;
    }
};

TEST_F(Sc1Stage4MidbossesTest, HpIsSetOnTheFirstTurnByDifficultyForPeliaOnly) {
    const int peliaHp[] = {320, 400, 550, 600, 650};
    for (int d = kDifficultyEasy; d <= kDifficultyNightmare; ++d) {
        Entity* pelia = Midboss(18, d);
        Entity* gaela = Midboss(-14, d);
        mp_midboss_pelia(pelia);
        mp_midboss_gaela(gaela);
        EXPECT_EQ(pelia->hp, peliaHp[d]);
        EXPECT_EQ(pelia->maxHp, peliaHp[d]);
        EXPECT_EQ(pelia->prevHp, peliaHp[d]);
        EXPECT_EQ(gaela->hp, 400) << "difficulty " << d;
        EXPECT_EQ(gaela->prevMaxHp, 400);
        EXPECT_EQ(pelia->y, 0);
        EXPECT_EQ(gaela->y, 0);
        pelia->flags = gaela->flags = 0;
    }
}

TEST_F(Sc1Stage4MidbossesTest, PeliaWalksInFightsSixtyFourTurnsAndLeavesToTheRight) {
    Entity* m = Midboss(18, kDifficultyNormal);
    for (int t = 1; t <= 4; ++t) {
        mp_midboss_pelia(m);
        EXPECT_EQ(m->x, 18 - 2 * t);
        EXPECT_TRUE(m->flags & kEntityGuarded);
    }
    for (int t = 1; t <= 64; ++t) {
        mp_midboss_pelia(m);
        EXPECT_EQ(m->x, 10);
        EXPECT_FALSE(m->flags & kEntityGuarded);
        EXPECT_TRUE(m->flags & kEntityBossTurn);
    }
    EXPECT_EQ(m->moveWork[kMidbossState], kMidbossLeaving);
    mp_midboss_pelia(m);
    mp_midboss_pelia(m);
    EXPECT_EQ(m->x, 16);
    EXPECT_EQ(game().originMoveActive, 0) << "Pelia never pans the view";
}

TEST_F(Sc1Stage4MidbossesTest, GaelaPansTheViewOverWhileSheIsThereAndBackWhenSheLeaves) {
    Entity* m = Midboss(-14, kDifficultyHard);
    mp_midboss_gaela(m);
    EXPECT_EQ(m->x, -12);
    EXPECT_EQ(game().originMoveActive, 1);
    EXPECT_EQ(game().originMoveToX, kGaelaFieldOriginX);
    EXPECT_EQ(game().originMoveFrames, kFieldPanFrames);
    for (int t = 2; t <= 4 + 64; ++t) mp_midboss_gaela(m);
    EXPECT_EQ(m->x, -6);
    game().originMoveActive = 0;
    game().fieldOriginX = kGaelaFieldOriginX;
    mp_midboss_gaela(m);
    EXPECT_EQ(m->x, -9);
    EXPECT_EQ(game().originMoveActive, 1);
    EXPECT_EQ(game().originMoveToX, kHomeFieldOriginX);
}

TEST_F(Sc1Stage4MidbossesTest, TheViewStaysWhileSimulating) {
    Entity* m = Midboss(-14, kDifficultyNormal);
    game().simulating = 1;
    mp_midboss_gaela(m);
    game().simulating = 0;
    EXPECT_EQ(m->x, -12);
    EXPECT_EQ(game().originMoveActive, 0);
}

TEST_F(Sc1Stage4MidbossesTest, ABeatenMidbossCancelsTheBulletsDropsItsItemsAndGoesThreeTurnsLater) {
    struct Case {
        bool gaela;
        bool pans;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        for (Entity& i : live().items) i.flags = 0;
        game().originMoveActive = 0;
        game().fieldOriginX = kGaelaFieldOriginX;
        auto turn = c.gaela ? mp_midboss_gaela : mp_midboss_pelia;
        Entity* m = Midboss(c.gaela ? -14 : 18, kDifficultyNormal);
        for (int t = 0; t < 6; ++t) turn(m);  // fighting
        Entity* bullet = createProjectile();
        bullet->flags = kEntityLive;
        m->hp = 0;
        m->flags |= kEntityDying | kEntityKilled;
        turn(m);
        EXPECT_TRUE(bullet->flags & kEntityConsumed);
        EXPECT_EQ(Items(), 2);
        EXPECT_EQ(m->moveWork[kMidbossState], kMidbossDefeated);
        EXPECT_TRUE(m->flags & kEntityGuarded);
        EXPECT_FALSE(m->flags & kEntityBossTurn);
        EXPECT_EQ(game().originMoveActive != 0, c.pans);
        m->flags &= ~static_cast<uint64_t>(kEntityKilled);
        for (int t = 1; t <= 2; ++t) {
            turn(m);
            ASSERT_TRUE(m->isLive()) << "turn " << t << " after the fall";
        }
        EXPECT_EQ(Items(), 2) << "one drop only";
        turn(m);
        EXPECT_FALSE(m->isLive());
    }
}

}  // namespace
