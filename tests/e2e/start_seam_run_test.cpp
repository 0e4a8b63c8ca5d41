// The real binary started by the CM_START seam: a whole minute of stage 1
// under the null renderer without any GL context, bad seam values stopped
// before any file is written, and the same scripted run under gles and null
// ending in the same state, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "engine/base/save_file_handler.h"
#include "tests/support/game_binary_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::BinaryRun;
using test_support::RunGameBinary;

TEST(StartSeamRun, StageOneRunsAMinuteUnderNullWithoutAGlContext) {
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    const BinaryRun run = RunGameBinary(CM_GAME_BINARY, dir.path(),
                                        "KIT_RENDERER=null CM_START=scenario=1,stage=1 KIT_MAX_FRAMES=3600");
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;
    EXPECT_NE(run.log.find("kit::Init()]: renderer: null (no GL context)"), std::string::npos);
    EXPECT_EQ(run.log.find("OpenGL"), std::string::npos);
    EXPECT_EQ(run.report.at("scenario"), "1");
    EXPECT_EQ(run.report.at("stage"), "1");
    EXPECT_GT(std::stoi(run.report.at("turn")), 100) << "a minute of a 140 bpm song";
}

// Every testing seam's value is checked before anything is read or written:
// a bad one stops the start with code 2 and one line naming the variable.
TEST(StartSeamRun, BadValuesStopTheStartWithCodeTwoAndWriteNothing) {
    const struct {
        const char* env;
        const char* named;
    } cases[] = {
        {"CM_START='stage=9'", "CM_START field \"stage\""},
        {"CM_START='character=x'", "CM_START field \"character\""},
        {"CM_START='scenario=1,speed=3'", "CM_START: unknown field \"speed\""},
        {"CM_START='stage='", "CM_START field \"stage\""},
        {"CM_START='item=sword'", "CM_START field \"item\""},
        {"CM_START='stage=1,stage=2'", "CM_START field \"stage\": given more than once"},
        {"KIT_RENDERER=vulkan", "KIT_RENDERER=vulkan: "},
        {"KIT_RASTER=some", "KIT_RASTER=some: "},
        {"KIT_TIME=virtul", "KIT_TIME=virtul: "},
        {"KIT_MAX_FRAMES=abc", "KIT_MAX_FRAMES=abc: "},
        {"KIT_MAX_FRAMES=0", "KIT_MAX_FRAMES=0: "},
        {"KIT_MAX_FRAMES=-5", "KIT_MAX_FRAMES=-5: "},
        {"KIT_INPUT_SCRIPT=no-such-script.txt", "KIT_INPUT_SCRIPT=no-such-script.txt: cannot be read"},
        {"KIT_INPUT_SCRIPT=/dev/zero", "KIT_INPUT_SCRIPT=/dev/zero: is larger than"},
        {"KIT_SCREENSHOT=first:shot.png", "KIT_SCREENSHOT=first:shot.png: "},
        {"KIT_SCREENSHOT=5:no-such-folder/shot.png", "KIT_SCREENSHOT=5:no-such-folder/shot.png: "},
        {"KIT_RECORD_INPUT=no-such-folder/keys.txt", "KIT_RECORD_INPUT=no-such-folder/keys.txt: "},
        {"KIT_FRAME_TIMES=.", "KIT_FRAME_TIMES=.: "},
        {"CM_RUN_REPORT=no-such-folder/report.txt", "CM_RUN_REPORT=no-such-folder/report.txt: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env);
        TempDir dir;
        test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
        const BinaryRun run =
            RunGameBinary(CM_GAME_BINARY, dir.path(), std::string("KIT_RENDERER=null KIT_MAX_FRAMES=60 ") + c.env);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.stdoutText.rfind(c.named, 0), 0u) << run.stdoutText;
        EXPECT_EQ(std::count(run.stdoutText.begin(), run.stdoutText.end(), '\n'), 1) << run.stdoutText;
        for (const char* name : {kSettingsFileName, kGameSaveFileName, "logfile.txt"}) {
            EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
        }
    }
}

// The log without the lines that name the renderer (and its threads) and
// the steps' times.
std::string WithoutRendererLines(const std::string& log) {
    // The wall time of a start-up or shut-down step differs from run to run:
    // the step's line is kept, its time is not.
    static const std::regex kStepTime(R"(^(.*StartUp\(\)\]: step ".*"): [0-9.]+ ms$)");
    std::istringstream in(log);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        if (line.find("kit::Init()]: renderer: ") != std::string::npos) continue;
        if (line.find("kit::Init()]: KIT_RASTER=") != std::string::npos) continue;
        if (line.find("rasteriser threads kept apart") != std::string::npos) continue;
        kept += std::regex_replace(line, kStepTime, "$1") + "\n";
    }
    return kept;
}

struct ParityRun {
    BinaryRun run;
    std::string settings, save;
};

ParityRun PlayScript(const char* renderer, const char* raster, const std::string& script) {
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    const fs::path input = dir.Write("input.txt", script);
    ParityRun result;
    result.run = RunGameBinary(CM_GAME_BINARY, dir.path(),
                               std::string("KIT_RENDERER=") + renderer + " KIT_RASTER=" + raster +
                                   " CM_START=scenario=1,stage=1 KIT_MAX_FRAMES=900 KIT_INPUT_SCRIPT='" +
                                   input.string() + "'");
    result.settings = dir.Read(kSettingsFileName);
    result.save = dir.Read(kGameSaveFileName);
    return result;
}

TEST(StartSeamRun, GlesAndNullPlayTheSameScriptToTheSameEnd) {
    // Moves on beats (some in a row, one pause), and Escape-free: the run
    // ends by the frame limit.
    const std::string script =
        "420 205 down\n422 205 up\n446 208 down\n448 208 up\n472 205 down\n474 205 up\n"
        "549 200 down\n551 200 up\n600 203 down\n640 203 up\n";
    // The GL ES run makes its context, uploads its images and batches its
    // draws, but rasterises no frame: only the logic is compared, and
    // rasterising 900 stage frames would cost minutes.
    const ParityRun gles = PlayScript("gles", "screenshots", script);
    const ParityRun null = PlayScript("null", "all", script);
    ASSERT_EQ(gles.run.exitCode, 0) << gles.run.stdoutText;
    ASSERT_EQ(null.run.exitCode, 0) << null.run.stdoutText;
    EXPECT_FALSE(gles.save.empty());
    EXPECT_TRUE(gles.settings == null.settings) << "settings file differs";
    EXPECT_TRUE(gles.save == null.save) << "game save differs";
    EXPECT_EQ(WithoutRendererLines(gles.run.log), WithoutRendererLines(null.run.log));
    EXPECT_EQ(gles.run.report, null.run.report);
    for (const char* name : {"turn", "hp", "power", "x", "y"})
        EXPECT_EQ(gles.run.report.count(name), 1u) << name;
}

}  // namespace
