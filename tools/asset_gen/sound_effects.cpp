/*
 * Turns the sound-effects manifest into EffectSpec values and writes each one as a WAV with an
 * information file beside it. Parsing checks every line before anything is synthesised.
 * SynthesizeEffect builds the samples from the kind, pitch and length, and WriteEffect then writes
 * the WAV and its text file below sfx.
 */
#include "tools/asset_gen/sound_effects.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>
#include <utility>

#include "tools/asset_gen/audio_files.h"

namespace asset_gen {

bool ParseEffectManifest(const Manifest& m, std::vector<EffectSpec>& effects, std::string& error) {
    static const std::pair<const char*, EffectKind> kKinds[] = {{"blip", EffectKind::Blip},
                                                                {"click", EffectKind::Click},
                                                                {"chime", EffectKind::Chime},
                                                                {"sweep", EffectKind::Sweep},
                                                                {"noise", EffectKind::Noise}};
    std::set<std::string> seen;
    for (const auto& l : m.lines) {
        const auto& f = l.fields;
        if (f.size() != 4) {
            error = LineError(m, l, "expected: NAME KIND HZ MS");
            return false;
        }
        EffectSpec e;
        e.name = f[0];
        bool known = false;
        // The kind names are distinct, so at most one entry matches even without a break.
        for (const auto& [n, k] : kKinds)
            if (f[1] == n) {
                e.kind = k;
                known = true;
            }
        const auto hz = ParseReal(f[2]);
        const auto ms = ParseInt(f[3]);
        if (!known) {
            error = LineError(m, l, "unknown kind " + f[1]);
            return false;
        }
        if (!hz || *hz < 20 || *hz > 16000 || !ms || *ms < 5 || *ms > 3000) {
            error = LineError(m, l, "HZ 20..16000 and MS 5..3000");
            return false;
        }
        // The empty check must come before front(), which needs at least one character. The
        // leading-'/' and ".." checks keep the name below sfx.
        if (e.name.empty() || e.name.find("..") != std::string::npos || e.name.front() == '/' ||
            !seen.insert(e.name).second) {
            error = LineError(m, l, "bad or repeated name " + e.name);
            return false;
        }
        e.hz = *hz;
        e.ms = static_cast<int>(*ms);
        effects.push_back(std::move(e));
    }
    return true;
}

// Every kind peaks near 0.3 of full scale: two effects at once on the
// loudest chord of a song still mix below full scale at the default volumes.
std::vector<float> SynthesizeEffect(const EffectSpec& e) {
    // Multiplying before dividing keeps whole samples: at 48000 Hz, 100 ms gives 4800000 / 1000 =
    // 4800 samples.
    const std::size_t n = static_cast<std::size_t>(kSampleRate) * e.ms / 1000;
    std::vector<float> out(n);
    // Setting the low bit makes the xorshift state nonzero, because a zero state would stay zero
    // and give silence. The same name always gives the same noise.
    uint64_t noise = ParseCode(e.name) | 1;  // a fixed seed per effect
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double u = static_cast<double>(i) / n;  // 0..1 through the effect
        // The last 64 samples fade linearly so the effect does not end on a click: one sample
        // before the end the gain is 1/64, and 64 or more before the end it is 1.
        const double release = std::min(1.0, (n - i) / 64.0);
        double v = 0;
        switch (e.kind) {
            case EffectKind::Blip: {  // square-ish tone falling an octave
                // The phase is accumulated rather than computed from t, so the wave stays
                // continuous while the pitch slides from hz down to hz/2. tanh keeps the peak at
                // 0.3.
                phase += e.hz * (1.0 - 0.5 * u) / kSampleRate;
                v = 0.3 * std::tanh(4.0 * std::sin(2 * std::numbers::pi * phase)) * (1.0 - u);
                break;
            }
            case EffectKind::Click:
                // The 4 ms time constant leaves e^-3, about 5%, of the level after 12 ms.
                v = 0.3 * std::cos(2 * std::numbers::pi * e.hz * t) * std::exp(-t / 0.004);
                break;
            case EffectKind::Chime:
                // The decay constant is a third of the length, so a 300 ms chime is down to e^-3,
                // about 5%, at its end.
                v = (0.2 * std::sin(2 * std::numbers::pi * e.hz * t) +
                     0.125 * std::sin(2 * std::numbers::pi * e.hz * 2.76 * t)) *
                    std::exp(-t / (e.ms / 3000.0));
                break;
            case EffectKind::Sweep:
                // The pitch rises from hz to 2 hz, while the level falls to 0.3 of its start.
                phase += e.hz * (1.0 + u) / kSampleRate;
                v = 0.3 * std::sin(2 * std::numbers::pi * phase) * (1.0 - u * 0.7);
                break;
            case EffectKind::Noise: {
                noise ^= noise << 13;
                noise ^= noise >> 7;
                noise ^= noise << 17;
                // The top 53 bits become a double in [0, 1), which is then mapped to [-1, 1).
                const double white = static_cast<double>(noise >> 11) / static_cast<double>(1ull << 53) * 2.0 - 1.0;
                v = 0.3 * white * (1.0 - u) * (1.0 - u);
                break;
            }
        }
        out[i] = static_cast<float>(v * release);
    }
    return out;
}

std::string EffectInformation(const EffectSpec& e) {
    return "# " + e.name + ": placeholder effect written by the asset generator\nsamplingrate:" +
           std::to_string(kSampleRate) + "\n";
}

bool WriteEffect(const std::string& soundRoot, const EffectSpec& e, std::string& error) {
    const std::filesystem::path base = std::filesystem::path(soundRoot) / "sfx" / e.name;
    std::error_code ec;
    // The error_code overload reports failure instead of throwing, and a directory that already
    // exists is not an error.
    std::filesystem::create_directories(base.parent_path(), ec);
    const std::string wav = base.string() + ".wav";
    if (!WriteWav(wav, SynthesizeEffect(e), kSampleRate)) {
        error = wav + ": cannot be written";
        return false;
    }
    // The game looks for an information file beside every sound.
    const std::string information = base.string() + ".txt";
    std::ofstream file(information, std::ios::binary);
    file << EffectInformation(e);
    // Checking the stream after the write catches a file that could not be opened as well as a
    // failed write.
    if (!file) {
        error = information + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace asset_gen
