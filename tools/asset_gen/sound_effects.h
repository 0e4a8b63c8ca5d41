#pragma once
// Placeholder sound effects: short, distinct WAVs.
//
// Manifest line (sound_effects.txt):
//   NAME KIND HZ MS
// NAME is the file name without ".wav" below sound/sfx ('/' makes
// subfolders; "0x" + 16 hex digits for an effect known only by its code);
// KIND one of blip, click, chime, sweep, noise; HZ the pitch; MS the length.
#include <string>
#include <vector>

#include "tools/asset_gen/manifest.h"

namespace asset_gen {

enum class EffectKind { Blip, Click, Chime, Sweep, Noise };

struct EffectSpec {
    std::string name;
    EffectKind kind = EffectKind::Blip;
    double hz = 880;
    int ms = 100;
};

bool ParseEffectManifest(const Manifest& m, std::vector<EffectSpec>& effects, std::string& error);
std::vector<float> SynthesizeEffect(const EffectSpec& effect);
// The information file the game expects beside each effect: the sampling
// rate in the music description's form.
std::string EffectInformation(const EffectSpec& effect);
// Writes sfx/NAME.wav and its information file sfx/NAME.txt below `soundRoot`.
bool WriteEffect(const std::string& soundRoot, const EffectSpec& effect, std::string& error);

}  // namespace asset_gen
