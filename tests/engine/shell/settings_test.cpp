/*
 * Exercises the settings path end to end: LoadSettings reads settings.dat into the shared
 * SettingsStore, fills in keys the file lacks (or every key, on a reset), and writes the store
 * back, while ApplySettings pushes the stored values out to the language, the sound masters, the
 * graph control and the Applied() engine values. Every test runs with a TempDir and fresh save
 * stores from the fixture, and the plain relative file names used here name the same files
 * dir.Read sees. SoundControl and GraphControl are process-wide singletons, so tests that change
 * their fields put them back before they end.
 */
#include "engine/shell/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/save_file_handler.h"
#include "engine/media/app_class.h"
#include "engine/media/graph_control.h"
#include "engine/media/sound_control.h"
#include "tests/support/log_capture.h"
#include "tests/support/renew.h"
#include "tests/support/save_stores.h"
#include "tests/support/temp_dir.h"

namespace {

// Language code values as the store holds them, compared against the "language" code record.
constexpr StringCode kJapanese = StrCode("japanese");
constexpr StringCode kEnglish = StrCode("english");

// Reads an int record under sub-key 0 with default 0, so an absent key and a stored 0 read the
// same; the HP-bar checks further down rely on HasInt to tell them apart.
int32_t StoredInt(SaveFileHandler& store, const char* name) { return store.GetInt(StrCode(name), 0); }

// Writes "settings.dat" holding only the given ints, as a version-1 file.
void WriteSettingsFile(std::initializer_list<std::pair<const char*, int32_t>> ints) {
    SaveFileHandler writer;
    // GetInt hands back a reference to the record, creating it if needed, so assigning through it
    // stores the value.
    for (const auto& [name, value] : ints) writer.GetInt(StrCode(name), 0) = value;
    ASSERT_GT(writer.Serialize(), 0);
    ASSERT_TRUE(writer.WriteToFile(kSettingsFileName));
}

// The file as another store reads it back.
void ReadBack(SaveFileHandler& out) { ASSERT_TRUE(out.LoadFromFile(kSettingsFileName)); }

// Each test gets its own temporary folder and fresh save stores, so no file or store value carries
// over between tests.
class SettingsTest : public ::testing::Test {
protected:
    TempDir dir{true};
    FreshSaveStores stores;
};

// With no file present, a normal load stores the reset values and writes them at once; the store
// has no string records, so the image's first byte, the version, is 0.
TEST_F(SettingsTest, FreshStartStoresResetValuesAndWritesThemAtOnceAsVersionZero) {
    LoadSettings(false);

    const std::string file = dir.Read(kSettingsFileName);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file[0], 0) << "version byte";

    SaveFileHandler disk;
    ReadBack(disk);
    EXPECT_EQ(StoredInt(disk, "bgm-volume"), 60);
    EXPECT_EQ(StoredInt(disk, "se-volume"), 70);
    EXPECT_EQ(disk.GetCode(StrCode("language"), 0), kAutomaticLanguage);
    // Pins the marker's code value so a change to it shows up here.
    EXPECT_EQ(kAutomaticLanguage, 0x000000017c7348caull);
    // Code records such as the language are skipped here because HasInt and GetInt only see int
    // records; the language is checked on its own above.
    for (const SettingsKey& key : kSettingsKeys) {
        if (key.isCode) continue;
        EXPECT_TRUE(disk.HasInt(StrCode(key.name), 0)) << key.name;
        EXPECT_EQ(StoredInt(disk, key.name), key.resetValue) << key.name;
    }
    // These two keys are not among the ones a fresh start writes, so they stay absent rather than
    // reading as a stored 0.
    EXPECT_FALSE(disk.HasInt(StrCode("audio-mode"), 0));
    EXPECT_FALSE(disk.HasInt(StrCode("audio-offset"), 0));
}

// A file whose settings-marker is 0 keeps its own values and gets the missing ones, but the fill
// values differ from a fresh start's: bgm 70 and se 100 instead of 60 and 70, and the language
// Japanese instead of the automatic marker. The marker itself is raised to 1.
TEST_F(SettingsTest, OlderFileGetsMissingValuesAndKeepsItsOwn) {
    WriteSettingsFile({{"settings-marker", 0}, {"input-window", 7}, {"fps-limit", 0}, {"audio-offset", -40}});
    LoadSettings(false);

    SaveFileHandler& store = SettingsStore();
    EXPECT_EQ(StoredInt(store, "settings-marker"), 1);
    EXPECT_EQ(StoredInt(store, "input-window"), 7);
    EXPECT_EQ(StoredInt(store, "fps-limit"), 0);
    EXPECT_EQ(StoredInt(store, "audio-offset"), -40);
    EXPECT_EQ(StoredInt(store, "bgm-volume"), 70);
    EXPECT_EQ(StoredInt(store, "se-volume"), 100);
    EXPECT_EQ(store.GetCode(StrCode("language"), 0), kJapanese) << "a file older than the language key";
    EXPECT_EQ(StoredInt(store, "damage-number"), 3);

    // The HP-bar keys are not filled in: absent, they read as 0.
    SaveFileHandler disk;
    // Reading the file back proves the filled-in store was written back, not just held in memory.
    ReadBack(disk);
    EXPECT_FALSE(disk.HasInt(StrCode("hpbar-style"), 0));
    EXPECT_FALSE(disk.HasInt(StrCode("hpbar-color"), 0));
    EXPECT_EQ(StoredInt(disk, "hpbar-style"), 0);
    EXPECT_EQ(StoredInt(disk, "bgm-volume"), 70);
    EXPECT_EQ(StoredInt(disk, "audio-offset"), -40);

    // Applied, the filled-in volumes give masters 0.70 and 1.00.
    double* masters = SoundControl::GetInstance().masterVolumes;
    ApplySettings();
    EXPECT_DOUBLE_EQ(masters[SoundControl::kBgmMasterVolume], 0.70);
    EXPECT_DOUBLE_EQ(masters[SoundControl::kSeMasterVolume], 1.00);
    // Puts the BGM master back for later tests; the SE master was already 1.00.
    masters[SoundControl::kBgmMasterVolume] = 1.0;
}

// A reset load ignores every value in the file: bgm 5 becomes 60, hpbar-style 2 becomes 0,
// audio-offset is dropped entirely rather than reset, and the language goes back to the automatic
// marker.
TEST_F(SettingsTest, ResetDropsEverythingForTheResetValues) {
    WriteSettingsFile({{"bgm-volume", 5}, {"audio-offset", 120}, {"hpbar-style", 2}});
    LoadSettings(true);

    SaveFileHandler& store = SettingsStore();
    EXPECT_EQ(StoredInt(store, "bgm-volume"), 60);
    EXPECT_EQ(StoredInt(store, "hpbar-style"), 0);
    EXPECT_FALSE(store.HasInt(StrCode("audio-offset"), 0));
    EXPECT_EQ(store.GetCode(StrCode("language"), 0), kAutomaticLanguage);
}

// The player hears of it on standard error: the reset, then the file kept
// aside. A missing file (a first start) is said nowhere.
TEST_F(SettingsTest, UnreadableFileCountsAsAFreshStartAndIsKeptAside) {
    // Bytes that do not form a save image.
    dir.Write(kSettingsFileName, "not a settings image");
    ::testing::internal::CaptureStderr();
    LoadSettings(false);
    // Two lines in this order: first the reset, then the copy kept aside.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "settings.dat could not be read; the settings were reset to their defaults\n"
              "settings.dat could not be read and was kept as settings.dat.bak\n");

    EXPECT_EQ(StoredInt(SettingsStore(), "bgm-volume"), 60);
    SaveFileHandler disk;
    ReadBack(disk);
    EXPECT_EQ(StoredInt(disk, "se-volume"), 70);
    // The .bak copy holds the unreadable bytes exactly as they were.
    EXPECT_EQ(dir.Read("settings.dat.bak"), "not a settings image");

    // With the file gone and the store renewed, a second load is a plain first start, which must
    // print nothing.
    std::filesystem::remove(kSettingsFileName);
    test_support::Renew(SettingsStore());
    ::testing::internal::CaptureStderr();
    LoadSettings(false);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The start-up write keeps what only version 1 carries (the icon modifiers
// are strings); a store without such records is still written as version 0.
TEST_F(SettingsTest, TheWriteBackKeepsEveryRecordThatWasRead) {
    // The explicit length keeps the embedded NUL and the text after it, which a C-string
    // constructor would cut off.
    const std::string modifiers("pad\0icons", 10);
    SaveFileHandler writer;
    writer.GetInt(StrCode("bgm-volume"), 0) = 33;
    writer.SetString(StrCode("icon-modifiers"), 5, modifiers);
    ASSERT_GT(writer.Serialize(), 0);
    ASSERT_TRUE(writer.WriteToFile(kSettingsFileName));

    LoadSettings(false);
    const std::string file = dir.Read(kSettingsFileName);
    ASSERT_FALSE(file.empty());
    // Version 1 because the string record read from the file is still in the store when it is
    // written back.
    EXPECT_EQ(file[0], 1) << "version byte";
    SaveFileHandler disk;
    ReadBack(disk);
    EXPECT_EQ(disk.GetString(StrCode("icon-modifiers"), 5), modifiers);
    EXPECT_EQ(StoredInt(disk, "bgm-volume"), 33);
    // The written file has no settings-marker, so it reads as 0 and takes the older-file fill
    // value of 100.
    EXPECT_EQ(StoredInt(disk, "se-volume"), 100);
}

// Start-up reads first and writes once the kit is up; until then the
// folder holds only what it held.
TEST_F(SettingsTest, ReadingAloneWritesNothing) {
    // Reading alone fills the store (bgm 60) but creates no file; only WriteBackSettings creates
    // it.
    ReadSettingsFile(false);
    EXPECT_FALSE(std::filesystem::exists(kSettingsFileName));
    EXPECT_EQ(StoredInt(SettingsStore(), "bgm-volume"), 60);
    WriteBackSettings();
    SaveFileHandler disk;
    ReadBack(disk);
    EXPECT_EQ(StoredInt(disk, "bgm-volume"), 60);
}

// Serialize has to run first so the image GetImage returns matches the store's current records.
std::string ImageOf(SaveFileHandler& store) {
    store.Serialize();
    return std::string(reinterpret_cast<const char*>(store.GetImage()), store.GetImageSize());
}

// Damaged save files at start-up: nothing of them is loaded, the game runs on
// the defaults, each file's fault is logged, and the damaged bytes are kept
// under NAME.bak before the first write over the file.
TEST_F(SettingsTest, DamagedSaveFilesAreKeptAsideAndTheDefaultsUsed) {
    SaveFileHandler settings;
    settings.GetInt(StrCode("bgm-volume"), 0) = 7;
    settings.GetInt(StrCode("se-volume"), 0) = 9;
    SaveFileHandler game;
    // Game-store records under raw numeric keys: an int at (1, 2) and a 16-byte string with an
    // embedded NUL at (3, 4).
    game.GetInt(1, 2) = 12;
    game.SetString(3, 4, std::string("checkpoint\0bytes", 16));
    const std::string goodSettings = ImageOf(settings);
    const std::string goodGame = ImageOf(game);

    // Each case damages both good images the same way and names the log line both loads should
    // produce.
    const struct {
        const char* name;
        std::string (*damage)(std::string image);
        const char* logLine;
    } cases[] = {
        {"empty", [](std::string) { return std::string(); }, "壊れたセーブデータです: 空のファイル"},
        {"truncated inside the records", [](std::string image) { return image.substr(0, 64 + 30); },
         "壊れたセーブデータです"},
        {"bit flipped in a record count",
         [](std::string image) {
             // Flips bit 0x10 of byte 10; the expected log line says this shows up as a record
             // count that is too large.
             image[10] = static_cast<char>(image[10] ^ 0x10);
             return image;
         },
         "壊れたセーブデータです: レコード数が大きすぎます"},
        {"wrong version",
         [](std::string image) {
             // Sets the image's version byte to 2, which the loader does not accept.
             image[0] = 2;
             return image;
         },
         "バージョン数値 : 2 -- このファイルはセーブデータでない可能性があります。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Renewing both stores keeps the previous case's loaded or defaulted records from leaking
        // into this one.
        test_support::Renew(SettingsStore());
        test_support::Renew(GameStore());
        const std::string badSettings = c.damage(goodSettings);
        const std::string badGame = c.damage(goodGame);
        dir.Write(kSettingsFileName, badSettings);
        dir.Write(kGameSaveFileName, badGame);
        // Removing the old .bak files means the .bak checks below can only pass if this case wrote
        // them.
        std::filesystem::remove(std::string(kSettingsFileName) + ".bak");
        std::filesystem::remove(std::string(kGameSaveFileName) + ".bak");

        LogCapture log;
        LoadSettings(false);  // writes the settings back at once
        EXPECT_FALSE(GameStore().LoadFromFile(kGameSaveFileName));
        // One matching line for each of the two damaged files.
        EXPECT_EQ(log.Count(c.logLine), 2);
        // The game file is kept aside only when it is first written, so before WriteSaveFiles it
        // still holds the damaged bytes and has no .bak.
        EXPECT_EQ(dir.Read(kGameSaveFileName), badGame) << "not written yet, so not kept aside yet";
        // Writes both files over the damaged ones, keeping the damaged bytes under NAME.bak first.
        ASSERT_TRUE(WriteSaveFiles());

        for (const auto& [name, bad] : {std::pair{kSettingsFileName, badSettings}, {kGameSaveFileName, badGame}}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(dir.Read(std::string(name) + ".bak"), bad);
            EXPECT_TRUE(log.Contains(std::string("読み込めなかった ") + name + " を " + name + ".bak として保存しました"));
            SaveFileHandler written;
            // The file written over the damage loads cleanly.
            EXPECT_TRUE(written.LoadFromFile(name));
        }
        // The settings fell back to the reset values 60 and 70, and the game store stayed empty.
        EXPECT_EQ(StoredInt(SettingsStore(), "bgm-volume"), 60);
        EXPECT_EQ(StoredInt(SettingsStore(), "se-volume"), 70);
        EXPECT_FALSE(GameStore().HasInt(1, 2));
        EXPECT_FALSE(GameStore().HasString(3, 4));
    }
}

// ApplySettings copies the language into AppClass and the offsets, wait mode and beat display into
// Applied().
TEST_F(SettingsTest, ApplySettingsHandsOverLanguageAndEngineValues) {
    SaveFileHandler& store = SettingsStore();
    store.GetCode(StrCode("language"), 0) = kEnglish;
    store.GetInt(StrCode("audio-offset"), 0) = -120;
    store.GetInt(StrCode("video-offset"), 0) = 45;
    store.GetInt(StrCode("wait-mode"), 0) = 1;
    store.GetInt(StrCode("beat-display"), 0) = 3;
    ApplySettings();

    EXPECT_EQ(AppClass::GetInstance().GetLanguage(), kEnglish);
    EXPECT_EQ(Applied().audioOffsetMs, -120);
    EXPECT_EQ(Applied().videoOffsetMs, 45);
    EXPECT_EQ(Applied().waitMode, 1);
    EXPECT_EQ(Applied().beatDisplay, 3);

    // The automatic marker asks Steam; without a running client that gives
    // English, and the line says so.
    store.GetCode(StrCode("language"), 0) = kAutomaticLanguage;
    // Setting Japanese first means the English checked afterwards can only have come from
    // ApplySettings.
    AppClass::GetInstance().SetLanguage(kJapanese);
    LogCapture log;
    ApplySettings();
    // The log line starts with this prefix; the language it reports follows it.
    EXPECT_TRUE(log.Contains("auto-language (steam) : "));
    EXPECT_EQ(AppClass::GetInstance().GetLanguage(), kEnglish);
}

// The volumes are percentages; a negative one leaves the master untouched.
TEST_F(SettingsTest, ApplySettingsSetsMasterVolumesFromPercentages) {
    SaveFileHandler& store = SettingsStore();
    store.GetCode(StrCode("language"), 0) = kJapanese;
    double* masters = SoundControl::GetInstance().masterVolumes;
    struct Case {
        int32_t bgm, se;
        double before, bgmMaster, seMaster;
    };
    for (const Case& c : {Case{60, 70, 0.5, 0.60, 0.70}, Case{0, 100, 0.5, 0.0, 1.0}, Case{-1, -20, 0.5, 0.5, 0.5}}) {
        masters[SoundControl::kBgmMasterVolume] = c.before;
        masters[SoundControl::kSeMasterVolume] = c.before;
        store.GetInt(StrCode("bgm-volume"), 0) = c.bgm;
        store.GetInt(StrCode("se-volume"), 0) = c.se;
        ApplySettings();
        EXPECT_DOUBLE_EQ(masters[SoundControl::kBgmMasterVolume], c.bgmMaster) << c.bgm;
        EXPECT_DOUBLE_EQ(masters[SoundControl::kSeMasterVolume], c.seMaster) << c.se;
    }
    // Puts both masters back to 1.0 for later tests.
    masters[SoundControl::kBgmMasterVolume] = 1.0;
    masters[SoundControl::kSeMasterVolume] = 1.0;
}

// Advanced drawing switches the effect jobs and the seventh work sprite.
TEST_F(SettingsTest, ApplySettingsSwitchesAdvancedDrawing) {
    GraphControl& graph = GraphControl::GetInstance();
    // The singleton's fields are saved here and put back at the end.
    const int32_t count = graph.workSpriteCount;
    const int32_t advanced = graph.advancedDrawing;
    struct Case {
        int32_t setting, workSprites, advancedDrawing;
    };
    for (const Case& c : {Case{1, 7, 1}, Case{0, -1, 0}, Case{2, -1, 0}}) {
        SettingsStore().GetInt(StrCode("advanced-drawing"), 0) = c.setting;
        ApplySettings();
        EXPECT_EQ(graph.workSpriteCount, c.workSprites) << c.setting;
        EXPECT_EQ(graph.advancedDrawing, c.advancedDrawing) << c.setting;
    }
    graph.workSpriteCount = count;
    graph.advancedDrawing = advanced;
}

}  // namespace
