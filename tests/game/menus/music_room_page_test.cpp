// The music room: its track table, cursor and playback, the masking of
// tracks never heard, the key signature and its cross-fade, and the tempo.
#include "game/menus/music_room_page.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/font_control.h"
#include "engine/core/save_file_handler.h"
#include "engine/media/sound_control.h"
#include "engine/media/sound_info.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_state.h"
#include "game/world/progress/stage_records.h"
#include "tests/game/menus/menu_page_host.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Sprite families the key signature symbols are queued under; the tests find sharp and flat jobs
// by these.
constexpr uint64_t kSharp = 0x91E0DF158D06120Dull;
constexpr uint64_t kFlat = 0x434BE97056A6AF6Aull;
// Asset root given by the build, holding the fonts and the click-track audio.
const std::string kAssets = CM_ASSET_DIR;

class MusicRoomTest : public MenuPageHostTest {
protected:
    // The four fonts the page draws with are created from asset files before each test; createFont
    // must return 0 for each.
    void SetUp() override {
        MenuPageHostTest::SetUp();
        FontControl& fonts = FontControl::GetInstance();
        const struct {
            const char* name;
            const char* file;
            int edge, spacing;
        } kFonts[] = {{"system-text", "LTG24", 1, -3},
                      {"tutorial", "LTG21", 0, 0},
                      {"tutorial-edge", "LTG21", 2, -4},
                      {"music-text", "nyashi16", 0, -1}};
        for (const auto& f : kFonts) {
            const std::string path = kAssets + "/font/" + f.file + ".dft";
            ASSERT_EQ(fonts.createFont(StrCode(f.name), path.c_str(), f.edge, f.spacing, 0, 0), 0) << f.name;
        }
    }

    // The room state lives in the shared menu screens, so the cursor outlives the page and
    // survives a reopen.
    MusicRoomState& room() { return menuScreens().musicRoom; }

    // A song of the click track's audio with its own description.
    void LoadDescribedSong(const std::string& name, const std::string& description) {
        const fs::path base = dir_.path() / name;
        fs::copy_file(kAssets + "/sound/music-set4/click-120.ogg", base.string() + ".ogg");
        // The description gives 176400 samples at 44100 Hz, so every such song is four seconds
        // long and loops from its start, followed by the caller's lines.
        dir_.Write(name + ".txt", "samplingrate:44100\nlength:176400\nlooppoint:0\n" + description);
        LoadSong(base.string(), name);
    }

    // The texts of the text jobs queued this frame, in priority order, with their colours.
    struct Text {
        std::string text;
        int colour;
        StringCode font;
        int alpha;
    };
    // Each captured text job's id is looked up in FontControl to recover its string, colour and
    // font handle; the blend comes from the captured job.
    std::vector<Text> Texts() {
        std::vector<Text> out;
        FontControl& fonts = FontControl::GetInstance();
        for (const CapturedJob& j : CaptureJobs(field_, DrawFamily::TextJob)) {
            const FontControl::TextJob& t = fonts.GetTextJob(static_cast<int>(j.id));
            out.push_back({t.text, t.colour, FontOfHandle(t.fontHandle), j.blendParam});
        }
        return out;
    }
    static StringCode FontOfHandle(int handle) {
        // Linear search of the registered fonts; 0 when no font has the handle.
        for (const auto& [code, info] : FontControl::GetInstance().GetFonts())
            if (info.handle == handle) return code;
        return 0;
    }
    bool HasText(const std::string& text) {
        for (const Text& t : Texts())
            if (t.text == text) return true;
        return false;
    }
    // The blend value of the first sprite of the family, -1 when none is drawn.
    int AlphaOf(uint64_t family) {
        const std::vector<CapturedJob> jobs = CaptureJobs(field_, family);
        return jobs.empty() ? -1 : jobs.front().blendParam;
    }

    TempDir dir_;
};

TEST_F(MusicRoomTest, TheTableListsRoomNumbersInOrderAndTheLaterOfTwoWins) {
    LogCapture log;
    SoundControl& sound = SoundControl::GetInstance();
    const struct {
        const char* name;
        int room;
    } songs[] = {{"twelve", 12}, {"five", 5},        {"last", 665},      {"none", 0},
                 {"past", 666},  {"first-seven", 7}, {"second-seven", 7}};
    // Ids 0 and 666 stay out of the table while 665 is kept; the two songs with id 7 share one
    // slot.
    for (const auto& s : songs) {
        SoundInfo info;
        info.musicRoomId = s.room;
        sound.registerBGM(s.name, std::string("room/") + s.name + ".ogg", info, AssetGroupSet{});
    }
    buildMusicRoomTable(room());
    ASSERT_EQ(room().trackCount, 4);
    // The table is ordered by room id, and the later registration of a shared id takes the slot.
    const char* want[] = {"five", "second-seven", "twelve", "last"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(room().tracks[i].key, StrCode(want[i])) << i;
    // The slot after the last track holds a zero key.
    EXPECT_EQ(room().tracks[4].key, 0u);
    EXPECT_TRUE(log.Contains("musicroom-id 666")) << "the number past the table is reported";
}

TEST_F(MusicRoomTest, RowsAreNumberedAndUnheardTracksAreMasked) {
    for (int room : {5, 12, 665}) {
        LoadDescribedSong("song" + std::to_string(room),
                          "bpm:120\nmainkey:C-major\nmusicroom-id:" + std::to_string(room) +
                              "\nunknown_name:Hidden " + std::to_string(room) +
                              "\ncomment:Told\n"
                              "0x725d1aef1380a9bf:Line one\n0x725ccb53ebe259fd:Line three\nname:Song " +
                              std::to_string(room) + "\n");
    }
    // Only song5 is marked heard; song12 plays but stays unheard.
    GameStore().GetInt(kHeardMusicCategory, StrCode("song5")) = 1;
    SoundControl::GetInstance().PlayBGM(StrCode("song12"), 0, 1.0, 0.0);
    Open(musicRoomPage);
    Frame();
    // Numbers get at least two digits (#05) but are not cut (#665); unheard songs show their
    // unknown_name instead of their name.
    for (const char* text : {"#05", "#12", "#665", "Song 5", "Hidden 12", "Hidden 665"}) {
        EXPECT_TRUE(HasText(text)) << text;
    }
    EXPECT_FALSE(HasText("Song 12")) << "never heard";
    EXPECT_FALSE(HasText("Told")) << "the masked description instead";
    EXPECT_TRUE(HasText("\xE2\x99\xAA Hidden 12"));
    int infoLines = 0;
    for (const Text& t : Texts()) {
        if (t.font == StrCode("music-text")) {
            ++infoLines;
            EXPECT_NE(t.text, "Line one ");
        }
    }
    // The description gives two info lines, so two masked lines are drawn in the music font in
    // place of the real text.
    EXPECT_EQ(infoLines, 2) << "one masked line per non-empty info line";

    // Marking the song heard takes effect on the next frame without reopening the page.
    GameStore().GetInt(kHeardMusicCategory, StrCode("song12")) = 1;
    Frame();
    EXPECT_TRUE(HasText("Song 12"));
    EXPECT_TRUE(HasText("Told"));
    EXPECT_TRUE(HasText("Line one "));
    EXPECT_TRUE(HasText("Line three "));
}

TEST_F(MusicRoomTest, TheCursorStartsOnTheSecondRowAndIsKeptBetweenVisits) {
    for (int room : {1, 2, 3}) {
        LoadDescribedSong("song" + std::to_string(room),
                          "bpm:120\nmusicroom-id:" + std::to_string(room) + "\n");
    }
    Open(musicRoomPage);
    // The cursor starts on row 1 of 0 to 2; down from 2 wraps to 0 and up from 0 wraps to 2.
    EXPECT_EQ(room().cursor, 1);
    Press(kDownKey);
    EXPECT_EQ(room().cursor, 2);
    Press(kDownKey);
    EXPECT_EQ(room().cursor, 0) << "wraps";
    Press(kUpKey);
    EXPECT_EQ(room().cursor, 2);
    Press(kCancel);
    // Waits up to 40 frames for the page to close before reopening it from the host.
    for (int i = 0; i < 40 && pages().GetEntry(musicRoomPage)->usability != kPageDeactivated; ++i)
        Frame();
    openMenuPage(HostPage, musicRoomPage, false);
    for (int i = 0; i < 40 && !pages().IsActivated(musicRoomPage); ++i)
        Frame();
    EXPECT_EQ(room().cursor, 2);
}

TEST_F(MusicRoomTest, OkPlaysTheRowAloneOnLayerZeroAndCancelLeavesItPlaying) {
    for (int room : {1, 2}) {
        LoadDescribedSong("song" + std::to_string(room),
                          "bpm:120\nmusicroom-id:" + std::to_string(room) + "\n");
    }
    SoundControl& sound = SoundControl::GetInstance();
    // song1 plays on layer 3 at half volume so the test can see the OK press clear it.
    sound.PlayBGM(StrCode("song1"), 3, 0.5, 0.0);
    Open(musicRoomPage);
    // OK on the starting row 1 plays song2, the second track, on layer 0 at full volume and clears
    // every other layer.
    Frame({kOk});
    EXPECT_EQ(sound.bgmLayers[0].key, StrCode("song2"));
    EXPECT_TRUE(sound.bgmLayers[0].playing);
    EXPECT_DOUBLE_EQ(sound.bgmLayers[0].volume, 1.0);
    for (int layer = 1; layer < SoundControl::kLayerCount; ++layer)
        EXPECT_EQ(sound.bgmLayers[layer].key, 0u) << layer;
    Frame();
    Frame({kCancel});
    EXPECT_EQ(SoundsOf(kMenuCancelSE).size(), 1u);
    EXPECT_EQ(pages().GetEntry(HostPage)->predecessor, musicRoomPage) << "back with wait";
    // After twenty frames of leaving, the chosen song still plays.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(sound.bgmLayers[0].key, StrCode("song2"));
    EXPECT_TRUE(sound.bgmLayers[0].playing);
}

TEST_F(MusicRoomTest, KeySignatures) {
    const struct {
        const char* key;
        int accidentals;
        uint64_t family;
    } cases[] = {{"F#-major", 6, kSharp}, {"C#-major", -5, kFlat}, {"Chromatic", 0, 0},   {"A-minor", 0, 0},
                 {"D#-minor", 6, kSharp}, {"A#-minor", -5, kFlat}, {"G-major", 1, kSharp}};
    for (const auto& c : cases) {
        // A positive count is sharps, a negative one flats and 0 none; C#-major and A#-minor come
        // out as five flats.
        EXPECT_EQ(keySignatureOf(MusicalKeyIndex(c.key)), c.accidentals) << c.key;
        ClearJobs(field_);
        drawKeySignature(&field_, 1.0, 0.0, c.accidentals, 1.0);
        const size_t drawn = CaptureJobs(field_).size();
        // Each symbol is queued ten times, so six sharps make 60 jobs and no accidentals make
        // none.
        EXPECT_EQ(drawn, 10u * std::abs(c.accidentals)) << c.key << ": each symbol ten times";
        if (c.family != 0) {
            EXPECT_EQ(CaptureJobs(field_, c.family).size(), drawn) << c.key;
        }
    }
    EXPECT_EQ(keySignatureOf(-1), 0) << "no music";
}

TEST_F(MusicRoomTest, AKeyChangeCrossFadesWithinEightFrames) {
    // Two sharps, then one flat from one second on.
    LoadDescribedSong("modulating", "bpm:100\nmainkey:D-major\ntranspose:44100:F-major;\nmusicroom-id:4\n");
    SoundControl& sound = SoundControl::GetInstance();
    sound.PlayBGM(StrCode("modulating"), 0, 1.0, 0.0);
    Open(musicRoomPage);
    int frames = 0;
    for (; frames < 120; ++frames) {
        Frame();
        if (sound.GetCurrentMusicalKey() != MusicalKeyIndex("D-major")) break;
        // Before the change no flat is drawn.
        EXPECT_EQ(AlphaOf(kFlat), -1);
    }
    ASSERT_EQ(sound.GetCurrentMusicalKey(), MusicalKeyIndex("F-major"));
    ASSERT_GT(frames, 40) << "the panel is fully shown before the change";
    // The frame that saw the change began the fade.
    const int firstSharp = AlphaOf(kSharp), firstFlat = AlphaOf(kFlat);
    EXPECT_GT(firstSharp, 0);
    EXPECT_LT(firstSharp, 255);
    EXPECT_GT(firstFlat, 0);
    EXPECT_LT(firstFlat, 255);
    int previousSharp = firstSharp, previousFlat = firstFlat;
    // Over the next seven frames the sharps can only dim and the flat can only brighten.
    for (int k = 2; k <= 8; ++k) {
        Frame();
        const int sharp = AlphaOf(kSharp), flat = AlphaOf(kFlat);
        EXPECT_LE(sharp, previousSharp) << k;
        EXPECT_GE(flat, previousFlat) << k;
        previousSharp = sharp;
        previousFlat = flat;
    }
    EXPECT_LE(previousSharp, 0) << "by the 8th frame the old signature is gone";
    EXPECT_EQ(previousFlat, 255) << "and the new one full";
    // Once the fade is over, only the new signature is drawn, at full blend.
    for (int k = 0; k < 3; ++k) {
        Frame();
        EXPECT_EQ(AlphaOf(kSharp), -1);
        EXPECT_EQ(AlphaOf(kFlat), 255);
    }
}

TEST_F(MusicRoomTest, TempoColours) {
    const struct {
        double bpm;
        int colour;
    } cases[] = {
        {100, 0x002F6B},  // 0x004499 taken 30% toward black
        {120, 0x002F6B}, {130, LerpColor(LerpColor(0x004499, 0x006622, 130, 120, 140), 0, 0.3, 0, 1)},
        {190, 0x8E008E},  // 0xCC00CC darkened
        {250, 0x8E008E},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tempoColour(c.bpm), c.colour) << c.bpm;
}

TEST_F(MusicRoomTest, TheTempoOfTheTrackNowPlayingIsDrawnInItsColour) {
    LoadDescribedSong("slow", "bpm:100\nmainkey:C-major\nmusicroom-id:9\n");
    SoundControl::GetInstance().PlayBGM(StrCode("slow"), 0, 1.0, 0.0);
    Open(musicRoomPage);
    // Forty-five frames leave the panel fully shown before the texts are read.
    for (int i = 0; i < 45; ++i)
        Frame();
    int numbers = 0, coloured = 0;
    for (const Text& t : Texts()) {
        if (t.text != "100") continue;
        ++numbers;
        if (t.colour == 0x002F6B) ++coloured;
    }
    EXPECT_EQ(numbers, 10) << "nine white copies and the number";
    EXPECT_EQ(coloured, 1);
}

TEST_F(MusicRoomTest, MusicWithoutARoomNumberShowsNoTextsAndTempoZeroButItsKey) {
    LoadDescribedSong("listed", "bpm:150\nmusicroom-id:1\n");
    // This song has no room id, so it never enters the table.
    LoadDescribedSong("menu-song", "bpm:144\nmainkey:D-major\n");
    SoundControl::GetInstance().PlayBGM(StrCode("menu-song"), 0, 1.0, 0.0);
    Open(musicRoomPage);
    for (int i = 0; i < 45; ++i)
        Frame();
    EXPECT_FALSE(HasText("144"));
    // The tempo reads 0, while the key still comes from the playing song: D-major's two sharps
    // times ten copies give 20 jobs.
    EXPECT_TRUE(HasText("0"));
    for (const Text& t : Texts()) {
        EXPECT_NE(t.text.rfind("\xE2\x99\xAA", 0), 0u) << "no now-playing title";
        EXPECT_NE(t.font, StrCode("music-text"));
    }
    EXPECT_EQ(CaptureJobs(field_, kSharp).size(), 20u);
}

TEST_F(MusicRoomTest, WithNoTrackTheCursorStaysAtZeroAndOkPlaysNothing) {
    // An empty table keeps the cursor at 0 through a down press, and OK starts no song on layer 0.
    Open(musicRoomPage);
    Press(kDownKey);
    EXPECT_EQ(room().cursor, 0);
    Frame({kOk});
    EXPECT_EQ(SoundControl::GetInstance().bgmLayers[0].key, 0u);
}

}  // namespace
