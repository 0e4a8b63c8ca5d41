// The stage-4 pair's members as mid-bosses: their HP, the walk in, the
// fight and the walk off, Gaela's pan of the field view, and the fall with
// its cancelled bullets and carrier drop.
#include "game/bosses/sc1_stage4_midbosses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/bosses/sc1_boss4_bullets.h"

#include "game/hud/hud_state.h"
#include "game/world/entities/entity_pools.h"
#include "tests/support/world_fixture.h"

namespace {

// Each test starts with a live player and the field view at its home origin, so any pan by Gaela
// shows as a request to move away from that origin or back to it.
class Sc1Stage4MidbossesTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        live().player.flags = kEntityLive;
        game().fieldOriginX = kHomeFieldOriginX;
    }
    // Builds a live, guarded enemy at column x and row 1, with prevX and prevY equal so it starts
    // unmoved, and 9999 HP so a first-turn HP write shows as a change; the turn moving it to row 0
    // is then visible too.
    Entity* Midboss(int x, int difficulty) {
        Entity* m = createEnemy();
        m->flags = kEntityLive | kEntityGuarded;
        m->x = m->prevX = x;
        m->y = m->prevY = 1;
        m->hp = m->maxHp = 9999;
        m->difficulty = difficulty;
        return m;
    }
    // Counts live items in the pool; the fall test uses it to check that a beaten mid-boss drops
    // items once only.
    int Items() {
        int n = 0;
        for (const Entity& i : live().items) n += i.isLive() ? 1 : 0;
        return n;
    }
};

// For each difficulty, the first turn sets Pelia's hp, maxHp and prevHp from the table, sets Gaela
// to 400 whatever the difficulty, and moves both to row 0.
TEST_F(Sc1Stage4MidbossesTest, HpIsSetOnTheFirstTurnByDifficultyForPeliaOnly) {
    // Indexed directly by d, so the five entries follow the difficulties from Easy to Nightmare in
    // order.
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
        // Clearing the flags retires both entities before the next difficulty builds a fresh pair.
        pelia->flags = gaela->flags = 0;
    }
}

// Four walk-in turns each take her two columns left while she stays guarded. The fight then runs
// 64 turns around column 10, unguarded and with the boss-turn flag set. After that she walks off
// to the right without ever asking for a pan.
TEST_F(Sc1Stage4MidbossesTest, PeliaWalksInFightsSixtyFourTurnsAndLeavesToTheRight) {
    Entity* m = Midboss(18, kDifficultyNormal);
    const int32_t walkIn[] = {1001, 2001, 2002, 1002};
    for (int t = 1; t <= 4; ++t) {
        EXPECT_EQ(mp_midboss_pelia(m), walkIn[t - 1]);
        // For example, t = 4 gives 18 - 8 = 10, the column the fight starts from.
        EXPECT_EQ(m->x, 18 - 2 * t);
        EXPECT_TRUE(m->flags & kEntityGuarded);
    }
    // Her steps around the cell over 16 turns: (turn, column, row, pose).
    const int steps[][4] = {{1, 10, 0, 1003}, {2, 10, 0, 1},  {4, 9, 1, 1002}, {5, 9, 1, 1003},
                            {8, 8, -1, 2002}, {9, 8, -1, 1003}, {12, 9, 0, 1002}, {14, 11, 0, 1},
                            {16, 10, 0, 1}};
    // t counts fight turns. Each step's while loop runs turns up to that step's turn, so pose
    // holds the value returned by the last of them.
    int t = 0;
    for (const auto& step : steps) {
        int32_t pose = 0;
        while (t < step[0]) {
            pose = mp_midboss_pelia(m);
            ++t;
            EXPECT_FALSE(m->flags & kEntityGuarded);
            EXPECT_TRUE(m->flags & kEntityBossTurn);
        }
        SCOPED_TRACE(t);
        EXPECT_EQ(m->x, step[1]);
        EXPECT_EQ(m->y, step[2]);
        EXPECT_EQ(pose, step[3]);
    }
    // These turns finish the 64 fight turns. The state word then reads leaving while she still
    // stands at column 10.
    for (; t < 64; ++t) mp_midboss_pelia(m);
    EXPECT_EQ(m->moveWork[kMidbossState], kMidbossLeaving);
    EXPECT_EQ(m->x, 10);
    // Two leaving turns take her from column 10 to column 16, three columns a turn.
    EXPECT_EQ(mp_midboss_pelia(m), 2002);
    EXPECT_EQ(mp_midboss_pelia(m), 1002);
    EXPECT_EQ(m->x, 16);
    EXPECT_EQ(hudState().originMoveActive, 0) << "Pelia never pans the view";
}

// Gaela walks in from column -14 over four turns and ends at -6 (the first turn puts her at -12).
// In the fight she keeps that column and only hops between rows -1, 0 and 1.
TEST_F(Sc1Stage4MidbossesTest, GaelaWalksInFromTheLeftAndHopsBetweenRows) {
    Entity* m = Midboss(-14, kDifficultyNormal);
    const int32_t walkIn[] = {2001, 1001, 1002, 2002};
    for (int t = 1; t <= 4; ++t) EXPECT_EQ(mp_midboss_gaela(m), walkIn[t - 1]);
    // (turn, row, pose) in the fight; her column never changes.
    const int steps[][3] = {{1, 0, 2002}, {2, 0, 1002}, {3, 0, 2002}, {4, -1, 2001},
                            {8, 0, 2001}, {12, 1, 2001}, {13, 1, 2002}, {16, 0, 2001}};
    int t = 0;
    for (const auto& step : steps) {
        int32_t pose = 0;
        while (t < step[0]) {
            pose = mp_midboss_gaela(m);
            ++t;
        }
        SCOPED_TRACE(t);
        EXPECT_EQ(m->x, -6);
        EXPECT_EQ(m->y, step[1]);
        EXPECT_EQ(pose, step[2]);
    }
}

// On her first turn each member writes her name and a single marker into the HUD boss display,
// leaving the second marker slot zero. This holds with training on or off, and the second turn
// writes no name.
TEST_F(Sc1Stage4MidbossesTest, TheBossDisplayShowsTheMemberAndHerMarkerAlsoInTraining) {
    const struct {
        bool gaela;
        const char* name;
        StringCode marker;
    } cases[] = {{false, "Pelia Wolcourt", StrCode("pelia")}, {true, "Gaela Corvane", StrCode("gaela")}};
    for (bool training : {false, true}) {
        for (const auto& c : cases) {
            game().training = training ? 1 : 0;
            // Blanking the name before each turn lets an empty result prove that turn wrote
            // nothing.
            hudState().bossName[0] = '\0';
            Entity* m = Midboss(c.gaela ? -14 : 18, kDifficultyNormal);
            auto turn = c.gaela ? mp_midboss_gaela : mp_midboss_pelia;
            turn(m);
            EXPECT_STREQ(hudState().bossName, c.name);
            EXPECT_EQ(hudState().bossMarkers[0].code, c.marker);
            EXPECT_EQ(hudState().bossMarkers[1].code, 0u);
            hudState().bossName[0] = '\0';
            turn(m);
            EXPECT_STREQ(hudState().bossName, "") << "only on the first turn";
            m->flags = 0;
        }
    }
}

// Over 16 fighting turns the talisman count grows by three for each difficulty step, from 3 on
// Easy to 12 on Lunatic.
TEST_F(Sc1Stage4MidbossesTest, PeliaFiresSweepingTalismansByDifficulty) {
    // Talismans made in the first 16 fighting turns, and the row of the
    // first one (fired on c16 = 1, one row down on EASY in the first half).
    const struct {
        int difficulty;
        int count;
        int firstRow;
    } cases[] = {{kDifficultyEasy, 3, 1}, {kDifficultyNormal, 6, -1}, {kDifficultyHard, 9, -1},
                 {kDifficultyLunatic, 12, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        // Retiring all projectiles first means the count covers only this difficulty's talismans.
        for (Entity& p : live().projectiles) p.flags = 0;
        Entity* m = Midboss(18, c.difficulty);
        for (int t = 0; t < 5; ++t) mp_midboss_pelia(m);  // the fourth walks in, the fifth is c = 1
        int count = 0;
        const Entity* first = nullptr;
        for (const Entity& p : live().projectiles) {
            if (!p.isLive()) continue;
            EXPECT_EQ(p.movementKey, StrCode("mp_midboss_ofuda_1"));
            EXPECT_EQ(p.moveWork[kSweepWordCounter], 0) << "offset c4 - 1";
            if (first == nullptr) first = &p;
        }
        ASSERT_NE(first, nullptr);
        // The first live talisman in pool order sits on row 1 on Easy and on row -1 otherwise.
        EXPECT_EQ(first->y, c.firstRow);
        // Fifteen more turns make 16 fighting turns in all; the count then takes every live
        // talisman, the first ones included.
        for (int t = 0; t < 15; ++t) mp_midboss_pelia(m);
        for (const Entity& p : live().projectiles) count += p.isLive() ? 1 : 0;
        EXPECT_EQ(count, c.count);
        m->flags = 0;
    }
}

// After 16 fighting turns, the seventeenth fires its talisman one row above her with the up word
// set, unlike the row-down shot at the start.
TEST_F(Sc1Stage4MidbossesTest, EasyPeliaFiresHerFirstTalismanUpInTheSecondHalfOfEachCycle) {
    Entity* m = Midboss(18, kDifficultyEasy);
    for (int t = 0; t < 4 + 16; ++t) mp_midboss_pelia(m);
    // Clearing the pool leaves the new talisman as the only live projectile, so the loop below
    // finds it.
    for (Entity& p : live().projectiles) p.flags = 0;
    mp_midboss_pelia(m);  // c = 17
    const Entity* t = nullptr;
    for (const Entity& p : live().projectiles) {
        if (p.isLive()) t = &p;
    }
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->y, m->y - 1);
    EXPECT_EQ(t->moveWork[kSweepWordUp], 1);
}

// On Easy, the first fighting turn makes five chains one column to her right with lengths 1 to 5
// and the left word 0; the second turn makes none.
TEST_F(Sc1Stage4MidbossesTest, GaelaFiresFansOfFiveChainsRunningRight) {
    Entity* m = Midboss(-14, kDifficultyEasy);
    for (int t = 0; t < 5; ++t) mp_midboss_gaela(m);  // c = 1: a fan one column right
    std::vector<int> lengths;
    for (const Entity& p : live().projectiles) {
        if (!p.isLive()) continue;
        EXPECT_EQ(p.movementKey, StrCode("mp_midboss_ofuda_2"));
        EXPECT_EQ(p.x, m->x + 1);
        EXPECT_EQ(p.moveWork[kChainWordLeft], 0);
        lengths.push_back(p.moveWork[kChainWordLength]);
    }
    // Sorting makes the length check independent of the order of pool slots.
    std::sort(lengths.begin(), lengths.end());
    EXPECT_EQ(lengths, (std::vector<int>{1, 2, 3, 4, 5}));
    for (Entity& p : live().projectiles) p.flags = 0;
    mp_midboss_gaela(m);  // c = 2: none on EASY
    int count = 0;
    for (const Entity& p : live().projectiles) count += p.isLive() ? 1 : 0;
    EXPECT_EQ(count, 0);
}

// On Hard, her first walk-in turn starts a pan to kGaelaFieldOriginX over kFieldPanFrames frames.
// After the walk-in and the 64 fight turns she stands at -6, and the next turn moves her left to
// -9 and pans home.
TEST_F(Sc1Stage4MidbossesTest, GaelaPansTheViewOverWhileSheIsThereAndBackWhenSheLeaves) {
    Entity* m = Midboss(-14, kDifficultyHard);
    mp_midboss_gaela(m);
    EXPECT_EQ(m->x, -12);
    EXPECT_EQ(hudState().originMoveActive, 1);
    EXPECT_EQ(hudState().originMoveToX, kGaelaFieldOriginX);
    EXPECT_EQ(hudState().originMoveFrames, kFieldPanFrames);
    for (int t = 2; t <= 4 + 64; ++t) mp_midboss_gaela(m);
    EXPECT_EQ(m->x, -6);
    // Resetting the pan flag and placing the origin where the first pan ends shows the leaving
    // turn's pan home as a new request.
    hudState().originMoveActive = 0;
    game().fieldOriginX = kGaelaFieldOriginX;
    mp_midboss_gaela(m);
    EXPECT_EQ(m->x, -9);
    EXPECT_EQ(hudState().originMoveActive, 1);
    EXPECT_EQ(hudState().originMoveToX, kHomeFieldOriginX);
}

// With simulating set, her walk-in step still moves her but no pan request is made.
TEST_F(Sc1Stage4MidbossesTest, TheViewStaysWhileSimulating) {
    Entity* m = Midboss(-14, kDifficultyNormal);
    game().simulating = 1;
    mp_midboss_gaela(m);
    game().simulating = 0;
    EXPECT_EQ(m->x, -12);
    EXPECT_EQ(hudState().originMoveActive, 0);
}

// A killed mid-boss returns its fallen pose, consumes live bullets, drops two items and turns
// defeated, guarded and without the boss-turn flag. Only Gaela pans home. With the killed flag
// cleared, later turns give fallen, then flying, and still add no items.
TEST_F(Sc1Stage4MidbossesTest, ABeatenMidbossCancelsTheBulletsDropsItsItemsAndLiesDown) {
    struct Case {
        bool gaela;
        bool pans;
        int32_t fallen, flying;
    };
    // The fallen and flying poses are 5 and 6 for Pelia, and 2005 and 2006 for Gaela.
    for (const Case c : {Case{false, false, 5, 6}, Case{true, true, 2005, 2006}}) {
        for (Entity& i : live().items) i.flags = 0;
        hudState().originMoveActive = 0;
        // Starting at Gaela's origin makes a pan home a real move; the pan flag was cleared, so a
        // set flag can only come from this death.
        game().fieldOriginX = kGaelaFieldOriginX;
        auto turn = c.gaela ? mp_midboss_gaela : mp_midboss_pelia;
        Entity* m = Midboss(c.gaela ? -14 : 18, kDifficultyNormal);
        // Six turns cover the four walk-in turns and two fighting turns.
        for (int t = 0; t < 6; ++t) turn(m);  // fighting
        for (Entity& p : live().projectiles) p.flags = 0;
        // A lone live bullet whose consumed flag shows the death cancelled bullets.
        Entity* bullet = createProjectile();
        bullet->flags = kEntityLive;
        m->hp = 0;
        m->flags |= kEntityDying | kEntityKilled;
        EXPECT_EQ(turn(m), c.fallen);
        EXPECT_TRUE(bullet->flags & kEntityConsumed);
        EXPECT_EQ(Items(), 2);
        EXPECT_EQ(m->moveWork[kMidbossState], kMidbossDefeated);
        EXPECT_TRUE(m->flags & kEntityGuarded);
        EXPECT_FALSE(m->flags & kEntityBossTurn);
        EXPECT_EQ(hudState().originMoveActive != 0, c.pans);
        if (c.pans) {
            EXPECT_EQ(hudState().originMoveToX, kHomeFieldOriginX);
        }
        m->flags &= ~static_cast<uint64_t>(kEntityKilled);
        EXPECT_EQ(turn(m), c.fallen);
        EXPECT_EQ(turn(m), c.flying);
        EXPECT_EQ(turn(m), c.flying);
        EXPECT_TRUE(m->isLive()) << "its draw frees it";
        EXPECT_EQ(Items(), 2) << "one drop only";
        m->flags = 0;
    }
}

}  // namespace
