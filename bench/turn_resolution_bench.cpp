// One turn of the live world with every pool full (64 enemies, 720
// projectiles, 160 items, 1,024 particles), graze preview included, against
// its physical floor: one byte copy of a World, which the preview makes
// before it replays the next turn. Goals: under 1 ms on one core and under
// 10 times the copy.
//
// Run: ./build/bench/turn_resolution_bench (counters: turn_us, world_copy_us,
// ratio_to_copy).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench/full_pools.h"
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

}  // namespace
