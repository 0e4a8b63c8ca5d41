#pragma once
// One copy of the game state: the player and the fixed pools of every other
// object. A world is a plain block; copying one is a byte copy.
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
