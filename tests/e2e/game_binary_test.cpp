// The game binary itself, run headless under virtual time in a temporary copy
// of the generated asset tree: it loads, runs the frame loop and exits
// cleanly when the window closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "engine/base/string_code.h"
#include "game/assembly/all_patterns.h"
#include "game/training/practice_checkpoint.h"
#include "game/world/looks/pattern_registry.h"
#include "game/world/progress/stage_records.h"
#include "game/world/progress/unlock_registry.h"
#include "kit/graphics.h"
#include "tests/support/game_binary_run.h"
#include "tests/support/kit_window.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::BinaryRun;
using test_support::PixelsOfColour;
using test_support::RunGame;

// A point of the doll beside the player, outside the player's figure.
constexpr int kDollSpotX = 245;
constexpr int kDollSpotY = 386;

// The first character's figure: its body and its paler head.
constexpr int kCharacterBody = 0xFFFF00;
constexpr int kCharacterHead = 0xFFFF59;

struct Spot {
    const char* name;
    int x, y;
};
struct Rgb {
    int r = -1, g = -1, b = -1;
    int Sum() const { return r + g + b; }
    std::string Text() const { return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b); }
};

// A screenshot's pixels at the spots (-1 for a spot off the picture), decoded
// by the kit without a window: the test process itself starts the game and
// must not hold a renderer of its own. Empty when the file is not a whole
// 1280 x 720 screenshot.
std::vector<Rgb> PixelsAt(const fs::path& png, const std::vector<Spot>& spots) {
    test_support::Pixels pixels;
    std::vector<Rgb> result;
    if (kit::ReadImageFile(png.c_str(), &pixels.w, &pixels.h, &pixels.rgba) != 0 || pixels.w != 1280 ||
        pixels.h != 720) {
        return result;
    }
    for (const Spot& s : spots) {
        if (s.x < 0 || s.y < 0 || s.x >= pixels.w || s.y >= pixels.h) {
            result.push_back({});
            continue;
        }
        const uint8_t* p = pixels.at(s.x, s.y);
        result.push_back({p[0], p[1], p[2]});
    }
    return result;
}

// The pixels of the box (x0, y0) .. (x1, y1) of a picture whose colour
// passes `test`; -1 when it cannot be read.
template <typename Test>
int PixelsWhere(const fs::path& png, int x0, int y0, int x1, int y1, Test test) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (kit::ReadImageFile(png.c_str(), &w, &h, &rgba) != 0) return -1;
    int n = 0;
    for (int y = std::max(y0, 0); y <= std::min(y1, h - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, w - 1); ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            n += test(int{p[0]}, int{p[1]}, int{p[2]}) ? 1 : 0;
        }
    return n;
}

// The trio's members' bodies.
constexpr int kPomiBody = 0xF0A0C0;
constexpr int kRoneBody = 0xF0D080;
constexpr int kZoliBody = 0x80A0F0;

// The cheat menu's start-up keys, then "instant win stats" (1) and "no
// damage" (9) chosen at 320 and the menu closed.
constexpr const char* kRaisedAttackCheatKeys =
    "1 LCtrl down\n1 LShift down\n1 F11 down\n300 LCtrl up\n300 LShift up\n300 F11 up\n"
    "320 Semicolon down\n322 Semicolon up\n326 Digit1 down\n328 Digit1 up\n"
    "332 Digit9 down\n334 Digit9 up\n340 Esc down\n342 Esc up\n";

// The cheat keys above, then Right pressed on the given frames.
std::string RaisedAttackKeys(const std::vector<int>& presses) {
    std::string keys = kRaisedAttackCheatKeys;
    for (int frame : presses) {
        keys += std::to_string(frame) + " Right down\n" + std::to_string(frame + 2) + " Right up\n";
    }
    return keys;
}

int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(GameBinaryTest, LoadsRunsTheLoopAndExitsWritingBothFiles) {
    TempDir dir;
    fs::copy(CM_ASSET_DIR, dir.path() / "asset", fs::copy_options::recursive);
    const fs::path loading = dir.path() / "loading.png";
    const fs::path loop = dir.path() / "loop.png";
    // Flip 40: the loading screen has slid in and is not closing yet. The
    // loading picture is drawn over the last one, never cleared, so every
    // frame is rasterised.
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 500, "40:" + loading.string() + ",120:" + loop.string(),
                                  "", "", "KIT_RASTER=all");

    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    // The 24 fonts of the load sequence and the loading screen's own.
    EXPECT_EQ(CountOf(run.log, "を作成します"), 25);
    EXPECT_EQ(CountOf(run.log, "終了します。お疲れ様でした"), 1);
    // The loading screen: the warning picture's light frame and dark blue
    // panel over the darker backdrop; then the menu's light backdrop.
    const std::vector<Spot> spots = {{"panel", 640, 600}, {"frame", 41, 360}, {"backdrop", 10, 10}};
    const std::vector<Rgb> shot = PixelsAt(loading, spots);
    ASSERT_EQ(shot.size(), spots.size()) << "a 1280 x 720 picture";
    const Rgb panel = shot[0], frame = shot[1], backdrop = shot[2];
    SCOPED_TRACE("panel " + panel.Text() + ", frame " + frame.Text() + ", backdrop " + backdrop.Text());
    EXPECT_GT(panel.b, panel.r + 20) << "blue panel";
    EXPECT_GT(frame.r, 120) << "light frame";
    EXPECT_GT(frame.Sum(), 2 * panel.Sum());
    EXPECT_GT(backdrop.Sum(), 20) << "not black";
    EXPECT_LT(backdrop.Sum(), panel.Sum()) << "darker than the panel";

    const std::vector<Rgb> after = PixelsAt(loop, spots);
    ASSERT_EQ(after.size(), spots.size());
    for (size_t i = 0; i < spots.size(); ++i) EXPECT_GT(after[i].Sum(), 300) << spots[i].name << ": " << after[i].Text();

    for (const char* name : {kSettingsFileName, kGameSaveFileName}) {
        SCOPED_TRACE(name);
        const std::string image = dir.Read(name);
        ASSERT_FALSE(image.empty());
        EXPECT_EQ(image[0], 1) << "written as version 1";
        SaveFileHandler store;
        EXPECT_TRUE(store.LoadFromFile((dir.path() / name).c_str()));
    }
}

using test_support::PixelAt;

TEST(GameBinaryTest, TheMenuStartsStageOneAndARightPressInABeatMovesThePlayer) {
    TempDir dir;
    fs::copy(CM_ASSET_DIR, dir.path() / "asset", fs::copy_options::recursive);
    // The start seam starts scenario 1 stage 1 on the menu's first frame;
    // "stage1" plays at 140 bpm, and
    // the lenient windows of its beats overlap, so a Right press long after
    // the start lies in some beat's window. Input frames and screenshots both
    // count drawn frames: 380 comes before the press takes effect and 455
    // after it.
    const fs::path script = dir.Write("input.txt", "420 205 down\n422 205 up\n");
    const fs::path before = dir.path() / "before.png";
    const fs::path after = dir.path() / "after.png";
    const BinaryRun run =
        RunGame(CM_GAME_BINARY, dir.path(), 500, "380:" + before.string() + ",455:" + after.string(),
                script.string(), "scenario=1,stage=1");

    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    // Cell (0, 0) lies at (225, 360) of the screen; cells are 64 pixels. The
    // character's figure has a yellow body 8 pixels below the cell's centre
    // and a paler head 12 pixels above it, a colour no plain box has.
    EXPECT_EQ(PixelAt(before, 225, 368), kCharacterBody);
    EXPECT_EQ(PixelAt(before, 225, 348), kCharacterHead);
    EXPECT_NE(PixelAt(before, 289, 368), kCharacterBody);
    EXPECT_EQ(PixelAt(after, 289, 368), kCharacterBody);
    EXPECT_EQ(PixelAt(after, 289, 348), kCharacterHead);
    EXPECT_NE(PixelAt(after, 225, 368), kCharacterBody);
}

// Up and Down in one beat use the held item; the new run holds none, so the
// use is refused and the refusal icon shows above the character for that
// turn. The press at input frame 420 is taken by picture 440 and over by 480.
TEST(GameBinaryTest, AnItemUseWithNothingHeldShowsTheRefusalIcon) {
    TempDir dir;
    fs::copy(CM_ASSET_DIR, dir.path() / "asset", fs::copy_options::recursive);
    const fs::path script = dir.Write(
        "input.txt", "420 200 down\n420 208 down\n422 200 up\n422 208 up\n");
    const fs::path before = dir.path() / "before.png";
    const fs::path refused = dir.path() / "refused.png";
    const BinaryRun run =
        RunGame(CM_GAME_BINARY, dir.path(), 460, "400:" + before.string() + ",440:" + refused.string(),
                script.string(), "scenario=1,stage=1");

    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    constexpr int kRefusalIcon = 0xC03030;
    // Left of the icon's mark, 32 to 48 pixels above the cell's centre.
    EXPECT_NE(PixelAt(before, 212, 322), kRefusalIcon);
    EXPECT_EQ(PixelAt(refused, 212, 322), kRefusalIcon);
    EXPECT_EQ(PixelAt(refused, 225, 368), kCharacterBody) << "the character stays on its cell";
}

// The flower character chosen through the start seam holds its starting
// flower with an empty flower counter: Up and Down in one beat run the
// flower's item, which has no level to pay, so the use is refused and the
// refusal mark shows above the flower character.
TEST(GameBinaryTest, TheFlowerCharacterWithAnEmptyCounterIsRefusedItsFlower) {
    TempDir dir;
    fs::copy(CM_ASSET_DIR, dir.path() / "asset", fs::copy_options::recursive);
    const fs::path script = dir.Write(
        "input.txt", "420 200 down\n420 208 down\n422 200 up\n422 208 up\n");
    const fs::path before = dir.path() / "before.png";
    const fs::path refused = dir.path() / "refused.png";
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 460,
                                  "400:" + before.string() + ",440:" + refused.string(), script.string(),
                                  "scenario=2,stage=1,character=1,item=flowerNormal");

    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    constexpr int kFlowerBody = 0xBBFF00;
    constexpr int kRefusalIcon = 0xC03030;
    EXPECT_EQ(PixelAt(before, 225, 368), kFlowerBody) << "the flower character stands on its cell";
    EXPECT_NE(PixelAt(before, 212, 322), kRefusalIcon);
    EXPECT_EQ(PixelAt(refused, 212, 322), kRefusalIcon);
    EXPECT_EQ(PixelAt(refused, 225, 368), kFlowerBody);
}

// Whether some pixel of the row between x0 and x1 is dark (a menu entry's
// glyphs on the light backdrop).
bool DarkPixelOnRow(const fs::path& picture, int y, int x0, int x1) {
    for (int x = x0; x <= x1; x += 3) {
        const int c = PixelAt(picture, x, y);
        if (c >= 0 && ((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff) < 620) return true;
    }
    return false;
}

// A fresh save: "ok" held through the logo skips the opening; released and
// pressed on GAME START it starts the first tutorial. The save then marks
// the tutorial played, so the next launch shows all seven entries, and two
// cancels (to EXIT, then EXIT) quit before the frame limit.
TEST(GameBinaryTest, TheFirstGameStartPlaysTheTutorialAndTheNextTitleShowsEveryEntry) {
    TempDir dir;
    fs::copy(CM_ASSET_DIR, dir.path() / "asset", fs::copy_options::recursive);
    const fs::path first = dir.Write("first.txt", "100 44 down\n300 44 up\n450 44 down\n455 44 up\n");
    const fs::path shortList = dir.path() / "short.png";
    const fs::path run = dir.path() / "run.png";
    const BinaryRun tutorial = RunGame(CM_GAME_BINARY, dir.path(), 800,
                                       "440:" + shortList.string() + ",780:" + run.string(), first.string());
    ASSERT_EQ(tutorial.exitCode, 0) << dir.Read("stdout.txt");
    EXPECT_TRUE(DarkPixelOnRow(shortList, 520, 120, 380)) << "GAME START three rows down";
    EXPECT_FALSE(DarkPixelOnRow(shortList, 430, 120, 380)) << "TRAINING locked";
    EXPECT_EQ(PixelAt(run, 225, 368), 0x6A7FA8) << "the tutorial's opening talk: Velna's portrait";

    const fs::path second = dir.Write("second.txt", "100 44 down\n300 44 up\n450 45 down\n452 45 up\n480 45 down\n482 45 up\n");
    const fs::path fullList = dir.path() / "full.png";
    const fs::path late = dir.path() / "late.png";
    const BinaryRun title = RunGame(CM_GAME_BINARY, dir.path(), 2000,
                                    "440:" + fullList.string() + ",1990:" + late.string(), second.string());
    ASSERT_EQ(title.exitCode, 0) << dir.Read("stdout.txt");
    for (int y : {385, 430, 475, 520, 565, 610, 655}) EXPECT_TRUE(DarkPixelOnRow(fullList, y, 120, 380)) << y;
    EXPECT_FALSE(fs::exists(late)) << "cancel twice quit the game";
}

// A fresh save's first GAME START plays the first tutorial; "ok" tapped every
// 40 frames walks its opening talk and the first exercise's talk, and the
// exercise's four rings stand two cells from the centre, beside the hint
// panel, with the companion at column 11.
TEST(GameBinaryTest, TheFirstTutorialsFirstExerciseShowsItsRingsAndHintPanel) {
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    std::string keys = "100 44 down\n300 44 up\n450 44 down\n455 44 up\n";
    for (int frame = 600; frame < 1000; frame += 40) {
        keys += std::to_string(frame) + " 44 down\n" + std::to_string(frame + 3) + " 44 up\n";
    }
    const fs::path script = dir.Write("keys.txt", keys);
    const fs::path shot = dir.path() / "exercise1.png";
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 1010, "1000:" + shot.string(), script.string());
    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    constexpr int kIdleRing = 0xFF6600;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{97, 360}, {353, 360}, {225, 232}, {225, 488}}) {
        EXPECT_EQ(PixelAt(shot, x, y), kIdleRing) << x << "," << y;
    }
    EXPECT_EQ(PixelAt(shot, 1245, 130), 0x101830) << "the hint panel";
    EXPECT_EQ(PixelAt(shot, 225, 368), kCharacterBody) << "the player in the centre";
}

// An input script of taps (key down on the frame, up two frames later) after
// "ok" held through the logo.
std::string TapScript(const std::vector<std::pair<int, int>>& taps) {
    std::vector<std::pair<int, std::string>> lines = {{100, "44 down"}, {300, "44 up"}};
    for (const auto& [frame, key] : taps) {
        lines.push_back({frame, std::to_string(key) + " down"});
        lines.push_back({frame + 2, std::to_string(key) + " up"});
    }
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text;
    for (const auto& [frame, line] : lines) text += std::to_string(frame) + " " + line + "\n";
    return text;
}

// `count` taps of a key four frames apart from `first`.
void AddTaps(std::vector<std::pair<int, int>>& taps, int first, int key, int count) {
    for (int i = 0; i < count; ++i) taps.push_back({first + 4 * i, key});
}

constexpr int kKeyZ = 44, kKeyX = 45, kKeyUp = 200, kKeyDown = 208, kKeyLeft = 203, kKeyEsc = 1;

// From the short title list of a fresh save: CONFIG, the BGM volume down to
// 50, the input and display configurators opened and closed with cancel, the
// calibration opened and cancelled with "pause", back to the title and EXIT.
// A second launch finds the 50 and takes it down to 40.
TEST(GameBinaryTest, TheOptionsChangeTheMusicVolumeOpenEveryScreenAndKeepItAcrossARestart) {
    TempDir dir;
    fs::copy(CM_ASSET_DIR, dir.path() / "asset", fs::copy_options::recursive);
    std::vector<std::pair<int, int>> taps = {{450, kKeyDown}, {460, kKeyZ}};
    AddTaps(taps, 510, kKeyDown, 8);  // Display -> BGM Volume, over two headings
    taps.push_back({550, kKeyLeft});
    AddTaps(taps, 560, kKeyUp, 5);  // -> Controls...
    taps.insert(taps.end(), {{590, kKeyZ}, {640, kKeyX}, {650, kKeyX}});
    AddTaps(taps, 680, kKeyUp, 3);  // -> Display
    taps.insert(taps.end(), {{700, kKeyZ}, {750, kKeyX}, {760, kKeyX}});
    AddTaps(taps, 800, kKeyUp, 9);  // -> Start Audiovisual Calibration..., through Back
    taps.insert(taps.end(), {{850, kKeyZ}, {920, kKeyEsc}, {960, kKeyX}, {970, kKeyX}, {1020, kKeyX}, {1030, kKeyX}});
    const fs::path script = dir.Write("options.txt", TapScript(taps));
    const fs::path options = dir.path() / "options.png", input = dir.path() / "input.png";
    const fs::path display = dir.path() / "display.png", calibration = dir.path() / "calibration.png";
    const fs::path late = dir.path() / "late.png";
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 1300,
                                  "556:" + options.string() + ",630:" + input.string() + ",740:" + display.string() +
                                      ",900:" + calibration.string() + ",1290:" + late.string(),
                                  script.string());
    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    EXPECT_FALSE(fs::exists(late)) << "EXIT quit before the frame limit";
    EXPECT_TRUE(DarkPixelOnRow(options, 280, 130, 420)) << "the open BGM Volume row";
    EXPECT_TRUE(DarkPixelOnRow(input, 398, 600, 680)) << "the input configurator's Close row";
    EXPECT_TRUE(DarkPixelOnRow(display, 413, 600, 680)) << "the display configurator's Done row";
    const int cover = PixelAt(calibration, 100, 100);
    EXPECT_LT(((cover >> 16) & 0xff) + ((cover >> 8) & 0xff) + (cover & 0xff), 150) << "the calibration's dark cover";
    SaveFileHandler first;
    ASSERT_TRUE(first.LoadFromFile((dir.path() / kSettingsFileName).c_str()));
    EXPECT_EQ(first.GetInt(StrCode("bgm-volume"), 0), 50);

    std::vector<std::pair<int, int>> again = {{450, kKeyDown}, {460, kKeyZ}};
    AddTaps(again, 510, kKeyDown, 8);
    again.insert(again.end(), {{550, kKeyLeft}, {560, kKeyX}, {570, kKeyX}, {620, kKeyX}, {630, kKeyX}});
    const fs::path second = dir.Write("again.txt", TapScript(again));
    const BinaryRun restart = RunGame(CM_GAME_BINARY, dir.path(), 900, "890:" + late.string(), second.string());
    ASSERT_EQ(restart.exitCode, 0) << dir.Read("stdout.txt");
    EXPECT_FALSE(fs::exists(late));
    SaveFileHandler kept;
    ASSERT_TRUE(kept.LoadFromFile((dir.path() / kSettingsFileName).c_str()));
    EXPECT_EQ(kept.GetInt(StrCode("bgm-volume"), 0), 40) << "the 50 was read back at start-up";
}

// Left and Right pressed together within one beat charge; a Right in the
// next beat then moves two cells, and a Left after it one cell back. Input
// frames and pictures both count drawn frames: the charge at frame 420 comes
// before picture 440, the Right (446) before picture 460 and the Left (472)
// before picture 500, each press about one beat (26 frames) after the last.
TEST(GameBinaryTest, AChargeInOneBeatMakesTheNextMoveTwoCells) {
    TempDir dir;
    fs::copy(CM_ASSET_DIR, dir.path() / "asset", fs::copy_options::recursive);
    const fs::path script = dir.Write("input.txt",
                                      "420 203 down\n420 205 down\n422 203 up\n422 205 up\n"
                                      "446 205 down\n448 205 up\n"
                                      "472 203 down\n474 203 up\n");
    const fs::path charged = dir.path() / "charged.png";
    const fs::path right = dir.path() / "right.png";
    const fs::path left = dir.path() / "left.png";
    const BinaryRun run =
        RunGame(CM_GAME_BINARY, dir.path(), 600,
                "440:" + charged.string() + ",460:" + right.string() + ",500:" + left.string(),
                script.string(), "scenario=1,stage=1");

    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    EXPECT_EQ(PixelAt(charged, 225, 368), kCharacterBody) << "a charge does not move";
    EXPECT_EQ(PixelAt(right, 353, 368), kCharacterBody);
    EXPECT_NE(PixelAt(right, 289, 368), kCharacterBody);
    EXPECT_EQ(PixelAt(left, 289, 368), kCharacterBody);
    EXPECT_NE(PixelAt(left, 353, 368), kCharacterBody);
}

// Scenario 1 stage 1 started at its boss on NORMAL, with the cheat menu's
// start-up keys held through the loading; at frame 320 the menu opens,
// "instant win stats" (1) and "no damage" (9) are chosen and Esc closes it.
// Her song ("boss1-tovia", 148 bpm) is on, and each Right press in a beat's
// window takes a whole phase: the first at 400 fells phase 01, the next
// lands while she is dying. Phase 02 starts at column 9 and steps left: at
// picture 570 she stands on column 8 (x 737) and the orb she left on her
// way flies up and away to the left. Her rows leave the player's row 0 on
// steps 3 to 6; the presses from 667, when she is back on row 0, fell
// phase 02, whose defeat unlocks the practice mode in the saved game.
TEST(GameBinaryTest, TheFirstBossStepsLeftDroppingOrbsAndHerDefeatUnlocksPractice) {
    constexpr int kToviaBody = 0xD04040;
    TempDir dir;
    fs::copy(CM_ASSET_DIR, dir.path() / "asset", fs::copy_options::recursive);
    const fs::path script = dir.Write("input.txt", RaisedAttackKeys({400, 424, 667, 691, 716}));
    const fs::path phase2 = dir.path() / "phase2.png";
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 760, "570:" + phase2.string(), script.string(),
                                  "scenario=1,stage=1,difficulty=1,boss=1");

    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    EXPECT_NE(run.log.find("Opened cheatmenu."), std::string::npos);
    EXPECT_EQ(PixelAt(phase2, 737, 380), kToviaBody) << "on column 8";
    EXPECT_NE(PixelAt(phase2, 801, 380), kToviaBody) << "no longer on column 9";
    const int orb = PixelAt(phase2, 690, 300);
    EXPECT_GT((orb >> 16) & 0xFF, 0xE0) << std::hex << orb;
    EXPECT_LT((orb >> 8) & 0xFF, 0x60) << std::hex << orb;

    SaveFileHandler saved;
    ASSERT_TRUE(saved.LoadFromFile((dir.path() / kGameSaveFileName).c_str()));
    EXPECT_EQ(saved.GetInt(UnlockStateCategory, UnlockPracticeMode), 1);
}

// Scenario 1 stage 4 started at its boss pair on NORMAL, with the cheat
// menu's "instant win stats" and "no damage" chosen as in the first boss's
// run. At picture 420 phase 01 runs: Pelia on column 7 above the player's
// row, Gaela below it, and their first talismans between them and the
// player. Right is pressed on six beats of their song (168 BPM) from 400:
// one lands while both stand on row 0 and fells phase 01 for both. Three
// turns later phase 02 starts: Pelia holds (7, 0) and Gaela walks off two
// columns a turn toward column 18, on column 15 at picture 680. By picture
// 725 Pelia's first thin lasers have slid in from column 20 on rows -1 and
// 1, a bright band from her cell to the right edge.
TEST(GameBinaryTest, ThePairFallsTogetherAndGaelaStepsAsideInPhaseTwo) {
    constexpr int kPeliaBody = 0xD0A040;
    constexpr int kGaelaBody = 0x8040D0;
    TempDir dir;
    fs::copy(CM_ASSET_DIR, dir.path() / "asset", fs::copy_options::recursive);
    const fs::path script = dir.Write("input.txt", RaisedAttackKeys({400, 421, 443, 464, 486, 507}));
    const fs::path phase1 = dir.path() / "phase1.png";
    const fs::path phase2 = dir.path() / "phase2.png";
    const fs::path lasers = dir.path() / "lasers.png";
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 730,
                                  "420:" + phase1.string() + ",680:" + phase2.string() + ",725:" + lasers.string(),
                                  script.string(), "scenario=1,stage=4,difficulty=1,boss=1");

    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    EXPECT_EQ(PixelAt(phase1, 673, 316), kPeliaBody) << "Pelia on (7, -1)";
    EXPECT_EQ(PixelAt(phase1, 673, 444), kGaelaBody) << "Gaela on (7, 1)";
    EXPECT_GT(test_support::LitPixelsIn(phase1, 240, 200, 560, 330), 0) << "talismans above the player's row";
    EXPECT_GT(test_support::LitPixelsIn(phase1, 240, 390, 560, 520), 0) << "talismans below it";

    EXPECT_EQ(PixelAt(phase2, 673, 380), kPeliaBody) << "Pelia holds (7, 0)";
    EXPECT_NE(PixelAt(phase2, 673, 444), kGaelaBody) << "Gaela left her phase-01 cells";
    EXPECT_EQ(PixelAt(phase2, 1185, 380), kGaelaBody) << "Gaela on column 15, walking off";

    for (int y : {296, 424}) {
        EXPECT_GT(test_support::LitPixelsIn(lasers, 800, y - 6, 1270, y + 6), 400 * 10) << "laser band on y " << y;
        const int laser = PixelAt(lasers, 900, y);
        EXPECT_GT((laser >> 16) & 0xFF, 0xE0) << std::hex << laser;
        EXPECT_GT(laser & 0xFF, 0xE0) << std::hex << laser;
    }
    // The player's row holds the field's lane and beams and the background,
    // but nothing of a laser's colour.
    const auto laserColoured = [](int r, int, int b) { return r > 0xE0 && b > 0xE0; };
    EXPECT_LT(PixelsWhere(lasers, 800, 350, 1270, 370, laserColoured), 100) << "none on the player's row";
    EXPECT_GT(PixelsWhere(lasers, 800, 290, 1270, 302, laserColoured), 400 * 6) << "against a band";
}

// Scenario 2 stage 2 started at its boss trio on NORMAL, with the cheat
// menu's "instant win stats" chosen as in the first boss's run. The trio's
// four layers start with layer 0's song. At picture 390 the three dance on
// column 10, Rone above, Pomi on the player's row, Zoli below. Right is
// pressed once, on the beat at picture 400: the attack along row 0 fells all
// three through their shared damage. Four turns later phase 02 begins with
// Pomi alone: from her first-turn cell (13, 0) her first step brings her to
// (11, 0), while Rone and Zoli withdraw two columns a turn from column 12: on
// column 14 at picture 510. At picture 603 her streak of fast bullets flies
// along her row with its trail copies (the bright additive blend): the trail
// has the bullets' oval shape, so its left end is rounded, not a box's.
TEST(GameBinaryTest, TheTrioFallsTogetherAndPomiFightsPhase02Alone) {
    TempDir dir;
    fs::copy(CM_ASSET_DIR, dir.path() / "asset", fs::copy_options::recursive);
    const fs::path script = dir.Write("input.txt", RaisedAttackKeys({400}));
    const fs::path phase1 = dir.path() / "phase1.png";
    const fs::path phase2 = dir.path() / "phase2.png";
    const fs::path streak = dir.path() / "streak.png";
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 605,
                                  "390:" + phase1.string() + ",510:" + phase2.string() + ",603:" + streak.string(),
                                  script.string(), "scenario=2,stage=2,difficulty=1,boss=1");

    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    char fairies[24];
    std::snprintf(fairies, sizeof fairies, "0x%016llx",
                  static_cast<unsigned long long>(StrCode("sc2-boss2-0-fairies")));
    EXPECT_EQ(run.report.at("bgm"), fairies);
    EXPECT_EQ(PixelAt(phase1, 865, 316), kRoneBody) << "Rone on (10, -1)";
    EXPECT_EQ(PixelAt(phase1, 865, 380), kPomiBody) << "Pomi on (10, 0)";
    EXPECT_EQ(PixelAt(phase1, 865, 444), kZoliBody) << "Zoli on (10, 1)";

    EXPECT_EQ(PixelAt(phase2, 929, 380), kPomiBody) << "Pomi on (11, 0)";
    EXPECT_EQ(PixelAt(phase2, 1121, 316), kRoneBody) << "Rone withdrawing on (14, -1)";
    EXPECT_EQ(PixelAt(phase2, 1121, 444), kZoliBody) << "Zoli withdrawing on (14, 1)";
    EXPECT_NE(PixelAt(phase2, 993, 316), kRoneBody);
    EXPECT_NE(PixelAt(phase2, 993, 444), kZoliBody);

    // The trail's first white column on her row's middle and 10 px above it,
    // right of the slow bullet (with its white core) on column 7.
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_EQ(kit::ReadImageFile(streak.c_str(), &w, &h, &rgba), 0);
    auto firstWhite = [&](int y) {
        for (int x = 700; x < 930; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            if (p[0] >= 245 && p[1] >= 245 && p[2] >= 245) return x;
        }
        return -1;
    };
    const int middle = firstWhite(360);
    const int upper = firstWhite(350);
    ASSERT_GT(middle, 0) << "the trail on Pomi's row";
    ASSERT_GT(upper, 0);
    EXPECT_GE(upper - middle, 4) << "a rounded end, not a box's straight edge";
}

// The same start and cheat. At picture 390 the three fire along their lanes:
// bullets fill the field between them and the player. The press at 400
// fells phase 01; the one at 539, on the beat two turns into phase 02, fells
// Pomi's phase 02 and with it the others. Phase 03 gathers them on (9, 0),
// forms the block with the hit-box dummy on its fifth turn and slides the
// field to the centre from its block turn 3 (phase 03's eighth turn, near
// picture 795) over 30 frames: at picture 850 the player, on column 2, stands
// at x 768 of the centred field, and the block's members circle its centre
// on (8.5, -1.5).
TEST(GameBinaryTest, TheTriosBlockBouncesOnTheCentredFieldInPhase03) {
    TempDir dir;
    fs::copy(CM_ASSET_DIR, dir.path() / "asset", fs::copy_options::recursive);
    const fs::path script = dir.Write("input.txt", RaisedAttackKeys({400, 539}));
    const fs::path volleys = dir.path() / "volleys.png";
    const fs::path block = dir.path() / "block.png";
    const BinaryRun run =
        RunGame(CM_GAME_BINARY, dir.path(), 860, "390:" + volleys.string() + ",850:" + block.string(),
                script.string(), "scenario=2,stage=2,difficulty=1,boss=1");

    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    EXPECT_GT(test_support::LitPixelsIn(volleys, 260, 200, 760, 520), 3000) << "the members' bullets";
    EXPECT_EQ(PixelAt(volleys, 865, 380), kPomiBody);

    EXPECT_EQ(PixelAt(block, 768, 380), kCharacterBody) << "the player on column 2 of the centred field";
    const int centre = PixelAt(block, 1184, 264);
    EXPECT_TRUE(centre == kPomiBody || centre == kRoneBody || centre == kZoliBody) << std::hex << centre;
    EXPECT_EQ(run.report.at("x"), "2");
}

// Scenario 1 stage 2 started at its boss on NORMAL, no input. Phase 01 runs:
// Nadele stands on column 8 ringed by four shield bits, drawn as large
// stars, that step one cell around her each turn and rest on the four cells
// beside her between steps (picture 510 lies mid-rest, away from both
// steps); her star volleys fly left toward the player.
TEST(GameBinaryTest, NadeleCirclesHerselfWithShieldBits) {
    constexpr int kNadeleBody = 0x40A0D0;
    constexpr int kNadeleX = 737, kNadeleY = 360, kCell = 64;
    TempDir dir;
    fs::copy(CM_ASSET_DIR, dir.path() / "asset", fs::copy_options::recursive);
    const fs::path shot = dir.path() / "bits.png";
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 520, "510:" + shot.string(), "",
                                  "scenario=1,stage=2,difficulty=1,boss=1");
    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    EXPECT_EQ(PixelAt(shot, kNadeleX, 380), kNadeleBody) << "on column 8";
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_EQ(kit::ReadImageFile(shot.c_str(), &w, &h, &rgba), 0);
    // A star's body is pale yellow, or near white while a bit blinks; the
    // blue aura around her and the field's lines are neither.
    auto starBody = [&](int x, int y) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return p[0] > 0xB0 && p[1] > 0xA0 && p[2] <= p[0];
    };
    auto starPixelsIn = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += starBody(x, y) ? 1 : 0;
        return n;
    };
    // Each bit covers most of a 13x13 square around its cell's centre, so a
    // drift of a few pixels still finds it while a volley star's edge does not.
    constexpr int kHalf = 6, kSquare = (2 * kHalf + 1) * (2 * kHalf + 1);
    // The mark on a bit's body (any pixel of the core that is not its body
    // colour) spins with it about the cell's centre: its centroid lies on
    // the centre (pixel index x - 0.5 for a centre at x) within a pixel.
    auto markCentroid = [&](int x, int y, double* mx, double* my) {
        int n = 0;
        double sx = 0.0, sy = 0.0;
        for (int j = y - 10; j <= y + 10; ++j)
            for (int i = x - 10; i <= x + 10; ++i) {
                const uint8_t* p = &rgba[(static_cast<size_t>(j) * w + i) * 4];
                if (std::abs(int{p[2]} - 0xA0) <= 24) continue;  // the body, 0xFFF6A0
                sx += i;
                sy += j;
                ++n;
            }
        *mx = n > 0 ? sx / n : 0.0;
        *my = n > 0 ? sy / n : 0.0;
        return n;
    };
    for (auto [dx, dy] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{1, 0}, std::pair{0, 1}}) {
        const int x = kNadeleX + dx * kCell, y = kNadeleY + dy * kCell;
        EXPECT_GE(starPixelsIn(x - kHalf, y - kHalf, x + kHalf, y + kHalf), kSquare * 3 / 4)
            << "a shield bit on the cell at (" << x << ", " << y << ")";
        double mx = 0.0, my = 0.0;
        EXPECT_GE(markCentroid(x, y, &mx, &my), 4) << "the bit's mark at (" << x << ", " << y << ")";
        EXPECT_NEAR(mx, x - 0.5, 1.0) << "the bit's mark at (" << x << ", " << y << ")";
        EXPECT_NEAR(my, y - 0.5, 1.0) << "the bit's mark at (" << x << ", " << y << ")";
    }
    EXPECT_GT(starPixelsIn(260, 232, 600, 488), 0) << "stars between her and the player";
}

// Scenario 2 stage 1 started at its boss on NORMAL, no input. At picture 600
// a frost walker has left frozen floor on the rows above her on its way up
// and to the left; the field right of the player is otherwise dark there.
TEST(GameBinaryTest, DorenasWalkerLeavesFrozenFloor) {
    constexpr int kDorenaBody = 0x40D0D0;
    TempDir dir;
    fs::copy(CM_ASSET_DIR, dir.path() / "asset", fs::copy_options::recursive);
    const fs::path shot = dir.path() / "floor.png";
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 620, "600:" + shot.string(), "",
                                  "scenario=2,stage=1,difficulty=1,boss=1");
    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    EXPECT_EQ(PixelAt(shot, 801, 380), kDorenaBody) << "on column 9";
    EXPECT_GT(test_support::LitPixelsIn(shot, 640, 190, 770, 330), 40) << "frozen floor on rows -2 and -1";
}

// Whether the game registers a movement pattern under `key` (a stage script
// that is not built yet has none).
bool MovementRegistered(const char* key) {
    registerAllPatterns();
    return PatternRegistry::GetInstance().movementMap().contains(StrCode(key));
}

// The first of the pictures (frame, path) for which `test` holds; -1 if none.
template <typename Test>
int FirstPicture(const std::vector<std::pair<int, fs::path>>& pictures, Test test) {
    for (const auto& [frame, path] : pictures) {
        if (test(path)) return frame;
    }
    return -1;
}

// Scenario 2 stage 3 started at its boss on NORMAL, no input; pictures every
// 25 frames. Once her fight has begun, phase 01 lays its blue lasers across
// the field from her to the left edge every eight turns: some picture shows
// a blue band over the left of the field on one of the rows.
TEST(GameBinaryTest, MotlequinsPhaseOneLaysBlueLasersAcrossTheField) {
    if (!MovementRegistered("mp_spawner_sc2_stage3")) GTEST_SKIP() << "the scenario-2 stage-3 script is not built";
    TempDir dir;
    fs::copy(CM_ASSET_DIR, dir.path() / "asset", fs::copy_options::recursive);
    std::vector<std::pair<int, fs::path>> pictures;
    std::string shots;
    for (int frame = 400; frame <= 1100; frame += 25) {
        pictures.push_back({frame, dir.path() / ("f" + std::to_string(frame) + ".png")});
        shots += (shots.empty() ? "" : ",") + std::to_string(frame) + ":" + pictures.back().second.string();
    }
    const BinaryRun run =
        RunGame(CM_GAME_BINARY, dir.path(), 1110, shots, "", "scenario=2,stage=3,difficulty=1,boss=1");
    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    auto blueLasers = [](const fs::path& png) {
        std::vector<Spot> band;
        for (int y = 232; y <= 488; y += 64) {
            for (int x = 20; x < 180; x += 8) band.push_back({"band", x, y + 2});
        }
        const std::vector<Rgb> pixels = PixelsAt(png, band);
        for (size_t row = 0; row * 20 + 19 < pixels.size(); ++row) {
            bool blue = true;
            for (size_t i = row * 20; i < row * 20 + 20; ++i) {
                blue = blue && pixels[i].b > 0xC0 && pixels[i].b > pixels[i].r;
            }
            if (blue) return true;
        }
        return false;
    };
    EXPECT_GT(FirstPicture(pictures, blueLasers), 0) << "blue lasers across the field in phase 01";
}


// Scenario 1 stage 2 started at its boss on NORMAL with the attack raised.
// Right is pressed on five beats of her song (150 bpm) from 400: the shots
// break the shield bit in front of her, then one fells phase 01. After her
// defeat's three turns phase 02 starts on column 8 with its beam on her row
// and its attack bits on columns 10 and 12; she steps up to row -2 and the
// beam, armed from the phase's step 5, reaches left from her there as a
// bright band at picture 730.
TEST(GameBinaryTest, KillingNadelesFirstPhaseBringsHerBeamOnColumnEight) {
    constexpr int kNadeleBody = 0x40A0D0;
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    const fs::path script = dir.Write("input.txt", RaisedAttackKeys({400, 424, 448, 472, 496}));
    const fs::path beam = dir.path() / "beam.png";
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 740, "730:" + beam.string(), script.string(),
                                  "scenario=1,stage=2,difficulty=1,boss=1");

    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    EXPECT_EQ(PixelAt(beam, 737, 252), kNadeleBody) << "on column 8, row -2";
    EXPECT_GT(test_support::LitPixelsIn(beam, 300, 226, 640, 238), 340 * 10) << "the beam's band on row -2";
    const int band = PixelAt(beam, 450, 232);
    EXPECT_GT((band >> 16) & 0xFF, 0xE0) << std::hex << band;
    EXPECT_GT(band & 0xFF, 0xE0) << std::hex << band;
    // Above her row only the stage background shows: none of the beam's white.
    std::vector<Spot> above;
    for (int y = 120; y < 200; y += 4) {
        for (int x = 300; x < 640; x += 4) above.push_back({"", x, y});
    }
    int beamWhite = 0;
    for (const Rgb& c : PixelsAt(beam, above)) beamWhite += c.r > 0xE0 && c.b > 0xE0;
    EXPECT_EQ(beamWhite, 0) << "nothing of the beam above her row";
}

// Scenario 2 stage 1 started at its boss on NORMAL with the attack raised:
// two Right presses on beats of her song (155 bpm) fell phase 01. Phase 02
// puts her on column 12, and by picture 640 the glass shards of its first
// steps stand on the cells of its offset table around and left of her.
TEST(GameBinaryTest, KillingDorenasFirstPhasePutsHerOnColumnTwelveAmongShards) {
    constexpr int kDorenaBody = 0x40D0D0;
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    const fs::path script = dir.Write("input.txt", RaisedAttackKeys({400, 423}));
    const fs::path shards = dir.path() / "shards.png";
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 650, "640:" + shards.string(), script.string(),
                                  "scenario=2,stage=1,difficulty=1,boss=1");

    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    EXPECT_EQ(PixelAt(shards, 993, 380), kDorenaBody) << "on column 12";
    int lit = 0;
    for (auto [x, y] : {std::pair{993, 232}, std::pair{865, 296}, std::pair{801, 296}, std::pair{737, 232},
                        std::pair{737, 360}, std::pair{865, 424}, std::pair{673, 488}, std::pair{545, 360}}) {
        const int c = PixelAt(shards, x, y);
        lit += (c & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) > 0xC0 ? 1 : 0;
    }
    EXPECT_GE(lit, 7) << "shards on the table's cells";
}

// The parasol as starting item, used by Up and Down pressed together in one
// beat (the lenient windows of stage 1's beats overlap, so any press lies in
// some beat's window): its cover slides down over the field and tints it
// within 13 frames, and stays for the parasol's first 9 turns (about 230
// frames at 140 bpm).
TEST(GameBinaryTest, TheParasolCoversTheFieldAfterItsUse) {
    TempDir dir;
    fs::copy(CM_ASSET_DIR, dir.path() / "asset", fs::copy_options::recursive);
    const fs::path script = dir.Write("input.txt", "420 200 down\n420 208 down\n423 200 up\n423 208 up\n");
    const fs::path before = dir.path() / "before.png";
    const fs::path covered = dir.path() / "covered.png";
    const BinaryRun run =
        RunGame(CM_GAME_BINARY, dir.path(), 520, "415:" + before.string() + ",470:" + covered.string(),
                script.string(), "scenario=1,stage=1,item=parasol");

    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    // A field cell two rows above the player, away from the HUD.
    const int x = 353, y = 232;
    const int plain = PixelAt(before, x, y);
    const int tinted = PixelAt(covered, x, y);
    ASSERT_NE(plain, -1);
    ASSERT_NE(tinted, -1);
    EXPECT_NE(plain, tinted);
}

// The ice character on EASY holding the barrier: three unpressed beats (the
// stage's start-up top-up and the pre-turn hook bring the charge value to
// about 53, a delay of 2), then Up and Down in the fourth beat's window. The
// ice block lies over the player's cell, the character drawn on top of it,
// through the next beat; after the second following beat the freeze
// detonates, the block breaks and only its shards are left.
TEST(GameBinaryTest, TheIceBarrierLaysABlockThatBreaksIntoShardsTwoBeatsLater) {
    TempDir dir;
    fs::create_directory_symlink(CM_ASSET_DIR, dir.path() / "asset");
    const fs::path script = dir.Write("input.txt", "214 200 down\n214 208 down\n216 200 up\n216 208 up\n");
    const fs::path laid = dir.path() / "laid.png";
    const fs::path waiting = dir.path() / "waiting.png";
    const fs::path broken = dir.path() / "broken.png";
    const BinaryRun run =
        RunGame(CM_GAME_BINARY, dir.path(), 310,
                "235:" + laid.string() + ",270:" + waiting.string() + ",300:" + broken.string(), script.string(),
                "scenario=1,stage=1,character=2,difficulty=0,item=dorenaIceBarrier");

    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    // A point of the player's cell beside the figure, and one near the
    // block's edge, 60 px up-left of the cell's centre.
    const int block = PixelAt(laid, 195, 330);
    ASSERT_GT(block, 0);
    EXPECT_GT(block & 0xFF, (block >> 16) & 0xFF) << "blue over the player";
    // The stage's background shows through the block and drifts behind it,
    // so the block is told by its blue.
    auto blue = [](int c) { return c >= 0 && (c & 0xFF) > ((c >> 16) & 0xFF) + 40; };
    EXPECT_TRUE(blue(PixelAt(laid, 165, 300))) << "a block wider than two cells";
    EXPECT_TRUE(blue(PixelAt(waiting, 195, 330)));
    EXPECT_NE(PixelAt(broken, 195, 330), block);
    EXPECT_NE(PixelAt(broken, 165, 300), block);
    // The field left of the enemies: the block, then only the shards.
    auto blueArea = [&](const fs::path& png) {
        int w = 0, h = 0, n = 0;
        std::vector<uint8_t> rgba;
        if (kit::ReadImageFile(png.c_str(), &w, &h, &rgba) != 0) return -1;
        for (int y = 110; y <= 610; ++y)
            for (int x = 0; x <= 475; ++x) {
                const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                n += blue(p[0] << 16 | p[1] << 8 | p[2]);
            }
        return n;
    };
    const int blockArea = blueArea(laid);
    const int shardArea = blueArea(broken);
    EXPECT_GT(blockArea, 130 * 130);
    EXPECT_GT(shardArea, 0) << "the shards";
    EXPECT_LT(shardArea, blockArea / 4);
}

// The ice character on EASY holding the dagger: twenty unpressed beats bring
// the charge well past the items' gate, then Up and Down in the next beat's
// window prepare the dagger. Until the following beat throws it, a faint
// white aim square lies over the player's cell (its alpha at most 32 of 255).
// The stage background moves, so the same frame of a run that never
// prepares the dagger is the plain field to compare with.
TEST(GameBinaryTest, APreparedIceDaggerShowsItsAimOverThePlayersCell) {
    TempDir dir;
    fs::create_directory_symlink(CM_ASSET_DIR, dir.path() / "asset");
    const std::string start = "scenario=1,stage=1,character=2,difficulty=0,item=dorenaIceDagger";
    const fs::path script = dir.Write("input.txt", "651 200 down\n651 208 down\n653 200 up\n653 208 up\n");
    const fs::path plainShot = dir.path() / "plain.png";
    const fs::path aiming = dir.path() / "aiming.png";
    const BinaryRun plainRun = RunGame(CM_GAME_BINARY, dir.path(), 670, "667:" + plainShot.string(), "", start);
    ASSERT_EQ(plainRun.exitCode, 0) << dir.Read("stdout.txt");
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 670, "667:" + aiming.string(), script.string(), start);
    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");

    // Inside the player's cell (centre 225, 360) but off the figure.
    constexpr int kX = 200, kY = 338;
    const int plain = PixelAt(plainShot, kX, kY);
    const int aimed = PixelAt(aiming, kX, kY);
    ASSERT_GE(plain, 0);
    ASSERT_GE(aimed, 0);
    // The square adds the same small amount of white to every channel.
    const int rise = (aimed & 0xFF) - (plain & 0xFF);
    EXPECT_GT(rise, 0) << "plain " << std::hex << plain << " aimed " << aimed;
    EXPECT_LE(rise, 32) << "plain " << std::hex << plain << " aimed " << aimed;
    EXPECT_EQ(((aimed >> 16) & 0xFF) - ((plain >> 16) & 0xFF), rise) << "a white square";
    EXPECT_EQ(((aimed >> 8) & 0xFF) - ((plain >> 8) & 0xFF), rise) << "a white square";
    EXPECT_EQ(PixelAt(aiming, 225 + 40, 360), PixelAt(plainShot, 225 + 40, 360)) << "only the player's cell";
    EXPECT_EQ(PixelAt(plainShot, 225, 368), 0x00BBFF) << "the ice character stands on its cell";
}

// The doll as starting item (the start seam bypasses its unlock), set down by
// Up and Down in one beat. Its first shot, on its third turn, is taken in the
// frame the turn begins: the doll stands 12 px right of and below the player's
// centre (the player's cell, (225, 360)), and the beams lie over its cell
// along the row and the column. The stage background moves, so the same
// frame of a run that never sets the doll down is the field to compare with.
TEST(GameBinaryTest, TheDollBesideThePlayerShootsAlongItsRowAndColumn) {
    TempDir dir;
    fs::create_directory_symlink(CM_ASSET_DIR, dir.path() / "asset");
    const std::string start = "scenario=1,stage=1,item=orsoline";
    const fs::path script = dir.Write("input.txt", "420 200 down\n420 208 down\n423 200 up\n423 208 up\n");
    const fs::path before = dir.path() / "before.png";
    const fs::path shot = dir.path() / "shot.png";
    const fs::path field = dir.path() / "field.png";
    const BinaryRun fieldRun = RunGame(CM_GAME_BINARY, dir.path(), 495, "492:" + field.string(), "", start);
    ASSERT_EQ(fieldRun.exitCode, 0) << dir.Read("stdout.txt");
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 495,
                                  "484:" + before.string() + ",492:" + shot.string(), script.string(), start);
    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");

    // Below and right of the player's figure: only the doll is drawn there.
    for (const fs::path& png : {before, shot}) {
        const int doll = PixelAt(png, kDollSpotX, kDollSpotY);
        EXPECT_GT((doll >> 16) & 0xFF, 0x80) << png.filename() << " " << std::hex << doll;
        EXPECT_GT(doll & 0xFF, (doll >> 8) & 0xFF) << png.filename() << " " << std::hex << doll << " the doll's pink";
    }
    // On the row, right of the player, and on the column, above it.
    for (const Spot& s : {Spot{"row", 300, 352}, Spot{"column", 217, 290}}) {
        const int beam = PixelAt(shot, s.x, s.y);
        EXPECT_NE(beam, PixelAt(field, s.x, s.y)) << s.name;
        EXPECT_GT((beam >> 16) & 0xFF, 0x40) << s.name << " " << std::hex << beam;
        EXPECT_GT(beam & 0xFF, (beam >> 8) & 0xFF) << s.name << " " << std::hex << beam;
    }
    EXPECT_EQ(PixelAt(shot, 300, 290), PixelAt(field, 300, 290)) << "off both lines";
}

// One asset of each kind missing from the tree: the sheet of the playable
// characters, stage 1's song (its description left behind), the font file of
// the small texts and the English system texts. Each is reported once in the
// log, and the game still loads, starts stage 1 from the menu and takes a
// turn: without its song the clock waits for the player's key.
TEST(GameBinaryTest, MissingAssetsOfEachKindAreReportedAndStageOneStillPlays) {
    TempDir dir;
    fs::copy(CM_ASSET_DIR, dir.path() / "asset", fs::copy_options::recursive);
    for (const char* gone : {"asset/sprites/characters.png", "asset/sound/music-set2/stage1.ogg",
                             "asset/font/LTG16.dft", "asset/text/misc/system.english.txt"}) {
        ASSERT_TRUE(fs::remove(dir.path() / gone)) << gone;
    }
    // As in the stage-one run above: the start seam, Right long after the start.
    const fs::path script = dir.Write("input.txt", "420 205 down\n422 205 up\n");
    const fs::path before = dir.path() / "before.png";
    const fs::path after = dir.path() / "after.png";
    const fs::path report = dir.path() / "report.txt";
    const BinaryRun run =
        RunGame(CM_GAME_BINARY, dir.path(), 500, "380:" + before.string() + ",455:" + after.string(),
                script.string(), "scenario=1,stage=1", "CM_RUN_REPORT='" + report.string() + "'");

    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    EXPECT_EQ(CountOf(run.log, "終了します。お疲れ様でした"), 1);
    // The picture: the run's request loads it at once, the kit cannot open
    // it, and its sprites get no images.
    EXPECT_EQ(CountOf(run.log,
                      "[2/ERROR: kit::LoadImage()]: image could not be loaded: asset/sprites/characters.png ("),
              1);
    EXPECT_EQ(CountOf(run.log, "Derivation Failure - sourceFile isn't loaded. [ " +
                                   std::to_string(StrCode("asset/sprites/characters.png")) +
                                   " ], filename: `asset/sprites/characters.png`."),
              1);
    // The song: named by the walk that finds its description alone.
    EXPECT_EQ(CountOf(run.log,
                      "[1/WARNING: SoundControl::ProcessFile()]: song file missing: "
                      "asset/sound/music-set2/stage1.ogg is described by stage1.txt but is not there; "
                      "it plays nothing\n"),
              1);
    EXPECT_EQ(CountOf(run.log, "おんがく stage1 を登録しました"), 0);
    // The font: both fonts made from that file are dropped; the others load.
    EXPECT_EQ(
        CountOf(run.log, "[2/ERROR: createFont()]: フォント asset/font/LTG16.dft が読み込めませんでした。"),
        2);
    EXPECT_EQ(CountOf(run.log, "が読み込めませんでした"), 2);
    // The texts: the folder's other file is read and the walk ends normally,
    // so the English texts fall back to the Japanese ones.
    EXPECT_EQ(CountOf(run.log, "Textfile asset/text/misc/"), 1);
    EXPECT_EQ(CountOf(run.log, "Textfile asset/text/misc/system.japanese.txt: "), 1);
    EXPECT_EQ(CountOf(run.log, "フォルダ asset/text/misc の探査を終わります。"), 1);
    EXPECT_EQ(CountOf(run.log, "読込処理を中断"), 0);
    EXPECT_EQ(CountOf(run.log, "LoadSequence() failed."), 0);

    // Stage 1 runs, though the character has no picture to show: nothing is
    // drawn on its cells, and the run report says the Right press moved the
    // player from cell (0, 0) to (1, 0).
    EXPECT_NE(PixelAt(before, 225, 368), kCharacterBody);
    EXPECT_NE(PixelAt(after, 289, 368), kCharacterBody);
    const std::string reportText = dir.Read("report.txt");
    EXPECT_NE(reportText.find("x=1\n"), std::string::npos) << reportText;
    EXPECT_NE(reportText.find("y=0\n"), std::string::npos) << reportText;
}

std::string ImageOf(SaveFileHandler& store) {
    store.Serialize();
    return std::string(reinterpret_cast<const char*>(store.GetImage()), store.GetImageSize());
}

// A run of scenario 1 stage 1 with the first character, standing still: the
// status panel is whole once the start's 60-frame level move has brought the
// HUD level to 1 (picture 500), and the fairies' first hit (resolved between
// pictures 541 and 544) shows the white loss band at the end of the HP bar,
// the only pure white of the bar, its frame and caps.
TEST(GameBinaryTest, TheStatusPanelShowsWholeAndAHitShowsTheLossBand) {
    TempDir dir;
    fs::create_directory_symlink(CM_ASSET_DIR, dir.path() / "asset");
    const fs::path panel = dir.path() / "panel.png";
    const fs::path hit = dir.path() / "hit.png";
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 560, "500:" + panel.string() + ",548:" + hit.string(),
                                  "", "scenario=1,stage=1,character=0,difficulty=1");
    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    EXPECT_EQ(run.report.at("hp"), "19000") << "one hit taken";

    // The HP bar: yellow fill across the middle of its 160 px (20 HP).
    const int fill = PixelAt(panel, 520, 570);
    EXPECT_GT((fill >> 16) & 0xff, 200) << std::hex << fill;
    EXPECT_GT((fill >> 8) & 0xff, 200) << std::hex << fill;
    EXPECT_LT(fill & 0xff, 140) << std::hex << fill;
    const struct {
        const char* what;
        int x0, y0, x1, y1;
    } parts[] = {
        {"HP label", 285, 555, 345, 585},    {"ATK label", 285, 605, 360, 630},
        {"graze label", 285, 656, 360, 676}, {"difficulty", 1000, 550, 1100, 570},
        {"logo", 960, 645, 1150, 675},       {"held item", 695, 600, 765, 670},
        {"attack number", 440, 605, 470, 640},
    };
    for (const auto& p : parts) EXPECT_GT(test_support::LitPixelsIn(panel, p.x0, p.y0, p.x1, p.y1), 40) << p.what;
    EXPECT_EQ(PixelsOfColour(panel, 0xffffff, 420, 545, 620, 595), 0) << "no band before the hit";

    // 8 px of loss band, over the bar's 19 middle rows that no bevel covers.
    EXPECT_GT(PixelsOfColour(hit, 0xffffff, 420, 545, 620, 595), 100);
}

// A save whose first tutorial was played (and whose practice menu is
// unlocked when asked), as the game writes it.
std::string MenuSave(bool practiceUnlocked) {
    SaveFileHandler game;
    game.GetInt(StrCode("tutorial_done"), 0) = 1;
    if (practiceUnlocked) game.GetInt(UnlockStateCategory, UnlockPracticeMode) = 1;
    return ImageOf(game);
}

// TRAINING, TUTORIALS and the second tutorial, on a save with the first
// tutorial played and scenario 2 unlocked, start the second tutorial with
// the flower character; "ok" tapped every 40 frames walks its opening talk,
// and the first exercise shows the companion at column 11, the two power
// spawners at (8, -1) and (8, 1) and the hint panel.
TEST(GameBinaryTest, TheSecondTutorialsFirstExerciseShowsItsCompanionAndPowerSpawners) {
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    SaveFileHandler save;
    save.GetInt(StrCode("tutorial_done"), 0) = 1;
    save.GetInt(UnlockStateCategory, UnlockScenario2) = 1;
    dir.Write(kGameSaveFileName, ImageOf(save));
    std::string keys = "100 44 down\n300 44 up\n"
                       "450 208 down\n452 208 up\n"  // to TRAINING
                       "460 44 down\n462 44 up\n"    // TRAINING
                       "510 208 down\n512 208 up\n"  // to TUTORIALS
                       "520 44 down\n522 44 up\n"    // TUTORIALS
                       "570 208 down\n572 208 up\n"  // to the second tutorial
                       "580 44 down\n582 44 up\n";   // started
    for (int frame = 700; frame < 1100; frame += 40) {
        keys += std::to_string(frame) + " 44 down\n" + std::to_string(frame + 3) + " 44 up\n";
    }
    const fs::path script = dir.Write("keys.txt", keys);
    const fs::path shot = dir.path() / "exercise1.png";
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 1050, "1040:" + shot.string(), script.string());
    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    EXPECT_EQ(run.report.at("scenario"), "0");
    EXPECT_EQ(PixelAt(shot, 929, 370), 0x80D040) << "the companion";
    EXPECT_EQ(PixelAt(shot, 737, 296), 0xFFFFFF) << "the upper power spawner's glint";
    EXPECT_EQ(PixelAt(shot, 737, 424), 0xFFFFFF) << "the lower power spawner's glint";
    EXPECT_EQ(PixelAt(shot, 1245, 130), 0x101830) << "the hint panel";
    EXPECT_EQ(PixelAt(shot, 225, 368), 0xBBFF00) << "the flower character";
}

// From the title to a run through the menus: GAME START, Scenario #1, the
// third difficulty (two Rights from EASY), the item panel and the
// confirmation. Every press lands on a live page: the scenario select and
// the loadout page are live 17 frames after they are opened. The run starts
// at scenario 1, stage 1 on that difficulty (the first character's hearts
// on it: 15), and the status panel shows the difficulty.
TEST(GameBinaryTest, TheMenusStartARunOnTheChosenDifficulty) {
    TempDir dir;
    fs::create_directory_symlink(CM_ASSET_DIR, dir.path() / "asset");
    dir.Write(kGameSaveFileName, MenuSave(false));
    const fs::path script = dir.Write("input.txt",
                                      "100 44 down\n300 44 up\n"            // skip the opening
                                      "450 44 down\n452 44 up\n"            // GAME START
                                      "500 44 down\n502 44 up\n"            // Scenario #1
                                      "540 205 down\n542 205 up\n555 205 down\n557 205 up\n"
                                      "570 44 down\n572 44 up\n"            // the difficulty
                                      "590 44 down\n592 44 up\n"            // the item panel
                                      "640 44 down\n642 44 up\n");          // confirmed
    const fs::path select = dir.path() / "select.png";
    const fs::path confirm = dir.path() / "confirm.png";
    const fs::path run = dir.path() / "run.png";
    const BinaryRun result = RunGame(CM_GAME_BINARY, dir.path(), 800,
                                     "490:" + select.string() + ",620:" + confirm.string() + ",790:" + run.string(),
                                     script.string());

    ASSERT_EQ(result.exitCode, 0) << dir.Read("stdout.txt");
    EXPECT_EQ(result.report.at("scenario"), "1");
    EXPECT_EQ(result.report.at("stage"), "1");
    EXPECT_EQ(result.report.at("difficulty"), "2");
    EXPECT_EQ(result.report.at("training"), "0");
    EXPECT_EQ(result.report.at("hp"), "15000");
    // The first scenario's open picture left of the centre; the first
    // character's icon left of the confirmation line; the run's player.
    EXPECT_EQ(PixelAt(select, 300, 300), 0x3a5a9c);
    EXPECT_EQ(PixelAt(confirm, 437, 180), 0xffff00);
    EXPECT_EQ(PixelAt(run, 225, 368), kCharacterBody);
    EXPECT_GT(test_support::LitPixelsIn(run, 1000, 550, 1100, 570), 40) << "difficulty label";
}

// The held-item panel through the menus: EASY, then one row down from the
// charm to the meat and confirmed; the run starts holding the meat. The
// cards of the rows not yet available stand below as dark silhouettes.
TEST(GameBinaryTest, TheHeldItemPanelStartsTheRunWithTheChosenItem) {
    TempDir dir;
    fs::create_directory_symlink(CM_ASSET_DIR, dir.path() / "asset");
    dir.Write(kGameSaveFileName, MenuSave(false));
    const fs::path script = dir.Write("input.txt",
                                      "100 44 down\n300 44 up\n"   // skip the opening
                                      "450 44 down\n452 44 up\n"   // GAME START
                                      "500 44 down\n502 44 up\n"   // Scenario #1
                                      "550 44 down\n552 44 up\n"   // EASY
                                      "580 208 down\n582 208 up\n" // the charm -> the meat
                                      "640 44 down\n642 44 up\n"   // the meat
                                      "670 44 down\n672 44 up\n"); // confirmed
    const fs::path items = dir.path() / "items.png";
    const BinaryRun result = RunGame(CM_GAME_BINARY, dir.path(), 800, "620:" + items.string(), script.string());
    ASSERT_EQ(result.exitCode, 0) << dir.Read("stdout.txt");
    EXPECT_EQ(result.report.at("character"), "0");
    EXPECT_EQ(result.report.at("item"), "0x000000017c73a0f8");
    EXPECT_EQ(PixelAt(items, 265, 215), 0xc0604a) << "the meat's card, highlighted";
    EXPECT_LT(PixelAt(items, 300, 580) >> 16, 0x20) << "a locked row's card: a dark silhouette";
    EXPECT_LT(PixelAt(items, 1000, 250) >> 16, 0xa0) << "the dark band across the screen";
    EXPECT_GT(PixelAt(items, 1000, 320) >> 16, 0xe0) << "and only from y 200 to 300";
}

// The flower panel through the menus of the second scenario (unlocked, its
// tutorial played): the newbie flower highlighted first, its preview running
// on the left; the run starts with the flower character holding it.
TEST(GameBinaryTest, TheFlowerPanelPreviewsTheFlowerAndStartsTheRunWithIt) {
    TempDir dir;
    fs::create_directory_symlink(CM_ASSET_DIR, dir.path() / "asset");
    SaveFileHandler save;
    save.GetInt(StrCode("tutorial_done"), 0) = 1;
    save.GetInt(0x227c39b00cf4de15ull, 0) = 1;  // "tutorial2_done"
    save.GetInt(UnlockStateCategory, UnlockScenario2) = 1;
    dir.Write(kGameSaveFileName, ImageOf(save));
    const fs::path script = dir.Write("input.txt",
                                      "100 44 down\n300 44 up\n"    // skip the opening
                                      "450 44 down\n452 44 up\n"    // GAME START
                                      "500 208 down\n502 208 up\n"  // Scenario #2
                                      "510 44 down\n512 44 up\n"
                                      "560 44 down\n562 44 up\n"    // EASY
                                      "720 44 down\n722 44 up\n"    // the newbie flower
                                      "750 44 down\n752 44 up\n");  // confirmed
    const fs::path flowers = dir.path() / "flowers.png";
    const BinaryRun result = RunGame(CM_GAME_BINARY, dir.path(), 900, "700:" + flowers.string(), script.string());
    ASSERT_EQ(result.exitCode, 0) << dir.Read("stdout.txt");
    EXPECT_EQ(result.report.at("scenario"), "2");
    EXPECT_EQ(result.report.at("character"), "1");
    EXPECT_EQ(result.report.at("item"), "0x9a60813348aeced2");
    EXPECT_EQ(PixelAt(flowers, 265, 215), 0x80e060) << "the newbie flower's card";
    EXPECT_EQ(PixelAt(flowers, 140, 520), 0xffa080) << "the flower ring lit in the first level's colour";
    EXPECT_LT(PixelAt(flowers, 45, 566) >> 16, 0xe0) << "the current level's bar";
    EXPECT_GT(PixelAt(flowers, 45, 591) >> 16, 0xf0) << "no bar on the next level";
}

// TRAINING, PRACTICE MENU (unlocked) and the training menu's Confirm start a
// training run. The practice page waits for the title to leave: live 34
// frames after it is opened.
TEST(GameBinaryTest, ThePracticeMenuStartsATrainingRun) {
    TempDir dir;
    fs::create_directory_symlink(CM_ASSET_DIR, dir.path() / "asset");
    dir.Write(kGameSaveFileName, MenuSave(true));
    const fs::path script = dir.Write("input.txt",
                                      "100 44 down\n300 44 up\n"
                                      "450 208 down\n452 208 up\n"  // to TRAINING
                                      "460 44 down\n462 44 up\n"    // TRAINING
                                      "510 44 down\n512 44 up\n"    // PRACTICE MENU
                                      "526 200 down\n528 200 up\n"  // row 0 -> 8
                                      "532 205 down\n534 205 up\n"  // -> 7, Confirm
                                      "538 44 down\n540 44 up\n"    // Confirm
                                      "550 44 down\n552 44 up\n");  // the question's yes
    const fs::path practice = dir.path() / "practice.png";
    const BinaryRun result = RunGame(CM_GAME_BINARY, dir.path(), 700, "505:" + practice.string(), script.string());

    ASSERT_EQ(result.exitCode, 0) << dir.Read("stdout.txt");
    EXPECT_EQ(result.report.at("training"), "1");
    EXPECT_EQ(result.report.at("scenario"), "1");
    EXPECT_EQ(result.report.at("stage"), "1");
    for (int y : {500, 550, 600}) EXPECT_TRUE(DarkPixelOnRow(practice, y, 120, 380)) << y;
}

// A boss rush of training that ends in a knockout (the cheat menu's "die",
// row 3, after the start-up keys enabled it) closes the attempt on the
// game-over screen, which shows the result panel below its title: the
// totals at rest from its frame 190, nothing of them before frame 160. No
// section was entered (the rush still waits for the first leg's item
// choice), so neither the section line above the totals nor the worst lines
// below them show.
TEST(GameBinaryTest, ABossRushKnockoutShowsTheAttemptOnTheGameOverScreen) {
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    const fs::path script = dir.Write("input.txt",
                                      "1 LCtrl down\n1 LShift down\n1 F11 down\n"
                                      "300 Semicolon down\n302 Semicolon up\n"
                                      "304 Digit3 down\n305 Digit3 up\n"  // "die"
                                      "307 Esc down\n308 Esc up\n");
    const fs::path early = dir.path() / "early.png";
    const fs::path rest = dir.path() / "rest.png";
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 620, "470:" + early.string() + ",600:" + rest.string(),
                                  script.string(), "scenario=1,stage=99,training=99");

    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;
    EXPECT_EQ(run.report.at("training"), "1");
    EXPECT_EQ(run.report.at("stage"), "99");
    EXPECT_EQ(run.report.at("hp"), "0");
    // White glyphs of a line: pixels of pure white right of x 640 on its row band.
    auto lineShows = [](const fs::path& png, int y) { return PixelsOfColour(png, 0xffffff, 640, y - 8, 900, y + 8) > 20; };
    const struct {
        const char* line;
        int y;
        bool shows;
    } lines[] = {
        {"section", 220, false}, {"turns", 260, true},  {"hits", 290, true},
        {"misses", 320, true},   {"worst", 350, false}, {"worst count", 375, false},
    };
    for (const auto& l : lines) {
        EXPECT_EQ(lineShows(rest, l.y), l.shows) << l.line;
        EXPECT_FALSE(lineShows(early, l.y)) << l.line << " before the panel slides in";
    }
}

// Damaged save files never stop the game (the whole table of faults is in the
// settings tests): it starts on the defaults, the log file reports both faults
// (the settings one from before the log was opened too), and the damaged bytes
// are kept under NAME.bak.
TEST(GameBinaryTest, DamagedSaveFilesAreKeptAsideAndTheGameRunsOnDefaults) {
    SaveFileHandler settings;
    settings.GetInt(StrCode("bgm-volume"), 0) = 7;
    SaveFileHandler game;
    PracticeCheckpoint checkpoint;
    checkpoint.hp = 4500;
    game.SetString(practiceCheckpointCategory(0), StrCode("boss1"), encodePracticeCheckpoint(checkpoint));
    const std::string badSettings = ImageOf(settings).substr(0, 70);  // truncated
    std::string badGame = ImageOf(game);
    badGame[0] = 2;  // wrong version

    TempDir dir;
    fs::create_directory_symlink(CM_ASSET_DIR, dir.path() / "asset");
    dir.Write(kSettingsFileName, badSettings);
    dir.Write(kGameSaveFileName, badGame);
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 300, "");

    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    EXPECT_EQ(CountOf(run.log, "終了します。お疲れ様でした"), 1);
    EXPECT_EQ(CountOf(run.log, "壊れたセーブデータです: レコード数が大きすぎます"), 1);
    EXPECT_EQ(CountOf(run.log, "バージョン数値 : 2 -- このファイルはセーブデータでない可能性があります。"), 1);
    for (const auto& [name, bad] : {std::pair{kSettingsFileName, badSettings}, {kGameSaveFileName, badGame}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(dir.Read(std::string(name) + ".bak"), bad);
        EXPECT_EQ(CountOf(run.log, std::string("読み込めなかった ") + name + " を " + name + ".bak として保存しました"), 1);
    }
    SaveFileHandler written;
    ASSERT_TRUE(written.LoadFromFile((dir.path() / kSettingsFileName).c_str()));
    EXPECT_EQ(written.GetInt(StrCode("bgm-volume"), 0), 60);
}

bool Greenish(int r, int g, int b) { return g > 80 && g > r + 40 && g > b + 40; }
bool Whitish(int r, int g, int b) { return r > 200 && g > 200 && b > 200; }
bool Yellowish(int r, int g, int b) { return r > 180 && g > 180 && b < 100; }

// Scenario 2 stage 1 started by the seam with the flower character holding
// the normal flower, then with the ice character: at picture 400 the flower
// panel shows its ring of dark segments around the table's icon, the queue
// beside it and the charge-attack row; the ice panel in its place shows the
// three gauges (the charge ring, the level disc and the graze gauge).
TEST(GameBinaryTest, TheFlowerAndTheIceCharacterShowTheirOwnStatusPanels) {
    TempDir dir;
    fs::create_directory_symlink(CM_ASSET_DIR, dir.path() / "asset");
    const fs::path flower = dir.path() / "flower.png";
    const fs::path ice = dir.path() / "ice.png";
    const BinaryRun flowerRun = RunGame(CM_GAME_BINARY, dir.path(), 410, "400:" + flower.string(), "",
                                        "scenario=2,stage=1,character=1,difficulty=1,item=flowerNormal");
    ASSERT_EQ(flowerRun.exitCode, 0) << dir.Read("stdout.txt");
    const BinaryRun iceRun = RunGame(CM_GAME_BINARY, dir.path(), 410, "400:" + ice.string(), "",
                                     "scenario=2,stage=1,character=2,difficulty=1");
    ASSERT_EQ(iceRun.exitCode, 0) << dir.Read("stdout.txt");

    auto channels = [](int c) { return std::array<int, 3>{(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF}; };
    auto dark = [&](int c) {
        const auto [r, g, b] = channels(c);
        return c >= 0 && r < 0x50 && g < 0x50 && b < 0x50;
    };
    auto blue = [&](int c) {
        const auto [r, g, b] = channels(c);
        return c >= 0 && b > r + 60;
    };
    // The ring (centre 680, 645) of unlit segments, 45 px up-left of its
    // centre; the icon's pink inside it.
    EXPECT_TRUE(dark(PixelAt(flower, 665, 600))) << std::hex << PixelAt(flower, 665, 600);
    const auto [ir, ig, ib] = channels(PixelAt(flower, 680, 625));
    EXPECT_GT(ir, ig + 40) << "the flower's icon";
    // The queue's "Previous" right of the ring, above the ice gauges: the
    // two runs share the stage background, so only the queue tells them
    // apart there.
    auto differing = [&](int x0, int y0, int x1, int y1) {
        int w = 0, h = 0, w2 = 0, h2 = 0;
        std::vector<uint8_t> a, b;
        if (kit::ReadImageFile(flower.c_str(), &w, &h, &a) != 0 || kit::ReadImageFile(ice.c_str(), &w2, &h2, &b) != 0)
            return -1;
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const size_t i = (static_cast<size_t>(y) * w + x) * 4;
                n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
            }
        return n;
    };
    EXPECT_GT(differing(735, 560, 800, 580), 50) << "the queue's \"Previous\"";
    EXPECT_NE(PixelAt(flower, 301, 634), PixelAt(ice, 301, 634)) << "the charge-attack row's large icon";
    // The ice gauges where the flower panel has none.
    EXPECT_TRUE(blue(PixelAt(ice, 580, 625))) << "the level disc";
    EXPECT_TRUE(blue(PixelAt(ice, 420, 600))) << "the charge ring";
    EXPECT_FALSE(blue(PixelAt(flower, 580, 625)));
    EXPECT_FALSE(dark(PixelAt(ice, 665, 600))) << "no flower ring";
}

// Scenario 1 stage 1 started by the seam: at picture 100 the start's level
// move is under way (the rows are in, the columns still growing), by 300
// the field is whole (lanes, the progress bar with the character's icon,
// the now-playing banner with the song's title), and after Esc at 330 the
// pause menu's black rows stand on the white pause layer with no entity
// drawn.
TEST(GameBinaryTest, TheFieldBuildsUpWithTheHudAndThePauseLayerHidesTheEntities) {
    TempDir dir;
    fs::create_directory_symlink(CM_ASSET_DIR, dir.path() / "asset");
    const fs::path script = dir.Write("input.txt", "330 Esc down\n333 Esc up\n");
    const fs::path building = dir.path() / "building.png";
    const fs::path whole = dir.path() / "whole.png";
    const fs::path paused = dir.path() / "paused.png";
    const BinaryRun run =
        RunGame(CM_GAME_BINARY, dir.path(), 360,
                "100:" + building.string() + ",300:" + whole.string() + ",350:" + paused.string(), script.string(),
                "scenario=1,stage=1,character=0,difficulty=1");
    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");

    // Lanes: the doubled top row across the screen; the columns grow from
    // the middle row and reach the top row only with the whole HUD.
    EXPECT_GT(PixelsWhere(whole, 600, 229, 1270, 235, Greenish), 600) << "the top row";
    EXPECT_GT(PixelsWhere(whole, 350, 240, 356, 480, Greenish), 200) << "the rightmost column";
    EXPECT_GT(PixelsWhere(building, 600, 229, 1270, 235, Greenish), 600) << "the rows come first";
    EXPECT_EQ(PixelsWhere(building, 350, 238, 356, 262, Greenish), 0) << "the column still growing";
    EXPECT_GT(PixelsWhere(whole, 350, 238, 356, 262, Greenish), 20);
    // The progress bar's white frame, the first character's icon at its left end.
    EXPECT_GT(PixelsWhere(whole, 140, 80, 1140, 90, Whitish), 1500) << "the progress bar";
    EXPECT_GT(PixelsWhere(whole, 130, 20, 190, 65, Yellowish), 400) << "the progress icon";
    // The banner: its title in white at the right, the note at its left end.
    EXPECT_GT(PixelsWhere(whole, 1080, 140, 1270, 168, Whitish), 150) << "the song's title";
    EXPECT_GT(PixelsWhere(whole, 950, 135, 995, 165, Whitish), 300) << "the note";
    EXPECT_GT(PixelsWhere(whole, 205, 335, 245, 385, Yellowish), 100) << "the player";

    // Paused: light grey everywhere, the menu's rows dark on it, no player.
    EXPECT_GT(PixelsWhere(paused, 400, 250, 1200, 340,
                          [](int r, int g, int b) {
                              return r > 150 && r < 215 && std::abs(r - g) < 8 && std::abs(r - b) < 8;
                          }),
              30000)
        << "the pause layer";
    EXPECT_GT(PixelsWhere(paused, 300, 380, 520, 415, [](int r, int g, int b) { return r < 120 && g < 120 && b < 120; }),
              300)
        << "the RESUME row";
    EXPECT_EQ(PixelsWhere(paused, 205, 335, 245, 385, Yellowish), 0) << "no player while paused";
}

// The same stage started at its boss: the boss bar has slid down to y 85
// with its yellow HP fill, the boss's name and her two markers below it;
// the progress bar has left the screen.
TEST(GameBinaryTest, TheBossBarShowsHpNameAndMarkers) {
    TempDir dir;
    fs::create_directory_symlink(CM_ASSET_DIR, dir.path() / "asset");
    const fs::path boss = dir.path() / "boss.png";
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 410, "400:" + boss.string(), "",
                                  "scenario=1,stage=1,character=0,difficulty=1,boss=1");
    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    EXPECT_GT(PixelsWhere(boss, 210, 78, 1070, 92, Yellowish), 8000) << "the HP fill";
    EXPECT_GT(PixelsWhere(boss, 200, 100, 360, 120, [](int r, int, int) { return r > 60; }), 60) << "the name";
    EXPECT_GT(PixelsWhere(boss, 200, 128, 240, 146,
                          [](int r, int g, int b) { return r > 150 && g < 110 && b < 110; }),
              60)
        << "two markers";
    EXPECT_EQ(PixelsWhere(boss, 140, 80, 1140, 90, Whitish), 0) << "no progress bar";
}

// Scenario 1 stage 3 started at its boss on NORMAL, with the cheat menu's
// "instant win stats" (1) and "no damage" (9) chosen as in the first boss's
// run, so the player keeps its HP through the hold. Right is pressed on the
// beats of her song (132 bpm) from 400 to 727: the press at 618 fells phase
// 01 and the one at 727 hits phase 02 on its first turn; then the presses
// stop, so phase 03 is not hit in the turn it starts. Phase 03 walks in,
// reaches out and slides the field to the screen's middle: at picture 1200
// the player (column 2) stands at x 768, she circles the middle cell and
// flower bullets come in from the edges. Its 97-turn countdown ends near
// picture 3700; at 3910 phase 04 runs on the usual field: she stands on
// column 9 and her reflecting kunai fly toward the left edge.
TEST(GameBinaryTest, HollinsHoldSlidesTheFieldAndEndsOnItsCountdown) {
    constexpr int kHollinBody = 0x80D040;
    TempDir dir;
    fs::copy(CM_ASSET_DIR, dir.path() / "asset", fs::copy_options::recursive);
    std::vector<int> presses;
    for (int beat = 0; beat <= 12; ++beat) presses.push_back(static_cast<int>(std::lround(400 + beat * 3600.0 / 132.0)));
    const std::string keys = RaisedAttackKeys(presses);
    const fs::path script = dir.Write("input.txt", keys);
    const fs::path hold = dir.path() / "hold.png";
    const fs::path phase4 = dir.path() / "phase4.png";
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 3920, "1200:" + hold.string() + ",3910:" + phase4.string(),
                                  script.string(), "scenario=1,stage=3,difficulty=1,boss=1");
    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    EXPECT_EQ(run.report.at("stage"), "3") << "the fight is not over";
    EXPECT_EQ(run.report.at("hp"), "20000");

    EXPECT_EQ(PixelAt(hold, 768, 368), kCharacterBody) << "the field slid to x 640";
    EXPECT_NE(PixelAt(hold, 353, 368), kCharacterBody);
    int herPixels = 0;
    int outside = 0;
    const std::vector<Rgb> grid = PixelsAt(hold, [] {
        std::vector<Spot> spots;
        for (int y = 140; y < 540; y += 4) {
            for (int x = 420; x < 860; x += 4) spots.push_back({"", x, y});
        }
        return spots;
    }());
    ASSERT_FALSE(grid.empty());
    int pinkFlower = 0;
    size_t i = 0;
    for (int y = 140; y < 540; y += 4) {
        for (int x = 420; x < 860; x += 4, ++i) {
            const Rgb& c = grid[i];
            const bool middle = x >= 560 && x < 720 && y >= 280 && y < 470;
            if (c.r == 0x80 && c.g == 0xD0 && c.b == 0x40) (middle ? herPixels : outside) += 1;
            if (!middle && c.r > 0xE0 && c.g < 0xA0 && c.b > 0x80) ++pinkFlower;
        }
    }
    EXPECT_GT(herPixels, 20) << "she circles the middle cell";
    EXPECT_EQ(outside, 0);
    EXPECT_GT(pinkFlower, 10) << "flower bullets coming in";

    EXPECT_EQ(PixelAt(phase4, 801, 390), kHollinBody) << "phase 04 on column 9, the field back at x 225";
    EXPECT_EQ(PixelAt(phase4, 353, 368), kCharacterBody);
    EXPECT_GT(test_support::LitPixelsIn(phase4, 380, 200, 460, 520), 400) << "reflecting kunai left of her";
}

// Scenario 2 stage 4 started at its boss on NORMAL with "no damage" from the
// cheat menu and no presses. Phase 01 lays out the 5 x 5 field at origin 225
// and rings her with kunai (picture 700). Unhurt, it ends by itself after 60
// steps; her seated defeat moves the field to origin 335 and grows it to
// 7 x 7, and by picture 2200 phase 02 has her on column 11 (x 1039)
// throwing kunai fans toward the player.
TEST(GameBinaryTest, EbrilsTimedFirstPhaseGivesWayToTheSevenBySevenField) {
    constexpr int kEbrilBody = 0x604030;
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    const fs::path script = dir.Write("input.txt", RaisedAttackKeys({}));
    const fs::path rings = dir.path() / "rings.png";
    const fs::path fans = dir.path() / "fans.png";
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 2210, "700:" + rings.string() + ",2200:" + fans.string(),
                                  script.string(), "scenario=2,stage=4,difficulty=1,boss=1");
    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    EXPECT_EQ(run.report.at("stage"), "4") << "the fight goes on";
    EXPECT_EQ(run.report.at("hp"), "20000");

    EXPECT_EQ(PixelAt(rings, 225, 368), kCharacterBody) << "the player on the 5 x 5 field's centre";
    EXPECT_GT(test_support::LitPixelsIn(rings, 380, 140, 760, 540), 600) << "ring kunai on their way";

    EXPECT_EQ(PixelAt(fans, 335, 368), kCharacterBody) << "the field moved to origin 335";
    EXPECT_NE(PixelAt(fans, 225, 368), kCharacterBody);
    EXPECT_EQ(PixelAt(fans, 1039, 390), kEbrilBody) << "phase 02 on column 11";
    EXPECT_GT(test_support::LitPixelsIn(fans, 420, 280, 1000, 440), 600) << "her kunai left of her";
}

// The whole fight of scenario 2 stage 4 on NORMAL with "instant win stats"
// and "no damage": Right and Left pressed in turn on the beats of her song
// (165 bpm, from 400) fell each phase on the turn it starts on the player's
// row. The presses pause through the first turns of phase 06: she stands on
// column 10 holding her attacks while her chair slides across the field on
// the player's row (picture 972, the chair on column 4). From the phase's
// step 8 her returning bullets fly out of her cell in sets: by picture 1074
// set C on row 0 and set P on rows -1 and 1, left of her on column 9.
// Once resumed the presses fell phases 06 to 08; the last kill wins the fight (the practice mode is
// unlocked in the saved game) and she flies off in her defeat animation
// (picture 1300). When it has finished the field is 5 x 5 again: four more
// Right presses leave the player on column 2, its right edge.
TEST(GameBinaryTest, EbrilsChairCrossesTheFieldAndHerLastPhaseFallsToTheFiveByFiveField) {
    constexpr int kEbrilBody = 0x604030;
    constexpr int kChairPanel = 0x8A4A2A;
    constexpr double kBeatFrames = 3600.0 / 165.0;
    std::string keys = RaisedAttackKeys({});
    int beat = 0;
    for (double f = 400.0; f < 1400.0; f += kBeatFrames, ++beat) {
        if (f > 800.0 && f < 1080.0) continue;  // phase 06's chair comes out
        const int frame = static_cast<int>(f);
        const char* key = beat % 2 == 0 ? "Right" : "Left";
        keys += std::to_string(frame) + " " + key + " down\n" + std::to_string(frame + 2) + " " + key + " up\n";
    }
    for (double f = 1400.0 + kBeatFrames; f < 1400.0 + 5 * kBeatFrames; f += kBeatFrames) {
        const int frame = static_cast<int>(f);
        keys += std::to_string(frame) + " Right down\n" + std::to_string(frame + 2) + " Right up\n";
    }
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    const fs::path script = dir.Write("input.txt", keys);
    const fs::path chair = dir.path() / "chair.png";
    const fs::path returning = dir.path() / "returning.png";
    const fs::path defeat = dir.path() / "defeat.png";
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 1560,
                                  "972:" + chair.string() + ",1074:" + returning.string() + ",1300:" + defeat.string(),
                                  script.string(), "scenario=2,stage=4,difficulty=1,boss=1");
    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    EXPECT_EQ(run.report.at("stage"), "4") << "the stage waits for the end of her song";
    EXPECT_EQ(run.report.at("hp"), "20000");

    EXPECT_EQ(PixelAt(chair, 975, 390), kEbrilBody) << "phase 06 on column 10";
    EXPECT_EQ(PixelAt(chair, 562, 345), kChairPanel) << "the chair on column 4 of the player's row";
    EXPECT_EQ(PixelAt(chair, 399, 368), kCharacterBody) << "the player on column 1";
    // The gleam bullets' pale blue (about 165, 210, 255); the stage background
    // behind them has none of it.
    const auto gleam = [](const Rgb& c) { return std::abs(c.r - 165) <= 12 && std::abs(c.g - 210) <= 8 && c.b >= 247; };
    int gleaming = 0;
    for (const Rgb& c : PixelsAt(chair, [] {
             std::vector<Spot> spots;
             for (int y = 200; y < 520; y += 4) {
                 for (int x = 640; x < 860; x += 4) spots.push_back({"", x, y});
             }
             return spots;
         }()))
        gleaming += gleam(c);
    EXPECT_EQ(gleaming, 0) << "no bullets while the chair is out";

    const std::vector<Rgb> sets = PixelsAt(returning, {{"C, column 6", 706, 360},
                                                       {"C, column 7", 770, 360},
                                                       {"P, row -1", 770, 296},
                                                       {"P, row 1", 770, 424},
                                                       {"none on row -1, column 6", 706, 296},
                                                       {"none on row 2", 770, 488}});
    ASSERT_EQ(sets.size(), 6u);
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(gleam(sets[i])) << i << ": " << sets[i].Text() << " a blue gleam bullet";
    EXPECT_FALSE(gleam(sets[4])) << sets[4].Text();
    EXPECT_FALSE(gleam(sets[5])) << sets[5].Text();

    int flying = 0;
    const std::vector<Rgb> sky = PixelsAt(defeat, [] {
        std::vector<Spot> spots;
        for (int y = 200; y < 340; y += 2) {
            for (int x = 940; x < 1080; x += 2) spots.push_back({"", x, y});
        }
        return spots;
    }());
    for (const Rgb& c : sky) flying += (c.r << 16 | c.g << 8 | c.b) == kEbrilBody ? 1 : 0;
    EXPECT_GT(flying, 100) << "her defeat animation lifts her up and away";
    EXPECT_NE(PixelAt(defeat, 911, 390), kEbrilBody) << "no longer standing on column 9";

    EXPECT_EQ(run.report.at("x"), "2") << "the field is 5 x 5 again";
    SaveFileHandler saved;
    ASSERT_TRUE(saved.LoadFromFile((dir.path() / kGameSaveFileName).c_str()));
    EXPECT_EQ(saved.GetInt(UnlockStateCategory, UnlockPracticeMode), 1) << "the won fight unlocks the practice mode";
}

}  // namespace

// With the first tutorial played, the title opens the achievements page, the
// music room (where the second track is played) and the licence page, one
// after the other; back on the title the chosen track still plays on layer 0.
// The keys: Z skips the logo; Down, Z and X then walk the title's pages, each
// opened page coming in over 17 frames (34 with the title's leaving first).
TEST(GameBinaryTest, TheTitleOpensAchievementsMusicRoomAndLicencePages) {
    TempDir dir;
    fs::copy(CM_ASSET_DIR, dir.path() / "asset", fs::copy_options::recursive);
    {
        SaveFileHandler save;
        save.GetInt(StrCode("tutorial_done"), 0) = 1;
        ASSERT_GT(save.Serialize(), 0);
        ASSERT_TRUE(save.WriteToFile((dir.path() / "game_Save.wbq").c_str()));
    }
    const fs::path script = dir.Write("input.txt",
                                      "100 44 down\n300 44 up\n"
                                      // ACHIEVEMENTS: down twice, ok; back with cancel
                                      "460 208 down\n462 208 up\n470 208 down\n472 208 up\n480 44 down\n482 44 up\n"
                                      "560 45 down\n562 45 up\n"
                                      // MUSIC ROOM: down once more, ok; play the second row; back
                                      "620 208 down\n622 208 up\n630 44 down\n632 44 up\n"
                                      "700 44 down\n702 44 up\n760 45 down\n762 45 up\n"
                                      // LICENSE: down twice, ok; scroll a little; back with ok
                                      "820 208 down\n822 208 up\n830 208 down\n832 208 up\n840 44 down\n842 44 up\n"
                                      "870 208 down\n880 208 up\n900 44 down\n902 44 up\n");
    const fs::path achievements = dir.path() / "achievements.png";
    const fs::path musicRoom = dir.path() / "music-room.png";
    const fs::path license = dir.path() / "license.png";
    const fs::path title = dir.path() / "title.png";
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 960,
                                  "540:" + achievements.string() + ",740:" + musicRoom.string() + ",890:" +
                                      license.string() + ",950:" + title.string(),
                                  script.string());
    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    // The achievements page: the page strip's current page (0), a large dark dot.
    EXPECT_TRUE(DarkPixelOnRow(achievements, 270, 1197, 1203)) << "the page strip";
    // The music room: the black music icon of the now-playing panel.
    EXPECT_EQ(PixelAt(musicRoom, 80, 440), 0x000000) << "the music icon";
    // The licence page: its grey image across the middle of the screen.
    for (int x : {200, 640, 1080}) {
        const int c = PixelAt(license, x, 200);
        EXPECT_TRUE(c >> 16 == (c & 0xff) && (c & 0xff) > 0xe0) << x << ": " << std::hex << c;
    }
    // Back on the title, the last entry chosen (LICENSE) stands out.
    EXPECT_TRUE(DarkPixelOnRow(title, 610, 120, 380));
    char boss1[32];
    std::snprintf(boss1, sizeof boss1, "0x%016llx", static_cast<unsigned long long>(StrCode("boss1-tovia")));
    EXPECT_EQ(run.report.at("bgm"), boss1) << "the second music-room track plays on after the menus";
}

// The opening before the title, the menus into scenario 1, then the cheat
// menu's "ending1": the scenario-1 ending is paged through with "ok", books
// the clear, and hands over to the staff roll (stage 999), which ok and
// cancel held together run through fast before the title comes back. The cheat
// combination is held from the start and released before the run. "pause"
// (Esc) held ends the opening; the title is live from about frame 310.
TEST(GameBinaryTest, TheOpeningThenTheFirstEndingPagedToItsEndBookTheClear) {
    TempDir dir;
    fs::create_directory_symlink(CM_ASSET_DIR, dir.path() / "asset");
    dir.Write(kGameSaveFileName, MenuSave(false));
    const fs::path script = dir.Write("input.txt",
                                      "1 LCtrl down\n1 LShift down\n1 F11 down\n"
                                      "260 Esc down\n292 Esc up\n"          // hold pause: the opening fades
                                      "330 LCtrl up\n330 LShift up\n330 F11 up\n"
                                      "450 44 down\n452 44 up\n"            // GAME START
                                      "500 44 down\n502 44 up\n"            // Scenario #1
                                      "570 44 down\n572 44 up\n"            // EASY
                                      "590 44 down\n592 44 up\n"            // the item panel
                                      "640 44 down\n642 44 up\n"            // confirmed
                                      "760 Semicolon down\n762 Semicolon up\n"
                                      "766 Digit7 down\n768 Digit7 up\n"    // invoke ending
                                      "772 Digit1 down\n774 Digit1 up\n"    // scenario #1
                                      "780 Esc down\n782 Esc up\n"
                                      "880 44 down\n882 44 up\n"            // the second page
                                      "940 44 down\n942 44 up\n"            // `end`
                                      "1100 44 down\n1100 45 down\n1900 44 up\n1900 45 up\n");  // the roll, fast
    const fs::path opening = dir.path() / "opening.png";
    const fs::path title = dir.path() / "title.png";
    const fs::path first = dir.path() / "first.png";
    const fs::path second = dir.path() / "second.png";
    const fs::path black = dir.path() / "black.png";
    const fs::path roll = dir.path() / "roll.png";
    const fs::path back = dir.path() / "back.png";
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 2300,
                                  "250:" + opening.string() + ",420:" + title.string() + ",860:" + first.string() +
                                      ",920:" + second.string() + ",1010:" + black.string() + ",1200:" +
                                      roll.string() + ",2290:" + back.string(),
                                  script.string());
    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");

    // The opening's first picture fills the screen, its first line under it.
    EXPECT_EQ(PixelAt(opening, 200, 200), 0x6a8ac8);
    EXPECT_GT(PixelsOfColour(opening, 0xffffff, 380, 585, 900, 625), 200) << "the white first line";
    EXPECT_NE(PixelAt(title, 200, 200), 0x6a8ac8) << "the opening is over";
    // The ending: the dimmed large picture, the sharp small one, the
    // speaker's icon and a line; after the page the second picture.
    EXPECT_EQ(PixelAt(first, 400, 200), 0x5a6aa8) << "the square, sharp";
    EXPECT_EQ(PixelAt(first, 60, 300), 0x000000) << "black beside the pictures";
    EXPECT_GT(PixelsOfColour(first, 0x9a9a9a, 168, 581, 192, 605), 100) << "the narrator's icon";
    EXPECT_GT(test_support::LitPixelsIn(first, 200, 585, 700, 640), 200) << "the two lines";
    EXPECT_EQ(PixelAt(second, 400, 200), 0x8aa86a) << "the new road, sharp";
    EXPECT_EQ(PixelAt(black, 640, 300), 0x000000) << "black by the 60th fade frame";
    // The staff roll: credits in the left column beside the centred field
    // (whichever rows the fast scroll has reached), the now-playing banner
    // at the top right; back on the title at the end.
    EXPECT_GT(PixelsOfColour(roll, 0xffffff, 120, 200, 420, 560), 100) << "credit rows in the left column";
    EXPECT_GT(PixelsOfColour(roll, 0xffffff, 1080, 130, 1260, 175), 50) << "the banner";
    EXPECT_TRUE(DarkPixelOnRow(back, 385, 120, 380)) << "GAME START on the title again";

    EXPECT_EQ(run.report.at("stage"), "999") << "the staff roll followed the ending";
    SaveFileHandler store;
    ASSERT_TRUE(store.LoadFromFile((dir.path() / kGameSaveFileName).c_str()));
    EXPECT_EQ(store.GetInt(kHeardMusicCategory, StrCode("staffroll")), 1);
    EXPECT_EQ(store.GetInt(kScenarioClearsCategory, stageRecordCode(1, 0, -1)), 1);
    EXPECT_EQ(store.GetInt(kScenarioClearsCategory, stageRecordCode(1, 0, 0)), 1) << "on EASY";
    for (StringCode unlock : {UnlockEndingSeen, UnlockScenario2, UnlockItemOrsoline, UnlockItemThepact})
        EXPECT_GE(store.GetInt(UnlockStateCategory, unlock), 1) << std::hex << unlock;
    EXPECT_EQ(CountOf(run.log, "booking the clear of scenario 1"), 1);
}
