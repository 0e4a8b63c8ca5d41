/*
 * Exercises the real handlers of the held items (meat, pudding, belt2, the passive items, bomb,
 * mallet and parasol) together with the bomb ring and parasol cover drawings. SetUp registers the
 * item patterns and puts the player at cell (-1, 0) with 2000 of 10000 hp, attack level 1, power
 * 20 and 100 graze points on a playable turn, so refusals carry the penalty. Use fills the held
 * slot and calls useHeldItem, as a player would. Lasting effects leave particles; RunTurn advances
 * one by a game turn through its movement handler, and Draw renders its look into the fixture's
 * field_ for CaptureJobs to read.
 */
#include "game/player/held_items.h"

#include <gtest/gtest.h>

#include "engine/media/graph_control.h"
#include "game/player/held_item_runner.h"
#include "game/player/player_patterns.h"
#include "game/player/random_drops.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/support/looks_fixture.h"

namespace {

// The same moveWork indices the runner marks for a used and a refused item.
constexpr int kUsedMark = 10;
constexpr int kRefusedMark = 4;
constexpr int kPower = 20;  // a beat-miss penalty takes 1 [P] from here

class HeldItemsTest : public LooksFixture {
protected:
    void SetUp() override {
        LooksFixture::SetUp();
        registerItemPatterns();
        // A playable turn before the turn limit, so a refusal's penalty applies.
        game().turnLimit = 1000;
        game().currentTurn = 10;
        game().sectionState = 0;
        Entity& p = player();
        p.flags = kEntityLive;
        p.x = -1;
        p.y = 0;
        p.maxHp = 10000;
        p.hp = 2000;
        p.attackLevel = 1;
        p.power = kPower;
        p.grazePoints = 100;
    }

    Entity& player() { return live().player; }
    // createEnemy's own flags are kept; the extra flags are ORed on, and hp starts full.
    Entity* Enemy(int hp, uint64_t flags = 0) {
        Entity* e = createEnemy();
        e->hp = e->maxHp = hp;
        e->flags |= flags;
        return e;
    }
    Entity* Bullet(int x, int y) {
        Entity* b = createProjectile();
        b->x = x;
        b->y = y;
        return b;
    }
    // Goes through the runner, so cooldown, use count, marks and the penalty all apply, unlike
    // calling an item handler directly.
    void Use(StringCode item) {
        player().heldItem.set(item);
        player().useHeldItem();
    }
    // True only when the penalty took power from 20 to 19 and halved 100 graze points to 50.
    bool Penalised() { return player().power == kPower - 1 && player().grazePoints == 50; }
    // One game turn of a particle: calls the movement handler stored under the entity's own
    // movementKey.
    static int RunTurn(Entity* e) { return PatternRegistry::GetInstance().callMovement(e, e->movementKey); }
};

// Meat heals to maxHp, raises itemTimer from 3 to 8, empties the slot (code 0, unlimited uses -1),
// and queues a food sound at a random rate in [0.9, 1.2) plus one heal sound.
TEST_F(HeldItemsTest, MeatHealsFullyAndEmptiesTheSlot) {
    player().itemTimer = 3;
    Use(StrCode("meat"));
    EXPECT_EQ(player().hp, 10000);
    EXPECT_EQ(player().itemTimer, 8);
    EXPECT_EQ(player().heldItem.code, 0u);
    EXPECT_EQ(player().heldItem.usesLeft, -1);
    EXPECT_EQ(player().moveWork[kUsedMark], 1);
    ASSERT_EQ(SoundsOf(StrCode("food")).size(), 1u);
    const double rate = SoundsOf(StrCode("food"))[0].playRate;
    EXPECT_TRUE(rate >= 0.9 && rate < 1.2) << rate;
    EXPECT_EQ(SoundsOf(StrCode("heal")).size(), 1u);
}

TEST_F(HeldItemsTest, PuddingHealsThirtyPercentAndSpendsAUse) {
    struct Case {
        int32_t usesLeft;
        int32_t hpAfter;
        StringCode codeAfter;
        int32_t cooldownAfter;
    };
    // 30 % of 9999 thousandths is 2999.7: the heal is truncated.
    const Case cases[] = {{3, 4999, StrCode("pudding"), 3}, {1, 4999, 0, 0}};
    for (const Case& c : cases) {
        SetUp();
        // Set after SetUp so that the 30 % heal is taken from 9999 and not from 10000.
        player().maxHp = 9999;
        player().heldItem.set(StrCode("pudding"));
        player().heldItem.usesLeft = c.usesLeft;
        player().useHeldItem();
        EXPECT_EQ(player().hp, c.hpAfter);
        EXPECT_EQ(player().heldItem.code, c.codeAfter);
        EXPECT_EQ(player().heldItem.cooldown, c.cooldownAfter);
        EXPECT_EQ(player().itemTimer, 8);
    }
}

TEST_F(HeldItemsTest, BeltTradesALevelForThreeGuardTurns) {
    struct Case {
        int32_t level, power, guard;
        int32_t levelAfter, powerAfter, guardAfter;
        bool used;
    };
    // Level 3 with guard 2 pays a level for 3 guard turns, giving 5; guard 4 would reach 7 and is
    // capped at 6; guard already at 6 or level 1 is refused. With level 5, 4 stored power pays
    // instead, so the level stays and power drops to 0; with only 3 power the level pays and the
    // power stays.
    const Case cases[] = {
        {3, 0, 2, 2, 0, 5, true},   // the level pays
        {3, 0, 4, 2, 0, 6, true},   // at most 6 guard turns
        {3, 0, 6, 3, 0, 6, false},  // full guard: refused
        {1, 0, 0, 1, 0, 0, false},  // level 1: refused
        {5, 4, 0, 5, 0, 3, true},   // stored [P] pays instead
        {5, 3, 0, 4, 3, 3, true},   // too little [P]
    };
    for (const Case& c : cases) {
        SetUp();
        Entity& p = player();
        p.heldItem.set(StrCode("belt2"));
        p.attackLevel = c.level;
        p.power = c.power;
        p.guardTurns = c.guard;
        // Calls the handler directly with a null other, so only its return code is checked here;
        // the runner's marks and penalty do not apply.
        const int32_t result = beltLevelItemEffect(&p, nullptr);
        EXPECT_EQ(result, c.used ? kItemResultUsed : kItemResultRefused);
        EXPECT_EQ(p.attackLevel, c.levelAfter) << c.level << "/" << c.power << "/" << c.guard;
        EXPECT_EQ(p.power, c.powerAfter) << c.level << "/" << c.power << "/" << c.guard;
        EXPECT_EQ(p.guardTurns, c.guardAfter) << c.level << "/" << c.power << "/" << c.guard;
        // Cooldown 40 is set only on a use; a refusal leaves it at 0.
        EXPECT_EQ(p.heldItem.cooldown, c.used ? 40 : 0);
    }
}

TEST_F(HeldItemsTest, PassiveItemsAndFullBeltsAreRefusedWithThePenalty) {
    // Each is refused through the runner with the penalty and stays in the slot; belt appears here
    // because only belt2 trades a level for guard in this file.
    for (const char* item : {"magnet", "1up", "glove", "belt"}) {
        SetUp();
        Use(StrCode(item));
        EXPECT_EQ(player().moveWork[kRefusedMark], 1) << item;
        EXPECT_EQ(player().moveWork[kUsedMark], 0) << item;
        EXPECT_EQ(player().grazePoints, 50) << item << ": the penalty halves graze points";
        EXPECT_EQ(player().heldItem.code, StrCode(item)) << item;
    }
}

TEST_F(HeldItemsTest, BombDealsItsUnitsOverTenTurns) {
    // The bomb particle is advanced ten times; the plain enemy loses 1 hp each turn, while the
    // boss-flagged one loses 5 on turns 0, 1, 5 and 6 and 1 on the others.
    player().attackLevel = 1;  // 4 units: turns 0, 5, 1 and 6
    Entity* enemy = Enemy(100);
    Entity* boss = Enemy(100, kEntityBossTurn);
    Entity* guarded = Enemy(100, kEntityGuarded);
    // Guarded but with linked damage and a guard turn: still a target, and its single guard turn
    // cancels the first turn's hit, so it ends 9 down instead of 10.
    Entity* linked = Enemy(100, kEntityGuarded | kEntityLinkedDamage);
    linked->guardTurns = 1;
    // A bullet on the field is consumed as soon as the bomb is used.
    Entity* bullet = Bullet(0, 0);
    Use(StrCode("bomb"));
    // Using the bomb sets cooldown 150 and itemTimer 16.
    EXPECT_EQ(player().heldItem.cooldown, 150);
    EXPECT_EQ(player().itemTimer, 16);
    EXPECT_NE(bullet->flags & kEntityConsumed, 0u);
    // Use leaves the bomb as a particle running kBombExecKey; the damage comes from its turns, not
    // from the use itself.
    Entity* bomb = findParticleByMovement(StrCode(kBombExecKey));
    ASSERT_NE(bomb, nullptr);

    const int bossLoss[10] = {5, 5, 1, 1, 1, 5, 5, 1, 1, 1};
    int bossHp = 100;
    for (int turn = 0; turn < 10; ++turn) {
        RunTurn(bomb);
        if (turn == 0) {
            // The bomb sound is queued on the first turn only.
            EXPECT_EQ(SoundsOf(StrCode("bomb")).size(), 1u);
        }
        bossHp -= bossLoss[turn];
        EXPECT_EQ(enemy->hp, 100 - (turn + 1)) << turn;
        EXPECT_EQ(boss->hp, bossHp) << turn;
    }
    EXPECT_EQ(guarded->hp, 100) << "a guarded enemy is not a target";
    EXPECT_EQ(linked->hp, 100 - 9) << "its guard turn absorbed the first turn's hit";
    EXPECT_EQ(linked->guardTurns, 0);
    // Expected to be exactly 20 after the ten turns.
    EXPECT_DOUBLE_EQ(game().screenShake, 20.0);

    // The tenth turn spends the bomb: its particle slot is free at once,
    // not kept until the next pool clear.
    EXPECT_FALSE(bomb->isLive());
    EXPECT_EQ(enemy->hp, 90);
}

// At attack level 3 the twelve units spread over ten turns as 2 on turns 0 and 5 and 1 on every
// other turn.
TEST_F(HeldItemsTest, BombSpreadsTwelveUnitsTwoToTheFirstTurns) {
    player().attackLevel = 3;
    Entity* enemy = Enemy(100);
    // Made directly with the exec key, so the damage schedule is tested without going through the
    // item's use.
    Entity* bomb = createParticle(0);
    bomb->movementKey = StrCode(kBombExecKey);
    const int loss[10] = {2, 1, 1, 1, 1, 2, 1, 1, 1, 1};
    int hp = 100;
    for (int turn = 0; turn < 10; ++turn) {
        RunTurn(bomb);
        hp -= loss[turn];
        EXPECT_EQ(enemy->hp, hp) << turn;
    }
}

// A stack entity is enough here: while simulating, one exec turn advances moveWork[0] to 1 and
// leaves screenShake at 0.
TEST_F(HeldItemsTest, BombShakesNothingOnTheSimulationWorld) {
    Entity bomb{};
    bomb.movementKey = StrCode(kBombExecKey);
    game().simulating = 1;
    mpItem_bomb_exec(&bomb);
    // Cleared before the checks so that the fixture's later state is not left in simulation mode.
    game().simulating = 0;
    EXPECT_DOUBLE_EQ(game().screenShake, 0.0);
    EXPECT_EQ(bomb.moveWork[0], 1);
}

TEST_F(HeldItemsTest, MalletTurnsAtMostTwoBulletsACellIntoPickups) {
    // Three bullets share cell (3, 1), but at most two of them become pickups.
    Entity* first = Bullet(3, 1);
    Bullet(3, 1);
    Bullet(3, 1);
    Bullet(21, 0);  // beyond the columns it reaches
    Bullet(0, 3);   // beyond the rows
    Entity* consumed = Bullet(2, 0);
    // Already consumed, so it neither turns into a pickup nor counts toward a cell's two.
    consumed->flags |= kEntityConsumed;
    Use(StrCode("mallet"));

    int pickups = 0;
    for (const Entity& e : live().items) {
        if (!e.isLive()) continue;
        ++pickups;
        EXPECT_EQ(e.x, 3);
        EXPECT_EQ(e.y, 1);
        // Each pickup is placed on the bullet's cell with moveWork[3] at 4.
        EXPECT_EQ(e.moveWork[3], 4) << "waits 4 turns";
    }
    // Only the two from cell (3, 1); the far bullets are cancelled without a pickup.
    EXPECT_EQ(pickups, 2);
    for (const Entity& e : live().projectiles) {
        if (e.isLive()) {
            EXPECT_NE(e.flags & kEntityConsumed, 0u) << "every bullet is cancelled";
        }
    }
    EXPECT_NE(first->flags & kEntityConsumed, 0u);
    // The mallet starts at four uses (see the fourth-use test), so one use leaves 3 and sets
    // cooldown 10.
    EXPECT_EQ(player().heldItem.usesLeft, 3);
    EXPECT_EQ(player().heldItem.cooldown, 10);
}

TEST_F(HeldItemsTest, MalletPickupsAlternateWithAHeartAtTheFifth) {
    for (int x = 0; x < 6; ++x)
        Bullet(x, 0);
    Use(StrCode("mallet"));
    // The kind alternates graze, power by pickup order across columns 0 to 5, with a heart in
    // place of the fifth (column 4).
    const StringCode expected[6] = {StrCode("pu_grazeitem"), StrCode("pu_poweritem"),
                                    StrCode("pu_grazeitem"), StrCode("pu_poweritem"),
                                    StrCode("pu_heartitem"), StrCode("pu_poweritem")};
    for (const Entity& e : live().items) {
        if (!e.isLive()) continue;
        ASSERT_TRUE(e.x >= 0 && e.x < 6);
        // Looked up by the pickup's column, so the check does not depend on the order of
        // live().items.
        EXPECT_EQ(e.pickupKey, expected[e.x]) << e.x;
    }
}

TEST_F(HeldItemsTest, TheFourthMalletUseLeavesNoUsesAndTheNextIsRefused) {
    player().heldItem.set(StrCode("mallet"));
    for (int use = 0; use < 4; ++use) {
        // Cleared before each use so the cooldown from the previous use does not refuse it.
        player().heldItem.cooldown = 0;
        player().useHeldItem();
    }
    // The fourth use spends the last use but keeps the mallet with cooldown 0 and no penalty; only
    // the fifth is refused and penalised.
    EXPECT_EQ(player().heldItem.usesLeft, 0);
    EXPECT_EQ(player().heldItem.cooldown, 0);
    EXPECT_FALSE(Penalised());
    player().useHeldItem();
    EXPECT_EQ(player().moveWork[kRefusedMark], 1);
    EXPECT_TRUE(Penalised());
}

TEST_F(HeldItemsTest, ParasolGuardsForTenTurns) {
    player().grazeBonus = 5;
    Entity* bullet = Bullet(0, 0);
    Use(StrCode("parasol"));
    // Both bits of 0x180 are set while the parasol guards and cleared when it closes.
    EXPECT_EQ(player().flags & 0x180u, 0x180u);
    EXPECT_EQ(player().heldItem.cooldown, 25);
    // Using the parasol queues two parasol sounds and leaves a particle on the player's column.
    EXPECT_EQ(SoundsOf(StrCode("parasol")).size(), 2u);
    Entity* parasol = findParticleByMovement(StrCode(kParasolExecKey));
    ASSERT_NE(parasol, nullptr);
    EXPECT_EQ(parasol->animationKey, StrCode("apItem_parasol_exec"));
    EXPECT_EQ(parasol->x, player().x);

    // Turns 1 to 9 hold grazeBonus at 30 instead of 5 and clear moveWork[2] from 4 to 0 each turn;
    // bullets stay untouched.
    for (int turn = 1; turn <= 9; ++turn) {
        player().moveWork[2] = 4;
        RunTurn(parasol);
        EXPECT_EQ(player().grazeBonus, 30) << turn;
        EXPECT_EQ(player().flags & 0x180u, 0x180u) << turn;
        EXPECT_EQ(player().moveWork[2], 0) << turn;
    }
    EXPECT_EQ(bullet->flags & kEntityConsumed, 0u);
    // The tenth turn restores the bonus to 5, clears the bits and consumes the bullet, but the
    // particle stays live for one more turn.
    RunTurn(parasol);
    EXPECT_EQ(player().grazeBonus, 5);
    EXPECT_EQ(player().flags & 0x180u, 0u);
    EXPECT_NE(bullet->flags & kEntityConsumed, 0u);
    EXPECT_TRUE(parasol->isLive()) << "stays one turn more for its closing flash";
    // The eleventh turn frees the particle (flags 0) without touching the bonus again.
    RunTurn(parasol);
    EXPECT_EQ(parasol->flags, 0u);
    EXPECT_EQ(player().grazeBonus, 5);
}

TEST_F(HeldItemsTest, ATalkSceneClosesTheParasolAtOnce) {
    Use(StrCode("parasol"));
    Entity* parasol = findParticleByMovement(StrCode(kParasolExecKey));
    ASSERT_NE(parasol, nullptr);
    RunTurn(parasol);
    RunTurn(parasol);
    Entity* bullet = Bullet(1, 1);
    // A talk spawner on the field makes the next turn jump moveWork[0] to 10 and close the
    // parasol: the bonus returns to 0, the bits clear and the bullet is consumed.
    createSpawner(StrCode("mp_talk_spawner"), 0);
    RunTurn(parasol);
    EXPECT_EQ(parasol->moveWork[0], 10);
    EXPECT_EQ(parasol->moveWork[19], 0);
    EXPECT_EQ(player().grazeBonus, 0);
    EXPECT_EQ(player().flags & 0x180u, 0u);
    EXPECT_NE(bullet->flags & kEntityConsumed, 0u);
    RunTurn(parasol);
    EXPECT_EQ(parasol->flags, 0u);
    // The closing turn after the jump must not remove the bonus a second time, which would leave
    // it below the starting 0.
    EXPECT_EQ(player().grazeBonus, 0) << "the bonus is taken back once";
}

TEST_F(HeldItemsTest, ParasolCoverSlidesInThenFlashesOut) {
    Entity* parasol = createParticle(StrCode("apItem_parasol_exec"));
    // The cover is drawn thirteen times with moveWork[0] at 3; only the last frame's jobs stay in
    // the capture.
    parasol->moveWork[0] = 3;
    for (int frame = 1; frame <= 13; ++frame) {
        ClearJobs(field_);
        Draw(parasol);
    }
    const auto boxes = CaptureJobs(field_, GraphCtrl::family_PlainBox);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].priority, 13);
    EXPECT_EQ(boxes[0].blendMode, 19);
    EXPECT_EQ(boxes[0].blendParam, 40);
    EXPECT_EQ(boxes[1].blendMode, 17);
    EXPECT_EQ(boxes[1].blendParam, 100);
    EXPECT_EQ(boxes[1].color, 0x110044);
    // The cover box is centred at (640, 360).
    EXPECT_DOUBLE_EQ(boxes[0].y, 360.0);
    EXPECT_DOUBLE_EQ(boxes[0].x, 640.0);
    const auto rings = CaptureJobs(field_, StrCode("effect-ring"));
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0].color, 0x330033);
    EXPECT_EQ(rings[1].blendMode, 18);

    // With moveWork[0] at 10 the cover gives way to a single white flash box at priority 30.
    parasol->moveWork[0] = 10;
    ClearJobs(field_);
    Draw(parasol);
    const auto flash = CaptureJobs(field_, GraphCtrl::family_PlainBox);
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_EQ(flash[0].priority, 30);
    EXPECT_EQ(flash[0].color, 0xffffff);
    // 99 scaled by 1 - 1/13, which truncates to 91.
    EXPECT_EQ(flash[0].blendParam, static_cast<int>(99.0 * (1.0 - 1.0 / 13.0)));
}

TEST_F(HeldItemsTest, BombRingsGrowAtThePlayerAndEndAfterThirtyFrames) {
    player().x = 2;
    player().y = -1;
    Entity* ring = createParticle(StrCode("ap_BombParticle"));
    Draw(ring);
    auto jobs = CaptureJobs(field_, StrCode("effect-ring"));
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_DOUBLE_EQ(jobs[0].x, CellX(2));
    EXPECT_DOUBLE_EQ(jobs[0].y, CellY(-1));
    EXPECT_EQ(jobs[0].priority, 20);
    EXPECT_EQ(jobs[0].color, 0x101010);
    // The second ring of each pair is drawn 0.3 smaller in scale than the first.
    EXPECT_NEAR(jobs[1].scaleX, jobs[0].scaleX - 0.3, 1e-9);
    // The ring keeps the cell where it was first drawn, (2, -1), even after the player moves.
    player().x = 0;  // the ring stays where it began
    for (int frame = 2; frame <= 30; ++frame) {
        ClearJobs(field_);
        Draw(ring);
    }
    jobs = CaptureJobs(field_, StrCode("effect-ring"));
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_DOUBLE_EQ(jobs[0].x, CellX(2));
    // By the thirtieth frame the ring has grown to scale 16 and faded to 0, and the particle is
    // freed.
    EXPECT_DOUBLE_EQ(jobs[0].scaleX, 16.0);
    EXPECT_EQ(jobs[0].blendParam, 0);
    EXPECT_FALSE(ring->isLive());
}

}  // namespace
