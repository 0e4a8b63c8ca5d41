#include "game/world/rhythm/turn_resolution.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "engine/base/profiler.h"
#include "engine/base/random_generators.h"
#include "engine/media/achievement_registry.h"
#include "engine/media/sound_control.h"
#include "engine/shell/cheat_menu.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/entities/held_item.h"
#include "game/world/looks/damage_number.h"
#include "game/world/looks/pattern_registry.h"
#include "game/world/rhythm/character_turn_rules.h"

namespace {

constexpr uint64_t kGroupBits = kEntityFirstGroup | kEntityLastGroup;
// Movement groups by the value of the two group bits; both bits set is no group.
constexpr uint64_t kGroupOrder[3] = {kEntityFirstGroup, 0, kEntityLastGroup};

constexpr uint64_t kNoTestFlags = kEntityConsumed | kEntityNoCollision;

// HP thresholds in thousandths.
constexpr int kWarningHp = 3000;
constexpr int kLastStandHp = 100;

// Small-item stacks are counted on this block of cells.
constexpr int kStackColumnMin = -15;
constexpr int kStackColumnMax = 24;
constexpr int kStackRowMin = -4;
constexpr int kStackRowMax = 4;

GameControl& game() { return GameControl::GetInstance(); }

// The grid edges one entity crossed this turn: its non-zero crossing
// entries, gathered once, so that testing many entities against it reads
// only those entries of theirs (an entity that crossed nothing reads none).
class CrossedEdges {
public:
    explicit CrossedEdges(const Entity& a) {
        const int32_t* v = &a.crossV[0][0];
        const int32_t* h = &a.crossH[0][0];
        if (!anyNonZero(v) && !anyNonZero(h)) return;
        for (int k = 0; k < kEdges; ++k) {
            if (v[k] != 0) vertical_[verticalCount_++] = {static_cast<uint8_t>(k), v[k]};
            if (h[k] != 0) horizontal_[horizontalCount_++] = {static_cast<uint8_t>(k), h[k]};
        }
    }

    // crossedSameEdge(a, b) for the entity a these edges were gathered from.
    bool sharedWith(const Entity& b) const {
        const int32_t* v = &b.crossV[0][0];
        const int32_t* h = &b.crossH[0][0];
        for (int i = 0; i < verticalCount_; ++i) {
            if (vertical_[i].value + v[vertical_[i].index] == 0) return true;
        }
        for (int i = 0; i < horizontalCount_; ++i) {
            if (horizontal_[i].value == -h[horizontal_[i].index]) return true;
        }
        return false;
    }

private:
    static constexpr int kEdges = 8 * 9;  // each grid: 8 x 9 vertical, 9 x 8 horizontal edges
    static_assert(sizeof(Entity::crossV) == kEdges * sizeof(int32_t) && sizeof(Entity::crossH) == sizeof(Entity::crossV));

    // One branch-free pass over a grid (it vectorises): most grids are all zero.
    static bool anyNonZero(const int32_t* grid) {
        int32_t any = 0;
        for (int k = 0; k < kEdges; ++k) any |= grid[k];
        return any != 0;
    }

    struct Edge {
        uint8_t index;  // into the flattened grid
        int32_t value;
    };
    Edge vertical_[kEdges];
    Edge horizontal_[kEdges];
    int verticalCount_ = 0;
    int horizontalCount_ = 0;
};

bool holds(const Entity& e, StringCode item) { return e.heldItem.code == item; }

bool isLive(const Entity& e) { return e.isLive(); }

// fn(e) for every live entity of a pool, in slot order; liveness is checked
// when the slot is reached, so entities created on the way are visited.
template <class Fn>
void forLive(Entity* pool, int size, Fn&& fn) {
    for (int i = 0; i < size; ++i) {
        if (isLive(pool[i])) fn(pool[i]);
    }
}

// fn(e) for every live entity of the first, then the middle, then the last
// movement group.
template <class Fn>
void forGroups(Entity* pool, int size, Fn&& fn) {
    for (uint64_t group : kGroupOrder) {
        for (int i = 0; i < size; ++i) {
            if (isLive(pool[i]) && (pool[i].flags & kGroupBits) == group) fn(pool[i]);
        }
    }
}

// One entity's move of the turn: a frozen one stays; one without HP dies
// unless it may not; then its movement pattern runs. The registry is looked
// up once a pass, not once an entity.
void moveEntity(Entity& e, const PatternRegistry& patterns) {
    if (e.flags & kEntityFrozen) return;
    if (e.hp < 1 && !(e.flags & kEntityNoDeath)) killEntity(&e, true);
    e.pose = patterns.callMovement(&e, e.movementKey);
}

void moveEntity(Entity& e) { moveEntity(e, PatternRegistry::GetInstance()); }

void beginProjectileTurn(Entity& e) {
    // A bullet that hit last turn is freed rather than started.
    if (e.flags & kEntityConsumed) {
        e.flags = 0;
        return;
    }
    e.beginTurn();
}

void beginTurns(World& w) {
    w.player.beginTurn();
    forLive(w.particles, kParticlePoolSize, [](Entity& e) { e.beginTurn(); });
    forGroups(w.enemies, kEnemyPoolSize, [](Entity& e) { e.beginTurn(); });
    forLive(w.projectiles, kProjectilePoolSize, beginProjectileTurn);
    forLive(w.spawners, kSpawnerPoolSize, [](Entity& e) { e.beginTurn(); });
    forLive(w.items, kItemPoolSize, [](Entity& e) { e.beginTurn(); });
}

void beginNewEntities(World& w) {
    auto fresh = [](Entity& e) {
        if (!(e.flags & kEntityNew)) return;
        e.beginTurn();
        e.flags &= ~uint64_t{kEntityNew};
    };
    forLive(w.particles, kParticlePoolSize, fresh);
    forGroups(w.enemies, kEnemyPoolSize, fresh);
    forLive(w.projectiles, kProjectilePoolSize, [](Entity& e) {
        if (!(e.flags & kEntityNew)) return;
        beginProjectileTurn(e);
        e.flags &= ~uint64_t{kEntityNew};
    });
    forLive(w.spawners, kSpawnerPoolSize, fresh);
    forLive(w.items, kItemPoolSize, fresh);
}

void movePlayer(World& w) {
    // The player moves also when it lies dead: its patterns handle that.
    moveEntity(w.player);
    w.player.traceMovement();
}

void moveScriptsAndParticles(World& w) {
    const PatternRegistry& patterns = PatternRegistry::GetInstance();
    auto move = [&patterns](Entity& e) { moveEntity(e, patterns); };
    forLive(w.spawners, kSpawnerPoolSize, move);
    forLive(w.particles, kParticlePoolSize, move);
}

void moveEnemies(World& w) {
    GameControl& g = game();
    const PatternRegistry& patterns = PatternRegistry::GetInstance();
    auto moveOne = [&g, &patterns](Entity& e) {
        moveEntity(e, patterns);
        e.flags |= kEntityEnemyMoved;
        if ((e.flags & kEntityKilled) && !g.simulating) g.screenShake = std::max(g.screenShake, 11.0);
    };
    forLive(w.enemies, kEnemyPoolSize, [](Entity& e) { e.flags &= ~uint64_t{kEntityEnemyMoved}; });
    forGroups(w.enemies, kEnemyPoolSize, [&](Entity& e) {
        if (!(e.flags & kEntityEnemyMoved)) moveOne(e);
    });
    // Catch-up: enemies created during the group moves, and those in no group.
    forLive(w.enemies, kEnemyPoolSize, [&](Entity& e) {
        if (e.flags & kEntityEnemyMoved) return;
        e.beginTurn();
        moveOne(e);
    });
}

void moveProjectiles(World& w) {
    const PatternRegistry& patterns = PatternRegistry::GetInstance();
    forGroups(w.projectiles, kProjectilePoolSize, [&patterns](Entity& e) {
        if (e.flags & (kEntityFrozen | kEntityLateProjectile)) return;
        moveEntity(e, patterns);
        e.traceMovement();
    });
    // Late bullets move after all others, from the previous cell their
    // creator set.
    forLive(w.projectiles, kProjectilePoolSize, [&patterns](Entity& e) {
        if (!(e.flags & kEntityLateProjectile)) return;
        e.flags &= ~uint64_t{kEntityLateProjectile};
        const int px = e.prevX;
        const int py = e.prevY;
        e.beginTurn();
        e.prevX = px;
        e.prevY = py;
        moveEntity(e, patterns);
        e.traceMovement();
    });
}

void spreadFreezeThrice() {
    for (int i = 0; i < 3; ++i) spreadFreeze();
}

void playSE(const char* key, double volume = 1.0, double rate = 1.0) {
    SoundControl::GetInstance().PlaySE(StrCode(key), volume, rate, -1, 0);
}

void raiseShake(double atLeast) {
    GameControl& g = game();
    if (!g.simulating) g.screenShake = std::max(g.screenShake, atLeast);
}

// A sound effect of a hit, at its volume and rate.
struct HitSound {
    const char* key;
    double volume = 1.0;
    double rate = 1.0;
};

// The sounds and shake of a hit dealing at least `minDealt` thousandths of
// HP; the first row the damage reaches applies.
struct HitFeedback {
    int minDealt;
    std::vector<HitSound> sounds;
    double shake;
};

const HitFeedback kHitFeedback[] = {
    {2500, {{"hit-thud", 1.0, 0.75}, {"hit-thud", 0.75, 1.25}, {"hit-snap"}, {"hit-crash"}, {"hit-boom", 0.7, 1.25}}, 24},
    {1500, {{"hit-thud", 1.0, 0.75}, {"hit-snap"}, {"hit-crash"}}, 16},
    {300, {{"hit-thud", 1.0, 0.75}, {"hit-snap"}, {"hit-light"}}, 7},
    {1, {{"hit-snap"}, {"hit-light"}}, 7},
};

// A hit that dealt nothing clinks off the guard at a random pitch.
constexpr double kGuardClinkVolume = 0.8;
constexpr double kGuardShake = 5;

// Sounds and shake of the player's hit, by the damage dealt (thousandths).
void hitFeedback(int dealt) {
    for (const HitFeedback& row : kHitFeedback) {
        if (dealt < row.minDealt) continue;
        for (const HitSound& sound : row.sounds) playSE(sound.key, sound.volume, sound.rate);
        raiseShake(row.shake);
        return;
    }
    const double rate = RNG_dxlib::GetInstance().DoubleRange(2.5, 2.8);
    SoundControl::GetInstance().PlaySE(StrCode("guard-clink"), kGuardClinkVolume, rate, 1, 0);
    raiseShake(kGuardShake);
}

// The player's damage of the turn, applied once. Returns the damage dealt
// (thousandths).
int applyTurnDamage(World& w, bool missAssist) {
    GameControl& g = game();
    Entity& p = w.player;
    const CharacterTurnRules& rules = characterTurnRules(g.characterType);
    int dealt = 0;
    if (p.flags & kEntityDirectDamage) {
        // Damage went straight to HP during the turn; only show it.
        if (p.hp < p.prevHp && (damageNumberSetting() & kDamageNumberAll)) {
            createDamageNumber(p.x, p.y, p.prevHp - p.hp, kDamageNumberKindPlayer);
        }
    } else {
        // Thousandths in 64 bits: a bullet's whole-HP damage x 1000 may not fit.
        const int64_t fromBullets = int64_t{g.turnLocals.largestProjectile} * 1000;
        const int damage =
            static_cast<int>(std::clamp<int64_t>(std::max(g.turnLocals.pendingDamage, fromBullets), 0, INT_MAX));
        const int before = p.hp;
        bool struck = false;
        if (damage > 0) {
            dealt = p.takeDamage(damage, false);
            if (!(p.flags & kEntityQuietHit) && !g.simulating) g.hitThisTurn = 1;
            struck = true;
        } else if (missAssist && p.hp > kWarningHp) {
            // The assist hit of a missed beat: a fixed fifth of a heart.
            const int cut = p.damageCut;
            const int timer = p.hitTimer;
            p.damageCut = 800;
            dealt = p.takeDamage(1, true);
            p.damageCut = cut;
            p.hitTimer = timer;
            struck = true;
        }
        if (struck) {
            if (!p.noSurvival && before > kWarningHp && p.hp <= kWarningHp) {
                // A blow from above three hearts never kills outright.
                if (p.hp == 0) p.hp = kLastStandHp;
                playSE("hp-warning");
            }
            if (p.hp == 0) {
                if (holds(p, StrCode("1up"))) {
                    p.heldItem.clear();
                    p.addPower(0, 2, false);
                    if (p.maxHp - 2000 > 0) p.maxHp -= 2000;
                    p.heal(9999, true);
                    p.itemTimer = 8;
                } else {
                    if (!g.simulating) g.diedThisTurn = 1;
                    killEntity(&p, true);
                    p.hitTimer = 9999;
                }
            }
            if (!(p.flags & kEntityQuietHit)) hitFeedback(dealt);
            g.beatMissPenalty(dealt == 0);
            if (rules.afterHit != nullptr) rules.afterHit(p);
        }
    }
    p.flags &= ~uint64_t{kEntityDirectDamage};
    double grazeCharge = std::min(6.0, g.turnLocals.grazeCount * 2.5);
    if (dealt > 0) grazeCharge /= 2;
    if (rules.grazeCharge != nullptr) rules.grazeCharge(p, grazeCharge);
    return dealt;
}

bool isMagnetPickup(StringCode key) {
    return key == StrCode("pu_poweritem") || key == StrCode("pu_grazeitem") || key == StrCode("pu_heartitem") ||
           key == StrCode("pu_pact_feeder");
}

bool within(int ax, int ay, int bx, int by, int cells) {
    return std::abs(ax - bx) <= cells && std::abs(ay - by) <= cells;
}

bool pickedUp(const Entity& p, const Entity& item, bool tookDamage) {
    const bool magnetKey = isMagnetPickup(item.pickupKey);
    if (game().turnLocals.grazeCount >= 1 && !tookDamage && magnetKey) {
        // Grazing draws the basic pickups in from one cell around.
        if (within(item.x, item.y, p.x, p.y, 1) || within(item.x, item.y, p.prevX, p.prevY, 1) ||
            within(item.prevX, item.prevY, p.x, p.y, 1) || within(item.prevX, item.prevY, p.prevX, p.prevY, 1)) {
            return true;
        }
    } else if ((holds(p, StrCode("magnet")) || game().characterType == kCharacterFlower) && magnetKey) {
        if (std::abs(item.x - p.x) + std::abs(item.y - p.y) <= 1) return true;
    }
    return (item.x == p.x && item.y == p.y) || crossedSameEdge(&p, &item);
}

void moveItems(World& w, bool tookDamage) {
    Entity& p = w.player;
    forLive(w.items, kItemPoolSize, [&](Entity& item) {
        if (item.flags & kEntityFrozen) return;
        moveEntity(item);
        item.traceMovement();
        if (!pickedUp(p, item, tookDamage)) return;
        SoundControl::GetInstance().PlaySE(StrCode("item-pickup"), 1.0, 1.0, 2, 0);
        int32_t result = 0;
        if (!(item.flags & kEntityFrozen))
            result = PatternRegistry::GetInstance().callItemPattern(&p, &item, item.pickupKey);
        if (result != kPickupLeftWhereItLies) item.flags = 0;
    });
}

void countSmallItemStacks(World& w) {
    constexpr int kColumns = kStackColumnMax - kStackColumnMin + 1;
    constexpr int kRows = kStackRowMax - kStackRowMin + 1;
    int counts[kColumns][kRows] = {};
    forLive(w.items, kItemPoolSize, [&](Entity& item) {
        if (item.animationKey != StrCode("ap_smallitem")) return;
        if (item.x < kStackColumnMin || item.x > kStackColumnMax || item.y < kStackRowMin || item.y > kStackRowMax) {
            return;
        }
        int& count = counts[item.x - kStackColumnMin][item.y - kStackRowMin];
        item.animWork[0] = count++;
    });
}

void endTurns(World& w) {
    w.player.endTurn();
    forLive(w.particles, kParticlePoolSize, [](Entity& e) { e.endTurn(); });
    forGroups(w.enemies, kEnemyPoolSize, [](Entity& e) { e.endTurn(); });
    forLive(w.projectiles, kProjectilePoolSize, [](Entity& e) { e.endTurn(); });
    forLive(w.spawners, kSpawnerPoolSize, [](Entity& e) { e.endTurn(); });
    forLive(w.items, kItemPoolSize, [](Entity& e) { e.endTurn(); });
}

template <size_t N>
bool anyLive(const Entity (&pool)[N]) {
    return std::any_of(pool, pool + N, [](const Entity& e) { return e.isLive(); });
}

void sectionBookkeeping(GameControl& g, int32_t beat) {
    World& w = *g.liveWorld;
    Entity& p = w.player;
    if (beat > g.turnLimit || g.sectionState > 4) {
        // The section's end waits for an empty field.
        if (!anyLive(w.enemies) && !anyLive(w.items)) ++g.sectionState;
        return;
    }
    if (!g.missedThisTurn) ++g.chain;
    if ((holds(p, kCharmItemCode) || holds(p, StrCode("flowerNewbie"))) && g.chain > 0 && g.chain % 50 == 0) {
        playSE("heal", 1.0, 1.1);
        playSE("heal-chime", 1.0, 1.1);
        p.heal(1, true);
    }
    if (p.heldItem.cooldown > 0 && --p.heldItem.cooldown == 0) {
        playSE("heal", 1.0, 1.85);
        if (holds(p, StrCode("orsoline0"))) p.heldItem.code = StrCode("orsoline");
        Entity* ready = createParticle(StrCode("ap_itemready_particle"));
        ready->x = p.x;
        ready->y = p.y;
        ready->prevX = p.x;
        ready->prevY = p.y;
        ready->kind = StrCode("item-icons");
        ready->spriteId = p.heldItem.code;
    }
}

void turnAchievements(GameControl& g) {
    if (g.scenario == 0 || g.training || g.simulating) return;
    const Entity& p = g.liveWorld->player;
    AchievementRegistry& achievements = AchievementRegistry::GetInstance();
    if (p.grazePoints >= 1000) achievements.Unlock(StrCode("sc1-graze-100"), 0);
    if (g.sectionState == 1 && g.chain >= int64_t{g.turnLimit} - 1) achievements.Unlock(StrCode("stage-fullcombo"), 0);
}

void countTurnStatistics(GameControl& g) {
    if (g.simulating) return;
    const Entity& p = g.liveWorld->player;
    if (!p.isDying() || (p.flags & kEntityKilled)) {
        ++g.sectionTurns;
        ++g.runTurns;
        if (g.hitThisTurn) {
            ++g.sectionHitTurns;
            ++g.runHits;
        }
        if (g.missedThisTurnStat && g.missCountingOn) {
            ++g.sectionMissedBeats;
            ++g.runMisses;
        }
        if (g.diedThisTurn) {
            ++g.runDeaths;
            ++g.stageDefeats;
        }
        // The first turns of a section do not count as missed.
        if (g.sectionTurns > 4) g.missCountingOn = 1;
    }
    g.hitThisTurn = 0;
    g.missedThisTurnStat = 0;
    g.diedThisTurn = 0;
}

void testAgainstPlayer(Entity* projectile, Entity& p, const CrossedEdges& playerEdges) {
    GameControl& g = game();
    const bool guarded = (p.flags & kEntityGuarded) != 0;
    if ((guarded && (p.flags & kEntitySkipProjectiles)) || (projectile->flags & kNoTestFlags)) return;

    if (projectile->x == p.x && projectile->y == p.y && !guarded) {
        if (!(projectile->flags & kEntityNotConsumed)) projectile->flags |= kEntityConsumed;
        if (p.shieldTimer > 0) {
            if (!g.simulating) AchievementRegistry::GetInstance().Unlock(StrCode("sc2-flower-inv"), 0);
            return;
        }
        if (p.hitTimer > 0 || p.itemTimer > 0) return;
        g.turnLocals.largestProjectile = std::max(g.turnLocals.largestProjectile, projectile->attackLevel);
        return;
    }

    if ((projectile->flags & kEntityGrazed) || !playerEdges.sharedWith(*projectile)) return;
    ++g.turnLocals.grazeCount;
    int64_t points = int64_t{p.grazePoints} + p.grazeBonus + 50;
    if (g.characterType == kCharacterIce) points = std::min<int64_t>(points, 1100);
    p.grazePoints = static_cast<int32_t>(std::clamp<int64_t>(points, INT_MIN, INT_MAX));
    projectile->flags |= kEntityGrazed;
    playSE("graze-ping");
    for (int i = 0; i < 5; ++i) {
        Entity* particle = createParticle(StrCode("ap_bullet_graze_particle"));
        particle->x = projectile->x;
        particle->y = projectile->y;
        particle->prevX = projectile->x;
        particle->prevY = projectile->y;
    }
}

bool predictAgainstPlayer(Entity* projectile, const Entity& p, const CrossedEdges& playerEdges) {
    if (projectile->flags & kNoTestFlags) return false;
    if (projectile->x == p.x && projectile->y == p.y) {
        if (!(projectile->flags & kEntityNotConsumed)) projectile->flags |= kEntityConsumed;
        if (p.hitTimer > 0 || p.itemTimer > 0 || p.shieldTimer > 0) return false;
        game().turnLocals.wouldHit = true;
        return true;
    }
    if (!(projectile->flags & kEntityGrazed) && playerEdges.sharedWith(*projectile)) {
        game().turnLocals.wouldGraze = true;
    }
    return false;
}

// Replays the next turn on the simulation world with every side effect
// suppressed, and leaves the graze hint on the live player.
void runGrazePreview(GameControl& g) {
    ProfilerScope preview("graze simulation");
    {
        ProfilerScope copy("grazesim - copy data");
        g.simWorld = *g.liveWorld;
        // The preview assumes a step to the right.
        g.simWorld->player.inputBits = kInputRight;
    }

    ProfilerScope again("grazesim - again");
    SoundControl& sound = SoundControl::GetInstance();
    sound.simulationMute = true;
    g.simulating = 1;
    g.turnLocals.wouldHit = false;
    g.turnLocals.wouldGraze = false;

    World& w = *g.simWorld;
    beginTurns(w);
    g.framesSinceTurn = 0;
    spreadFreeze();
    movePlayer(w);
    moveScriptsAndParticles(w);
    moveEnemies(w);
    if (w.player.hp < w.player.prevHp) {
        g.turnLocals.wouldHit = true;
    } else {
        moveProjectiles(w);
        spreadFreezeThrice();
        // Nothing the tests do moves the player or changes its edges.
        const CrossedEdges playerEdges(w.player);
        for (uint64_t group : kGroupOrder) {
            bool hit = false;
            for (Entity& e : w.projectiles) {
                if (!e.isLive() || (e.flags & kGroupBits) != group) continue;
                if (predictAgainstPlayer(&e, w.player, playerEdges)) {
                    hit = true;
                    break;
                }
            }
            if (hit) break;
        }
    }

    g.simulating = 0;
    sound.simulationMute = false;
    g.liveWorld->player.animWork[10] = (g.turnLocals.wouldGraze && !g.turnLocals.wouldHit) ? 1 : 0;
}

}  // namespace

bool crossedSameEdge(const Entity* a, const Entity* b) { return CrossedEdges(*a).sharedWith(*b); }

void testProjectileAgainstPlayer(Entity* projectile) {
    Entity& p = game().activeWorld().player;
    testAgainstPlayer(projectile, p, CrossedEdges(p));
}

bool predictProjectileAgainstPlayer(Entity* projectile) {
    const Entity& p = game().activeWorld().player;
    return predictAgainstPlayer(projectile, p, CrossedEdges(p));
}

void cancelAllProjectiles() {
    World& w = game().activeWorld();
    forLive(w.projectiles, kProjectilePoolSize, [](Entity& e) { e.flags |= kEntityConsumed; });
}

void GameControl::beatMissPenalty(bool silent) {
    if (simulating || currentTurn >= turnLimit || sectionState > 4) return;
    Entity& p = liveWorld->player;
    if (!missedThisTurn) {
        missedThisTurn = 1;
        chain = 0;
    }
    if (!silent && !penaltyAppliedThisTurn) {
        penaltyAppliedThisTurn = 1;
        if (!holds(p, StrCode("magnet"))) {
            const int taken = p.power >= 35 ? 3 : p.power >= 25 ? 2 : p.power >= 15 ? 1 : 0;
            p.power -= taken;
        }
        p.grazePoints /= 2;
    }
    missedThisTurnStat = 1;
}

void GameControl::resolveTurn(int32_t beat, int32_t /*grade: kept in the player's input grade*/, bool missAssist) {
    if (CheatMenu::IsActive(StrCode("rewind_active"))) {
        if (rewindCount == 0) {
            for (WorldSlot& slot : rewindWorlds) slot = *liveWorld;
            rewindIndex = 1;
            rewindCount = 1;
        } else {
            ++rewindIndex;
            if (rewindIndex >= kRewindWorldCount || rewindIndex < 0) rewindIndex = 0;
            rewindCount = std::min(rewindCount + 1, kRewindWorldCount);
        }
        rewindWorlds[rewindIndex] = *liveWorld;
    }

    currentTurn = beat;
    turnLocals = TurnLocals{};
    World& w = *liveWorld;

    beginTurns(w);
    framesSinceTurn = 0;
    spreadFreeze();
    movePlayer(w);
    beginNewEntities(w);
    moveScriptsAndParticles(w);
    moveEnemies(w);

    // Damage dealt to the player by enemies and scripts is pooled with the
    // bullets' and taken once.
    Entity& p = w.player;
    if (!(p.flags & kEntityDirectDamage) && p.hp < p.prevHp) {
        turnLocals.pendingDamage = int64_t{p.prevHp} - p.hp;
        p.hp = p.prevHp;
    }

    moveProjectiles(w);
    spreadFreezeThrice();
    // Nothing the tests do moves the player or changes its edges.
    const CrossedEdges playerEdges(p);
    forGroups(w.projectiles, kProjectilePoolSize, [&](Entity& e) {
        if (!(e.flags & (kEntityFrozen | kEntityLateProjectile))) testAgainstPlayer(&e, p, playerEdges);
    });

    const int dealt = applyTurnDamage(w, missAssist);
    moveItems(w, dealt > 0);
    countSmallItemStacks(w);
    endTurns(w);
    sectionBookkeeping(*this, beat);
    turnAchievements(*this);
    missedThisTurn = 0;
    penaltyAppliedThisTurn = 0;
    countTurnStatistics(*this);
    runGrazePreview(*this);
}
