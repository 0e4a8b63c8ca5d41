/*
 * Launches the game binary through the shell inside a test folder and gathers what it leaves
 * behind. RunGame turns the screenshot-run options into environment words and hands them to
 * RunGameBinary. RunGameBinary builds one shell command and waits for it. It then reads the log,
 * the captured output and the key=value report from fixed file names in that folder.
 */
#include "tests/support/game_binary_run.h"

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace test_support {

namespace {
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

std::map<std::string, std::string> ParseReport(const std::string& text) {
    std::map<std::string, std::string> values;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t equals = line.find('=');
        // Lines without '=' are skipped, and only the first '=' splits, so a value may itself
        // contain '='. A repeated name keeps its last value.
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

void LinkAssets(const std::filesystem::path& dir, const std::string& assetDir) {
    // Throws a filesystem_error if the link cannot be made, for example when dir/asset already
    // exists.
    std::filesystem::create_directory_symlink(assetDir, dir / "asset");
}

BinaryRun RunGameBinary(const std::string& binary, const std::filesystem::path& dir, const std::string& env) {
    const std::filesystem::path report = dir / "report.txt";
    const std::string command =
        "cd '" + dir.string() + "' && SDL_VIDEODRIVER=offscreen KIT_TIME=virtual CM_RUN_REPORT='" +
        report.string() + "' " + env + " '" + binary + "' -enable-logs > stdout.txt 2>&1";
    const int status = std::system(command.c_str());
    BinaryRun run;
    // exitCode stays -1000 when the child did not exit normally. The cast to int8_t turns status
    // 255 into -1.
    if (WIFEXITED(status)) run.exitCode = static_cast<int8_t>(WEXITSTATUS(status));
    run.log = ReadFile(dir / "logfile.txt");
    run.stdoutText = ReadFile(dir / "stdout.txt");
    run.report = ParseReport(ReadFile(report));
    // Under KIT_RASTER=screenshots a screenshot built from a surface whose
    // drawing was skipped would check a wrong picture: the run says so.
    for (const std::string* text : {&run.log, &run.stdoutText}) {
        const size_t at = text->find("read back after its drawing was skipped");
        if (at != std::string::npos)
            ADD_FAILURE() << "a pixel check may see skipped drawing (KIT_RASTER=screenshots): "
                          << text->substr(text->rfind('\n', at) + 1, 200);
    }
    return run;
}

BinaryRun RunGame(const std::string& binary, const std::filesystem::path& dir, int maxFrames,
                  const std::string& screenshots, const std::string& inputScript, const std::string& start,
                  const std::string& extraEnv) {
    std::string env = "KIT_MAX_FRAMES=" + std::to_string(maxFrames) + " KIT_SCREENSHOT='" + screenshots + "'";
    if (!inputScript.empty()) env += " KIT_INPUT_SCRIPT='" + inputScript + "'";
    if (!start.empty()) env += " CM_START='" + start + "'";
    if (!extraEnv.empty()) env += " " + extraEnv;
    return RunGameBinary(binary, dir, env);
}

}  // namespace test_support
