/*
 * Rebuilds the game object, registers the game's patterns plus three movements and one animation
 * defined here, then fills the enemy, projectile, item and particle pools to their sizes. Place
 * puts each entity on a grid cell and gives it a movement key and the bench animation. After that,
 * each turn the movement functions shift the entities and the animation queues one sprite per
 * entity.
 */
#include "bench/full_pools.h"

#include <memory>

#include "engine/media/draw_field.h"
#include "game/assembly/all_patterns.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/pattern_registry.h"

namespace {

// Bullets step one cell left a turn and come back in at the right edge.
int32_t mp_bench_bullet(Entity* e) {
    // At kEdgeGridMin the bullet jumps back to kEdgeGridMax, so it never leaves the grid.
    e->x = e->x > kEdgeGridMin ? e->x - 1 : kEdgeGridMax;
    return 0;
}
// Enemies step up and down in turn; items and particles stay.
int32_t mp_bench_enemy(Entity* e) {
    // moveWork[0] counts the entity's turns: even counts step down one cell, odd counts step back,
    // so y swaps between two rows.
    e->y += (e->moveWork[0]++ % 2 == 0) ? 1 : -1;
    return 0;
}
int32_t mp_bench_still(Entity*) { return 0; }

int32_t ap_bench_sprite(Entity* e, DrawField* field) {
    const GameControl& game = GameControl::GetInstance();
    // Grid cell to field position, e.g. a cell size of 32 puts x = 2 at 64 past fieldOriginX.
    const double x = game.fieldOriginX + e->x * game.cellSize;
    const double y = game.fieldOriginY + e->y * game.cellSize;
    // The angle comes from work, the entity's pool index set by Place, and the colour from its
    // randomTag, so neighbouring sprites differ.
    field->queueSprite({.family = StrCode("dot"), .priority = 20, .x = x, .y = y, .scaleX = 12.0,
                        .scaleY = 12.0, .angle = e->work * 0.01, .blendMode = 1, .color = e->randomTag});
    return 0;
}

const PatternEntry kBenchMovements[] = {
    PatternEntry::Movement("mp_bench_bullet", "bench bullet", mp_bench_bullet),
    PatternEntry::Movement("mp_bench_enemy", "bench enemy", mp_bench_enemy),
    PatternEntry::Movement("mp_bench_still", "bench still", mp_bench_still),
    PatternEntry::End(),
};
const PatternEntry kBenchAnimations[] = {
    PatternEntry::Animation(kBenchAnimation, "bench sprite", ap_bench_sprite),
    PatternEntry::End(),
};

void Place(Entity* e, int index, int columns, const char* movement, int hp) {
    // With 9 columns, index 20 lands in column 20 % 9 = 2 and row 20 / 9 = 2, both offset by
    // kEdgeGridMin and wrapped to the grid's span.
    e->x = kEdgeGridMin + index % columns % (kEdgeGridMax - kEdgeGridMin + 1);
    e->y = kEdgeGridMin + (index / columns) % (kEdgeGridMax - kEdgeGridMin + 1);
    e->prevX = e->x;
    e->prevY = e->y;
    e->hp = e->prevHp = e->maxHp = e->prevMaxHp = hp;
    e->attackLevel = 1;
    e->work = index;
    e->randomTag = 0x40A0FF + index * 97;
    e->movementKey = StrCode(movement);
    e->animationKey = StrCode(kBenchAnimation);
}

}  // namespace

void FillAllPools() {
    // A game object as start-up builds it, rebuilt in place.
    GameControl& fresh = GameControl::GetInstance();
    // The object is rebuilt at the same address, so references to it stay valid.
    std::destroy_at(&fresh);
    std::construct_at(&fresh);
    registerAllPatterns();
    PatternRegistry::GetInstance().addMovementPatterns(kBenchMovements);
    PatternRegistry::GetInstance().addAnimationPatterns(kBenchAnimations);
    GameControl& game = GameControl::GetInstance();
    Entity& player = game.liveWorld->player;
    player.flags |= kEntityLive | kEntityNoDeath;
    player.hp = player.prevHp = player.maxHp = player.prevMaxHp = 5000;
    player.animationKey = StrCode(kBenchAnimation);
    for (int i = 0; i < kEnemyPoolSize; ++i) Place(createEnemy(), i, 8, "mp_bench_enemy", 1000000);
    for (int i = 0; i < kProjectilePoolSize; ++i) Place(createProjectile(), i, 9, "mp_bench_bullet", 1);
    for (int i = 0; i < kItemPoolSize; ++i) Place(createItem(), i, 9, "mp_bench_still", 1);
    for (int i = 0; i < kParticlePoolSize; ++i) {
        Entity* e = createParticle(StrCode(kBenchAnimation));
        Place(e, i, 9, "mp_bench_still", 1);
    }
}
