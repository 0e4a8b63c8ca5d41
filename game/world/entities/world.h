#pragma once
// One copy of the game state: the player and the fixed pools of every other
// object. A world is a plain block; copying one is a byte copy.
#include <memory>
#include <type_traits>

#include "game/world/entities/entity.h"

inline constexpr int kEnemyPoolSize = 64;
inline constexpr int kProjectilePoolSize = 720;
inline constexpr int kItemPoolSize = 160;
inline constexpr int kParticlePoolSize = 1024;
inline constexpr int kSpawnerPoolSize = 8;

struct World {
    Entity player;
    Entity enemies[kEnemyPoolSize];
    Entity projectiles[kProjectilePoolSize];
    Entity items[kItemPoolSize];
    Entity particles[kParticlePoolSize];
    Entity spawners[kSpawnerPoolSize];  // stage and event scripts
    Entity spare;
    // What a creation returns when its pool is full: never live, never found.
    Entity enemyDummy;
    Entity projectileDummy;
    Entity itemDummy;
    Entity particleDummy;
    Entity spawnerDummy;

    // Every entity and dummy is built free: flags zeroed, reset with handle 0.
    World() = default;

    // Calls fn(Entity&) on the player and then every pool, in pool order.
    template <class Fn>
    void forEachEntity(Fn&& fn) {
        fn(player);
        for (Entity& e : enemies) fn(e);
        for (Entity& e : projectiles) fn(e);
        for (Entity& e : items) fn(e);
        for (Entity& e : particles) fn(e);
        for (Entity& e : spawners) fn(e);
    }
};

static_assert(std::is_trivially_copyable_v<World>);

// Room for a world that is built only when first used: a world no run has
// needed yet (the rewind ring without the rewind cheat, every world before
// the first run) takes no memory at all, neither its 2.8 MB of heap nor the
// set-up of its entities; its owner holds one pointer. Built free, it is
// what a world just cleared would be. Once built, the world stays at its
// address until the slot goes.
class WorldSlot {
public:
    WorldSlot() {}
    WorldSlot(const WorldSlot&) = delete;
    WorldSlot& operator=(const WorldSlot&) = delete;

    // Copies a whole world in; an empty slot needs no building first.
    WorldSlot& operator=(const World& from) {
        if (room_)
            *room_ = from;
        else
            room_ = std::make_unique<World>(from);
        return *this;
    }

    // The world, built free on first use (a reader of an empty slot sees the
    // free world it stands for, so reading may build it too).
    World& get() const {
        if (!room_) room_ = std::make_unique<World>();
        return *room_;
    }
    World& operator*() { return get(); }
    World* operator->() { return &get(); }
    const World& operator*() const { return get(); }
    const World* operator->() const { return &get(); }
    bool built() const { return room_ != nullptr; }

private:
    mutable std::unique_ptr<World> room_;
};
