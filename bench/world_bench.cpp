// The per-turn costs of the world: a pattern call per live entity, a pool
// creation scan, and the byte copy of the live world into the simulation.
#include <benchmark/benchmark.h>

#include "game/assembly/all_patterns.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/pattern_registry.h"

namespace {

int32_t benchMove(Entity* e) { return e->x; }

void BM_CallMovement(benchmark::State& state) {
    registerAllPatterns();
    const PatternEntry rows[] = {PatternEntry::Movement("mp_bench_move", "bench", benchMove), PatternEntry::End()};
    PatternRegistry& registry = PatternRegistry::GetInstance();
    registry.addMovementPatterns(rows);
    Entity& e = GameControl::GetInstance().liveWorld->enemies[0];
    const StringCode key = StrCode("mp_bench_move");
    for (auto _ : state) benchmark::DoNotOptimize(registry.callMovement(&e, key));
}
BENCHMARK(BM_CallMovement);

void BM_FillAndClearProjectiles(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < kProjectilePoolSize; ++i) benchmark::DoNotOptimize(createProjectile());
        clearObjectPools();
    }
}
BENCHMARK(BM_FillAndClearProjectiles);

void BM_CopyWorldForPreview(benchmark::State& state) {
    GameControl& game = GameControl::GetInstance();
    for (auto _ : state) {
        game.simWorld = *game.liveWorld;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyWorldForPreview);

}  // namespace
