// The now-playing banner: the jobs one call queues for the song on music
// layer 0, with the song's entry (key, title) registered with the sound
// manager and the layer's key and position set directly.
#include "game/hud/stage_hud.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/sound_control.h"
#include "engine/media/sound_info.h"
#include "engine/shell/cheat_menu.h"
#include "tests/game/hud/hud_fixture.h"
#include "tests/support/generated_assets.h"

namespace {

// The test song's key in bgmInfo. TearDown erases the entry so the shared sound manager keeps none
// of it afterwards.
constexpr StringCode kSong = StrCode("banner-test-song");

class NowPlayingBannerTest : public HudFixture {
protected:
    // Each test starts with a D-major song at position 50000 on layer 0 and a reset first spawner.
    void SetUp() override {
        HudFixture::SetUp();
        Song("D-major", "Marching orders");
        Spawner().reset(1);
    }
    void TearDown() override {
        // SoundControl and CheatMenu are singletons, so the song entry, layer 0 and the music
        // override are put back for later tests.
        SoundControl& s = SoundControl::GetInstance();
        s.bgmInfo.erase(kSong);
        s.bgmLayers[0] = BGMLayer{};
        CheatMenu::GetInstance().overrideBgmId = 0;
    }
    static void Song(const char* key, const std::string& title, int32_t position = 50000) {
        SoundControl& s = SoundControl::GetInstance();
        SoundInfo info;
        info.mainKey = MusicalKeyIndex(key);
        info.SetTextProperty(StrCode("name"), StrCode("universal"), title);
        s.bgmInfo[kSong] = info;
        s.bgmLayers[0].key = kSong;
        s.bgmLayers[0].position = position;
    }
    Entity& Spawner() { return live().spawners[0]; }
    // The banner's counter is kept in the spawner's animWork[16].
    int32_t& Counter() { return Spawner().animWork[16]; }
    // One call with the counter set so that the banner time is T.
    void At(int T, double yOffset = 0.0) {
        Clear();
        // The counter is set to T + 44 before one draw. At(100) sets 144, the value a call that
        // draws nothing must leave in place.
        Counter() = T + 45 - 1;
        drawNowPlayingBanner(&Spawner(), &field_, yOffset);
    }
    // Each visible mark has nine black copies queued under it, so filtering on 0xFFFFFF leaves one
    // job per mark.
    std::vector<CapturedJob> White(const char* family) const {
        std::vector<CapturedJob> out;
        for (const CapturedJob& j : Of(family))
            if (j.color == 0xFFFFFF) out.push_back(j);
        return out;
    }
    std::vector<CapturedJob> TextJobs() const { return CaptureJobs(field_, DrawFamily::TextJob); }
};

TEST_F(NowPlayingBannerTest, KeySignaturesShowTheirSharpsOrFlatsAtTheirPlaces) {
    // Relative keys share a signature: D major and B minor both show two sharps, while the
    // chromatic key and A minor show none. Marks step 9 px right from xB + 35, each at its own
    // height.
    struct Case {
        const char* key;
        const char* family;
        std::vector<std::pair<double, double>> places;  // offsets from (xB + 35, yB)
    } cases[] = {
        {"D-major", "banner-sharp", {{0, -21}, {9, -5.25}}},
        {"B-minor", "banner-sharp", {{0, -21}, {9, -5.25}}},
        {"F#-major", "banner-sharp", {{0, -21}, {9, -5.25}, {18, -26.25}, {27, -10.5}, {36, 5.25}, {45, -15.75}}},
        {"C-minor", "banner-flat", {{0, 0}, {9, -15.75}, {18, 5.25}}},
        {"A#-minor", "banner-flat", {{0, 0}, {9, -15.75}, {18, 5.25}, {27, -10.5}, {36, 10.5}}},
        {"Chromatic", "banner-sharp", {}},
        {"A-minor", "banner-flat", {}},
    };
    for (const Case& c : cases) {
        Song(c.key, "Marching orders");
        At(200);
        const auto note = White("banner-note");
        ASSERT_EQ(note.size(), 1u) << c.key;
        const double xB = note[0].x, yB = note[0].y;
        const auto marks = White(c.family);
        ASSERT_EQ(marks.size(), c.places.size()) << c.key;
        EXPECT_EQ(Of(c.family).size(), 10 * c.places.size()) << "nine black copies under each";
        for (size_t i = 0; i < marks.size(); ++i) {
            EXPECT_EQ(marks[i].x, xB + 35 + c.places[i].first) << c.key << " " << i;
            EXPECT_EQ(marks[i].y, yB + c.places[i].second) << c.key << " " << i;
            EXPECT_EQ(marks[i].priority, 26);
            // Sharps use blend mode 1 and flats 12, all at priority 26.
            EXPECT_EQ(marks[i].blendMode, std::string(c.family) == "banner-sharp" ? 1 : 12);
        }
        if (c.places.empty()) {
            EXPECT_TRUE(Of("banner-sharp").empty() && Of("banner-flat").empty()) << c.key;
        }
    }
}

TEST_F(NowPlayingBannerTest, EachAccidentalWidensTheBannerByNinePixels) {
    // Chromatic gives no accidentals, which sets the baseline width.
    Song("Chromatic", "Marching orders");
    At(100);
    const double plainBar = Of("banner-bar")[0].scaleX;
    const double plainX = White("banner-note")[0].x;
    Song("D-major", "Marching orders");
    At(100);
    ASSERT_EQ(Of("banner-bar").size(), 3u);
    // D major's two accidentals add 2 x 9 = 18 px. The bar's scaleX is its width / 5, so it grows
    // by 18 / 5, and the note moves 18 px left.
    EXPECT_DOUBLE_EQ(Of("banner-bar")[0].scaleX, plainBar + 18.0 / 5.0) << "the bar grows to W + 80";
    EXPECT_EQ(White("banner-note")[0].x, plainX - 18.0);
    // The bar's width is the measured title width (note symbol included) + 9 per accidental + 80.
    // The note's x is 1200 - text width - 18 for these two accidentals.
    const int width = FontControl::GetInstance().getTextWidth(StrCode("system-text"), "%s", "\u266A Marching orders");
    EXPECT_DOUBLE_EQ(Of("banner-bar")[0].scaleX, (width + 18 + 80) / 5.0);
    EXPECT_EQ(White("banner-note")[0].x, 1200 - width - 18);
}

TEST_F(NowPlayingBannerTest, TheBannerSlidesInHoldsAndSlidesOutToTheRight) {
    // The title is a text job of the generated "system-text" font.
    test_support::EnsureKitWindow();
    // The draw needs the window and the generated assets, so the test stops if they failed to
    // load.
    const test_support::GeneratedAssets assets(std::filesystem::path(CM_ASSET_DIR).parent_path());
    ASSERT_TRUE(assets.loaded());
    // At T = -1 the note is transparent and turned 90°, and it reaches 360° by T = 60 along 90 +
    // 270 x t(2 - t), with t = T / 60. T = 10 thus gives 90 + 270 x 11/36 = 172.5. The title shows
    // up to T 749, and from 750 the note sits at x 1315.
    struct Case {
        int T;
        int alpha;
        double angle;
        bool title;
    } cases[] = {
        {-1, 0, 90, true}, {10, 127, 90 + 270 * (1 / 6.0) * (2 - 1 / 6.0), true}, {60, 255, 360, true},
        {749, 255, 360, true}, {750, 255, 360, false},
    };
    for (const Case& c : cases) {
        At(c.T);
        const auto note = White("banner-note");
        ASSERT_EQ(note.size(), 1u) << c.T;
        EXPECT_EQ(note[0].blendParam, c.alpha) << c.T;
        EXPECT_NEAR(note[0].angle, c.angle, 1e-9) << c.T;
        EXPECT_EQ(TextJobs().size(), c.title ? 1u : 0u) << c.T;
        if (c.T >= 750) {
            EXPECT_EQ(note[0].x, 1315.0);
        }
    }
    At(60);
    ASSERT_EQ(TextJobs().size(), 1u);
    // Once in, the title is queued at priority 28, fully opaque.
    EXPECT_EQ(TextJobs()[0].priority, 28);
    EXPECT_EQ(TextJobs()[0].blendParam, 255);
}

TEST_F(NowPlayingBannerTest, TheOffsetMovesTheCentreLine) {
    // The centre line is y 150 plus the offset, for the note and the bar alike.
    for (auto [offset, y] : {std::pair{0.0, 150.0}, {-60.0, 90.0}}) {
        At(100, offset);
        EXPECT_EQ(White("banner-note")[0].y, y);
        EXPECT_EQ(Of("banner-bar")[0].y, y);
    }
}

TEST_F(NowPlayingBannerTest, ARestartedSongRestartsARunningBanner) {
    // Position 8819 counts as a restarted song and 8820 does not. On a restart, a banner past
    // frame 60 starts over at 1, while one still within frame 60 carries on. At 1000 the banner is
    // held and drawn no more.
    struct Case {
        int32_t position;
        int32_t counter;
        int32_t after;
    } cases[] = {
        {100, 61, 1},      // restarted: the banner starts over
        {100, 60, 61},     // within its first 60 frames it carries on
        {8819, 500, 1},
        {8820, 500, 501},  // playing on
        {100, 1000, 1},
        {50000, 1000, 1000},  // held, drawing nothing
    };
    for (const Case& c : cases) {
        Song("D-major", "Marching orders", c.position);
        Clear();
        Counter() = c.counter;
        // Drawn without At, so the counter holds exactly the case's value.
        drawNowPlayingBanner(&Spawner(), &field_, 0.0);
        EXPECT_EQ(Counter(), c.after) << c.position << " " << c.counter;
    }
    EXPECT_TRUE(Of("banner-note").empty()) << "nothing drawn at 1000";
}

TEST_F(NowPlayingBannerTest, NothingWithoutASongOrWhileTheCheatOverridesTheMusic) {
    // A music override from the cheat menu hides the banner and leaves the counter alone.
    CheatMenu::GetInstance().overrideBgmId = StrCode("title");
    At(100);
    EXPECT_EQ(Counter(), 144) << "the counter keeps its value";
    EXPECT_TRUE(Of("banner-note").empty());
    CheatMenu::GetInstance().overrideBgmId = 0;
    // An empty key on layer 0 does the same.
    SoundControl::GetInstance().bgmLayers[0].key = 0;
    At(100);
    EXPECT_EQ(Counter(), 144);
    EXPECT_TRUE(Of("banner-note").empty());
}

TEST_F(NowPlayingBannerTest, AnUnregisteredSongOrAKeyOutOfRangeShowsNoAccidentals) {
    Song("D-major", "Marching orders");
    // Key index 31 is out of range, so no sharps or flats are drawn, but the note still is.
    SoundControl::GetInstance().bgmInfo[kSong].mainKey = 31;
    At(200);
    EXPECT_TRUE(Of("banner-sharp").empty());
    EXPECT_TRUE(Of("banner-flat").empty());
    EXPECT_EQ(White("banner-note").size(), 1u);
    // A song the sound manager does not know: the title alone, and a
    // running banner starts over.
    SoundControl::GetInstance().bgmInfo.erase(kSong);
    Counter() = 200;
    // The counter at 200 drops to 1, the same start-over as a restarted song, and looking up the
    // song leaves bgmInfo without an entry for it.
    drawNowPlayingBanner(&Spawner(), &field_, 0.0);
    EXPECT_EQ(Counter(), 1);
    EXPECT_EQ(SoundControl::GetInstance().bgmInfo.count(kSong), 0u) << "no entry is made for it";
}

}  // namespace
