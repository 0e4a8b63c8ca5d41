// One turn of the live world with every pool full (64 enemies, 720
// projectiles, 160 items, 1,024 particles), graze preview included, against
// its physical floor: one byte copy of a World, which the preview makes
// before it replays the next turn. Goals: under 1 ms on one core and under
// 10 times the copy.
//
// The second benchmark is the same turn with an armed freeze of the ice
// character on the full projectile pool: frozen markers spread the freeze to
// the bullets around them in every propagation pass, and with argument 1 the
// detonator goes off in the measured turn (weights, damage, shatter).
//
// Run: ./build/bench/turn_resolution_bench (counters: turn_us, world_copy_us,
// ratio_to_copy, and frozen for the armed freeze).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench/full_pools.h"
#include "game/player/ice_freeze.h"
#include "game/world/entities/game_control.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Mean seconds of one World copy over `rounds` copies.
double WorldCopySeconds(int rounds) {
    GameControl& game = GameControl::GetInstance();
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        game.simWorld = *game.liveWorld;
        benchmark::ClobberMemory();
    }
    return Seconds(Clock::now() - start) / rounds;
}

void BM_TurnWithFullPools(benchmark::State& state) {
    FillAllPools();
    GameControl& game = GameControl::GetInstance();
    const auto full = std::make_unique<World>(*game.liveWorld);
    const double copy = WorldCopySeconds(2000);

    double total = 0.0;
    int32_t beat = 0;
    for (auto _ : state) {
        game.liveWorld = *full;  // every turn starts from the same full world
        const auto start = Clock::now();
        game.resolveTurn(++beat, 0, false);
        const double seconds = Seconds(Clock::now() - start);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double turn = total / static_cast<double>(state.iterations());
    state.counters["turn_us"] = turn * 1e6;
    state.counters["world_copy_us"] = copy * 1e6;
    state.counters["ratio_to_copy"] = turn / copy;
    state.counters["live_projectiles"] = [&] {
        int n = 0;
        for (const Entity& e : game.liveWorld->projectiles) n += (e.flags & kEntityLive) != 0;
        return n;
    }();
}
BENCHMARK(BM_TurnWithFullPools)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Every 40th projectile of the full pool becomes a frozen four-way marker and
// the last one the detonator; the pool stays full. The particle pool is
// emptied: every bullet that freezes lays four particles, which a full pool
// would turn into one overflow warning each.
void ArmFreeze(World& w, bool detonateNow) {
    for (Entity& e : w.particles) e.flags = 0;
    constexpr int kMarkerEvery = 40;
    for (int i = 0; i < kProjectilePoolSize - 1; i += kMarkerEvery) {
        Entity& m = w.projectiles[i];
        m.movementKey = kFrozenFourWayKey;
        m.flags |= kIceObject | kEntityNoCollision | kEntityGuarded;
    }
    Entity& d = w.projectiles[kProjectilePoolSize - 1];
    d.movementKey = 0;
    d.preTurnKey = kFreezeDetonatorKey;
    d.flags |= kIceObject | kEntityNoCollision;
    d.moveWork[0] = detonateNow ? 1 : 1000;  // delay
    d.moveWork[1] = detonateNow ? 1 : 0;     // turns counted
    d.moveWork[2] = 10;                      // damage
}

void BM_TurnWithArmedFreeze(benchmark::State& state) {
    FillAllPools();
    GameControl& game = GameControl::GetInstance();
    game.setCharacterType(kCharacterIce);
    ArmFreeze(*game.liveWorld, state.range(0) != 0);
    const auto armed = std::make_unique<World>(*game.liveWorld);
    const double copy = WorldCopySeconds(2000);

    double total = 0.0;
    int32_t beat = 0;
    for (auto _ : state) {
        game.liveWorld = *armed;
        const auto start = Clock::now();
        game.resolveTurn(++beat, 0, false);
        const double seconds = Seconds(Clock::now() - start);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double turn = total / static_cast<double>(state.iterations());
    state.counters["turn_us"] = turn * 1e6;
    state.counters["world_copy_us"] = copy * 1e6;
    state.counters["ratio_to_copy"] = turn / copy;
    state.counters["frozen"] = [&] {
        int n = 0;
        for (const Entity& e : game.liveWorld->projectiles) n += e.isLive() && frozenKindOfKey(e.movementKey) != FreezeKind::None;
        return n;
    }();
}
BENCHMARK(BM_TurnWithArmedFreeze)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
