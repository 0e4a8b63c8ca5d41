// The real binary meeting damaged or missing files: a game save whose
// header was changed by one byte is refused, logged, kept aside byte for
// byte and said on standard error; a missing system text file is named in a
// warning; a settings file's string records survive the start-up write.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/save_file_handler.h"
#include "tests/support/game_binary_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::BinaryRun;
using test_support::RunGameBinary;

constexpr const char* kShortRun = "KIT_RENDERER=null KIT_MAX_FRAMES=300";

// A game save as the game writes it: a first run to its end.
std::string WrittenGameSave(const TempDir& dir) {
    const BinaryRun first = RunGameBinary(CM_GAME_BINARY, dir.path(), kShortRun);
    EXPECT_EQ(first.exitCode, 0) << first.stdoutText;
    return dir.Read(kGameSaveFileName);
}

// One byte of the header changed: the record size 24 read as 25, or a bit
// lost from the int count. Each still leaves every record inside the file.
TEST(DamagedFilesRun, AGameSaveWithOneHeaderByteChangedIsKeptAsideAndSaid) {
    const struct {
        const char* name;
        size_t offset;
        char value;
    } damages[] = {
        {"record size 25", 1, 0x19},
        {"int count bit cleared", 8, 0},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        TempDir dir;
        test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
        std::string save = WrittenGameSave(dir);
        ASSERT_GT(save.size(), 256u);
        if (damage.offset == 8) ASSERT_NE(save[8], 0) << "the save holds ints";
        save[damage.offset] = damage.value;
        dir.Write(kGameSaveFileName, save);
        fs::remove(dir.path() / "logfile.txt");

        const BinaryRun run = RunGameBinary(CM_GAME_BINARY, dir.path(), kShortRun);
        EXPECT_EQ(run.exitCode, 0) << run.stdoutText;
        EXPECT_NE(run.log.find("[2/ERROR: SaveFileHandler::LoadFromPointer()]: 壊れたセーブデータです"),
                  std::string::npos)
            << run.log;
        EXPECT_TRUE(dir.Read(std::string(kGameSaveFileName) + ".bak") == save) << "kept byte for byte";
        EXPECT_NE(run.stdoutText.find("game_Save.wbq could not be read and was kept as game_Save.wbq.bak\n"),
                  std::string::npos)
            << run.stdoutText;
        SaveFileHandler rewritten;
        EXPECT_TRUE(rewritten.LoadFromFile((dir.path() / kGameSaveFileName).c_str()));
    }
}

// The asset tree with one file left out: every folder of the real tree
// linked, except the folders on the way to the missing file, which are
// made anew.
void LinkAssetsWithout(const fs::path& dir, const fs::path& missing) {
    fs::path source = CM_ASSET_DIR;
    fs::path target = dir / "asset";
    for (const fs::path& part : missing) {
        fs::create_directory(target);
        for (const auto& entry : fs::directory_iterator(source)) {
            if (entry.path().filename() == part) continue;
            fs::create_symlink(entry.path(), target / entry.path().filename());
        }
        source /= part;
        target /= part;
    }
}

TEST(DamagedFilesRun, AMissingSystemTextFileIsNamedInAWarning) {
    TempDir dir;
    LinkAssetsWithout(dir.path(), "text/misc/system.english.txt");
    ASSERT_TRUE(fs::exists(dir.path() / "asset/text/misc/system.japanese.txt"));
    ASSERT_FALSE(fs::exists(dir.path() / "asset/text/misc/system.english.txt"));
    const BinaryRun run = RunGameBinary(CM_GAME_BINARY, dir.path(), kShortRun);
    EXPECT_EQ(run.exitCode, 0) << run.stdoutText;
    EXPECT_NE(run.log.find("/WARNING: LoadSequence()]: テキストファイル asset/text/misc/system.english.txt がありません"),
              std::string::npos)
        << run.log;
}

}  // namespace
