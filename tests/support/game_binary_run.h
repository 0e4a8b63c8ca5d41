#pragma once
// Runs the real game binary in a folder (with a link to the generated asset
// tree) under the given environment settings, and reads back what it left:
// its exit code, log file and run report (CM_RUN_REPORT).
#include <filesystem>
#include <map>
#include <string>

namespace test_support {

struct BinaryRun {
    int exitCode = -1000;
    std::string log;
    std::string stdoutText;
    std::map<std::string, std::string> report;  // name -> value
};

// `env` is a list of NAME=VALUE words for the shell (values quoted as needed).
// SDL_VIDEODRIVER=offscreen and KIT_TIME=virtual are always set; the run
// report is asked for.
BinaryRun RunGameBinary(const std::string& binary, const std::filesystem::path& dir, const std::string& env);

// A screenshot run: at most `maxFrames` drawn frames (KIT_MAX_FRAMES), the
// pictures "FLIP:PATH,..." (KIT_SCREENSHOT), an input script file
// (KIT_INPUT_SCRIPT) and a start seam value (CM_START), the last two left out
// when empty; `extraEnv` is added as RunGameBinary's `env`.
BinaryRun RunGame(const std::string& binary, const std::filesystem::path& dir, int maxFrames,
                  const std::string& screenshots, const std::string& inputScript = "",
                  const std::string& start = "", const std::string& extraEnv = "");

// Links `assetDir` as dir/asset.
void LinkAssets(const std::filesystem::path& dir, const std::string& assetDir);

// The "name=value" lines of a report.
std::map<std::string, std::string> ParseReport(const std::string& text);

}  // namespace test_support
