// Scenario 2 stage 3's rabbits and fan balls: the brown rabbit's hops and
// shots, the DJ rabbit's walk and the fans it gathers, the fan balls' firing
// and the unique fairy's chevron.
#include "game/stages/scenario2/sc2_stage3_rabbits.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/bosses/boss_patterns.h"
#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/stages/scenario1/sc1_stage2_enemies.h"
#include "game/stages/scenario1/sc1_stage4_enemies.h"
#include "game/stages/scenario2/sc2_stage3_enemies.h"
#include "game/stages/stage_patterns.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/support/looks_fixture.h"

namespace {

// Registers the pattern sets of scenario 1 stages 1, 2 and 4 (with stage 4's mid-boss) and of
// scenario 2 stages 1 and 3 before any test makes an enemy, so the registry can resolve the
// movement keys the tests use. The player is then made live at column -4, which gives any pattern
// that looks at the player a fixed position.
class Sc2Stage3RabbitsTest : public LooksFixture {
protected:
    void SetUp() override {
        LooksFixture::SetUp();
        registerSc1Stage1EnemyPatterns();
        registerSc1Stage2EnemyPatterns();
        registerSc1Stage4EnemyPatterns();
        registerSc1Stage4MidbossPatterns();
        registerSc2Stage1EnemyPatterns();
        registerSc2Stage3EnemyPatterns();
        live().player.flags = kEntityLive;
        live().player.x = -4;
    }
    // Makes a live enemy from the pool with 30 hp and the given difficulty. The previous position
    // is set equal to the current one, so the first Move starts from a standing enemy.
    Entity* Enemy(StringCode key, int x, int y, int difficulty) {
        Entity* e = createEnemy();
        e->flags = kEntityLive;
        e->x = e->prevX = x;
        e->y = e->prevY = y;
        e->hp = e->maxHp = 30;
        e->difficulty = difficulty;
        e->movementKey = key;
        return e;
    }
    // Stands in for one turn of one enemy. It first copies the position into prevX and prevY, as a
    // turn does, then runs the enemy's movement pattern through the registry. The pose that
    // pattern returns is stored in e->pose and also returned, so a test can record the pose of
    // each turn.
    static int32_t Move(Entity* e) {
        e->prevX = e->x;
        e->prevY = e->y;
        return e->pose = PatternRegistry::GetInstance().callMovement(e, e->movementKey);
    }
    // Counts every live projectile in the pool, one each. Tests read this as the number of shots
    // fired since the last clearObjectPools.
    size_t ProjectileCount() {
        size_t n = 0;
        for (Entity& p : live().projectiles) n += p.isLive() ? 1 : 0;
        return n;
    }
    int Count(StringCode key) { return countEnemiesByMovement(key); }
};

// The edge cases of the rabbits and balls, one row each.
TEST_F(Sc2Stage3RabbitsTest, BrownRabbitWithPhaseOneHopsFirstOnItsFourthTurn) {
    // Starting at phase 1, the first two turns keep pose 0 and the hop begins on the fourth Move.
    // Over the four turns the rabbit moves from column 8 to column 5 and from row 0 to row 1, and
    // it leaves four projectiles.
    Entity* r = Enemy(kSc2St3BrownRabbitKey, 8, 0, kDifficultyNormal);
    r->moveWork[kBrownPhase] = 1;
    std::vector<int32_t> poses;
    for (int t = 0; t < 4; ++t) poses.push_back(Move(r));
    EXPECT_EQ(poses, (std::vector<int32_t>{0, 0, 2, 3}));  // steps 2, 3, 4, 5
    EXPECT_EQ(r->x, 8 - 3);
    EXPECT_EQ(r->y, 1);  // row 0 picks downwards
    EXPECT_EQ(ProjectileCount(), 4u);
}

// Over one eight-turn cycle a rabbit starting at (8,-1) fires 4 shots on Easy, 8 on Normal, 12 on
// Lunatic and 15 on Nightmare. With kBrownHoldFire set it fires none, even on Nightmare. Every
// case must end at (5,-2), so difficulty and silence change the shots but never the path.
TEST_F(Sc2Stage3RabbitsTest, BrownRabbitShotsByDifficultyAndSilence) {
    struct Case {
        int difficulty;
        bool silenced;
        size_t shots;  // over one eight-turn cycle
    };
    const Case cases[] = {
        {kDifficultyEasy, false, 4},     {kDifficultyNormal, false, 8}, {kDifficultyLunatic, false, 12},
        {kDifficultyNightmare, false, 15}, {kDifficultyNightmare, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("difficulty " + std::to_string(c.difficulty));
        // Clears the previous case's rabbit and shots, so each case counts only its own
        // projectiles.
        clearObjectPools();
        Entity* r = Enemy(kSc2St3BrownRabbitKey, 8, -1, c.difficulty);
        r->moveWork[kBrownHoldFire] = c.silenced ? 1 : 0;
        for (int t = 0; t < 8; ++t) Move(r);
        EXPECT_EQ(ProjectileCount(), c.shots);
        EXPECT_EQ(r->x, 5);  // three columns left over a cycle
        EXPECT_EQ(r->y, -2); // one row up
    }
}

// A rabbit that starts on row 2 ends one Easy cycle with its direction word at -1 and stands on
// row 1.
TEST_F(Sc2Stage3RabbitsTest, BrownRabbitBouncesOffTheEdgeRow) {
    Entity* r = Enemy(kSc2St3BrownRabbitKey, 8, 2, kDifficultyEasy);
    for (int t = 0; t < 8; ++t) Move(r);
    EXPECT_EQ(r->moveWork[kBrownDirection], -1);
    EXPECT_EQ(r->y, 1);
}

// A rabbit starting at column -8 first takes a pose at or above kDjMirroredPose. It walks right
// until kDjTurnColumn is the furthest column reached, then steps back left and sets kDjSide to
// kDjWalksLeft. A rabbit starting at column 1 walks left at once: its first pose is below
// kDjMirroredPose and it moves to column 0.
TEST_F(Sc2Stage3RabbitsTest, DjRabbitWalksRightToTenAndBackOrLeftAtOnce) {
    Entity* r = Enemy(kSc2St3DjRabbitKey, -8, 0, kDifficultyNormal);
    int maxX = r->x;
    int32_t firstPose = Move(r);
    EXPECT_GE(firstPose, kDjMirroredPose);
    // Forty turns are enough for the rabbit to reach the turn column and step back from it. maxX
    // keeps the furthest column seen on the way.
    for (int t = 0; t < 40; ++t) {
        Move(r);
        maxX = std::max(maxX, r->x);
    }
    EXPECT_EQ(maxX, kDjTurnColumn);
    EXPECT_LT(r->x, kDjTurnColumn);
    EXPECT_EQ(r->moveWork[kDjSide], kDjWalksLeft);

    Entity* l = Enemy(kSc2St3DjRabbitKey, 1, 0, kDifficultyNormal);
    EXPECT_LT(Move(l), kDjMirroredPose);
    EXPECT_EQ(l->x, 0);
}

// kDjHoldFire does not stop every note. Over eight turns a silenced rabbit still fires 0 notes on
// Normal, 1 on Hard and 3 on Lunatic.
TEST_F(Sc2Stage3RabbitsTest, SilencedDjRabbitKeepsItsNotesOnHardUp) {
    struct Case {
        int difficulty;
        size_t notes;
    };
    for (const Case& c : {Case{kDifficultyNormal, 0}, Case{kDifficultyHard, 1}, Case{kDifficultyLunatic, 3}}) {
        clearObjectPools();
        Entity* r = Enemy(kSc2St3DjRabbitKey, 5, 0, c.difficulty);
        r->moveWork[kDjHoldFire] = 1;
        for (int t = 0; t < 8; ++t) Move(r);
        EXPECT_EQ(ProjectileCount(), c.notes) << "difficulty " << c.difficulty;
    }
}

// The rabbit moves from (3,0) to (2,0). Only the ball at (2,1), directly below that new cell,
// records the rabbit's handle in kFanFollowed. The ball at (2,2) is two rows away and the ball at
// (1,1) is diagonal, so both stay at 0.
TEST_F(Sc2Stage3RabbitsTest, DjRabbitGathersOnlyFansSideBySideWithItsNewCell) {
    Entity* r = Enemy(kSc2St3DjRabbitKey, 3, 0, kDifficultyNormal);  // walks left to 2
    Entity* near = Enemy(kSc2St3FanBall1Key, 2, 1, kDifficultyNormal);
    Entity* far = Enemy(kSc2St3FanBall2Key, 2, 2, kDifficultyNormal);
    Entity* diagonal = Enemy(kSc2St3FanBall1Key, 1, 1, kDifficultyNormal);
    // While the balls take their turns the rabbit still stands at (3,0), diagonal to the near
    // ball. So a link seen afterwards was made on the rabbit's own move.
    Move(near);
    Move(far);
    Move(diagonal);
    Move(r);
    EXPECT_EQ(near->moveWork[kFanFollowed], static_cast<int32_t>(r->handle));
    EXPECT_EQ(far->moveWork[kFanFollowed], 0);
    EXPECT_EQ(diagonal->moveWork[kFanFollowed], 0);
    // After the rabbit moves on to column 1, the following ball keeps the same offset, one row
    // below the rabbit, and sets kFanFollowingAnimWord to 1.
    Move(r);  // to column 1
    Move(near);
    EXPECT_EQ(near->x, r->x);
    EXPECT_EQ(near->y, r->y + 1);
    EXPECT_EQ(near->animWork[kFanFollowingAnimWord], 1);
    // Only the dying flag is added; the rabbit stays live. That alone is enough for the ball to
    // clear both its follow word and its anim word on its next move.
    r->flags |= kEntityDying;
    Move(near);
    EXPECT_EQ(near->moveWork[kFanFollowed], 0);
    EXPECT_EQ(near->animWork[kFanFollowingAnimWord], 0);
}

// A FanBall2 following a guarded, silenced DJ rabbit fires nothing over 16 turns on Easy and
// Normal, but fires at least once on Hard.
TEST_F(Sc2Stage3RabbitsTest, LazyFanBallNeverFiresOnEasyOrNormalEvenWhileFollowing) {
    for (int difficulty : {kDifficultyEasy, kDifficultyNormal, kDifficultyHard}) {
        clearObjectPools();
        Entity* r = Enemy(kSc2St3DjRabbitKey, 3, 0, difficulty);
        r->flags |= kEntityGuarded;
        r->moveWork[kDjHoldFire] = 1;  // its rings would count among the shots
        Entity* lazy = Enemy(kSc2St3FanBall2Key, 2, 1, difficulty);
        Move(lazy);
        Move(r);
        for (int t = 0; t < 16; ++t) Move(lazy);
        // Checks that the link still holds after all 16 turns, so a zero count means the ball did
        // not fire while it was following.
        ASSERT_EQ(lazy->moveWork[kFanFollowed], static_cast<int32_t>(r->handle));
        const size_t balls = ProjectileCount();
        if (difficulty == kDifficultyHard) {
            EXPECT_GT(balls, 0u);
        }
        else EXPECT_EQ(balls, 0u) << "difficulty " << difficulty;
    }
}

// A ball one turn short of kFanShotTurnLimit leaves on its next move toward the nearer edge. From
// column 0 it moves to column -3; from column 1 it moves to column 4.
TEST_F(Sc2Stage3RabbitsTest, FanBallLeavesAfterItsShotTurnsByTheNearerEdge) {
    for (int column : {0, 1}) {
        Entity* b = Enemy(kSc2St3FanBall1Key, column, 0, kDifficultyEasy);
        b->moveWork[kFanShotTurns] = kFanShotTurnLimit - 1;
        Move(b);
        EXPECT_EQ(b->x, column == 0 ? -3 : 4);
    }
}

// On its first turn the fairy at column 12 builds a chevron of five FanBall1, each with 13 hp, one
// guard turn and kFanShotTurns at 1.
TEST_F(Sc2Stage3RabbitsTest, UniqueFairyRebuildsItsChevronEveryEightTurnsUpToTurn57) {
    Entity* f = Enemy(kSc2St3UniqueFairyKey, 12, 0, kDifficultyHard);
    Move(f);
    EXPECT_EQ(Count(kSc2St3FanBall1Key), 5);
    for (Entity& b : live().enemies) {
        if (b.movementKey != kSc2St3FanBall1Key) continue;
        EXPECT_EQ(b.hp, 13);
        EXPECT_EQ(b.guardTurns, 1);
        EXPECT_EQ(b.moveWork[kFanShotTurns], 1);
    }
    // Two balls lost; one cell refilled by a ball made elsewhere.
    int removed = 0;
    for (Entity& b : live().enemies)
        if (b.movementKey == kSc2St3FanBall1Key && removed < 2) b.flags = 0, ++removed;
    Enemy(kSc2St3FanBall1Key, 11, -2, kDifficultyHard);
    // Through turn 8 nothing is rebuilt: three chevron balls plus the one made elsewhere give 4.
    // On turn 9 the rebuild fills only the empty cell, bringing the count to 5, not to 4 plus 5.
    for (int t = 2; t <= 8; ++t) Move(f);
    EXPECT_EQ(Count(kSc2St3FanBall1Key), 4);
    Move(f);  // turn 9
    EXPECT_EQ(Count(kSc2St3FanBall1Key), 5);
    for (Entity& b : live().enemies)
        if (b.movementKey == kSc2St3FanBall1Key) b.flags = 0;
    // Rebuilds fall on turns 1, 9, 17 and so on; 1 + 8 × 7 = 57 is the last one. After that, turns
    // 58 to 64 make no balls and the fairy stays at column 12.
    for (int t = 10; t <= 57; ++t) Move(f);
    EXPECT_EQ(Count(kSc2St3FanBall1Key), 5);  // rebuilt on turn 57
    for (Entity& b : live().enemies)
        if (b.movementKey == kSc2St3FanBall1Key) b.flags = 0;
    for (int t = 58; t <= 64; ++t) Move(f);
    EXPECT_EQ(f->x, 12);
    EXPECT_EQ(Count(kSc2St3FanBall1Key), 0);
    Move(f);  // turn 65: leaves
    EXPECT_EQ(f->x, 14);
    EXPECT_EQ(Count(kSc2St3FanBall1Key), 0);
}

}  // namespace
