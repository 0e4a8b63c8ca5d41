// The generated tree read by the game's own loaders: the sprite dictionary by
// the sprite manager, the text files by the system-text bundle. A format
// slip in the generator shows up here as a warning or a missing entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/compiled_text.h"
#include "engine/media/app_class.h"
#include "engine/media/graph_control.h"
#include "engine/media/text_bundle.h"
#include "tests/support/fresh_graph_control.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tools/asset_gen/asset_tree.h"
#include "tools/asset_gen/manifest.h"
#include "tools/asset_gen/sprite_sheets.h"
#include "tools/asset_gen/texts.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode into a string; a file that cannot be opened gives an empty
// string.
std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Fails the test for every captured log line carrying a warning, error or fatal marker, and prints
// the offending line.
void ExpectNoProblems(const LogCapture& log) {
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("/WARNING"), std::string::npos) << line;
        EXPECT_EQ(line.find("/ERROR"), std::string::npos) << line;
        EXPECT_EQ(line.find("/FATAL"), std::string::npos) << line;
    }
}

// The loaders read the build's own generated tree, the one the game runs on.
class GeneratedAssetsThroughLoaders : public FreshGraphControl {
protected:
    void SetUp() override {
        FreshGraphControl::SetUp();
        previous_ = fs::current_path();
        // The parent of CM_ASSET_DIR becomes the working folder so relative "asset/..." paths
        // resolve; TearDown restores previous_ so later tests see the original folder.
        fs::current_path(fs::path(CM_ASSET_DIR).parent_path());  // the game reads "asset/..." from its working folder
    }
    void TearDown() override {
        fs::current_path(previous_);
        FreshGraphControl::TearDown();
    }

    fs::path previous_;
};

TEST_F(GeneratedAssetsThroughLoaders, DictionaryImportsCleanlyAndEverySpriteLoads) {
    asset_gen::Manifest manifest;
    std::vector<asset_gen::SpriteSheet> sheets;
    std::string error;
    ASSERT_TRUE(asset_gen::ReadManifest(CM_MANIFEST_DIR "/sprites.txt", manifest, error) &&
                asset_gen::ParseSpriteManifest(manifest, sheets, error))
        << error;

    LogCapture log;
    // The generated dictionary text is imported, then loading every asset group cuts the sprites
    // from their sheets; any format slip shows up as a warning caught by the LogCapture.
    Import(ReadAll("asset/sprites/spdict.txt"));
    AssetGroupSet all;
    all.SetAll();
    graphs().LoadAssetGroups(all, false);
    ExpectNoProblems(log);

    // Counting the sprites checked keeps a manifest with no sprites from passing the loop
    // vacuously.
    int checked = 0;
    for (const auto& sheet : sheets) {
        for (const auto& sprite : sheet.sprites) {
            SpriteEntry* entry = graphs().FindSprite(sprite.family, sprite.id);
            ASSERT_NE(entry, nullptr) << sheet.name << " " << std::hex << sprite.family << "/" << sprite.id;
            SpriteInfo* info = graphs().GetSpriteInfo(entry->index);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->width, sprite.width);
            EXPECT_EQ(info->height, sprite.height);
            // A handle of -1 means the entry exists but no image was cut for it.
            EXPECT_NE(info->graphHandle, -1) << "sprite not cut from its sheet";
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

TEST_F(GeneratedAssetsThroughLoaders, TextFilesLoadWithoutParsingWarnings) {
    asset_gen::Manifest manifest;
    std::vector<asset_gen::TextFile> files;
    std::string error;
    ASSERT_TRUE(asset_gen::ReadManifest(CM_MANIFEST_DIR "/texts.txt", manifest, error) &&
                asset_gen::ParseTextManifest(manifest, files, error))
        << error;

    // Every folder holding a generated text file, walked the way the load
    // sequence walks it.
    std::vector<std::string> roots;
    // Collects each distinct parent folder of the text files, prefixed with asset/, in first-seen
    // order; a linear search skips duplicates.
    for (const auto& file : files) {
        const std::string folder = "asset/" + fs::path(file.path).parent_path().string();
        if (std::find(roots.begin(), roots.end(), folder) == roots.end()) roots.push_back(folder);
    }
    ASSERT_FALSE(roots.empty());

    SystemTextHolder& texts = SystemTextHolder::GetInstance();
    // Clearing first keeps texts left by earlier tests from hiding a missing entry, and the final
    // clear leaves the shared holder empty for the next test.
    texts.ClearResources();
    LogCapture log;
    for (const auto& root : roots) EXPECT_NE(texts.LoadRootDirectory(root.c_str()), -1) << root;
    ExpectNoProblems(log);

    const StringCode previous = AppClass::GetInstance().GetLanguage();
    // Every entry must resolve under both languages; the language in force before the loop is
    // restored afterwards because AppClass is a shared instance.
    for (const StringCode language : {StrCode("english"), StrCode("japanese")}) {
        AppClass::GetInstance().SetLanguage(language);
        for (const auto& file : files) {
            for (const auto& entry : file.entries) {
                // Ids written as literal codes are parsed as such, and all other ids are hashed
                // with StrCode.
                const StringCode code =
                    asset_gen::IsLiteralCodeName(entry.id) ? asset_gen::ParseCode(entry.id) : StrCode(entry.id);
                EXPECT_NE(texts.GetText(code), nullptr) << file.path << " " << entry.id;
            }
        }
    }
    AppClass::GetInstance().SetLanguage(previous);
    texts.ClearResources();
}

}  // namespace
