/*
 * Drives resolveAttack and attackDamage against a test world. Enemies are placed on grid cells,
 * and each test checks what a strike leaves behind: HP, hit records, trail and spark particles,
 * queued sounds, screen shake, power drops, unlocks and charge. The fixture puts a live player at
 * (0, 0) with attack level 10 on turn 20 of scenario 1. Many tests reset the world between cases
 * by calling the base WorldFixture::SetUp directly. That skips this class's SetUp, so those tests
 * set the player's flags and level again by hand.
 */
#include "game/player/attack_resolution.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/save_file_handler.h"
#include "game/player/common_patterns.h"
#include "game/player/player_control.h"
#include "game/world/entities/entity_pools.h"
#include "tests/support/world_fixture.h"

namespace {

// Fixture that the tests below share; every helper reads the world that game().activeWorld()
// returns, so the helpers follow a switch to the simulation world.
class AttackResolutionTest : public WorldFixture {
protected:
    // The player is placed at the origin, so enemies at positive x lie ahead for direction 1 and
    // enemies at negative x lie ahead for direction -1.
    void SetUp() override {
        WorldFixture::SetUp();
        game().currentTurn = 20;
        game().scenario = 1;
        Entity& p = player();
        p.flags = kEntityLive;
        p.x = p.y = 0;
        p.attackLevel = 10;
    }

    Entity& player() { return game().activeWorld().player; }

    // A default of 100 HP lets the tests read the damage taken as 100 minus the HP left.
    Entity& Enemy(int x, int y, int hp = 100) {
        Entity* e = createEnemy();
        e->x = x;
        e->y = y;
        e->hp = hp;
        return *e;
    }

    // Defaults to a plain strike on the player's own row with no reach and a multiplier of 1; the
    // seventh argument to resolveAttack is always 0 here.
    int32_t Attack(int32_t direction, int32_t combo, int32_t kind, int32_t reach = 0,
                   int32_t row = kAttackOwnRow, double multiplier = 1.0) {
        return resolveAttack(game(), direction, combo, kind, reach, row, 0, multiplier);
    }

    // Particles are matched by animation key and only while live, so a particle that has already
    // freed itself is not counted.
    std::vector<Entity*> Particles(const char* key) {
        std::vector<Entity*> out;
        for (Entity& e : game().activeWorld().particles)
            if (e.isLive() && e.animationKey == StrCode(key)) out.push_back(&e);
        return out;
    }

    // The sound requests of this frame, then the delayed ones.
    static std::vector<SoundRequest> Sounds() {
        const SoundControl& sound = SoundControl::GetInstance();
        std::vector<SoundRequest> out = sound.requestQueue;
        out.insert(out.end(), sound.delayedQueue.begin(), sound.delayedQueue.end());
        return out;
    }
};

// Each case sets the character, level, graze, combo, extra level, both multipliers, item timer and
// turn, then pins the damage attackDamage returns.
TEST_F(AttackResolutionTest, DamageComesFromLevelGrazeComboAndMultipliers) {
    struct Case {
        const char* name;
        int32_t characterType, level, graze, combo, extra;
        double multiplier, attackMultiplier;
        int32_t itemTimer, turn;
        int32_t damage;
    };
    // Worked rows: at level 1 the graze share stops at 9, giving 1 + 9 = 10, and in "truncated
    // twice" 3 x 1.5 = 4.5 becomes 4, then 4 x 1.5 = 6 rather than 6.75.
    const Case cases[] = {
        {"level 3, graze 2000", kCharacterFirst, 3, 2000, 0, 0, 1.0, 1.0, 0, 20, 28},
        {"ice character", kCharacterIce, 3, 2000, 0, 0, 1.0, 1.0, 0, 20, 23},
        {"graze 20 rounds to 0", kCharacterFirst, 3, 20, 0, 0, 1.0, 1.0, 0, 20, 3},
        {"graze 40 rounds to 1", kCharacterFirst, 3, 40, 0, 0, 1.0, 1.0, 0, 20, 4},
        {"negative graze", kCharacterFirst, 3, -400, 0, 0, 1.0, 1.0, 0, 20, 3},
        {"share capped at 9 x level", kCharacterFirst, 1, 2000, 0, 0, 1.0, 1.0, 0, 20, 10},
        {"combo and extra level", kCharacterFirst, 3, 0, 2, 1, 1.5, 1.0, 0, 20, 9},
        {"truncated twice", kCharacterFirst, 3, 0, 0, 0, 1.5, 1.5, 0, 20, 6},
        {"item timer in the first 8 turns", kCharacterFirst, 3, 2000, 0, 0, 1.0, 1.0, 1, 8, 28},
        {"item timer later", kCharacterFirst, 3, 2000, 0, 0, 1.0, 1.0, 1, 9, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game().characterType = static_cast<CharacterType>(c.characterType);
        game().currentTurn = c.turn;
        Entity& p = player();
        p.attackLevel = c.level;
        p.grazePoints = c.graze;
        p.attackMultiplier = c.attackMultiplier;
        p.itemTimer = c.itemTimer;
        EXPECT_EQ(attackDamage(game(), p, c.combo, c.extra, c.multiplier), c.damage);
    }
}

// A strike removes its damage minus the enemy's defence, but never less than the combo, and it
// counts as a hit even when it removes nothing.
TEST_F(AttackResolutionTest, AStrikeTakesTheDamageLessDefenceButNeverLessThanTheCombo) {
    struct Case {
        int32_t level, combo, defence;
        int32_t taken;
    };
    // Level 16 with combo 4, or level 20 alone, strike for 20.
    const Case cases[] = {{3, 0, 0, 3}, {16, 4, 30, 4}, {20, 0, 30, 0}, {20, 0, 5, 15}};
    // With defence 30, level 16 combo 4 strikes for 20 and takes max(20 - 30, 4) = 4; with defence
    // 5, level 20 takes 20 - 5 = 15; with combo 0 the floor is 0.
    for (const Case& c : cases) {
        WorldFixture::SetUp();
        player().flags = kEntityLive;
        player().attackLevel = c.level;
        Entity& e = Enemy(1, 0);
        e.defence = c.defence;
        EXPECT_EQ(Attack(1, c.combo, kAttackPlain), 1) << "a strike that takes nothing still hits";
        EXPECT_EQ(e.hp, 100 - c.taken) << c.level << "/" << c.combo;
        EXPECT_EQ(e.attackDamageTaken, c.taken);
    }
    // Level 50 against 20 HP shows that HP is clamped at 0 and that the dying state is left to
    // turn resolution.
    WorldFixture::SetUp();
    player().flags = kEntityLive;
    player().attackLevel = 50;
    Entity& weak = Enemy(1, 0, 20);
    Attack(1, 0, kAttackPlain);
    EXPECT_EQ(weak.hp, 0) << "HP stops at 0";
    EXPECT_FALSE(weak.isDying()) << "turn resolution kills, not the attack";
}

// Enemies at (0, 0) and (1, 0): the one on the player's own cell takes the strike, the one beyond
// is untouched, and no trail particle is made.
TEST_F(AttackResolutionTest, AnEnemyOnThePlayersCellIsStruckFirstAndMakesNoTrail) {
    Entity& here = Enemy(0, 0);
    Entity& next = Enemy(1, 0);
    EXPECT_EQ(Attack(1, 0, kAttackPlain), 1);
    EXPECT_LT(here.hp, 100);
    EXPECT_EQ(next.hp, 100);
    EXPECT_TRUE(Particles("ap_velna_attack_particle").empty());
    // Sparks per hit are multiplier x 8 + 13, so 8 + 13 = 21 at 1.0.
    EXPECT_EQ(Particles("ap_velna_attack_hit_particle").size(), 21u) << "8 x 1.0 + 13 sparks";
}

// With reach 1 the strike covers two occupied columns: both enemies in column 1 and the one in
// column 6. The enemy in column 7 and the one on row 1 are missed, so three enemies are hit.
TEST_F(AttackResolutionTest, ASpearHitsReachPlusOneTargetColumnsAndTrailsToTheLast) {
    Entity& a = Enemy(1, 0);
    Entity& b = Enemy(1, 0);
    Entity& far = Enemy(6, 0);
    Entity& beyond = Enemy(7, 0);
    Entity& otherRow = Enemy(3, 1);
    // The return value counts enemies hit, not columns.
    EXPECT_EQ(Attack(1, 0, kAttackSpear, 1), 3);
    EXPECT_LT(a.hp, 100);
    EXPECT_LT(b.hp, 100);
    EXPECT_LT(far.hp, 100);
    EXPECT_EQ(beyond.hp, 100);
    EXPECT_EQ(otherRow.hp, 100);
    // The trail covers every column from the player's cell to the last column hit, empty columns
    // included.
    const auto trail = Particles("ap_velna_attack_particle");
    ASSERT_EQ(trail.size(), 7u) << "columns 0 to 6";
    for (const Entity* t : trail) {
        EXPECT_EQ(t->y, 0);
        // animWork[0] marks the trail's ends: 1 on the rightmost cell, -1 on the leftmost, 0
        // between.
        EXPECT_EQ(t->animWork[0], t->x == 6 ? 1 : t->x == 0 ? -1 : 0) << t->x;
    }
}

// A leftward trail from x = 0 to x = -2 keeps the screen-side marking: x = 0, now the far end,
// gets 1 and x = -2 gets -1.
TEST_F(AttackResolutionTest, ALeftwardTrailMarksItsEndsByScreenSide) {
    Enemy(-2, 0);
    EXPECT_EQ(Attack(-1, 0, kAttackPlain), 1);
    const auto trail = Particles("ap_velna_attack_particle");
    ASSERT_EQ(trail.size(), 3u);
    for (const Entity* t : trail)
        EXPECT_EQ(t->animWork[0], t->x == 0 ? 1 : t->x == -2 ? -1 : 0) << t->x;
}

// An enemy on another row, a guarded enemy and a dying enemy are all passed over, so even a
// combo-5 double-strength strike hits nothing.
TEST_F(AttackResolutionTest, AnEmptyRowHitsNothingAndMakesNoEffect) {
    Enemy(3, 1);
    Entity& guarded = Enemy(2, 0);
    guarded.flags |= kEntityGuarded;
    Entity& dying = Enemy(1, 0);
    dying.flags |= kEntityDying;
    // A strike that hits nothing queues no sound, adds no shake and creates no particle, whatever
    // its combo and multiplier.
    EXPECT_EQ(Attack(1, 5, kAttackPlain, 0, kAttackOwnRow, 2.0), 0);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(game().screenShake, 0.0);
    for (const Entity& e : live().particles)
        EXPECT_FALSE(e.isLive());
    EXPECT_EQ(guarded.hp, 100);
    EXPECT_EQ(dying.hp, 100);
}

// One guard turn is used up instead of HP; the hit still counts on the enemy's own-row record and
// plays one D clink at most once a frame.
TEST_F(AttackResolutionTest, AGuardTurnAbsorbsTheHitWithItsSoundAndCountsAsAHit) {
    Entity& e = Enemy(1, 0);
    e.guardTurns = 2;
    EXPECT_EQ(Attack(1, 0, kAttackNormal), 1);
    EXPECT_EQ(e.guardTurns, 1);
    EXPECT_EQ(e.hp, 100);
    EXPECT_EQ(e.ownRowHits, 1);
    EXPECT_EQ(e.attackDamageTaken, 0);
    const auto clinks = SoundsOf(kAttackSoundD);
    ASSERT_EQ(clinks.size(), 1u);
    EXPECT_DOUBLE_EQ(clinks[0].volume, 0.8);
    // The clink's play rate varies within [3.5, 3.8), so only its range is checked.
    EXPECT_GE(clinks[0].playRate, 3.5);
    EXPECT_LT(clinks[0].playRate, 3.8);
    EXPECT_EQ(clinks[0].perFrameLimit, 1) << "at most once a frame";
}

// Entities in link group 7 share damage. The partner at (4, 2) has 5 HP, the partner at (3, -2)
// has a guard turn, and the entity at (2, 1) is moved to group 8.
TEST_F(AttackResolutionTest, LinkedPartnersTakeTheHitButNoRecordOrCount) {
    Entity& target = Enemy(1, 0);
    Entity& partner = Enemy(4, 2, 5);
    Entity& guardedPartner = Enemy(3, -2);
    Entity& otherGroup = Enemy(2, 1);
    for (Entity* e : {&target, &partner, &guardedPartner, &otherGroup}) {
        e->flags |= kEntityLinkedDamage;
        e->linkGroup = 7;
    }
    otherGroup.linkGroup = 8;
    guardedPartner.guardTurns = 1;
    // The direct target loses 10 at level 10; partners get no attack record, hit count or knock
    // flag.
    EXPECT_EQ(Attack(1, 0, kAttackNormal), 1);
    EXPECT_EQ(target.hp, 90);
    // Damage passed to a partner is capped at its HP, so 10 becomes 5, and it is recorded only as
    // charge damage.
    EXPECT_EQ(partner.hp, 0) << "at most its HP";
    EXPECT_EQ(partner.chargeDamageTaken, 5);
    EXPECT_EQ(partner.attackDamageTaken, 0);
    EXPECT_EQ(partner.ownRowHits + partner.offRowHits, 0);
    EXPECT_EQ(partner.knockRight, 0);
    // A guard turn shields a linked partner too, and is spent in the same way.
    EXPECT_EQ(guardedPartner.guardTurns, 0);
    EXPECT_EQ(guardedPartner.hp, 100);
    EXPECT_EQ(otherGroup.hp, 100);
}

// Each case puts one enemy in the strike's direction and row and checks which records it gets;
// Plain and the Multi kinds leave charge damage at 0, while Normal, Spear, Wide and Glove record
// it.
TEST_F(AttackResolutionTest, TheHitRecordsFollowKindRowAndDirection) {
    struct Case {
        int32_t kind, direction, row;
        bool charged;
    };
    const Case cases[] = {
        {kAttackPlain, 1, 0, false},      {kAttackNormal, 1, 0, true}, {kAttackSpear, -1, 0, true},
        {kAttackWide, 1, 1, true},        {kAttackGlove, -1, 0, true}, {kAttackMulti, 1, 0, false},
        {kAttackMulti + 3, -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        WorldFixture::SetUp();
        player().flags = kEntityLive;
        player().attackLevel = 10;
        Entity& e = Enemy(c.direction, c.row);
        EXPECT_EQ(resolveAttack(game(), c.direction, 0, c.kind, 0, c.row, 0, 1.0), 1);
        EXPECT_EQ(e.attackDamageTaken, 10);
        EXPECT_EQ(e.chargeDamageTaken, c.charged ? 10 : 0);
        // Row 0 is the player's own row in these cases, so a strike there counts as an own-row hit
        // and a strike on row 1 as an off-row hit.
        EXPECT_EQ(e.ownRowHits, c.row == 0 ? 1 : 0);
        EXPECT_EQ(e.offRowHits, c.row == 0 ? 0 : 1);
        EXPECT_EQ(e.knockRight, c.direction == 1 ? 1 : 0);
        EXPECT_EQ(e.knockLeft, c.direction == 1 ? 0 : 1);
        EXPECT_NE(e.flags & kEntityAttacked, 0u);
    }
}

// An enemy already at 0 HP is flagged as attacked by a Multi strike but takes no hit, and no sound
// is played; a plain strike still counts it as hit.
TEST_F(AttackResolutionTest, AMultiStrikePassesOverABeatenEnemyButOtherKindsStrikeIt) {
    Entity& beaten = Enemy(1, 0, 0);
    EXPECT_EQ(Attack(1, 0, kAttackMulti + 1), 0);
    EXPECT_NE(beaten.flags & kEntityAttacked, 0u) << "found, so noted";
    EXPECT_EQ(beaten.attackDamageTaken, 0);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(Attack(1, 0, kAttackPlain), 1);
}

// Only odd settings, those with bit 0 set, spawn a damage number; it sits on the struck enemy's
// column and carries the damage, 12 at level 12, in animWork[1].
TEST_F(AttackResolutionTest, ADamageNumberShowsOnlyWithTheEnemyBitOfTheSetting) {
    for (int setting : {0, 1, 6, 7}) {
        WorldFixture::SetUp();
        player().flags = kEntityLive;
        player().attackLevel = 12;
        SettingsStore().GetInt(StrCode("damage-number"), 0) = setting;
        Enemy(2, 0);
        Attack(1, 0, kAttackPlain);
        const auto numbers = Particles("ap_dmg_number_particle");
        ASSERT_EQ(numbers.size(), setting & 1 ? 1u : 0u) << setting;
        if (numbers.empty()) continue;
        EXPECT_EQ(numbers[0]->animWork[1], 12);
        EXPECT_EQ(numbers[0]->x, 2);
    }
}

// Expected sound queues by combo. Every strike plays A at volume 1.0 and rate 0.6. Combos 1 to 3
// add layers whose rates shift with the combo. Combo 4 and above give the full five-sound set.
TEST_F(AttackResolutionTest, TheHitSoundsFollowTheCombo) {
    struct Sound {
        StringCode key;
        double volume, rate;
    };
    const Sound a6{kAttackSoundA, 1.0, 0.6};
    const std::vector<Sound> full = {a6,
                                     {kAttackSoundA, 0.8, 1.0},
                                     {kAttackSoundB, 0.8, 1.7},
                                     {kAttackSoundC, 0.8, 1.0},
                                     {kAttackSoundE, 0.75, 1.6}};
    // Combo 7 alone adds a D sound ahead of the full set; 6, 8 and 30 do not.
    std::vector<Sound> seven = {{kAttackSoundD, 0.6, 1.4}};
    seven.insert(seven.end(), full.begin(), full.end());
    struct Case {
        int32_t combo;
        std::vector<Sound> sounds;
    };
    // Combos -1 and 0 give the same single sound, so a negative combo acts as no combo.
    const Case cases[] = {
        {-1, {a6}},
        {0, {a6}},
        {1, {a6, {kAttackSoundA, 0.8, 0.7}, {kAttackSoundB, 0.8, 1.7}}},
        {2, {a6, {kAttackSoundA, 0.8, 0.9}, {kAttackSoundB, 0.8, 1.0}, {kAttackSoundC, 0.8, 1.7}}},
        {3, {a6, {kAttackSoundA, 0.8, 1.0}, {kAttackSoundB, 0.8, 1.7}, {kAttackSoundC, 0.8, 1.0}}},
        {4, full},
        {6, full},
        {7, seven},
        {8, full},
        {30, full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo);
        WorldFixture::SetUp();
        player().flags = kEntityLive;
        Enemy(1, 0);
        Attack(1, c.combo, kAttackPlain);
        const auto sounds = Sounds();
        ASSERT_EQ(sounds.size(), c.sounds.size());
        for (size_t i = 0; i < sounds.size(); ++i) {
            EXPECT_EQ(sounds[i].key, c.sounds[i].key) << i;
            EXPECT_DOUBLE_EQ(sounds[i].volume, c.sounds[i].volume) << i;
            EXPECT_DOUBLE_EQ(sounds[i].playRate, c.sounds[i].rate) << i;
            // None of these plain strikes delays its sounds.
            EXPECT_EQ(sounds[i].delay, 0);
        }
    }
}

// At multiplier 1.5 a Multi+2 strike plays four layers: the E layer moves up to second place and C
// is played at 1.3. All four wait 4 frames, and the shake becomes 12.5.
TEST_F(AttackResolutionTest, AStrongHitAddsLayersAndAMultiStrikeDelaysThem) {
    Enemy(1, 0);
    Attack(1, 0, kAttackMulti + 2, 0, kAttackOwnRow, 1.5);
    const auto sounds = Sounds();
    ASSERT_EQ(sounds.size(), 4u);
    const StringCode keys[] = {kAttackSoundA, kAttackSoundE, kAttackSoundB, kAttackSoundC};
    const double rates[] = {0.6, 1.6, 1.7, 1.3};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sounds[i].key, keys[i]) << i;
        EXPECT_DOUBLE_EQ(sounds[i].playRate, rates[i]) << i;
        EXPECT_EQ(sounds[i].delay, 4) << "strike 2 waits 4 frames";
    }
    EXPECT_DOUBLE_EQ(game().screenShake, 12.5);
}

// Two enemies in one column add a D clink that is played at once even on a delayed Multi strike;
// at multiplier 2.0 a heavy F layer also plays and the shake rises from 12.5 to 22.5.
TEST_F(AttackResolutionTest, ACrowdedColumnAddsTheMultiHitSoundAndShake) {
    struct Case {
        double multiplier;
        size_t heavy;
        double shake;
    };
    for (const Case& c : {Case{1.0, 0, 12.5}, Case{2.0, 1, 22.5}}) {
        WorldFixture::SetUp();
        player().flags = kEntityLive;
        Enemy(1, 0);
        Enemy(1, 0);
        EXPECT_EQ(Attack(1, 0, kAttackMulti + 1, 0, kAttackOwnRow, c.multiplier), 2);
        const auto clinks = SoundsOf(kAttackSoundD);
        ASSERT_EQ(clinks.size(), 1u);
        EXPECT_DOUBLE_EQ(clinks[0].volume, 0.6);
        // The clink's rate varies within [1.7, 2.5), so only its range is checked.
        EXPECT_GE(clinks[0].playRate, 1.7);
        EXPECT_LT(clinks[0].playRate, 2.5);
        EXPECT_EQ(clinks[0].delay, 0) << "not delayed with the strike";
        const auto heavy = SoundsOf(kAttackSoundF);
        ASSERT_EQ(heavy.size(), c.heavy);
        if (c.heavy) {
            EXPECT_DOUBLE_EQ(heavy[0].playRate, 1.06);
        }
        EXPECT_DOUBLE_EQ(game().screenShake, c.shake);
    }
    // Shake is only raised: a strike that would give 12.5 leaves an existing 30.0 in place.
    WorldFixture::SetUp();
    player().flags = kEntityLive;
    game().screenShake = 30.0;
    Enemy(1, 0);
    Attack(1, 0, kAttackPlain);
    EXPECT_DOUBLE_EQ(game().screenShake, 30.0) << "a stronger shake is kept";
}

// A drop needs an odd combo of at least 3 and either the magnet held or the flower character; the
// ice character does not drop. The drop lands on the first column hit, here x = 2 on row 1.
TEST_F(AttackResolutionTest, OddLongCombosDropAPowerPickupOnTheFirstHitColumn) {
    struct Case {
        int32_t characterType;
        bool magnet;
        int32_t combo;
        bool drops;
    };
    const Case cases[] = {
        {kCharacterFirst, true, 3, true},   {kCharacterFirst, true, 4, false},
        {kCharacterFirst, true, 5, true},   {kCharacterFirst, true, 7, true},
        {kCharacterFirst, true, 1, false},  {kCharacterFirst, false, 5, false},
        {kCharacterFlower, false, 3, true}, {kCharacterIce, false, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.characterType << " " << c.magnet << " " << c.combo);
        WorldFixture::SetUp();
        game().characterType = static_cast<CharacterType>(c.characterType);
        player().flags = kEntityLive;
        if (c.magnet) player().heldItem.code = StrCode("magnet");
        Enemy(2, 1);
        Enemy(5, 1);
        // The spear with reach 1 on row 1 reaches both enemies, so the drop's position shows that
        // the first hit column is the one used.
        resolveAttack(game(), 1, c.combo, kAttackSpear, 1, 1, 0, 1.0);
        const Entity* drop = findItemByMovement(0);
        ASSERT_EQ(drop != nullptr, c.drops);
        if (!drop) continue;
        EXPECT_EQ(drop->x, 2);
        EXPECT_EQ(drop->y, 1);
        EXPECT_EQ(drop->moveWork[0], -1) << "flows toward the player";
        EXPECT_EQ(drop->moveWork[3], 1) << "one wait turn";
    }
    // The direction a drop flows in follows the struck enemy, and the shared scratch entity must
    // not keep the reversed flag afterwards.
    WorldFixture::SetUp();
    player().flags = kEntityLive;
    player().heldItem.code = StrCode("magnet");
    Enemy(2, 0).flags |= kEntityReversed;
    Attack(1, 3, kAttackPlain);
    const Entity* drop = findItemByMovement(0);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->moveWork[0], 1) << "a reversed enemy's drop flows right";
    EXPECT_EQ(live().spare.flags & kEntityReversed, 0u) << "the scratch entity is left clean";
}

// The unlock fires for combo 7 or more, and only in scenario 1; combo 6, or scenario 2, unlocks
// nothing.
TEST_F(AttackResolutionTest, TheComboAchievementNeedsComboSevenInScenarioOne) {
    struct Case {
        int32_t scenario, combo;
        bool unlocked;
    };
    for (const Case& c : {Case{1, 7, true}, Case{1, 9, true}, Case{1, 6, false}, Case{2, 7, false}}) {
        WorldFixture::SetUp();
        player().flags = kEntityLive;
        game().scenario = c.scenario;
        Enemy(1, 0);
        Attack(1, c.combo, kAttackPlain);
        const auto unlocks = Unlocks();
        EXPECT_EQ(unlocks.size(), c.unlocked ? 1u : 0u) << c.scenario << "/" << c.combo;
        if (!unlocks.empty()) {
            EXPECT_EQ(unlocks[0], StrCode("sc1-attack-combo-8"));
        }
    }
}

// Needs the flower character and at least four columns hit by one spear strike; reach 7 covers
// columns 1 to 4, so only the count of enemies limits the columns.
TEST_F(AttackResolutionTest, TheFlowerSpearAchievementNeedsFourTargetColumns) {
    struct Case {
        int32_t characterType, columns;
        bool unlocked;
    };
    for (const Case& c : {Case{kCharacterFlower, 4, true}, Case{kCharacterFlower, 3, false},
                          Case{kCharacterFirst, 4, false}}) {
        WorldFixture::SetUp();
        game().characterType = static_cast<CharacterType>(c.characterType);
        game().scenario = 2;
        player().flags = kEntityLive;
        // One enemy per column, so the number of enemies hit equals the number of columns.
        for (int x = 1; x <= c.columns; ++x)
            Enemy(x, 0);
        EXPECT_EQ(Attack(1, 0, kAttackSpear, 7), c.columns);
        const auto unlocks = Unlocks();
        EXPECT_EQ(unlocks.size(), c.unlocked ? 1u : 0u) << c.characterType << "/" << c.columns;
        if (!unlocks.empty()) {
            EXPECT_EQ(unlocks[0], StrCode("sc2-spearattack"));
        }
    }
}

// Charge gained depends on the combo, the multiplier and the number of enemies hit. The ice trail
// and its frost floor each cover the three cells from 0 to 2, and sparks are multiplier x 8 + 13
// per enemy.
TEST_F(AttackResolutionTest, TheIceCharacterGainsChargeAndLeavesFrostOnItsTrail) {
    struct Case {
        int32_t combo;
        double multiplier;
        int enemies;  // in one column
        int32_t charge;
    };
    for (const Case& c : {Case{0, 1.0, 1, 3000}, Case{2, 1.0, 1, 5000}, Case{0, 1.5, 1, 6500},
                          Case{0, 1.5, 2, 9500}, Case{1, 1.0, 3, 8000}}) {
        WorldFixture::SetUp();
        // setCharacterType is used here rather than assigning characterType.
        game().setCharacterType(kCharacterIce);
        player().flags = kEntityLive;
        for (int i = 0; i < c.enemies; ++i)
            Enemy(2, 0);
        Attack(1, c.combo, kAttackPlain, 0, kAttackOwnRow, c.multiplier);
        EXPECT_EQ(player().chargeCounter, c.charge) << c.combo << "/" << c.multiplier << "/" << c.enemies;
        EXPECT_EQ(Particles("ap_dorena_attack_particle").size(), 3u);
        EXPECT_EQ(Particles("ap_frozen_floor_particle").size(), 3u);
        EXPECT_EQ(Particles("ap_bixie_attack_hit_particle").size(),
                  static_cast<size_t>(c.multiplier * 8 + 13) * c.enemies);
    }
}

// With reach 1 and enemies at 2 and 3 the trail covers cells 0 to 3, four cells with reach + 1 = 2
// leaves on each, so 8 leaves.
TEST_F(AttackResolutionTest, TheFlowerCharacterDecoratesItsHitsAndTrails) {
    game().characterType = kCharacterFlower;
    Enemy(2, 0);
    Enemy(3, 0);
    Attack(1, 0, kAttackSpear, 1);
    const auto trail = Particles("ap_bixie_attack_particle");
    EXPECT_EQ(trail.size(), 4u);
    const auto leaves = Particles("ap_bixie_leafy_particle");
    ASSERT_EQ(leaves.size(), 8u) << "reach + 1 leaves on each trail cell";
    for (const Entity* leaf : leaves) {
        EXPECT_EQ(leaf->animWork[2], 0xff8888);
        EXPECT_EQ(leaf->animWork[3], 5);
    }

    // A wide strike to the left on row 1 changes the leaf colour; sparks carry aimed leaves whose
    // animWork[2..7] hold a fixed set of values.
    WorldFixture::SetUp();
    game().characterType = kCharacterFlower;
    player().flags = kEntityLive;
    Enemy(-1, 1);
    resolveAttack(game(), -1, 0, kAttackWide, 0, 1, 0, 1.0);
    int aimed = 0;
    for (const Entity* leaf : Particles("ap_bixie_leafy_particle")) {
        EXPECT_EQ(leaf->animWork[2], 0x88ccff);
        if (leaf->animWork[4] != 1) continue;
        ++aimed;
        const int expected[] = {0x88ccff, 2, 1, 180, 30, 90};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(leaf->animWork[2 + i], expected[i]) << i;
    }
    // Each of the 21 sparks gets two aimed leaves, and each of the 2 trail cells gets one plain
    // leaf, so 42 + 2 = 44.
    EXPECT_EQ(aimed, 42) << "two aimed leaves with each of the 21 sparks";
    EXPECT_EQ(Particles("ap_bixie_leafy_particle").size(), 44u) << "and one plain leaf on each trail cell";

    // With the random source scripted, every slash of a flower Multi+3 strike takes the same
    // offsets.
    WorldFixture::SetUp();
    game().characterType = kCharacterFlower;
    player().flags = kEntityLive;
    Enemy(1, 0);
    RNG_dxlib::GetInstance().ScriptForTesting(23, {5});  // Range(-12, 12) gives -7
    Attack(1, 0, kAttackMulti + 3);
    for (const Entity* slash : Particles("ap_bixie_attack_particle")) {
        EXPECT_DOUBLE_EQ(slash->animWorkReal[0], -7.0);
        EXPECT_DOUBLE_EQ(slash->animWorkReal[1], -3.0);
        EXPECT_EQ(slash->animWork[2], 6);
    }
}

// The simulation world is a copy of the live world; while simulating, the strike changes only that
// copy and produces no sound, unlock or shake.
TEST_F(AttackResolutionTest, OnTheSimulationWorldOnlyTheWorldChanges) {
    game().scenario = 1;
    Entity& liveEnemy = Enemy(1, 0);
    // The copy is made before the second enemy is created, so that enemy exists only in the
    // simulation world, which is the active one once simulating is set.
    game().simWorld = *game().liveWorld;
    game().simulating = 1;
    SoundControl::GetInstance().simulationMute = true;
    player().heldItem.code = StrCode("magnet");
    // The copy's matching enemy is found at the same pool index as the live one.
    Entity& simEnemy = game().simWorld->enemies[&liveEnemy - live().enemies];
    Entity& second = Enemy(1, 0);
    EXPECT_EQ(Attack(1, 7, kAttackPlain, 0, kAttackOwnRow, 2.0), 2);
    SoundControl::GetInstance().simulationMute = false;
    EXPECT_LT(simEnemy.hp, 100);
    EXPECT_LT(second.hp, 100);
    EXPECT_EQ(liveEnemy.hp, 100);
    EXPECT_NE(findItemByMovement(0), nullptr) << "the drop lands in the simulation world";
    EXPECT_TRUE(Sounds().empty());
    EXPECT_TRUE(Unlocks().empty());
    EXPECT_EQ(game().screenShake, 0.0);
    // Switching back to the live world hides the drop, which exists only in the simulation world.
    game().simulating = 0;
    EXPECT_EQ(findItemByMovement(0), nullptr);
}

// A finished player strikes nothing: it returns 0 and leaves the enemy unflagged.
TEST_F(AttackResolutionTest, AFinishedPlayerDoesNotAttack) {
    player().flags |= kEntityFinished;
    Entity& e = Enemy(1, 0);
    EXPECT_EQ(Attack(1, 0, kAttackPlain), 0);
    EXPECT_EQ(e.hp, 100);
    EXPECT_EQ(e.flags & kEntityAttacked, 0u);
}

// A full turn moves the player right onto x = 1 and strikes the enemy at x = 2 once. The graze
// preview strikes only its own copy, so the live enemy loses just 10. The turn then records attack
// side 1 and combo 1.
TEST_F(AttackResolutionTest, AResolvedTurnStrikesTheEnemyAheadOnceOnTheLiveWorld) {
    registerCommonPatterns();
    // The turn limit is raised so that ending the turn cannot end the run.
    game().turnLimit = 0x7FFFFFFF;
    Entity& p = player();
    p.movementKey = StrCode("mp_player");
    p.hp = p.maxHp = 10000;
    Entity& e = Enemy(2, 0);
    p.inputBits = kInputRight;
    game().resolveTurn(game().currentTurn + 1, 1, false);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(e.hp, 90) << "the graze preview strikes only its own copy";
    EXPECT_EQ(e.knockRight, 1);
    EXPECT_EQ(p.moveWork[kPlayerAttackSide], 1);
    EXPECT_EQ(p.moveWork[kPlayerCombo], 1);
    EXPECT_EQ(SoundsOf(kAttackSoundA).size(), 1u);
}

}  // namespace
