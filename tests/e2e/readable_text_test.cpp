// The menus' texts as a player reads them, on the real game binary under the
// GL ES renderer: the title's description keeps the blanks between its
// words, the options page's longest values end inside the screen, the
// practice page's and the training list's cursors show on locked rows, and
// the cheat menu's small font keeps "(" apart from "|".
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "engine/base/string_code.h"
#include "game/world/progress/unlock_registry.h"
#include "kit/graphics.h"
#include "tests/support/game_binary_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::BinaryRun;
using test_support::RunGame;

// A decoded screenshot.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;

    explicit Picture(const fs::path& png) {
        if (kit::ReadImageFile(png.c_str(), &w, &h, &rgba) != 0) w = h = 0;
    }
    // 0..255 brightness of a pixel (the mean of its channels).
    int Brightness(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return (p[0] + p[1] + p[2]) / 3;
    }
    // Whether any pixel of column x between rows y0 and y1 is darker than
    // `limit`: text ink over the menus' light backdrop.
    bool InkInColumn(int x, int y0, int y1, int limit) const {
        for (int y = y0; y <= y1; ++y)
            if (Brightness(x, y) < limit) return true;
        return false;
    }
};

std::string Press(int frame, const char* key) {
    return std::to_string(frame) + " " + key + " down\n" + std::to_string(frame + 2) + " " + key + " up\n";
}

// Z held through the logo and the opening, as a player skipping them does.
std::string SkipToTheTitle() { return "100 44 down\n300 44 up\n"; }

// The widths of the blank stretches between the first and the last inked
// column of the box.
std::vector<int> BlankRuns(const Picture& p, int x0, int x1, int y0, int y1, int limit) {
    std::vector<int> runs;
    int first = -1, last = -1;
    for (int x = x0; x <= x1; ++x)
        if (p.InkInColumn(x, y0, y1, limit)) {
            if (first < 0) first = x;
            last = x;
        }
    int run = 0;
    for (int x = first; first >= 0 && x <= last; ++x) {
        if (p.InkInColumn(x, y0, y1, limit)) {
            if (run > 0) runs.push_back(run);
            run = 0;
        } else {
            ++run;
        }
    }
    return runs;
}

// The title's description "Start a new run." is drawn in the system text
// font, one to four pixels tighter than its face: its three blanks still
// part the four words, wider than any gap between two letters.
TEST(ReadableTextTest, TheTitleDescriptionKeepsTheBlanksBetweenItsWords) {
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    const fs::path title = dir.path() / "title.png";
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 555, "550:" + title.string());
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;

    const Picture p(title);
    ASSERT_GT(p.w, 0);
    // The description line, centred at (640, 645), black on the backdrop.
    const std::vector<int> runs = BlankRuns(p, 440, 840, 632, 658, 96);
    ASSERT_FALSE(runs.empty()) << "the description was drawn";
    int wordGaps = 0;
    std::string widths;
    for (int r : runs) {
        widths += std::to_string(r) + " ";
        wordGaps += r >= 6;
    }
    EXPECT_EQ(wordGaps, 3) << "blank columns between inked ones: " << widths;
}

// The options page scrolled down to its last rows, with the two longest
// labels a player can choose shown: Diagonal Btn "ROTATE 45' COUNTER-CLOCKWISE"
// (46 characters from x 125) and Damage Number "ENEMY DMG + PLAYER HEAL" (its
// default), the latter selected and so shifted right.
// Every row ends inside the 1280-pixel screen, with room to spare.
TEST(ReadableTextTest, EveryOptionsRowEndsInsideTheScreen) {
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    std::string script = SkipToTheTitle();
    script += Press(450, "208") + Press(460, "44");  // CONFIG
    int frame = 540;
    for (int i = 0; i < 18; ++i, frame += 6) script += Press(frame, "208");  // Display -> Diagonal Btn
    script += Press(frame, "205") + Press(frame + 6, "205");                  // DO NOTHING -> ROTATE CCW
    script += Press(frame + 12, "208");  // Damage Number, at its default ENEMY DMG + PLAYER HEAL, opened
    const int shot = frame + 60;
    const fs::path input = dir.Write("input.txt", script);
    const fs::path options = dir.path() / "options.png";
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), shot + 5, std::to_string(shot) + ":" + options.string(),
                                  input.string());
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;

    const Picture p(options);
    ASSERT_GT(p.w, 0);
    // The rows stand between the heading and the description line; grey
    // unselected rows are darker than 160, the backdrop lighter.
    int rightmost = -1;
    for (int x = 0; x < p.w; ++x)
        if (p.InkInColumn(x, 110, 615, 160)) rightmost = x;
    EXPECT_GT(rightmost, 1000) << "the long values were drawn";
    EXPECT_LT(rightmost, 1270) << "a row runs to the screen's right edge";
}

// A save past the first tutorial with nothing unlocked: the title offers
// TRAINING, and the practice page's first entry is the locked "?????".
std::string SaveAfterTheTutorial() {
    SaveFileHandler game;
    game.GetInt(StrCode("tutorial_done"), 0) = 1;
    game.Serialize();
    return std::string(reinterpret_cast<const char*>(game.GetImage()), game.GetImageSize());
}

// The practice page opens with its cursor on the locked first entry. The
// menus draw a locked entry grey (0x999999) and mark the selected one only by
// moving it 16 pixels right and to full strength, so that move is what shows
// the cursor resting on "?????".
TEST(ReadableTextTest, ThePracticePageShowsItsCursorOnALockedRow) {
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    dir.Write(kGameSaveFileName, SaveAfterTheTutorial());
    const std::string script = SkipToTheTitle() + Press(450, "208") + Press(460, "44");  // TRAINING
    const fs::path input = dir.Write("input.txt", script);
    const fs::path page = dir.path() / "practice.png";
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 565, "560:" + page.string(), input.string());
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;

    const Picture p(page);
    ASSERT_GT(p.w, 0);
    auto leftEdge = [&](int y0, int y1) {
        for (int x = 0; x < 640; ++x)
            if (p.InkInColumn(x, y0, y1, 200)) return x;
        return -1;
    };
    const int locked = leftEdge(480, 518);      // "?????", at y 500
    const int tutorials = leftEdge(532, 568);  // "TUTORIALS", at y 550
    ASSERT_GE(locked, 0);
    ASSERT_GE(tutorials, 0);
    EXPECT_GE(locked - tutorials, 12) << "the selected row stands right of the others";
}

// The debug cheat menu (built by LCtrl, LShift and F11 held at start-up,
// opened by Semicolon on the title) writes its title line "root (page 1/3)"
// in its small pixel font at twice its size. Its "(" (the fifth letter, after
// "root") is a bracket: its middle stands left of its ends, where a bar would
// be straight.
TEST(ReadableTextTest, TheCheatMenuDrawsItsBracketsBent) {
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    const fs::path input =
        dir.Write("input.txt", "1 LCtrl down\n1 LShift down\n1 F11 down\n" + Press(400, "Semicolon"));
    const fs::path menu = dir.path() / "cheat.png";
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 425, "420:" + menu.string(), input.string());
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;

    const Picture p(menu);
    ASSERT_GT(p.w, 0);
    // The line's white letters on the panel, between rows 171 and 197 (the
    // line above reaches down to 170); a letter is a run of inked columns.
    constexpr int kTop = 171, kBottom = 197, kWhite = 200;
    auto inked = [&](int x, int y) { return p.Brightness(x, y) > kWhite; };
    std::vector<std::pair<int, int>> letters;
    for (int x = 345; x < 700; ++x) {
        bool any = false;
        for (int y = kTop; y <= kBottom && !any; ++y) any = inked(x, y);
        if (any && (letters.empty() || letters.back().second != x - 1)) letters.push_back({x, x});
        if (any) letters.back().second = x;
    }
    ASSERT_GE(letters.size(), 13u) << "r o o t ( p a g e 1 / 3 )";
    const auto [left, right] = letters[4];
    std::vector<int> leftmost;  // per inked row of the bracket
    for (int y = kTop; y <= kBottom; ++y)
        for (int x = left; x <= right; ++x)
            if (inked(x, y)) {
                leftmost.push_back(x);
                break;
            }
    ASSERT_GE(leftmost.size(), 6u);
    const int middle = leftmost[leftmost.size() / 2];
    EXPECT_LT(middle, leftmost.front()) << "the bracket's middle stands left of its top";
    EXPECT_LT(middle, leftmost.back()) << "and of its bottom";
}

// The training menu's scenario list before scenario 2 is unlocked: Down
// moves the list cursor from "Scenario #1" onto the hidden "?????". The
// entry under the cursor is pushed 12 pixels right and drawn in its full
// colour (grey 0xAAAAAA for a locked entry) where the others are dimmed
// (their blue quartered: the locked grey turns olive).
TEST(ReadableTextTest, TheTrainingListShowsItsCursorOnAHiddenEntry) {
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    SaveFileHandler game;
    game.GetInt(StrCode("tutorial_done"), 0) = 1;
    game.GetInt(UnlockStateCategory, UnlockPracticeMode) = 1;
    game.Serialize();
    dir.Write(kGameSaveFileName, std::string(reinterpret_cast<const char*>(game.GetImage()), game.GetImageSize()));
    std::string script = SkipToTheTitle() + Press(450, "208") + Press(460, "44") + Press(510, "44");
    script += Press(530, "205") + Press(538, "44");  // the Scenario row's list
    script += Press(548, "208");                     // onto "?????"
    const fs::path input = dir.Write("input.txt", script);
    const fs::path before = dir.path() / "before.png";
    const fs::path after = dir.path() / "after.png";
    const BinaryRun run =
        RunGame(CM_GAME_BINARY, dir.path(), 580, "546:" + before.string() + ",575:" + after.string(), input.string());
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;

    // The "?????" entry: the list's second line, at y 298, from x 590.
    const Picture b(before), a(after);
    ASSERT_GT(b.w, 0);
    ASSERT_GT(a.w, 0);
    auto leftEdge = [](const Picture& p) {
        for (int x = 580; x < 700; ++x)
            if (p.InkInColumn(x, 288, 308, 200)) return x;
        return -1;
    };
    auto fullGrey = [](const Picture& p) {
        int n = 0;
        for (int y = 288; y <= 308; ++y)
            for (int x = 580; x < 700; ++x) {
                const uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.w + x) * 4];
                n += std::abs(px[0] - 0xAA) <= 2 && std::abs(px[1] - 0xAA) <= 2 && std::abs(px[2] - 0xAA) <= 2;
            }
        return n;
    };
    ASSERT_GE(leftEdge(b), 0);
    EXPECT_GE(leftEdge(a) - leftEdge(b), 8) << "the entry under the cursor is pushed right";
    EXPECT_GT(fullGrey(a), 15) << "and drawn in its full grey";
    EXPECT_EQ(fullGrey(b), 0) << "which it is not while the cursor is elsewhere";
}

}  // namespace
