#include "kit/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include "encoders/ogg_vorbis_writer.h"
#include "kit/graphics.h"
#include "kit/sound_file.h"
#include "kit/time.h"
#include "tests/support/kit_log_capture.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

// Interleaved 16-bit test signal: a tone with a little noise, different on
// each channel, so that decoding and mixing faults show.
std::vector<int16_t> Signal(int channels, int64_t frames) {
    std::vector<int16_t> pcm(static_cast<size_t>(frames * channels));
    uint32_t noise = 12345;
    for (int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double tone = std::sin(f * (0.031 + 0.017 * c)) * 12000.0;
            pcm[f * channels + c] = static_cast<int16_t>(tone + static_cast<int>(noise >> 24) * 8 - 1024);
        }
    return pcm;
}

void WriteOgg(const std::string& path, int channels, int rate, const std::vector<int16_t>& pcm) {
    std::vector<float> samples(pcm.size());
    std::transform(pcm.begin(), pcm.end(), samples.begin(), [](int16_t v) { return v / 32768.0f; });
    ASSERT_TRUE(encoders::WriteOggVorbis(path, channels, rate, samples, 7, 0.2f)) << path;
}

// The whole file decoded at once, interleaved as in the file.
std::vector<int16_t> DecodeOgg(const std::string& path) {
    kit::SoundFileFacts facts;
    std::vector<int16_t> out;
    if (kit::ReadSoundFile(path.c_str(), &facts, &out) != 0) out.clear();
    return out;
}

void Put16(std::string& s, uint16_t v) { s.append({static_cast<char>(v & 0xff), static_cast<char>(v >> 8)}); }
void Put32(std::string& s, uint32_t v) {
    Put16(s, static_cast<uint16_t>(v));
    Put16(s, static_cast<uint16_t>(v >> 16));
}

// A 16-bit PCM WAV file's bytes.
std::string WavBytes(int channels, int rate, const std::vector<int16_t>& pcm) {
    const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    std::string s = "RIFF";
    Put32(s, 36 + dataBytes);
    s += "WAVEfmt ";
    Put32(s, 16);
    Put16(s, 1);
    Put16(s, static_cast<uint16_t>(channels));
    Put32(s, static_cast<uint32_t>(rate));
    Put32(s, static_cast<uint32_t>(rate * channels * 2));
    Put16(s, static_cast<uint16_t>(channels * 2));
    Put16(s, 16);
    s += "data";
    Put32(s, dataBytes);
    for (int16_t v : pcm) Put16(s, static_cast<uint16_t>(v));
    return s;
}

class Sound : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_STREQ(kit::SoundDeviceName(), "manual"); }
    void TearDown() override {
        for (int h : handles_) kit::DeleteSound(h);
    }
    int Load(const std::string& path, kit::SoundDataType type = kit::SoundDataType::Memory) {
        const int h = kit::LoadSound(path.c_str(), type);
        if (h != -1) handles_.push_back(h);
        return h;
    }
    // Mixes `frames` frames, returned interleaved stereo.
    static std::vector<int16_t> Mix(int64_t frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames * 2));
        EXPECT_TRUE(kit::AdvanceSoundFrames(frames, out.data()));
        return out;
    }

    KitLogCapture log_;
    TempDir dir_;
    std::vector<int> handles_;
};

TEST_F(Sound, LoopedOggMixesBitExactAndReportsTheLoopedPosition) {
    constexpr int64_t kLength = 30000;
    constexpr int64_t kLoop = 10000;
    const std::string path = (dir_.path() / "song.ogg").string();
    WriteOgg(path, 2, 44100, Signal(2, kLength));
    const std::vector<int16_t> decoded = DecodeOgg(path);
    ASSERT_EQ(decoded.size(), static_cast<size_t>(kLength * 2));
    for (kit::SoundDataType type : {kit::SoundDataType::Memory, kit::SoundDataType::Stream}) {
        SCOPED_TRACE(static_cast<int>(type));
        const int h = Load(path, type);
        ASSERT_NE(h, -1);
        ASSERT_EQ(kit::SetSoundLoopStart(h, kLoop), 0);
        ASSERT_EQ(kit::PlaySound(h, kit::PlayType::Loop), 0);
        // N + k frames: through the data once, then k frames past the loop start.
        constexpr int64_t k = 7000;
        std::vector<int16_t> mixed = Mix(kLength + k);
        EXPECT_EQ(kit::GetSoundPosition(h), kLoop + k);
        // Two more turns of the loop, to see the wrap more than once.
        const std::vector<int16_t> more = Mix(2 * (kLength - kLoop));
        mixed.insert(mixed.end(), more.begin(), more.end());
        EXPECT_EQ(kit::GetSoundPosition(h), kLoop + k);
        size_t mismatches = 0;
        for (size_t i = 0; i < mixed.size(); ++i) {
            int64_t frame = static_cast<int64_t>(i / 2);
            if (frame >= kLength) frame = kLoop + (frame - kLength) % (kLength - kLoop);
            mismatches += mixed[i] != decoded[frame * 2 + i % 2] ? 1 : 0;
        }
        EXPECT_EQ(mismatches, 0u);
        kit::StopSound(h);
    }
}

// Reading a file whole, as tools and tests do, gives the facts the mixer
// plays by and, when asked, the samples it mixes; a file that cannot be read
// is -1 without a log line.
TEST_F(Sound, ReadSoundFileGivesTheFactsAndSamplesOfAFile) {
    const std::vector<int16_t> stereo = Signal(2, 12000);
    const std::vector<int16_t> mono = Signal(1, 5000);
    const std::string ogg = (dir_.path() / "stereo.ogg").string();
    const std::string oggMono = (dir_.path() / "mono.ogg").string();
    const std::string wav = dir_.Write("mono.wav", WavBytes(1, 22050, mono)).string();
    const std::string damaged = dir_.Write("damaged.ogg", "OggS but nothing after it").string();
    WriteOgg(ogg, 2, 44100, stereo);
    WriteOgg(oggMono, 1, 22050, mono);
    struct Case {
        std::string path;
        int result;
        kit::SoundFileFacts facts;
    };
    const std::vector<Case> cases = {
        {ogg, 0, {44100, 2, 12000}},
        {oggMono, 0, {22050, 1, 5000}},
        {wav, 0, {22050, 1, 5000}},
        {damaged, -1, {}},
        {(dir_.path() / "missing.ogg").string(), -1, {}},
        {(dir_.path() / "song.mp3").string(), -1, {}},
    };
    for (const Case& c : cases) {
        kit::SoundFileFacts measured, decoded;
        std::vector<int16_t> pcm;
        EXPECT_EQ(kit::ReadSoundFile(c.path.c_str(), &measured), c.result) << c.path;
        EXPECT_EQ(kit::ReadSoundFile(c.path.c_str(), &decoded, &pcm), c.result) << c.path;
        if (c.result != 0) continue;
        for (const kit::SoundFileFacts& f : {measured, decoded}) {
            EXPECT_EQ(f.rate, c.facts.rate) << c.path;
            EXPECT_EQ(f.channels, c.facts.channels) << c.path;
            EXPECT_EQ(f.frames, c.facts.frames) << c.path;
        }
        EXPECT_EQ(pcm.size(), static_cast<size_t>(c.facts.frames * c.facts.channels)) << c.path;
    }
    std::vector<int16_t> pcm;
    kit::SoundFileFacts facts;
    ASSERT_EQ(kit::ReadSoundFile(wav.c_str(), &facts, &pcm), 0);
    EXPECT_EQ(pcm, mono) << "a WAV file's samples come back as written";
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(Sound, FrequencySetsTheSourceFramesPerOutputFrame) {
    const std::string path = (dir_.path() / "tone.ogg").string();
    WriteOgg(path, 1, 44100, Signal(1, 20000));
    const int h = Load(path);
    ASSERT_NE(h, -1);
    EXPECT_EQ(kit::GetSoundFrequency(h), 44100);
    struct Case {
        int hz;
        int64_t sourceFrames;  // after 1000 output frames
    };
    for (const Case& c : {Case{88200, 2000}, Case{22050, 500}, Case{44100, 1000}, Case{0, 1000}}) {
        ASSERT_EQ(kit::SetSoundFrequency(h, c.hz), 0);
        EXPECT_EQ(kit::GetSoundFrequency(h), c.hz > 0 ? c.hz : 44100);
        kit::PlaySound(h, kit::PlayType::Once);
        Mix(1000);
        EXPECT_EQ(kit::GetSoundPosition(h), c.sourceFrames) << c.hz;
    }
    kit::StopSound(h);
}

TEST_F(Sound, HalfRateInterpolatesBetweenSourceFrames) {
    const std::vector<int16_t> pcm = {0, 1000, -1000, 3000, 3000};
    dir_.Write("ramp.wav", WavBytes(1, 44100, pcm));
    const int h = Load((dir_.path() / "ramp.wav").string());
    kit::SetSoundFrequency(h, 22050);
    kit::PlaySound(h, kit::PlayType::Once);
    const std::vector<int16_t> out = Mix(8);
    const int16_t expected[] = {0, 500, 1000, 0, -1000, 1000, 3000, 3000};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(out[2 * i], expected[i]) << i;
        EXPECT_EQ(out[2 * i + 1], expected[i]) << i;
    }
}

TEST_F(Sound, DuplicatePlaysIndependentlyOfItsOriginal) {
    const std::string path = (dir_.path() / "se.ogg").string();
    WriteOgg(path, 2, 44100, Signal(2, 10000));
    for (kit::SoundDataType type : {kit::SoundDataType::Memory, kit::SoundDataType::Stream}) {
        const int original = Load(path, type);
        kit::SetSoundLoopStart(original, 123);
        const int dup = kit::DuplicateSound(original);
        ASSERT_NE(dup, -1);
        handles_.push_back(dup);
        EXPECT_NE(dup, original);
        kit::PlaySound(original, kit::PlayType::Once);
        Mix(1000);
        kit::PlaySound(dup, kit::PlayType::Loop);
        Mix(500);
        EXPECT_EQ(kit::GetSoundPosition(original), 1500);
        EXPECT_EQ(kit::GetSoundPosition(dup), 500);
        kit::StopSound(original);
        kit::DeleteSound(original);
        Mix(9600);  // past the end: the duplicate took the original's loop start
        EXPECT_EQ(kit::IsSoundPlaying(dup), 1);
        EXPECT_EQ(kit::GetSoundPosition(dup), 123 + 100);
        kit::StopSound(dup);
    }
}

TEST_F(Sound, IsPlayingAndStopKeepingThePosition) {
    dir_.Write("se.wav", WavBytes(1, 44100, Signal(1, 3000)));
    const int h = Load((dir_.path() / "se.wav").string());
    ASSERT_NE(h, -1);
    EXPECT_EQ(kit::IsSoundPlaying(h), 0);
    kit::PlaySound(h, kit::PlayType::Once);
    EXPECT_EQ(kit::IsSoundPlaying(h), 1);
    Mix(1000);
    EXPECT_EQ(kit::StopSound(h), 0);
    EXPECT_EQ(kit::IsSoundPlaying(h), 0);
    Mix(1000);
    EXPECT_EQ(kit::GetSoundPosition(h), 1000);
    kit::PlaySound(h, kit::PlayType::Once, false);  // resume
    Mix(500);
    EXPECT_EQ(kit::GetSoundPosition(h), 1500);
    kit::SetSoundPosition(h, 2900);  // a seek while playing goes on from there
    Mix(50);
    EXPECT_EQ(kit::GetSoundPosition(h), 2950);
    Mix(100);  // the end of a sound played once
    EXPECT_EQ(kit::IsSoundPlaying(h), 0);
    EXPECT_EQ(kit::GetSoundPosition(h), 3000);
    kit::PlaySound(h, kit::PlayType::Once);
    Mix(10);
    EXPECT_EQ(kit::GetSoundPosition(h), 10);
    kit::StopSound(h);
}

// A streamed song holds its decoder only while it plays: a stop closes it
// and a play from the current position opens the file again and seeks, so
// the song goes on sample for sample where it stopped, also after a seek
// made while stopped.
TEST_F(Sound, StreamReopensAtItsPositionAfterAStop) {
    constexpr int64_t kLength = 20000;
    const std::string path = (dir_.path() / "song.ogg").string();
    WriteOgg(path, 2, 44100, Signal(2, kLength));
    const std::vector<int16_t> decoded = DecodeOgg(path);
    ASSERT_EQ(decoded.size(), static_cast<size_t>(kLength * 2));
    const int h = Load(path, kit::SoundDataType::Stream);
    ASSERT_NE(h, -1);
    auto expectFrom = [&](const std::vector<int16_t>& mixed, int64_t first) {
        size_t mismatches = 0;
        for (size_t i = 0; i < mixed.size(); ++i) mismatches += mixed[i] != decoded[first * 2 + i] ? 1 : 0;
        EXPECT_EQ(mismatches, 0u) << "from frame " << first;
    };
    ASSERT_EQ(kit::PlaySound(h, kit::PlayType::Once), 0);
    expectFrom(Mix(3000), 0);
    ASSERT_EQ(kit::StopSound(h), 0);
    const std::vector<int16_t> stopped = Mix(500);
    EXPECT_TRUE(std::all_of(stopped.begin(), stopped.end(), [](int16_t v) { return v == 0; }));
    ASSERT_EQ(kit::PlaySound(h, kit::PlayType::Once, false), 0);
    expectFrom(Mix(4000), 3000);
    kit::StopSound(h);
    kit::SetSoundPosition(h, 15001);
    ASSERT_EQ(kit::PlaySound(h, kit::PlayType::Once, false), 0);
    expectFrom(Mix(4000), 15001);
    EXPECT_EQ(kit::GetSoundPosition(h), 19001);
    kit::StopSound(h);
    EXPECT_TRUE(log_.lines().empty() || log_.Contains("sound device")) << log_.lines()[0];
}

// A streamed song whose file goes missing or bad after it loaded is told in
// one log line naming the file, and the song falls silent; nothing crashes,
// and the other voices play on.
TEST_F(Sound, StreamWhoseFileGoesBadIsLoggedAndFallsSilent) {
    constexpr int64_t kLength = 44100 * 10;
    enum class Damage { RemovedBeforePlay, GarbledBeforePlay, CutWhilePlaying, RemovedWhileStopped };
    struct Case {
        const char* name;
        Damage damage;
    };
    const std::string effect = (dir_.path() / "effect.wav").string();
    dir_.Write("effect.wav", WavBytes(1, 44100, std::vector<int16_t>(static_cast<size_t>(kLength), 1000)));
    for (const Case& c : {Case{"removed.ogg", Damage::RemovedBeforePlay}, Case{"garbled.ogg", Damage::GarbledBeforePlay},
                          Case{"cut.ogg", Damage::CutWhilePlaying}, Case{"gone.ogg", Damage::RemovedWhileStopped}}) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir_.path() / c.name).string();
        WriteOgg(path, 2, 44100, Signal(2, kLength));
        const int song = Load(path, kit::SoundDataType::Stream);
        const int other = Load(effect);
        ASSERT_NE(song, -1);
        ASSERT_NE(other, -1);
        kit::PlaySound(other, kit::PlayType::Once);
        log_.Clear();
        switch (c.damage) {
        case Damage::RemovedBeforePlay:
            std::filesystem::remove(path);
            EXPECT_EQ(kit::PlaySound(song, kit::PlayType::Loop), -1);
            break;
        case Damage::GarbledBeforePlay:
            dir_.Write(c.name, std::string(50000, 'x'));
            EXPECT_EQ(kit::PlaySound(song, kit::PlayType::Loop), -1);
            break;
        case Damage::CutWhilePlaying:
            ASSERT_EQ(kit::PlaySound(song, kit::PlayType::Loop), 0);
            Mix(1000);
            std::filesystem::resize_file(path, 6000);
            Mix(44100 * 2);  // the decoder runs into the cut within these two seconds
            break;
        case Damage::RemovedWhileStopped:
            ASSERT_EQ(kit::PlaySound(song, kit::PlayType::Loop), 0);
            Mix(1000);
            kit::StopSound(song);
            std::filesystem::remove(path);
            EXPECT_EQ(kit::PlaySound(song, kit::PlayType::Loop, false), -1);
            break;
        }
        EXPECT_EQ(kit::IsSoundPlaying(song), 0);
        ASSERT_EQ(log_.lines().size(), 1u);
        EXPECT_TRUE(log_.Contains(c.name)) << log_.lines()[0];
        // Only the effect is heard now.
        const std::vector<int16_t> heard = Mix(2000);
        const double gain = kit::SoundVolumeGain(255);
        EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [&](int16_t v) { return v == std::lrint(1000 * gain); }));
        EXPECT_EQ(kit::IsSoundPlaying(other), 1);
        kit::StopSound(other);
        kit::DeleteSound(song);
    }
}

TEST_F(Sound, BadHandlesAndFiles) {
    for (int h : {-1, 0, 99999}) {
        EXPECT_EQ(kit::IsSoundPlaying(h), -1);
        EXPECT_EQ(kit::PlaySound(h, kit::PlayType::Loop), -1);
        EXPECT_EQ(kit::StopSound(h), -1);
        EXPECT_EQ(kit::GetSoundPosition(h), -1);
        EXPECT_EQ(kit::SetSoundPosition(h, 0), -1);
        EXPECT_EQ(kit::GetSoundFrequency(h), -1);
        EXPECT_EQ(kit::SetSoundFrequency(h, 44100), -1);
        EXPECT_EQ(kit::SetSoundVolume(h, 10), -1);
        EXPECT_EQ(kit::GetSoundVolume(h), -1);
        EXPECT_EQ(kit::GetSoundPlayCount(h), -1);
        EXPECT_EQ(kit::SetSoundPan(h, 10), -1);
        EXPECT_EQ(kit::SetSoundLoopStart(h, 0), -1);
        EXPECT_EQ(kit::DuplicateSound(h), -1);
        EXPECT_EQ(kit::DeleteSound(h), -1);
    }
    dir_.Write("broken.ogg", "not an ogg file");
    dir_.Write("broken.wav", "RIFF....nothing");
    dir_.Write("sound.mp3", "x");
    for (const char* name : {"missing.ogg", "broken.ogg", "broken.wav", "sound.mp3"}) {
        log_.Clear();
        EXPECT_EQ(Load((dir_.path() / name).string()), -1) << name;
        ASSERT_EQ(log_.lines().size(), 1u) << name;
        EXPECT_TRUE(log_.Contains(name)) << log_.lines()[0];
    }
    const int h = Load((dir_.path() / "x.wav").string());
    EXPECT_EQ(h, -1);
    dir_.Write("short.wav", WavBytes(1, 44100, Signal(1, 100)));
    const int s = Load((dir_.path() / "short.wav").string());
    EXPECT_EQ(kit::SetSoundLoopStart(s, 100), -1);
    EXPECT_EQ(kit::SetSoundLoopStart(s, -1), -1);
    EXPECT_EQ(kit::DeleteSound(s), 0);
    EXPECT_EQ(kit::DeleteSound(s), -1);
}

// While asynchronous loading is on, a sound decodes on a worker: the handle
// comes at once, the first use waits for the data, and an unreadable file's
// handle dies at its first use with one log line.
TEST_F(Sound, AsyncLoadsDecodeAwayAndFailAtFirstUse) {
    const std::string ogg = (dir_.path() / "song.ogg").string();
    WriteOgg(ogg, 2, 22050, Signal(2, 5000));
    dir_.Write("broken.wav", "RIFF....nothing");
    log_.Clear();  // the device's start line, when this test runs first
    kit::SetAsyncLoad(true);
    const int memory = Load(ogg);
    const int stream = Load(ogg, kit::SoundDataType::Stream);
    const int copied = Load(ogg);
    const int broken = Load((dir_.path() / "broken.wav").string());
    const int missing = Load((dir_.path() / "missing.ogg").string());
    kit::SetAsyncLoad(false);
    EXPECT_TRUE(log_.lines().empty()) << "failures are told at the first use";
    const int dup = kit::DuplicateSound(copied);
    ASSERT_NE(dup, -1);
    handles_.push_back(dup);
    for (int h : {memory, stream, dup}) {
        ASSERT_GT(h, 0);
        EXPECT_EQ(kit::GetSoundFrequency(h), 22050);
        kit::PlaySound(h, kit::PlayType::Once);
    }
    Mix(1000);
    EXPECT_GT(kit::GetSoundPosition(memory), 0);
    EXPECT_EQ(kit::GetSoundPosition(stream), kit::GetSoundPosition(memory));
    EXPECT_EQ(kit::GetSoundPosition(dup), kit::GetSoundPosition(memory));
    for (int h : {memory, stream, dup}) kit::StopSound(h);
    for (const auto& [h, name] : {std::pair{broken, "broken.wav"}, std::pair{missing, "missing.ogg"}}) {
        log_.Clear();
        ASSERT_GT(h, 0) << name;
        EXPECT_EQ(kit::IsSoundPlaying(h), -1) << name;
        EXPECT_EQ(kit::PlaySound(h, kit::PlayType::Once), -1) << name;
        ASSERT_EQ(log_.lines().size(), 1u) << name;
        EXPECT_TRUE(log_.Contains(name)) << log_.lines()[0];
    }
}

int CountThreads() {
    int count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// Many sounds loaded at once share a few worker threads rather than taking
// one each, every one of them still arrives whole, and a shut-down with
// loads still queued neither hangs nor keeps the next start from loading.
TEST_F(Sound, AsyncLoadsShareAFewWorkersAndSurviveAShutDown) {
    constexpr int kFiles = 24;
    const std::string ogg = (dir_.path() / "long.ogg").string();
    WriteOgg(ogg, 2, 44100, Signal(2, 44100 * 4));
    const int before = CountThreads();
    log_.Clear();  // the device's start line, when this test runs first
    kit::SetAsyncLoad(true);
    std::vector<int> loads;
    for (int i = 0; i < kFiles; ++i) loads.push_back(Load(ogg));
    const int during = CountThreads();
    kit::SetAsyncLoad(false);
    EXPECT_LE(during - before, 4) << "the loads took a thread each";
    for (int h : loads) EXPECT_EQ(kit::GetSoundFrequency(h), 44100) << h;
    EXPECT_TRUE(log_.lines().empty());

    kit::SetAsyncLoad(true);
    for (int i = 0; i < kFiles; ++i) kit::LoadSound(ogg.c_str());
    kit::SetAsyncLoad(false);
    kit::ShutdownSound();
    handles_.clear();  // gone with the shut-down
    ASSERT_STREQ(kit::SoundDeviceName(), "manual");
    kit::SetAsyncLoad(true);
    const int again = Load(ogg);
    kit::SetAsyncLoad(false);
    EXPECT_EQ(kit::GetSoundFrequency(again), 44100);
}

// The engine's sound manager deletes its sounds at exit, after the kit's
// sound has shut down: calls on the old handles find nothing and open no
// device again (which, on a machine without sound, would log a warning and
// fill standard error). The next load starts sound as before.
TEST_F(Sound, HandlesAfterAShutDownOpenNoDevice) {
    dir_.Write("se.wav", WavBytes(1, 44100, Signal(1, 3000)));
    const int h = Load((dir_.path() / "se.wav").string());
    ASSERT_NE(h, -1);
    ASSERT_EQ(kit::PlaySound(h, kit::PlayType::Loop), 0);
    kit::ShutdownSound();
    handles_.clear();
    log_.Clear();

    const std::pair<const char*, int (*)(int)> calls[] = {
        {"DeleteSound", kit::DeleteSound},
        {"StopSound", kit::StopSound},
        {"IsSoundPlaying", kit::IsSoundPlaying},
        {"GetSoundVolume", kit::GetSoundVolume},
        {"GetSoundFrequency", kit::GetSoundFrequency},
        {"DuplicateSound", kit::DuplicateSound},
        {"PlaySound", [](int handle) { return kit::PlaySound(handle, kit::PlayType::Once); }},
        {"SetSoundVolume", [](int handle) { return kit::SetSoundVolume(handle, 100); }},
        {"GetSoundPosition", [](int handle) { return static_cast<int>(kit::GetSoundPosition(handle)); }},
    };
    for (const auto& [name, call] : calls) EXPECT_EQ(call(h), -1) << name;
    EXPECT_EQ(log_.lines(), std::vector<std::string>{}) << "a device was opened again";

    ASSERT_STREQ(kit::SoundDeviceName(), "manual");
    EXPECT_TRUE(log_.Contains("InitSound")) << "starting sound again is seen";
}

TEST_F(Sound, VolumeAndPlayCountReadBack) {
    dir_.Write("se.wav", WavBytes(1, 44100, Signal(1, 3000)));
    const int h = Load((dir_.path() / "se.wav").string());
    ASSERT_NE(h, -1);
    EXPECT_EQ(kit::GetSoundVolume(h), 255);
    EXPECT_EQ(kit::GetSoundPlayCount(h), 0);
    for (const int set : {190, -4, 300}) {
        kit::SetSoundVolume(h, set);
        EXPECT_EQ(kit::GetSoundVolume(h), std::clamp(set, 0, 255));
    }
    kit::PlaySound(h, kit::PlayType::Once);
    kit::PlaySound(h, kit::PlayType::Once);          // restarted
    kit::PlaySound(h, kit::PlayType::Loop, false);   // only switched to looping
    EXPECT_EQ(kit::GetSoundPlayCount(h), 2);
    kit::StopSound(h);
    kit::PlaySound(h, kit::PlayType::Loop, false);   // resumed
    EXPECT_EQ(kit::GetSoundPlayCount(h), 3);
    const int copy = kit::DuplicateSound(h);
    handles_.push_back(copy);
    EXPECT_EQ(kit::GetSoundPlayCount(copy), 0);
    EXPECT_EQ(kit::GetSoundVolume(copy), 255);  // the original's volume, clamped above
    kit::StopSound(h);
}

TEST_F(Sound, WavReportsItsFileRate) {
    dir_.Write("stereo.wav", WavBytes(2, 22050, Signal(2, 4000)));
    const int h = Load((dir_.path() / "stereo.wav").string());
    ASSERT_NE(h, -1);
    EXPECT_EQ(kit::GetSoundFrequency(h), 22050);
    kit::PlaySound(h, kit::PlayType::Once);
    Mix(1000);
    EXPECT_EQ(kit::GetSoundPosition(h), 500);
    kit::StopSound(h);
}

TEST_F(Sound, VolumeCurveAndPan) {
    struct Case {
        int volume;
        double gain;
    };
    for (const Case& c : {Case{0, 0.0}, Case{255, 1.0}, Case{190, 0.5551710880}, Case{127, 0.2480430604},
                          Case{-5, 0.0}, Case{300, 1.0}})
        EXPECT_NEAR(kit::SoundVolumeGain(c.volume), c.gain, 1e-9) << c.volume;

    dir_.Write("dc.wav", WavBytes(1, 44100, std::vector<int16_t>(200, 10000)));
    const int h = Load((dir_.path() / "dc.wav").string());
    struct Mixing {
        int volume, pan;
        int16_t left, right;
    };
    for (const Mixing& m : {Mixing{190, 0, 5552, 5552}, Mixing{255, 255, 0, 10000}, Mixing{255, -255, 10000, 0},
                            Mixing{255, 51, 8000, 10000}, Mixing{0, 0, 0, 0}}) {
        kit::SetSoundVolume(h, m.volume);
        kit::SetSoundPan(h, m.pan);
        kit::PlaySound(h, kit::PlayType::Once);
        const std::vector<int16_t> out = Mix(4);
        EXPECT_EQ(out[6], m.left) << m.volume << " " << m.pan;
        EXPECT_EQ(out[7], m.right) << m.volume << " " << m.pan;
    }
    kit::StopSound(h);
}

TEST_F(Sound, VoicesAddAndClip) {
    dir_.Write("loud.wav", WavBytes(1, 44100, std::vector<int16_t>(100, 20000)));
    const int a = Load((dir_.path() / "loud.wav").string());
    const int b = kit::DuplicateSound(a);
    handles_.push_back(b);
    kit::SetSoundPan(b, 255);  // right only
    kit::SetSoundVolume(b, 0);
    kit::PlaySound(a, kit::PlayType::Once);
    kit::PlaySound(b, kit::PlayType::Once);
    std::vector<int16_t> out = Mix(2);
    EXPECT_EQ(out[0], 20000);
    kit::SetSoundVolume(b, 255);
    kit::SetSoundPan(b, 0);
    out = Mix(2);
    EXPECT_EQ(out[0], 32767);  // 40000 clipped
}

TEST_F(Sound, VirtualFrameLoopAdvancesTheSong) {
    // 12 s of silence at 44.1 kHz, so that ten seconds do not reach the end.
    dir_.Write("long.wav", WavBytes(1, 44100, std::vector<int16_t>(12 * 44100, 0)));
    const int h = Load((dir_.path() / "long.wav").string());
    ASSERT_NE(h, -1);
    kit::PlaySound(h, kit::PlayType::Loop);
    const int64_t start = kit::NowUs();
    for (int frame = 1; frame <= 600; ++frame) kit::WaitUs(start + frame * int64_t{1000000} / 60 - kit::NowUs());
    EXPECT_NEAR(static_cast<double>(kit::GetSoundPosition(h)), 441000.0, 735.0);
    kit::StopSound(h);
}

TEST_F(Sound, AudioOutputModesAreAcceptedAndLogged) {
    for (int mode = 0; mode <= 4; ++mode) {
        log_.Clear();
        EXPECT_EQ(kit::SetAudioOutputMode(mode), 0);
        EXPECT_EQ(log_.lines().size(), 1u);
        EXPECT_TRUE(log_.Contains("audio output mode " + std::to_string(mode)));
    }
    EXPECT_EQ(kit::SetAudioOutputMode(7), -1);
}

// Without a sound device, positions follow the real clock. Runs in a child
// process of this binary with real time and an audio driver that does not
// exist, since the device and the time mode are chosen once per process.
TEST(SoundClockDevice, AdvancesWithTheRealClock) {
    if (std::getenv("CM_SOUND_CLOCK_CHILD") == nullptr) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "KIT_TIME=", 9) != 0 && std::strncmp(*e, "SDL_AUDIODRIVER=", 16) != 0) env.push_back(*e);
        env.push_back("SDL_AUDIODRIVER=no_such_driver");
        env.push_back("CM_SOUND_CLOCK_CHILD=1");
        std::vector<char*> envp;
        for (auto& s : env) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::string self = "/proc/self/exe", filter = "--gtest_filter=SoundClockDevice.*", brief = "--gtest_brief=1";
        char* argv[] = {self.data(), filter.data(), brief.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
        return;
    }
    ASSERT_FALSE(kit::IsVirtualTime());
    ASSERT_STREQ(kit::SoundDeviceName(), "clock");
    TempDir dir;
    dir.Write("long.wav", WavBytes(1, 44100, std::vector<int16_t>(5 * 44100, 0)));
    const int h = kit::LoadSound((dir.path() / "long.wav").string().c_str());
    ASSERT_NE(h, -1);
    kit::PlaySound(h, kit::PlayType::Loop);
    kit::WaitMs(200);  // past the first mixes
    const int64_t p0 = kit::GetSoundPosition(h);
    const int64_t t0 = kit::NowUs();
    kit::WaitMs(3000);
    const int64_t p1 = kit::GetSoundPosition(h);
    const int64_t t1 = kit::NowUs();
    const double rate = static_cast<double>(p1 - p0) * 1e6 / static_cast<double>(t1 - t0);
    // Within 2 %: the clock device mixes in whole chunks on its own thread,
    // so on a busy machine a 3 s window can end a chunk early or late; a
    // device on the wrong rate (48 kHz, or twice the speed) is far outside.
    EXPECT_NEAR(rate, 44100.0, 44100.0 * 0.02);
    kit::ShutdownSound();
}

}  // namespace
