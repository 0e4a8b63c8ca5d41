// One frame of the common looks at full pools: 720 gliding bullets and 1024
// particles queued on a field (goal: well under a millisecond each, so a
// 60 Hz frame keeps its budget), and one turn of 720 x/y bullets.
#include <benchmark/benchmark.h>

#include "engine/media/draw_field.h"
#include "game/player/common_patterns.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/pattern_registry.h"

namespace {

// One frame of the pool's looks, then the field emptied as a shoot would.
template <size_t N>
void DrawPool(Entity (&pool)[N], DrawField& field) {
    const PatternRegistry& registry = PatternRegistry::GetInstance();
    for (Entity& e : pool) registry.callAnimation(&e, &field, e.animationKey);
    for (DrawJobList& list : field.priorities) {
        list.spriteJobs.clear();
        list.fastJobs.clear();
    }
}

void BM_BulletLooksFullPool(benchmark::State& state) {
    registerCommonPatterns();
    clearObjectPools();
    for (int i = 0; i < kProjectilePoolSize; ++i) {
        Entity* e = createProjectile();
        e->animationKey = StrCode("ap_generic_bullet_straight");
        e->movementKey = StrCode("mp_xy_movement");
        e->flags |= 0x10000;  // with the glow
        e->x = i % 7 - 3;
        e->prevX = e->x + 1;
    }
    DrawField field(32);
    World& world = *GameControl::GetInstance().liveWorld;
    for (auto _ : state) DrawPool(world.projectiles, field);
    clearObjectPools();
}
BENCHMARK(BM_BulletLooksFullPool);

void BM_SlashParticlesFullPool(benchmark::State& state) {
    registerCommonPatterns();
    DrawField field(32);
    World& world = *GameControl::GetInstance().liveWorld;
    for (auto _ : state) {
        state.PauseTiming();
        clearObjectPools();
        for (int i = 0; i < kParticlePoolSize; ++i)
            createParticle(StrCode("ap_velna_attack_particle"))->animWork[0] = i % 3 - 1;
        state.ResumeTiming();
        DrawPool(world.particles, field);
    }
    clearObjectPools();
}
BENCHMARK(BM_SlashParticlesFullPool);

void BM_XYMovementTurnFullPool(benchmark::State& state) {
    registerCommonPatterns();
    clearObjectPools();
    for (int i = 0; i < kProjectilePoolSize; ++i) {
        Entity* e = createProjectile();
        e->movementKey = StrCode("mp_xy_movement");
        e->moveWork[2] = 1 << 30;  // never steps, so the pool stays full
    }
    PatternRegistry& registry = PatternRegistry::GetInstance();
    World& world = *GameControl::GetInstance().liveWorld;
    for (auto _ : state)
        for (Entity& e : world.projectiles) benchmark::DoNotOptimize(registry.callMovement(&e, e.movementKey));
    clearObjectPools();
}
BENCHMARK(BM_XYMovementTurnFullPool);

}  // namespace
