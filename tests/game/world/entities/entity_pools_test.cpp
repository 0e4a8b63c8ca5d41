/*
 * Tests the world's fixed-size entity pools: each creation takes the lowest free slot, a full pool
 * hands back its dummy, entities are looked up by handle or by movement or animation key, pools
 * are cleared and damage is dealt at a grid cell. Handles pack the slot index above a 22-bit
 * serial, and the serial counter is shared by every pool type. Each test calls the free pool
 * functions on the fixture's world. It then checks the serial counter, the captured log lines, the
 * on-screen texts and the sound records. When the game's simulating flag is set, the operations
 * tested here act on the simulation world instead. A ParticleCreationRun scope must give exactly
 * the slots a plain search would.
 */
#include "game/world/entities/entity_pools.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/save_file_handler.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/damage_number.h"
#include "tests/support/log_capture.h"
#include "tests/support/world_fixture.h"

namespace {

class EntityPoolsTest : public WorldFixture {
protected:
    // Makes a live enemy in the next free enemy slot and places it, so callers know each enemy's
    // slot from the order of creation.
    Entity* EnemyAt(int x, int y, int hp) {
        Entity* e = createEnemy();
        e->x = x;
        e->y = y;
        e->hp = hp;
        return e;
    }
};

TEST_F(EntityPoolsTest, CreationTakesTheFirstFreeSlot) {
    // The new entity copies the game's difficulty when it is created, which the checks below
    // expect.
    game().difficulty = kDifficultyLunatic;
    Entity* a = createEnemy();
    Entity* b = createEnemy();
    EXPECT_EQ(a, &live().enemies[0]);
    EXPECT_EQ(b, &live().enemies[1]);
    EXPECT_EQ(a->flags, kEntityLive);
    EXPECT_EQ(a->difficulty, kDifficultyLunatic);
    // a gets serial 1 in slot 0, so its handle is 1. b gets serial 2 in slot 1, so its handle is 2
    // + (1 << 22).
    EXPECT_EQ(a->handle, 1u);
    EXPECT_EQ(b->handle, 2u + (1u << 22));
    // Clearing the flags frees slot 0. The next creation reuses that slot with serial 3, giving 3
    // + (0 << 22) = 3.
    a->flags = 0;
    Entity* c = createEnemy();
    EXPECT_EQ(c, a);
    EXPECT_EQ(c->handle, 3u);  // one serial counter for every pool

    // The particle lands in slot 0 of its own pool but takes serial 4, so its handle is 4.
    Entity* p = createParticle(StrCode("ap_x"));
    EXPECT_EQ(p->animationKey, StrCode("ap_x"));
    EXPECT_EQ(p->handle, 4u);
    Entity* s = createSpawner(StrCode("mp_s"), StrCode("ap_s"));
    EXPECT_EQ(s->movementKey, StrCode("mp_s"));
    EXPECT_EQ(s->animationKey, StrCode("ap_s"));
    EXPECT_EQ(createProjectile(), &live().projectiles[0]);
    EXPECT_EQ(createItem(), &live().items[0]);
}

TEST_F(EntityPoolsTest, FullEnemyPoolGivesTheDummy) {
    for (int i = 0; i < kEnemyPoolSize; ++i) createEnemy();
    LogCapture log;
    Entity* extra = createEnemy();
    // A full pool returns the world's non-live dummy rather than null, so the test can still write
    // fields into it below.
    EXPECT_EQ(extra, &live().enemyDummy);
    EXPECT_FALSE(extra->isLive());
    // The warning is logged with the operation name as a prefix, and the same text also goes to
    // the on-screen list.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"[1/WARNING: createEnemy()]: "
                                                    "敵キャラクタがすでに最大数に達しており、作成できませんでした。\n"});
    int colour = 0, lifetime = 0;
    ASSERT_TRUE(OnScreenMessage("敵キャラクタがすでに最大数に達しており、作成できませんでした。", colour, lifetime));
    EXPECT_EQ(colour, 0xFF0000);
    EXPECT_EQ(lifetime, 99);

    // Callers fill the dummy freely; no pool operation returns it.
    extra->movementKey = StrCode("mp_dummy");
    // Even with a real slot's handle copied in, handle lookup resolves to the pool slot itself.
    // Searches and counts skip the dummy, and key 0 counts every live enemy, here the whole pool.
    extra->handle = live().enemies[0].handle;
    EXPECT_EQ(findEnemyByMovement(StrCode("mp_dummy")), nullptr);
    EXPECT_EQ(countEnemiesByMovement(0), kEnemyPoolSize);
    EXPECT_EQ(getEnemyPtr(extra->handle), &live().enemies[0]);
}

TEST_F(EntityPoolsTest, FullPoolsLogTheirOwnLines) {
    // Each case gives the operation name used in the log prefix, the creator, the pool size, the
    // expected text and whether that text also appears on screen.
    struct Case {
        const char* operation;
        Entity* (*create)();
        int size;
        const char* message;
        bool onScreen;
    };
    const std::vector<Case> cases = {
        {"createProjectile", createProjectile, kProjectilePoolSize, "敵弾がすでに最大数に達しており、作成できませんでした。", true},
        {"createItem", createItem, kItemPoolSize, "アイテムがすでに最大数に達しており、作成できませんでした。", true},
        {"createParticle", [] { return createParticle(0); }, kParticlePoolSize,
         "パーティクルがすでに最大数に達しており、作成できませんでした。", false},
        {"createSpawner", [] { return createSpawner(0, 0); }, kSpawnerPoolSize,
         "スポナーが最大数に達しており、作成できませんでした。", false},
    };
    for (const Case& c : cases) {
        // Asserting on every creation makes sure the pool is really full before the overflow call.
        for (int i = 0; i < c.size; ++i) ASSERT_TRUE(c.create()->isLive());
        // The capture opens only after filling, so it holds just the overflow line.
        LogCapture log;
        Entity* extra = c.create();
        EXPECT_FALSE(extra->isLive()) << c.operation;
        EXPECT_EQ(log.lines(), std::vector<std::string>{std::string("[1/WARNING: ") + c.operation + "()]: " +
                                                        c.message + "\n"});
        int colour = 0, lifetime = 0;
        EXPECT_EQ(OnScreenMessage(c.message, colour, lifetime), c.onScreen) << c.operation;
    }
    // Only projectile and item overflows add on-screen text, so two entries build up across the
    // four cases.
    EXPECT_EQ(OnScreenTexts().size(), 2u);
}

// A creation run must place every particle exactly where a plain search
// from slot 0 would, dummy and log line included, however the pool's holes
// lie: the same creations are made with and without a run, from the same
// world, and their slots, handles and log lines compared.
TEST_F(EntityPoolsTest, ACreationRunTakesTheSlotsOfASearchFromTheStart) {
    struct Case {
        const char* name;
        std::vector<int> holes;  // free slots of an otherwise full pool; none: an empty pool
        int creations;
    };
    // "empty pool" makes two more creations than the pool holds, so the last two are dummies. {-1}
    // names no valid slot, so the loop below frees nothing and the pool stays full. Six creations
    // into four holes end on two dummies.
    const std::vector<Case> cases = {
        {"empty pool", {}, kParticlePoolSize + 2},
        {"scattered holes", {3, 7, 500, kParticlePoolSize - 1}, 6},
        {"no hole", {-1}, 3},
        {"first slot only", {0}, 2},
    };
    struct Made {
        std::vector<long> slots;  // -1 for the dummy
        std::vector<EntityHandle> handles;
        std::vector<std::string> log;
    };
    // Makes the given number of particles, inside a run or not. It records each slot as the
    // pointer difference from the particles array, or -1 for the dummy, along with the handle and
    // the captured log.
    const auto make = [](int creations, bool inRun) {
        Made made;
        LogCapture log;
        // The optional opens a run only when asked; the run closes when the lambda returns.
        std::optional<ParticleCreationRun> run;
        if (inRun) run.emplace();
        World& w = *GameControl::GetInstance().liveWorld;
        for (int i = 0; i < creations; ++i) {
            Entity* p = createParticle(StrCode("ap_x"));
            made.slots.push_back(p == &w.particleDummy ? -1 : p - w.particles);
            made.handles.push_back(p->handle);
        }
        made.log = log.lines();
        return made;
    };
    for (const Case& c : cases) {
        World& w = *game().liveWorld;
        // Sets every slot first, free for an empty pool and live otherwise, then frees the listed
        // holes.
        for (Entity& e : w.particles) e.flags = c.holes.empty() ? 0 : kEntityLive;
        for (int hole : c.holes)
            if (hole >= 0) w.particles[hole].flags = 0;
        // Snapshots the world and the counter so that the second pass starts from the same state.
        // Handles depend on the counter, so the counter must be restored too.
        const auto start = std::make_unique<World>(w);
        const int32_t serial = game().serialCounter;

        const Made plain = make(c.creations, false);
        *game().liveWorld = *start;
        game().serialCounter = serial;
        const Made inRun = make(c.creations, true);
        EXPECT_EQ(inRun.slots, plain.slots) << c.name;
        EXPECT_EQ(inRun.handles, plain.handles) << c.name;
        EXPECT_EQ(inRun.log, plain.log) << c.name;
        // Every case reaches a full pool, so the run is also compared across the step from real
        // slots to the dummy.
        EXPECT_EQ(plain.slots.back(), -1) << c.name << ": every case ends on a full pool";
    }
}

// A run belongs to the world active when it opened; the other world's
// creations search from the start, and a run that ends gives back the search
// start of the run around it.
TEST_F(EntityPoolsTest, ACreationRunKeepsToItsWorldAndNests) {
    World& live = *game().liveWorld;
    // The outer run belongs to the live world, since simulating is 0 here.
    ParticleCreationRun outer;
    EXPECT_EQ(createParticle(0), &live.particles[0]);
    EXPECT_EQ(createParticle(0), &live.particles[1]);

    // The simulation world is a copy with slot 0 freed. While simulating, creation takes slot 0
    // there instead of following the live run's position.
    game().simWorld = live;
    game().simWorld->particles[0].flags = 0;
    game().simulating = 1;
    EXPECT_EQ(createParticle(0), &game().simWorld->particles[0]) << "the simulation world is searched from 0";
    game().simulating = 0;

    {
        // The nested run searches and finds slot 2, because slots 0 and 1 are live.
        ParticleCreationRun inner;
        EXPECT_EQ(createParticle(0), &live.particles[2]);
    }
    // Once the inner run closes, the outer run resumes from its own position; slot 2 is now live,
    // so it yields slot 3.
    EXPECT_EQ(createParticle(0), &live.particles[3]);
}

TEST_F(EntityPoolsTest, SerialThatWouldBeZeroBecomesOne) {
    // The counter advances to 1 << 22, whose low 22 bits are 0. That serial is replaced by 1
    // without advancing the counter again, so the enemy in slot 0 gets handle 1.
    game().serialCounter = (1 << 22) - 1;
    Entity* e = createEnemy();
    EXPECT_EQ(e->handle, 1u);
    EXPECT_EQ(game().serialCounter, 1 << 22);
    // The counter was not advanced again: the next serial is 1 as well.
    EXPECT_EQ(createEnemy()->handle, 1u + (1u << 22));

    // Advancing from the largest int32 wraps to a value whose low 22 bits are zero, so the serial
    // again becomes 1.
    game().serialCounter = 2147483647;  // the counter wraps without trouble
    Entity* f = createProjectile();
    EXPECT_EQ(f->handle & kEntityHandleSerialMask, 1u);
}

TEST_F(EntityPoolsTest, LookupByHandle) {
    Entity* e = createEnemy();
    const EntityHandle h = e->handle;
    EXPECT_EQ(getEnemyPtr(h), e);
    // Handle 0 gives null without adding on-screen text, as the single entry below shows.
    EXPECT_EQ(getEnemyPtr(0), nullptr);

    // Slot index 64 is rejected by the enemy pool, so the lookup shows an error naming the index
    // and returns null.
    EXPECT_EQ(getEnemyPtr(64u << 22 | 5), nullptr);
    EXPECT_EQ(OnScreenTexts(), std::vector<std::string>{"getEnemyPtr(): 不正なインデックス 64。"});

    // A reused slot's old handle gives null, silently.
    e->flags = 0;
    Entity* again = createEnemy();
    EXPECT_EQ(again, e);
    // The slot's serial no longer matches the old handle, so the result is null and no text is
    // added; the count stays at 1.
    EXPECT_EQ(getEnemyPtr(h), nullptr);
    EXPECT_EQ(getEnemyPtr(again->handle), again);
    EXPECT_EQ(OnScreenTexts().size(), 1u);

    EXPECT_EQ(getProjectilePtr(720u << 22 | 1), nullptr);
    EXPECT_EQ(getSpawnerPtr(8u << 22 | 1), nullptr);
    // This particle index gives null without on-screen text, so only three lines are expected.
    EXPECT_EQ(getParticlePtr(1023u << 22 | 1), nullptr);
    const std::vector<std::string> expected = {"getEnemyPtr(): 不正なインデックス 64。",
                                               "getProjectilePtr(): 不正なインデックス 720。",
                                               "getSpawnerPtr(): 不正なインデックス 8。"};
    EXPECT_EQ(OnScreenTexts(), expected);

    Entity* p = createParticle(0);
    EXPECT_EQ(getParticlePtr(p->handle), p);
    Entity* s = createSpawner(0, 0);
    EXPECT_EQ(getSpawnerPtr(s->handle), s);
    Entity* q = createProjectile();
    EXPECT_EQ(getProjectilePtr(q->handle), q);
}

TEST_F(EntityPoolsTest, SearchesWalkTheLiveMatchesInSlotOrder) {
    // Enemies fill slots 0 to 3 with keys a, b, a, a, and d is marked dying.
    Entity* a = createEnemy();
    Entity* b = createEnemy();
    Entity* c = createEnemy();
    Entity* d = createEnemy();
    a->movementKey = StrCode("mp_a");
    b->movementKey = StrCode("mp_b");
    c->movementKey = StrCode("mp_a");
    d->movementKey = StrCode("mp_a");
    d->flags |= kEntityDying;
    EXPECT_EQ(findEnemyByMovement(StrCode("mp_a")), a);
    // The second argument continues the search after that entity, in slot order.
    EXPECT_EQ(findEnemyByMovement(StrCode("mp_a"), a), c);
    EXPECT_EQ(findEnemyByMovement(StrCode("mp_a"), c), d);  // dying still counts as live
    EXPECT_EQ(findEnemyByMovement(StrCode("mp_a"), d), nullptr);
    // When `after` does not itself match the key, the result is null even though c follows and
    // matches.
    EXPECT_EQ(findEnemyByMovement(StrCode("mp_a"), b), nullptr);  // `after` is no match
    // Key 0 matches any live enemy, so the next one after a is b.
    EXPECT_EQ(findEnemyByMovement(0, a), b);
    EXPECT_EQ(findEnemyByMovement(StrCode("mp_none")), nullptr);

    // Counting skips dying entities even though find returns them: a, b and c give 3, and for mp_a
    // only a and c count.
    EXPECT_EQ(countEnemiesByMovement(0), 3);
    EXPECT_EQ(countEnemiesByMovement(StrCode("mp_a")), 2);
    c->flags = 0;
    EXPECT_EQ(countEnemiesByMovement(StrCode("mp_a")), 1);

    Entity* p1 = createParticle(StrCode("ap_spark"));
    Entity* p2 = createParticle(StrCode("ap_spark"));
    p2->movementKey = StrCode("mp_drift");
    // The search after p1 returns p2, the next particle with the same animation key.
    EXPECT_EQ(findParticleByAnimation(StrCode("ap_spark"), p1), p2);
    EXPECT_EQ(findParticleByMovement(StrCode("mp_drift")), p2);
    Entity* i1 = createItem();
    i1->movementKey = StrCode("mp_item");
    EXPECT_EQ(findItemByMovement(StrCode("mp_item")), i1);
    Entity* pr = createProjectile();
    pr->movementKey = StrCode("mp_bullet");
    EXPECT_EQ(findProjectileByMovement(StrCode("mp_bullet")), pr);
    Entity* s = createSpawner(StrCode("mp_s"), StrCode("ap_s"));
    EXPECT_EQ(findSpawnerByMovement(StrCode("mp_s")), s);
    EXPECT_EQ(findSpawnerByAnimation(StrCode("ap_s")), s);
    EXPECT_EQ(findSpawnerByAnimation(StrCode("ap_t")), nullptr);
}

TEST_F(EntityPoolsTest, TalkSpawnerMarksTalkPausingEntities) {
    // The player, one enemy and one particle carry the talk-pause flag; the bystander does not.
    live().player.flags |= kEntityTalkPause;
    Entity* enemy = createEnemy();
    enemy->flags |= kEntityTalkPause;
    Entity* bystander = createEnemy();
    Entity* particle = createParticle(0);
    particle->flags |= kEntityTalkPause;

    // A spawner with another key leaves moveWork[19] untouched.
    createSpawner(StrCode("mp_other_spawner"), 0);
    EXPECT_EQ(enemy->moveWork[19], 0);

    // Creating the talk spawner sets moveWork[19] to 1 on each flagged entity, the player
    // included, while the unflagged enemy stays at 0.
    createSpawner(StrCode("mp_talk_spawner"), StrCode("ap_talk_spawner"));
    EXPECT_EQ(live().player.moveWork[19], 1);
    EXPECT_EQ(enemy->moveWork[19], 1);
    EXPECT_EQ(particle->moveWork[19], 1);
    EXPECT_EQ(bystander->moveWork[19], 0);
}

TEST_F(EntityPoolsTest, SimulationTouchesOnlyTheSimulationWorld) {
    Entity* liveEnemy = EnemyAt(1, 0, 10);
    liveEnemy->movementKey = StrCode("mp_a");
    // The copy puts the live enemy in slot 0 of both worlds with the same handle.
    game().simWorld = *game().liveWorld;
    game().simulating = 1;

    Entity* simEnemy = createEnemy();
    // Creation goes to slot 1 of the simulation world, and live slot 1 stays free.
    EXPECT_EQ(simEnemy, &game().simWorld->enemies[1]);
    EXPECT_FALSE(game().liveWorld->enemies[1].isLive());
    EXPECT_EQ(findEnemyByMovement(StrCode("mp_a")), &game().simWorld->enemies[0]);
    EXPECT_EQ(getEnemyPtr(liveEnemy->handle), &game().simWorld->enemies[0]);
    // 4 damage takes the simulation enemy from 10 to 6 HP, and the live enemy keeps 10.
    EXPECT_EQ(damageAtCell(1, 0, 4, false), 1);
    EXPECT_EQ(game().simWorld->enemies[0].hp, 6);
    EXPECT_EQ(liveEnemy->hp, 10);
    // Clearing empties only the simulation world; after simulating ends, the live enemy is counted
    // again.
    clearObjectPools();
    EXPECT_EQ(countEnemiesByMovement(0), 0);

    game().simulating = 0;
    EXPECT_EQ(countEnemiesByMovement(0), 1);
    EXPECT_EQ(&game().activeWorld(), &*game().liveWorld);
}

TEST_F(EntityPoolsTest, ClearObjectPoolsKeepsPlayerAndSpawners) {
    live().player.flags = kEntityLive;
    createEnemy();
    createProjectile();
    createItem();
    createParticle(0);
    Entity* s = createSpawner(StrCode("mp_s"), 0);
    clearObjectPools();
    // A cleared slot has its handle reset to 0 as well as its flags.
    EXPECT_EQ(live().enemies[0].handle, 0u);
    EXPECT_FALSE(live().enemies[0].isLive());
    EXPECT_FALSE(live().projectiles[0].isLive());
    EXPECT_FALSE(live().items[0].isLive());
    EXPECT_FALSE(live().particles[0].isLive());
    // Spawners and the player survive the clear.
    EXPECT_TRUE(s->isLive());
    EXPECT_TRUE(live().player.isLive());
}

TEST_F(EntityPoolsTest, DamageAtCellHitsEnemiesThere) {
    // The setting value 1 turns on damage numbers for enemy hits.
    SettingsStore().GetInt(StrCode("damage-number"), 0) = 1;
    Entity* a = EnemyAt(2, 1, 10);
    a->defence = 3;
    Entity* elsewhere = EnemyAt(2, 0, 10);
    Entity* dying = EnemyAt(2, 1, 10);
    dying->flags |= kEntityDying;
    Entity* guarded = EnemyAt(2, 1, 10);
    guarded->flags |= kEntityGuarded;
    Entity* weak = EnemyAt(2, 1, 2);

    // Returns the number of enemies hit, here a and weak. elsewhere stands on another cell, and
    // the dying and guarded enemies are passed over.
    EXPECT_EQ(damageAtCell(2, 1, 5, false), 2);
    EXPECT_EQ(a->hp, 8);  // 5 - defence 3
    EXPECT_EQ(a->attackDamageTaken, 2);
    EXPECT_EQ(weak->hp, 0);  // at most to 0
    // attackDamageTaken records the 5 after defence, even though only 2 HP could be lost.
    EXPECT_EQ(weak->attackDamageTaken, 5);
    EXPECT_EQ(elsewhere->hp, 10);
    EXPECT_EQ(dying->hp, 10);
    EXPECT_EQ(guarded->hp, 10);

    // The first damage-number particle is a's, since a is in slot 0: value 2, enemy kind, placed
    // at the struck cell.
    Entity* number = findParticleByAnimation(StrCode("ap_dmg_number_particle"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->animWork[1], 2);
    EXPECT_EQ(number->animWork[2], kDamageNumberKindEnemy);
    EXPECT_EQ(number->x, 2);
    EXPECT_EQ(number->y, 1);

    // A negative amount counts as 0: still the floor of 1.
    EXPECT_EQ(damageAtCell(2, 1, -50, false), 2);
    // 0 - 3 is floored at 1, so a goes from 8 to 7 HP; weak at 0 HP still counts as hit.
    EXPECT_EQ(a->hp, 7);

    // With the setting at 0 no number particle is made.
    SettingsStore().GetInt(StrCode("damage-number"), 0) = 0;
    clearObjectPools();
    EnemyAt(0, 0, 10);
    damageAtCell(0, 0, 5, false);
    EXPECT_EQ(findParticleByAnimation(StrCode("ap_dmg_number_particle")), nullptr);
}

TEST_F(EntityPoolsTest, GuardTurnAbsorbsWithAClink) {
    Entity* e = EnemyAt(0, 0, 10);
    e->guardTurns = 2;
    // A guard turn still counts as a hit, but HP and attackDamageTaken stay the same and one guard
    // turn is spent.
    EXPECT_EQ(damageAtCell(0, 0, 5, false), 1);
    EXPECT_EQ(e->hp, 10);
    EXPECT_EQ(e->guardTurns, 1);
    EXPECT_EQ(e->attackDamageTaken, 0);
    const auto clinks = SoundsOf(StrCode("guard-clink"));
    ASSERT_EQ(clinks.size(), 1u);
    // The clink plays at volume 0.8 with a play rate inside a range and a limit of one per frame.
    EXPECT_EQ(clinks[0].volume, 0.8);
    EXPECT_GE(clinks[0].playRate, 3.5);
    EXPECT_LE(clinks[0].playRate, 3.8);
    EXPECT_EQ(clinks[0].perFrameLimit, 1);
}

TEST_F(EntityPoolsTest, LinkedEnemiesShareTheHit) {
    Entity* struck = EnemyAt(1, 1, 20);
    Entity* partner = EnemyAt(3, -1, 20);
    Entity* guardedPartner = EnemyAt(4, 0, 20);
    Entity* otherGroup = EnemyAt(2, 2, 20);
    Entity* unlinked = EnemyAt(0, 0, 20);
    // unlinked shares group 7 but lacks the linked flag. otherGroup has the flag but belongs to
    // group 8.
    for (Entity* e : {struck, partner, guardedPartner, otherGroup}) e->flags |= kEntityLinkedDamage;
    struck->linkGroup = partner->linkGroup = guardedPartner->linkGroup = unlinked->linkGroup = 7;
    otherGroup->linkGroup = 8;
    partner->defence = 2;
    guardedPartner->guardTurns = 1;

    // Only the struck enemy counts toward the result. struck loses 6 (20 to 14), partner loses 6 -
    // 2 = 4 (20 to 16), and guardedPartner spends its guard turn instead.
    EXPECT_EQ(damageAtCell(1, 1, 6, false), 1);
    EXPECT_EQ(struck->hp, 14);  // once, not again through the link
    EXPECT_EQ(partner->hp, 16);
    EXPECT_EQ(guardedPartner->hp, 20);
    EXPECT_EQ(guardedPartner->guardTurns, 0);
    EXPECT_EQ(otherGroup->hp, 20);
    EXPECT_EQ(unlinked->hp, 20);
    EXPECT_TRUE(struck->flags & kEntityLinkedDamage);
    EXPECT_EQ(struck->attackDamageTaken, 6);
    // Only the directly struck enemy records attackDamageTaken.
    EXPECT_EQ(partner->attackDamageTaken, 0);
}

TEST_F(EntityPoolsTest, DamageAtCellOnThePlayer) {
    Entity& p = live().player;
    p.x = 1, p.y = 0;
    p.hp = p.maxHp = 10000;
    p.difficulty = kDifficultyNormal;
    EnemyAt(1, 0, 10);
    // With the last argument true, only the player is checked. An empty cell returns 0, and the
    // player's cell hits the player but not the enemy standing there.
    EXPECT_EQ(damageAtCell(0, 0, 2, true), 0);
    EXPECT_EQ(damageAtCell(1, 0, 2, true), 1);
    EXPECT_EQ(p.hp, 8000);  // whole points
    EXPECT_EQ(live().enemies[0].hp, 10);
    // A guarded player takes nothing and the call returns 0.
    p.flags |= kEntityGuarded;
    EXPECT_EQ(damageAtCell(1, 0, 2, true), 0);
    EXPECT_EQ(p.hp, 8000);
}

}  // namespace
