// Each stage played on the real game binary under the GL ES renderer: the
// start seam starts it from the menu, a screenshot shows its opening enemies
// where the stage script puts them, then the debug cheat menu (enabled by the
// start-up keys) turns on "godmode" and chooses "jumptoboss", Z pages the
// pre-boss talk, and a later screenshot shows the boss on its cell after the
// hand-over. The save the
// game writes on leaving counts the stage as reached and the boss's song
// (every layer of it) as heard. One row per stage; the screenshots are few
// because the renderer draws only about 30 frames a second here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "engine/base/string_code.h"
#include "game/training/practice_checkpoint.h"
#include "game/world/entities/game_control.h"
#include "game/world/progress/stage_records.h"
#include "tests/support/game_binary_run.h"
#include "tests/support/kit_window.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::BinaryRun;
using test_support::PixelAt;
using test_support::RunGame;

// A figure seen at a screen point in the picture of one flip. Cell (x, y)
// of the field is centred at (225 + 64 x, 360 + 64 y). At a cell's centre a
// placeholder figure shows its body colour, darkened where the smoothed edge
// of the head's dark outline reaches it (the fairies' 0xB35A87, the boss's
// 0xB13737), so a sighting asks for a shade of the body colour.
struct Sighting {
    int flip;
    int x, y;
    int body;
    const char* what;
};

// Whether `colour` is `body` darkened by some factor from 0.35 to 1 (the
// outline is 0.4 of the body), give or take rounding: no other sprite and
// not the black field.
bool ShadeOf(int colour, int body) {
    if (colour < 0) return false;
    const double k = static_cast<double>((colour >> 16) & 0xFF) / ((body >> 16) & 0xFF);
    if (k < 0.35 || k > 1.0) return false;
    for (int shift : {16, 8, 0}) {
        const double expected = k * ((body >> shift) & 0xFF);
        if (std::abs(((colour >> shift) & 0xFF) - expected) > 2.5) return false;
    }
    return true;
}

struct StageRow {
    const char* name;
    int scenario, stage;
    // The songs of the boss's section, one a layer.
    std::vector<const char*> bossSongs;
    // The flip on which the cheat menu opens: after the stage's own
    // sightings, long before the boss's.
    int cheatFlip;
    // The flip on which the pre-boss talk begins (its portraits enter); the
    // script pages its three lines from there, see PageTheTalk.
    int talkFlip;
    int maxFrames;
    std::vector<Sighting> sightings;
    // The movement key of the boss's first phase when the run reaches it: a
    // normal run saves the player there as that section's practice
    // checkpoint for its difficulty (NORMAL).
    const char* firstPhaseKey = nullptr;
};

// Body colours of the sprite manifest's placeholders.
constexpr int kFairyLookA = 0xFF80C0;
constexpr int kToviaBody = 0xD04040;
constexpr int kRabbitLookA = 0xF0F0F0;
constexpr int kNadeleBody = 0x40A0D0;
constexpr int kMagicRabbitLookA = 0xB070F0;
constexpr int kHollinBody = 0x80D040;
// The placeholder ball is a disc of 0xE8E8E8 whose inner ring is lightened to:
constexpr int kBallLookAInnerRing = 0xF5F5F5;
constexpr int kPeliaBody = 0xD0A040;
constexpr int kGaelaBody = 0x8040D0;
constexpr int kDorenaBody = 0x40D0D0;
constexpr int kEbrilBody = 0x604030;
constexpr int kPomiBody = 0xF0A0C0;
constexpr int kRoneBody = 0xF0D080;
constexpr int kZoliBody = 0x80A0F0;
constexpr int kBrownRabbitBody = 0xA06030;
constexpr int kQuinBody = 0xC0C0C0;

// Scenario 1 stage 1 (140 bpm): turn 5 runs from about flip 262 to 287.
// The row-1 fairies came in on (8, -1) and (8, 1) in turn 3 and stay put.
// After "jumptoboss" (delivered near flip 300) the field is clear, the talk
// follows five clear turns (from flip 477) and the boss is on (9, 0) from
// about flip 530.
const StageRow kStages[] = {
    {.name = "Scenario1Stage1",
     .scenario = 1,
     .stage = 1,
     .bossSongs = {"boss1-tovia"},
     .cheatFlip = 290,
     .talkFlip = 477,
     .maxFrames = 660,
     .sightings =
         {
             {275, 737, 296, kFairyLookA, "upper fairy on turn 5"},
             {275, 737, 424, kFairyLookA, "lower fairy on turn 5"},
             {600, 801, 360, kToviaBody, "boss after the hand-over"},
         },
     .firstPhaseKey = "mp_1boss_tovia01"},
    // Scenario 1 stage 2 (145 bpm): the first rabbit comes in on (12, 0) in
    // turn 1 and hops two columns on each even turn; it rests on (8, 0)
    // through turns 4 and 5, about flips 205 to 245.
    {.name = "Scenario1Stage2",
     .scenario = 1,
     .stage = 2,
     .bossSongs = {"boss2-nadele"},
     .cheatFlip = 290,
     .talkFlip = 471,
     .maxFrames = 660,
     .sightings =
         {
             {220, 737, 360, kRabbitLookA, "first rabbit resting on (8, 0)"},
             {600, 752, 390, kNadeleBody, "boss after the hand-over, a step left, beside a shield bit"},
         }},
    // Scenario 1 stage 3 (156 bpm): the magic rabbit comes in on (9, 0) in
    // turn 1 and stands there calling stars until its turn 25.
    {.name = "Scenario1Stage3",
     .scenario = 1,
     .stage = 3,
     .bossSongs = {"boss3-holchan"},
     .cheatFlip = 290,
     .talkFlip = 459,
     .maxFrames = 660,
     .sightings =
         {
             {220, 801, 360, kMagicRabbitLookA, "magic rabbit on (9, 0)"},
             {600, 801, 360, kHollinBody, "boss after the hand-over"},
         }},
    // Scenario 1 stage 4 (175 bpm): the first ball comes in on (9, -2) in
    // turn 4 and steps down a row with each of its first two volleys; it
    // rests on (9, 0) late in turn 6 (about flips 225 to 245), after its hop.
    // After the hand-over the pair's phase 01 has them on column 7 in rows
    // that mirror each other about the player's row: about flips 580 to 615
    // Pelia below it and Gaela above it.
    {.name = "Scenario1Stage4",
     .scenario = 1,
     .stage = 4,
     .bossSongs = {"boss4-gaepel"},
     .cheatFlip = 300,
     .talkFlip = 452,
     .maxFrames = 660,
     .sightings =
         {
             {240, 801, 366, kBallLookAInnerRing, "first ball resting on (9, 0), its inner ring"},
             {600, 690, 440, kPeliaBody, "Pelia after the hand-over"},
             {610, 690, 318, kGaelaBody, "Gaela after the hand-over"},
         }},
    // Scenario 2 stage 1 (148 bpm): the first fairies come in on (8, -1) in
    // turn 1 and (8, 1) in turn 2 and stay put until their volley in turn 5.
    // Dorena is set on (9, 0) at the hand-over; her first step takes her to column 10.
    {.name = "Scenario2Stage1",
     .scenario = 2,
     .stage = 1,
     .bossSongs = {"sc2-boss1-dorena"},
     .cheatFlip = 290,
     .talkFlip = 468,
     .maxFrames = 660,
     .sightings =
         {
             {230, 737, 296, kFairyLookA, "upper fairy in turn 3"},
             {230, 737, 424, kFairyLookA, "lower fairy in turn 3"},
             {600, 865, 380, kDorenaBody, "boss after the hand-over, a step right"},
         }},
    // Scenario 2 stage 2 (153 bpm): the first rabbit pair comes in on
    // (12, -1) and (12, 1) in turn 1 and rests there until about flip 170
    // (it hops in step with the stage's beat count). After the hand-over the
    // trio's phase 01 sets them on column 12, Rone on row -1, Pomi on 0 and
    // Zoli on 1; by flip 604 Pomi, in the middle lane, has stepped to
    // (11, 0), while Rone and Zoli still stand on column 12.
    {.name = "Scenario2Stage2",
     .scenario = 2,
     .stage = 2,
     .bossSongs = {"sc2-boss2-0-fairies", "sc2-boss2-1-solar", "sc2-boss2-2-lunar", "sc2-boss2-3-stellar"},
     .cheatFlip = 290,
     .talkFlip = 462,
     .maxFrames = 660,
     .sightings =
         {
             {150, 993, 296, kRabbitLookA, "upper rabbit resting on (12, -1)"},
             {600, 993, 296, kRoneBody, "Rone after the hand-over"},
             {604, 929, 360, kPomiBody, "Pomi after the hand-over"},
             {602, 993, 424, kZoliBody, "Zoli after the hand-over"},
         }},
    // Scenario 2 stage 3 (126 bpm): the first brown rabbits come in on
    // (12, 0) and (14, 0) in turn 1 and hop left; about flip 200 they crouch
    // on (10, 0) and (12, 0). Motlequin is set on (9, 0) with his entrance
    // pattern while the pre-boss talk plays.
    {.name = "Scenario2Stage3",
     .scenario = 2,
     .stage = 3,
     .bossSongs = {"sc2-boss3-quin"},
     .cheatFlip = 290,
     .talkFlip = 496,
     .maxFrames = 660,
     .sightings =
         {
             {200, 865, 376, kBrownRabbitBody, "brown rabbit on (10, 0)"},
             {200, 993, 376, kBrownRabbitBody, "brown rabbit on (12, 0)"},
             {600, 801, 380, kQuinBody, "Motlequin after the hand-over, below his facing mark"},
         }},
    // Scenario 2 stage 4 (170 bpm): the first ringed fairy comes in on
    // (13, 0) in turn 2 and steps a column on each of its odd turns; it
    // stands on (11, 0) inside its ring of balls about flips 205 to 225.
    // Ebril's phase 01 puts her on (12, 0) on its first turn.
    {.name = "Scenario2Stage4",
     .scenario = 2,
     .stage = 4,
     .bossSongs = {"sc2-boss4-ebril"},
     .cheatFlip = 300,
     .talkFlip = 456,
     .maxFrames = 660,
     .sightings =
         {
             {215, 929, 360, kFairyLookA, "ringed fairy on (11, 0)"},
             {600, 993, 390, kEbrilBody, "boss in phase 01 on (12, 0)"},
         }},
};

std::string ScriptLine(int frame, const char* key, const char* how) {
    return std::to_string(frame) + " " + key + " " + how + "\n";
}

// The input script: the start-up combination held from the first pump, then
// in the cheat menu (root page) row 9 "godmode" on, row 4 "jumptoboss"
// chosen, and Esc to close it; the command is delivered after closing.
std::string CheatScript(int at) {
    return ScriptLine(1, "LCtrl", "down") + ScriptLine(1, "LShift", "down") + ScriptLine(1, "F11", "down") +
           ScriptLine(at, "Semicolon", "down") + ScriptLine(at + 2, "Semicolon", "up") +
           ScriptLine(at + 4, "Digit9", "down") + ScriptLine(at + 5, "Digit9", "up") +
           ScriptLine(at + 7, "Digit4", "down") + ScriptLine(at + 8, "Digit4", "up") +
           ScriptLine(at + 10, "Esc", "down") + ScriptLine(at + 11, "Esc", "up");
}

// Pages the shipped pre-boss talk with Z ("ok"): its portraits have entered
// and its first line shows 12 flips after the talk begins; the second press
// reaches its `signal` (the boss appears on the next turn) 29 flips in, and
// the third its closing, so the portraits are gone and the scene finished
// 59 flips in, when the boss starts on the next turn.
std::string PageTheTalk(int talkFlip) {
    std::string script;
    for (int after : {14, 29, 46})
        script += ScriptLine(talkFlip + after, "Z", "down") + ScriptLine(talkFlip + after + 2, "Z", "up");
    return script;
}

// The groups of each sheet the draw found unloaded and loaded itself, in
// the order of the log, each once: the stage's own request should have
// loaded every sheet its frames draw, the boss's too.
std::vector<std::string> UnloadedDraws(const std::string& log) {
    static const std::string kMark = "spInfo->groupCode = [";
    std::vector<std::string> groups;
    for (size_t at = log.find(kMark); at != std::string::npos; at = log.find(kMark, at + 1)) {
        const size_t begin = at + kMark.size();
        const std::string g = log.substr(begin, log.find(']', begin) - begin);
        if (std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(g);
    }
    return groups;
}

class StageRunTest : public testing::TestWithParam<StageRow> {};

TEST_P(StageRunTest, OpeningEnemiesThenTheBossAfterJumpingToIt) {
    const StageRow& row = GetParam();
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    const fs::path script = dir.Write("input.txt", CheatScript(row.cheatFlip) + PageTheTalk(row.talkFlip));
    std::string shots;
    for (size_t i = 0; i < row.sightings.size(); ++i) {
        if (!shots.empty()) shots += ",";
        shots += std::to_string(row.sightings[i].flip) + ":" +
                 (dir.path() / (std::to_string(i) + ".png")).string();
    }
    const std::string start =
        "scenario=" + std::to_string(row.scenario) + ",stage=" + std::to_string(row.stage);
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), row.maxFrames, shots, script.string(), start);

    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;
    ASSERT_NE(run.log.find("Opened cheatmenu."), std::string::npos) << "the start-up keys enabled the menu";
    // The stage's own request loaded every sheet its frames drew, the boss's too.
    EXPECT_EQ(UnloadedDraws(run.log), std::vector<std::string>{}) << "sheets drawn before a request loaded them";
    for (size_t i = 0; i < row.sightings.size(); ++i) {
        const Sighting& s = row.sightings[i];
        const int colour = PixelAt(dir.path() / (std::to_string(i) + ".png"), s.x, s.y);
        EXPECT_TRUE(ShadeOf(colour, s.body)) << s.what << " at (" << s.x << ", " << s.y << ") on flip "
                                             << s.flip << ": read " << std::hex << colour;
    }

    SaveFileHandler save;
    ASSERT_TRUE(save.LoadFromFile((dir.path() / kGameSaveFileName).c_str()));
    EXPECT_EQ(save.GetInt(kStageReachesCategory, stageRecordCode(row.scenario, row.stage, 0)), 1);
    for (const char* song : row.bossSongs) {
        EXPECT_EQ(save.GetInt(kHeardMusicCategory, StrCode(song)), 1) << song;
    }
    if (row.firstPhaseKey != nullptr) {
        ASSERT_TRUE(GameStore().LoadFromFile((dir.path() / kGameSaveFileName).c_str()));
        EXPECT_TRUE(hasPracticeCheckpoint(StrCode(row.firstPhaseKey), kDifficultyNormal)) << row.firstPhaseKey;
        EXPECT_FALSE(hasPracticeCheckpoint(StrCode(row.firstPhaseKey), kDifficultyEasy));
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, StageRunTest, testing::ValuesIn(kStages),
                         [](const testing::TestParamInfo<StageRow>& info) { return info.param.name; });

}  // namespace
