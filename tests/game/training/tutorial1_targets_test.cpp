// The first tutorial's targets, turn by turn: what a touch counts and how
// often, the fairies' shots, drops and guard cycle, the carrier's offer,
// the companion's care and the target table.
#include "game/training/tutorial1.h"

#include <vector>

#include <gtest/gtest.h>

#include "game/training/training_patterns.h"
#include "game/training/tutorial_talk.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/support/world_fixture.h"

namespace {

// Builds a small world for the first tutorial's targets. The spawner created in SetUp is the
// entity whose moveWork the targets add their counts to, and the helpers below place targets, move
// the player and read the pools back.
class Tutorial1TargetsTest : public WorldFixture {
protected:
    // The table-driven tests call SetUp again for every row, so each row starts on a fresh world
    // with a fresh spawner instead of inheriting the previous row's counter, items or projectiles.
    void SetUp() override {
        WorldFixture::SetUp();
        registerTutorial1Patterns();
        // With two rows each way the field spans rows -2 to 2. The dodge fairy test relies on
        // this: its fairy at row -2 shoots and the one at row -3 does not.
        game().fieldExtentUp = 2;
        game().fieldExtentDown = 2;
        Entity& p = live().player;
        p.flags = kEntityLive;
        // Full hp with prevHp equal, so only a test that lowers hp itself (the companion's) sees
        // any hp fall.
        p.hp = p.prevHp = p.maxHp = 10000;
        script = createSpawner(StrCode("mp_spawner_TUTORIAL1"), StrCode("ap_spawner_TUTORIAL1"));
    }
    // Creates a touch target whose previous cell is its own cell. It then looks the handle up
    // among particles first and falls back to enemies, since the table test shows touch targets
    // land in the particle pool and the rest among enemies.
    Entity* Target(StringCode key, int x, int y) {
        const EntityHandle h = createTutorialTarget(script, key, x, y, x, y);
        Entity* e = getParticlePtr(h);
        return e != nullptr ? e : getEnemyPtr(h);
    }
    // Dispatches through the registry by the entity's own movementKey, so a table row can drive
    // whichever target it created without naming its movement function.
    static int32_t PatternRegistryCallMovement(Entity* e) {
        return PatternRegistry::GetInstance().callMovement(e, e->movementKey);
    }
    // Spawns with previous cell column 16 and kTutorialOwnRow. The table test shows the latter
    // gives prevY the spawn row, so an enemy at (5, 0) starts with prev (16, 0).
    Entity* Enemy(StringCode key, int x, int y) {
        return getEnemyPtr(createTutorialTarget(script, key, x, y, 16, kTutorialOwnRow));
    }
    // The player's step of the turn.
    void Step(int fromX, int fromY, int toX, int toY) {
        Entity& p = live().player;
        p.prevX = fromX;
        p.prevY = fromY;
        p.x = toX;
        p.y = toY;
    }
    // The script's shared counter word; each counted touch or defeat in the tests below raises it
    // by one.
    int Counter() const { return script->moveWork[kTutorialWordCounter]; }
    std::vector<Entity*> Items() {
        std::vector<Entity*> out;
        for (Entity& e : live().items)
            if (e.isLive()) out.push_back(&e);
        return out;
    }
    std::vector<Entity*> Projectiles() {
        std::vector<Entity*> out;
        for (Entity& e : live().projectiles)
            if (e.isLive()) out.push_back(&e);
        return out;
    }
    // hp 0 or below with the dying and killed flags reads as a defeat. kTutorialRemovalHp reads as
    // a removal by the script, which drops nothing.
    void Kill(Entity* e, int32_t hp) {
        e->hp = hp;
        e->flags |= kEntityDying | kEntityKilled;
    }

    Entity* script = nullptr;
};

// An unknown key gets the table's first row, whose movementKey is kTarget1Movement. Spawning fills
// a given entity from its row and keeps the handle set by reset.
TEST_F(Tutorial1TargetsTest, TheTableGivesEachKeyItsRowAndAnyOtherKeyTheFirst) {
    EXPECT_EQ(tutorialTargetKind(kTarget7Graze).hp, 14);
    EXPECT_EQ(tutorialTargetKind(kTarget7Graze).guardTurns, 2);
    EXPECT_EQ(tutorialTargetKind(kTarget9Carrier).spriteGroup, 0xf6130634aca0a26bULL);
    EXPECT_EQ(tutorialTargetKind(kTutorialCompanionMovement).animationKey, StrCode("ap_pelia"));
    EXPECT_EQ(tutorialTargetKind(StrCode("no-such-target")).movementKey, kTarget1Movement);
    script->difficulty = 3;
    Entity fresh;
    fresh.reset(77);
    // The call returns the handle 77 given by reset. hp, prevHp and maxHp all take the row's 14,
    // both guard counts take its 2, the difficulty comes from the script, and flags become exactly
    // kEntityLive.
    EXPECT_EQ(spawnTutorialTarget(script, &fresh, kTarget7Graze, 10, -1, 16, kTutorialOwnRow), 77u);
    EXPECT_EQ(fresh.flags, uint64_t{kEntityLive});
    EXPECT_EQ(fresh.prevX, 16);
    EXPECT_EQ(fresh.prevY, -1);
    EXPECT_EQ(fresh.hp, 14);
    EXPECT_EQ(fresh.prevHp, 14);
    EXPECT_EQ(fresh.maxHp, 14);
    EXPECT_EQ(fresh.guardTurns, 2);
    EXPECT_EQ(fresh.prevGuardTurns, 2);
    EXPECT_EQ(fresh.difficulty, 3);
    EXPECT_EQ(fresh.kind, 0xbe7cebee82b363ecULL);
    EXPECT_EQ(fresh.animationKey, StrCode("ap_zakofairy"));
    // Touch targets are particles, the rest enemies.
    EXPECT_NE(getParticlePtr(createTutorialTarget(script, kTarget8Charge, 1, 1, 0, 0)), nullptr);
    EXPECT_NE(getEnemyPtr(createTutorialTarget(script, kTarget3AttackMe, 5, 0, 16, kTutorialOwnRow)),
              nullptr);
}

// The player walks 0 to 1 to 2 onto a target at column 2. One cell away gives the near pose, and
// arrival counts once with one heal chime. Standing still or stepping off keeps the touched pose
// without a second count.
TEST_F(Tutorial1TargetsTest, StandingTwiceOnATargetCountsOnceWithOneChime) {
    Entity* t = Target(kTarget1Movement, 2, 0);
    Step(0, 0, 1, 0);
    EXPECT_EQ(mp_target_1_movement(t), kTouchPoseNear);
    Step(1, 0, 2, 0);
    EXPECT_EQ(mp_target_1_movement(t), kTouchPoseTouched);
    Step(2, 0, 2, 0);
    EXPECT_EQ(mp_target_1_movement(t), kTouchPoseTouched);
    Step(2, 0, 0, 0);
    EXPECT_EQ(mp_target_1_movement(t), kTouchPoseTouched);
    EXPECT_EQ(Counter(), 1);
    auto chimes = SoundsOf(StrCode("heal"));
    ASSERT_EQ(chimes.size(), 1u);
    EXPECT_DOUBLE_EQ(chimes[0].volume, 0.8);
    EXPECT_DOUBLE_EQ(chimes[0].playRate, 1.6);
}

// Which arrivals count on the diagonal and charge targets.
TEST_F(Tutorial1TargetsTest, DiagonalAndChargeTargetsCountOnlyTheirOwnSteps) {
    // Each row places the target on the cell the player arrives at, coming from the row's start
    // cell, and counted is the expected counter afterwards. The clamped row reaches top row -2 by
    // a one-cell diagonal from (1, -1) and still counts, while a knight's move from (0, 0) to (2,
    // 1) does not.
    const struct {
        const char* why;
        StringCode key;
        int targetX, targetY;
        int fromX, fromY;
        int32_t pose;
        int counted;
    } rows[] = {
        {"straight step on a diagonal target", kTarget2Diagonal, 1, 0, 0, 0, kDiagonalPoseIdle, 0},
        {"diagonal step on a diagonal target", kTarget2Diagonal, 1, 1, 0, 0, kDiagonalPoseTouched, 1},
        {"one-cell step on a charge target", kTarget8Charge, 1, 0, 0, 0, kChargePoseIdle, 0},
        {"two-cell step on a charge target", kTarget8Charge, 2, 0, 0, 0, kChargePoseTouched, 1},
        {"two-cell diagonal on a charge target", kTarget8Charge, -2, -2, 0, 0, kChargePoseTouched, 1},
        {"two-cell step clamped at the edge", kTarget8Charge, 2, -2, 1, -1, kChargePoseTouched, 1},
        {"knight's move on a charge target", kTarget8Charge, 2, 1, 0, 0, kChargePoseIdle, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        SetUp();
        Entity* t = Target(r.key, r.targetX, r.targetY);
        Step(r.fromX, r.fromY, r.targetX, r.targetY);
        // Dispatches by key directly rather than through the registry, since only two target kinds
        // appear in the rows.
        const int32_t pose =
            r.key == kTarget2Diagonal ? mp_target_2_diagonal_movement(t) : mp_target_8_charge_movement(t);
        EXPECT_EQ(pose, r.pose);
        EXPECT_EQ(Counter(), r.counted);
    }
}

// The player stands still, so no arrival is counted and only the idle or near pose is checked. (1,
// 1) is one diagonal step from (0, 0) and lights both touch kinds. (2, 0) is beyond one step and
// (1, 0) is no diagonal step. A charge target lights from two cells away but not from one.
TEST_F(Tutorial1TargetsTest, TouchTargetsLightUpWhenThePlayerCanReachThemInOneStep) {
    const struct {
        StringCode key;
        int playerX, playerY;
        int32_t pose;
    } rows[] = {
        {kTarget1Movement, 1, 1, kTouchPoseNear},    {kTarget1Movement, 2, 0, kTouchPoseIdle},
        {kTarget2Diagonal, 1, 1, kDiagonalPoseNear}, {kTarget2Diagonal, 1, 0, kDiagonalPoseIdle},
        {kTarget8Charge, -2, 0, kChargePoseNear},    {kTarget8Charge, -1, 0, kChargePoseIdle},
    };
    for (const auto& r : rows) {
        SetUp();
        Entity* t = Target(r.key, 0, 0);
        // prev equal to current makes this a standing turn, not an arrival.
        Step(r.playerX, r.playerY, r.playerX, r.playerY);
        EXPECT_EQ(PatternRegistryCallMovement(t), r.pose);
    }
}

TEST_F(Tutorial1TargetsTest, ASignalledTargetCountsNoMore) {
    Entity* t = Target(kTarget1Movement, 0, 1);
    // With the done word set, even an arrival from (0, 0) onto (0, 1) gives the idle pose and
    // leaves the counter at 0.
    t->moveWork[kTouchWordDone] = 1;
    Step(0, 0, 0, 1);
    EXPECT_EQ(mp_target_1_movement(t), kTouchPoseIdle);
    EXPECT_EQ(Counter(), 0);
}

// The combo fairy sets its defence to 8 on its own turn. Neither fairy counts while alive; each
// defeat adds one, so two defeats give 2, and neither drops an item.
TEST_F(Tutorial1TargetsTest, AttackFairiesCountTheirDefeatsAndTheComboFairyHoldsItsDefence) {
    Entity* plain = Enemy(kTarget3AttackMe, 5, 0);
    Entity* combo = Enemy(kTarget4Combo, 6, 1);
    mp_target_3_attackme(plain);
    mp_target_4_attackme_with_combo(combo);
    EXPECT_EQ(combo->defence, 8);
    EXPECT_EQ(Counter(), 0);
    Kill(plain, 0);
    Kill(combo, 0);
    mp_target_3_attackme(plain);
    mp_target_4_attackme_with_combo(combo);
    EXPECT_EQ(Counter(), 2);
    EXPECT_TRUE(Items().empty());
}

// Alive for a turn the fairy drops nothing; after a defeat its next turn leaves exactly one item.
TEST_F(Tutorial1TargetsTest, ThePowerFairyDropsPowerWhenKilled) {
    Entity* f = Enemy(kTarget5TakeMyPower, 4, 0);
    mp_target_5_takemypower(f);
    EXPECT_TRUE(Items().empty());
    Kill(f, 0);
    mp_target_5_takemypower(f);
    EXPECT_EQ(Items().size(), 1u);
}

// Of two fairies in column 9, only the one inside the field rows fires. Its shot starts on its own
// cell with attack level 1 and the tutorial bullet look.
TEST_F(Tutorial1TargetsTest, TheDodgeFairyShootsOnceInTheFieldRowsAndLeavesFromItsFifthStep) {
    Entity* f = Enemy(kTarget6DodgeThis, 9, -2);
    Entity* high = Enemy(kTarget6DodgeThis, 9, -3);
    mp_target_6_dodgethis(f);
    mp_target_6_dodgethis(high);
    auto shots = Projectiles();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->x, 9);
    EXPECT_EQ(shots[0]->y, -2);
    EXPECT_EQ(shots[0]->attackLevel, 1);
    EXPECT_EQ(shots[0]->kind, kTutorialBulletGroup);
    EXPECT_EQ(shots[0]->movementKey, StrCode("mp_straight_movement"));
    EXPECT_EQ(shots[0]->animationKey, StrCode("ap_generic_bullet_straight"));
    EXPECT_EQ(shots[0]->moveWork[0], 1);
    EXPECT_EQ(shots[0]->moveWork[1], 1);
    // Steps 2 to 4 keep the fairy at column 9 and fire nothing more; the fifth step moves it to
    // column 11.
    for (int step = 2; step <= 4; ++step)
        mp_target_6_dodgethis(f);
    EXPECT_EQ(f->x, 9);
    mp_target_6_dodgethis(f);
    EXPECT_EQ(f->x, 11);
    EXPECT_EQ(Projectiles().size(), 1u);
}

// Each row spawns one enemy, kills it with the given hp and runs one turn. A defeat at 0 or -3
// drops one item for the dodge fairy and two for the carrier; the removal hp drops none.
TEST_F(Tutorial1TargetsTest, AScriptRemovalDropsNothingWhereADefeatDrops) {
    const struct {
        StringCode key;
        int32_t hp;
        size_t items;
    } rows[] = {
        {kTarget6DodgeThis, 0, 1u},
        {kTarget6DodgeThis, kTutorialRemovalHp, 0u},
        {kTarget9Carrier, -3, 2u},
        {kTarget9Carrier, kTutorialRemovalHp, 0u},
    };
    for (const auto& r : rows) {
        // Fresh world per row, so the item count reads only this row's drops.
        SetUp();
        Entity* e = Enemy(r.key, 8, 0);
        Kill(e, r.hp);
        PatternRegistryCallMovement(e);
        EXPECT_EQ(Items().size(), r.items);
    }
}

// The carrier on row 0 drops two items: meat one row above at -1 and the bomb one row below at 1,
// in that pool order.
TEST_F(Tutorial1TargetsTest, TheCarrierOffersTheMeatAboveAndTheBombBelow) {
    Entity* c = Enemy(kTarget9Carrier, 8, 0);
    Kill(c, 0);
    mp_target_9_item_carrier(c);
    auto items = Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->spriteId, StrCode("meat"));
    EXPECT_EQ(items[0]->y, -1);
    EXPECT_EQ(items[1]->spriteId, StrCode("bomb"));
    EXPECT_EQ(items[1]->y, 1);
}

TEST_F(Tutorial1TargetsTest, TheGrazeFairyAimsShootsAndSendsTheGhostOnItsCycle) {
    Entity* f = Enemy(kTarget7Graze, 10, 1);
    mp_target_7_attackme_with_graze(f);  // step 1: aims at row 1
    // Moving the fairy to row 2 after it aimed shows the shots keep the aimed row: both shots
    // fired by step 11 are on row 1.
    f->y = 2;
    for (int step = 2; step <= 11; ++step)
        mp_target_7_attackme_with_graze(f);
    auto shots = Projectiles();
    ASSERT_EQ(shots.size(), 2u);
    for (const Entity* s : shots)
        EXPECT_EQ(s->y, 1);
    // The ghost particle sent on the cycle appears at column -2 on the aimed row with prevX -10.
    // Its own movement leaves moveWork[0] at 0 on its first turn and 1 on its second.
    Entity* ghost = findParticleByMovement(kTutorialGhostMovement);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->x, -2);
    EXPECT_EQ(ghost->y, 1);
    EXPECT_EQ(ghost->prevX, -10);
    EXPECT_EQ(ghost->animationKey, StrCode("ap_tutorials_playerghost_velna"));
    mp_playerghost_grazetutorial(ghost);
    EXPECT_EQ(ghost->moveWork[0], 0);
    mp_playerghost_grazetutorial(ghost);
    EXPECT_EQ(ghost->moveWork[0], 1);
}

// Four hits alternate: odd hits take one guard turn and even hits take 3 hp. The third hit moves
// the fairy from row -1 to -2. After the fourth it is back at 14 hp and 2 guard turns with
// moveWork[2] at 0.
TEST_F(Tutorial1TargetsTest, TheGrazeFairyMovesRowOnItsThirdHitAndRecoversOnItsFourth) {
    Entity* f = Enemy(kTarget7Graze, 10, -1);
    for (int hit = 1; hit <= 4; ++hit) {
        // Snapshotting prevHp and prevGuardTurns before each change lets the movement see the
        // difference as this turn's hit.
        f->prevHp = f->hp;
        f->prevGuardTurns = f->guardTurns;
        if (hit % 2 == 1) {
            f->guardTurns -= 1;
        } else {
            f->hp -= 3;
        }
        mp_target_7_attackme_with_graze(f);
        if (hit == 3) {
            EXPECT_EQ(f->y, -2);
        }
    }
    EXPECT_EQ(f->hp, 14);
    EXPECT_EQ(f->guardTurns, 2);
    EXPECT_EQ(f->moveWork[2], 0);
    // A defeat after the recovery still counts once and drops one item.
    Kill(f, 0);
    mp_target_7_attackme_with_graze(f);
    EXPECT_EQ(Counter(), 1);
    EXPECT_EQ(Items().size(), 1u);
}

// The companion starts with hp 5 and its guard cleared. One turn restores the player from 4000 to
// prevHp 10000, sets its own hp to 99999999, guards it again and puts it at column 11. After the
// leave signal, two more turns take it to column 17.
TEST_F(Tutorial1TargetsTest, TheCompanionRefillsTheFallenHpAndLeavesWhenSignalled) {
    Entity* c = getEnemyPtr(createTutorialCompanion(script));
    Entity& p = live().player;
    c->hp = 5;
    c->flags &= ~uint64_t{kEntityGuarded};
    p.prevHp = 10000;
    p.hp = 4000;
    mp_bixiechan_practice1(c);
    EXPECT_EQ(p.hp, 10000);
    EXPECT_EQ(c->hp, 99999999);
    EXPECT_NE(c->flags & kEntityGuarded, 0u);
    EXPECT_EQ(c->x, 11);
    c->moveWork[kCompanionWordLeave] = 1;
    mp_bixiechan_practice1(c);
    mp_bixiechan_practice1(c);
    EXPECT_EQ(c->x, 17);
}

}  // namespace
