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
// Both the turn and the copy are timed by the CPU time of the benchmark's
// thread (what a loaded machine inflates least), side by side in the same
// iterations; wall times are given beside them. The library's "CPU" column
// is not the turn: it also counts the untimed copies (the one that restores
// the full world before each turn, and the timed reference copy). The
// "Time" column is the turn's CPU time.
//
// Run: taskset -c 4 ./build/bench/turn_resolution_bench
// --benchmark_repetitions=5 (counters: turn_us and world_copy_us, CPU;
// turn_wall_us and world_copy_wall_us; ratio_to_copy, CPU over CPU; and
// frozen for the armed freeze).
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <memory>

#include "bench/full_pools.h"
#include "game/player/ice_freeze.h"
#include "game/world/entities/game_control.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// CPU seconds of the calling thread.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One span timed both ways.
struct Span {
    double cpu = 0.0;
    double wall = 0.0;
};

template <class Fn>
Span Time(Fn&& fn) {
    const double cpu = ThreadCpuSeconds();
    const auto wall = Clock::now();
    fn();
    return {ThreadCpuSeconds() - cpu, Seconds(Clock::now() - wall)};
}

// The summed times of the measured turns and of as many World copies.
struct TurnsAndCopies {
    Span turns;
    Span copies;
};

// Runs the measured turns, each from `start`, and after each turn times one
// byte copy of the live world into the simulation world, as the preview
// makes it: turn and copy are taken side by side, so a change of the
// machine's load weighs on both alike.
TurnsAndCopies TimeTurns(benchmark::State& state, const World& start) {
    GameControl& game = GameControl::GetInstance();
    TurnsAndCopies total;
    int32_t beat = 0;
    for (auto _ : state) {
        game.liveWorld = start;  // every turn starts from the same world
        const Span turn = Time([&] { game.resolveTurn(++beat, 0, false); });
        state.SetIterationTime(turn.cpu);
        const Span copy = Time([&] {
            game.simWorld = *game.liveWorld;
            benchmark::ClobberMemory();
        });
        total.turns.cpu += turn.cpu;
        total.turns.wall += turn.wall;
        total.copies.cpu += copy.cpu;
        total.copies.wall += copy.wall;
    }
    return total;
}

// The turn's and the copy's counters: mean CPU times, wall times beside
// them, and the ratio of the two CPU times.
void SetTurnCounters(benchmark::State& state, const TurnsAndCopies& t) {
    const double n = static_cast<double>(state.iterations());
    state.counters["turn_us"] = t.turns.cpu / n * 1e6;
    state.counters["turn_wall_us"] = t.turns.wall / n * 1e6;
    state.counters["world_copy_us"] = t.copies.cpu / n * 1e6;
    state.counters["world_copy_wall_us"] = t.copies.wall / n * 1e6;
    state.counters["ratio_to_copy"] = t.turns.cpu / t.copies.cpu;
}

void BM_TurnWithFullPools(benchmark::State& state) {
    FillAllPools();
    GameControl& game = GameControl::GetInstance();
    const auto full = std::make_unique<World>(*game.liveWorld);
    SetTurnCounters(state, TimeTurns(state, *full));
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
    SetTurnCounters(state, TimeTurns(state, *armed));
    state.counters["frozen"] = [&] {
        int n = 0;
        for (const Entity& e : game.liveWorld->projectiles) n += e.isLive() && frozenKindOfKey(e.movementKey) != FreezeKind::None;
        return n;
    }();
}
BENCHMARK(BM_TurnWithArmedFreeze)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
