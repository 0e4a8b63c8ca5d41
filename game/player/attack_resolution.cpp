/*
 * Resolves one player attack along a single row. resolveAttack builds a Strike from its arguments
 * and the player's state. walkPath then scans columns outward from the player's column in the
 * attack's direction, and strikeColumn damages each live, unguarded enemy standing on the row at
 * that column, passing the hit to linked partners first. The PathResult gathered on the way drives
 * the effects that run only when something was hit: layered sounds, a combo [P] drop, screen
 * shake, ice charge, the slash trail and the crowded-column extras. Shake and achievement unlocks
 * are skipped while the game control is simulating.
 */
#include "game/player/attack_resolution.h"

#include <algorithm>
#include <cmath>

#include "engine/base/random_generators.h"
#include "engine/media/achievement_registry.h"
#include "engine/media/sound_control.h"
#include "game/player/ice_character.h"
#include "game/player/random_drops.h"
#include "game/world/looks/damage_number.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"

namespace {

// The item timer cuts damage only after the first turns of a section.
constexpr int32_t kItemTimerGraceTurns = 8;
// Example: 20 damage under the item timer on turn 9 becomes round(15.0) = 15; on turn 8 or earlier
// it stays 20.
constexpr double kItemTimerDamageFactor = 0.75;
// The graze share: graze points / 10 times this, and the cap of the share
// as a multiple of the attack level.
constexpr double kGrazeShareFactor = 0.125;
constexpr double kIceGrazeShareFactor = 0.1;
// At attack level 2 the share is capped at 18, so 2000 graze points (share 25) still add only 18.
constexpr int32_t kGrazeShareCapPerLevel = 9;

// Shake of any hit, of a strong hit and of a strong multi-hit.
constexpr double kHitShake = 5.0;
constexpr double kStrongShake = 12.5;
// raiseShake only ever raises the shake, so when several of these apply in one attack the largest
// one wins.
constexpr double kHeavyShake = 22.5;

// The flower character's spear unlocks its achievement at this many target
// columns.
constexpr int32_t kSpearAchievementColumns = 4;

// The combo from which the scenario-1 achievement is unlocked, and the
// smallest odd combo that drops a [P].
constexpr int32_t kComboAchievement = 7;
// Combos 3, 5, 7, 9 and so on drop a [P]; even combos and combos below 3 never do.
constexpr int32_t kComboDropFrom = 3;

// Leaves of the wide attack's hits: colour, size step, aimed, spread, speed step.
constexpr int32_t kWideLeafColour = 0x88ccff;
constexpr int32_t kSpearLeafColour = 0xff8888;
constexpr int32_t kSpearLeafSizeStep = 5;

// The flower character's multi trail: its row offset range and its thickness.
constexpr int kMultiTrailOffsetMin = -12;
constexpr int kMultiTrailOffsetMax = 12;
constexpr double kMultiTrailThickness = -3.0;

// One sound-effect layer: its key plus the volume and rate passed to PlaySE.
struct Sound {
    StringCode key;
    double volume;
    double rate;
};

// The layered hit by the combo before the attack; combo 7 adds D in front.
// clang-format off
constexpr Sound kHitCombo0[] = {{kAttackSoundA, 1.0, 0.6}};
constexpr Sound kHitCombo1[] = {{kAttackSoundA, 1.0, 0.6}, {kAttackSoundA, 0.8, 0.7}, {kAttackSoundB, 0.8, 1.7}};
constexpr Sound kHitCombo2[] = {
    {kAttackSoundA, 1.0, 0.6}, {kAttackSoundA, 0.8, 0.9}, {kAttackSoundB, 0.8, 1.0}, {kAttackSoundC, 0.8, 1.7}};
constexpr Sound kHitCombo3[] = {
    {kAttackSoundA, 1.0, 0.6}, {kAttackSoundA, 0.8, 1.0}, {kAttackSoundB, 0.8, 1.7}, {kAttackSoundC, 0.8, 1.0}};
constexpr Sound kHitCombo4Up[] = {{kAttackSoundA, 1.0, 0.6},
                                  {kAttackSoundA, 0.8, 1.0},
                                  {kAttackSoundB, 0.8, 1.7},
                                  {kAttackSoundC, 0.8, 1.0},
                                  {kAttackSoundE, 0.75, 1.6}};
// Played ahead of the combo-4-and-up layers at exactly combo 7 only, not above it.
constexpr Sound kComboSevenAccent = {kAttackSoundD, 0.6, 1.4};
// The extra layers of a hit above x1.0.
constexpr Sound kStrongHit[] = {{kAttackSoundE, 0.6, 1.6}, {kAttackSoundB, 0.8, 1.7}, {kAttackSoundC, 1.0, 1.3}};
// clang-format on

// No per-frame limit for a sound.
constexpr int kNoLimit = -1;

GameControl& game() {
    return GameControl::GetInstance();
}

// Plays with no per-frame limit and forwards the delay unchanged, so the strikes of a multi attack
// stagger their sounds.
void play(const Sound& s, int delay) {
    SoundControl::GetInstance().PlaySE(s.key, s.volume, s.rate, kNoLimit, delay);
}

template <size_t N>
void playAll(const Sound (&sounds)[N], int delay) {
    for (const Sound& s : sounds)
        play(s, delay);
}

// Keeps the larger of the current shake and atLeast, so calls made in any order leave the biggest
// value.
void raiseShake(double atLeast) {
    GameControl& g = game();
    if (!g.simulating) g.screenShake = std::max(g.screenShake, atLeast);
}

void unlock(const char* achievement) {
    if (!game().simulating) AchievementRegistry::GetInstance().Unlock(StrCode(achievement), 0);
}

// Odd kinds count as charged. kAttackSpear (3) and kAttackWide (5) are charged and kAttackPlain
// (0) is not; every multi strike is clamped to kAttackMulti (4096), which is even, so it is never
// charged.
bool isCharged(int32_t kind) {
    return kind % 2 != 0;
}

Entity* particleOn(const char* key, int32_t x, int32_t y) {
    Entity* e = createParticle(StrCode(key));
    e->x = e->prevX = x;
    e->y = e->prevY = y;
    return e;
}

// What one call carries through its path.
struct Strike {
    int32_t direction;
    int32_t combo;
    int32_t kind;  // the effective kind: multi strikes are kAttackMulti
    int32_t row;
    int32_t damage;
    // The multiplier given to resolveAttack; above 1.0 it adds the strong-hit layers, and at any
    // value it scales the hit particle count.
    double multiplier;
    // The player's row at attack time, compared with each target's row to count own-row and
    // off-row hits.
    int32_t playerRow;
    int32_t delay;  // frames the sounds wait (multi strike i: 2 i)
};

// What the path found.
struct PathResult {
    int32_t hits = 0;
    // The most targets hit on any single column; 2 or more triggers the crowded-column effects and
    // extra ice charge.
    int32_t largestColumnHits = 0;
    // Set on the first hit only; the combo [P] drops here.
    int32_t firstHitColumn = 0;
    bool reversedDrop = false;
    int32_t endColumn = 0;
};

// The hit passes to the linked partners before the target takes it.
void hitLinkedPartners(World& w, const Entity& target, const Strike& s) {
    // Every live partner carrying the linked flag in the target's linkGroup, other than the target
    // itself, takes the hit; a partner with guard turns spends one instead. Damage is max(combo,
    // damage - defence) capped at the partner's hp: damage 10, defence 4, combo 2 and hp 3 give 3.
    // Partners get no damage number and no attackDamageTaken.
    for (Entity& partner : w.enemies) {
        if (&partner == &target || !partner.isLive() || !(partner.flags & kEntityLinkedDamage) ||
            partner.linkGroup != target.linkGroup)
            continue;
        if (partner.guardTurns > 0) {
            --partner.guardTurns;
            continue;
        }
        const int32_t d =
            std::min(std::max(partner.hp, 0), std::max(s.combo, std::max(0, s.damage) - partner.defence));
        partner.hp -= d;
        if (isCharged(s.kind)) partner.chargeDamageTaken += d;
    }
}

// The damage the target takes (0 when a guard turn absorbs it).
int32_t dealDamage(Entity& target, const Strike& s, int32_t column) {
    // A guard turn absorbs the whole hit and plays the clink at a random high rate, limited to 1
    // per frame; the caller still records it as a hit with 0 damage.
    if (target.guardTurns > 0) {
        --target.guardTurns;
        const double rate = RNG_dxlib::GetInstance().DoubleRange(3.5, 3.8);
        SoundControl::GetInstance().PlaySE(kAttackSoundD, 0.8, rate, 1, 0);
        return 0;
    }
    // The combo acts as a floor: damage 10 against defence 12 at combo 3 still deals 3. The
    // returned value is not capped, but hp only drops to 0: d = 8 against hp 5 leaves hp 0 and
    // returns 8.
    const int32_t d = std::max(s.combo, std::max(0, s.damage) - target.defence);
    if (damageNumberSetting() & kDamageNumberEnemy)
        createDamageNumber(column, s.row, d, kDamageNumberKindEnemy);
    target.hp -= std::min(d, std::max(target.hp, 0));
    return d;
}

void recordHit(Entity& target, const Strike& s, int32_t d) {
    // The struck row differs from the player's row only when resolveAttack got an explicit row,
    // and only then do hits count as off-row.
    if (target.y == s.playerRow)
        ++target.ownRowHits;
    else
        ++target.offRowHits;
    if (isCharged(s.kind)) target.chargeDamageTaken += d;
    target.attackDamageTaken += d;
    if (s.direction == 1)
        target.knockRight = 1;
    else
        target.knockLeft = 1;
}

void makeHitParticles(const Strike& s, int32_t column) {
    // The spark count grows with the multiplier: x1.0 gives 21 and x1.5 gives 25. The first
    // character has its own spark and every other character uses the flower one. A wide attack
    // adds two leaves per spark, which is 42 at x1.0.
    const int n = static_cast<int>(s.multiplier * 8 + 13);
    const char* spark = game().characterType == kCharacterFirst ? "ap_velna_attack_hit_particle"
                                                                : "ap_bixie_attack_hit_particle";
    for (int i = 0; i < n; ++i) {
        particleOn(spark, column, s.row);
        if (s.kind != kAttackWide) continue;
        for (int leaf = 0; leaf < 2; ++leaf) {
            int32_t* ai = particleOn("ap_bixie_leafy_particle", column, s.row)->animWork;
            ai[2] = kWideLeafColour;
            ai[3] = 2;                           // size step
            ai[4] = 1;                           // aimed
            ai[5] = s.direction == 1 ? 0 : 180;  // direction in degrees
            ai[6] = 30;                          // spread in degrees
            ai[7] = 90;                          // speed step
        }
    }
}

// Strikes the targets standing on one column; returns the hits there and
// whether the column held a target at all.
int32_t strikeColumn(World& w, const Strike& s, int32_t column, PathResult& path, bool& hadTarget) {
    int32_t columnHits = 0;
    for (Entity& e : w.enemies) {
        if (!e.isLive() || e.isDying() || (e.flags & kEntityGuarded) || e.x != column || e.y != s.row)
            continue;
        // This is set before the multi check below. A target already beaten by an earlier strike
        // still marks the column as occupied for walkPath, and still passes the hit on to its
        // linked partners.
        hadTarget = true;
        e.flags |= kEntityAttacked;
        if (e.flags & kEntityLinkedDamage) hitLinkedPartners(w, e, s);
        // A multi strike passes over what an earlier strike has beaten.
        if (s.kind == kAttackMulti && e.hp < 1) continue;
        recordHit(e, s, dealDamage(e, s, column));
        makeHitParticles(s, column);
        if (path.hits == 0) path.firstHitColumn = column;
        ++columnHits;
        ++path.hits;
        // One reversed target is enough to make the combo [P] drop reversed.
        if (e.flags & kEntityReversed) path.reversedDrop = true;
    }
    return columnHits;
}

// The scan starts on the player's own column. Only columns that held a target use up reach + 1.
// Example: player at 1, direction 1, reach 1 and enemies at 3 and 5 end the scan on column 5. If
// too few targets are found, the scan stops after kAttackMaxColumns columns with endColumn one
// step past the last column scanned.
PathResult walkPath(const Strike& s, int32_t startColumn, int32_t reach) {
    World& w = game().activeWorld();
    PathResult path;
    int32_t column = startColumn;
    int32_t columnsFound = 0;
    int32_t remaining = reach + 1;
    for (int n = 0; n < kAttackMaxColumns; ++n) {
        bool hadTarget = false;
        path.largestColumnHits =
            std::max(path.largestColumnHits, strikeColumn(w, s, column, path, hadTarget));
        if (hadTarget) {
            ++columnsFound;
            --remaining;
        }
        // This is checked after every column, so any attack by the flower character that finds 4
        // occupied columns unlocks it, whatever its kind.
        if (columnsFound >= kSpearAchievementColumns && game().characterType == kCharacterFlower)
            unlock("sc2-spearattack");
        if (remaining <= 0) break;
        column += s.direction;
    }
    path.endColumn = column;
    return path;
}

void playHitSounds(int32_t combo, int delay) {
    // A combo of 0 or less plays one layer, combos 1 to 3 have their own tables, and 4 and up play
    // five layers.
    if (combo <= 0)
        playAll(kHitCombo0, delay);
    else if (combo == 1)
        playAll(kHitCombo1, delay);
    else if (combo == 2)
        playAll(kHitCombo2, delay);
    else if (combo == 3)
        playAll(kHitCombo3, delay);
    else {
        if (combo == kComboAchievement) play(kComboSevenAccent, delay);
        playAll(kHitCombo4Up, delay);
    }
    if (combo >= kComboAchievement && game().scenario == 1) unlock("sc1-attack-combo-8");
}

// Long odd combos drop a [P] on the first column hit, from the World's
// scratch entity standing there.
void dropComboPower(World& w, const Strike& s, const PathResult& path) {
    const Entity& p = w.player;
    const bool collects = p.heldItem.code == StrCode("magnet") || game().characterType == kCharacterFlower;
    if (!collects || s.combo < kComboDropFrom || s.combo % 2 == 0) return;
    // The World's spare entity becomes the drop's owner at the first hit column and struck row.
    // Its reversed flag is set only for this drop and cleared afterwards.
    Entity& owner = w.spare;
    owner.x = owner.prevX = path.firstHitColumn;
    owner.y = owner.prevY = s.row;
    if (path.reversedDrop) owner.flags |= kEntityReversed;
    dropPickup(&owner, 1, kSmallPickupPower);
    owner.flags &= ~kEntityReversed;
}

void gainIceCharge(Entity& p, const Strike& s, const PathResult& path) {
    if (game().characterType != kCharacterIce) return;
    // Example: combo 2, multiplier 1.5 and three hits on one column give 5 + 3.5 + 4 = 12.5
    // charge; one hit at combo 0 and x1.0 gives 3.
    double amount = s.combo + 3;
    if (s.multiplier > 1.0) amount += 3.5;
    if (path.largestColumnHits >= 2) amount += 1 + path.largestColumnHits;
    addIceCharge(&p, false, amount);
}

void makeTrailCell(const Strike& s, int32_t reach, int32_t column, int32_t side, double rowOffset) {
    switch (game().characterType) {
        case kCharacterFirst:
            particleOn("ap_velna_attack_particle", column, s.row)->animWork[0] = side;
            break;
        case kCharacterFlower: {
            Entity* slash = particleOn("ap_bixie_attack_particle", column, s.row);
            slash->animWork[0] = side;
            if (s.kind == kAttackMulti) {
                slash->animWorkReal[0] = rowOffset;
                slash->animWorkReal[1] = kMultiTrailThickness;
                slash->animWork[2] = s.delay;
            }
            // Each cell gets reach + 1 leaves, tinted for spear and wide attacks and left
            // untouched for other kinds.
            for (int i = 0; i < reach + 1; ++i) {
                Entity* leaf = particleOn("ap_bixie_leafy_particle", column, s.row);
                if (s.kind == kAttackSpear) {
                    leaf->animWork[2] = kSpearLeafColour;
                    leaf->animWork[3] = kSpearLeafSizeStep;
                } else if (s.kind == kAttackWide) {
                    leaf->animWork[2] = kWideLeafColour;
                }
            }
            break;
        }
        // Every character other than the first and the flower draws this slash plus a frozen floor
        // particle on each cell.
        default:
            particleOn("ap_dorena_attack_particle", column, s.row)->animWork[0] = side;
            particleOn("ap_frozen_floor_particle", column, s.row);
            break;
    }
}

// The slash from the player's column to where the path ended.
void makeTrail(const Strike& s, int32_t reach, int32_t fromColumn, int32_t toColumn) {
    // An attack whose path ended on the player's own column draws no trail.
    if (toColumn == fromColumn) return;
    double rowOffset = 0.0;
    // One random offset per strike, shared by all of its cells, so each strike of a multi attack
    // lies on its own line.
    if (game().characterType == kCharacterFlower && s.kind == kAttackMulti)
        rowOffset = RNG_dxlib::GetInstance().Range(kMultiTrailOffsetMin, kMultiTrailOffsetMax);
    const int32_t left = std::min(fromColumn, toColumn);
    const int32_t right = std::max(fromColumn, toColumn);
    for (int32_t column = left; column <= right; ++column) {
        // The right end gets side 1 and the left end -1 whatever the direction; the cells between
        // get 0.
        const int32_t side = column == right ? 1 : column == left ? -1 : 0;
        makeTrailCell(s, reach, column, side, rowOffset);
    }
}

void crowdedColumnEffects(const Strike& s, const PathResult& path) {
    // The heavy layer and its shake also need a multiplier above 1.0.
    if (path.largestColumnHits < 2) return;
    SoundControl& sound = SoundControl::GetInstance();
    sound.PlaySE(kAttackSoundD, 0.6, RNG_dxlib::GetInstance().DoubleRange(1.7, 2.5), kNoLimit, 0);
    raiseShake(kStrongShake);
    if (s.multiplier <= 1.0) return;
    sound.PlaySE(kAttackSoundF, 0.9, 1.06, kNoLimit, 0);
    raiseShake(kHeavyShake);
}

}  // namespace

// Example: 200 graze points give round(2.5) = 3, or round(2.0) = 2 for the ice character.
int32_t attackGrazeShare(const GameControl& game, const Entity& player) {
    const double factor = game.characterType == kCharacterIce ? kIceGrazeShareFactor : kGrazeShareFactor;
    return std::max(0, static_cast<int32_t>(std::round(player.grazePoints / 10.0 * factor)));
}

// Example: attack level 2 and 400 graze points give a share of 5, under the cap of 18. With combo
// 3 and extra level 0 the base is 10; x1.5 gives 15, and after turn 8 the item timer makes it
// round(11.25) = 11. Both casts truncate toward zero before the next step.
int32_t attackDamage(const GameControl& game, const Entity& player, int32_t combo, int32_t extraLevel,
                     double multiplier) {
    const int32_t share =
        std::min(kGrazeShareCapPerLevel * player.attackLevel, attackGrazeShare(game, player));
    const int32_t base = player.attackLevel + share + combo + extraLevel;
    int32_t damage = static_cast<int32_t>(base * multiplier);
    damage = static_cast<int32_t>(damage * player.attackMultiplier);
    if (player.itemTimer > 0 && game.currentTurn > kItemTimerGraceTurns)
        damage = static_cast<int32_t>(std::round(damage * kItemTimerDamageFactor));
    return damage;
}

int32_t resolveAttack(GameControl& g, int32_t direction, int32_t combo, int32_t kind, int32_t reach, int32_t row,
                      int32_t extraLevel, double multiplier) {
    World& w = g.activeWorld();
    Entity& p = w.player;
    if (p.flags & kEntityFinished) return 0;
    // Taken from the raw kind before the clamp below, which erases the strike index.
    const bool multi = kind >= kAttackMulti;
    Strike s{};
    s.direction = direction;
    s.combo = combo;
    // Every multi strike becomes plain kAttackMulti, so kind tests and isCharged treat them alike;
    // strike i keeps only its delay of 2 i frames.
    s.kind = std::min(kind, static_cast<int32_t>(kAttackMulti));
    s.row = row == kAttackOwnRow ? p.y : row;
    s.damage = attackDamage(g, p, combo, extraLevel, multiplier);
    s.multiplier = multiplier;
    s.playerRow = p.y;
    s.delay = multi ? 2 * (kind - kAttackMulti) : 0;

    // Nothing after this runs when the path hit nobody; a guard-absorbed hit still counts as a
    // hit.
    const PathResult path = walkPath(s, p.x, reach);
    if (path.hits == 0) return 0;
    playHitSounds(combo, s.delay);
    dropComboPower(w, s, path);
    raiseShake(kHitShake);
    if (multiplier > 1.0) {
        playAll(kStrongHit, s.delay);
        raiseShake(kStrongShake);
    }
    gainIceCharge(p, s, path);
    makeTrail(s, reach, p.x, path.endColumn);
    crowdedColumnEffects(s, path);
    return path.hits;
}
