#include "tools/asset_gen/sound_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/tools/manifest_fault.h"

namespace asset_gen {
namespace {

uint32_t Le32(const std::string& b, std::size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

TEST(SoundEffects, EachKindIsAShortDistinctMonoWav) {
    Manifest m;
    std::string error;
    ASSERT_TRUE(ParseManifestText("sound_effects.txt",
                                  "ui/blip blip 880 100\nclick click 2000 40\n0xbedba2b8eb19f6f2 chime 1320 300\n"
                                  "sweep sweep 440 250\nnoise noise 200 450\n",
                                  m, error));
    std::vector<EffectSpec> effects;
    ASSERT_TRUE(ParseEffectManifest(m, effects, error)) << error;
    ASSERT_EQ(effects.size(), 5u);
    TempDir dir;
    std::vector<std::string> bodies;
    for (const auto& e : effects) {
        ASSERT_TRUE(WriteEffect(dir.path().string(), e, error)) << error;
        const std::string wav = dir.Read("sfx/" + e.name + ".wav");
        ASSERT_GE(wav.size(), 44u);
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(Le32(wav, 24), 44100u);                               // sample rate
        EXPECT_EQ(static_cast<unsigned char>(wav[22]), 1);              // mono
        const uint32_t bytes = Le32(wav, 40);
        EXPECT_EQ(bytes, 44100u * e.ms / 1000 * 2) << e.name;           // the asked length
        EXPECT_EQ(wav.size(), 44u + bytes);
        const std::vector<float> s = SynthesizeEffect(e);
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.2f) << e.name;
        EXPECT_LE(peak, 1.0f) << e.name;
        EXPECT_LT(std::fabs(s.back()), 0.05f) << e.name << " ends with a click";
        bodies.push_back(wav.substr(44, 4000));
        EXPECT_NE(dir.Read("sfx/" + e.name + ".txt").find("\nsamplingrate:44100\n"), std::string::npos)
            << e.name << ": the information file beside it";
    }
    for (std::size_t i = 0; i < bodies.size(); ++i)
        for (std::size_t j = i + 1; j < bodies.size(); ++j) EXPECT_NE(bodies[i], bodies[j]);
}

TEST(SoundEffects, ManifestFaultsNameTheirLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"a blip 880\n", ":1: expected"},
        {"a boom 880 100\n", ":1: unknown kind"},
        {"a blip 5 100\n", ":1: HZ"},
        {"a blip 880 1\n", ":1: HZ"},
        {"../a blip 880 100\n", ":1: bad or repeated name"},
        {"a blip 880 100\na click 880 100\n", ":2: bad or repeated name"},
    };
    for (const auto& c : cases)
        ExpectManifestFault("sound_effects.txt", c.text, [](const Manifest& m, std::string& error) {
            std::vector<EffectSpec> effects;
            return ParseEffectManifest(m, effects, error);
        }, c.message);
}

}  // namespace
}  // namespace asset_gen
