/*
 * Tests SoundControl, the engine singleton that registers the sounds found under a root folder,
 * loads and unloads them by asset group through the kit, plays background music on layers, and
 * plays effects through a request queue. Tone files are written to a temporary folder, with text
 * descriptions beside the songs giving loop point, length, tempo and key. SetUp requires the kit's
 * "manual" sound device, so playback moves only when a test calls kit::AdvanceSoundFrames.
 * SoundControl::Update(seconds) then reads positions, steps fades and ducks, and plays queued
 * effects. Results are read from the kit, captured log lines and on-screen debug messages;
 * test_support::Renew resets the singleton mid-test.
 */
#include "engine/media/sound_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/media/on_screen_dbg.h"
#include "kit/sound.h"
#include "tests/support/kit_log_capture.h"
#include "tests/support/log_capture.h"
#include "tests/support/renew.h"
#include "tests/support/temp_dir.h"
#include "tools/asset_gen/audio_files.h"

namespace {

constexpr StringCode kSong = StrCode("song");   // 20000 frames, loop point 5000
constexpr StringCode kTune = StrCode("tune");   // 20000 frames, loop point 0
constexpr StringCode kHit = StrCode("hit");     // 22050 Hz, with a variation (x150)
constexpr StringCode kAway = StrCode("away");   // registered in group 5, never loaded here
// Used both to write the descriptions and to check wrapping: a song played 300 frames past its
// 20000-frame end sits at 5000 + 300 = 5300.
constexpr int kSongFrames = 20000;
constexpr int kSongLoop = 5000;

// A quiet sine wave of amplitude 0.3, so each written file holds real audio of exactly the
// requested number of frames.
std::vector<float> Tone(int frames) {
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) samples[i] = static_cast<float>(0.3 * std::sin(i * 0.05));
    return samples;
}

AssetGroupSet Groups(std::initializer_list<int> groups) {
    AssetGroupSet set;
    for (int g : groups) set.Set(g);
    return set;
}

struct Shown {
    std::string text;  // without the frame prefix
    int colour;
    int lifetime;
};

// The live on-screen messages other than the blue BGM position lines.
std::vector<Shown> RedMessages() {
    std::vector<Shown> out;
    for (const auto& m : OnScreenDbg::GetInstance().messages) {
        // Skips expired messages and the blue position lines; the text after the first " - " is
        // kept, and a message without one is kept whole.
        if (m.remaining <= 0 || m.colour == 0x0000ff) continue;
        const std::string text = m.text;
        const size_t dash = text.find(" - ");
        out.push_back({dash == std::string::npos ? text : text.substr(dash + 3), m.colour, m.lifetime});
    }
    return out;
}

// Every field of a layer, for comparing states.
std::string Describe(const BGMLayer& l) {
    std::ostringstream s;
    // The four flags are written back to back with no separator.
    s << l.key << ' ' << l.position << ' ' << l.startTime << ' ' << l.timeOffset << ' ' << l.volume << ' '
      << l.playing << l.fading << l.pauseAtFadeEnd << l.stopAtFadeEnd << ' ' << l.fadeElapsed << ' '
      << l.fadeDuration << ' ' << l.fadeFrom << ' ' << l.fadeTo << ' ' << l.paused;
    return s.str();
}

class SoundControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With the manual device, playback advances only when a test moves it, so positions and
        // volumes can be compared exactly.
        ASSERT_STREQ(kit::SoundDeviceName(), "manual");
    }

    static SoundControl& sound() { return SoundControl::GetInstance(); }

    std::string Root() const { return (dir_.path() / "root").string(); }
    std::string PathOf(const std::string& relative) const { return Root() + "/" + relative; }

    void WriteOgg(const std::string& relative, int frames) {
        std::filesystem::create_directories(std::filesystem::path(PathOf(relative)).parent_path());
        ASSERT_TRUE(asset_gen::WriteOgg(PathOf(relative), Tone(frames), 44100, 7, 0.0f));
    }
    void WriteWav(const std::string& relative, int frames, int rate) {
        std::filesystem::create_directories(std::filesystem::path(PathOf(relative)).parent_path());
        ASSERT_TRUE(asset_gen::WriteWav(PathOf(relative), Tone(frames), rate));
    }
    void WriteDescription(const std::string& relative, int length, int loopPoint) {
        dir_.Write("root/" + relative, "samplingrate:44100\nlooppoint:" + std::to_string(loopPoint) +
                                           "\nlength:" + std::to_string(length) + "\nbpm:120\nmainkey:C-major\n");
    }

    // Two songs and two effects in group 0, one effect in group 5; group 0
    // loaded.
    void LoadStandardSet() {
        WriteOgg("song.ogg", kSongFrames);
        WriteDescription("song.txt", kSongFrames, kSongLoop);
        WriteOgg("tune.ogg", kSongFrames);
        WriteDescription("tune.txt", kSongFrames, 0);
        WriteWav("hit.wav", 4000, 22050);
        WriteWav("hit(x150).wav", 4000, 22050);
        WriteWav("away[g05].wav", 100, 44100);
        // Five sounds register: song, tune, hit, its x150 variation and away; the descriptions are
        // read with their songs and not counted. Only group 0 is loaded, so away stays registered
        // but unloaded.
        ASSERT_EQ(sound().LoadRootDirectory(Root().c_str()), 5);
        ASSERT_EQ(sound().LoadAssetGroup(0, false), 0);
        // Clears the log so that each test sees only the lines it caused.
        log_.Clear();
    }

    // The entry's handle, -1 while the song is not loaded.
    static int SongHandle(StringCode key) { return sound().GetEntry(key).handle; }
    static int64_t Plays(int handle) { return kit::GetSoundPlayCount(handle); }

    TempDir dir_;
    LogCapture log_;
};

// ---- registration ---------------------------------------------------------

TEST_F(SoundControlTest, FileNamesGiveKindsNamesAndRates) {
    // ProcessFile registers one file relative to root "R" and returns 1, or 0 when the extension
    // is not a sound (mp3, none). Effect names are qualified by their folders below the root,
    // joined with dots; BGM names are not. A name ends at its first dot. A (xNNN) mark makes a
    // pitch variation at NNN/100, the lowest mark winning, while (x100) leaves a plain effect.
    // "0x" with 16 hex digits stands for that code in any folder; 15 or 17 digits are plain names.
    enum Kind { kNone, kBgm, kEffect, kVariation };
    struct Case {
        const char* folder;
        const char* file;
        Kind kind;
        StringCode code;
        double rate;
    };
    const Case cases[] = {
        {"R/sfx", "jump[g3](x150).wav", kVariation, StrCode("sfx.jump"), 1.5},
        {"R", "jump(x100).wav", kEffect, StrCode("jump"), 0.0},
        {"R", "a.mp3", kNone, 0, 0.0},
        {"R", "noextension", kNone, 0, 0.0},
        {"R/sfx/deep", "b o#x#o m.wav", kEffect, StrCode("sfx.deep.boom"), 0.0},
        {"R", "x.y.wav", kEffect, StrCode("x"), 0.0},
        {"R", "two(x400)(x150).wav", kVariation, StrCode("two"), 1.5},  // the lowest mark wins
        {"R/music", "song[g02].ogg", kBgm, StrCode("song"), 0.0},       // BGM names are not qualified
        // Names that are codes written out stand for the code, in any folder.
        {"R/music", "0xbf1feb8a740a4cef.ogg", kBgm, 0xbf1feb8a740a4cefull, 0.0},
        {"R/sfx", "0x896d66aa862b5ef4.wav", kEffect, 0x896d66aa862b5ef4ull, 0.0},
        {"R/sfx", "0x896d66aa862b5ef4[g04](x050).wav", kVariation, 0x896d66aa862b5ef4ull, 0.5},
        {"R", "0x896d66aa862b5ef.wav", kEffect, StrCode("0x896d66aa862b5ef"), 0.0},
        {"R/sfx", "0x896d66aa862b5ef40.wav", kEffect, StrCode("sfx.0x896d66aa862b5ef40"), 0.0},
    };
    // Each record keeps the groups passed in, whatever [gNN] marks its name holds.
    const AssetGroupSet groups = Groups({2, 9});
    for (const Case& c : cases) {
        const int result = sound().ProcessFile(c.folder, "R", c.file, 0, groups);
        EXPECT_EQ(result, c.kind == kNone ? 0 : 1) << c.file;
        const std::string path = std::string(c.folder) + "/" + c.file;
        if (c.kind == kNone) {
            EXPECT_TRUE(log_.Contains(std::string("[1/WARNING: SoundControl::ProcessFile()]: ") + c.file +
                                      " は読み込み可能なファイルではありません。"))
                << c.file;
            // A refused file is in neither file table.
            EXPECT_EQ(sound().sfxFiles.count(StrCode(path)) + sound().bgmFiles.count(StrCode(path)), 0u);
            continue;
        }
        const auto& files = c.kind == kBgm ? sound().bgmFiles : sound().sfxFiles;
        // File records are keyed by the code of folder/file, owned by the sound's code, and start
        // unloaded with handle -1.
        const auto record = files.find(StrCode(path));
        ASSERT_NE(record, files.end()) << c.file;
        EXPECT_EQ(record->second.path, path);
        EXPECT_EQ(record->second.owner, c.code) << c.file;
        EXPECT_EQ(record->second.handle, -1);
        EXPECT_EQ(record->second.groups, groups);
        if (c.kind == kBgm) {
            EXPECT_EQ(sound().bgmInfo.count(c.code), 1u) << c.file;
            continue;
        }
        ASSERT_EQ(sound().sfxInfo.count(c.code), 1u) << c.file;
        if (c.kind == kEffect) {
            EXPECT_EQ(record->second.variationIndex, -1) << c.file;
        } else {
            ASSERT_GE(record->second.variationIndex, 0) << c.file;
            // The variation's rate comes from its mark: x150 gives 1.5 and x050 gives 0.5.
            EXPECT_EQ(sound().sfxInfo[c.code].variations[record->second.variationIndex].rate, c.rate) << c.file;
        }
    }
    EXPECT_TRUE(log_.Contains("[0/INFO: SoundControl::ProcessFile()]: StrTemp = sfx.jump[g3](x150)"));
    EXPECT_TRUE(log_.Contains("効果音 sfx.jump のピッチバリエーション 1.50 を登録しました"));
    EXPECT_TRUE(log_.Contains("効果音 jump を登録しました"));
    EXPECT_TRUE(log_.Contains("おんがく song を登録しました"));
}

// a/song.ogg has no description and registers with default values. b/song.ogg is a duplicate of
// the name song: a warning is logged and the first registration stays, so bpm is the default 120,
// not b's 99, while b's file record still points to song. Folders keep c.blip and d.blip apart.
// Files are not read while registering, so empty ones still count.
TEST_F(SoundControlTest, DescriptionsAndDuplicateNames) {
    dir_.Write("root/a/song.ogg", "not read while registering");
    dir_.Write("root/b/song.ogg", "");
    dir_.Write("root/b/song.txt", "bpm:99\n");
    dir_.Write("root/c/blip.wav", "");
    dir_.Write("root/d/blip.wav", "");
    for (int i = 1; i <= 9; ++i) dir_.Write("root/e/v(x" + std::to_string(200 + i) + ").wav", "");
    // 12 = 2 songs + 2 blips + 8 variations of e.v; the kVariationCount slots take x201 to x208,
    // and x209 is left out of the file table.
    EXPECT_EQ(sound().LoadRootDirectory(Root().c_str()), 12);  // the ninth variation has no slot

    EXPECT_TRUE(log_.Contains("[0/INFO: SoundControl::ProcessFile()]: ファイル song.ogg: 名前 song, 拡張子 ogg\n"));
    EXPECT_TRUE(log_.Contains("[1/WARNING: SoundControl::ProcessFile()]: "
                              "情報ファイルがありません。デフォルトの値をセットして読み込みます。"));
    EXPECT_TRUE(log_.Contains("ファイル song.ogg: 名前 song, 拡張子 ogg, 情報ファイルあり"));
    EXPECT_TRUE(log_.Contains("[1/WARNING: registerBGM()]: 既にBGMが登録されています: song。"));
    EXPECT_FALSE(log_.Contains("既に効果音が登録されています"));  // folders keep effect names apart
    const SoundInfo& first = sound().bgmInfo[kSong];
    EXPECT_EQ(first.bpm, 120.0);  // the first registration stays
    EXPECT_EQ(sound().bgmFiles[StrCode(PathOf("b/song.ogg"))].owner, kSong);
    EXPECT_EQ(sound().sfxInfo.count(StrCode("c.blip")) + sound().sfxInfo.count(StrCode("d.blip")), 2u);

    const SfxInfo& v = sound().sfxInfo[StrCode("e.v")];
    // Slot i holds rate 2.01 + i × 0.01, from x201 up.
    for (int i = 0; i < SfxInfo::kVariationCount; ++i) EXPECT_NEAR(v.variations[i].rate, 2.01 + i * 0.01, 1e-9);
    EXPECT_EQ(sound().sfxFiles.count(StrCode(PathOf("e/v(x209).wav"))), 0u);

    // Qualified names off: the plain name, and a second one is a duplicate.
    test_support::Renew(sound());
    sound().qualifiedNames = false;
    sound().ProcessFile(PathOf("c").c_str(), Root().c_str(), "blip.wav", 0, Groups({0}));
    sound().ProcessFile(PathOf("d").c_str(), Root().c_str(), "blip.wav", 0, Groups({0}));
    EXPECT_TRUE(log_.Contains("[1/WARNING: registerSFX()]: 既に効果音が登録されています: blip。"));
    // The second blip is refused as an effect, but its file is still recorded, so both files are
    // in the table.
    EXPECT_EQ(sound().sfxFiles.size(), 2u);
}

// A song whose sound file is missing plays nothing and stops nothing else: a
// description left without its Ogg is reported by the walk (the only place
// that can name the file), and a file gone by the time its group loads is
// reported by the kit. The layer stays empty, so the game sees no song.
TEST_F(SoundControlTest, MissingSoundFilesAreReportedAndPlayNothing) {
    WriteOgg("song.ogg", kSongFrames);
    WriteDescription("song.txt", kSongFrames, kSongLoop);
    WriteDescription("lost.txt", kSongFrames, 0);  // its song was never there
    WriteOgg("gone.ogg", kSongFrames);
    WriteDescription("gone.txt", kSongFrames, 0);
    WriteWav("hit.wav", 2000, 22050);
    // Three sounds register: song, gone and hit. lost.txt has no Ogg beside it and is reported
    // once.
    ASSERT_EQ(sound().LoadRootDirectory(Root().c_str()), 3);
    EXPECT_EQ(log_.Count("song file missing"), 1);
    // Descriptions beside their sounds are passed over in silence; the one
    // without its song is not called unreadable as well.
    EXPECT_EQ(log_.Count("は読み込み可能なファイルではありません"), 0);
    EXPECT_TRUE(
        log_.Contains("[1/WARNING: SoundControl::ProcessFile()]: song file missing: " + PathOf("lost") +
                      ".ogg is described by lost.txt but is not there; it plays nothing\n"));
    EXPECT_EQ(sound().bgmInfo.count(StrCode("lost")), 0u);

    std::filesystem::remove(PathOf("gone.ogg"));
    std::filesystem::remove(PathOf("hit.wav"));
    KitLogCapture kitLog;
    // The group load still returns 0 when files fail to open; the kit logs each failure and their
    // handles stay -1.
    ASSERT_EQ(sound().LoadAssetGroup(0, false), 0);
    EXPECT_TRUE(kitLog.Contains("LoadSound: cannot open Ogg Vorbis file " + PathOf("gone.ogg")));
    EXPECT_TRUE(kitLog.Contains("LoadSound: cannot open WAV file " + PathOf("hit.wav")));
    EXPECT_EQ(SongHandle(StrCode("gone")), -1);
    for (int h : sound().sfxInfo[kHit].handles)
        EXPECT_EQ(h, -1);
    ASSERT_NE(SongHandle(kSong), -1) << "the other files still load";

    for (const char* name : {"lost", "gone"}) {
        SCOPED_TRACE(name);
        // Each round starts from a stopped layer, so a refused play cannot be confused with an
        // earlier song still sounding.
        sound().StopBGM(0);
        sound().PlayBGM(StrCode(name), 0, 1.0, 0.0);
        ASSERT_TRUE(kit::AdvanceSoundFrames(300));
        sound().Update(1.0);
        EXPECT_EQ(sound().bgmLayers[0].key, 0u);
        EXPECT_FALSE(sound().bgmLayers[0].playing);
        EXPECT_EQ(sound().GetCurrentMusicalKey(0), -1);
    }
    // The missing effect is shown as a refused play, as any unloaded one.
    sound().PlaySE(kHit, 1.0, 1.0, -1, 0);
    sound().Update(1.0);
    const auto shown = RedMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "音声再生エラー。サウンドコード: " + std::to_string(kHit) +
                                 " (handle -1) をなぜか再生できませんでした");
    // The song that is there still plays.
    sound().PlayBGM(kSong, 0, 1.0, 0.0);
    EXPECT_EQ(kit::IsSoundPlaying(SongHandle(kSong)), 1);
}

// ---- loading by group -----------------------------------------------------

TEST_F(SoundControlTest, GroupsLoadStreamsAndEffectsWithDuplicates) {
    WriteOgg("song[g01].ogg", kSongFrames);
    WriteDescription("song[g01].txt", kSongFrames, kSongLoop);
    WriteWav("hit[g02].wav", 2000, 22050);
    WriteWav("hit(x150)[g02].wav", 2000, 22050);
    WriteWav("other[g03].wav", 2000, 44100);
    WriteWav("both[g02][g03].wav", 2000, 44100);
    // The [gNN] marks place each file; both is in groups 2 and 3. Files in groups 1 and 2 are
    // song, hit, its variation and both (4); group 3 holds other and both (2).
    ASSERT_EQ(sound().LoadRootDirectory(Root().c_str()), 5);
    EXPECT_EQ(sound().CountFilesInGroups(Groups({1, 2})), 4);
    EXPECT_EQ(sound().CountAssetsInGroups(Groups({3})), 2);

    log_.Clear();
    // Asking for a group with nothing in it loads nothing and logs only that fact.
    EXPECT_EQ(sound().LoadAssetGroups(Groups({7}), false), 0);
    EXPECT_EQ(log_.lines(),
              std::vector<std::string>{"[0/INFO: SoundControl::LoadAssetGroups()]: No asset exists in groups: [ 7 ]\n"});

    log_.Clear();
    ASSERT_EQ(sound().LoadAssetGroup(1, false), 0);
    EXPECT_TRUE(log_.Contains("Loading assetgroup(s): [ 1 ]"));
    EXPECT_TRUE(log_.Contains("loading " + PathOf("song[g01].ogg") + " ..."));
    const int song = SongHandle(kSong);
    ASSERT_NE(song, -1);
    // The file record and the song's info share the one loaded handle.
    EXPECT_EQ(sound().bgmFiles[StrCode(PathOf("song[g01].ogg"))].handle, song);

    // The loop start is the loop point: played past the end, the position
    // goes on from there.
    sound().PlayBGM(kSong, 0, 1.0, 0.0);
    ASSERT_TRUE(kit::AdvanceSoundFrames(kSongFrames + 300));
    sound().Update(1.0);
    // Played 20300 frames into a 20000-frame song, the position wraps to the loop point: 5000 +
    // 300.
    EXPECT_EQ(sound().bgmLayers[0].position, kSongLoop + 300);

    log_.Clear();
    ASSERT_EQ(sound().LoadAssetGroups(Groups({2, 3}), false), 0);
    EXPECT_TRUE(log_.Contains("Loading assetgroup(s): [ 2/3 ]"));
    // The group list is logged in two forms.
    EXPECT_TRUE(log_.Contains("Loading assetgroup(s): [ 2,3 ]"));
    // Four files load: hit, its variation, other and both; song, already loaded with group 1, is
    // not loaded again.
    EXPECT_EQ(log_.Count("]: loading "), 4);
    const SfxInfo& hit = sound().sfxInfo[kHit];
    EXPECT_EQ(hit.baseFrequency, 22050);
    EXPECT_EQ(hit.variations[0].frequency, 22050);
    // Each effect and each variation gets three distinct handles for overlapping plays; the slots
    // after the third stay -1.
    for (const int32_t* handles : {hit.handles, hit.variations[0].handles}) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_NE(handles[i], -1);
            for (int j = 0; j < i; ++j) EXPECT_NE(handles[i], handles[j]);
        }
        for (int i = 3; i < SfxInfo::kHandleSlots; ++i) EXPECT_EQ(handles[i], -1);
    }
    EXPECT_EQ(sound().sfxInfo[StrCode("other")].baseFrequency, 44100);
    // Groups loaded by separate calls accumulate.
    EXPECT_EQ(sound().loadedGroups, Groups({1, 2, 3}));

    // Unloading group 3 releases what belongs to it and nothing loaded with
    // it that belongs only elsewhere.
    log_.Clear();
    // both is also in group 2, which stays loaded, yet unloading group 3 releases it; hit, only in
    // group 2, keeps its handles. Each released handle gets its own log line: other's base and two
    // duplicates make three.
    ASSERT_EQ(sound().UnloadAssetGroup(3), 0);
    const SfxInfo& other = sound().sfxInfo[StrCode("other")];
    EXPECT_EQ(other.handles[0], -1);
    EXPECT_EQ(sound().sfxInfo[StrCode("both")].handles[0], -1);
    EXPECT_NE(hit.handles[0], -1);
    EXPECT_EQ(log_.Count("unloading " + PathOf("other[g03].wav") + " (handle "), 3);
    EXPECT_EQ(sound().loadedGroups, Groups({1, 2}));

    const int variationDuplicate = hit.variations[0].handles[1];
    log_.Clear();
    sound().UnloadAssetGroups(Groups({1, 2}));
    EXPECT_TRUE(log_.Contains("Unloading assetgroup(s): [ 1/2 ]"));
    EXPECT_TRUE(log_.Contains("unloading " + PathOf("song[g01].ogg") + " (handle " + std::to_string(song) + ") ..."));
    // Duplicate handles are logged as "Duplicate" rather than by path.
    EXPECT_TRUE(log_.Contains("unloading Duplicate (handle " + std::to_string(variationDuplicate) + ") ..."));
    EXPECT_EQ(SongHandle(kSong), -1);
    // A deleted handle answers -1, where a stopped one answers 0.
    EXPECT_EQ(kit::IsSoundPlaying(song), -1);  // deleted from the kit
    for (const auto& [code, record] : sound().bgmFiles) EXPECT_EQ(record.handle, -1);
    for (const auto& [code, record] : sound().sfxFiles) EXPECT_EQ(record.handle, -1);
    for (const auto& [code, sfx] : sound().sfxInfo) {
        for (int h : sfx.handles) EXPECT_EQ(h, -1);
        for (const auto& variation : sfx.variations)
            for (int h : variation.handles) EXPECT_EQ(h, -1);
    }
    EXPECT_TRUE(sound().loadedGroups.IsEmpty());
}

// Loading every group in the background hands the files to the kit's
// decoders and returns; their loop starts, rates and duplicates come when the
// caller finishes the load, or at the latest with the next update, and a file
// that proved unreadable is told then. What comes out is what a plain load
// gives.
TEST_F(SoundControlTest, BackgroundLoadsAreFinishedLater) {
    WriteOgg("song.ogg", kSongFrames);
    WriteDescription("song.txt", kSongFrames, kSongLoop);
    WriteWav("hit.wav", 4000, 22050);
    WriteWav("hit(x150).wav", 4000, 22050);
    dir_.Write("root/broken.wav", "RIFF....nothing");
    ASSERT_EQ(sound().LoadRootDirectory(Root().c_str()), 4);
    KitLogCapture kitLog;
    // StartLoadingAllGroups returns 0 before anything is ready: handles are still -1 and the kit
    // has logged nothing yet.
    ASSERT_EQ(sound().StartLoadingAllGroups(), 0);
    EXPECT_EQ(sound().bgmInfo[kSong].handle, -1) << "finished later";
    EXPECT_EQ(sound().sfxInfo[kHit].handles[0], -1);
    EXPECT_TRUE(kitLog.lines().empty());
    sound().Update(1.0);
    // The update takes in the decoders' results, and the kit reports the unreadable broken.wav at
    // this point.
    EXPECT_TRUE(kitLog.Contains("broken.wav"));
    EXPECT_EQ(sound().FinishLoading(), 0);
    const SfxInfo& hit = sound().sfxInfo[kHit];
    EXPECT_EQ(hit.baseFrequency, 22050);
    EXPECT_EQ(hit.variations[0].frequency, 22050);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(hit.handles[i], -1);
        for (int j = 0; j < i; ++j) EXPECT_NE(hit.handles[i], hit.handles[j]);
    }
    // The unreadable effect stays registered with a base frequency of -1.
    EXPECT_EQ(sound().sfxInfo[StrCode("broken")].baseFrequency, -1);
    ASSERT_NE(sound().bgmInfo[kSong].handle, -1);
    sound().PlayBGM(kSong, 0, 1.0, 0.0);
    ASSERT_TRUE(kit::AdvanceSoundFrames(kSongFrames + 300));
    sound().Update(1.0);
    EXPECT_EQ(sound().bgmLayers[0].position, kSongLoop + 300) << "the loop start was set";
}

TEST_F(SoundControlTest, EverythingLoadedStaysLoaded) {
    WriteWav("hit[g02].wav", 100, 44100);
    ASSERT_EQ(sound().LoadRootDirectory(Root().c_str()), 1);
    // Once LoadAllGroups has run, per-group unload and load are both refused with a log line, and
    // the handle does not change.
    ASSERT_EQ(sound().LoadAllGroups(), 0);
    const int handle = sound().sfxInfo[kHit].handles[0];
    ASSERT_NE(handle, -1);
    log_.Clear();
    sound().UnloadAssetGroup(2);
    sound().LoadAssetGroup(2, false);
    EXPECT_EQ(log_.Count("]: Already loaded every asset"), 2);
    EXPECT_EQ(sound().sfxInfo[kHit].handles[0], handle);
}

// ---- BGM layers -----------------------------------------------------------

TEST_F(SoundControlTest, PauseResumeAndSeekFollowTheKitPosition) {
    LoadStandardSet();
    const int song = SongHandle(kSong);
    sound().PlayBGM(kSong, 0, 1.0, 0.0);
    EXPECT_EQ(kit::IsSoundPlaying(song), 1);
    kit::AdvanceSoundFrames(1000);
    sound().Update(1.0);
    // After 1000 frames and an update, the layer's position matches the kit's 1000.
    EXPECT_EQ(sound().bgmLayers[0].position, 1000);
    // The diagnostic line compares it with the clock, which virtual time
    // has not moved.
    bool shown = false;
    for (const auto& m : OnScreenDbg::GetInstance().messages) {
        shown |= m.remaining > 0 && m.colour == 0x0000ff && m.lifetime == 10 &&
                 std::string(m.text).find("BGM位置 : (GetCurrent) 1000     sample / (From Calculation) 0           "
                                          "us, 0        sample / DIFFERENCE 1000     sample.") != std::string::npos;
    }
    EXPECT_TRUE(shown);

    // Pausing stops the kit sound but keeps the key, setting paused and clearing playing.
    sound().PauseBGM(0);
    EXPECT_EQ(kit::IsSoundPlaying(song), 0);
    EXPECT_FALSE(sound().bgmLayers[0].playing);
    EXPECT_TRUE(sound().bgmLayers[0].paused);
    EXPECT_EQ(sound().bgmLayers[0].key, kSong);
    // Frames passed during the pause do not move the song: 1000 before it plus 250 after resuming
    // gives 1250.
    kit::AdvanceSoundFrames(500);
    sound().ResumeBGM(0);
    EXPECT_FALSE(sound().bgmLayers[0].paused);
    EXPECT_TRUE(sound().bgmLayers[0].playing);
    kit::AdvanceSoundFrames(250);
    sound().Update(1.0);
    EXPECT_EQ(sound().bgmLayers[0].position, 1250);

    sound().SeekBGM(4, 7000);  // always layer 0
    // Seeking sets the kit position and the layer's at once, without waiting for an update, and
    // the song keeps playing.
    EXPECT_EQ(sound().bgmLayers[0].position, 7000);
    EXPECT_EQ(kit::GetSoundPosition(song), 7000);
    EXPECT_EQ(kit::IsSoundPlaying(song), 1);
    kit::AdvanceSoundFrames(100);
    sound().Update(1.0);
    EXPECT_EQ(sound().bgmLayers[0].position, 7100);
    // GetCurrentBGMKey returns a reference to the same stored entry GetEntry gives.
    EXPECT_EQ(&sound().GetCurrentBGMKey(0), &sound().GetEntry(kSong));

    sound().StopBGM(0);
    EXPECT_EQ(kit::IsSoundPlaying(song), 0);
    // Stopping resets the layer to a default BGMLayer except for volume 0, fadeDuration 1 and
    // fadeTo 0.
    EXPECT_EQ(Describe(sound().bgmLayers[0]), Describe([] {
                  BGMLayer stopped;
                  stopped.volume = 0.0;
                  stopped.fadeDuration = 1.0;
                  stopped.fadeTo = 0.0;
                  return stopped;
              }()));
}

TEST_F(SoundControlTest, OneTrackPlaysOnOneLayerOnly) {
    LoadStandardSet();
    const int song = SongHandle(kSong), tune = SongHandle(kTune);
    sound().PlayBGM(kSong, 0, 1.0, 0.0);
    kit::AdvanceSoundFrames(300);
    const std::string before1 = Describe(sound().bgmLayers[1]);
    log_.Clear();
    // The refused play logs one warning, leaves layer 1 as it was, shows nothing on screen and
    // does not restart the song, which is still at frame 300.
    sound().PlayBGM(kSong, 1, 1.0, 0.0);
    ASSERT_EQ(log_.lines().size(), 1u);
    EXPECT_EQ(log_.lines()[0], "[1/WARNING: PlayBGM()]: レイヤー 1 で再生しようとしたBGM " +
                                   std::to_string(static_cast<long long>(kSong)) +
                                   " はすでにレイヤー 0 で再生されています。複数のレイヤーで同じBGMを再生することはできません。\n");
    EXPECT_EQ(Describe(sound().bgmLayers[1]), before1);
    EXPECT_TRUE(RedMessages().empty());
    EXPECT_EQ(kit::GetSoundPosition(song), 300);

    // The same key on its own layer only lifts the pause.
    sound().PauseBGM(0);
    // Nothing else changes: the kit sound stays stopped and the 0.3 volume is ignored.
    sound().PlayBGM(kSong, 0, 0.3, 0.0);
    EXPECT_FALSE(sound().bgmLayers[0].paused);
    EXPECT_EQ(kit::IsSoundPlaying(song), 0);
    EXPECT_EQ(sound().bgmLayers[0].volume, 1.0);

    // Another key replaces the layer's track; a track the kit already plays
    // is reported and started anyway.
    kit::PlaySound(tune, kit::PlayType::Once);
    kit::AdvanceSoundFrames(50);
    sound().PlayBGM(kTune, 0, 1.0, 0.0);
    const auto shown = RedMessages();
    ASSERT_EQ(shown.size(), 1u);
    // The warning is dark red, 0x990000, lasting 999; tune restarts from 0 and the song that held
    // the layer is stopped.
    EXPECT_EQ(shown[0].text, "CheckSoundMem: Already playing");
    EXPECT_EQ(shown[0].colour, 0x990000);
    EXPECT_EQ(shown[0].lifetime, 999);
    EXPECT_EQ(sound().bgmLayers[0].key, kTune);
    EXPECT_EQ(kit::GetSoundPosition(tune), 0);
    EXPECT_EQ(kit::IsSoundPlaying(tune), 1);
    EXPECT_EQ(kit::IsSoundPlaying(song), 0);

    // Unknown and unloaded keys change nothing.
    const std::string before = Describe(sound().bgmLayers[2]);
    sound().PlayBGM(StrCode("nothing"), 2, 1.0, 0.0);
    sound().GetEntry(StrCode("empty"));
    sound().PlayBGM(StrCode("empty"), 2, 1.0, 0.0);
    EXPECT_EQ(Describe(sound().bgmLayers[2]), before);
}

TEST_F(SoundControlTest, InvalidLayersOnlyLogAnError) {
    LoadStandardSet();
    sound().PlayBGM(kSong, 0, 1.0, 0.0);
    struct Op {
        const char* source;
        std::function<void(int)> call;
    };
    // Each operation is tried with layers out of range on both sides; each call logs exactly one
    // error naming the operation and the layer, and no layer changes. GetCurrentBGMKey on a bad
    // layer returns the entry for code 0.
    const Op ops[] = {
        {"PlayBGM", [](int layer) { sound().PlayBGM(kTune, layer, 1.0, 0.0); }},
        {"StopBGM", [](int layer) { sound().StopBGM(layer); }},
        {"PauseBGM", [](int layer) { sound().PauseBGM(layer); }},
        {"ResumeBGM", [](int layer) { sound().ResumeBGM(layer); }},
        {"ChangeBGMVolume", [](int layer) { sound().ChangeBGMVolume(layer, 0.5, 0.0); }},
        {"GetCurrentBGMKey",
         [](int layer) { EXPECT_EQ(&sound().GetCurrentBGMKey(layer), &sound().GetEntry(0)); }},
    };
    for (const Op& op : ops) {
        for (const int layer : {6, 99, -1}) {
            std::vector<std::string> layers;
            for (const BGMLayer& l : sound().bgmLayers) layers.push_back(Describe(l));
            log_.Clear();
            op.call(layer);
            EXPECT_EQ(log_.lines(), std::vector<std::string>{"[2/ERROR: " + std::string(op.source) +
                                                             "()]: レイヤーID " + std::to_string(layer) +
                                                             " は無効です。\n"})
                << op.source << " " << layer;
            for (int i = 0; i < SoundControl::kLayerCount; ++i)
                EXPECT_EQ(Describe(sound().bgmLayers[i]), layers[i]) << op.source << " " << layer;
        }
    }
    // The song started earlier keeps playing, and tune never starts.
    EXPECT_EQ(kit::IsSoundPlaying(SongHandle(kSong)), 1);
    EXPECT_EQ(kit::IsSoundPlaying(SongHandle(kTune)), 0);
}

TEST_F(SoundControlTest, FadesSetTheKitVolumeEachUpdate) {
    LoadStandardSet();
    const int song = SongHandle(kSong);
    sound().masterVolumes[SoundControl::kBgmMasterVolume] = 0.5;
    // With BGM master 0.5, playing at 0.8 with a 4-second fade-in starts the kit volume at 0.
    sound().PlayBGM(kSong, 0, 0.8, 4.0);
    EXPECT_EQ(kit::GetSoundVolume(song), 0);
    EXPECT_EQ(kit::IsSoundPlaying(song), 1);
    EXPECT_EQ(sound().bgmLayers[0].volume, 0.0);
    EXPECT_TRUE(sound().bgmLayers[0].fading);
    // v = trunc(255 x 0.5 x fade value), kit volume = trunc(255 t (2 - t)).
    for (const int expected : {47, 91, 129, 163}) {
        sound().Update(1.0);
        EXPECT_EQ(kit::GetSoundVolume(song), expected);
    }
    sound().Update(1.0);
    // The fifth update ends the fade and holds the last volume.
    EXPECT_FALSE(sound().bgmLayers[0].fading);
    EXPECT_EQ(kit::GetSoundVolume(song), 163);

    sound().masterVolumes[SoundControl::kBgmMasterVolume] = 1.0;
    sound().ChangeBGMVolume(0, 0.5, 0.0);
    // A zero-length change applies at once: v = trunc(255 × 0.5) = 127, then trunc(127 × (2 −
    // 127/255)) = 190.
    EXPECT_EQ(kit::GetSoundVolume(song), 190);
    sound().ChangeBGMVolume(0, 0.0, 2.0);
    EXPECT_EQ(kit::GetSoundVolume(song), 190);  // the fade starts with the next update
    sound().Update(1.0);
    // One second into the 2-second fade to 0 the value is 0.25: v = 63, giving trunc(110.4) = 110.
    EXPECT_EQ(kit::GetSoundVolume(song), 110);
    sound().Update(1.0);
    EXPECT_EQ(kit::GetSoundVolume(song), 0);
    EXPECT_EQ(kit::IsSoundPlaying(song), 1);  // faded out, still playing

    // A paused layer's fade holds.
    sound().ChangeBGMVolume(0, 1.0, 2.0);
    sound().PauseBGM(0);
    sound().Update(1.0);
    // fadeElapsed does not advance while the layer is paused.
    EXPECT_EQ(sound().bgmLayers[0].fadeElapsed, 0.0);

    // Fading back in from a pause.
    sound().ResumeBGMFadeIn(3, 0.6, 2.0);
    EXPECT_EQ(kit::IsSoundPlaying(song), 1);
    EXPECT_EQ(kit::GetSoundVolume(song), 0);
    EXPECT_TRUE(sound().bgmLayers[0].fading);
    sound().Update(1.0);
    sound().Update(1.0);
    // After the full 2 seconds the value is 0.6 at master 1.0: v = 153, t = 0.6, trunc(255 × 0.6 ×
    // 1.4) = 214.
    EXPECT_EQ(kit::GetSoundVolume(song), 214);
    sound().PauseBGM(0);
    // With no fade time the target applies at once: 0.5 gives 190, as above, and no fade runs.
    sound().ResumeBGMFadeIn(0, 0.5, 0.0);
    EXPECT_EQ(kit::GetSoundVolume(song), 190);
    EXPECT_FALSE(sound().bgmLayers[0].fading);
}

TEST_F(SoundControlTest, DuckEntriesScaleTheLayersTheyApplyTo) {
    LoadStandardSet();
    sound().PlayBGM(kSong, 0, 1.0, 0.0);
    sound().PlayBGM(kTune, 1, 1.0, 0.0);
    // Duck entry 2 is set by hand to lower layer 0 from 1.0 to 0.5 over 2 seconds; layer 1 is not
    // in its list and stays at 255.
    DuckEntry& duck = sound().duckEntries[2];
    duck.appliesTo[0] = true;
    duck.active = true;
    duck.from = 1.0;
    duck.to = 0.5;
    duck.duration = 2.0;
    // After one second the factor is 0.75: v = trunc(191.25) = 191, giving trunc(191 × (2 −
    // 191/255)) = 238. From two seconds on the factor is 0.5, giving 190.
    for (const int expected : {238, 190, 190}) {
        sound().Update(1.0);
        EXPECT_EQ(kit::GetSoundVolume(SongHandle(kSong)), expected);
        EXPECT_EQ(kit::GetSoundVolume(SongHandle(kTune)), 255);
    }
    // A finished duck turns itself off and keeps its final factor.
    EXPECT_FALSE(duck.active);
    EXPECT_EQ(duck.factor, 0.5);
}

TEST_F(SoundControlTest, MutedEveryOperationButTheGettersDoesNothing) {
    LoadStandardSet();
    const int song = SongHandle(kSong);
    // Before muting, a slow fade runs, 700 frames have played and an effect waits with delay 2;
    // the layers and kit volume are recorded for comparison.
    sound().PlayBGM(kSong, 0, 1.0, 0.0);
    sound().ChangeBGMVolume(0, 0.5, 10.0);
    kit::AdvanceSoundFrames(700);
    sound().Update(1.0);
    sound().PlaySE(kHit, 1.0, 1.0, -1, 2);
    std::vector<std::string> layers;
    for (const BGMLayer& l : sound().bgmLayers) layers.push_back(Describe(l));
    const int volume = kit::GetSoundVolume(song);

    // With simulationMute set, none of the calls below has an effect: nothing is logged, not even
    // for layer 9, no layer changes, and the kit is untouched.
    sound().simulationMute = true;
    log_.Clear();
    sound().PlayBGM(kTune, 1, 1.0, 0.0);
    sound().ChangeBGMVolume(0, 1.0, 0.0);
    sound().PauseBGM(0);
    sound().ResumeBGM(0);
    sound().ResumeBGMFadeIn(0, 1.0, 0.0);
    sound().SeekBGM(0, 9000);
    sound().PlaySE(kHit, 1.0, 1.0, -1, 0);
    sound().Update(1.0);
    sound().StopBGM(0);
    sound().PlayBGM(kTune, 9, 1.0, 0.0);  // not even the error

    EXPECT_TRUE(log_.lines().empty());
    for (int i = 0; i < SoundControl::kLayerCount; ++i) EXPECT_EQ(Describe(sound().bgmLayers[i]), layers[i]);
    EXPECT_EQ(kit::IsSoundPlaying(song), 1);
    EXPECT_EQ(kit::GetSoundPosition(song), 700);
    EXPECT_EQ(kit::GetSoundVolume(song), volume);
    EXPECT_EQ(kit::IsSoundPlaying(SongHandle(kTune)), 0);
    EXPECT_TRUE(sound().requestQueue.empty());
    // The delayed effect still waits with delay 2, since the muted update did not count it down,
    // and the request count is the one from the call before muting.
    ASSERT_EQ(sound().delayedQueue.size(), 1u);
    EXPECT_EQ(sound().delayedQueue[0].delay, 2);
    EXPECT_EQ(sound().requestCounts[kHit], 1);
    // The getters still answer.
    EXPECT_EQ(&sound().GetCurrentBGMKey(0), &sound().GetEntry(kSong));
    EXPECT_EQ(sound().GetCurrentMusicalKey(), 1);
}

TEST_F(SoundControlTest, MusicalKeyFollowsTheTranspositions) {
    // With nothing registered, the key is -1.
    EXPECT_EQ(sound().GetCurrentMusicalKey(), -1);
    SoundInfo info;
    info.mainKey = 8;
    // Transpositions are (position, key) pairs in ascending order.
    info.transpositions[0] = {88200, 3};
    info.transpositions[1] = {176400, 17};
    info.transpositions[3] = {1, 20};  // after the end of the list
    sound().registerBGM("keyed", "x/keyed.ogg", info, Groups({0}));
    sound().bgmLayers[0].key = StrCode("keyed");
    struct Case {
        int position, key;
    };
    // A transposition applies only after its position: 88200 still gives the main key 8, 88201
    // gives 3, and 176401 gives 17. The entry after the gap never applies.
    for (const Case c : {Case{0, 8}, Case{88200, 8}, Case{88201, 3}, Case{176400, 3}, Case{176401, 17}}) {
        sound().bgmLayers[0].position = c.position;
        EXPECT_EQ(sound().GetCurrentMusicalKey(), c.key) << c.position;
    }
    // A layer key that is not registered gives -1.
    sound().bgmLayers[0].key = StrCode("not registered");
    EXPECT_EQ(sound().GetCurrentMusicalKey(), -1);
}

// ---- effects --------------------------------------------------------------

TEST_F(SoundControlTest, EffectsFillTheirVoicesThenRestartTheFirst) {
    LoadStandardSet();
    const SfxInfo& hit = sound().sfxInfo[kHit];
    // Four requests in one update fill the three voices in order, and the fourth restarts the
    // first, which is still playing afterwards.
    for (int i = 0; i < 4; ++i) sound().PlaySE(kHit, 1.0, 1.0, -1, 0);
    sound().Update(1.0);
    EXPECT_EQ(Plays(hit.handles[0]), 2);
    EXPECT_EQ(Plays(hit.handles[1]), 1);
    EXPECT_EQ(Plays(hit.handles[2]), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(kit::IsSoundPlaying(hit.handles[i]), 1);
    EXPECT_EQ(Plays(hit.variations[0].handles[0]), 0);  // variations are never chosen

    // A limit of one per update.
    for (int i = 0; i < 3; ++i) kit::StopSound(hit.handles[i]);
    // With limit 1, only one of the three requests plays, taking the total from 4 to 5; the other
    // two are dropped rather than left in the queue.
    for (int i = 0; i < 3; ++i) sound().PlaySE(kHit, 1.0, 1.0, 1, 0);
    sound().Update(1.0);
    EXPECT_EQ(Plays(hit.handles[0]) + Plays(hit.handles[1]) + Plays(hit.handles[2]), 5);
    EXPECT_EQ(kit::IsSoundPlaying(hit.handles[1]), 0);
    EXPECT_TRUE(sound().requestQueue.empty());
}

TEST_F(SoundControlTest, EffectRateAndVolume) {
    LoadStandardSet();
    const SfxInfo& hit = sound().sfxInfo[kHit];
    // The BGM master matters only for the case with kLimitBgmMaster.
    sound().masterVolumes[SoundControl::kBgmMasterVolume] = 0.2;
    struct Case {
        double volume, rate;
        int limit;
        double seMaster;
        int frequency, kitVolume;
    };
    // The kit frequency is base 22050 × rate, truncated: 1.5 gives 33075 and 1.75 gives
    // trunc(38587.5) = 38587. The kit volume follows the fade formula on volume × SE master, so
    // 0.5 gives 190; with kLimitBgmMaster, 0.5 × the BGM master 0.2 = 0.1 gives v = 25 and 47.
    // Rate 1.5 still plays the base voice, not the x150 variation.
    const Case cases[] = {
        {0.5, 1.5, -1, 1.0, 33075, 190},
        {1.0, 0.9, -1, 0.5, 19845, 190},
        {1.0, 1.75, 2, 1.0, 38587, 255},
        {0.5, 1.0, SoundControl::kLimitBgmMaster, 1.0, 22050, 47},  // scaled by the BGM master
        {0.0, 1.1, -1, 1.0, 24255, 0},
    };
    for (const Case& c : cases) {
        // Stopping the three voices each round makes the next play land on voice 0.
        for (int i = 0; i < 3; ++i) kit::StopSound(hit.handles[i]);
        sound().masterVolumes[SoundControl::kSeMasterVolume] = c.seMaster;
        sound().PlaySE(kHit, c.volume, c.rate, c.limit, 0);
        sound().Update(1.0);
        EXPECT_EQ(kit::IsSoundPlaying(hit.handles[0]), 1) << c.rate;
        EXPECT_EQ(kit::GetSoundFrequency(hit.handles[0]), c.frequency) << c.rate;
        EXPECT_EQ(kit::GetSoundVolume(hit.handles[0]), c.kitVolume) << c.rate;
    }
}

TEST_F(SoundControlTest, UnknownAndUnloadedEffectsAreShownInRed) {
    LoadStandardSet();
    sound().PlaySE(StrCode("missing"), 1.0, 1.0, -1, 0);
    sound().PlaySE(kAway, 1.0, 1.0, -1, 0);
    sound().Update(1.0);
    const auto shown = RedMessages();
    ASSERT_EQ(shown.size(), 2u);
    // An unknown code is reported as missing, lasting 40. away, registered but in an unloaded
    // group, is reported as unplayable with handle -1, lasting 45. Both are red, 0xff0000.
    EXPECT_EQ(shown[0].text, "音声再生エラー。サウンドコード: " + std::to_string(StrCode("missing")) + " は存在しません");
    EXPECT_EQ(shown[0].colour, 0xff0000);
    EXPECT_EQ(shown[0].lifetime, 40);
    EXPECT_EQ(shown[1].text,
              "音声再生エラー。サウンドコード: " + std::to_string(kAway) + " (handle -1) をなぜか再生できませんでした");
    EXPECT_EQ(shown[1].colour, 0xff0000);
    EXPECT_EQ(shown[1].lifetime, 45);
}

TEST_F(SoundControlTest, RequestCountsAndDelays) {
    LoadStandardSet();
    for (int i = 0; i < 10; ++i) sound().PlaySE(kHit, 0.5, 1.0, -1, 0);
    sound().PlaySE(StrCode("other"), 0.5, 1.0, -1, 0);
    // Only nine requests per key are taken before an update: the tenth hit is dropped, so the
    // queue holds nine hits and then other.
    EXPECT_EQ(sound().requestQueue.size(), 10u);
    EXPECT_EQ(sound().requestQueue.back().key, StrCode("other"));
    sound().Update(1.0);
    // The update resets the counts, so nine more hits fit again.
    EXPECT_EQ(sound().requestCounts[kHit], 0);
    for (int i = 0; i < 9; ++i) sound().PlaySE(kHit, 0.5, 1.0, -1, 0);
    EXPECT_EQ(sound().requestQueue.size(), 9u);
    // Renew and a reload give a clean queue and clean counts for the delay part.
    test_support::Renew(sound());
    LoadStandardSet();

    // Delay 2 plays at the third update, once, while a later one still waits.
    sound().PlaySE(kHit, 1.0, 1.0, -1, 2);
    sound().PlaySE(kTune, 1.0, 1.0, -1, 6);
    ASSERT_EQ(sound().delayedQueue.size(), 2u);
    EXPECT_TRUE(sound().requestQueue.empty());
    // The reset above rebuilt the table: look the record up again.
    const SfxInfo& reloaded = sound().sfxInfo[kHit];
    auto plays = [&] { return Plays(reloaded.handles[0]) + Plays(reloaded.handles[1]) + Plays(reloaded.handles[2]); };
    // The delay-2 request plays at the third update and only once. After six updates, the delay-6
    // request has moved out of the delayed queue into the request queue.
    const std::vector<int64_t> expected = {0, 0, 1, 1, 1, 1};
    for (size_t update = 0; update < expected.size(); ++update) {
        sound().Update(1.0);
        EXPECT_EQ(plays(), expected[update]) << "update " << update + 1;
    }
    EXPECT_EQ(sound().delayedQueue.size(), 0u);
    EXPECT_EQ(sound().requestQueue.size(), 1u);  // the later one, due at the next update
}

}  // namespace
