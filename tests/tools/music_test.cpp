/*
 * Tests the song generator. It covers BeatSample's beat clock, the audio WriteSong writes as an
 * Ogg file with its description text, the accent pattern of SynthesizeSong, the per-language and
 * music-room fields of MusicDescription, and the song manifest's errors. DecodeOgg reads a written
 * file back through the kit reader and keeps channel 0 as floats. OnsetNear finds where each beat
 * starts in that audio, and DescriptionKeys splits the description into key:value pairs so its
 * length and loop point can be compared with the decoded audio.
 */
#include "tools/asset_gen/music.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/media/sound_info.h"
#include "kit/sound_file.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/manifest_fault.h"

namespace asset_gen {
namespace {

// On a failed read, total stays -1 and rate stays 0, so the rate assertion in the caller catches
// an unreadable file.
struct Decoded {
    long rate = 0;
    int channels = 0;
    long long total = -1;        // frames
    std::vector<float> left;     // channel 0
};

Decoded DecodeOgg(const std::string& path) {
    Decoded d;
    kit::SoundFileFacts facts;
    std::vector<int16_t> pcm;
    if (kit::ReadSoundFile(path.c_str(), &facts, &pcm) != 0) return d;
    d.rate = facts.rate;
    d.channels = facts.channels;
    d.total = facts.frames;
    d.left.resize(static_cast<size_t>(facts.frames));
    // The PCM is interleaved, so frame i's left sample is at i * channels; dividing by 32768 maps
    // int16 into [-1, 1).
    for (size_t i = 0; i < d.left.size(); ++i) d.left[i] = pcm[i * facts.channels] / 32768.0f;
    return d;
}

std::map<std::string, std::string> DescriptionKeys(const std::string& text) {
    std::map<std::string, std::string> keys;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Skips blank lines, # comments and locale section markers; a key seen again, as in a
        // second locale section, overwrites the earlier value.
        if (line.empty() || line[0] == '#' || line.find("[[[locale=") != std::string::npos) continue;
        const auto colon = line.find(':');
        // Splits at the first colon only, so a value may itself contain colons.
        if (colon != std::string::npos) keys[line.substr(0, colon)] = line.substr(colon + 1);
    }
    return keys;
}

// The first sample near `expected` whose level reaches half of the beat's peak.
long long OnsetNear(const std::vector<float>& x, long long expected) {
    // The window runs from 400 samples before to 1500 after the expected onset, clamped to the
    // signal. An empty window leaves the loops idle and returns -1, which the caller's 2-sample
    // tolerance then rejects.
    const long long from = std::max(0LL, expected - 400);
    const long long to = std::min(static_cast<long long>(x.size()), expected + 1500);
    float peak = 0;
    for (long long i = from; i < to; ++i) peak = std::max(peak, std::fabs(x[i]));
    for (long long i = from; i < to; ++i)
        if (std::fabs(x[i]) >= 0.5f * peak) return i;
    return -1;
}

TEST(Music, BeatSampleMatchesTheBeatClockFormula) {
    for (long long k = 0; k < 200; ++k)
        EXPECT_EQ(BeatSample(120, k + 1), static_cast<long long>(std::floor(44100.0 * 60 / 120 * (k + 1))));
    // A beat length that is not a whole number: 44100 * 60 / 148 * 3 = 53635.13..., floored to
    // 53635.
    EXPECT_EQ(BeatSample(148, 3), static_cast<long long>(std::floor(44100 * 60.0 / 148 * 3)));
}

struct OnsetCase {
    double bpm;
    int firstBeat;
};

TEST(Music, EveryBeatStartsOnItsSampleInTheDecodedOgg) {
    // Tempos with whole and fractional beat lengths and first beats of 0, 1 and 3; beat k is
    // expected at beat index k + firstBeat.
    const OnsetCase cases[] = {{120, 1}, {148, 1}, {195, 0}, {72, 3}};
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bpm);
        SongSpec song;
        song.folder = "music-set1";
        song.name = "beat-test";
        song.bpm = c.bpm;
        song.firstBeat = c.firstBeat;
        song.beats = 12;
        song.loopBeat = 4;
        song.key = "A-minor";
        song.titleEnglish = "Beat";
        song.titleJapanese = "ビート";
        std::string error;
        ASSERT_TRUE(WriteSong(dir.path().string(), song, error)) << error;
        const Decoded d = DecodeOgg((dir.path() / "music-set1" / "beat-test.ogg").string());
        ASSERT_EQ(d.rate, 44100);
        ASSERT_EQ(d.channels, 2);
        for (long long k = 0; k < song.beats; ++k) {
            const long long expected =
                static_cast<long long>(std::floor(44100.0 * 60 / c.bpm * static_cast<double>(k + c.firstBeat)));
            const long long onset = OnsetNear(d.left, expected);
            // Each onset must fall within 2 samples of the formula; for example, at 120 bpm with
            // firstBeat 1, beat 0 is expected at sample 22050.
            EXPECT_LE(std::llabs(onset - expected), 2) << "beat " << k << " expected at " << expected;
        }
        const auto keys = DescriptionKeys(dir.Read("music-set1/beat-test.txt"));
        // The description's length must equal the decoded frame count, which must also match the
        // samples actually decoded.
        EXPECT_EQ(std::stoll(keys.at("length")), d.total);
        EXPECT_EQ(static_cast<long long>(d.left.size()), d.total);
        // The loop point is the sample of beat loopBeat + firstBeat: at 120 bpm with firstBeat 1,
        // 4 + 1 = 5 beats gives 110250.
        EXPECT_EQ(std::stoll(keys.at("looppoint")),
                  static_cast<long long>(std::floor(44100.0 * 60 / c.bpm * (4 + c.firstBeat))));
        EXPECT_EQ(std::stod(keys.at("bpm")), c.bpm);
        EXPECT_EQ(keys.at("samplingrate"), "44100");
        EXPECT_EQ(keys.at("mainkey"), "A-minor");
    }
}

TEST(Music, AccentFallsOnEveryFourthBeatFromTheFirstBeat) {
    SongSpec song;
    song.bpm = 120;
    song.firstBeat = 1;
    song.beats = 8;
    const std::vector<float> x = SynthesizeSong(song);
    // Levels are read at each beat's own onset sample, so the comparison is between attack levels:
    // beats 1 and 5 must be more than 30% louder than their neighbours.
    auto peakAt = [&](long long m) { return std::fabs(x[BeatSample(120, m)]); };
    EXPECT_GT(peakAt(1), 1.3f * peakAt(2));
    EXPECT_GT(peakAt(5), 1.3f * peakAt(4));
    EXPECT_NEAR(peakAt(2), peakAt(3), 1e-3);
    // Eight beats from firstBeat 1 end at beat 9's sample, so the song is 9 * 22050 = 198450
    // samples long.
    EXPECT_EQ(x.size(), static_cast<std::size_t>(BeatSample(120, 9)));
}

TEST(Music, DescriptionHasATitlePerLanguage) {
    SongSpec song;
    song.name = "stage1";
    song.titleEnglish = "Stage One";
    song.titleJapanese = "ステージ1";
    const std::string d = MusicDescription(song);
    EXPECT_NE(d.find("[[[locale=english]]]\nname:Stage One\n"), std::string::npos);
    EXPECT_NE(d.find("[[[locale=japanese]]]\nname:ステージ1\n"), std::string::npos);
}

// A music-room track's fields reach the game: its description, read by the
// game's own reader, carries the number, the hidden title, the description
// over two lines, the info lines by their codes and the key changes at the
// samples of their beats.
TEST(Music, MusicRoomFieldsReachTheGamesReader) {
    Manifest m;
    std::string error;
    // The first line lists a song at tempo 120 in D-major with two titles. The room line gives the
    // number 7, quoted NAME=VALUE fields with an escaped newline, and transpose points counted in
    // beats.
    ASSERT_TRUE(ParseManifestText("songs.txt",
                                  "set song 120 1 16 0 D-major \"A\" \"B\"\n"
                                  "room song 7 \"hidden=? Unknown\" \"desc=First line\\nSecond line\" "
                                  "\"info2=Second info\" transpose=4:E-minor,8:F-major\n",
                                  m, error))
        << error;
    std::vector<SongSpec> songs;
    ASSERT_TRUE(ParseSongManifest(m, songs, error)) << error;
    ASSERT_EQ(songs.size(), 1u);
    const std::string text = MusicDescription(songs[0]);
    SoundInfo info;
    // The game's own reader parses the generated text, and 0 is its success return.
    ASSERT_EQ(ReadMusicDescriptionFile(info, &text, "song"), 0);
    EXPECT_EQ(info.musicRoomId, 7);
    EXPECT_EQ(info.mainKey, MusicalKeyIndex("D-major"));
    // Text properties are looked up by fixed 64-bit codes; the field that was not given reads back
    // as an empty string.
    EXPECT_EQ(info.GetTextProperty(0x9A75592F39D0A6F5ull), "? Unknown");
    EXPECT_EQ(info.GetTextProperty(0x0000D09F7845D716ull), "First line\nSecond line");
    EXPECT_EQ(info.GetTextProperty(0x725C9C4FFF2019DCull), "Second info");
    EXPECT_EQ(info.GetTextProperty(0x725D1AEF1380A9BFull), "") << "info1 not given";
    // Transpose beats are offset by the first beat: beat 4 with firstBeat 1 is at BeatSample(120,
    // 5) = 110250, and beat 8 is at BeatSample(120, 9).
    EXPECT_EQ(info.transpositions[0].position, BeatSample(120, 5));
    EXPECT_EQ(info.transpositions[0].key, MusicalKeyIndex("E-minor"));
    EXPECT_EQ(info.transpositions[1].position, BeatSample(120, 9));
    EXPECT_EQ(info.transpositions[1].key, MusicalKeyIndex("F-major"));
}

TEST(Music, ASongWithoutRoomFieldsIsNotListed) {
    SongSpec song;
    song.name = "title";
    EXPECT_EQ(MusicRoomDescription(song), "");
}

TEST(Music, ManifestFaultsNameTheirLine) {
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"music-set1 a 120 1 16 0 C-major \"A\"", "expected"},
        {"music-set1 a fast 1 16 0 C-major \"A\" \"B\"", "bad tempo"},
        {"music-set1 a 120 1 16 1 C-major \"A\" \"B\"", "bad beats"},
        {"music-set1 a 120 1 16 16 C-major \"A\" \"B\"", "bad beats"},
        {"music-set1 a 120 1 16 0 H-major \"A\" \"B\"", "unknown key"},
        {"music-set1 a.b 120 1 16 0 C-major \"A\" \"B\"", "bad folder or name"},
        {"music-set1 a 120 1 16 0 C-major \"A\" \"B\" room=1", "expected"},
    };
    auto parse = [](const Manifest& m, std::string& error) {
        std::vector<SongSpec> songs;
        return ParseSongManifest(m, songs, error);
    };
    for (const auto& c : cases)
        ExpectManifestFault("songs.txt", std::string("# header\n") + c.line + "\n", parse, std::string(":2: ") + c.message);
    // Two entries for the same folder and name are refused even when their tempos differ.
    ExpectManifestFault("songs.txt", "set a 120 1 16 0 C-major \"A\" \"B\"\nset a 140 1 16 0 C-major \"A\" \"B\"\n",
                        parse, "listed twice");
    const struct {
        const char* line;
        const char* message;
    } roomCases[] = {
        {"room a 666", "room number 666"},
        {"room a 0", "room number 0"},
        {"room a", "expected: room NAME NUMBER"},
        {"room b 1", "room: song b is not listed above"},
        {"room a 1 hidden", "expected NAME=VALUE"},
        {"room a 1 info5=x", "unknown field info5"},
        {"room a 1 transpose=4", "bad transpose"},
        {"room a 1 transpose=4:H-major", "bad transpose"},
    };
    for (const auto& c : roomCases) {
        ExpectManifestFault("songs.txt", std::string("set a 120 1 16 0 C-major \"A\" \"B\"\n") + c.line + "\n", parse,
                            std::string(":2: ") + c.message);
    }
    ExpectManifestFault("songs.txt", "set a 120 1 16 0 C-major \"A\" \"B\"\nroom a 1\nroom a 2\n", parse,
                        ":3: room: song a has a room line already");
}

}  // namespace
}  // namespace asset_gen
