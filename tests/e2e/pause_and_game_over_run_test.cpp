// The pause menu and the game-over screen in the real game binary, started
// by the CM_START seam and driven by an input script: a pause that visits the
// options, resumes and later quits to the title; and a knock-out by the cheat
// menu whose game-over menu goes back to the title. The runs that only read
// the save files and the run report pass KIT_RENDERER=null themselves; the
// game-over run takes screenshots under GL ES.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "engine/base/string_code.h"
#include "tests/support/game_binary_run.h"
#include "tests/support/kit_window.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::BinaryRun;
using test_support::RunGame;

constexpr int kKeyEsc = 1, kKeyZ = 44, kKeyX = 45, kKeyUp = 200, kKeyDown = 208, kKeyLeft = 203;

// A two-frame tap of each (frame, key), as "FRAME KEY down/up" lines in frame order.
std::string KeyScript(const std::vector<std::pair<int, int>>& taps) {
    std::vector<std::pair<int, std::string>> lines;
    for (const auto& [frame, key] : taps) {
        lines.push_back({frame, std::to_string(key) + " down"});
        lines.push_back({frame + 2, std::to_string(key) + " up"});
    }
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text;
    for (const auto& [frame, line] : lines) text += std::to_string(frame) + " " + line + "\n";
    return text;
}

std::string HexCode(StringCode code) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(code));
    return text;
}

// Esc pauses; Down, Down and ok open CONFIG, whose BGM volume is turned down
// once before cancel leaves it; back on the pause page (RESUME again) cancel
// resumes. Later Esc pauses again; Up (QUIT), ok, Up (YES) and ok held for
// 30 frames leave the run: the title's music plays, and the volume written
// when the options closed is in the settings file, next to a readable save.
// The song goes on after the resume from where the pause stopped it.
TEST(PauseAndGameOverRun, PauseVisitsTheOptionsResumesAndQuitsToTheTitle) {
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    std::vector<std::pair<int, int>> taps = {{400, kKeyEsc}, {410, kKeyDown}, {415, kKeyDown}, {420, kKeyZ}};
    for (int i = 0; i < 8; ++i) taps.push_back({460 + 4 * i, kKeyDown});  // Display -> BGM Volume
    taps.insert(taps.end(), {{500, kKeyLeft}, {520, kKeyX}, {530, kKeyX}, {600, kKeyX}});
    taps.insert(taps.end(), {{700, kKeyEsc}, {720, kKeyUp}, {725, kKeyZ}, {760, kKeyUp}});
    std::string script = KeyScript(taps);
    script += "780 44 down\n810 44 up\n";
    const fs::path input = dir.Write("input.txt", script);
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 900, "", input.string(), "scenario=1,stage=1",
                                  "KIT_RENDERER=null");
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;
    EXPECT_EQ(run.report.at("bgm"), HexCode(StrCode("title"))) << "the menus reopened on the title";
    SaveFileHandler settings;
    ASSERT_TRUE(settings.LoadFromFile((dir.path() / kSettingsFileName).c_str()));
    EXPECT_EQ(settings.GetInt(StrCode("bgm-volume"), 0), 50) << "written when the options closed";
    SaveFileHandler save;
    EXPECT_TRUE(save.LoadFromFile((dir.path() / kGameSaveFileName).c_str()));
    EXPECT_EQ(run.log.find("[2/ERROR"), std::string::npos) << run.log;

    // The same script cut short: just before the first pause, and after the
    // resume but before the second pause. The song went on from where it
    // stopped: a few turns on (about 90 frames of play), not the 290 frames
    // since the pause.
    const auto turnAt = [&](int frames) {
        TempDir cut;
        test_support::LinkAssets(cut.path(), CM_ASSET_DIR);
        const BinaryRun part = RunGame(CM_GAME_BINARY, cut.path(), frames, "", input.string(), "scenario=1,stage=1",
                                       "KIT_RENDERER=null");
        EXPECT_EQ(part.exitCode, 0) << part.stdoutText;
        return std::stoi(part.report.at("turn"));
    };
    const int before = turnAt(398);
    const int resumed = turnAt(690);
    EXPECT_GT(resumed, before) << "play went on after the resume";
    EXPECT_LE(resumed - before, 5) << "the paused frames are not skipped";
}

// The cheat menu (start-up keys held, opened with Semicolon) knocks the
// player out with its "die" command (Digit3 on the first page), carried out
// in the frame after the menu closes. The game-over menu of stage 1 comes
// 160 frames later: "RESTART this stage" and "Go back to title screen";
// Down and ok held for 45 frames go back to the title.
TEST(PauseAndGameOverRun, AKnockOutShowsTheGameOverMenuWhichGoesBackToTheTitle) {
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    const fs::path input = dir.Write("input.txt",
                                     "1 LCtrl down\n1 LShift down\n1 F11 down\n"
                                     "350 LCtrl up\n350 LShift up\n350 F11 up\n"
                                     "400 Semicolon down\n402 Semicolon up\n"
                                     "404 Digit3 down\n405 Digit3 up\n"
                                     "407 Esc down\n408 Esc up\n"
                                     "640 Down down\n642 Down up\n"
                                     "660 Z down\n705 Z up\n");
    const fs::path menu = dir.path() / "menu.png";
    const fs::path title = dir.path() / "title.png";
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 900, "630:" + menu.string() + ",890:" + title.string(),
                                  input.string(), "scenario=1,stage=1");
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;
    EXPECT_NE(run.log.find("Closed cheatmenu."), std::string::npos);
    EXPECT_EQ(run.report.at("bgm"), HexCode(StrCode("title"))) << "the menus reopened on the title";
    // The menu: "Game Over" in white glyphs across the screen's middle, over
    // the dimmed field.
    EXPECT_GT(test_support::LitPixelsIn(menu, 520, 225, 760, 255), 200) << "Game Over";
    EXPECT_GT(test_support::LitPixelsIn(title, 0, 0, 1280, 720), 1000);
}

}  // namespace
