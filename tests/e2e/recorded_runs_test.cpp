// One recorded run (tests/data/runs/*.run, named by CM_RUN_FILE): the real
// binary plays its input script from its start seam under the null renderer
// and virtual time, and the run report must hold the expected values.
//
// A run file holds "start: SEAM" (the CM_START value; "start: title" sets
// none, so the game starts at its logo and title on a fresh save), "frames:
// N" (the drawn frames to play), any number of "expect: NAME=VALUE" lines,
// and then "input:" followed by an input script ("FRAME KEY down|up" lines,
// as KIT_RECORD_INPUT writes them). Lines starting with '#' are comments.
// An expected NAME is a run report value, except "achievement": its VALUE
// must stand as "achievement VALUE" in the Steam stand-in's stats file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_binary_run.h"
#include "tests/support/temp_dir.h"

namespace {

// "start: title": no start seam.
constexpr const char* kTitleStart = "title";
// The expected name read from the stand-in's stats file.
constexpr const char* kAchievementName = "achievement";
// The draw's log line when it has to load a sheet it found unloaded.
constexpr const char* kUnloadedSheetDrawn = "読み込まれていないアセットが要求されました";

struct RunFile {
    std::string start;
    int frames = 0;
    std::vector<std::pair<std::string, std::string>> expected;
    std::string input;
    std::string error;
};

RunFile ParseRunFile(const std::string& text) {
    RunFile run;
    std::istringstream in(text);
    bool inInput = false;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (inInput) {
            run.input += line + "\n";
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        auto value = [&line](const char* prefix) { return line.substr(std::string(prefix).size()); };
        if (line.rfind("start: ", 0) == 0) {
            run.start = value("start: ");
        } else if (line.rfind("frames: ", 0) == 0) {
            run.frames = std::atoi(value("frames: ").c_str());
        } else if (line.rfind("expect: ", 0) == 0 && line.find('=') != std::string::npos) {
            const std::string pair = value("expect: ");
            const size_t equals = pair.find('=');
            if (equals == 0 || equals + 1 == pair.size()) {
                run.error = "line " + std::to_string(number) + " has an empty expect: name or value";
                continue;
            }
            run.expected.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
        } else if (line == "input:") {
            inInput = true;
        } else {
            run.error = "line " + std::to_string(number) + " is not start:, frames:, expect: or input:";
        }
    }
    if (run.error.empty() && run.start.empty()) run.error = "no start: line";
    if (run.error.empty() && run.frames <= 0) run.error = "no frames: line";
    if (run.error.empty() && run.expected.empty()) run.error = "no expect: line";
    return run;
}

TEST(RecordedRun, PlaysToItsExpectedOutcome) {
    const char* file = std::getenv("CM_RUN_FILE");
    if (file == nullptr) GTEST_SKIP() << "CM_RUN_FILE names the run (CTest sets it per file)";
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    std::ostringstream text;
    text << in.rdbuf();
    const RunFile run = ParseRunFile(text.str());
    ASSERT_EQ(run.error, "") << file;

    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    const auto script = dir.Write("input.txt", run.input);
    const std::string seam = run.start == kTitleStart ? "" : "CM_START='" + run.start + "' ";
    const test_support::BinaryRun result =
        test_support::RunGameBinary(CM_GAME_BINARY, dir.path(),
                                    "KIT_RENDERER=null " + seam + "KIT_INPUT_SCRIPT='" + script.string() +
                                        "' KIT_MAX_FRAMES=" + std::to_string(run.frames));
    ASSERT_EQ(result.exitCode, 0) << result.stdoutText;
    // Every sheet a frame draws was loaded by its mode's or its stage's
    // request, not by the draw's own fallback.
    const size_t unloaded = result.log.find(kUnloadedSheetDrawn);
    EXPECT_EQ(unloaded, std::string::npos)
        << "a sheet was drawn before it was loaded: "
        << result.log.substr(unloaded == std::string::npos ? 0 : unloaded, 300);
    const std::string stats = dir.Read("steam_standin_stats.txt");
    for (const auto& [name, want] : run.expected) {
        if (name == kAchievementName) {
            EXPECT_NE(stats.find("achievement " + want + "\n"), std::string::npos)
                << "the stand-in's stats file lacks achievement " << want << ":\n" << stats;
            continue;
        }
        const auto got = result.report.find(name);
        ASSERT_NE(got, result.report.end()) << "the report has no " << name;
        EXPECT_EQ(got->second, want) << name;
    }
}

TEST(RunFileFormat, MalformedFilesAreRefused) {
    EXPECT_EQ(ParseRunFile("start: stage=1\nframes: 10\nexpect: turn=3\ninput:\n1 Z down\n").error, "");
    EXPECT_NE(ParseRunFile("start: stage=1\nexpect: turn=3\n").error, "");
    EXPECT_NE(ParseRunFile("start: stage=1\nframes: 10\n").error, "");
    EXPECT_NE(ParseRunFile("frames: 10\nexpect: turn=3\nturn=3\n").error, "");
    EXPECT_NE(ParseRunFile("frames: 10\nexpect: turn=3\n").error, "") << "no start";
    EXPECT_NE(ParseRunFile("start: title\nframes: 10\nexpect: =3\n").error, "") << "no name";
    EXPECT_NE(ParseRunFile("start: title\nframes: 10\nexpect: achievement=\n").error, "") << "no value";
    const RunFile fromTitle = ParseRunFile("start: title\nframes: 10\nexpect: achievement=a-b\ninput:\n");
    EXPECT_EQ(fromTitle.error, "");
    EXPECT_EQ(fromTitle.start, "title");
    EXPECT_EQ(fromTitle.expected, (std::vector<std::pair<std::string, std::string>>{{"achievement", "a-b"}}));
}

}  // namespace
