/*
 * Tests for the kit's file functions: listing a folder (sorted by name, with folders flagged),
 * telling files from folders, reading a whole file's size and contents with and without a bound,
 * replacing a file, and reading while archive mode is on. Each test builds its files in its own
 * TempDir, so the paths it checks exist only for that test.
 */
#include "kit/files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

TEST(Files, FolderSearchSortsByNameAndFlagsFolders) {
    TempDir dir;
    dir.Write("b.txt", "b");
    dir.Write("a.ogg", "a");
    dir.Write("c/inner.txt", "c");
    // Upper case sorts before lower case, so the order is by raw byte value and ignores case.
    dir.Write("B.txt", "upper case sorts first");
    const kit::FolderSearch s = kit::SearchFolder(dir.path().string());
    ASSERT_TRUE(s.found);
    ASSERT_EQ(s.entries.size(), 4u);
    const char* names[] = {"B.txt", "a.ogg", "b.txt", "c"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s.entries[i].name, names[i]);
        // Only the fourth entry, the folder "c", is flagged; the folder counts as one entry
        // whatever it holds.
        EXPECT_EQ(s.entries[i].isFolder, i == 3) << names[i];
    }
}

TEST(Files, EmptyFolderIsFoundMissingOneIsNot) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "empty");
    dir.Write("plain", "x");
    const kit::FolderSearch empty = kit::SearchFolder((dir.path() / "empty").string());
    EXPECT_TRUE(empty.found);
    EXPECT_TRUE(empty.entries.empty());
    EXPECT_FALSE(kit::SearchFolder((dir.path() / "missing").string()).found);
    // A plain file is no folder, so searching it finds nothing.
    EXPECT_FALSE(kit::SearchFolder((dir.path() / "plain").string()).found);
}

TEST(Files, FindEntryTellsFilesFromFolders) {
    TempDir dir;
    dir.Write("sub/..dontload", "");
    bool isFolder = true;
    EXPECT_TRUE(kit::FindEntry((dir.path() / "sub/..dontload").string(), &isFolder));
    EXPECT_FALSE(isFolder);
    EXPECT_TRUE(kit::FindEntry((dir.path() / "sub").string(), &isFolder));
    EXPECT_TRUE(isFolder);
    // This path was never written, so it is not found.
    EXPECT_FALSE(kit::FindEntry((dir.path() / "sub/[]dontload").string()));
}

TEST(Files, WholeFileSizeAndRead) {
    TempDir dir;
    // Built with an explicit length of 6 because of the embedded NUL; with the CR, LF and 0xFF
    // bytes, it shows the read returns the bytes unchanged.
    const std::string bytes("a\0b\r\n\xff", 6);
    dir.Write("bin.dat", bytes);
    dir.Write("empty.txt", "");
    const std::string bin = (dir.path() / "bin.dat").string();
    EXPECT_EQ(kit::GetFileSize(bin), 6);
    std::string read;
    ASSERT_TRUE(kit::ReadWholeFile(bin, &read));
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(kit::GetFileSize((dir.path() / "empty.txt").string()), 0);
    ASSERT_TRUE(kit::ReadWholeFile((dir.path() / "empty.txt").string(), &read));
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(kit::GetFileSize((dir.path() / "missing").string()), -1);
    // A folder has no file size, so it gives -1 just as a missing path does.
    EXPECT_EQ(kit::GetFileSize(dir.path().string()), -1);
    // Filled first so the check below shows a failed read empties its output.
    read = "stale";
    EXPECT_FALSE(kit::ReadWholeFile((dir.path() / "missing").string(), &read));
    EXPECT_TRUE(read.empty());
}

// A reader of outside input takes at most its bound: a larger file is
// refused before it is read, and a device that never ends (whose size is
// not known) at the bound, instead of growing until the memory runs out.
TEST(Files, WholeFileReadsStopAtTheirBound) {
    TempDir dir;
    dir.Write("ten.txt", "0123456789");
    const std::string ten = (dir.path() / "ten.txt").string();
    std::string read;
    EXPECT_TRUE(kit::ReadWholeFile(ten, &read, 10));
    EXPECT_EQ(read, "0123456789");
    // A bound of 9 under the 10-byte size refuses the file and leaves the output empty.
    EXPECT_FALSE(kit::ReadWholeFile(ten, &read, 9));
    EXPECT_TRUE(read.empty());
    EXPECT_FALSE(kit::ReadWholeFile("/dev/zero", &read, 1 << 20));
    EXPECT_TRUE(read.empty());
}

TEST(Files, WriteReplacesWholeFileAndLeavesNoTemporary) {
    TempDir dir;
    dir.Write("save.dat", "old contents that are longer");
    const std::string path = (dir.path() / "save.dat").string();
    ASSERT_TRUE(kit::WriteWholeFile(path, "new", 3));
    EXPECT_EQ(dir.Read("save.dat"), "new");
    // One entry means the replacement left no temporary file behind.
    EXPECT_EQ(kit::SearchFolder(dir.path().string()).entries.size(), 1u);
    EXPECT_FALSE(kit::WriteWholeFile((dir.path() / "missing/save.dat").string(), "x", 1));
}

TEST(Files, ArchiveModeReadsTheSameFolders) {
    TempDir dir;
    dir.Write("asset/x.txt", "plain");
    kit::SetArchiveMode(true, "secret-key");
    EXPECT_TRUE(kit::IsArchiveMode());
    EXPECT_EQ(kit::ArchiveKey(), "secret-key");
    std::string read;
    EXPECT_TRUE(kit::ReadWholeFile((dir.path() / "asset/x.txt").string(), &read));
    EXPECT_EQ(read, "plain");
    EXPECT_EQ(kit::SearchFolder((dir.path() / "asset").string()).entries.size(), 1u);
    // Turned off again so later tests start in plain mode.
    kit::SetArchiveMode(false, "");
    EXPECT_FALSE(kit::IsArchiveMode());
}
