// Ambre Solay turn by turn: her HP against the player's attack level, the
// guarded walk in, the walls and volleys by difficulty, the loop that a hit
// hurries, the leave after 64 attack turns and the defeat on any turn.
#include "game/stages/scenario2/sc2_stage3_midboss.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/hud/hud_state.h"
#include "game/stages/scenario1/sc1_stage2_enemies.h"
#include "game/stages/scenario2/sc2_stage3_looks.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "tests/support/world_fixture.h"

namespace {

// The player stands at the origin with attack level 10, the level at which the first test reads
// the HP table.
class Sc2Stage3MidbossTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        live().player.flags = kEntityLive;
        live().player.x = 0;
        live().player.y = 0;
        live().player.attackLevel = 10;
    }
    // She starts on column -4 as if she had come from -16; her first turn replaces the 9999 HP
    // with her difficulty's HP.
    Entity* Midboss(int difficulty) {
        Entity* e = createEnemy();
        e->flags = kEntityLive;
        e->x = -4;
        e->prevX = -16;
        e->y = e->prevY = 0;
        e->hp = e->prevHp = e->maxHp = 9999;
        e->difficulty = difficulty;
        e->movementKey = kAmbreKey;
        e->kind = kAmbreLook;
        return e;
    }
    // Runs her turns up to the first attack turn.
    Entity* Attacking(int difficulty) {
        Entity* e = Midboss(difficulty);
        for (int i = 0; i < kAmbreEntranceTurns; ++i) Turn(e);
        // Projectiles are cleared so later counts start from zero.
        ClearBullets();
        return e;
    }
    // Saving prevHp before the move means no Turn call ever presents a hit; the loop test lowers
    // hp after that save to show one.
    int32_t Turn(Entity* e) {
        e->prevX = e->x;
        e->prevY = e->y;
        e->prevHp = e->hp;
        e->pose = mp_midboss_ambresolay(e);
        return e->pose;
    }
    // A group of 0 returns every live projectile.
    std::vector<Entity*> Bullets(StringCode group = 0) {
        std::vector<Entity*> out;
        for (Entity& p : live().projectiles)
            if (p.isLive() && (group == 0 || p.kind == group)) out.push_back(&p);
        return out;
    }
    void ClearBullets() {
        for (Entity& p : live().projectiles) p.flags = 0;
    }
};

TEST_F(Sc2Stage3MidbossTest, HerHpFollowsThePlayersAttackLevelAndShowsHerNameAndMarker) {
    // At attack level 10 her HP climbs by 20 per difficulty, from 170 on Easy; Hard at level 1
    // gives 111.
    const struct {
        int difficulty;
        int32_t hp;
    } cases[] = {{kDifficultyEasy, 170},    {kDifficultyNormal, 190},  {kDifficultyHard, 210},
                 {kDifficultyLunatic, 230}, {kDifficultyNightmare, 250}};
    for (const auto& c : cases) {
        Entity* e = Midboss(c.difficulty);
        // She starts off row 2, and her first turn puts her on row 0.
        e->y = 2;
        Turn(e);
        EXPECT_EQ(e->hp, c.hp) << c.difficulty;
        EXPECT_EQ(e->maxHp, c.hp);
        EXPECT_EQ(e->prevMaxHp, c.hp);
        EXPECT_EQ(e->y, 0);
        EXPECT_TRUE(e->flags & kEntityGuarded);
        e->flags = 0;
    }
    EXPECT_EQ(std::string(hudState().bossName), "Ambre Solay");
    EXPECT_EQ(hudState().bossMarkers[0].code, StrCode("ambresolay"));
    // Only the first boss marker is filled.
    EXPECT_EQ(hudState().bossMarkers[1].code, 0u);
    live().player.attackLevel = 1;
    EXPECT_EQ(ambreSolayHp(kDifficultyHard), 111);
}

TEST_F(Sc2Stage3MidbossTest, SheWalksInGuardedToColumnNineInEightTurnsThenAttacks) {
    Entity* e = Midboss(kDifficultyNormal);
    // The first turn keeps her on column -4, the second moves her one column and each later turn
    // two, so she ends on 9 after eight turns with the pose alternating 0 and 1.
    const int columns[kAmbreEntranceTurns] = {-4, -3, -1, 1, 3, 5, 7, 9};
    for (int step = 1; step <= kAmbreEntranceTurns; ++step) {
        const int32_t pose = Turn(e);
        EXPECT_EQ(e->x, columns[step - 1]) << "step " << step;
        EXPECT_EQ(pose, step % 2 == 0 ? 1 : 0);
        EXPECT_TRUE(e->flags & kEntityGuarded);
        EXPECT_EQ(damageAtCell(e->x, e->y, 50, false), 0) << "a guarded mid-boss takes no hit";
        EXPECT_EQ(e->hp, 190);
    }
    EXPECT_TRUE(Bullets().empty()) << "nothing fired while entering";
    EXPECT_EQ(e->moveWork[kAmbrePhase], kAmbreAttacking);
    EXPECT_EQ(e->moveWork[kAmbreTargetX], 9);
    // The first attack turn drops the guard, so the same 50-damage hit lands and 190 becomes 140.
    Turn(e);
    EXPECT_FALSE(e->flags & kEntityGuarded);
    EXPECT_TRUE(e->flags & kEntityBossTurn);
    EXPECT_TRUE(e->flags & kThawAtDetonationFlag);
    EXPECT_GT(damageAtCell(e->x, e->y, 50, false), 0);
    EXPECT_EQ(e->hp, 140);
}

TEST_F(Sc2Stage3MidbossTest, WallsAndVolleysByStepAndDifficulty) {
    // Bullets fired on each attack step: (wall bullets, aimed bullets).
    const struct {
        int difficulty;
        int step;
        size_t walls, aimed;
        int wallRow;
    } cases[] = {
        {kDifficultyEasy, 1, 0, 1, 0},    {kDifficultyEasy, 8, 0, 2, 0},     {kDifficultyEasy, 12, 0, 0, 0},
        {kDifficultyEasy, 13, 0, 0, 0},   {kDifficultyEasy, 14, 0, 0, 0},    {kDifficultyNormal, 1, 1, 1, -2},
        {kDifficultyNormal, 5, 1, 1, 2},  {kDifficultyNormal, 6, 0, 2, 0},   {kDifficultyNormal, 10, 0, 2, 0},
        {kDifficultyNormal, 11, 1, 1, -2}, {kDifficultyNormal, 13, 1, 3, 0}, {kDifficultyNormal, 14, 1, 3, 1},
        {kDifficultyHard, 6, 1, 2, -2},   {kDifficultyHard, 10, 1, 2, 2},    {kDifficultyHard, 16, 1, 0, -2},
    };
    // Easy never fires wall bullets. On Normal and Hard the wall bullet starts at column 15 on the
    // listed row, and every aimed bullet starts one column left of her on her row.
    for (const auto& c : cases) {
        Entity* e = Attacking(c.difficulty);
        // The steps before the checked one run first, then the bullets are cleared so only the
        // checked step's bullets are counted.
        for (int s = 1; s < c.step; ++s) Turn(e);
        ClearBullets();
        const int x = e->x, y = e->y;
        Turn(e);
        const std::vector<Entity*> walls = Bullets(kWallBulletGroup);
        const std::vector<Entity*> aimed = Bullets(kXyBulletGroup);
        EXPECT_EQ(walls.size(), c.walls) << c.difficulty << " step " << c.step;
        EXPECT_EQ(aimed.size(), c.aimed) << c.difficulty << " step " << c.step;
        for (const Entity* w : walls) {
            EXPECT_EQ(w->x, 15);
            EXPECT_EQ(w->y, c.wallRow) << c.difficulty << " step " << c.step;
            EXPECT_EQ(w->spriteId, 11u);
            EXPECT_DOUBLE_EQ(w->animWorkReal[11], 1.5);
            EXPECT_EQ(w->moveWork[0], -2);
            EXPECT_EQ(w->moveWork[3], 2);
            // Its previous column is hers, so it is drawn flying out from her toward column 15.
            EXPECT_EQ(w->prevX, x) << "drawn flying out of her";
        }
        for (const Entity* a : aimed) {
            EXPECT_EQ(a->x, x - 1);
            EXPECT_EQ(a->prevY, y);
            EXPECT_EQ(a->moveWork[0], -1);
            EXPECT_EQ(a->moveWork[3], 1);
            EXPECT_EQ(a->moveWork[4], 999);
            EXPECT_EQ(a->attackLevel, 1);
        }
        e->flags = 0;
    }
}

TEST_F(Sc2Stage3MidbossTest, HerLoopRunsItsEightLegsAndAHitTurnHurriesIt) {
    Entity* e = Attacking(kDifficultyNormal);
    live().player.y = 1;
    // The first leg is due on the ninth attack turn, then every eighth: seven
    // legs fit in her 64 attack turns.
    const int targets[] = {6, 4, 6, 9, 7, 5, 3};
    const int rows[] = {-2, 1, -1, 0, 2, -1, -1};
    for (int leg = 0; leg < 7; ++leg) {
        for (int t = 0; t < 8; ++t) Turn(e);
        // The first leg needs a ninth turn; each later leg is due eight turns after the one
        // before.
        if (leg == 0) Turn(e);
        EXPECT_EQ(e->moveWork[kAmbreTargetX], targets[leg]) << "leg " << leg;
        EXPECT_EQ(e->moveWork[kAmbreTargetY], rows[leg]) << "leg " << leg;
    }
    // A hit: the timer rises by 2 on that turn.
    Entity* h = Attacking(kDifficultyNormal);
    h->prevHp = h->hp;
    const int32_t before = h->moveWork[kAmbreMoveTimer];
    h->hp -= 5;  // struck during the turn resolution, before its move
    h->prevX = h->x;
    // Called directly, since Turn would copy the lowered hp into prevHp first and hide the hit.
    mp_midboss_ambresolay(h);
    EXPECT_EQ(h->moveWork[kAmbreMoveTimer], before + 2);
}

TEST_F(Sc2Stage3MidbossTest, SheStepsOneCellATurnTowardHerTarget) {
    Entity* e = Attacking(kDifficultyNormal);
    e->moveWork[kAmbreTargetX] = 6;
    e->moveWork[kAmbreTargetY] = -2;
    e->moveWork[kAmbreMoveState] = kAmbreMoving;
    e->moveWork[kAmbreMoveTimer] = -100;  // no new leg during the test
    // From (9, 0) toward (6, -2) she moves one column and one row a turn while both differ, then
    // only columns, and she stays once she arrives.
    const struct {
        int x, y;
    } cells[] = {{8, -1}, {7, -2}, {6, -2}, {6, -2}};
    for (const auto& c : cells) {
        Turn(e);
        EXPECT_EQ(e->x, c.x);
        EXPECT_EQ(e->y, c.y);
    }
    EXPECT_EQ(e->moveWork[kAmbreMoveState], kAmbreAtRest);
}

TEST_F(Sc2Stage3MidbossTest, AfterSixtyFourAttackTurnsSheLeavesRightUnlessBeatenOnTheLastOne) {
    Entity* leaving = Attacking(kDifficultyNormal);
    // The 64th attack turn switches her to leaving; the next turn moves her three columns right
    // with pose 0.
    for (int s = 1; s <= kAmbreAttackTurns; ++s) Turn(leaving);
    EXPECT_EQ(leaving->moveWork[kAmbrePhase], kAmbreLeaving);
    const int x = leaving->x;
    EXPECT_EQ(Turn(leaving), 0);
    EXPECT_EQ(leaving->x, x + 3);

    Entity* beaten = Attacking(kDifficultyNormal);
    for (int s = 1; s < kAmbreAttackTurns; ++s) Turn(beaten);
    // Bullets are live before the defeat, so the cancel check has something to test.
    ASSERT_FALSE(Bullets().empty());
    beaten->hp = 0;
    beaten->flags |= kEntityKilled | kEntityDying;
    // Killed on what would be her last attack turn, she is beaten rather than leaving.
    Turn(beaten);
    EXPECT_EQ(beaten->moveWork[kAmbrePhase], kAmbreBeaten);
    for (const Entity* b : Bullets()) EXPECT_TRUE(b->flags & kEntityConsumed) << "her bullets are cancelled";
    EXPECT_TRUE(beaten->flags & kEntityGuarded);
    EXPECT_FALSE(beaten->flags & kEntityBossTurn);
    EXPECT_FALSE(beaten->flags & kThawAtDetonationFlag);
    int items = 0;
    for (const Entity& i : live().items) items += i.isLive() ? 1 : 0;
    EXPECT_EQ(items, 2) << "two items to choose from";
    // While dying she stays beaten.
    beaten->flags &= ~static_cast<uint64_t>(kEntityKilled);
    EXPECT_EQ(Turn(beaten), 0);
    EXPECT_EQ(beaten->moveWork[kAmbrePhase], kAmbreBeaten);
}

}  // namespace
