/*
 * Creates, looks up, searches, damages and clears entities in the fixed-size pools of whichever
 * world GameControl reports as active, so the same calls act on the simulation world while it is
 * active. Creation takes the first slot that is not live and stamps it with a handle: the slot
 * index sits above a serial drawn from GameControl::serialCounter, which every pool shares. A full
 * pool hands back that pool's dummy instead. Lookups unpack the slot from a handle and accept the
 * entity only while its stored handle still matches, so a reissued slot rejects old handles. While
 * a ParticleCreationRun is open, particle creation resumes from a remembered slot.
 */
#include "game/world/entities/entity_pools.h"

#include <algorithm>
#include <cstdint>

#include "engine/base/log.h"
#include "engine/base/random_generators.h"
#include "engine/media/on_screen_dbg.h"
#include "engine/media/sound_control.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/damage_number.h"

namespace {

constexpr int kRed = 0xFF0000;
constexpr int kMessageFrames = 99;

// The next handle for `slot`: one serial counter serves every pool, and a
// serial of 0 (which would make a handle look free) becomes 1.
EntityHandle nextHandle(GameControl& game, int slot) {
    // The increment is done in unsigned arithmetic so wrapping past INT32_MAX is defined; the
    // stored counter then reads negative but keeps counting.
    const uint32_t counter = static_cast<uint32_t>(game.serialCounter) + 1u;
    game.serialCounter = static_cast<int32_t>(counter);
    // Only the low kEntityHandleSerialBits of the counter form the serial. For example, slot 3
    // with counter 5 gives 5 + (3 << kEntityHandleSerialBits).
    uint32_t serial = counter & kEntityHandleSerialMask;
    if (serial == 0) serial = 1;
    return serial + (static_cast<uint32_t>(slot) << kEntityHandleSerialBits);
}

// How a full pool reports itself: the log tag, the message, and whether the message is also
// printed on screen.
struct PoolFull {
    const char* operation;
    const char* message;
    bool onScreen;
};

// Takes the first free slot from `firstSlot` on; every slot before it is live.
Entity* createIn(Entity* pool, int size, Entity& dummy, const PoolFull& full, int firstSlot = 0) {
    GameControl& game = GameControl::GetInstance();
    for (int slot = firstSlot; slot < size; ++slot) {
        Entity& e = pool[slot];
        if (e.isLive()) continue;
        // Flags and difficulty are written after reset, so these values override whatever reset
        // leaves; the entity keeps the difficulty in force when it was created.
        e.reset(nextHandle(game, slot));
        e.flags = kEntityLive;
        e.difficulty = game.difficulty;
        return &e;
    }
    // Callers get the dummy rather than null, so they can write to it unchecked; the dummy lies
    // outside the pool array, so lookups and searches never reach it.
    Log::Warning(full.operation, "%s", full.message);
    if (full.onScreen) OnScreenDbg::Print(kRed, kMessageFrames, "%s", full.message);
    return &dummy;
}

Entity* lookup(Entity* pool, int size, EntityHandle handle, const char* operation) {
    // A handle of 0 gives slot 0 but still fails the match below, because nextHandle never issues
    // serial 0.
    const uint32_t slot = handle >> kEntityHandleSerialBits;
    if (slot >= static_cast<uint32_t>(size)) {
        // A null operation name only silences the on-screen message; an out-of-range slot still
        // yields null.
        if (operation != nullptr) {
            OnScreenDbg::Print(kRed, kMessageFrames, "%s(): 不正なインデックス %d。", operation, static_cast<int>(slot));
        }
        return nullptr;
    }
    Entity& e = pool[slot];
    // A slot that was freed, or reissued with a new serial, fails this check, so old handles come
    // back null.
    return e.isLive() && e.handle == handle ? &e : nullptr;
}

// The first live match after `after` (from the start when null); null when
// `after` is not itself a live match.
template <class Matches>
Entity* search(Entity* pool, int size, const Entity* after, Matches matches) {
    // Example: with live matches A, B, C in slot order, after = null returns A, after = A returns
    // B, and after = C returns null.
    bool passed = after == nullptr;
    for (int i = 0; i < size; ++i) {
        Entity& e = pool[i];
        if (!e.isLive() || !matches(e)) continue;
        if (passed) return &e;
        if (&e == after) passed = true;
    }
    return nullptr;
}

auto byMovement(StringCode key) {
    return [key](const Entity& e) { return key == 0 || e.movementKey == key; };
}

auto byAnimation(StringCode key) {
    return [key](const Entity& e) { return key == 0 || e.animationKey == key; };
}

World& active() { return GameControl::GetInstance().activeWorld(); }

}  // namespace

Entity* createEnemy() {
    World& w = active();
    return createIn(w.enemies, kEnemyPoolSize, w.enemyDummy,
                    {"createEnemy", "敵キャラクタがすでに最大数に達しており、作成できませんでした。", true});
}

Entity* createProjectile() {
    World& w = active();
    return createIn(w.projectiles, kProjectilePoolSize, w.projectileDummy,
                    {"createProjectile", "敵弾がすでに最大数に達しており、作成できませんでした。", true});
}

Entity* createItem() {
    World& w = active();
    return createIn(w.items, kItemPoolSize, w.itemDummy,
                    {"createItem", "アイテムがすでに最大数に達しており、作成できませんでした。", true});
}

Entity* createParticle(StringCode animationKey) {
    World& w = active();
    GameControl& game = GameControl::GetInstance();
    // The remembered slot applies only when the run was opened on this same world, so a run opened
    // on the live world skips nothing while the simulation world is active.
    const bool inRun = game.particleRunWorld == &w;
    Entity* e = createIn(w.particles, kParticlePoolSize, w.particleDummy,
                         {"createParticle", "パーティクルがすでに最大数に達しており、作成できませんでした。", false},
                         inRun ? game.particleRunSlot : 0);
    // This is written even on the dummy when the pool is full.
    e->animationKey = animationKey;
    if (inRun) {
        const bool full = e == &w.particleDummy;
        // Example: if slot 7 was taken, the next creation starts at 8. Once the pool is full the
        // start becomes kParticlePoolSize, so later creations in the run go straight to the dummy
        // without scanning.
        game.particleRunSlot = full ? kParticlePoolSize : static_cast<int32_t>(e - w.particles) + 1;
    }
    return e;
}

ParticleCreationRun::ParticleCreationRun() {
    GameControl& game = GameControl::GetInstance();
    // The enclosing run's world and slot are saved so that nested runs hand them back on
    // destruction.
    outerWorld_ = game.particleRunWorld;
    outerSlot_ = game.particleRunSlot;
    game.particleRunWorld = &game.activeWorld();
    // The first creation of the run searches from slot 0, as a plain creation would.
    game.particleRunSlot = 0;
}

ParticleCreationRun::~ParticleCreationRun() {
    GameControl& game = GameControl::GetInstance();
    // Restoring rather than clearing lets an outer run continue from where it stood.
    game.particleRunWorld = outerWorld_;
    game.particleRunSlot = outerSlot_;
}

Entity* createSpawner(StringCode movementKey, StringCode animationKey) {
    World& w = active();
    Entity* e = createIn(w.spawners, kSpawnerPoolSize, w.spawnerDummy,
                         {"createSpawner", "スポナーが最大数に達しており、作成できませんでした。", false});
    e->movementKey = movementKey;
    e->animationKey = animationKey;
    // The talk check runs even when the pool was full and the dummy came back.
    if (movementKey == StrCode("mp_talk_spawner")) {
        // Entities that wait out talk scenes see the scene begin.
        w.forEachEntity([](Entity& other) {
            if (other.flags & kEntityTalkPause) other.moveWork[kEntityWorkSlots - 1] = 1;
        });
    }
    return e;
}

Entity* getEnemyPtr(EntityHandle handle) { return lookup(active().enemies, kEnemyPoolSize, handle, "getEnemyPtr"); }

Entity* getProjectilePtr(EntityHandle handle) {
    return lookup(active().projectiles, kProjectilePoolSize, handle, "getProjectilePtr");
}

Entity* getParticlePtr(EntityHandle handle) {
    // Every 10-bit slot lies inside the particle pool.
    return lookup(active().particles, kParticlePoolSize, handle, nullptr);
}

Entity* getSpawnerPtr(EntityHandle handle) {
    return lookup(active().spawners, kSpawnerPoolSize, handle, "getSpawnerPtr");
}

Entity* findEnemyByMovement(StringCode key, const Entity* after) {
    return search(active().enemies, kEnemyPoolSize, after, byMovement(key));
}

Entity* findProjectileByMovement(StringCode key, const Entity* after) {
    return search(active().projectiles, kProjectilePoolSize, after, byMovement(key));
}

Entity* findParticleByMovement(StringCode key, const Entity* after) {
    return search(active().particles, kParticlePoolSize, after, byMovement(key));
}

Entity* findSpawnerByMovement(StringCode key, const Entity* after) {
    return search(active().spawners, kSpawnerPoolSize, after, byMovement(key));
}

Entity* findParticleByAnimation(StringCode key, const Entity* after) {
    return search(active().particles, kParticlePoolSize, after, byAnimation(key));
}

// Item searches and spawner searches by animation always start from the first slot.
Entity* findItemByMovement(StringCode key) { return search(active().items, kItemPoolSize, nullptr, byMovement(key)); }

Entity* findSpawnerByAnimation(StringCode key) {
    return search(active().spawners, kSpawnerPoolSize, nullptr, byAnimation(key));
}

int countEnemiesByMovement(StringCode key) {
    int count = 0;
    // Unlike the find functions, the count also leaves out dying enemies.
    for (const Entity& e : active().enemies) {
        if (e.isLive() && !e.isDying() && (key == 0 || e.movementKey == key)) ++count;
    }
    return count;
}

// Spawners are left untouched here.
void clearObjectPools() {
    World& w = active();
    for (Entity& e : w.projectiles) e.reset(0);
    for (Entity& e : w.enemies) e.reset(0);
    for (Entity& e : w.particles) e.reset(0);
    for (Entity& e : w.items) e.reset(0);
}

namespace {

// What a hit of `amount` whole HP deals past the target's defence: at least 1.
int hitPastDefence(int amount, const Entity& target) {
    // The subtraction is widened to 64 bits so a large negative defence cannot overflow. Example:
    // amount 5 against defence 3 deals 2; against defence 9 it deals 1.
    return static_cast<int>(std::clamp<int64_t>(int64_t{amount} - target.defence, 1, INT32_MAX));
}

void hitLinkedEnemies(World& w, const Entity& struck, int amount) {
    for (Entity& other : w.enemies) {
        if (!(other.flags & kEntityLinkedDamage) || other.linkGroup != struck.linkGroup) continue;
        // A guard turn absorbs the linked hit entirely and is used up.
        if (other.guardTurns > 0) {
            --other.guardTurns;
            continue;
        }
        // Damage is capped at the remaining HP: hp 3 hit for 5 drops to 0, and an hp already at or
        // below 0 loses nothing.
        other.hp -= std::min(hitPastDefence(amount, other), std::max(other.hp, 0));
    }
}

}  // namespace

int damageAtCell(int x, int y, int amount, bool targetPlayer) {
    World& w = active();
    if (targetPlayer) {
        Entity& player = w.player;
        // The player takes the raw amount, without the defence or guard-turn handling that enemies
        // get.
        if (player.x != x || player.y != y || (player.flags & kEntityGuarded)) return 0;
        player.takeDamage(amount, true);
        return 1;
    }

    // Negative amounts count as 0, which hitPastDefence still raises to 1.
    amount = std::max(amount, 0);
    const int setting = damageNumberSetting();
    int hits = 0;
    for (Entity& e : w.enemies) {
        if (!e.isLive() || e.isDying() || (e.flags & kEntityGuarded) || e.x != x || e.y != y) continue;
        // A hit is counted even when a guard turn absorbs it.
        ++hits;
        const bool linked = (e.flags & kEntityLinkedDamage) != 0;
        if (linked) {
            // The struck enemy takes its own hit below, not a linked one.
            e.flags &= ~uint64_t{kEntityLinkedDamage};
            hitLinkedEnemies(w, e, amount);
        }
        int dealt = 0;
        // A guarded hit costs one guard turn instead of HP and adds 0 to attackDamageTaken.
        if (e.guardTurns <= 0) {
            dealt = hitPastDefence(amount, e);
            if (setting & kDamageNumberEnemy) createDamageNumber(x, y, dealt, kDamageNumberKindEnemy);
            e.hp -= std::min(dealt, std::max(e.hp, 0));
        } else {
            RNG_dxlib& rng = RNG_dxlib::GetInstance();
            // A random rate between 3.5 and 3.8 is passed with the guard sound so that repeated
            // clinks vary.
            const double rate = rng.DoubleRange(3.5, 3.8);
            SoundControl::GetInstance().PlaySE(StrCode("guard-clink"), 0.8, rate, 1, 0);
            --e.guardTurns;
        }
        e.attackDamageTaken += dealt;
        // The link flag is restored after the hit, so the enemy keeps sharing later hits with its
        // group.
        if (linked) e.flags |= kEntityLinkedDamage;
    }
    return hits;
}

namespace {

// Entities with this flag are never cleared as strays.
constexpr uint64_t kEntityKeptOffField = 0x10000000;
// Projectiles beyond these rows are strays too.
constexpr int kProjectileRowLimit = 8;
// Items may lie this many columns past the kept columns.
constexpr int kItemColumnMargin = 2;

bool strayCandidate(const Entity& e) {
    // Entities at hp 0 or below, dying ones and kept ones are left to their own handling.
    return e.isLive() && (e.flags & (kEntityDying | kEntityKeptOffField)) == 0 && e.hp > 0;
}

}  // namespace

void clearObjectsOutsideColumns(int minColumn, int maxColumn) {
    World& w = GameControl::GetInstance().activeWorld();
    for (Entity& e : w.enemies) {
        // Only the flags are zeroed, whereas clearObjectPools calls reset.
        if (strayCandidate(e) && (e.x < minColumn || e.x > maxColumn)) e.flags = 0;
    }
    for (Entity& e : w.projectiles) {
        if (!strayCandidate(e)) continue;
        const bool offColumns = e.x < minColumn || e.x > maxColumn;
        // Rows are checked against a fixed band around row 0: y = 9 or y = -9 is a stray, y = 8 is
        // kept.
        const bool offRows = e.y < -kProjectileRowLimit || e.y > kProjectileRowLimit;
        if (offColumns || offRows) e.flags = 0;
    }
    for (Entity& e : w.items) {
        // Example: with columns 0..10, an item at column 12 stays and one at 13 is freed.
        if (strayCandidate(e) && (e.x < minColumn - kItemColumnMargin || e.x > maxColumn + kItemColumnMargin)) {
            e.flags = 0;
        }
    }
}
