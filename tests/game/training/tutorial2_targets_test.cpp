// The second tutorial's targets turn by turn: the kill trackers as the
// spawner's post-turn hook, the wide group walking off, the spear pair and
// its shot, the multi target's guard, the mini-boss and its minions, the
// toggle spawner's drop and the companion's care and frames.
#include "game/training/tutorial2.h"

#include <vector>

#include <gtest/gtest.h>

#include "game/training/training_patterns.h"
#include "game/training/tutorial1.h"
#include "game/training/tutorial_talk.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/support/looks_fixture.h"

namespace {

// Builds a world for the second tutorial's targets, with the player at attack level 5 and a
// spawner at difficulty 1. Targets are created through that spawner, and the kill trackers run as
// its post-turn hook.
class Tutorial2TargetsTest : public LooksFixture {
protected:
    void SetUp() override {
        LooksFixture::SetUp();
        registerTutorial2Patterns();
        game().fieldExtentUp = 2;
        game().fieldExtentDown = 2;
        Entity& p = live().player;
        p.flags = kEntityLive;
        p.hp = p.prevHp = p.maxHp = 10000;
        p.attackLevel = 5;
        spawner = createSpawner(StrCode("mp_spawner_TUTORIAL2"), StrCode("ap_spawner_TUTORIAL2"));
        // Difficulty 1 brings all eight minions; the miniboss test also runs difficulty 0.
        spawner->difficulty = 1;
    }
    // Created through the spawner, so the targets and the spawner's counter word belong to one
    // script.
    Entity* Target(StringCode key, int x, int y) {
        return getEnemyPtr(createTutorial2Target(spawner, key, x, y));
    }
    // Leaves hp as spawned; the power spawner test sets hp first, so a removal can be told from a
    // defeat.
    void Kill(Entity* e) { e->flags |= kEntityDying | kEntityKilled; }
    int Counter() const { return spawner->moveWork[kTutorialWordCounter]; }
    // The spawner's end of turn: its post-turn hook runs.
    void EndTurn(StringCode hook) {
        // The hook is set right before endTurn, so each test chooses which tracker runs over the
        // live pools.
        spawner->postTurnKey = hook;
        spawner->endTurn();
    }
    // Counts the live entries of a raw pool of the given size; used for the item pool.
    size_t LiveCount(Entity* pool, int size) {
        size_t n = 0;
        for (int i = 0; i < size; ++i)
            n += pool[i].isLive() ? 1 : 0;
        return n;
    }
    std::vector<Entity*> Enemies(StringCode key) {
        std::vector<Entity*> out;
        for (Entity& e : live().enemies)
            if (e.isLive() && e.movementKey == key) out.push_back(&e);
        return out;
    }

    Entity* spawner = nullptr;
};

// Of five wide targets, two kills in one turn count nothing, while three or four count exactly
// one, so the tracker counts turns, not kills.
TEST_F(Tutorial2TargetsTest, TheWideTrackerCountsATurnOfThreeKillsOrMore) {
    const struct {
        int kills;
        int counted;
    } rows[] = {{2, 0}, {3, 1}, {4, 1}};
    for (const auto& r : rows) {
        SetUp();
        for (int i = 0; i < 5; ++i) {
            Entity* e = Target(kWideTarget1, 4 + i, 0);
            if (i < r.kills) Kill(e);
        }
        EndTurn(kKillTrackWide);
        EXPECT_EQ(Counter(), r.counted) << r.kills;
    }
}

// A killed back at (5, 0) counts only with a front still standing at (4, 0) in the same row. A
// dying front, or a front in row 1, counts nothing.
TEST_F(Tutorial2TargetsTest, TheSpearTrackerCountsABackKilledBehindAStandingFront) {
    const struct {
        const char* why;
        bool frontDying;
        int frontRow;
        int counted;
    } rows[] = {
        {"front stands in the row", false, 0, 1},
        {"front has fallen", true, 0, 0},
        {"front in another row", false, 1, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        SetUp();
        Entity* front = Target(kSpearTarget1, 4, r.frontRow);
        if (r.frontDying) front->flags |= kEntityDying;
        Kill(Target(kSpearTarget2, 5, 0));
        EndTurn(kKillTrackSpear);
        EXPECT_EQ(Counter(), r.counted);
    }
}

// Both targets die, but the one whose leave word holds kTargetGuardFell is skipped, so the counter
// reads 1.
TEST_F(Tutorial2TargetsTest, TheMultiTrackerCountsOnlyTargetsStillUnmarked) {
    Entity* plain = Target(kMultiTarget1, 4, 0);
    Entity* guardFell = Target(kMultiTarget1, 7, 1);
    guardFell->moveWork[kTargetWordLeave] = kTargetGuardFell;
    Kill(plain);
    Kill(guardFell);
    EndTurn(kKillTrackMulti);
    EXPECT_EQ(Counter(), 1);
}

// While all three stand, the group keeps its column. Once a dies, b and c each move from column 5
// to 10 on their next turn and mark their leave word.
TEST_F(Tutorial2TargetsTest, AWideGroupWalksOffOnceOneOfThreeHasFallen) {
    Entity* a = Target(kWideTarget1, 4, 0);
    Entity* b = Target(kWideTarget1, 5, -1);
    Entity* c = Target(kWideTarget1, 5, 1);
    mp_tutorial_sc2_widetarget(b);
    EXPECT_EQ(b->x, 5);
    a->flags |= kEntityDying;
    mp_tutorial_sc2_widetarget(b);
    mp_tutorial_sc2_widetarget(c);
    EXPECT_EQ(b->x, 10);
    EXPECT_EQ(c->x, 10);
    EXPECT_EQ(b->moveWork[kTargetWordLeave], 1);
}

// The front fires on step 5 from its own column 6. The shot reaches column 4 after six turns and
// is consumed on its seventh. The next shot comes on step 13, eight steps later, in the second
// projectile slot.
TEST_F(Tutorial2TargetsTest, TheSpearFrontShootsOnStepsFiveOfEightAndItsShotLivesSevenTurns) {
    Entity* front = Target(kSpearTarget1, 6, 0);
    Target(kSpearTarget2, 7, 0);
    for (int step = 1; step <= 5; ++step)
        mp_tutorial_sc2_speartarget1(front);
    Entity* shot = findProjectileByMovement(kSpearShot);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->kind, kSpearShotKind);
    EXPECT_EQ(shot->spriteId, 4u);
    EXPECT_EQ(shot->attackLevel, 1);
    EXPECT_EQ(shot->x, 6);
    EXPECT_EQ(shot->prevX, 6);
    EXPECT_EQ(shot->animationKey, StrCode("ap_generic_bullet_straight"));
    for (int turn = 1; turn <= 6; ++turn)
        mp_tutorial_sc2_speartarget1_shot(shot);
    EXPECT_EQ(shot->x, 4);
    EXPECT_EQ(shot->flags & kEntityConsumed, 0u);
    mp_tutorial_sc2_speartarget1_shot(shot);
    EXPECT_NE(shot->flags & kEntityConsumed, 0u);
    for (int step = 6; step <= 13; ++step)
        mp_tutorial_sc2_speartarget1(front);
    EXPECT_EQ(live().projectiles[1].isLive(), true) << "a second shot on step 13";
}

// With its back in another row, the front leaves on its first step, moving from column 6 to 11.
TEST_F(Tutorial2TargetsTest, ASpearFrontWithoutItsPartnerWalksOff) {
    Entity* front = Target(kSpearTarget1, 6, 0);
    Target(kSpearTarget2, 7, 1);
    mp_tutorial_sc2_speartarget1(front);
    EXPECT_EQ(front->moveWork[kTargetWordLeave], 1);
    EXPECT_EQ(front->x, 11);
}

// From row 0 the target zigzags -1, -1, 1, 1. A lost guard turn marks it kTargetGuardFell and
// sends it to row -1, moving from column 7 to 12.
TEST_F(Tutorial2TargetsTest, AMultiTargetZigzagsAndWalksOffTheOtherWayWhenItsGuardFalls) {
    Entity* m = Target(kMultiTarget1, 7, 0);
    std::vector<int> rows;
    for (int step = 1; step <= 4; ++step) {
        mp_tutorial_sc2_multitarget1(m);
        rows.push_back(m->y);
    }
    EXPECT_EQ(rows, (std::vector<int>{-1, -1, 1, 1}));
    m->prevGuardTurns = m->guardTurns;
    m->guardTurns -= 1;
    mp_tutorial_sc2_multitarget1(m);
    EXPECT_EQ(m->moveWork[kTargetWordLeave], kTargetGuardFell);
    EXPECT_EQ(m->y, -1);
    EXPECT_EQ(m->x, 12);
}

// Boss hp is 60 at both difficulties, matching twelve a level at the player's attack level 5.
// Difficulty 1 brings minions 0 to 7 and difficulty 0 only the even ones, each with 5 hp and the
// boss's handle stored.
TEST_F(Tutorial2TargetsTest, TheMinibossTakesTwelveHpALevelAndBringsItsMinions) {
    const struct {
        int difficulty;
        std::vector<int> indices;
    } rows[] = {{1, {0, 1, 2, 3, 4, 5, 6, 7}}, {0, {0, 2, 4, 6}}};
    for (const auto& r : rows) {
        SetUp();
        spawner->difficulty = r.difficulty;
        Entity* boss = Target(kMiniboss, 8, 0);
        mp_tutorial_sc2_miniboss(boss);
        EXPECT_EQ(boss->hp, 60);
        EXPECT_EQ(boss->maxHp, 60);
        auto minions = Enemies(kMinibossMinion);
        std::vector<int> indices;
        for (const Entity* m : minions) {
            indices.push_back(m->moveWork[kMinionWordIndex]);
            EXPECT_EQ(m->flags, uint64_t{0x1000001});
            EXPECT_EQ(m->hp, 5);
            EXPECT_EQ(m->kind, kMinionKind);
            EXPECT_EQ(static_cast<EntityHandle>(m->moveWork[kMinionWordBoss]), boss->handle);
        }
        EXPECT_EQ(indices, r.indices);
    }
}

// Step 1 spawns eight minions around the boss at (8, 0), and each minion's slot on a step comes
// from the step plus its index, mod 8.
TEST_F(Tutorial2TargetsTest, MinionsCircleTheMinibossAndOneReturnsEveryFourthStep) {
    Entity* boss = Target(kMiniboss, 8, 0);
    mp_tutorial_sc2_miniboss(boss);  // step 1
    auto minions = Enemies(kMinibossMinion);
    ASSERT_EQ(minions.size(), 8u);
    // Step 2 of minion 0: (2 + 0) mod 8 = 2, the cell above.
    mp_tutorial_sc2_miniboss_minion(minions[0]);
    EXPECT_EQ(minions[0]->x, 8);
    EXPECT_EQ(minions[0]->y, -1);
    mp_tutorial_sc2_miniboss_minion(minions[3]);  // (2 + 3) mod 8 = 5, down-right
    EXPECT_EQ(minions[3]->x, 9);
    EXPECT_EQ(minions[3]->y, 1);
    // With two minions cleared, steps 2 to 4 bring none back and step 5 brings one back. A killed
    // boss then leaves six items.
    minions[2]->flags = 0;
    minions[5]->flags = 0;
    for (int step = 2; step <= 4; ++step)
        mp_tutorial_sc2_miniboss(boss);
    EXPECT_EQ(Enemies(kMinibossMinion).size(), 6u);
    mp_tutorial_sc2_miniboss(boss);  // step 5
    EXPECT_EQ(Enemies(kMinibossMinion).size(), 7u);
    Kill(boss);
    mp_tutorial_sc2_miniboss(boss);
    EXPECT_EQ(LiveCount(live().items, kItemPoolSize), 6u);
}

// The toggle's type in moveWork[0], 1 to 3, picks which of the three items its defeat drops.
TEST_F(Tutorial2TargetsTest, TheToggleSpawnerDropsTheItemOfItsType) {
    const StringCode items[] = {kChargeToggle1Item, kChargeToggle2Item, kChargeToggle3Item};
    for (int type = 1; type <= 3; ++type) {
        SetUp();
        Entity* t = Target(kAttackToggleSpawner, 4, 0);
        t->moveWork[0] = type;
        Kill(t);
        mp_tutorial_attacktoggleitemspawner(t);
        ASSERT_EQ(LiveCount(live().items, kItemPoolSize), 1u);
        EXPECT_EQ(live().items[0].spriteId, items[type - 1]);
    }
}

// Defeats drop one item for kPowerSpawner1a, three for 2b and four for 3; the removal hp drops
// nothing.
TEST_F(Tutorial2TargetsTest, PowerSpawnersDropByKindButNotWhenRemoved) {
    const struct {
        StringCode key;
        int32_t hp;
        size_t drops;
    } rows[] = {{kPowerSpawner1a, 0, 1u},
                {kPowerSpawner2b, 0, 3u},
                {kPowerSpawner3, 0, 4u},
                {kPowerSpawner3, kTutorialRemovalHp, 0u}};
    for (const auto& r : rows) {
        SetUp();
        Entity* e = Target(r.key, 8, 0);
        e->hp = r.hp;
        Kill(e);
        PatternRegistry::GetInstance().callMovement(e, e->movementKey);
        EXPECT_EQ(LiveCount(live().items, kItemPoolSize), r.drops);
    }
}

// One turn restores the player from 3000 to 10000 hp. After the leave signal, one turn takes the
// companion to column 14.
TEST_F(Tutorial2TargetsTest, TheCompanionKeepsThePlayersHpFull) {
    Entity* c = getEnemyPtr(createTutorial2Companion(spawner));
    live().player.hp = 3000;
    mp_holchan_practice2(c);
    EXPECT_EQ(live().player.hp, 10000);
    c->moveWork[kCompanionWordLeave] = 1;
    mp_holchan_practice2(c);
    EXPECT_EQ(c->x, 14);
}

// Right after creation, frame 3 shows sprite 8. Once prevX equals x, the body shows sprites 18,
// 20, 18 and 17 across frames 0 to 24 while staying on column 11.
TEST_F(Tutorial2TargetsTest, TheCompanionsFramesFollowItsHopAndItsLanding) {
    Entity* c = getEnemyPtr(createTutorial2Companion(spawner));
    EXPECT_EQ(Of(Frame(c, 3), kTutorial2CompanionKind)[0].id, 8u);
    c->prevX = c->x;
    const struct {
        int frame;
        uint64_t sprite;
    } rows[] = {{0, 18}, {5, 18}, {6, 20}, {10, 20}, {11, 18}, {15, 18}, {16, 17}, {24, 17}};
    for (const auto& r : rows) {
        auto body = Of(Frame(c, r.frame), kTutorial2CompanionKind);
        ASSERT_EQ(body.size(), 1u);
        EXPECT_EQ(body[0].id, r.sprite) << r.frame;
        EXPECT_DOUBLE_EQ(body[0].x, CellX(11));
    }
}

}  // namespace
