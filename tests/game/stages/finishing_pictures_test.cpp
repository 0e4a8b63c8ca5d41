// The finishing pass drawn from kept pictures, on the generated asset tree:
// what it draws into a cleared composed screen is compared byte for byte with
// what the tile-drawing pass leaves there at the same placement, at the edges of the
// pictures' reach, with held and moving layers, and after the pictures' sprite
// sheets are loaded again and the screens made again.
#include "game/stages/finishing_pictures.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/shell/main_loop.h"
#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "game/stages/background_layers.h"
#include "kit/graphics.h"
#include "kit/window.h"
#include "tests/support/fresh_graph_control.h"
#include "tests/support/generated_assets.h"
#include "tests/support/kit_window.h"

using namespace stage_bg;

namespace {

constexpr int32_t kStage1Periods[] = {5777, 5777, 5777, 4666, 3555, 2444, 2444, 1750, 1750, 1750, 1280};

class FinishingPicturesTest : public FreshGraphControl {
protected:
    void SetUp() override {
        FreshGraphControl::SetUp();
        // The folder's own entry runs under the null renderer, which reads
        // back nothing; game_stages_pictures runs these under GL ES.
        if (std::string(kit::GetRendererName()).starts_with("null")) GTEST_SKIP() << "needs the GL ES renderer";
        assets_ = std::make_unique<test_support::GeneratedAssets>(std::filesystem::path(CM_ASSET_DIR).parent_path());
        ASSERT_TRUE(assets_->loaded());
        CreateWorkScreens(graphs());
        graphs().advancedDrawing = 1;
        releaseFinishingPictures();
    }
    void TearDown() override {
        if (assets_ != nullptr) releaseFinishingPictures();
        assets_.reset();
        FreshGraphControl::TearDown();
    }

    // Stage 1's layers as its background queues them after `advance` frames.
    void QueueLayers(int32_t advance, double opacity = 1.0) {
        queueStaticLayer(&field_, {.family = kSc1Stage1Sprites, .y = 0.0, .scaleY = 0.5, .blendMode = kBlendAlpha,
                                   .alpha = layerAlpha(opacity)});
        queueScrollingLayers(&field_, kSc1Stage1Sprites, 1, kStage1Periods, advance, 0.0, opacity);
    }
    static int Graph(uint64_t screen) {
        GraphControl::GetInstance().PushScreen(screen);
        GraphControl::GetInstance().PopScreen();
        return GraphControl::GetInstance().FindScreen(screen)->graphHandle;
    }
    // The shell's frame start: the finishing pass's screens cleared.
    static void ClearScreens() {
        for (uint64_t screen : {kHazeScreen, kPatternScreen, kComposedScreen}) {
            kit::SetDrawScreen(Graph(screen));
            kit::ClearDrawScreen();
        }
        kit::SetDrawScreen(kit::kBackBuffer);
    }
    // The composed screen as the tile-drawing pass leaves it.
    test_support::Pixels TilePass(int32_t advance, const FinishingPlacement& at, double strength, double opacity) {
        ClearScreens();
        QueueLayers(advance, opacity);
        queueFinishingHazeAt(&field_, at.hazeX);
        queueFinishingPatternAt(&field_, at.patternX, at.patternY);
        field_.shoot(kHazeScreen, kHazePriority, kHazePriority, 0.0, 0.0, 1.0);
        field_.shoot(kPatternScreen, kPatternPriority, kPatternPriority, 0.0, 0.0, 1.0);
        queueFinishingBlends(&field_, strength);
        field_.shoot(kComposedScreen, kLayerPriority, kFinishingBlendPriority, 0.0, 0.0, 1.0);
        return test_support::ReadBack(Graph(kComposedScreen));
    }
    // What the pictures queue, drawn into the cleared composed screen (as
    // the composed sprite would be drawn over a blank background); empty
    // when they refused.
    test_support::Pixels FromPictures(int32_t advance, const FinishingPlacement& at, double strength,
                                      double opacity) {
        ClearScreens();
        QueueLayers(advance, opacity);
        if (!composeFromPictures(&field_, at, strength)) return {};
        EXPECT_TRUE(field_.priorities[kLayerPriority].spriteJobs.empty()) << "the layers leave the field";
        EXPECT_EQ(field_.priorities[kComposedPriority].spriteJobs.size(), 1u) << "one draw of the composition";
        field_.shoot(kComposedScreen, kComposedPriority, kComposedPriority, 0.0, 0.0, 1.0);
        return test_support::ReadBack(Graph(kComposedScreen));
    }
    // Both ways at one placement: the bytes must agree.
    void ExpectSameAsTilePass(int32_t advance, const FinishingPlacement& at, double strength,
                              double opacity = 1.0) {
        SCOPED_TRACE(::testing::Message() << "advance " << advance << ", haze " << at.hazeX << ", pattern ("
                                          << at.patternX << ", " << at.patternY << "), strength " << strength
                                          << ", layers' opacity " << opacity);
        const test_support::Pixels expected = TilePass(advance, at, strength, opacity);
        const test_support::Pixels actual = FromPictures(advance, at, strength, opacity);
        ASSERT_EQ(actual.w, expected.w) << "the pictures refused the placement";
        ASSERT_EQ(actual.h, expected.h);
        size_t differing = 0, first = 0;
        for (size_t i = 0; i < expected.rgba.size(); ++i) {
            if (expected.rgba[i] == actual.rgba[i]) continue;
            if (differing++ == 0) first = i;
        }
        EXPECT_EQ(differing, 0u) << "first at pixel (" << first / 4 % expected.w << ", " << first / 4 / expected.w
                                 << ")";
        // A placement that drew nothing would agree trivially.
        size_t lit = 0;
        for (size_t i = 3; i < expected.rgba.size(); i += 4) lit += expected.rgba[i] != 0;
        EXPECT_GT(lit, 0u);
    }

    std::unique_ptr<test_support::GeneratedAssets> assets_;
    DrawField field_{32};
};

struct PlacementCase {
    int32_t advance;
    FinishingPlacement at;
    double strength;
    double opacity = 1.0;
};

TEST_F(FinishingPicturesTest, ComposedScreenIsTheTilePassesAtEveryPlacement) {
    const PlacementCase cases[] = {
        {0, {0, 0, 0}, 1.0},
        {1, {-1, -1, -1}, 1.0},
        // The haze's right tile stops short of the window's edge, and the
        // pattern's two rows leave its bottom rows empty.
        {1279, {-kHazeTile + 1, -kPatternTile, -kPatternTile}, 1.0},
        {640, {-636, -203, -101}, 0.5},
        {640, {-636, -203, -101}, 0.5, 0.5},
        {5000, {-1000, -kPatternTile, 0}, 0.25},
        {77, {-400, 0, -kPatternTile}, 0.0},
        // The door scene's pattern, right of the window's corner: nothing
        // left of its first column.
        {300, {-100, kPatternTile, -kPatternTile}, 1.0},
        {50, {-7, 203, -150}, 0.7, 0.8},
        {51, {-1200, 1, 0}, 1.0},
    };
    for (const PlacementCase& c : cases) ExpectSameAsTilePass(c.advance, c.at, c.strength, c.opacity);
    const FinishingPictureDraws draws = finishingPictureDraws();
    EXPECT_EQ(draws.haze, 1) << "the haze is drawn once for every placement";
    EXPECT_EQ(draws.pattern, 1);
}

TEST_F(FinishingPicturesTest, LayersAreDrawnAgainOnlyWhenTheirJobsChange) {
    const FinishingPlacement at{-300, -50, -60};
    ExpectSameAsTilePass(100, at, 1.0);
    EXPECT_EQ(finishingPictureDraws().layers, 1);
    // A held field: the same layers under a haze and pattern that moved on.
    ExpectSameAsTilePass(100, {-302, -52, -62}, 1.0);
    ExpectSameAsTilePass(100, {-304, -54, -64}, 1.0);
    EXPECT_EQ(finishingPictureDraws().layers, 1);
    ExpectSameAsTilePass(101, at, 1.0);
    EXPECT_EQ(finishingPictureDraws().layers, 2) << "a layer moved";
    ExpectSameAsTilePass(101, at, 0.5, 0.5);
    EXPECT_EQ(finishingPictureDraws().layers, 3) << "the layers faded";
}

TEST_F(FinishingPicturesTest, PicturesAreDrawnAgainAfterTheirSheetsAndScreensAreMadeAgain) {
    const FinishingPlacement at{-500, -100, -200};
    ExpectSameAsTilePass(10, at, 1.0);
    ASSERT_EQ(finishingPictureDraws().haze, 1);

    // The background sheets given back and loaded again: new graphs. The
    // haze and pattern's sheet also belongs to the training background's
    // groups, 100 and 101.
    AssetGroupSet backgrounds;
    for (int group = 20; group <= 29; ++group) backgrounds.Set(group);
    backgrounds.Set(100);
    backgrounds.Set(101);
    ASSERT_EQ(graphs().UnloadAssetGroups(backgrounds), 0);
    ASSERT_EQ(graphs().LoadAssetGroups(backgrounds, false), 0);
    ExpectSameAsTilePass(10, at, 1.0);
    EXPECT_EQ(finishingPictureDraws().haze, 2);
    EXPECT_EQ(finishingPictureDraws().pattern, 2);
    EXPECT_EQ(finishingPictureDraws().layers, 2) << "the same jobs, drawn from new graphs";

    // Every screen made again, as a change of window size does.
    ASSERT_EQ(graphs().RecreateScreens(), 0);
    ExpectSameAsTilePass(10, at, 1.0);
    EXPECT_EQ(finishingPictureDraws().layers, 3);
}

struct RefusalCase {
    const char* name;
    FinishingPlacement at;
    void (*arrange)(DrawField&);
};

TEST_F(FinishingPicturesTest, FramesThePicturesCannotServeLeaveTheFieldToTheTilePass) {
    const RefusalCase cases[] = {
        {"blends off", {}, [](DrawField&) { GraphControl::GetInstance().advancedDrawing = 0; }},
        {"a shaking field", {}, [](DrawField& f) { f.setShake(true, 4.0, 0.5); }},
        {"an offset field", {}, [](DrawField& f) { f.setOffset(0.0, 12.0); }},
        {"a job on the haze's priority", {},
         [](DrawField& f) { f.queueSprite({.family = kHazeSprite, .priority = kHazePriority}); }},
        {"the pattern more than a tile right of the window's corner", {0, kPatternTile + 1, 0}, [](DrawField&) {}},
        {"the pattern more than a tile left of it", {0, -kPatternTile - 1, 0}, [](DrawField&) {}},
        {"the pattern below it", {0, 0, 1}, [](DrawField&) {}},
        {"the haze right of the window's edge", {1, 0, 0}, [](DrawField&) {}},
        {"the haze a whole tile left", {-kHazeTile, 0, 0}, [](DrawField&) {}},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        field_ = DrawField(32);
        graphs().advancedDrawing = 1;
        c.arrange(field_);
        QueueLayers(3);
        const size_t layers = field_.priorities[kLayerPriority].spriteJobs.size();
        EXPECT_FALSE(composeFromPictures(&field_, c.at, 1.0));
        EXPECT_EQ(field_.priorities[kLayerPriority].spriteJobs.size(), layers);
    }
}

}  // namespace
