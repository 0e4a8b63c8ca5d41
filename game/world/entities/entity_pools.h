#pragma once
// Creation, lookup, search and clearing of the entity pools. Every operation
// works on the active world: the simulation world while the game object
// simulates, else the live world.
#include "game/world/entities/entity.h"

struct World;

// Pool operations, all on the active world. A full pool logs, and returns the
// pool's overflow dummy, which callers may fill freely.
Entity* createEnemy();
Entity* createProjectile();
Entity* createItem();
Entity* createParticle(StringCode animationKey);
Entity* createSpawner(StringCode movementKey, StringCode animationKey);

// A run of particle creations with nothing freed in between, such as a
// freeze laying a block and its frost under every bullet it catches. While
// one is open, each creation on the world that was active at its opening
// searches from the slot after the last one it took (or from the pool's end
// once the pool was full) instead of from slot 0: every slot before that was
// live and none has been freed since, so each particle takes the very slot a
// search from the start gives it, and a run of n creations walks the pool
// once instead of n times. Open one only around code that frees no particle.
class ParticleCreationRun {
public:
    ParticleCreationRun();
    ~ParticleCreationRun();
    ParticleCreationRun(const ParticleCreationRun&) = delete;
    ParticleCreationRun& operator=(const ParticleCreationRun&) = delete;

private:
    const World* outerWorld_;
    int32_t outerSlot_;
};

// The live entity of the pool that carries `handle`, else null.
Entity* getEnemyPtr(EntityHandle handle);
Entity* getProjectilePtr(EntityHandle handle);
Entity* getParticlePtr(EntityHandle handle);
Entity* getSpawnerPtr(EntityHandle handle);

// The first live entity (after `after` when given) whose key equals `key`;
// key 0 matches every live entity.
Entity* findEnemyByMovement(StringCode key, const Entity* after = nullptr);
Entity* findProjectileByMovement(StringCode key, const Entity* after = nullptr);
Entity* findParticleByMovement(StringCode key, const Entity* after = nullptr);
Entity* findSpawnerByMovement(StringCode key, const Entity* after = nullptr);
Entity* findParticleByAnimation(StringCode key, const Entity* after = nullptr);
Entity* findItemByMovement(StringCode key);
Entity* findSpawnerByAnimation(StringCode key);
int countEnemiesByMovement(StringCode key);

// Resets the projectile, enemy, particle and item pools of the active world.
void clearObjectPools();

// Frees the live enemies, projectiles and items of the active world that
// strayed past the kept columns (items get two columns more; projectiles
// also leave past rows -8..8). Dying, 0x10000000-marked and spent (hp <= 0)
// entities stay.
void clearObjectsOutsideColumns(int minColumn, int maxColumn);

// Hits whatever stands on (x, y); returns the number of entities hit.
int damageAtCell(int x, int y, int amount, bool targetPlayer);
