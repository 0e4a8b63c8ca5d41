/*
 * Tests the file handler's directory walk and group requests through RecordingFileHandler, which
 * records each per-file call, load, unload and count. LoadRootDirectory walks a folder tree, turns
 * name markers into flag bits and group numbers for each file, logs each step and sums the
 * per-file results, stopping at the first failure. ProcessPendingRequests, LoadAllGroups and the
 * single-group calls build the group sets passed to loads. callAnimator waits on the kit's pending
 * image loads while drawing progress.
 */
#include "engine/base/file_handler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/save_access_animator.h"
#include "engine/base/save_file_handler.h"
#include "engine/base/string_code.h"
#include "engine/base/time_keeper.h"
#include "kit/graphics.h"
#include "kit/time.h"
#include "tests/support/kit_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_file_handler.h"
#include "tests/support/save_stores.h"
#include "tests/support/self_child.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class FileHandlerWalk : public ::testing::Test {
protected:
    TempDir dir_{true};
    // Flag names are given in bit order: dot is bit 0 and slc is bit 1, as the digit check below
    // reads them.
    RecordingFileHandler loader_{{"dot", "slc"}};
    LogCapture log_;
};

// A [name] marker on a folder applies only to files directly inside it, while #name# applies to
// its whole subtree; a file can carry either. The ! form cancels the flag in both h and i, and
// [!dot] on l covers only m, while o in l/n gets #dot# from k again. Group markers need two or
// more digits ([g3] is ignored) and replace the default group 0. Folder and file groups add up.
TEST_F(FileHandlerWalk, NameMarkersSetFlagsAndGroups) {
    const struct {
        const char* path;
        const char* flags;  // flag digits: dot, slc
        const char* groups;
    } cases[] = {
        {"sprites[dot]/a.png", "10", "0"},
        {"sprites[dot]/sub/b.png", "00", "0"},
        {"#slc#sprites/c.png", "01", "0"},
        {"#slc#sprites/deep/d.png", "01", "0"},
        {"e[g3].png", "00", "0"},
        {"f[g03].png", "00", "3"},
        {"g[g003].png", "00", "3"},
        {"#g12#x/y[g05].png", "00", "5/12"},
        {"#g12#x/sub[g07]/z.png", "00", "7/12"},
        {"h[dot][!dot].png", "00", "0"},
        {"i#!dot#[dot].png", "00", "0"},
        {"j#dot#.png", "10", "0"},
        {"#dot#k/[!dot]l/m.png", "00", "0"},
        {"#dot#k/[!dot]l/n/o.png", "10", "0"},
    };
    for (const auto& c : cases) dir_.Write(std::string("root/") + c.path, "x");
    ASSERT_EQ(loader_.LoadRootDirectory("root"), static_cast<int>(std::size(cases)));
    EXPECT_EQ(loader_.initializeCalls, 1);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const fs::path p = std::string("root/") + c.path;
        // Find looks up by file name, so every name in the table is distinct.
        const auto* call = loader_.Find(p.filename().string());
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->folder, p.parent_path().string());
        EXPECT_EQ(call->root, "root");
        std::string digits;
        digits += (call->flags & 1) ? '1' : '0';
        digits += (call->flags & 2) ? '1' : '0';
        EXPECT_EQ(digits, c.flags);
        EXPECT_EQ(call->groups.ToString(), c.groups);
        EXPECT_TRUE(log_.Contains("[0/INFO: LoadDirectory()]: ファイル " + p.string() + " : 適用フラグ - " + c.flags +
                                  ", result 1\n"));
    }
    // assetGroups gathers every group seen across the walk.
    EXPECT_EQ(loader_.assetGroups.ToString(), "0/3/5/7/12");
    EXPECT_TRUE(log_.Contains("[0/INFO: LoadDirectory()]: サブフォルダ #g12#x を見つけました。\n"));
    EXPECT_TRUE(log_.Contains("[0/INFO: LoadDirectory()]: グループコード指定: 12。\n"));
    EXPECT_TRUE(log_.Contains("[0/INFO: LoadDirectory()]: サブフォルダ root - フラグ: 10\n"));
    EXPECT_TRUE(log_.Contains("[0/INFO: LoadDirectory()]: フォルダ root/#g12#x の読み込みを開始します。グループコード: [12]\n"));
    EXPECT_TRUE(log_.Contains("[0/INFO: LoadDirectory()]: フォルダ root の探査を終わります。読み込んだ数: 14\n"));
}

// Without flag names the flag digits are empty, and defaultGroup 9 takes the place of 0 for files
// with no group marker.
TEST_F(FileHandlerWalk, DefaultGroupAndLoaderWithoutFlags) {
    RecordingFileHandler plain;
    plain.defaultGroup = 9;
    dir_.Write("root/a.png", "x");
    dir_.Write("root/b[g02].png", "x");
    ASSERT_EQ(plain.LoadRootDirectory("root"), 2);
    EXPECT_EQ(plain.Find("a.png")->groups.ToString(), "9");
    EXPECT_EQ(plain.Find("b[g02].png")->groups.ToString(), "2");
    EXPECT_TRUE(log_.Contains("ファイル root/a.png : 適用フラグ - , result 1\n"));
}

// A file named []dontload or ..dontload skips the folder it sits in, and a folder with either name
// is skipped, so only root/b.png loads.
TEST_F(FileHandlerWalk, DontloadMarkers) {
    dir_.Write("root/skip/[]dontload", "");
    dir_.Write("root/skip/a.png", "x");
    dir_.Write("root/skip2/..dontload", "");
    dir_.Write("root/skip2/a2.png", "x");
    dir_.Write("root/[]dontload/c.png", "x");
    dir_.Write("root/..dontload/d.png", "x");
    dir_.Write("root/b.png", "x");
    ASSERT_EQ(loader_.LoadRootDirectory("root"), 1);
    ASSERT_EQ(loader_.files.size(), 1u);
    EXPECT_EQ(loader_.files[0].name, "b.png");
    EXPECT_TRUE(log_.Contains("[0/INFO: LoadDirectory()]: ファイル []dontload を発見しました。パス root/skip を無視します...\n"));
    EXPECT_TRUE(log_.Contains("[0/INFO: LoadDirectory()]: ファイル ..dontload を発見しました。パス root/skip2 を無視します...\n"));
    EXPECT_TRUE(log_.Contains("[0/INFO: LoadDirectory()]: サブフォルダ []dontload を無視します...\n"));
    EXPECT_TRUE(log_.Contains("[0/INFO: LoadDirectory()]: サブフォルダ ..dontload を無視します...\n"));
}

// A missing path and a regular file both fail with -1; an empty folder succeeds with 0 files.
TEST_F(FileHandlerWalk, MissingRootFailsAndEmptyFolderGivesZero) {
    EXPECT_EQ(loader_.LoadRootDirectory("nowhere"), -1);
    EXPECT_TRUE(log_.Contains(
        "[2/ERROR: LoadDirectory()]: 読み込み失敗: nowhere は存在しないか、ディレクトリではありません。\n"));
    dir_.Write("afile", "x");
    EXPECT_EQ(loader_.LoadRootDirectory("afile"), -1);

    log_.Clear();
    fs::create_directory("empty");
    EXPECT_EQ(loader_.LoadRootDirectory("empty"), 0);
    EXPECT_FALSE(log_.Contains("ERROR"));
}

// Names holding a byte outside the printable ASCII range are skipped with a warning; both the
// two-byte é and the 0x7F byte trigger it, leaving only ok.png.
TEST_F(FileHandlerWalk, NonAsciiNamesAreSkipped) {
    dir_.Write("root/caf\xC3\xA9.png", "x");
    dir_.Write("root/tab\x7F.png", "x");
    dir_.Write("root/ok.png", "x");
    EXPECT_EQ(loader_.LoadRootDirectory("root"), 1);
    ASSERT_EQ(loader_.files.size(), 1u);
    EXPECT_TRUE(log_.Contains(
        "[1/WARNING: LoadDirectory()]: ファイル caf\xC3\xA9.png はファイル名に非ASCII文字が含まれているため無視します\n"));
    EXPECT_EQ(log_.Count("非ASCII"), 2);
}

// The walk stops at the first file returning -1. 1.png and 2.png were passed to the loader, but
// 3.png and b/4.png never were. Group 4 from the first file stays recorded, and each folder level
// on the way out logs its own error.
TEST_F(FileHandlerWalk, AFailedFileStopsTheWalkAndKeepsEarlierOnes) {
    dir_.Write("root/a/1[g04].png", "x");
    dir_.Write("root/a/2.png", "x");
    dir_.Write("root/a/3.png", "x");
    dir_.Write("root/b/4.png", "x");
    loader_.resultFor["2.png"] = -1;
    EXPECT_EQ(loader_.LoadRootDirectory("root"), -1);
    ASSERT_EQ(loader_.files.size(), 2u);
    EXPECT_EQ(loader_.files[1].name, "2.png");
    EXPECT_EQ(loader_.assetGroups.ToString(), "4");
    EXPECT_TRUE(log_.Contains(
        "[2/ERROR: LoadDirectory()]: ファイル root/a/2.png を読み込み中にエラーが起きたため読込処理を中断しています。\n"));
    EXPECT_TRUE(log_.Contains(
        "[2/ERROR: LoadDirectory()]: サブフォルダ内 root でエラーが起きたため読込処理を中断しています。\n"));
    EXPECT_TRUE(log_.Contains("ファイル root/a/2.png : 適用フラグ - 00, result -1\n"));
}

// The total is the sum of per-file results: 1 for a.png plus 3 + 0 in s, with each folder logging
// its own sum.
TEST_F(FileHandlerWalk, CountsAddUpAcrossFolders) {
    dir_.Write("root/a.png", "x");
    dir_.Write("root/s/b.png", "x");
    dir_.Write("root/s/c.png", "x");
    loader_.resultFor["b.png"] = 3;
    loader_.resultFor["c.png"] = 0;
    EXPECT_EQ(loader_.LoadRootDirectory("root"), 4);
    EXPECT_TRUE(log_.Contains("フォルダ root/s の探査を終わります。読み込んだ数: 3\n"));
}

class FileHandlerRequests : public ::testing::Test {
protected:
    static AssetGroupSet Of(std::initializer_list<int> groups) {
        AssetGroupSet s;
        for (int g : groups) s.Set(g);
        return s;
    }
    RecordingFileHandler loader_;
};

// The load set is requested plus one-shot minus loaded, so {2, 5, 7} minus {2} gives 5/7. One-shot
// groups are cleared, requested ones kept and the pending flag reset, and the load's result is
// returned. The second argument reaches the load as its async flag.
TEST_F(FileHandlerRequests, LoadsWhatIsWantedAndNotLoaded) {
    loader_.requestedGroups = Of({2, 5});
    loader_.oneShotGroups = Of({7});
    loader_.loadedGroups = Of({2});
    loader_.requestPending = 1;
    loader_.loadResult = 11;
    EXPECT_EQ(loader_.ProcessPendingRequests(false, true), 11);
    EXPECT_EQ(loader_.requestPending, 0);
    ASSERT_EQ(loader_.loads.size(), 1u);
    EXPECT_EQ(loader_.loads[0].groups.ToString(), "5/7");
    EXPECT_TRUE(loader_.loads[0].async);
    EXPECT_TRUE(loader_.unloads.empty());
    EXPECT_TRUE(loader_.oneShotGroups.IsEmpty());
    EXPECT_EQ(loader_.requestedGroups.ToString(), "2/5");
}

// With true as the first argument, every group not requested is unloaded: the full set minus 2,
// not just 9. A load call still happens, with an empty set.
TEST_F(FileHandlerRequests, AlreadyLoadedGroupLoadsNothingAndOthersAreUnloaded) {
    loader_.requestedGroups = Of({2});
    loader_.loadedGroups = Of({2, 9});
    loader_.ProcessPendingRequests(true, false);
    ASSERT_EQ(loader_.loads.size(), 1u);
    EXPECT_TRUE(loader_.loads[0].groups.IsEmpty());
    EXPECT_FALSE(loader_.loads[0].async);
    ASSERT_EQ(loader_.unloads.size(), 1u);
    AssetGroupSet expected;
    expected.SetAll();
    expected.Subtract(Of({2}));
    EXPECT_EQ(loader_.unloads[0], expected);
}

// LoadAllGroups asks for a count over all groups, which becomes the animator total of 42. It
// resets the animator counters, loads everything asynchronously from done 0 and sets allLoaded.
TEST_F(FileHandlerRequests, LoadAllGroupsCountsForTheAnimator) {
    loader_.countResult = 42;
    loader_.loadResult = 5;
    loader_.loadAnimator->doneCount = 3;
    EXPECT_EQ(loader_.LoadAllGroups(), 5);
    AssetGroupSet all;
    all.SetAll();
    ASSERT_EQ(loader_.counts.size(), 1u);
    EXPECT_EQ(loader_.counts[0], all);
    ASSERT_EQ(loader_.loads.size(), 1u);
    EXPECT_EQ(loader_.loads[0].groups, all);
    EXPECT_TRUE(loader_.loads[0].async);
    EXPECT_EQ(loader_.loads[0].animatorDone, 0);
    EXPECT_EQ(loader_.loads[0].animatorTotal, 42);
    EXPECT_EQ(loader_.loadAnimator->doneCount, 0);
    EXPECT_EQ(loader_.loadAnimator->totalCount, 0);
    EXPECT_EQ(loader_.allLoaded, 1);
}

// Group 600 lies outside 0 to 511, so its load gets an empty set rather than failing.
TEST_F(FileHandlerRequests, SingleGroupSlotsBuildOneGroupSets) {
    loader_.LoadAssetGroup(3, true);
    loader_.LoadAssetGroup(600, false);
    loader_.UnloadAssetGroup(511);
    ASSERT_EQ(loader_.loads.size(), 2u);
    EXPECT_EQ(loader_.loads[0].groups.ToString(), "3");
    EXPECT_TRUE(loader_.loads[1].groups.IsEmpty());
    EXPECT_EQ(loader_.unloads.at(0).ToString(), "511");
}

// Records the progress it is asked to draw.
class CountingAnimator : public LoadAnimatorBase {
public:
    int draw(int done, int total) override {
        progress.push_back(done);
        totals.push_back(total);
        return 0;
    }
    std::vector<int> progress, totals;
};

// Six images load asynchronously before callAnimator(6) waits. Afterwards the kit has none pending
// and doneCount has grown by 6 from 2 to 8. Every drawn frame showed progress from 2 to 7 out of
// 10, and the save indicator advanced one frame per draw.
TEST_F(FileHandlerRequests, CallAnimatorWaitsForTheKitsPendingLoads) {
    test_support::EnsureKitWindow();
    TempDir dir(false);
    const int image = test_support::SolidImage(8, 8, 10, 20, 30, 255);
    const std::string png = (dir.path() / "solid.png").string();
    ASSERT_EQ(kit::SaveImagePng(image, png.c_str(), true), 0);
    kit::DeleteImage(image);

    CountingAnimator animator;
    animator.doneCount = 2;
    animator.totalCount = 10;
    loader_.loadAnimator = &animator;
    // The save indicator is drawn with every waiting frame.
    TestSaveAccessAnimator& indicator = TestSaveAccessAnimator::GetInstance();
    indicator.NotifySaveBegin();
    const int indicatorFrames = indicator.frameCounter;
    kit::SetAsyncLoad(true);
    int handles[6];
    for (int& h : handles) h = kit::LoadImage(png.c_str());
    kit::SetAsyncLoad(false);
    EXPECT_EQ(loader_.callAnimator(6), 0);
    EXPECT_EQ(kit::CountPendingLoads(), 0);
    EXPECT_EQ(animator.doneCount, 8);
    EXPECT_EQ(indicator.frameCounter - indicatorFrames, static_cast<int>(animator.progress.size()));
    // The indicator is a shared instance, so it is stopped and its timer zeroed for later tests.
    indicator.NotifySaveDone();
    indicator.timer = 0;
    for (size_t i = 0; i < animator.progress.size(); ++i) {
        EXPECT_GE(animator.progress[i], 2);
        EXPECT_LT(animator.progress[i], 8);
        EXPECT_EQ(animator.totals[i], 10);
    }
    for (int h : handles) kit::DeleteImage(h);
}

// Loading frames are paced like every other frame: while the kit decodes a
// stack of large pictures on real time, the wait draws at most one frame a
// period (16.7 ms at 60 frames a second) rather than as fast as the flip
// allows. Runs in a child of this binary on real time, the null renderer
// keeping each flip cheap, since under virtual time nothing stays pending.
TEST_F(FileHandlerRequests, TheLoadersWaitPacesItsFrames) {
    // Set only in the child run, where it names the picture the parent made.
    const char* picture = std::getenv("CM_LOADER_PACING_PNG");
    if (picture == nullptr) {
        test_support::EnsureKitWindow();
        TempDir dir;
        // A 2048x2048 picture makes each decode slow enough to keep loads pending across many
        // periods.
        const int image = test_support::SolidImage(2048, 2048, 10, 20, 30, 255);
        const std::string png = (dir.path() / "large.png").string();
        ASSERT_EQ(kit::SaveImagePng(image, png.c_str(), true), 0);
        kit::DeleteImage(image);
        int status = -1;
        // The child runs only this test, with real time and the null renderer; the parent passes
        // when the child reports its single pass.
        const std::string output =
            test_support::RunSelfChild("CM_LOADER_PACING_PNG='" + png + "' KIT_TIME=real KIT_RENDERER=null",
                                       "FileHandlerRequests.TheLoadersWaitPacesItsFrames", &status);
        EXPECT_EQ(status, 0) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        return;
    }
    ASSERT_FALSE(kit::IsVirtualTime());
    test_support::EnsureKitWindow();
    // Fresh stores keep earlier tests' settings from changing the frame rate applied here.
    FreshSaveStores stores;
    SettingsStore().GetInt(StrCode("fps-limit"), 0) = 1;
    ApplyFrameRateSettings();
    const std::string png = picture;

    CountingAnimator animator;
    loader_.loadAnimator = &animator;
    kit::SetAsyncLoad(true);
    std::vector<int> handles;
    for (int i = 0; i < 120; ++i) handles.push_back(kit::LoadImage(png.c_str()));
    kit::SetAsyncLoad(false);
    const int64_t begun = kit::NowUs();
    EXPECT_EQ(loader_.callAnimator(120), 0);
    const int64_t spent = kit::NowUs() - begun;
    const int64_t draws = static_cast<int64_t>(animator.progress.size());
    // Unpaced, even a few milliseconds of loading drew dozens of frames.
    EXPECT_LE(draws, spent / 16666 + 2) << draws << " frames in " << spent << " us";
    for (int h : handles) kit::DeleteImage(h);
}

}  // namespace
