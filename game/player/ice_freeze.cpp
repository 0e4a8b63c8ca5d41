/*
 * Runs the ice character's freeze over the active world's projectiles and enemies. propagateFreeze
 * builds a FreezeGrid from every live frozen projectile's kind, freezes the enemy bullets standing
 * on marked cells, and plays a crack sound layered by how many froze. A detonator entity counts
 * calls in its work fields. Once past its delay, it primes the four-way and eight-way frozen
 * bullets, and on its next call it frees itself and runs detonateFreeze. The detonation weighs the
 * primed bullets into DetonationTables, thaws or consumes them, damages nearby enemies, heals the
 * player, breaks the ice blocks, shakes the screen and grants ice points.
 */
#include "game/player/ice_freeze.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/media/draw_field.h"
#include "engine/media/sound_control.h"
#include "game/player/ice_character.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/damage_number.h"
#include "game/world/looks/look_helpers.h"
#include "game/world/looks/pattern_registry.h"

namespace {

// ---- sounds ----

constexpr StringCode kFreezeCrackSound = StrCode("ice-freeze-crack");
// shatter plays one entry picked by rng.Range(0, 2) for small detonations, both entries in random
// order for medium ones, and a fixed three-play sequence for large ones.
constexpr StringCode kShatterSounds[2] = {StrCode("ice-shatter-1"), StrCode("ice-shatter-2")};
constexpr StringCode kGuardSound = StrCode("guard-clink");

// Passed straight to PlaySE as its volume and playback rate.
struct SoundStep {
    double volume;
    double rate;
};

// The freeze-crack layers by the number of bullets one propagation froze.
struct CrackRow {
    int fromCount;
    SoundStep layers[3];
    int layerCount;
};
constexpr CrackRow kCrackRows[] = {
    {8, {{0.5, 1.4}, {0.5, 1.7}, {0.5, 2.0}}, 3},
    {4, {{0.6, 1.5}, {0.6, 1.7}, {}}, 2},
    {1, {{0.66, 1.6}, {}, {}}, 1},
};

// ---- the detonator's work fields ----

constexpr int kDelaySlot = 0;
// Indices into the detonator's moveWork: slot 0 is the delay, slot 1 is the calls counted so far,
// and slot 2 is the damage handed to detonateFreeze.
constexpr int kCountSlot = 1;
constexpr int kDamageSlot = 2;

// ---- the detonation ----

// Weights added around each frozen cell.
constexpr int kOwnCellWeight = 3;
// One frozen bullet spreads 3 + 4×2 + 4×1 = 15 weight over its 3×3 block. An enemy on a frozen
// cell with one more frozen bullet beside it gets weight 3 + 2 = 5, which gives multiplier 4.1.
constexpr int kSideWeight = 2;
constexpr int kDiagonalWeight = 1;

// Damage multiplier by weight 0 .. 20; heavier weights use the last.
constexpr double kMultipliers[] = {
    2.0, 2.5, 3.0, 3.4, 3.8, 4.1, 4.4, 4.7, 5.0, 5.2, 5.4,  // 0 .. 10
    5.6, 5.8, 6.0, 6.2, 6.3, 6.5, 6.6, 6.7, 6.9, 7.0,       // 11 .. 20
};

// The heal is three thousandths of HP per point of damage dealt.
constexpr int kHealPerDamage = 3;
// The break counter of an ice block.
constexpr int kBreakCounterSlot = 15;

// Shatter sound and screen shake by the number of distinct frozen cells.
constexpr int kMediumShatterFrom = 10;
// shatter treats fewer than 10 distinct cells as small, 10 to 24 as medium, and 25 or more as
// large.
constexpr int kLargeShatterFrom = 25;
constexpr double kSmallShake = 15.0;
constexpr double kMediumShake = 20.0;
constexpr double kLargeShake = 27.0;

// Ice points for a kill count: the multiplier K of kills x K.
constexpr int kKillPoints[] = {10, 10, 12, 14, 16, 18, 20};  // 0, 1, .. 6 or more kills

// Work fields of a thawing bullet.
constexpr int kThawSetupSlots[][2] = {{0, -1}, {1, 0}, {3, 4}, {7, 4}};

// ---- the debug view ----

constexpr StringCode kDebugDigits = StrCode("ice-debug-digits");
// Weight and count digits above 22 are both drawn as 22.
constexpr int kDebugWeightCap = 22;
// This inclusive range lies inside the freeze window (columns -24..23, rows -5..5), so the debug
// hook can index frozenCount directly without a window check.
constexpr int kDebugColumnMin = -5, kDebugColumnMax = 20;
constexpr int kDebugRowMin = -3, kDebugRowMax = 3;
constexpr int kDebugPriority = 20;
constexpr int kDebugCountOffset = 15;   // px right and down of the weight
// The weight divided by this value is the blend factor, so weight 10 is drawn halfway from white
// to red and weight 20 or more fully red.
constexpr double kDebugRedWeight = 20.0;  // the weight drawn fully red
constexpr double kDebugRedCount = 4.0;    // the count drawn fully red

GameControl& game() { return GameControl::GetInstance(); }

void playSE(StringCode key, double volume, double rate) {
    SoundControl::GetInstance().PlaySE(key, volume, rate, -1, 0);
}

// Turns a world column into an array index (-24 → 0, 23 → 47). Callers check inFreezeWindow first.
int gridColumn(int x) { return x - kFreezeColumnMin; }
int gridRow(int y) { return y - kFreezeRowMin; }

// Marks the cells a frozen projectile covers with its kind.
void markAround(FreezeGrid& grid, const Entity& e, FreezeKind kind) {
    // Every mark goes through markFreezeCell, so where marks overlap the strongest kind survives
    // whatever order the projectiles come in.
    switch (kind) {
        case FreezeKind::Stop:
            markFreezeCell(grid, e.x, e.y, kind);
            break;
        case FreezeKind::FourWay:
            markFreezeCell(grid, e.x - 1, e.y, kind);
            markFreezeCell(grid, e.x + 1, e.y, kind);
            markFreezeCell(grid, e.x, e.y, kind);
            markFreezeCell(grid, e.x, e.y - 1, kind);
            markFreezeCell(grid, e.x, e.y + 1, kind);
            break;
        case FreezeKind::EightWay:
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) markFreezeCell(grid, e.x + dx, e.y + dy, kind);
            break;
        case FreezeKind::None:
            break;
    }
}

// An enemy bullet that may freeze: not an ice object, started, colliding and harmful.
bool mayFreeze(const Entity& e) {
    // The None check keeps already-frozen bullets from being caught again, so propagateFreeze
    // counts only newly frozen ones.
    constexpr uint64_t kExempt = kIceObject | kEntityLateProjectile | kEntityNoCollision | kEntityNotConsumed;
    return e.isLive() && frozenKindOfKey(e.movementKey) == FreezeKind::None && (e.flags & kExempt) == 0;
}

// The bullet takes the kind of its cell and, unless it may not move this
// turn, its new (inert) movement at once, as turn resolution would run it.
void freezeBullet(Entity& e, FreezeKind kind) {
    e.movementKey = frozenKeyOfKind(kind);
    if (!(e.flags & kEntityFrozen)) {
        if (e.hp < 1 && !(e.flags & kEntityNoDeath)) killEntity(&e, true);
        e.pose = PatternRegistry::GetInstance().callMovement(&e, e.movementKey);
    }
    // breakIceBlocks later finds this block by kIceBlockLook. The three frost particles are
    // created at the same spot.
    Entity* block = createParticle(kIceBlockLook);
    block->x = block->prevX = e.x;
    block->y = block->prevY = e.y;
    block->animWorkReal[0] = 0.0;
    for (int i = 0; i < 3; ++i) {
        Entity* frost = createParticle(StrCode("ap_frozen_floor_particle"));
        frost->x = frost->prevX = e.x;
        frost->y = frost->prevY = e.y;
    }
}

void playCrack(int frozen) {
    for (const CrackRow& row : kCrackRows) {
        if (frozen < row.fromCount) continue;
        for (int i = 0; i < row.layerCount; ++i) playSE(kFreezeCrackSound, row.layers[i].volume, row.layers[i].rate);
        return;
    }
}

// The weights of a detonation and the distinct frozen cells counted.
struct DetonationTables {
    // Indexed [column][row] like FreezeGrid, and zeroed anew for each detonation or debug draw.
    int32_t weight[kFreezeColumns][kFreezeRows]{};
    bool seen[kFreezeColumns][kFreezeRows]{};
    int32_t frozenCount[kFreezeColumns][kFreezeRows]{};  // projectiles per cell (debug view)
    // Counts window cells holding at least one frozen bullet. This feeds both shatter and
    // cellPoints.
    int distinctCells = 0;

    // Returns 0 outside the window, so damageEnemies skips enemies standing there.
    int32_t weightAt(int x, int y) const {
        return inFreezeWindow(x, y) ? weight[gridColumn(x)][gridRow(y)] : 0;
    }
    void addWeight(int x, int y, int32_t w) {
        if (inFreezeWindow(x, y)) weight[gridColumn(x)][gridRow(y)] += w;
    }
    // Counts the projectile's cell and weighs the cells around it.
    void addFrozen(const Entity& e) {
        // Only a bullet inside the window is counted, but its neighbours are still weighed. A
        // bullet at column 24 still adds 2 to column 23 on its own row, and addWeight drops the
        // cells outside.
        if (inFreezeWindow(e.x, e.y)) {
            bool& s = seen[gridColumn(e.x)][gridRow(e.y)];
            if (!s) {
                s = true;
                ++distinctCells;
            }
            ++frozenCount[gridColumn(e.x)][gridRow(e.y)];
        }
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                // Own cell 3, orthogonal neighbours 2, diagonal neighbours 1.
                const int w = dx == 0 && dy == 0 ? kOwnCellWeight : (dx == 0 || dy == 0) ? kSideWeight : kDiagonalWeight;
                addWeight(e.x + dx, e.y + dy, w);
            }
        }
    }
};

void thaw(Entity& e) {
    e.flags &= ~(kIceObject | kThawsAtDetonation | kEntityGrazed);
    e.flags |= kEntityNoCollision;
    e.attackLevel = 1;
    e.movementKey = kThawingBulletKey;
    std::fill(std::begin(e.moveWork), std::end(e.moveWork), 0);
    std::fill(std::begin(e.moveWorkReal), std::end(e.moveWorkReal), 0.0);
    // Each pair is an index and a value written after the zeroing: moveWork[0] = -1, [1] = 0, [3]
    // = 4, [7] = 4.
    for (const auto& slot : kThawSetupSlots) e.moveWork[slot[0]] = slot[1];
}

// Weighs every bullet about to detonate; each then thaws or is consumed.
void weighAndSpendFrozen(World& w, DetonationTables& tables) {
    for (Entity& e : w.projectiles) {
        // Only primed bullets are weighed. Stop-kind freezes are never primed, so they add no
        // weight and stay on the field.
        if (!e.isLive() || e.movementKey != kFrozenPreDetonationKey) continue;
        tables.addFrozen(e);
        if (e.flags & kThawsAtDetonation) {
            thaw(e);
        } else {
            e.flags |= kEntityConsumed;
        }
    }
}

struct DamageTotals {
    // Summed in 64 bits because many enemies can add to it, then clamped to INT32_MAX before
    // healing.
    int64_t dealt3x = 0;  // thousandths of HP the player regains
    int kills = 0;
};

// One enemy's share of the detonation.
void damageEnemy(Entity& enemy, int weight, int32_t damage, Entity& player, DamageTotals& totals) {
    // Example: weight 5 and damage 100 give 4.1 × (100 + 2.5) = 420.25, which rounds up to 421.
    const double raw = std::ceil(freezeMultiplier(weight) * (damage + weight * 0.5));
    int dealt = 0;
    // A guarded enemy loses one guard turn and takes nothing. Its dealt stays 0, but the ice
    // points and the kill check below still run.
    if (enemy.guardTurns > 0) {
        playSE(kGuardSound, 0.8, RNG_dxlib::GetInstance().DoubleRange(3.5, 3.8));
        --enemy.guardTurns;
    } else {
        // Defence is taken off the raw value, but the result never falls below the weight. With
        // 421 raw and 500 defence, a weight-5 enemy still takes 5.
        const double past = std::max(std::max(raw, 0.0) - enemy.defence, static_cast<double>(weight));
        const int v = static_cast<int>(std::min(past, 2.0e9));
        if (damageNumberSetting() & kDamageNumberEnemy) {
            createDamageNumber(enemy.x, enemy.y, v, kDamageNumberKindEnemy);
        }
        // Dealt is capped at the enemy's remaining HP, so overkill adds nothing to the heal.
        dealt = std::min(v, enemy.hp);
        enemy.hp -= dealt;
    }
    totals.dealt3x += int64_t{kHealPerDamage} * dealt;
    // Weight 1 gives 3 points and weight 5 gives floor(5.0) = 5.
    addIcePoints(&player, static_cast<int>(std::floor(weight * 0.5 + 2.5)));
    // Only an enemy whose prevHp was above zero and whose hp is now at or below zero counts as a
    // kill.
    if (enemy.prevHp > 0 && enemy.hp <= 0) ++totals.kills;
}

DamageTotals damageEnemies(World& w, const DetonationTables& tables, int32_t damage) {
    DamageTotals totals;
    // These flags skip an enemy outright, unlike guardTurns, which absorbs one hit.
    constexpr uint64_t kSpared = kEntityDying | kEntityFinished | kEntityGuarded;
    for (Entity& enemy : w.enemies) {
        if (!enemy.isLive() || (enemy.flags & kSpared)) continue;
        const int weight = tables.weightAt(enemy.x, enemy.y);
        if (weight <= 0) continue;
        damageEnemy(enemy, weight, damage, w.player, totals);
    }
    return totals;
}

void breakIceBlocks(World& w) {
    ParticleCreationRun run;  // the shards only fill the pool
    for (Entity& e : w.particles) {
        if (!e.isLive() || e.animationKey != kIceBlockLook) continue;
        // Each live ice block gets its break counter set to 1 and a broken-ice particle at its
        // position.
        e.animWork[kBreakCounterSlot] = 1;
        Entity* shards = createParticle(kBrokenIceLook);
        shards->x = shards->prevX = e.x;
        shards->y = shards->prevY = e.y;
    }
}

// The shake of a detonation would shake the real screen from the preview.
void raiseShake(double atLeast) {
    GameControl& g = game();
    // Only ever raises the shake, never lowers it, and does nothing while simulating.
    if (!g.simulating) g.screenShake = std::max(g.screenShake, atLeast);
}

void shatter(int cells) {
    RNG_dxlib& rng = RNG_dxlib::GetInstance();
    if (cells < kMediumShatterFrom) {
        playSE(kShatterSounds[rng.Range(0, 2)], 1.0, 1.2);
        raiseShake(kSmallShake);
    } else if (cells < kLargeShatterFrom) {
        const int first = rng.Range(0, 2);
        playSE(kShatterSounds[first], 0.8, 1.0);
        playSE(kShatterSounds[1 - first], 1.0, 1.2);
        raiseShake(kMediumShake);
    } else {
        playSE(kShatterSounds[0], 1.0, 1.2);
        playSE(kShatterSounds[1], 1.0, 1.0);
        playSE(kShatterSounds[0], 1.0, 0.9);
        raiseShake(kLargeShake);
    }
}

int cellPoints(int cells) {
    // Below 10 cells the bonus is 1.0. At 55 cells it is 0.5 × 1.5 + 1 = 1.75, which gives 96
    // after truncation. At 100 cells or more it is 2.5, so 100 cells give 250.
    const double bonus = std::clamp((cells - 10) / 90.0, 0.0, 1.0) * 1.5 + 1.0;
    return static_cast<int>(bonus * cells);
}

int killPoints(int kills) {
    const int last = static_cast<int>(std::size(kKillPoints)) - 1;
    // 0 kills give 0, 1 kill gives 10, 3 kills give 3 × 14 = 42, and 8 kills use the last entry: 8
    // × 20 = 160.
    return kills * kKillPoints[std::clamp(kills, 0, last)];
}

// Every kind-1 and kind-2 freeze on the field is about to detonate.
void primeFrozenProjectiles(World& w) {
    for (Entity& e : w.projectiles) {
        if (e.isLive() && (e.movementKey == kFrozenFourWayKey || e.movementKey == kFrozenEightWayKey)) {
            e.movementKey = kFrozenPreDetonationKey;
        }
    }
}

// Blends each of the three low 8-bit channels linearly, with t clamped to 0..1. A channel going
// from 0 to 255 at t = 0.5 gives lround(127.5) = 128. Bits above the third channel are dropped.
int colourBetween(int from, int to, double t) {
    t = std::clamp(t, 0.0, 1.0);
    int out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = (from >> shift) & 0xFF;
        const int b = (to >> shift) & 0xFF;
        out |= static_cast<int>(std::lround(a + (b - a) * t)) << shift;
    }
    return out;
}

}  // namespace

// Half-open bounds: columns -24..23 and rows -5..5.
bool inFreezeWindow(int x, int y) {
    return x >= kFreezeColumnMin && x < kFreezeColumnMin + kFreezeColumns && y >= kFreezeRowMin &&
           y < kFreezeRowMin + kFreezeRows;
}

FreezeKind FreezeGrid::at(int x, int y) const {
    return inFreezeWindow(x, y) ? cells[gridColumn(x)][gridRow(y)] : FreezeKind::None;
}

void markFreezeCell(FreezeGrid& grid, int x, int y, FreezeKind kind) {
    if (!inFreezeWindow(x, y) || kind == FreezeKind::None) return;
    FreezeKind& cell = grid.cells[gridColumn(x)][gridRow(y)];
    // Any in-window mark of a real kind sets marked, even when the cell keeps a stronger kind.
    const bool takes = kind == FreezeKind::EightWay ||
                       (kind == FreezeKind::FourWay && cell != FreezeKind::EightWay) ||
                       (kind == FreezeKind::Stop && cell == FreezeKind::None);
    if (takes) cell = kind;
    grid.marked = true;
}

FreezeKind frozenKindOfKey(StringCode key) {
    if (key == kFrozenStopKey) return FreezeKind::Stop;
    if (key == kFrozenFourWayKey) return FreezeKind::FourWay;
    if (key == kFrozenEightWayKey) return FreezeKind::EightWay;
    return FreezeKind::None;
}

// freezeBullet only gets kinds read from marked cells, so the 0 key for None does not reach it
// from propagateFreeze.
StringCode frozenKeyOfKind(FreezeKind kind) {
    switch (kind) {
        case FreezeKind::Stop: return kFrozenStopKey;
        case FreezeKind::FourWay: return kFrozenFourWayKey;
        case FreezeKind::EightWay: return kFrozenEightWayKey;
        case FreezeKind::None: break;
    }
    return 0;
}

double freezeMultiplier(int weight) {
    const int last = static_cast<int>(std::size(kMultipliers)) - 1;
    // Negative weights use 2.0, and weights above 20 use 7.0.
    return kMultipliers[std::clamp(weight, 0, last)];
}

int32_t propagateFreeze() {
    World& w = game().activeWorld();
    FreezeGrid grid;
    // The grid is built before anything freezes, so bullets frozen by this call spread only on the
    // next call: one ring per call.
    for (const Entity& e : w.projectiles) {
        if (!e.isLive() || (e.flags & kEntityConsumed)) continue;
        markAround(grid, e, frozenKindOfKey(e.movementKey));
    }
    // An empty grid returns 0 without playing a sound.
    if (!grid.marked) return 0;

    // The caught bullets are gathered first and frozen after, on the stack:
    // a turn allocates nothing.
    struct Caught {
        Entity* bullet;
        FreezeKind kind;
    };
    // Sized to the projectile pool, so each projectile takes at most one entry.
    Caught caught[kProjectilePoolSize];
    int count = 0;
    for (Entity& e : w.projectiles) {
        if (!mayFreeze(e)) continue;
        const FreezeKind kind = grid.at(e.x, e.y);
        if (kind != FreezeKind::None) caught[count++] = {&e, kind};
    }
    {
        // Freezing a bullet frees no particle: its blocks and frost fill the
        // pool in one pass, however many bullets are caught.
        ParticleCreationRun run;
        for (int i = 0; i < count; ++i) freezeBullet(*caught[i].bullet, caught[i].kind);
    }
    playCrack(count);
    return count;
}

int32_t mp_freeze_detonator(Entity* d) {
    // With a delay of 3, the count reaches 4 on the fourth call and primes. The count is not
    // reset, so the next call passes the same test and detonates.
    if (!(d->flags & kDetonatorPrimed)) {
        d->moveWork[kCountSlot] += 1;
        if (d->moveWork[kCountSlot] > d->moveWork[kDelaySlot]) {
            d->flags |= kDetonatorPrimed;
            primeFrozenProjectiles(game().activeWorld());
        }
    } else if (d->moveWork[kCountSlot] > d->moveWork[kDelaySlot]) {
        // The damage is read before freeEntity releases the detonator.
        const int32_t damage = d->moveWork[kDamageSlot];
        freeEntity(d);
        detonateFreeze(damage);
    }
    return 0;
}

void detonateFreeze(int32_t damage) {
    World& w = game().activeWorld();
    DetonationTables tables;
    // The bullets are weighed and spent before the enemies are hurt. The heal, the ice-block
    // breaking, the sound and shake, and the points all come after the damage.
    weighAndSpendFrozen(w, tables);
    const DamageTotals totals = damageEnemies(w, tables, damage);
    w.player.heal(static_cast<int>(std::min<int64_t>(totals.dealt3x, INT32_MAX)), false);
    breakIceBlocks(w);
    shatter(tables.distinctCells);
    addIcePoints(&w.player, cellPoints(tables.distinctCells));
    addIcePoints(&w.player, killPoints(totals.kills));
}

int32_t ap_dorena_icedmg_debug(Entity*, DrawField* field) {
    DetonationTables tables;
    for (const Entity& e : game().activeWorld().projectiles) {
        // Weighs the unprimed four-way and eight-way bullets, so this shows the weights before any
        // detonator primes them.
        if (e.isLive() && (e.movementKey == kFrozenFourWayKey || e.movementKey == kFrozenEightWayKey)) {
            tables.addFrozen(e);
        }
    }
    constexpr int kRed = 0xFF0000, kBlue = 0x0000FF;
    for (int x = kDebugColumnMin; x <= kDebugColumnMax; ++x) {
        for (int y = kDebugRowMin; y <= kDebugRowMax; ++y) {
            const ScreenPoint at = cellScreenPosition(x, y);
            const int weight = std::min(tables.weightAt(x, y), kDebugWeightCap);
            // A cell of weight 0 is still drawn, only faint, with blend 30 against 255.
            field->queueSprite({.family = kDebugDigits, .id = static_cast<uint64_t>(std::max(weight, 0)),
                                .priority = kDebugPriority, .x = at.x, .y = at.y, .scaleX = 0.3,
                                .scaleY = 0.3, .originX = 0.5, .originY = 0.5,
                                .blendParam = weight == 0 ? 30 : 255,
                                .color = colourBetween(kWhite, kRed, weight / kDebugRedWeight)});
            const int count = tables.frozenCount[gridColumn(x)][gridRow(y)];
            // Cells without frozen bullets get no count digit.
            if (count == 0) continue;
            field->queueSprite({.family = kDebugDigits,
                                .id = static_cast<uint64_t>(std::min(count, kDebugWeightCap)),
                                .priority = kDebugPriority, .x = at.x + kDebugCountOffset,
                                .y = at.y + kDebugCountOffset, .scaleX = 0.2, .scaleY = 0.2, .originX = 0.5,
                                .originY = 0.5, .color = colourBetween(kBlue, kRed, count / kDebugRedCount)});
        }
    }
    return 0;
}
