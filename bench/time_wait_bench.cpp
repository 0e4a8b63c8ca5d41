// Steadiness of the kit's waits: a 60 fps frame loop on an absolute schedule
// for 3 s of real time (run without KIT_TIME=virtual). Reports the standard
// deviation of the frame interval and the p99 lateness past each deadline,
// in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kit/time.h"

namespace {

void BM_FrameWaitSteadiness(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<double> intervals, lateness;
        const int64_t start = kit::NowUs();
        int64_t previous = start;
        for (int frame = 1; frame <= 180; ++frame) {
            const int64_t deadline = start + frame * int64_t{1000000} / 60;
            kit::WaitUs(deadline - kit::NowUs());
            const int64_t now = kit::NowUs();
            intervals.push_back(static_cast<double>(now - previous));
            lateness.push_back(static_cast<double>(now - deadline));
            previous = now;
        }
        double mean = 0.0;
        for (double v : intervals) mean += v;
        mean /= static_cast<double>(intervals.size());
        double var = 0.0;
        for (double v : intervals) var += (v - mean) * (v - mean);
        std::sort(lateness.begin(), lateness.end());
        state.counters["interval_sd_us"] = std::sqrt(var / static_cast<double>(intervals.size()));
        state.counters["late_p99_us"] = lateness[static_cast<size_t>(0.99 * static_cast<double>(lateness.size() - 1))];
    }
}

BENCHMARK(BM_FrameWaitSteadiness)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
