// The pre-boss talk of scenario 1 stage 1 in the real game binary, reached
// through the debug cheat menu's "jumptoboss": under the null renderer the
// talk holds the boss back until Z pages its three lines and then hands over
// (the run report shows the boss's song and its section's first turns); under
// GL ES a screenshot shows the portraits and the first line in its balloon.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/base/string_code.h"
#include "tests/support/game_binary_run.h"
#include "tests/support/kit_window.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::BinaryRun;
using test_support::PixelAt;
using test_support::RunGame;

// The cheat menu opens on this flip; after "jumptoboss" the field is clear
// and the talk begins on kTalkFlip (its portraits enter), its first line
// showing from 12 flips later.
constexpr int kCheatFlip = 290;
constexpr int kTalkFlip = 477;

std::string TalkScriptLine(int frame, const char* key, const char* how) {
    return std::to_string(frame) + " " + key + " " + how + "\n";
}

// The start-up keys, then godmode (row 9) and jumptoboss (row 4) in the cheat menu.
std::string JumpToTheBoss() {
    const int at = kCheatFlip;
    return TalkScriptLine(1, "LCtrl", "down") + TalkScriptLine(1, "LShift", "down") +
           TalkScriptLine(1, "F11", "down") + TalkScriptLine(at, "Semicolon", "down") +
           TalkScriptLine(at + 2, "Semicolon", "up") + TalkScriptLine(at + 4, "Digit9", "down") +
           TalkScriptLine(at + 5, "Digit9", "up") + TalkScriptLine(at + 7, "Digit4", "down") +
           TalkScriptLine(at + 8, "Digit4", "up") + TalkScriptLine(at + 10, "Esc", "down") +
           TalkScriptLine(at + 11, "Esc", "up");
}

// One Z press for each of the talk's three lines.
std::string PageTheThreeLines() {
    std::string script;
    for (int after : {14, 29, 46})
        script += TalkScriptLine(kTalkFlip + after, "Z", "down") + TalkScriptLine(kTalkFlip + after + 2, "Z", "up");
    return script;
}

std::string SongCode(const char* song) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(StrCode(song)));
    return text;
}

BinaryRun RunStageOneBoss(const TempDir& dir, const std::string& script, int frames, const std::string& shots,
                          const std::string& env) {
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    const fs::path input = dir.Write("input.txt", script);
    return RunGame(CM_GAME_BINARY, dir.path(), frames, shots, input.string(), "scenario=1,stage=1", env);
}

TEST(TalkSceneRun, ThePreBossTalkHoldsTheBossUntilItsLinesArePaged) {
    TempDir waiting;
    const BinaryRun held = RunStageOneBoss(waiting, JumpToTheBoss(), 620, "", "KIT_RENDERER=null");
    ASSERT_EQ(held.exitCode, 0) << held.stdoutText;
    // The scene was read at start-up and found when the talk began.
    EXPECT_NE(held.log.find("Resource Identifier: scenario1-stage1-boss"), std::string::npos);
    EXPECT_EQ(held.log.find("not found: playing"), std::string::npos);
    // Unpaged, the talk still waits on its first line: the stage's section
    // goes on counting its turns and the boss's song has not started.
    EXPECT_NE(held.report.at("bgm"), SongCode("boss1-tovia"));
    EXPECT_GT(std::stoi(held.report.at("turn")), 300);

    TempDir paged;
    const BinaryRun run = RunStageOneBoss(paged, JumpToTheBoss() + PageTheThreeLines(), 700, "", "KIT_RENDERER=null");
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;
    EXPECT_EQ(run.report.at("stage"), "1");
    EXPECT_EQ(run.report.at("bgm"), SongCode("boss1-tovia")) << "the boss's section started";
    EXPECT_LT(std::stoi(run.report.at("turn")), 5) << "its turns are counted afresh";
}

// Reddish, bluish or near white: a portrait or the balloon, not the field.
bool Reddish(int c) { return c >= 0 && ((c >> 16) & 0xFF) > ((c >> 8) & 0xFF) + 0x28 && ((c >> 16) & 0xFF) > (c & 0xFF) + 0x28; }
bool Bluish(int c) { return c >= 0 && (c & 0xFF) > ((c >> 16) & 0xFF) + 0x20; }
bool NearWhite(int c) { return c >= 0 && ((c >> 16) & 0xFF) >= 0xE0 && ((c >> 8) & 0xFF) >= 0xE0 && (c & 0xFF) >= 0xD8; }
bool DarkText(int c) { return c >= 0 && ((c >> 16) & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x60; }

TEST(TalkSceneRun, TheFirstLineShowsInItsBalloonBetweenThePortraits) {
    TempDir dir;
    const fs::path shot = dir.path() / "talk.png";
    const BinaryRun run = RunStageOneBoss(dir, JumpToTheBoss(), 501, "500:" + shot.string(), "");
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;
    // Tovia speaks from slot 2 on the right, lit; the hero waits dimmed in slot 0.
    EXPECT_TRUE(Reddish(PixelAt(shot, 1020, 480))) << std::hex << PixelAt(shot, 1020, 480);
    EXPECT_TRUE(Bluish(PixelAt(shot, 180, 500))) << std::hex << PixelAt(shot, 180, 500);
    // The normal balloon, shifted 25 pixels right for slot 2, around (665, 292).
    for (const auto& [x, y] : {std::pair{450, 245}, std::pair{880, 340}, std::pair{665, 330}})
        EXPECT_TRUE(NearWhite(PixelAt(shot, x, y))) << x << ", " << y << ": " << std::hex << PixelAt(shot, x, y);
    EXPECT_FALSE(NearWhite(PixelAt(shot, 665, 380))) << "below the balloon";
    // The line's dark glyphs run across the middle of the balloon.
    int dark = 0;
    for (int x = 455; x < 875; x += 3) dark += DarkText(PixelAt(shot, x, 297));
    EXPECT_GT(dark, 15);
}

}  // namespace
