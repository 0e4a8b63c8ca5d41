// Scenario 2 stage 3's enemies turn by turn: the send-away retreat, the
// fairies and the attack bits that outlive them, the bomb fairy's throw and
// the bomb's explosion.
#include "game/stages/scenario2/sc2_stage3_enemies.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/bosses/boss_patterns.h"
#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/stages/scenario1/sc1_stage2_enemies.h"
#include "game/stages/scenario1/sc1_stage4_enemies.h"
#include "game/stages/scenario2/sc2_stage1_enemies.h"
#include "game/stages/stage_patterns.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/support/looks_fixture.h"

namespace {

// Multiplier for the player's HP, which is stored in thousandths: 2000 HP is held as 2,000,000.
constexpr int kMilli = 1000;

// Every test starts with the scenario 1, scenario 2 stage 1 and stage 3 pattern sets registered,
// and a live player at (-4, 0) with 1000 HP, left of where the enemies are placed.
class Sc2Stage3EnemiesTest : public LooksFixture {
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
        live().player.y = 0;
        live().player.hp = live().player.maxHp = 1000;
    }
    // A live enemy with 30 HP whose previous cell equals its cell, so it starts as not having
    // moved; the movement key picks the registered movement that Move and Turn call.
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
    // One turn of every live enemy as the turn resolution moves them: the
    // first move group, then the others; enemies made this turn wait.
    void Turn() {
        // Both lists are filled before anyone moves, so an enemy created by a movement during this
        // turn is in neither list and first acts on the next Turn.
        std::vector<Entity*> first, rest;
        for (Entity& e : live().enemies) {
            if (!e.isLive()) continue;
            (e.flags & kEntityFirstGroup ? first : rest).push_back(&e);
        }
        for (auto* group : {&first, &rest}) {
            for (Entity* e : *group) {
                // An enemy collected as live can stop being live before its group's pass reaches
                // it; it is then skipped.
                if (!e->isLive()) continue;
                e->prevX = e->x;
                e->prevY = e->y;
                e->pose = PatternRegistry::GetInstance().callMovement(e, e->movementKey);
            }
        }
    }
    // One movement call for a single entity, outside any grouping; it returns the pose so tests
    // can compare it with expected pose sequences.
    static int32_t Move(Entity* e) {
        e->prevX = e->x;
        e->prevY = e->y;
        return e->pose = PatternRegistry::GetInstance().callMovement(e, e->movementKey);
    }
    std::vector<Entity*> Projectiles() {
        std::vector<Entity*> out;
        for (Entity& p : live().projectiles)
            if (p.isLive()) out.push_back(&p);
        return out;
    }
    // Live enemies with the given movement key, in pool order; the formation test relies on that
    // order for its bit indices.
    std::vector<Entity*> Enemies(StringCode key) {
        std::vector<Entity*> out;
        for (Entity& e : live().enemies)
            if (e.isLive() && e.movementKey == key) out.push_back(&e);
        return out;
    }
    // Zero HP plus the killed and dying flags, with kEntityLive left set, so Turn and Enemies
    // still pick the entity up and its movement still runs on the next call.
    static void Kill(Entity* e) {
        e->hp = 0;
        e->flags |= kEntityKilled | kEntityDying;
    }
};

// --- the retreat --------------------------------------------------------------------

TEST_F(Sc2Stage3EnemiesTest, RetreatBurstsSidestepsByRowAndComesBackToItsCell) {
    struct Case {
        int difficulty;
        int row;
        size_t burst;
        int stepX, stepY;  // the cell after step 1, relative to the start
        int backX, backY;  // after step 2
    };
    // Easy bursts 4 bullets and the rest 8. On row 0, step 1 moves one column left and step 2 ends
    // one column right of the start. On row -1 the steps go up then down, and on row 2 down then
    // up. So step 2 always lands one cell past the start, opposite step 1, and step 3 returns to
    // the start.
    const Case cases[] = {
        {kDifficultyEasy, 0, 4, -1, 0, 1, 0},
        {kDifficultyNormal, 0, 8, -1, 0, 1, 0},
        {kDifficultyHard, -1, 8, 0, -1, 0, 1},
        {kDifficultyLunatic, 2, 8, 0, 1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " difficulty " + std::to_string(c.difficulty));
        // Pools are cleared per case so the burst count sees only this fairy's bullets.
        clearObjectPools();
        Entity* f = Enemy(kSc2St3Fairy1Key, 5, c.row, c.difficulty);
        Move(f);  // an ordinary turn first
        const int x0 = f->x, y0 = f->y;
        // A retreat counter of 1 makes this Move run retreat step 1, which returns pose 0, fires
        // the burst and takes the sidestep.
        f->moveWork[kRetreatTurn] = 1;
        EXPECT_EQ(Move(f), 0);
        const auto burst = Projectiles();
        ASSERT_EQ(burst.size(), c.burst);
        for (const Entity* p : burst) {
            // Every burst bullet lies within two steps, by Manhattan distance, of the cell the
            // retreat began on.
            EXPECT_EQ(std::abs(p->x - x0) + std::abs(p->y - y0) <= 2, true);
            EXPECT_EQ(p->moveWork[0], 0);  // still
            EXPECT_EQ(p->moveWork[1], 0);
            EXPECT_EQ(p->moveWork[4], 1);  // for one turn
        }
        EXPECT_EQ(f->x - x0, c.stepX);
        EXPECT_EQ(f->y - y0, c.stepY);
        EXPECT_EQ(Move(f), 4);
        EXPECT_EQ(f->x - x0, c.backX);
        EXPECT_EQ(f->y - y0, c.backY);
        EXPECT_EQ(Move(f), 4);
        EXPECT_EQ(f->x, x0);
        EXPECT_EQ(f->y, y0);
        EXPECT_EQ(Move(f), 0);  // step 4 stays
        EXPECT_EQ(f->x, x0);
    }
}

// Starting at the leave step, retreatStep returns that step. Over two calls it moves the fairy two
// columns toward the nearer edge while the counter rises by 2. Column 7 ends at 5 and column 8 at
// 10, so the split falls between them.
TEST_F(Sc2Stage3EnemiesTest, FromStepFiveTheEnemyLeavesByTheNearerSide) {
    for (int column : {7, 8}) {
        Entity* f = Enemy(kSc2St3Fairy3Key, column, 0, kDifficultyNormal);
        f->moveWork[kFairy3Started] = 1;
        f->moveWork[kRetreatTurn] = kRetreatLeaveStep;
        EXPECT_EQ(retreatStep(f, RetreatBurst{kXyBulletGroup, 0, 0, 0.0}), kRetreatLeaveStep);
        retreatStep(f, RetreatBurst{kXyBulletGroup, 0, 0, 0.0});
        EXPECT_EQ(f->x, column == 7 ? 5 : 10);
        EXPECT_EQ(f->moveWork[kRetreatTurn], kRetreatLeaveStep + 2);
    }
    // A fairy whose retreat counter is 0 has not begun retreating: retreatStep returns 0 and
    // leaves the counter alone.
    Entity* idle = Enemy(kSc2St3Fairy3Key, 3, 0, kDifficultyNormal);
    EXPECT_EQ(retreatStep(idle, RetreatBurst{kXyBulletGroup, 0, 0, 0.0}), 0);
    EXPECT_EQ(idle->moveWork[kRetreatTurn], 0);
}

TEST_F(Sc2Stage3EnemiesTest, BombFairyRetreatPosesFollowItsTable) {
    Entity* f = Enemy(kSc2St3BombFairyKey, 9, 0, kDifficultyEasy);
    Move(f);
    f->moveWork[kRetreatTurn] = 1;
    std::vector<int32_t> poses;
    for (int i = 0; i < 6; ++i) poses.push_back(Move(f));
    // Steps 1 to 4, then leaving right from column 9 (not to its left).
    EXPECT_EQ(poses, (std::vector<int32_t>{3, 8, 3, 8, 8, 8}));
    // From column 2 the left edge is nearer; leaving that way shows pose 3 rather than the 8 seen
    // when leaving right.
    Entity* g = Enemy(kSc2St3BombFairyKey, 2, 0, kDifficultyEasy);
    g->moveWork[kBombFairyState] = kBombFairyWalking;
    g->moveWork[kRetreatTurn] = kRetreatLeaveStep;
    EXPECT_EQ(Move(g), 3);  // walking off to the left
}

// --- fairies ------------------------------------------------------------------------

TEST_F(Sc2Stage3EnemiesTest, FairyOneFiresOnItsStepsAndNothingOffTheFiveRows) {
    struct Case {
        int row;
        int difficulty;
        size_t shots;
    };
    // Rows 0 and 1 fire: Normal leaves one bullet after the two firing turns and Hard leaves two.
    // Rows 3 and -3 lie outside the five rows and fire nothing.
    const Case cases[] = {{0, kDifficultyNormal, 1}, {1, kDifficultyHard, 2}, {3, kDifficultyHard, 0},
                          {-3, kDifficultyNormal, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        clearObjectPools();
        Entity* f = Enemy(kSc2St3Fairy1Key, 6, c.row, c.difficulty);
        f->moveWork[kFairy1Phase] = 2;  // steps 3, 4, ... : fires on its fifth and sixth turns
        for (int t = 1; t <= 4; ++t) Move(f);
        EXPECT_TRUE(Projectiles().empty());
        Move(f);
        Move(f);
        EXPECT_EQ(Projectiles().size(), c.shots);
        // With the phase offset of 2, these moves bring it to step 13 and it still holds column 6.
        for (int t = 7; t <= 11; ++t) Move(f);
        EXPECT_EQ(f->x, 6);
        Move(f);  // step 14
        EXPECT_EQ(f->x, 7);
    }
}

TEST_F(Sc2Stage3EnemiesTest, FairyTwoLeavesOnTheFirstTurnWithNoLiveBit) {
    Entity* f = Enemy(kSc2St3Fairy2Key, 6, 0, kDifficultyNormal);
    f->moveWork[kFairy2Formation] = 3;  // bits above and below only
    Turn();
    // The bits are created during the first Turn, so they only show up afterwards; formation 3
    // makes exactly two.
    auto bits = Enemies(kSc2St3AttackBitKey);
    ASSERT_EQ(bits.size(), 2u);
    EXPECT_EQ(f->x, 6);  // turn 1: one row toward the player's (already there)
    Turn();
    Turn();
    EXPECT_EQ(f->x, 6);
    Kill(bits[0]);
    // Neither bit leaves the pool, yet the fairy treats a killed bit and a merely dying one alike
    // as gone.
    bits[1]->flags |= kEntityDying;  // dying does not count as alive
    Turn();
    // With no bit left alive, this turn moves the fairy two columns right, from 6 to 8.
    EXPECT_EQ(f->x, 8);
}

TEST_F(Sc2Stage3EnemiesTest, FairyTwoMakesItsFormationsBitsAroundIt) {
    // Bit indices made by each formation, in pool order; formation 4 makes all six.
    const std::vector<std::vector<int>> formations = {{0, 1, 2}, {0, 3, 4}, {5, 3, 4}, {3, 4}, {0, 1, 2, 3, 4, 5}};
    for (int formation = 0; formation < 5; ++formation) {
        SCOPED_TRACE("formation " + std::to_string(formation));
        clearObjectPools();
        Entity* f = Enemy(kSc2St3Fairy2Key, 6, 0, kDifficultyHard);
        f->moveWork[kFairy2Formation] = formation;
        Turn();
        std::vector<int> indices;
        for (Entity* b : Enemies(kSc2St3AttackBitKey)) {
            indices.push_back(b->moveWork[kBitIndex]);
            EXPECT_EQ(b->kind, kAttackBitGroups[formation]);
            EXPECT_EQ(b->hp, 18);
            // Only the bit with index 0 starts with a guard turn.
            EXPECT_EQ(b->guardTurns, b->moveWork[kBitIndex] == 0 ? 1 : 0);
        }
        EXPECT_EQ(indices, formations[formation]);
        Turn();  // the bits take their places
        for (Entity* b : Enemies(kSc2St3AttackBitKey)) {
            // Once placed, index 3 sits one row less than the fairy and index 5 two columns to its
            // left.
            if (b->moveWork[kBitIndex] == 3) {
                EXPECT_EQ(b->y, f->y - 1);
            }
            if (b->moveWork[kBitIndex] == 5) {
                EXPECT_EQ(b->x, f->x - 2);
            }
        }
    }
}

// kBitLoose counts up once the owner is dying or gone. At 1 the bit holds its column; at 3 it has
// moved two columns left, and it keeps moving two columns a turn.
TEST_F(Sc2Stage3EnemiesTest, BitLooseCountRisesWhileItsFairyDiesThenDriftsLeft) {
    Entity* f = Enemy(kSc2St3Fairy2Key, 6, 0, kDifficultyNormal);
    Turn();
    Entity* bit = Enemies(kSc2St3AttackBitKey)[0];
    Turn();
    const int x = bit->x;
    f->flags |= kEntityDying;
    Turn();
    EXPECT_EQ(bit->moveWork[kBitLoose], 1);
    EXPECT_EQ(bit->x, x);  // stays where it is
    f->flags = 0;          // gone
    Turn();
    EXPECT_EQ(bit->moveWork[kBitLoose], 3);
    EXPECT_EQ(bit->x, x - 2);
    Turn();
    EXPECT_EQ(bit->x, x - 4);
}

TEST_F(Sc2Stage3EnemiesTest, BitFiresAtItsPeriodWithTheFastShotByDifficulty) {
    struct Case {
        int difficulty;
        size_t shotsOnFirstVolley, shotsOnSecondVolley;
        int period;
    };
    // Easy fires one bullet per volley every 8 turns. Normal fires one, then two, every 8 turns.
    // Hard fires two per volley every 6 turns. The second volley comes on move period + 1.
    const Case cases[] = {{kDifficultyEasy, 1, 1, 8}, {kDifficultyNormal, 1, 2, 8}, {kDifficultyHard, 2, 2, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE("difficulty " + std::to_string(c.difficulty));
        clearObjectPools();
        Entity* owner = Enemy(kSc2St3Fairy1Key, 6, 0, c.difficulty);
        owner->flags |= kEntityGuarded;
        // The bit is made straight from its owner at index 0, without a fairy's turn creating it.
        Entity* bit = makeAttackBit(owner, 0);
        Move(bit);
        EXPECT_EQ(Projectiles().size(), c.shotsOnFirstVolley);
        for (int t = 2; t <= c.period; ++t) Move(bit);
        EXPECT_EQ(Projectiles().size(), c.shotsOnFirstVolley);
        Move(bit);
        EXPECT_EQ(Projectiles().size(), c.shotsOnFirstVolley + c.shotsOnSecondVolley);
    }
    // Pools are cleared at the start of each case, so these are the Hard case's bullets. A fast
    // shot has moveWork[0] = -2 and carries 4/3 and 0.8 in these two real words; the others carry
    // 1.0 in both.
    for (const Entity* p : Projectiles()) {
        const bool fast = p->moveWork[0] == -2;
        EXPECT_NEAR(p->animWorkReal[12], fast ? 4.0 / 3.0 : 1.0, 1e-9);
        EXPECT_NEAR(p->animWorkReal[13], fast ? 0.8 : 1.0, 1e-9);
    }
}

TEST_F(Sc2Stage3EnemiesTest, FairyThreeThrowsTalismanPairsAndLeavesByDifficulty) {
    Entity* f = Enemy(kSc2St3Fairy3Key, 8, -1, kDifficultyLunatic);
    Move(f);  // counter 1: a pair on its row
    auto shots = Projectiles();
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0]->x + shots[1]->x, 8 + 9);
    Move(f);  // 2: a pair one row toward the middle
    EXPECT_EQ(Projectiles().back()->y, 0);
    // Through move 24 a Lunatic fairy holds column 8; move 25 is the first to take it right, to 9.
    for (int t = 3; t <= 24; ++t) Move(f);
    EXPECT_EQ(f->x, 8);
    Move(f);
    EXPECT_EQ(f->x, 9);
    clearObjectPools();
    Entity* off = Enemy(kSc2St3Fairy3Key, 8, 2, kDifficultyNormal);
    Move(off);
    Move(off);
    Move(off);
    Move(off);  // counter 4: row 2 - (-1) = 3 is off the field
    // Counters 1 to 3 threw a pair each, six bullets in all; counter 4's pair would fall on row 3
    // and is not made.
    EXPECT_EQ(Projectiles().size(), 6u);
}

// --- the bomb fairy and the bomb ----------------------------------------------------

TEST_F(Sc2Stage3EnemiesTest, BombFairyWalksToColumnSixAndThrowsOntoColumnZero) {
    Entity* f = Enemy(kSc2St3BombFairyKey, 8, 1, kDifficultyNormal);
    std::vector<int32_t> poses;
    for (int t = 0; t < 6; ++t) {
        poses.push_back(Move(f));
        // The sixth move is the throwing turn; the bomb lands on column 0 of the fairy's own row
        // with 99999 HP.
        if (t == 5) {
            const auto bombs = Enemies(kEnemyBombKey);
            ASSERT_EQ(bombs.size(), 1u);
            EXPECT_EQ(bombs[0]->x, 0);
            EXPECT_EQ(bombs[0]->y, 1);
            EXPECT_EQ(bombs[0]->hp, 99999);
        }
    }
    // Poses 0 and 1 alternate while walking, 2 aims and 3 throws. After the throw the fairy leaves
    // right with pose 8, and the bomb count stays at one.
    EXPECT_EQ(poses, (std::vector<int32_t>{0, 1, 0, 1, 2, 3}));
    EXPECT_EQ(Move(f), 8);
    EXPECT_EQ(f->x, 9);
    EXPECT_EQ(Enemies(kEnemyBombKey).size(), 1u);
}

// The killed fairy's movement still runs on the next Move and leaves its bomb on the cell it
// occupies instead of throwing it.
TEST_F(Sc2Stage3EnemiesTest, BombFairyKilledBeforeItsThrowLeavesTheBombOnItsCell) {
    Entity* f = Enemy(kSc2St3BombFairyKey, 8, -2, kDifficultyNormal);
    Move(f);
    Kill(f);
    Move(f);
    const auto bombs = Enemies(kEnemyBombKey);
    ASSERT_EQ(bombs.size(), 1u);
    EXPECT_EQ(bombs[0]->x, 8);
    EXPECT_EQ(bombs[0]->y, -2);
}

TEST_F(Sc2Stage3EnemiesTest, BombExplodesOnItsFourthTurnOverTwentyFiveCells) {
    struct Case {
        int difficulty;
        int playerDamage;
    };
    // Player damage is in whole HP, hence the kMilli scaling below. The blast covers every cell
    // within three steps of the bomb: 1 + 4 + 8 + 12 = 25 cells.
    const Case cases[] = {{kDifficultyEasy, 3}, {kDifficultyNormal, 5}, {kDifficultyHard, 7},
                          {kDifficultyLunatic, 10}, {kDifficultyNightmare, 999}};
    for (const Case& c : cases) {
        SCOPED_TRACE("difficulty " + std::to_string(c.difficulty));
        clearObjectPools();
        // Reset so the screen-shake check sees only this case's blast.
        GameControl::GetInstance().screenShake = 0;
        live().player.x = 1;
        live().player.y = 2;  // three steps away
        live().player.hp = 2000 * kMilli;  // the player's HP counts thousandths
        // The previous case's blast hit the player, so the player's state is rebuilt for each
        // case.
        live().player.hitTimer = 0;
        live().player.flags = kEntityLive;
        Entity* bomb = Enemy(kEnemyBombKey, 0, 0, c.difficulty);
        bomb->hp = 99999;
        Entity* near = Enemy(kSc2St3Fairy1Key, -3, 0, c.difficulty);
        near->hp = 150;
        Entity* far = Enemy(kSc2St3Fairy1Key, 2, 2, c.difficulty);  // four steps
        far->hp = 150;
        for (int t = 0; t < 3; ++t) Move(bomb);
        EXPECT_FALSE(bomb->isDying());
        EXPECT_EQ(near->hp, 150);
        Move(bomb);
        EXPECT_TRUE(bomb->isDying());
        EXPECT_EQ(bomb->hp, 0);
        // Enemies in range lose 100 HP on every difficulty; the fairy four steps away is
        // untouched.
        EXPECT_EQ(near->hp, 50);
        EXPECT_EQ(far->hp, 150);
        EXPECT_EQ(live().player.hp, (2000 - c.playerDamage) * kMilli);
        EXPECT_GE(GameControl::GetInstance().screenShake, 48.0);
        Move(bomb);  // dying: nothing more
        EXPECT_EQ(near->hp, 50);
    }
}

TEST_F(Sc2Stage3EnemiesTest, KnockedBombMovesAColumnBeforeItGoesOff) {
    Entity* bomb = Enemy(kEnemyBombKey, 3, 0, kDifficultyNormal);
    bomb->hp = 99999;
    Move(bomb);
    // A knock set between moves shifts the bomb one column on its next move: right from 3 to 4,
    // then left back to 3.
    bomb->knockRight = 1;
    Move(bomb);
    EXPECT_EQ(bomb->x, 4);
    bomb->knockRight = 0;
    bomb->knockLeft = 1;
    Move(bomb);
    EXPECT_EQ(bomb->x, 3);
    Move(bomb);  // goes off where it stands, knocked or not
    EXPECT_EQ(bomb->x, 3);
    EXPECT_TRUE(bomb->isDying());
}

// With the fuse word at 5 the bomb survives five moves and goes off on the sixth, where the unset
// fuse in the other tests gives the fourth.
TEST_F(Sc2Stage3EnemiesTest, LongerFuseWaitsAndAnAlreadyEmptyBombHurtsNobody) {
    Entity* bomb = Enemy(kEnemyBombKey, 0, 0, kDifficultyNormal);
    bomb->hp = 99999;
    bomb->moveWork[kBombFuse] = 5;
    for (int t = 0; t < 5; ++t) Move(bomb);
    EXPECT_FALSE(bomb->isDying());
    Move(bomb);
    EXPECT_TRUE(bomb->isDying());

    Entity* spent = Enemy(kEnemyBombKey, 0, 0, kDifficultyNormal);
    Entity* near = Enemy(kSc2St3Fairy1Key, 1, 0, kDifficultyNormal);
    near->hp = 150;
    for (int t = 0; t < 3; ++t) Move(spent);
    // Emptied just before its fourth move, the bomb still goes off and turns dying, but the fairy
    // on the next cell keeps its 150 HP.
    spent->hp = 0;
    Move(spent);
    EXPECT_TRUE(spent->isDying());
    EXPECT_EQ(near->hp, 150);
}

}  // namespace
