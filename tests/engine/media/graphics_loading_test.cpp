/*
 * Tests how the graph control loads and unloads asset groups. A fixture writes small PNG sheets
 * into a temporary directory and imports a five-row sprite dictionary that refers to them. Each
 * test then calls LoadAssetGroups, UnloadAssetGroups or LoadAllGroups and checks the exact log
 * lines, the image handles of sheets and sprites, and the pixels read back from sprite images.
 * Sprites are found by family and id through FindSprite into spriteInfoTable, and sheets by the
 * StrCode of their path in spriteFiles. A second fixture, built only when CM_BUILD_DIR is defined,
 * loads the generated dictionary from the build tree.
 */
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/string_code.h"
#include "engine/media/graph_control.h"
#include "kit/files.h"
#include "kit/graphics.h"
#include "tests/support/fresh_graph_control.h"
#include "tests/support/kit_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// Source names of the log lines; LogCapture::MessagesFrom filters on them, so load and unload
// messages are checked apart.
constexpr const char* kLoad = "GraphControl::LoadAssetGroups";
constexpr const char* kUnload = "GraphControl::UnloadAssetGroups";

// Writes a w x h PNG whose pixel (x, y) is (x * 16, y * 16, 200, 128 + x).
void WritePng(const std::string& path, int w, int h) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Alpha differs per column (128 + x), so the premultiply check would catch a shifted
            // column; pixel (2, 1) is written as (32, 16, 200, 130).
            rgba.insert(rgba.end(), {static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 16), 200,
                                     static_cast<uint8_t>(128 + x)});
        }
    }
    const int image = kit::MakeImageFromRgba(w, h, rgba.data(), true);
    // ASSERT_ in a void helper only returns from the helper, so a failed save ends this call while
    // the calling SetUp goes on.
    ASSERT_EQ(kit::SaveImagePng(image, path.c_str(), true), 0);
    kit::DeleteImage(image);
}

// Builds a group set from group numbers; tests also pass groups with no assets (40, 41, 5) to
// check that requests drop them.
AssetGroupSet Groups(std::initializer_list<int> list) {
    AssetGroupSet set;
    for (int g : list) set.Set(g);
    return set;
}

class GraphicsLoadingTest : public FreshGraphControl {
protected:
    void SetUp() override {
        FreshGraphControl::SetUp();
        std::filesystem::create_directories(dir_.path() / "img");
        // a.png is 8 x 8, so sprite 2's full rectangle covers it, and b.png is 4 x 4 to match the
        // alternate sprite's rectangle.
        WritePng("img/a.png", 8, 8);
        WritePng("img/b.png", 4, 4);
        // a.png: two sprites in group 0 (one of them with an alternate image),
        // b.png: the alternate image in group 3; c.png is never written.
        Import("h h h h 4\n"
               "0,-1,100,1,img/a.png,2,1,3,4,0,0,0,0,5,1,0,No,No,No\n"
               "0,-1,100,2,img/a.png,0,0,8,8,0,0,0,0,-1,1,0,No,No,No\n"
               "3,-1," +
               std::to_string(GraphCtrl::family_AlternateImage) +
               ",5,img/b.png,0,0,4,4,0,0,0,0,-1,1,0,No,No,No\n"
               "7,-1,300,1,img/c.png,0,0,4,4,0,0,0,0,-1,1,0,No,No,No\n"
               "8,-1,400,1,xy,0,0,4,4,0,0,0,0,-1,1,0,No,No,No\n");
    }

    // Dereferences FindSprite's result without a check, so it is only for sprites the dictionary
    // or RegisterSprite has added.
    SpriteInfo& Sprite(uint64_t family, uint64_t id) {
        return graphs().spriteInfoTable[graphs().FindSprite(family, id)->index];
    }
    // at() throws when no sheet with that path code is registered, failing the test instead of
    // reading an unset entry.
    SpriteFile& File(const char* path) { return *graphs().spriteFiles.at(StrCode(path)); }

    TempDir dir_{true};
};

// Sprite (100, 1) has x 2, y 1, width 3 and height 4, so its derived rectangle is logged as
// (2,1)-(4,4), the last pixel being 2 + 3 - 1 and 1 + 4 - 1. Group 40 holds no asset and is left
// out of both the logged request and loadedGroups.
TEST_F(GraphicsLoadingTest, LoadsTheFilesOfTheGroupsAndDerivesTheirSprites) {
    LogCapture log;
    ASSERT_EQ(graphs().LoadAssetGroups(Groups({0, 3, 40}), false), 0);
    const SpriteInfo& a1 = Sprite(100, 1);
    const int fileHandle = File("img/a.png").graphHandle;
    ASSERT_NE(fileHandle, -1);
    char derived[160];
    // The expected line embeds both handles in hex, so it can only be built after the load.
    std::snprintf(derived, sizeof derived, "Derivating (2,1)-(4,4) from : 0x%08x  ===> 0x%08x , assetGrp 0",
                  static_cast<unsigned>(fileHandle), static_cast<unsigned>(a1.graphHandle));
    const std::vector<std::string> messages = log.MessagesFrom(kLoad);
    // Checked first so the indexing below stays in range.
    ASSERT_GE(messages.size(), 4u);
    EXPECT_EQ(messages[0], "Loading assetgroup(s): [ 0/3 ]");
    EXPECT_EQ(messages[1], "Loading :: img/a.png");
    EXPECT_EQ(messages[2], "        :: [ 1 ] :: (3 x 4) [3 x 4]");
    EXPECT_EQ(messages[3], "Loading :: img/b.png");
    EXPECT_TRUE(log.Contains(derived)) << derived;
    EXPECT_EQ(graphs().loadedGroups.ToString(), "0/3");

    // The sprite is the file's rectangle, premultiplied on load.
    const test_support::Pixels px = test_support::ReadBack(a1.graphHandle);
    ASSERT_EQ(px.w, 3);
    ASSERT_EQ(px.h, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 3; ++x) {
            // Sprite pixel (x, y) is file pixel (x + 2, y + 1); for (0, 0) the file holds (32, 16,
            // 200, 130), which premultiplied with integer division gives (16, 8, 101, 130).
            const int fx = x + 2, fy = y + 1, a = 128 + fx;
            const uint8_t* p = px.at(x, y);
            EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}),
                      (std::vector<int>{fx * 16 * a / 255, fy * 16 * a / 255, 200 * a / 255, a}))
                << x << "," << y;
        }
    }
    // The alternate id 5 in sprite 1's row links it to the group 3 sprite of
    // family_AlternateImage, so loading both groups fills alternateHandle with that sprite's
    // handle.
    EXPECT_EQ(a1.alternateHandle, Sprite(GraphCtrl::family_AlternateImage, 5).graphHandle);
    EXPECT_NE(a1.alternateHandle, -1);

    // A second load finds nothing to load or derive.
    LogCapture again;
    // Group 0 is already in loadedGroups, so only the request line is logged and no sheet is
    // loaded or derived again.
    graphs().LoadAssetGroups(Groups({0}), false);
    EXPECT_EQ(again.MessagesFrom(kLoad), std::vector<std::string>{"Loading assetgroup(s): [ 0 ]"});
}

// Groups 40 and 41 hold nothing, so load and unload each log a single refusal. Groups 7 and 8 then
// show two failure paths: c.png is registered but never written, so its sprite cannot be derived,
// and the name xy is rejected as an invalid file. Entry 0 comes before the imported rows, so the
// five rows take indices 1 to 5 and the table size is 6.
TEST_F(GraphicsLoadingTest, RefusedRequestsAndFilesThatCannotLoad) {
    LogCapture log;
    graphs().LoadAssetGroups(Groups({40, 41}), false);
    graphs().UnloadAssetGroups(Groups({40}));
    EXPECT_EQ(log.MessagesFrom(kLoad), std::vector<std::string>{"No asset exists in groups: [ 40/41 ]"});
    EXPECT_EQ(log.MessagesFrom(kUnload), std::vector<std::string>{"No asset exists in groups: [ 40 ]"});

    log.Clear();
    graphs().LoadAssetGroups(Groups({7, 8}), false);
    const std::vector<std::string> m = log.MessagesFrom(kLoad);
    const std::vector<std::string> expected = {
        "Loading assetgroup(s): [ 7/8 ]",
        "Loading :: img/c.png",
        "        :: [ 4 ] :: (4 x 4) [4 x 4]",
        "Invalid file detected : `xy`. This file is ignored.",
        "it->first : " + std::to_string(StrCode("xy")),
        "it->second.spriteInfos[0]: 5",
        "spriteInfoTable[ 5 ] ::: (4 x 4) [4 x 4]",
        "Derivation Failure - sourceFile isn't loaded. [ " + std::to_string(StrCode("img/c.png")) +
            " ], filename: `img/c.png`.",
        "GroupCodes: `7`.",
        "spriteInfos: size=1.",
        "source->second.spriteInfos[0]: [ 4 ]",
        "spriteInfoTable[4]: Reachable (spriteInfoTable size = 6)",
        " (4 x 4)[4 x 4], groupcode = 7",
    };
    ASSERT_GE(m.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(m[i], expected[i]) << i;
    // Both counts match counting sheet files: a.png, b.png and c.png give 3, and groups 7 and 8
    // give only c.png because xy was ignored.
    EXPECT_EQ(graphs().CountAssetsInGroups(Groups({7, 8})), 1);
    AssetGroupSet all;
    all.SetAll();
    EXPECT_EQ(graphs().CountAssetsInGroups(all), 3);
}

TEST_F(GraphicsLoadingTest, UnloadReleasesFilesAndAlternatesUntilTheNextLoad) {
    graphs().LoadAssetGroups(Groups({0, 3}), false);
    const int oldFile = File("img/b.png").graphHandle;
    LogCapture log;
    // Group 5 holds nothing and is dropped from the logged request.
    graphs().UnloadAssetGroups(Groups({3, 5}));
    EXPECT_EQ(log.MessagesFrom(kUnload), std::vector<std::string>{"Unloading assetgroup(s): [ 3 ]"});
    // Unloading group 3 frees b.png's image and clears its sprite's handle, and also clears
    // alternateHandle of sprite (100, 1) in group 0, which stays loaded.
    EXPECT_FALSE(kit::IsImageAlive(oldFile));
    EXPECT_EQ(File("img/b.png").graphHandle, -1);
    EXPECT_EQ(Sprite(GraphCtrl::family_AlternateImage, 5).graphHandle, -1);
    // The other file's sprite no longer points into the freed image.
    EXPECT_EQ(Sprite(100, 1).alternateHandle, -1);
    EXPECT_NE(Sprite(100, 1).graphHandle, -1);
    EXPECT_EQ(graphs().loadedGroups.ToString(), "0");

    // Unloading a group that is not loaded changes nothing.
    log.Clear();
    // Group 3 is already unloaded, so the request list is empty and nothing is freed.
    graphs().UnloadAssetGroups(Groups({3}));
    EXPECT_EQ(log.MessagesFrom(kUnload), std::vector<std::string>{"Unloading assetgroup(s): [  ]"});

    // Loading group 3 again restores the alternate link.
    graphs().LoadAssetGroups(Groups({3}), false);
    EXPECT_NE(Sprite(100, 1).alternateHandle, -1);
    EXPECT_EQ(Sprite(100, 1).alternateHandle, Sprite(GraphCtrl::family_AlternateImage, 5).graphHandle);
}

TEST_F(GraphicsLoadingTest, ASheetSharedByGroupsStaysWhileAnyOfThemIsLoaded) {
    // img/b.png is also the sheet of a sprite of groups 3 and 4 here.
    Fresh();
    // After Fresh(), this registration puts b.png under a sprite of groups 3 and 4; the sheet must
    // stay while either group is loaded and be freed only with the last.
    graphs().RegisterSprite(900, 1, "img/b.png", 0, 0, 4, 4, 0, 0, 0, 0, 1, 1, 0, Groups({3, 4}), 0, 0, -1, -1);
    graphs().LoadAssetGroups(Groups({3, 4}), false);
    const int sheet = File("img/b.png").graphHandle;
    const int sprite = Sprite(900, 1).graphHandle;
    ASSERT_NE(sheet, -1);
    ASSERT_NE(sprite, -1);

    // Group 4 is still loaded, so the sheet and the sprite keep their handles and the image stays
    // alive.
    graphs().UnloadAssetGroups(Groups({3}));
    EXPECT_EQ(graphs().loadedGroups.ToString(), "4");
    EXPECT_EQ(File("img/b.png").graphHandle, sheet);
    EXPECT_EQ(Sprite(900, 1).graphHandle, sprite);
    EXPECT_TRUE(kit::IsImageAlive(sprite));

    graphs().UnloadAssetGroups(Groups({4}));
    EXPECT_EQ(graphs().loadedGroups.ToString(), "");
    EXPECT_EQ(File("img/b.png").graphHandle, -1);
    EXPECT_EQ(Sprite(900, 1).graphHandle, -1);
    EXPECT_FALSE(kit::IsImageAlive(sheet));
}

TEST_F(GraphicsLoadingTest, AfterLoadingEveryGroupNothingMoves) {
    // LoadAllGroups sets allLoaded; from then on both per-group calls are refused with the same
    // log line and the sheet keeps its handle.
    ASSERT_EQ(graphs().LoadAllGroups(), 0);
    EXPECT_TRUE(graphs().allLoaded);
    const int handle = File("img/a.png").graphHandle;
    EXPECT_NE(handle, -1);
    LogCapture log;
    graphs().UnloadAssetGroups(Groups({0}));
    graphs().LoadAssetGroups(Groups({0}), false);
    EXPECT_EQ(log.MessagesFrom(kUnload), std::vector<std::string>{"Already loaded every asset"});
    EXPECT_EQ(log.MessagesFrom(kLoad), std::vector<std::string>{"Already loaded every asset"});
    EXPECT_EQ(File("img/a.png").graphHandle, handle);
}

TEST_F(GraphicsLoadingTest, AsynchronousLoadDerivesOnceTheKitHasFinished) {
    // With the asynchronous flag the call returns with async loading off again and nothing pending
    // in the kit, so the full 8 x 8 sprite (100, 2) is already derived.
    graphs().LoadAssetGroups(Groups({0}), true);
    EXPECT_FALSE(kit::GetAsyncLoad());
    EXPECT_EQ(kit::CountPendingLoads(), 0);
    EXPECT_NE(Sprite(100, 2).graphHandle, -1);
    const test_support::Pixels px = test_support::ReadBack(Sprite(100, 2).graphHandle);
    EXPECT_EQ(px.w, 8);
}

TEST_F(GraphicsLoadingTest, PremultipliedFilesLoadWithoutConversion) {
    Fresh();
    // With the Compressed file type and kSpriteFlagPma the pixel keeps its stored colour: file
    // pixel (0, 0) is (0, 0, 200, 128), which premultiplying would turn into (0, 0, 100, 128).
    graphs().SetUsingAssetFileType(UsingGraphicAssetFiles::Compressed);
    // A "pma" file is taken as stored; here a PNG stands in for the format.
    graphs().RegisterSprite(900, 1, "img/a.png", 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, kSpriteFlagPma, Groups({2}), 0, 0, -1,
                            -1);
    graphs().LoadAssetGroups(Groups({2}), false);
    const test_support::Pixels px = test_support::ReadBack(Sprite(900, 1).graphHandle);
    EXPECT_EQ((std::vector<int>{px.at(0, 0)[0], px.at(0, 0)[1], px.at(0, 0)[2], px.at(0, 0)[3]}),
              (std::vector<int>{0, 0, 200, 128}));
    // The load leaves premultiplied loading switched on in the kit.
    EXPECT_TRUE(kit::GetPremultipliedLoad());
}

}  // namespace

#ifdef CM_BUILD_DIR
namespace {

// The dictionary and sheets the asset generator writes into the build tree.
class GeneratedAssetsTest : public FreshGraphControl {
protected:
    void SetUp() override {
        FreshGraphControl::SetUp();
        previous_ = std::filesystem::current_path();
        // The dictionary and its sheet paths are read relative to the build tree, so the working
        // directory changes for each test.
        std::filesystem::current_path(CM_BUILD_DIR);
    }
    void TearDown() override {
        // Restored before the base TearDown so later tests run in the previous directory.
        std::filesystem::current_path(previous_);
        FreshGraphControl::TearDown();
    }
    std::filesystem::path previous_;
};

TEST_F(GeneratedAssetsTest, TheDictionaryReadsAndLoadsWithoutComplaint) {
    std::string text;
    // A missing generated dictionary fails the test here rather than in Import.
    ASSERT_TRUE(kit::ReadWholeFile("asset/sprites/spdict.txt", &text));
    LogCapture log;
    Import(text);
    // Importing the generated text must raise no warning or error.
    EXPECT_EQ(log.Count("WARNING") + log.Count("ERROR"), 0);
    // More than the entry that precedes the imported rows, so the import added sprites.
    ASSERT_GT(graphs().spriteInfoTable.size(), 1u);
    EXPECT_NE(graphs().FindSprite(GraphCtrl::family_PlainBox, 0), nullptr);

    // Synchronously: the asynchronous path is covered above with a small
    // file, and waiting frames here would flip the real window many times.
    AssetGroupSet all;
    all.SetAll();
    ASSERT_EQ(graphs().LoadAssetGroups(all, false), 0);
    EXPECT_EQ(log.Count("ERROR"), 0);
    // Skips entry 0, which precedes the imported rows; every imported sprite must have a handle,
    // and a failure names its sheet.
    for (size_t i = 1; i < graphs().spriteInfoTable.size(); ++i) {
        EXPECT_NE(graphs().spriteInfoTable[i].graphHandle, -1) << graphs().spriteInfoTable[i].file->path;
    }
}

}  // namespace
#endif
