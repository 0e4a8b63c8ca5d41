// Smoothness of the reported song position: a looping song plays for 10 s
// while a 60 fps frame loop reads its position once a frame, as the sound
// update does. Each reading is compared with the ideal line (44,100 samples
// per second of the performance counter); the constant offset (latency) is
// removed by subtracting the median. Reported in samples: p50 and p99 of the
// deviation and of the frame-to-frame step error, and the largest step error.
// Run it without KIT_TIME=virtual, on the machine's device or, with
// SDL_AUDIODRIVER pointing to a missing driver, on the clock device.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/sound.h"
#include "kit/time.h"

namespace {

void PutLe(std::FILE* f, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xff), f);
}

std::string WriteSilentWav(int seconds) {
    const std::string path = "/tmp/cm-bench-position.wav";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const uint32_t frames = static_cast<uint32_t>(seconds) * 44100;
    std::fputs("RIFF", f);
    PutLe(f, 36 + frames * 2, 4);
    std::fputs("WAVEfmt ", f);
    PutLe(f, 16, 4);
    PutLe(f, 1, 2);
    PutLe(f, 1, 2);
    PutLe(f, 44100, 4);
    PutLe(f, 88200, 4);
    PutLe(f, 2, 2);
    PutLe(f, 16, 2);
    std::fputs("data", f);
    PutLe(f, frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i) PutLe(f, 0, 2);
    std::fclose(f);
    return path;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

void BM_SoundPositionSmoothness(benchmark::State& state) {
    const std::string path = WriteSilentWav(12);
    const int h = kit::LoadSound(path.c_str());
    for (auto _ : state) {
        kit::PlaySound(h, kit::PlayType::Loop);
        kit::WaitMs(300);  // let the device settle
        std::vector<double> pos, us;
        const int64_t start = kit::NowUs();
        for (int frame = 1; frame <= 600; ++frame) {
            kit::WaitUs(start + frame * int64_t{1000000} / 60 - kit::NowUs());
            pos.push_back(static_cast<double>(kit::GetSoundPosition(h)));
            us.push_back(static_cast<double>(kit::NowUs()));
        }
        kit::StopSound(h);
        std::vector<double> deviation, stepError;
        for (size_t i = 0; i < pos.size(); ++i) {
            deviation.push_back(pos[i] - pos[0] - (us[i] - us[0]) * 0.0441);
            if (i > 0) stepError.push_back(std::fabs(pos[i] - pos[i - 1] - (us[i] - us[i - 1]) * 0.0441));
        }
        const double median = Percentile(deviation, 0.5);
        for (double& d : deviation) d = std::fabs(d - median);
        state.counters["dev_p50"] = Percentile(deviation, 0.5);
        state.counters["dev_p99"] = Percentile(deviation, 0.99);
        state.counters["step_err_p50"] = Percentile(stepError, 0.5);
        state.counters["step_err_p99"] = Percentile(stepError, 0.99);
        state.counters["step_err_max"] = Percentile(stepError, 1.0);
    }
    state.SetLabel(kit::SoundDeviceName());
    kit::DeleteSound(h);
    std::remove(path.c_str());
}

BENCHMARK(BM_SoundPositionSmoothness)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
