/*
 * Exercises turn resolution on a live world. One call to resolveTurn moves entities in a fixed
 * order, pools the damage against the player and applies it, and settles grazes, pickups,
 * statistics and achievements. It then runs a silent preview of the following turn, which sets a
 * graze hint on the player. The spy movement and pickup patterns push each entity's work tag onto
 * gMoves or gPickups, so tests read the order of moves from those lists. The fixture registers the
 * spies, clears both lists, and gives the player 10000 HP at scenario 1, stage 1, normal
 * difficulty.
 */
#include "game/world/rhythm/turn_resolution.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/save_file_handler.h"
#include "game/player/common_patterns.h"
#include "game/player/ice_character.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/damage_number.h"
#include "game/world/looks/pattern_registry.h"
#include "game/world/rhythm/character_turn_rules.h"
#include "tests/support/renew.h"
#include "tests/support/world_fixture.h"

namespace {

// Spy patterns: every move is recorded by the entity's work tag.
std::vector<int> gMoves;
// Holds the work tag of each item whose pickup callback ran, in call order.
std::vector<int> gPickups;

int32_t mp_test_record(Entity* e) {
    gMoves.push_back(e->work);
    return 0;
}
int32_t mp_test_left(Entity* e) {
    gMoves.push_back(e->work);
    --e->x;
    return 0;
}
int32_t mp_test_left2(Entity* e) {
    gMoves.push_back(e->work);
    e->x -= 2;
    return 0;
}
int32_t mp_test_right(Entity* e) {
    gMoves.push_back(e->work);
    ++e->x;
    return 0;
}
// Creates one enemy in no movement group on its first move.
int32_t mp_test_spawner_of_enemy(Entity* e) {
    gMoves.push_back(e->work);
    // moveWork[0] counts the spawner's moves, so only its first move creates a child. The child
    // has tag 99 and no group flags.
    if (e->moveWork[0]++ == 0) {
        Entity* child = createEnemy();
        child->work = 99;
        child->movementKey = StrCode("mp_test_record");
    }
    return 0;
}
// Fires a late bullet at (3, 0) whose move starts from (5, 0).
int32_t mp_test_fire_late(Entity* e) {
    gMoves.push_back(e->work);
    // The bullet is created in the middle of the turn with the late and first-group flags. Its
    // prevX of 5 makes its trace start two cells right of where it stands.
    Entity* b = createProjectile();
    b->x = 3;
    b->prevX = 5;
    b->flags |= kEntityLateProjectile | kEntityFirstGroup;
    b->movementKey = StrCode("mp_test_left");
    b->work = 63;
    return 0;
}
// Freezes its entity at turn start.
int32_t mp_test_freeze(Entity* e) {
    // Run through preTurnKey, the freeze makes the entity skip its move. A frozen item is not
    // picked up either.
    e->flags |= kEntityFrozen;
    return 0;
}
// Takes HP from the player of the active world, the way a touching enemy does.
int32_t mp_test_strike(Entity* e) {
    gMoves.push_back(e->work);
    // Reads the active world's player, so during the preview it strikes the preview's player.
    Entity& player = GameControl::GetInstance().activeWorld().player;
    player.hp -= e->attackLevel * 1000;
    // A non-zero moveWork[1] marks the HP just taken as direct damage.
    if (e->moveWork[1] != 0) player.flags |= kEntityDirectDamage;
    return 0;
}
// Plays a sound and unlocks an achievement every time it moves.
int32_t mp_test_noisy(Entity* e) {
    gMoves.push_back(e->work);
    // The sound request lets the preview test check which turn was heard.
    SoundControl::GetInstance().PlaySE(StrCode("test-noise"), 1.0, 1.0, -1, 0);
    --e->x;
    return 0;
}
int32_t pu_test_pickup(Entity*, Entity* item) {
    gPickups.push_back(item->work);
    return 0;
}

// A pickup that refuses itself (as a held-item swap with no free item slot).
int32_t pu_test_refused(Entity*, Entity* item) {
    gPickups.push_back(item->work);
    // This return value keeps the item live on its own cell.
    return kPickupLeftWhereItLies;
}

class TurnTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // The spy lists are globals. Tests that call SetUp again inside a loop rely on this
        // clearing.
        gMoves.clear();
        gPickups.clear();
        registerCommonPatterns();
        static const PatternEntry movement[] = {
            PatternEntry::Movement("mp_test_record", "", mp_test_record),
            PatternEntry::Movement("mp_test_left", "", mp_test_left),
            PatternEntry::Movement("mp_test_left2", "", mp_test_left2),
            PatternEntry::Movement("mp_test_right", "", mp_test_right),
            PatternEntry::Movement("mp_test_spawner_of_enemy", "", mp_test_spawner_of_enemy),
            PatternEntry::Movement("mp_test_freeze", "", mp_test_freeze),
            PatternEntry::Movement("mp_test_fire_late", "", mp_test_fire_late),
            PatternEntry::Movement("mp_test_strike", "", mp_test_strike),
            PatternEntry::Movement("mp_test_noisy", "", mp_test_noisy),
            PatternEntry::End(),
        };
        // pu_poweritem is mapped to the spy pickup, so the magnet and graze rules, which draw in
        // only that basic kind, can be seen.
        static const PatternEntry items[] = {
            PatternEntry::Item("pu_test_pickup", "", pu_test_pickup),
            PatternEntry::Item("pu_test_refused", "", pu_test_refused),
            PatternEntry::Item("pu_poweritem", "", pu_test_pickup),
            PatternEntry::End(),
        };
        PatternRegistry::GetInstance().addMovementPatterns(movement);
        PatternRegistry::GetInstance().addItemPatterns(items);

        game().scenario = 1;
        game().stage = 1;
        game().difficulty = kDifficultyNormal;
        Entity& p = player();
        p.flags = kEntityLive;
        p.movementKey = StrCode("mp_player");
        p.hp = p.maxHp = 10000;
    }

    Entity& player() { return live().player; }

    // The player's input of the next turn, then the turn.
    void Turn(uint32_t bits = 0, bool missAssist = false) {
        player().inputBits = bits;
        // The arguments are the next turn number, 1, and the miss-assist switch.
        game().resolveTurn(game().currentTurn + 1, 1, missAssist);
    }

    static Entity* Bullet(int x, int y, int attack, const char* movement = nullptr, int tag = 0) {
        Entity* b = createProjectile();
        // The previous cell equals the current one, so the bullet crosses no edge unless it moves.
        // A null movement gives key 0.
        b->x = b->prevX = x;
        b->y = b->prevY = y;
        b->attackLevel = attack;
        b->movementKey = movement ? StrCode(movement) : 0;
        b->work = tag;
        return b;
    }

    static Entity* Enemy(uint64_t groupBits, int tag, const char* movement = "mp_test_record") {
        Entity* e = createEnemy();
        e->flags |= groupBits;
        e->work = tag;
        e->movementKey = StrCode(movement);
        return e;
    }

    static Entity* Item(int x, int y, const char* pickup = "pu_test_pickup", int tag = 0) {
        Entity* i = createItem();
        i->x = i->prevX = x;
        i->y = i->prevY = y;
        i->pickupKey = StrCode(pickup);
        i->work = tag;
        return i;
    }

    static int CountParticles(const char* key) {
        int n = 0;
        for (Entity& e : GameControl::GetInstance().liveWorld->particles) {
            // Only live particles with the given animation key are counted.
            if (e.isLive() && e.animationKey == StrCode(key)) ++n;
        }
        return n;
    }
};

TEST_F(TurnTest, EntitiesMoveInTheirFixedOrder) {
    // The spawner script has tag 1, and the first particle has tag 2.
    Entity* script = createSpawner(StrCode("mp_test_record"), 0);
    script->work = 1;
    createParticle(0)->work = 2;
    live().particles[0].movementKey = StrCode("mp_test_record");
    // Enemies listed out of group order; the last-group one creates an enemy
    // after the middle pass, which only the catch-up pass reaches.
    Enemy(kEntityLastGroup, 32, "mp_test_spawner_of_enemy");
    Enemy(kEntityFirstGroup | kEntityLastGroup, 40);
    Enemy(0, 20);
    Enemy(kEntityFirstGroup, 10);
    Enemy(kEntityFirstGroup, 11);
    // Fires a late bullet during the enemies' moves.
    Enemy(kEntityFirstGroup, 12, "mp_test_fire_late");
    // Bullets, the groups out of order.
    Bullet(4, 1, 1, "mp_test_record", 62)->flags |= kEntityLastGroup;
    Bullet(4, 1, 1, "mp_test_record", 61);
    Bullet(4, 1, 1, "mp_test_record", 60)->flags |= kEntityFirstGroup;
    Entity* spent = Bullet(4, 1, 1, "mp_test_record", 64);
    spent->flags |= kEntityConsumed;
    Entity* frozen = Bullet(4, 2, 1, "mp_test_record", 65);
    frozen->preTurnKey = StrCode("mp_test_freeze");
    Item(2, 2, "pu_test_pickup", 70)->movementKey = StrCode("mp_test_record");

    Turn();

    // Without the preview's moves: the preview repeats the order up to the bullets.
    const std::vector<int> liveTurn(gMoves.begin(), gMoves.begin() + 15);
    // Creation order is 32, 40, 20, 10, 11, 12. The moves run the script, then the particle, then
    // the first-group enemies 10, 11, 12, then the ungrouped 20, then the last group 32 and 40
    // (the first-and-last enemy counts as last). Next come 99, created during that pass, then
    // bullets 60, 61, 62 by group, the late bullet 63, the item 70, and the preview's first move,
    // 1. The consumed bullet 64 and the frozen bullet 65 never move.
    EXPECT_EQ(liveTurn, (std::vector<int>{1, 2, 10, 11, 12, 20, 32, 40, 99, 60, 61, 62, 63, 70, 1}));
    Entity* late = nullptr;
    for (Entity& e : live().projectiles) {
        if (e.isLive() && e.work == 63) late = &e;
    }
    ASSERT_NE(late, nullptr);
    // The late bullet is taken from the slot of the consumed bullet, which was freed at turn
    // start.
    EXPECT_EQ(spent->work, 63) << "a consumed bullet is freed at turn start: the late bullet took its slot";
    EXPECT_TRUE(frozen->isLive());
    EXPECT_EQ(frozen->x, 4);
    // The late bullet kept its preset previous cell and traced from it.
    EXPECT_EQ(late->prevX, 5);
    // The late bullet moves left from 3 to 2 while keeping its preset previous cell, and its late
    // flag is cleared.
    EXPECT_EQ(late->x, 2);
    EXPECT_EQ(late->flags & kEntityLateProjectile, 0u);
    EXPECT_EQ(*late->verticalEdge(3, 0), -1) << "the crossing from 5 to 4 was traced";
}

TEST_F(TurnTest, EnemiesWithoutHpDieAndShakeTheField) {
    Entity* doomed = Enemy(0, 1);
    doomed->hp = 0;
    Entity* undying = Enemy(0, 2);
    // kEntityNoDeath keeps an enemy with 0 HP alive.
    undying->hp = 0;
    undying->flags |= kEntityNoDeath;
    Turn();
    EXPECT_TRUE(doomed->isDying());
    EXPECT_FALSE(undying->isDying());
    // Only the doomed enemy dies, and it brings a shake of 11 and one enemy-down sound.
    EXPECT_EQ(game().screenShake, 11);
    EXPECT_EQ(SoundsOf(StrCode("enemy-down-1")).size(), 1u);
    EXPECT_EQ(gMoves[0], 1) << "a dying enemy still runs its pattern";
}

TEST_F(TurnTest, EntitiesCreatedByThePlayersMoveStartTheirTurn) {
    static const PatternEntry firing[] = {
        PatternEntry::Movement("mp_test_player_fires",
                               "",
                               [](Entity* p) -> int32_t {
                                   Entity* b = createProjectile();
                                   b->flags |= kEntityNew;
                                   b->x = p->x + 3;
                                   // prevX is set to 0 on purpose, so the test sees turn start
                                   // overwrite it with the bullet's cell, 3.
                                   b->prevX = 0;
                                   b->movementKey = StrCode("mp_test_left");
                                   return 0;
                               }),
        PatternEntry::End(),
    };
    PatternRegistry::GetInstance().addMovementPatterns(firing);
    player().movementKey = StrCode("mp_test_player_fires");
    Turn();
    Entity& b = live().projectiles[0];
    EXPECT_EQ(b.flags & kEntityNew, 0u);
    EXPECT_EQ(b.prevX, 3) << "its turn start took its cell before it moved";
    EXPECT_EQ(b.x, 2);
}

TEST_F(TurnTest, BulletDamageIsTakenOnceAtTheLargest) {
    struct Case {
        const char* what;
        int hp;
        std::vector<int> attacks;  // bullets on the player's cell
        int hitTimer;
        const char* held;
        int hpAfter;
        bool dying;
        bool warning;
    };
    const Case cases[] = {
        {"two hits: the larger, once", 10000, {1, 2}, 0, nullptr, 8000, false, false},
        {"after-hit timer running", 10000, {2}, 2, nullptr, 10000, false, false},
        {"3.5 HP taking 5 HP stands at 0.1", 3500, {5}, 0, nullptr, 100, false, true},
        {"falling to 3 HP warns", 4000, {1}, 0, nullptr, 3000, false, true},
        {"from 3 HP a hit kills", 3000, {5}, 0, nullptr, 0, true, false},
    };
    for (const Case& c : cases) {
        // SetUp runs again for every case. The bullets are marked consumed even while the
        // after-hit timer blocks the damage.
        SetUp();
        player().hp = c.hp;
        player().hitTimer = c.hitTimer;
        std::vector<Entity*> bullets;
        for (int a : c.attacks) bullets.push_back(Bullet(0, 0, a));
        Turn();
        EXPECT_EQ(player().hp, c.hpAfter) << c.what;
        EXPECT_EQ(player().isDying(), c.dying) << c.what;
        EXPECT_EQ(SoundsOf(StrCode("hp-warning")).size(), c.warning ? 1u : 0u) << c.what;
        for (Entity* b : bullets) EXPECT_TRUE(b->flags & kEntityConsumed) << c.what;
        if (c.dying) {
            // Death sets the after-hit timer to 9999 and counts one run death.
            EXPECT_EQ(player().hitTimer, 9999);
            EXPECT_EQ(game().runDeaths, 1);
        }
    }
}

TEST_F(TurnTest, HeldOneUpReplacesDeath) {
    player().hp = 1000;
    player().maxHp = 8000;
    player().heldItem.set(StrCode("1up"));
    Bullet(0, 0, 3);
    Turn();
    EXPECT_FALSE(player().isDying());
    EXPECT_EQ(player().heldItem.code, 0u);
    // The 1up takes 2000 from the maximum, 8000 → 6000, and refills HP to the new maximum.
    EXPECT_EQ(player().maxHp, 6000);
    EXPECT_EQ(player().hp, 6000);
    EXPECT_EQ(player().itemTimer, 8);
    EXPECT_GE(player().attackLevel, 2) << "two levels";
    EXPECT_EQ(game().runDeaths, 0);
}

TEST_F(TurnTest, HitFeedbackFollowsTheDamageDealt) {
    struct Case {
        int attack;
        int damageCut;
        std::vector<std::string> sounds;
        double shake;
    };
    // Attacks 3, 2 and 1 shake the screen by 24, 16 and 7. A damage cut of 900 against attack 1
    // drops the thud but keeps the snap and the light sound.
    const Case cases[] = {
        {3, 0, {"hit-thud", "hit-thud", "hit-snap", "hit-crash", "hit-boom"}, 24},
        {2, 0, {"hit-thud", "hit-snap", "hit-crash"}, 16},
        {1, 0, {"hit-thud", "hit-snap", "hit-light"}, 7},
        {1, 900, {"hit-snap", "hit-light"}, 7},
    };
    for (const Case& c : cases) {
        SetUp();
        player().heldItem.set(kCharmItemCode);  // keeps the damage cut through turn start
        player().damageCut = c.damageCut;
        Bullet(0, 0, c.attack);
        Turn();
        std::vector<std::string> played;
        for (const SoundRequest& r : SoundControl::GetInstance().requestQueue) {
            for (const char* k : {"hit-thud", "hit-snap", "hit-crash", "hit-boom", "hit-light"}) {
                if (r.key == StrCode(k)) played.push_back(k);
            }
        }
        EXPECT_EQ(played, c.sounds) << c.attack << " " << c.damageCut;
        EXPECT_EQ(game().screenShake, c.shake);
    }
    SetUp();
    Bullet(0, 0, 3);
    Turn();
    const auto thuds = SoundsOf(StrCode("hit-thud"));
    ASSERT_EQ(thuds.size(), 2u);
    // For attack 3 the first thud plays at full volume and rate 0.75, the second at 0.75 volume
    // and rate 1.25.
    EXPECT_EQ(thuds[0].volume, 1.0);
    EXPECT_EQ(thuds[0].playRate, 0.75);
    EXPECT_EQ(thuds[1].volume, 0.75);
    EXPECT_EQ(thuds[1].playRate, 1.25);
    EXPECT_EQ(SoundsOf(StrCode("hit-boom"))[0].volume, 0.7);
}

TEST_F(TurnTest, AHitDealingNothingBreaksTheChainOnly) {
    // One guard turn makes the hit deal nothing. The chain still breaks, and the clink and a shake
    // of 5 are the only feedback.
    player().guardTurns = 1;
    player().power = 40;
    player().grazePoints = 80;
    game().chain = 12;
    Bullet(0, 0, 2);
    Turn();
    EXPECT_EQ(game().chain, 0);
    EXPECT_EQ(player().power, 40);
    EXPECT_EQ(player().grazePoints, 80);
    const auto clinks = SoundsOf(StrCode("guard-clink"));
    ASSERT_EQ(clinks.size(), 1u);
    EXPECT_EQ(clinks[0].volume, 0.8);
    // The clink's rate is checked only within a range, from 2.5 to 2.8.
    EXPECT_GE(clinks[0].playRate, 2.5);
    EXPECT_LE(clinks[0].playRate, 2.8);
    EXPECT_EQ(clinks[0].perFrameLimit, 1);
    EXPECT_EQ(game().screenShake, 5);
}

TEST_F(TurnTest, QuietHitPlaysNothingAndMarksNoHit) {
    // The quiet-hit flag is a turn flag: set it again after turn start.
    player().preTurnKey = StrCode("mp_test_quiet");
    // The flag is set again at every turn start, because it does not outlive a turn.
    static const PatternEntry quiet[] = {
        PatternEntry::Movement("mp_test_quiet", "",
                               [](Entity* p) -> int32_t {
                                   p->flags |= kEntityQuietHit;
                                   return 0;
                               }),
        PatternEntry::End(),
    };
    PatternRegistry::GetInstance().addMovementPatterns(quiet);
    Bullet(0, 0, 1);
    Turn();
    // The quiet hit still costs 1000 HP, but it plays no sound, shakes nothing and counts no hit
    // turn.
    EXPECT_EQ(player().hp, 9000);
    EXPECT_TRUE(SoundsOf(StrCode("hit-snap")).empty());
    EXPECT_EQ(game().sectionHitTurns, 0);
    EXPECT_EQ(game().screenShake, 0);
}

TEST_F(TurnTest, EnemyDamageIsPooledWithTheBullets) {
    Entity* striker = Enemy(0, 1, "mp_test_strike");
    striker->attackLevel = 1;
    Bullet(0, 0, 2);
    Turn();
    // The strike takes 1000 HP during its move, and the bullet brings 2000. The pool applies the
    // larger, 2000, once, so HP ends at 8000 and not 7000.
    EXPECT_EQ(player().hp, 8000) << "max(1 HP pooled, 2 HP of bullets), applied once";
    EXPECT_EQ(game().sectionHitTurns, 1);
}

TEST_F(TurnTest, DirectDamageIsOnlyShown) {
    // Sets the damage-number setting so the damage is shown as a particle.
    SettingsStore().GetInt(StrCode("damage-number"), 0) = 7;
    Entity* striker = Enemy(0, 1, "mp_test_strike");
    striker->attackLevel = 2;
    // The 2000 HP the strike took stands as it is. The direct flag makes the turn only show it and
    // clear the flag, with no thud.
    striker->moveWork[1] = 1;
    Turn();
    EXPECT_EQ(player().hp, 8000);
    EXPECT_EQ(player().flags & kEntityDirectDamage, 0u);
    Entity* number = findParticleByAnimation(StrCode("ap_dmg_number_particle"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->animWork[1], 2000);
    EXPECT_EQ(number->animWork[2], kDamageNumberKindPlayer);
    EXPECT_TRUE(SoundsOf(StrCode("hit-thud")).empty());
}

TEST_F(TurnTest, MissedBeatWithCharmCostsAFifthOfAHeart) {
    struct Case {
        int hp;
        bool assist;
        int hpAfter;
    };
    // With the assist, 5000 HP falls by 200. Without the assist, or at 3000 HP, nothing is taken.
    const Case cases[] = {{5000, true, 4800}, {5000, false, 5000}, {3000, true, 3000}};
    for (const Case& c : cases) {
        SetUp();
        player().heldItem.set(kCharmItemCode);
        player().hp = c.hp;
        player().damageCut = 100;
        player().hitTimer = 0;
        Turn(0, c.assist);
        EXPECT_EQ(player().hp, c.hpAfter) << c.hp << " " << c.assist;
        // The assist borrows the damage cut and the after-hit timer and then puts both back.
        EXPECT_EQ(player().damageCut, 100) << "the cut is restored";
        EXPECT_EQ(player().hitTimer, 0) << "the after-hit timer is restored";
    }
}

TEST_F(TurnTest, SwappingCellsWithABulletGrazes) {
    player().grazeBonus = 7;
    player().grazePoints = 10;
    Entity* b = Bullet(1, 0, 3, "mp_test_left");
    // The player steps right from 0 to 1 while the bullet steps left from 1 to 0. Swapping cells
    // is a graze, not a hit, and it raises graze points from 10 to 67.
    Turn(kInputRight);
    EXPECT_EQ(player().hp, 10000);
    EXPECT_EQ(player().grazePoints, 67);
    EXPECT_TRUE(b->flags & kEntityGrazed);
    EXPECT_FALSE(b->flags & kEntityConsumed);
    EXPECT_EQ(SoundsOf(StrCode("graze-ping")).size(), 1u);
    EXPECT_EQ(CountParticles("ap_bullet_graze_particle"), 5);
    Entity* particle = findParticleByAnimation(StrCode("ap_bullet_graze_particle"));
    EXPECT_EQ(particle->x, 0);

    // Swapping back: the same bullet is never grazed twice.
    b->movementKey = StrCode("mp_test_right");
    // Renewing the sound control leaves only the second turn's requests for SoundsOf to see.
    test_support::Renew(SoundControl::GetInstance());
    Turn(kInputLeft);
    EXPECT_EQ(player().grazePoints, 67);
    EXPECT_TRUE(SoundsOf(StrCode("graze-ping")).empty());
}

TEST_F(TurnTest, IceCharacterGrazePointsStopAt1100) {
    game().setCharacterType(kCharacterIce);
    player().grazePoints = 1090;
    Bullet(1, 0, 1, "mp_test_left");
    Turn(kInputRight);
    // The graze would pass 1100, so it is clamped there.
    EXPECT_EQ(player().grazePoints, 1100);
}

// The ice character's rule reaches the turn through its registration: a hit
// charges it by difficulty, nothing on the two hardest.
TEST_F(TurnTest, AStruckIceCharacterGainsChargeByDifficulty) {
    struct Case {
        int32_t difficulty;
        double charge;
    };
    const Case cases[] = {
        {kDifficultyEasy, 15.0},    {kDifficultyNormal, 10.0},   {kDifficultyHard, 6.0},
        {kDifficultyLunatic, 0.0},  {kDifficultyNightmare, 0.0},
    };
    for (const Case& c : cases) {
        // Labels any failure with the difficulty of its case.
        SCOPED_TRACE(c.difficulty);
        SetUp();
        game().setCharacterType(kCharacterIce);
        game().difficulty = c.difficulty;
        player().chargeCounter = 0;
        Bullet(0, 0, 2);
        Turn();
        // Asserts that the hit landed, so a charge of 0 on the hardest difficulties means no
        // charge rather than no hit.
        ASSERT_LT(player().hp, 10000);
        EXPECT_DOUBLE_EQ(iceChargeValue(&player()), c.charge);
    }
}

// The turn runs the rules of the run's character only, the hit rule once for
// the blow and the graze rule every turn.
TEST_F(TurnTest, OnlyTheRunsCharacterRulesRun) {
    struct Calls {
        int hits = 0;
        std::vector<double> grazeCharges;
    };
    // Static, so the lambdas can reach it without capturing. A capture would stop them converting
    // to plain function pointers. It is reset on every run.
    static Calls calls;
    calls = {};
    // The flower's own rules are kept so they can be restored after the spies.
    const CharacterTurnRules kept = characterTurnRules(kCharacterFlower);
    registerCharacterTurnRules(kCharacterFlower,
                               {.afterHit = [](Entity&) { ++calls.hits; },
                                .grazeCharge = [](Entity&, double amount) { calls.grazeCharges.push_back(amount); }});

    // The run's character is not the flower, so the flower's spies must stay silent.
    game().setCharacterType(kCharacterFirst);
    Bullet(0, 0, 2);
    Turn();
    EXPECT_EQ(calls.hits, 0);
    EXPECT_TRUE(calls.grazeCharges.empty());

    // The fresh SetUp gives a player past the first blow's invulnerability.
    SetUp();  // past the first blow's invulnerability
    game().setCharacterType(kCharacterFlower);
    Bullet(0, 0, 2);
    Turn();
    EXPECT_EQ(calls.hits, 1);
    // The graze rule runs once in the turn, with 0.0, even though nothing was grazed.
    EXPECT_EQ(calls.grazeCharges, std::vector<double>{0.0});
    registerCharacterTurnRules(kCharacterFlower, kept);

    // Types outside the table have no rules, and registering one changes nothing.
    registerCharacterTurnRules(7, {.afterHit = [](Entity&) { ++calls.hits; }});
    EXPECT_EQ(characterTurnRules(7).afterHit, nullptr);
    EXPECT_EQ(characterTurnRules(-1).grazeCharge, nullptr);
}

TEST_F(TurnTest, ShieldTurnsAHitIntoAnAchievement) {
    player().shieldTimer = 3;
    Entity* b = Bullet(0, 0, 2);
    Turn();
    EXPECT_EQ(player().hp, 10000);
    EXPECT_TRUE(b->flags & kEntityConsumed);
    // The shield takes the hit, consumes the bullet and unlocks the flower achievement instead.
    EXPECT_EQ(Unlocks(), std::vector<StringCode>{StrCode("sc2-flower-inv")});
}

TEST_F(TurnTest, SomeBulletsAndAGuardedPlayerTakeNoHit) {
    struct Case {
        const char* what;
        uint64_t bulletFlags;
        uint64_t playerFlags;
        int hpAfter;
        bool consumed;
    };
    // A bullet without collision neither hits nor is spent. A not-consumed bullet hits but stays.
    // A guarded player takes nothing and leaves the bullet unspent.
    const Case cases[] = {
        {"plain", 0, 0, 8000, true},
        {"without collision", kEntityNoCollision, 0, 10000, false},
        {"not consumed by its hit", kEntityNotConsumed, 0, 8000, false},
        {"guarded player", 0, kEntityGuarded, 10000, false},
        {"guarded player skipping bullets", 0, kEntityGuarded | kEntitySkipProjectiles, 10000, false},
    };
    for (const Case& c : cases) {
        SetUp();
        player().flags |= c.playerFlags;
        Entity* b = Bullet(0, 0, 2);
        b->flags |= c.bulletFlags;
        Turn();
        EXPECT_EQ(player().hp, c.hpAfter) << c.what;
        EXPECT_EQ((b->flags & kEntityConsumed) != 0, c.consumed) << c.what;
    }
}

TEST_F(TurnTest, BeatMissPenaltyTakesPowerAndHalvesGraze) {
    struct Case {
        int power;
        const char* held;
        int powerAfter;
    };
    // The pairs sit on each side of the power thresholds: 35 and 34 both end at 32, 25 and 24 at
    // 23, 15 and 14 at 14. The magnet keeps power as it is.
    const Case cases[] = {{35, nullptr, 32}, {34, nullptr, 32}, {25, nullptr, 23}, {24, nullptr, 23},
                          {15, nullptr, 14}, {14, nullptr, 14}, {40, "magnet", 40}};
    for (const Case& c : cases) {
        SetUp();
        game().currentTurn = 10;
        game().chain = 9;
        player().power = c.power;
        player().grazePoints = -7;
        if (c.held) player().heldItem.set(StrCode(c.held));
        // The second call in the same turn changes nothing.
        game().beatMissPenalty(false);
        game().beatMissPenalty(false);  // once a turn
        EXPECT_EQ(player().power, c.powerAfter) << c.power;
        EXPECT_EQ(player().grazePoints, -3) << "halved towards zero, once";
        EXPECT_EQ(game().chain, 0);
        EXPECT_EQ(game().missedThisTurn, 1);
        EXPECT_EQ(game().penaltyAppliedThisTurn, 1);
        EXPECT_EQ(game().missedThisTurnStat, 1);
    }
}

TEST_F(TurnTest, BeatMissPenaltyHasItsLimits) {
    struct Case {
        const char* what;
        int turn, limit, sectionState;
        uint8_t simulating;
        bool silent;
        int powerAfter, chainAfter;
    };
    // Silent only breaks the chain. The turn limit, a section state of 5 and simulating each skip
    // the penalty. Section state 4 takes the full penalty.
    const Case cases[] = {
        {"silent: chain only", 3, 100, 0, 0, true, 40, 0},
        {"at the turn limit", 100, 100, 0, 0, false, 40, 9},
        {"section ending", 3, 100, 5, 0, false, 40, 9},
        {"simulating", 3, 100, 0, 1, false, 40, 9},
        {"in time", 3, 100, 4, 0, false, 37, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        game().currentTurn = c.turn;
        game().turnLimit = c.limit;
        game().sectionState = c.sectionState;
        game().simulating = c.simulating;
        game().chain = 9;
        player().power = 40;
        game().beatMissPenalty(c.silent);
        EXPECT_EQ(player().power, c.powerAfter) << c.what;
        EXPECT_EQ(game().chain, c.chainAfter) << c.what;
        // Clears the simulating flag so it does not reach the next case's turns.
        game().simulating = 0;
    }
}

TEST_F(TurnTest, PenaltyMarksLastOneTurn) {
    game().currentTurn = 3;
    game().beatMissPenalty(false);
    Turn();
    // The turn after a penalty adds nothing to the chain and clears both per-turn marks.
    EXPECT_EQ(game().chain, 0) << "a missed turn does not count";
    EXPECT_EQ(game().missedThisTurn, 0);
    EXPECT_EQ(game().penaltyAppliedThisTurn, 0);
    Turn();
    EXPECT_EQ(game().chain, 1);
}

TEST_F(TurnTest, SectionStateRisesOnlyOnAnEmptyFieldAfterTheLimit) {
    game().turnLimit = 2;
    game().currentTurn = 2;
    game().chain = 5;
    Entity* e = Enemy(0, 1);
    Entity* i = Item(4, 4);
    // Turn 3 is past the limit of 2. A live enemy holds the section state at 0, and the chain no
    // longer grows.
    Turn();  // turn 3
    EXPECT_EQ(game().sectionState, 0);
    EXPECT_EQ(game().chain, 5) << "no chain after the limit";
    // Clearing the flags removes the enemy without a death.
    e->flags = 0;
    Turn();
    EXPECT_EQ(game().sectionState, 0) << "an item is still live";
    i->flags = 0;
    Turn();
    EXPECT_EQ(game().sectionState, 1);
    Turn();
    EXPECT_EQ(game().sectionState, 2);
}

TEST_F(TurnTest, EveryFiftiethChainTurnHealsACharmHolder) {
    player().heldItem.set(kCharmItemCode);
    player().hp = 5000;
    // The chain goes from 48 to 49 with no heal, then to 50, which heals 1000 HP with both sounds
    // at rate 1.1.
    game().chain = 48;
    Turn();
    EXPECT_EQ(player().hp, 5000);
    Turn();
    EXPECT_EQ(game().chain, 50);
    EXPECT_EQ(player().hp, 6000);
    ASSERT_EQ(SoundsOf(StrCode("heal")).size(), 1u);
    EXPECT_EQ(SoundsOf(StrCode("heal"))[0].playRate, 1.1);
    ASSERT_EQ(SoundsOf(StrCode("heal-chime")).size(), 1u);
    EXPECT_EQ(SoundsOf(StrCode("heal-chime"))[0].playRate, 1.1);
}

TEST_F(TurnTest, HeldItemCooldownEndsWithAReadyParticle) {
    // The cooling code is StrCode("orsoline0"). When its two-turn cooldown runs out, it becomes
    // StrCode("orsoline") and a ready particle appears at the player's x.
    player().heldItem.code = StrCode("orsoline0");
    player().heldItem.cooldown = 2;
    player().x = 1;
    Turn();
    EXPECT_EQ(player().heldItem.cooldown, 1);
    EXPECT_TRUE(SoundsOf(StrCode("heal")).empty());
    Turn();
    EXPECT_EQ(player().heldItem.cooldown, 0);
    EXPECT_EQ(player().heldItem.code, StrCode("orsoline"));
    ASSERT_EQ(SoundsOf(StrCode("heal")).size(), 1u);
    EXPECT_EQ(SoundsOf(StrCode("heal"))[0].playRate, 1.85);
    Entity* ready = findParticleByAnimation(StrCode("ap_itemready_particle"));
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->x, 1);
    EXPECT_EQ(ready->kind, StrCode("item-icons"));
    EXPECT_EQ(ready->spriteId, StrCode("orsoline"));
}

TEST_F(TurnTest, AchievementsOfTheTurn) {
    player().grazePoints = 1000;
    game().turnLimit = 10;
    game().currentTurn = 11;
    game().chain = 9;
    // Graze points of 1000 and clearing a field past the turn limit with an unbroken chain give
    // two unlocks, in this order.
    Turn();  // turn 12: the field is empty, the section state becomes 1
    EXPECT_EQ(Unlocks(), (std::vector<StringCode>{StrCode("sc1-graze-100"), StrCode("stage-fullcombo")}));

    SetUp();
    // Scenario 0 unlocks nothing.
    game().scenario = 0;
    player().grazePoints = 1000;
    Turn();
    EXPECT_TRUE(Unlocks().empty()) << "none in the tutorials";
}

TEST_F(TurnTest, StatisticsCountHitsAndLaterMisses) {
    for (int t = 0; t < 6; ++t) {
        // Penalties fall before turns 1 and 5, and one bullet before turn 2.
        if (t == 1 || t == 5) game().beatMissPenalty(false);
        if (t == 2) Bullet(0, 0, 1);
        Turn();
    }
    EXPECT_EQ(game().sectionTurns, 6);
    EXPECT_EQ(game().runTurns, 6);
    EXPECT_EQ(game().sectionHitTurns, 1);
    EXPECT_EQ(game().runHits, 1);
    EXPECT_EQ(game().sectionMissedBeats, 1) << "the miss of turn 1 came before counting started";
    EXPECT_EQ(game().runMisses, 1);
    EXPECT_EQ(game().hitThisTurn, 0);
    EXPECT_EQ(game().missedThisTurnStat, 0);
}

TEST_F(TurnTest, ItemsArePickedUpOnTheCellOrByCrossing) {
    Item(0, 0, "pu_test_pickup", 1);
    Item(1, 0, "pu_test_pickup", 2)->movementKey = StrCode("mp_test_left");  // swaps with the player
    Item(0, 1, "pu_poweritem", 3);  // beside the player, no magnet
    Entity* frozen = Item(0, 0, "pu_test_pickup", 4);
    frozen->preTurnKey = StrCode("mp_test_freeze");
    // Stepping right swaps cells with item 2, which is picked up by the crossing. Item 1 stays
    // behind on (0, 0), and item 3, beside the player, is not drawn in without a magnet.
    Turn(kInputRight);
    EXPECT_EQ(gPickups, (std::vector<int>{2}));
    // Back onto the first item.
    Turn(kInputLeft);
    EXPECT_EQ(gPickups, (std::vector<int>{2, 1}));
    // The frozen item on (0, 0) is not taken even though the player steps back onto its cell.
    EXPECT_TRUE(frozen->isLive());
    const auto sounds = SoundsOf(StrCode("item-pickup"));
    ASSERT_EQ(sounds.size(), 2u);
    // Pickup sounds are limited to two a frame.
    EXPECT_EQ(sounds[0].perFrameLimit, 2);
}

TEST_F(TurnTest, ARefusedPickupStaysWhereItLies) {
    Entity* taken = Item(0, 0, "pu_test_pickup", 1);
    Entity* refused = Item(0, 0, "pu_test_refused", 2);
    Turn();
    // Both callbacks run in creation order. The refused item stays live on its cell.
    EXPECT_EQ(gPickups, (std::vector<int>{1, 2}));
    EXPECT_FALSE(taken->isLive());
    EXPECT_TRUE(refused->isLive());
    EXPECT_EQ(refused->x, 0);
    EXPECT_EQ(refused->y, 0);
}

TEST_F(TurnTest, MagnetAndGrazingDrawBasicPickupsIn) {
    // The player steps from (0, 0) to (1, 0).
    struct Case {
        const char* what;
        const char* held;
        bool graze;
        int itemX, itemY;
        const char* pickup;
        bool taken;
    };
    // The player ends on (1, 0). The magnet draws in only an orthogonal neighbour of that cell. A
    // graze draws in any cell around the new cell or the cell left. Both draw in only
    // pu_poweritem.
    const Case cases[] = {
        {"magnet: neighbour", "magnet", false, 2, 0, "pu_poweritem", true},
        {"magnet: not diagonal", "magnet", false, 2, 1, "pu_poweritem", false},
        {"magnet: only basic pickups", "magnet", false, 2, 0, "pu_test_pickup", false},
        {"graze: diagonal", nullptr, true, 2, 1, "pu_poweritem", true},
        {"graze: around the cell left", nullptr, true, -1, -1, "pu_poweritem", true},
        {"graze: two cells away", nullptr, true, 1, 2, "pu_poweritem", false},
        {"graze: only basic pickups", nullptr, true, 2, 1, "pu_test_pickup", false},
        {"no graze, no magnet", nullptr, false, 2, 0, "pu_poweritem", false},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.held) player().heldItem.set(StrCode(c.held));
        if (c.graze) Bullet(1, 0, 1, "mp_test_left");  // swaps cells with the player
        Item(c.itemX, c.itemY, c.pickup, 5);
        Turn(kInputRight);
        EXPECT_EQ(gPickups.size(), c.taken ? 1u : 0u) << c.what;
    }
}

TEST_F(TurnTest, SmallItemsCountTheirStack) {
    // Items stacked on (3, 3) are numbered 0, 1, 2 in creation order. The item at x −16 keeps −1.
    Entity* a = Item(3, 3);
    Entity* b = Item(3, 3);
    Entity* c = Item(3, 3);
    Entity* far = Item(-16, 3);
    for (Entity* i : {a, b, c, far}) {
        i->animationKey = StrCode("ap_smallitem");
        i->animWork[0] = -1;
    }
    Turn();
    EXPECT_EQ(a->animWork[0], 0);
    EXPECT_EQ(b->animWork[0], 1);
    EXPECT_EQ(c->animWork[0], 2);
    EXPECT_EQ(far->animWork[0], -1);
}

TEST_F(TurnTest, CancelledBulletsVanishNextTurn) {
    Entity* a = Bullet(3, 0, 1);
    Entity* b = Bullet(4, 0, 1);
    // Cancelling marks the bullets consumed at once, and the next turn start frees them.
    cancelAllProjectiles();
    EXPECT_TRUE(a->flags & kEntityConsumed);
    EXPECT_TRUE(b->flags & kEntityConsumed);
    Turn();
    EXPECT_FALSE(a->isLive());
    EXPECT_FALSE(b->isLive());
}

TEST_F(TurnTest, CrossedSameEdgeNeedsOppositeCrossings) {
    struct Case {
        bool vertical;
        int a, b;
        bool crossed;
    };
    // Two marks cross the same edge only when both are non-zero with opposite signs. Equal signs
    // or a zero never count.
    const Case cases[] = {{true, 1, -1, true}, {true, -1, 1, true}, {true, 1, 1, false}, {true, 0, 0, false},
                          {false, 1, -1, true}, {false, -1, -1, false}, {false, 0, 1, false}};
    for (const Case& c : cases) {
        Entity a;
        Entity b;
        if (c.vertical) {
            *a.verticalEdge(0, 0) = c.a;
            *b.verticalEdge(0, 0) = c.b;
        } else {
            *a.horizontalEdge(2, -1) = c.a;
            *b.horizontalEdge(2, -1) = c.b;
        }
        EXPECT_EQ(crossedSameEdge(&a, &b), c.crossed) << c.vertical << " " << c.a << " " << c.b;
    }
    Entity a;
    Entity b;
    *a.verticalEdge(0, 0) = 1;
    *b.verticalEdge(0, 1) = -1;
    EXPECT_FALSE(crossedSameEdge(&a, &b)) << "different edges";
}

TEST_F(TurnTest, PreviewHintsAGrazeForAStepRight) {
    struct Case {
        const char* what;
        int bulletX;
        const char* movement;
        int hint;
    };
    // The player stands at 0, and the live turn moves the bullet first. From 4, two cells left
    // takes it to 2, and the preview's 2 → 0 passes the player's step to 1, which is a graze hint.
    // From 3 the bullet reaches 2, and the preview puts it on cell 1, a hit. A bullet moving right
    // never meets the player.
    const Case cases[] = {
        {"the bullet passes through the right cell", 4, "mp_test_left2", 1},
        {"the bullet lands on the right cell", 3, "mp_test_left", 0},
        {"nothing near", 4, "mp_test_right", 0},
    };
    for (const Case& c : cases) {
        SetUp();
        // Presetting 7 makes every case prove that the preview overwrote the hint.
        player().animWork[10] = 7;
        Entity* b = Bullet(c.bulletX, 0, 1, c.movement);
        Turn();
        EXPECT_EQ(player().animWork[10], c.hint) << c.what;
        EXPECT_EQ(player().x, 0) << c.what;
        EXPECT_FALSE(b->flags & kEntityConsumed) << c.what << ": the live world is untouched";
        EXPECT_EQ(game().simulating, 0);
        EXPECT_FALSE(SoundControl::GetInstance().simulationMute);
    }
}

TEST_F(TurnTest, PreviewHasNoSideEffects) {
    player().shieldTimer = 5;
    // In the live turn the noisy bullet moves 3 → 2 and plays its sound. The preview moves it
    // again silently.
    Entity* noisy = Bullet(3, 0, 1, "mp_test_noisy");
    // Hits the shielded player in the preview only.
    Bullet(2, 0, 1, "mp_test_left");
    Turn();
    EXPECT_EQ(SoundsOf(StrCode("test-noise")).size(), 1u) << "only the live turn is heard";
    EXPECT_TRUE(Unlocks().empty());
    EXPECT_EQ(noisy->x, 2);
    // Two bullets, each moved once live and once in the preview, give four recorded moves.
    EXPECT_EQ(gMoves.size(), 4u) << "both bullets moved in the live turn and the preview";
}

TEST_F(TurnTest, PreviewSeesAHitFromAnEnemy) {
    // A striker with attack 0 takes no HP, so only attack 1 counts as a blow in the preview.
    for (int attack : {0, 1}) {
        SetUp();
        Entity* striker = Enemy(0, 1, "mp_test_strike");
        striker->attackLevel = attack;
        // Passes through the cell to the right in the preview: a graze.
        Bullet(4, 0, 1, "mp_test_left2");
        Turn();
        EXPECT_EQ(player().animWork[10], attack == 0 ? 1 : 0)
            << "an enemy's blow in the preview ends it as a hit";
    }
}

}  // namespace
