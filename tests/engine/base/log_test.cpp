/*
 * Tests the Log singleton. Each of its four levels writes one line shaped "[n/LEVEL: source()]:
 * message", with Info to Fatal numbered 0 to 3. Nothing is written until SetLogOutput opens a
 * file. Warnings and worse logged before that are held, up to kMaxEarlyProblems of them, and are
 * written once, right after the path announcement. The tests also cover appending to earlier runs,
 * unbuffered writes, length limits, a second or failed enable, and forwarding from the kit's own
 * log.
 */
#include "engine/base/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kit/log.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class LogTest : public ::testing::Test {
protected:
    // The tests open relative paths such as "logfile.txt" and read them back through dir_, so
    // every file they make lands in this fixture's directory.
    TempDir dir_{true};
};

TEST_F(LogTest, SilentUntilEnabled) {
    Log::Info("A", "one");
    Log::Warning("A", "two");
    Log::Error("A", "three");
    Log::Fatal("A", "four");
    // Logging at every level, Fatal included, does not enable the log or create a file.
    EXPECT_FALSE(Log::GetInstance().IsEnabled());
    EXPECT_FALSE(fs::exists("logfile.txt"));
    EXPECT_TRUE(fs::is_empty(dir_.path()));
}

// A damaged settings file is reported before the launch options open the
// log: its lines must not be lost.
TEST_F(LogTest, ProblemsReportedBeforeTheFileOpensAreWrittenWhenItOpens) {
    // Info is not held before the file opens: it is missing from the expected text below.
    Log::Info("Early", "not kept");
    Log::Warning("Early", "warning %d", 1);
    Log::Error("Early", "error");
    Log::Fatal("Early", "fatal");
    // Three problems are already held, so i counts held problems and runs five past the cap to
    // prove the surplus is dropped.
    for (size_t i = 3; i < Log::kMaxEarlyProblems + 5; ++i) Log::Error("Early", "more %zu", i);
    ASSERT_TRUE(Log::SetLogOutput("logfile.txt"));
    Log::Info("Late", "after");
    std::string expected = "[0/INFO: SetLogOutput()]: ログファイルのパスを logfile.txt に指定しました。\n"
                           "[1/WARNING: Early()]: warning 1\n[2/ERROR: Early()]: error\n[3/FATAL: Early()]: fatal\n";
    // The expected text stops at kMaxEarlyProblems - 1, so the first kMaxEarlyProblems problems
    // are kept: the three above plus the earliest loop lines, with the last five dropped.
    for (size_t i = 3; i < Log::kMaxEarlyProblems; ++i) expected += "[2/ERROR: Early()]: more " + std::to_string(i) + "\n";
    expected += "[0/INFO: Late()]: after\n";
    EXPECT_EQ(dir_.Read("logfile.txt"), expected);

    // Written once: a second file gets none of them.
    ASSERT_TRUE(Log::SetLogOutput("second.txt"));
    EXPECT_EQ(dir_.Read("second.txt"), "[0/INFO: SetLogOutput()]: ログファイルのパスを second.txt に指定しました。\n");
}

TEST_F(LogTest, EachLevelAppendsOneLineAndKeepsEarlierRuns) {
    dir_.Write("logfile.txt", "earlier run\n");
    ASSERT_TRUE(Log::SetLogOutput("logfile.txt"));
    std::string expected = "earlier run\n[0/INFO: SetLogOutput()]: ログファイルのパスを logfile.txt に指定しました。\n";
    EXPECT_EQ(dir_.Read("logfile.txt"), expected);

    struct Case {
        // All four level functions share this variadic signature, so one table can drive them.
        void (*call)(const char*, const char*, ...);
        const char* line;
    };
    const Case cases[] = {
        {Log::Info, "[0/INFO: Src::Op()]: value 7 ok\n"},
        {Log::Warning, "[1/WARNING: Src::Op()]: value 7 ok\n"},
        {Log::Error, "[2/ERROR: Src::Op()]: value 7 ok\n"},
        {Log::Fatal, "[3/FATAL: Src::Op()]: value 7 ok\n"},
    };
    for (const auto& c : cases) {
        c.call("Src::Op", "value %d %s", 7, "ok");
        expected += c.line;
        // Unbuffered: the line is on disk while the file is still open.
        EXPECT_EQ(dir_.Read("logfile.txt"), expected) << c.line;
    }
}

TEST_F(LogTest, LongMessagesAndLinesAreCut) {
    LogCapture capture;
    const std::string huge(20000, 'x');
    Log::Error("S", "%s", huge.c_str());
    ASSERT_EQ(capture.lines().size(), 1u);
    // The formatted message is cut to exactly kMaxMessage characters, while the prefix is kept
    // whole.
    EXPECT_EQ(capture.lines()[0], "[2/ERROR: S()]: " + std::string(Log::kMaxMessage, 'x') + "\n");

    // A long source name as well: the whole line stops at its own limit.
    capture.Clear();
    const std::string source(8000, 's');
    Log::Info(source.c_str(), "%s", huge.c_str());
    ASSERT_EQ(capture.lines().size(), 1u);
    // With a huge source as well, the full line, prefix included, is exactly kMaxLine characters.
    EXPECT_EQ(capture.lines()[0].size(), static_cast<size_t>(Log::kMaxLine));
    EXPECT_EQ(capture.lines()[0].rfind("[0/INFO: ssss", 0), 0u);
}

TEST_F(LogTest, SecondEnableReportsTheCurrentPath) {
    ASSERT_TRUE(Log::SetLogOutput("logfile.txt"));
    LogCapture capture;
    ASSERT_TRUE(Log::SetLogOutput("logfile.txt"));
    ASSERT_EQ(capture.lines().size(), 2u);
    // A second enable logs an error naming the open path, then still writes the usual path
    // announcement.
    EXPECT_EQ(capture.lines()[0], "[2/ERROR: Log::SetLogOutput()]: 既にログ機能を有効化済です: logfile.txt\n");
    EXPECT_EQ(capture.lines()[1], "[0/INFO: SetLogOutput()]: ログファイルのパスを logfile.txt に指定しました。\n");
    Log::Info("X", "after");
    const std::string text = dir_.Read("logfile.txt");
    // find equal to rfind means "after" occurs only once, so the repeated enable did not leave two
    // writers on the file.
    EXPECT_EQ(text.find("after"), text.rfind("after"));  // written once, not twice
}

TEST_F(LogTest, UnopenableFileLeavesTheLogEnabledAndSilent) {
    // A directory at the log path makes opening it as a file fail.
    fs::create_directory("logfile.txt");
    LogCapture capture;
    EXPECT_FALSE(Log::SetLogOutput("logfile.txt"));
    EXPECT_TRUE(Log::GetInstance().IsEnabled());
    EXPECT_FALSE(Log::GetInstance().HasFile());
    // A failed open logs nothing, not even the path announcement.
    EXPECT_TRUE(capture.lines().empty());
    Log::Error("X", "nowhere");  // must not crash
    // The failed open leaves the directory in place.
    EXPECT_TRUE(fs::is_directory("logfile.txt"));
}

TEST_F(LogTest, KitMessagesReachTheLogWithTheirSource) {
    ConnectKitLog();
    LogCapture capture;
    kit::LogMessage(kit::LogLevel::Warning, "kit::LoadGraph", "no file %s", "a.png");
    // The kit expands "%%" to "%" before forwarding, and the log writes "100% broken" as plain
    // text rather than formatting it a second time.
    kit::LogMessage(kit::LogLevel::Fatal, "kit::Init", "100%% broken");
    // The sink is detached so that later tests do not forward kit messages into this capture.
    kit::SetLogSink(nullptr);
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0], "[1/WARNING: kit::LoadGraph()]: no file a.png\n");
    EXPECT_EQ(capture.lines()[1], "[3/FATAL: kit::Init()]: 100% broken\n");
}

}  // namespace
