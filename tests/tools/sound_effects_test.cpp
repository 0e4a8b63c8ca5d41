/*
 * Tests the placeholder sound effect generator. ParseEffectManifest turns manifest lines into
 * EffectSpecs, WriteEffect writes each one as a WAV plus an information file under sfx, and
 * SynthesizeEffect returns the raw samples. One test reads the WAV header bytes directly. Another
 * loads the real generated tree into SoundControl with fresh-start settings, plays stage 1's music
 * with the two loudest effects on top, and takes the kit's mixed output to check that it stays
 * below full scale.
 */
#include "tools/asset_gen/sound_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "engine/media/sound_control.h"
#include "engine/shell/settings.h"
#include "kit/sound.h"
#include "tests/support/save_stores.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/manifest_fault.h"
#include "tools/asset_gen/music.h"

namespace asset_gen {
namespace {

// Reads a little-endian 32-bit value at offset at by shifting in the bytes from the highest
// address down to the lowest.
uint32_t Le32(const std::string& b, std::size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

TEST(SoundEffects, EachKindIsAShortDistinctMonoWav) {
    Manifest m;
    std::string error;
    // A name may carry a folder, as ui/blip does, or be written as a hex code literal.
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
        // The offsets follow the canonical 44-byte WAV header: channel count at 22, sample rate at
        // 24, data size at 40.
        EXPECT_EQ(Le32(wav, 24), 44100u);                               // sample rate
        EXPECT_EQ(static_cast<unsigned char>(wav[22]), 1);              // mono
        const uint32_t bytes = Le32(wav, 40);
        // 16-bit mono takes two bytes per sample, so a 100 ms blip is 4410 samples, or 8820 bytes.
        EXPECT_EQ(bytes, 44100u * e.ms / 1000 * 2) << e.name;           // the asked length
        EXPECT_EQ(wav.size(), 44u + bytes);
        const std::vector<float> s = SynthesizeEffect(e);
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.2f) << e.name;
        EXPECT_LE(peak, 1.0f) << e.name;
        // A last sample near zero means the sound fades out rather than stopping abruptly.
        EXPECT_LT(std::fabs(s.back()), 0.05f) << e.name << " ends with a click";
        // The first 4000 data bytes serve as a fingerprint, and every pair of kinds must differ.
        bodies.push_back(wav.substr(44, 4000));
        EXPECT_NE(dir.Read("sfx/" + e.name + ".txt").find("\nsamplingrate:44100\n"), std::string::npos)
            << e.name << ": the information file beside it";
    }
    for (std::size_t i = 0; i < bodies.size(); ++i)
        for (std::size_t j = i + 1; j < bodies.size(); ++j) EXPECT_NE(bodies[i], bodies[j]);
}

float PeakOf(const std::vector<float>& samples) {
    float peak = 0;
    for (float v : samples) peak = std::max(peak, std::fabs(v));
    return peak;
}

// Reads a real manifest from CM_MANIFEST_DIR; failures are only EXPECTs, so a bad manifest returns
// whatever rows were parsed and the caller's ASSERTs stop the test.
template <typename Spec, typename Parse>
std::vector<Spec> ManifestRows(const char* file, Parse parse) {
    Manifest m;
    std::string error;
    std::vector<Spec> rows;
    EXPECT_TRUE(ReadManifest(std::string(CM_MANIFEST_DIR) + "/" + file, m, error)) << error;
    EXPECT_TRUE(parse(m, rows, error)) << error;
    return rows;
}

// At the settings of a fresh start, the two loudest placeholder effects
// landing on stage 1's loudest chord (an accented one) mix below full scale:
// the generated tree, loaded and played by the game's sound manager, mixed
// by the kit. An effect on an accent used to clip.
TEST(SoundEffects, TwoEffectsOnTheLoudestChordStayBelowFullScale) {
    const auto songs = ManifestRows<SongSpec>("songs.txt", ParseSongManifest);
    auto effects = ManifestRows<EffectSpec>("sound_effects.txt", ParseEffectManifest);
    const auto stage1 = std::find_if(songs.begin(), songs.end(), [](const SongSpec& s) { return s.name == "stage1"; });
    ASSERT_NE(stage1, songs.end());
    ASSERT_GE(effects.size(), 2u);
    // Sorting by synthesized peak, loudest first, makes effects[0] and effects[1] the two most
    // likely to push the mix into clipping.
    std::sort(effects.begin(), effects.end(), [](const EffectSpec& a, const EffectSpec& b) {
        return PeakOf(SynthesizeEffect(a)) > PeakOf(SynthesizeEffect(b));
    });
    const std::vector<float> song = SynthesizeSong(*stage1);
    // The index of stage 1's largest absolute sample marks the chord the effects are laid on.
    const int64_t loudest = std::max_element(song.begin(), song.end(), [](float a, float b) {
        return std::fabs(a) < std::fabs(b);
    }) - song.begin();

    FreshSaveStores stores;
    // Every setting that is not a code is set to its reset value, as on a fresh start, before
    // ApplySettings takes them in.
    for (const SettingsKey& key : kSettingsKeys)
        if (!key.isCode) SettingInt(key.name) = static_cast<int32_t>(key.resetValue);
    ApplySettings();
    SoundControl& sound = SoundControl::GetInstance();
    const std::filesystem::path tree = std::filesystem::path(CM_ASSET_DIR) / "sound";
    ASSERT_GT(sound.LoadRootDirectory((tree / stage1->folder).c_str()), 0);
    ASSERT_GT(sound.LoadRootDirectory((tree / "sfx").c_str()), 0);
    ASSERT_EQ(sound.LoadAllGroups(), 0);

    sound.PlayBGM(ParseCode(stage1->name), 0, 1.0, 0.0);
    constexpr int64_t kLead = 64;  // the effects start this many frames before the chord's peak
    // The mixer is advanced to kLead frames before the loudest sample so that the effects' attacks
    // overlap the chord; 8192 stereo frames are then captured.
    ASSERT_TRUE(kit::AdvanceSoundFrames(loudest - kLead));
    sound.PlaySE(ParseCode(effects[0].name), 1.0, 1.0, -1, 0);
    sound.PlaySE(ParseCode(effects[1].name), 1.0, 1.0, -1, 0);
    sound.Update(1.0);
    std::vector<int16_t> mix(2 * 8192);
    ASSERT_TRUE(kit::AdvanceSoundFrames(8192, mix.data()));
    int peak = 0;
    for (int16_t v : mix) peak = std::max(peak, std::abs(static_cast<int>(v)));
    // A peak above 8000 shows the mix is not silent, and a peak below 32767 shows no sample
    // reached full scale.
    EXPECT_GT(peak, 8000) << "the song and the effects are heard";
    EXPECT_LT(peak, 32767) << effects[0].name << " and " << effects[1].name << " on the chord at " << loudest;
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
