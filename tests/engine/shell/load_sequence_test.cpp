/*
 * Checks LoadStartupSpriteGroups against a sprite dictionary that holds one 4 x 4 white picture
 * file per fixture group, each with one sprite. The function reads the "asset-loading" setting and
 * the game save's tutorial_done. It loads the wanted groups, unloads the others and leaves only
 * the title groups requested. Restart gives each case a fresh manager with the same dictionary
 * imported again.
 */
#include "engine/shell/load_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "engine/media/graph_control.h"
#include "engine/shell/settings.h"
#include "tests/support/fresh_graph_control.h"
#include "tests/support/log_capture.h"
#include "tests/support/save_stores.h"
#include "tests/support/temp_dir.h"

namespace {

// Every group the start-up may ask for, and 7, which it never asks for.
constexpr int kFixtureGroups[] = {0, 1, 2, 3, 4, 5, 7, 10, 11, 20, 100, 101};
// Each fixture sprite's id is this base plus its group number, which is how Loaded finds it.
constexpr uint64_t kFixtureFamily = 0x7e57000000000000ull;
// A 4 x 4 white PNG.
const std::string kWhitePng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x04"
    "\x08\x06\x00\x00\x00\xa9\xf1\x9e\x7e\x00\x00\x00\x0f\x49\x44\x41\x54\x78\xda\x63\xf8\x8f\x06\x18"
    "\x48\x17\x00\x00\x78\x3c\x3f\xc1\xe1\x95\x95\xef\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    72);

// A dictionary with one picture file per group, each holding one sprite.
class StartupGroupsTest : public FreshGraphControl {
protected:
    void SetUp() override {
        FreshGraphControl::SetUp();
        // Import is handed this header line and then one row per group.
        dictionary_ = "CobaltMarchers sprite dictionary version 4\n";
        for (int group : kFixtureGroups) {
            const std::string file = "g" + std::to_string(group) + ".png";
            dir.Write(file, kWhitePng);
            // The 160-byte buffer holds one row; snprintf cuts off anything longer instead of
            // overrunning.
            char row[160];
            std::snprintf(row, sizeof row, "%d,-1,0x%llx,0x0,%s,0,0,4,4,0,0,0,0,-1,1,0,Yes,No,No\n", group,
                          static_cast<unsigned long long>(kFixtureFamily + group), file.c_str());
            dictionary_ += row;
        }
        Import(dictionary_);
    }
    // A fresh manager with the fixture's dictionary.
    void Restart() {
        // Fresh replaces the manager and drops every loaded image, so the dictionary has to be
        // imported again before the sprites can be found.
        Fresh();
        Import(dictionary_);
    }

    // Whether the sprite of the group has its image.
    bool Loaded(int group) {
        // Each group holds exactly one sprite, so index 0 is the only entry to look up.
        const SpriteEntry* entry = graphs().FindSprite(kFixtureFamily + group, 0);
        if (entry == nullptr) return false;
        const SpriteInfo* info = graphs().GetSpriteInfo(entry->index);
        // A graphHandle of -1 means the sprite is known but its image is not loaded.
        return info != nullptr && info->graphHandle != -1;
    }

    TempDir dir{true};
    FreshSaveStores stores;
    std::string dictionary_;
};

// On demand, groups 0 to 5, 10 and 11 are always loaded. Groups 20, 100 and 101 are added unless
// tutorial_done is 1, and a stored 0 counts as not played. Group 7 is loaded only by the
// all-at-once mode, which also sets allLoaded.
TEST_F(StartupGroupsTest, OnDemandLoadsTheTitleGroupsAndTheFirstTutorialsUntilItWasPlayed) {
    struct Case {
        const char* name;
        int assetLoading;
        int tutorialDone;  // -1: not in the game save
        std::vector<int> loaded;
        bool allLoaded;
    };
    const Case cases[] = {
        {"tutorial not played", 0, -1, {0, 1, 2, 3, 4, 5, 10, 11, 20, 100, 101}, false},
        {"tutorial mark 0", 0, 0, {0, 1, 2, 3, 4, 5, 10, 11, 20, 100, 101}, false},
        {"tutorial played", 0, 1, {0, 1, 2, 3, 4, 5, 10, 11}, false},
        {"all at once", 1, 1, {0, 1, 2, 3, 4, 5, 7, 10, 11, 20, 100, 101}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        SettingInt("asset-loading") = c.assetLoading;
        SaveFileHandler& game = GameStore();
        game.Clear();
        // The key is written only when the case gives it a value, so the -1 case leaves it absent.
        if (c.tutorialDone >= 0) game.GetInt(StrCode("tutorial_done"), 0) = c.tutorialDone;

        ASSERT_EQ(LoadStartupSpriteGroups(), 0);

        for (int group : kFixtureGroups) {
            const bool expected = std::find(c.loaded.begin(), c.loaded.end(), group) != c.loaded.end();
            EXPECT_EQ(Loaded(group), expected) << "group " << group;
        }
        EXPECT_EQ(graphs().allLoaded != 0, c.allLoaded);
        // Only the title's groups stay wanted; the others go at the next request.
        EXPECT_EQ(graphs().requestedGroups.ToString(), c.allLoaded ? "" : "0/1");
        EXPECT_TRUE(graphs().oneShotGroups.IsEmpty());
        EXPECT_EQ(game.HasInt(StrCode("tutorial_done"), 0), c.tutorialDone >= 0) << "reading stores nothing";
    }
}

TEST_F(StartupGroupsTest, OnDemandUnloadsWhatIsNotWanted) {
    SettingInt("asset-loading") = 0;
    GameStore().GetInt(StrCode("tutorial_done"), 0) = 1;
    AssetGroupSet seven;
    seven.Set(7);
    // Group 7 is loaded before the start-up runs, so its unloading can be seen.
    graphs().LoadAssetGroups(seven, false);
    ASSERT_TRUE(Loaded(7));

    ASSERT_EQ(LoadStartupSpriteGroups(), 0);
    EXPECT_FALSE(Loaded(7));
    EXPECT_TRUE(Loaded(0));
}

}  // namespace
