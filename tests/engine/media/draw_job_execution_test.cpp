#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/string_code.h"
#include "engine/media/draw_field.h"
#include "engine/media/draw_job_execution.h"
#include "engine/media/graph_control.h"
#include "engine/media/primitive.h"
#include "kit/graphics.h"
#include "tests/support/fresh_graph_control.h"
#include "tests/support/kit_window.h"
#include "tests/support/log_capture.h"

namespace {

constexpr uint64_t kBox = GraphCtrl::family_PlainBox;

class DrawJobExecutionTest : public FreshGraphControl {
protected:
    void SetUp() override {
        FreshGraphControl::SetUp();
        ASSERT_EQ(graphs().RegisterSprite(kBox, 0, "img/box.png", 0, 0, 2, 2, 0, 0, 0, 0, 1, 1, 0, AssetGroupSet{}, 0,
                                          0, -1, -1),
                  1);
        boxImage_ = test_support::SolidImage(2, 2, 255, 255, 255, 255);
        graphs().spriteInfoTable[graphs().FindSprite(kBox, 0)->index].graphHandle = boxImage_;
        ASSERT_EQ(graphs().CreateScreen("target", 1.0), 0);
        DrawFieldSettings settings;
        settings.priorityCount = 4;
        settings.name = "exec";
        settings.width = 1280;
        settings.height = 720;
        field_.initialize(settings);
    }
    void TearDown() override {
        kit::DeleteImage(boxImage_);
        FreshGraphControl::TearDown();
    }

    int Target() { return graphs().FindScreen(StrCode("target"))->graphHandle; }
    void Shoot() { field_.shoot(StrCode("target"), 0, 3, 0, 0, 0, 1.0, 0); }

    int boxImage_ = -1;
    DrawField field_;
};

// Blend mode, parameter and brightness of a job reach the kit's blend table
// unchanged: queued, shot into a named screen and read back.
TEST_F(DrawJobExecutionTest, BlendTableThroughTheWholePath) {
    struct Case {
        const char* what;
        int mode, param, color, times;
        std::vector<uint8_t> ground;  // rgba of the target before the shoot
        std::vector<int> want;        // rgba inside; -1 = not checked
    };
    const std::vector<Case> cases = {
        {"alpha half", 17, 128, 0xffffff, 1, {0, 0, 0, 0}, {128, 128, 128, 128}},
        {"add twice", 2, 100, 0xffffff, 2, {0, 0, 0, 255}, {200, 200, 200, -1}},
        {"multiply", 19, 255, 0x404040, 1, {0x80, 0x80, 0x80, 255}, {0x40, 0x40, 0x40, 255}},
        {"alpha kept", 305, 255, 0xffffff, 1, {0, 0, 0, 0}, {255, 255, 255, 0}},
    };
    for (const Case& c : cases) {
        test_support::FillScreen(Target(), c.ground[0], c.ground[1], c.ground[2], c.ground[3]);
        for (int i = 0; i < c.times; ++i) {
            field_.queueSprite(kBox, 0, 1, 100, 100, 4, 4, 0, false, false, 0, 0, c.mode, c.param, c.color);
        }
        Shoot();
        const test_support::Pixels px = test_support::ReadBack(Target());
        for (int ch = 0; ch < 4; ++ch) {
            if (c.want[ch] < 0) continue;
            EXPECT_NEAR(px.at(103, 103)[ch], c.want[ch], 1) << c.what << " channel " << ch;
        }
    }
    // After the alpha-keeping job, a plain alpha job writes alpha again.
    field_.queueSprite(kBox, 0, 1, 100, 100, 4, 4, 0, false, false, 0, 0, 17, 255, 0xffffff);
    Shoot();
    EXPECT_EQ(test_support::ReadBack(Target()).at(103, 103)[3], 255);
}

TEST_F(DrawJobExecutionTest, ColouredBlockLandsExactlyWithNeighboursUntouched) {
    test_support::FillScreen(Target(), 0, 0, 0, 0);
    field_.queueSprite(kBox, 0, 1, 10, 20, 5, 3, 0, false, false, 0, 0, 17, 255, 0xff0000);
    Shoot();
    const test_support::Pixels px = test_support::ReadBack(Target());
    for (int y = 19; y <= 26; ++y) {
        for (int x = 9; x <= 20; ++x) {
            const bool inside = x >= 10 && x < 20 && y >= 20 && y < 26;
            const std::vector<uint8_t> got(px.at(x, y), px.at(x, y) + 4);
            EXPECT_EQ(got, inside ? std::vector<uint8_t>({255, 0, 0, 255}) : std::vector<uint8_t>({0, 0, 0, 0}))
                << x << "," << y;
        }
    }
    EXPECT_EQ(drawGlobals.drawnJobs, 0);  // the shoot resets the counters
}

TEST_F(DrawJobExecutionTest, FarOffJobsAreCulledUnlessNeverCull) {
    test_support::FillScreen(Target(), 0, 0, 0, 0);
    graphs().SelectScreen(StrCode("target"));
    drawGlobals.drawnJobs = drawGlobals.culledJobs = 0;
    DrawJob job{};
    job.family = kBox;
    job.x = -5000;
    job.y = 10;
    job.scaleX = job.scaleY = 1;
    job.blendMode = 17;
    job.blendParam = 255;
    job.color = 0xffffff;
    field_.drawSprite(job, 1.0, 0, false, false, 0, 0);
    EXPECT_EQ(drawGlobals.culledJobs, 1);
    EXPECT_EQ(drawGlobals.drawnJobs, 0);
    job.color |= kDrawFlagNeverCull;
    field_.drawSprite(job, 1.0, 0, false, false, 0, 0);
    EXPECT_EQ(drawGlobals.culledJobs, 1);
    EXPECT_EQ(drawGlobals.drawnJobs, 1);
}

TEST_F(DrawJobExecutionTest, UnknownSpriteDrawsAndLogsNothing) {
    test_support::FillScreen(Target(), 0, 0, 0, 0);
    LogCapture log;
    field_.queueSprite(0x1234, 0, 1, 10, 10, 1, 1, 0, false, false, 0, 0, 17, 255, 0xffffff);
    field_.queueSprite(kBox, 77, 1, 10, 10, 1, 1, 0, false, false, 0, 0, 17, 255, 0xffffff);
    Shoot();
    EXPECT_TRUE(log.MessagesFrom("drawSprite").empty());
    EXPECT_EQ(test_support::ReadBack(Target()).at(10, 10)[3], 0);
}

TEST_F(DrawJobExecutionTest, PrimitiveBoxThroughTheWholePath) {
    test_support::FillScreen(Target(), 0, 0, 0, 0);
    Primitive& p = Primitive::GetInstance();
    p.boundField = &field_;
    p.PushPriority(2);
    field_.setOffset(5, 0);
    EXPECT_EQ(p.QueueFilledBox(10, 10, 14, 12, 0x00ff00), 0);
    EXPECT_EQ(p.QueueLineAA(0, 0, 1, 1, 0xffffff, 1), 0);
    ASSERT_EQ(field_.priorities[2].spriteJobs.size(), 2u);
    EXPECT_EQ(field_.priorities[2].spriteJobs[0].id, 0u);
    EXPECT_EQ(field_.priorities[2].spriteJobs[1].id, 10000u);
    EXPECT_EQ(p.plainTable[0].x1, 15);
    field_.setOffset(0, 0);
    p.PopPriority();
    p.boundField = nullptr;
    Shoot();
    const test_support::Pixels px = test_support::ReadBack(Target());
    // The kit's box covers x1..x2-1 and y1..y2-1.
    EXPECT_EQ(px.at(15, 10)[1], 255);
    EXPECT_EQ(px.at(18, 11)[1], 255);
    EXPECT_EQ(px.at(19, 11)[3], 0);
    EXPECT_EQ(px.at(15, 12)[3], 0);
    EXPECT_EQ(px.at(14, 10)[3], 0);
    EXPECT_EQ(p.plainTable[0].kind, 0);  // executed entries are free
    test_support::FillScreen(Target(), 0, 0, 0, 0);
    graphs().SelectScreen(StrCode("target"));
    p.ExecuteJob(0);
    EXPECT_EQ(test_support::ReadBack(Target()).at(15, 10)[3], 0);
}

TEST_F(DrawJobExecutionTest, FullTableDropsTheNewShape) {
    Primitive& p = Primitive::GetInstance();
    p.boundField = &field_;
    LogCapture log;
    for (int i = 0; i < Primitive::kEntries; ++i) p.QueuePixel(i, 0, 0xffffff);
    EXPECT_TRUE(log.MessagesFrom("Primitive::Queue").empty());
    p.QueuePixel(9999, 0, 0xffffff);
    for (int i = 0; i < Primitive::kEntries; ++i) p.QueueLineAA(i, 0, 0, 0, 0xffffff, 1);
    p.QueueLineAA(9999, 0, 0, 0, 0xffffff, 1);
    p.boundField = nullptr;
    EXPECT_EQ(log.MessagesFrom("Primitive::Queue"),
              std::vector<std::string>{"Queueが最大数に達しています。 queue_count: 1280"});
    EXPECT_EQ(log.MessagesFrom("Primitive::QueueAA"),
              std::vector<std::string>{"Queueが最大数に達しています。 queue_count_aa: 1280"});
    EXPECT_EQ(p.plainTable[0].x1, 0);  // the first shape is kept
    EXPECT_EQ(field_.priorities[0].spriteJobs.size(), 2u * Primitive::kEntries);
    field_.shoot(DrawFamily::DeleteOnly, 0, 3, 0, 0, 0, 1.0, 0);
}

TEST_F(DrawJobExecutionTest, PriorityStackOverflowIsIgnoredAndUnderflowLogged) {
    Primitive& p = Primitive::GetInstance();
    LogCapture log;
    for (int i = 1; i <= 31; ++i) p.PushPriority(i);
    EXPECT_TRUE(log.MessagesFrom("PushPriority").empty());
    p.PushPriority(99);
    EXPECT_EQ(log.MessagesFrom("PushPriority"),
              std::vector<std::string>{"priority buffer exhausted -- something is definitely wrong."});
    EXPECT_EQ(p.CurrentPriority(), 31);
    p.PopPriority();  // undoes the ignored push only
    EXPECT_EQ(p.CurrentPriority(), 31);
    for (int i = 0; i < 31; ++i) p.PopPriority();
    EXPECT_EQ(p.CurrentPriority(), 0);
    EXPECT_TRUE(log.MessagesFrom("PopPriority").empty());
    p.PopPriority();
    EXPECT_EQ(log.MessagesFrom("PopPriority"), std::vector<std::string>{"tried to pop empty priority buffer."});
    EXPECT_EQ(p.priorityIndex, 0);
}

TEST(HSVToRGBTest, Table) {
    EXPECT_EQ(HSVToRGB(120, 255, 255), 0x00ff00);
    EXPECT_EQ(HSVToRGB(0, 0, 128), 0x808080);
    EXPECT_EQ(HSVToRGB(-90, 255, 200), 0xc8c8c8);
}

class PlacementTest : public DrawJobExecutionTest {
protected:
    DrawJob Job(double x, double y) {
        DrawJob job{};
        job.family = kBox;
        job.x = x;
        job.y = y;
        job.scaleX = job.scaleY = 1;
        job.blendMode = 17;
        job.blendParam = 255;
        job.color = 0xffffff;
        return job;
    }
    // Columns of row y whose alpha is above 0.
    std::vector<int> Row(int y, int x0, int x1) {
        const test_support::Pixels px = test_support::ReadBack(Target());
        std::vector<int> xs;
        for (int x = x0; x <= x1; ++x) {
            if (px.at(x, y)[3] > 0) xs.push_back(x);
        }
        return xs;
    }
    // A sprite of its own image with the given cell and side margins.
    void Sprite(uint64_t family, uint64_t id, int cellW, int cellH, int left, int right, int image) {
        ASSERT_EQ(graphs().RegisterSprite(family, id, "img/box.png", 0, 0, cellW, cellH, left, 0, right, 0, 1, 1, 0,
                                          AssetGroupSet{}, 0, 0, -1, -1),
                  1);
        graphs().spriteInfoTable[graphs().FindSprite(family, id)->index].graphHandle = image;
    }
    void Clear() {
        test_support::FillScreen(Target(), 0, 0, 0, 0);
        graphs().SelectScreen(StrCode("target"));
    }
};

TEST_F(PlacementTest, TopLeftFlagPutsTheCellCornerAtThePosition) {
    Clear();
    DrawJob job = Job(50, 50);
    job.originX = job.originY = 0.5;
    field_.drawSprite(job, 1.0, 0, false, false, 0, 0);
    EXPECT_EQ(Row(49, 40, 60), (std::vector<int>{49, 50}));
    Clear();
    job.color |= kDrawFlagTopLeft;
    field_.drawSprite(job, 1.0, 0, false, false, 0, 0);
    EXPECT_EQ(Row(50, 40, 60), (std::vector<int>{50, 51}));
    EXPECT_TRUE(Row(49, 40, 60).empty());
}

TEST_F(PlacementTest, MirroredSpriteUsesItsRightMargin) {
    Sprite(kBox + 1, 0, 6, 2, 1, 3, boxImage_);
    Clear();
    DrawJob job = Job(50, 50);
    job.family = kBox + 1;
    field_.drawSprite(job, 1.0, 0, false, false, 0, 0);
    EXPECT_EQ(Row(50, 40, 60), (std::vector<int>{51, 52}));
    Clear();
    job.mirror = true;
    field_.drawSprite(job, 1.0, 0, false, false, 0, 0);
    EXPECT_EQ(Row(50, 40, 60), (std::vector<int>{53, 54}));
}

TEST_F(PlacementTest, DotFastJobLandsOnTheTruncatedPixel) {
    test_support::FillScreen(Target(), 0, 0, 0, 0);
    graphs().spriteInfoTable[graphs().FindSprite(kBox, 0)->index].dotFlag = 1;
    field_.queueSpriteFast(kBox, 0, 1, 17, 255, 0xffffff, 10.7, 20.2, 0.5, 0.5, 0, 0, 0);
    field_.queueSpriteFast(0x4444, 0, 1, 17, 255, 0xffffff, 30, 30, 1, 1, 0, 0, 0);  // unknown: skipped
    Shoot();
    EXPECT_EQ(Row(20, 5, 40), (std::vector<int>{10}));
    EXPECT_TRUE(Row(19, 5, 40).empty());
    EXPECT_TRUE(Row(21, 5, 40).empty());
    EXPECT_TRUE(Row(30, 5, 40).empty());
}

TEST_F(PlacementTest, OutlineAddsBlackOnePixelAround) {
    test_support::FillScreen(Target(), 255, 255, 255, 255);
    graphs().SelectScreen(StrCode("target"));
    DrawJob job = Job(50, 50);
    job.color = 0xff0000 | kDrawFlagOutline;
    field_.drawSprite(job, 1.0, 0, false, false, 0, 0);
    const test_support::Pixels px = test_support::ReadBack(Target());
    auto rgb = [&](int x, int y) { return std::vector<int>{px.at(x, y)[0], px.at(x, y)[1], px.at(x, y)[2]}; };
    EXPECT_EQ(rgb(50, 50), (std::vector<int>{255, 0, 0}));
    for (auto [x, y] : {std::pair{49, 50}, {52, 51}, {50, 49}, {51, 52}}) {
        EXPECT_EQ(rgb(x, y), (std::vector<int>{0, 0, 0})) << x << "," << y;
    }
    EXPECT_EQ(rgb(53, 50), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(rgb(49, 49), (std::vector<int>{255, 255, 255}));
}

TEST_F(PlacementTest, TwoCornerCutDrawsTheRemainingWidth) {
    const int wide = test_support::SolidImage(20, 4, 255, 255, 255, 255);
    Sprite(kBox + 2, 0, 20, 4, 0, 0, wide);
    Clear();
    DrawJob job = Job(100, 50);
    job.family = kBox + 2;
    job.partialFlags = 0x40;
    job.cutA = -10;
    job.cutB = 0;
    job.cutC = 0;
    job.cutD = 4;
    field_.drawSprite(job, 1.0, 0, false, false, 0, 0);
    EXPECT_EQ(Row(51, 90, 130).size(), 10u);
    kit::DeleteImage(wide);
}

TEST_F(PlacementTest, CurrentLanguageIdFallsBackToUniversal) {
    constexpr uint64_t kFamily = 0x5151;
    const int red = test_support::SolidImage(2, 2, 255, 0, 0, 255);
    const int blue = test_support::SolidImage(2, 2, 0, 0, 255, 255);
    Sprite(kFamily, 0x7268e1d413440f37ULL, 2, 2, 0, 0, blue);
    Sprite(kFamily, StrCode("universal"), 2, 2, 0, 0, red);
    Clear();
    DrawJob job = Job(10, 10);
    job.family = kFamily;
    job.id = 0x7268e1d413440f37ULL;
    field_.drawSprite(job, 1.0, 0, false, false, 0, 0);
    const test_support::Pixels px = test_support::ReadBack(Target());
    EXPECT_EQ(px.at(10, 10)[0], 255);
    EXPECT_EQ(px.at(10, 10)[2], 0);
    kit::DeleteImage(red);
    kit::DeleteImage(blue);
}

TEST_F(PlacementTest, UnloadedSpriteLogsAndLoadsItsGroups) {
    AssetGroupSet groups;
    groups.Set(5);
    graphs().RegisterSprite(0x6161, 0, "img/missing.png", 0, 0, 2, 2, 0, 0, 0, 0, 1, 1, 0, groups, 0, 0, -1, -1);
    LogCapture log;
    DrawJob job = Job(10, 10);
    job.family = 0x6161;
    field_.drawSprite(job, 1.0, 0, false, false, 0, 0);
    const std::vector<std::string> lines = log.MessagesFrom("drawSprite");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "読み込まれていないアセットが要求されました！");
    EXPECT_EQ(lines[1], "spriteFamily: " + std::to_string(0x6161) + ", spriteName: 0, spInfo->groupCode = [" +
                            groups.ToString() + "]");
    EXPECT_TRUE(graphs().loadedGroups.Has(5));
}

TEST_F(PlacementTest, InvertedColourFallbackWithoutHardwareDrawing) {
    test_support::FillScreen(Target(), 0, 0, 0, 255);
    graphs().SelectScreen(StrCode("target"));
    drawAsIfWithoutHardware = true;
    DrawJob job = Job(10, 10);
    job.blendMode = 291;  // add, colour inverted
    job.color = 0x00ff80;
    field_.drawSprite(job, 1.0, 0, false, false, 0, 0);
    const test_support::Pixels px = test_support::ReadBack(Target());
    EXPECT_NEAR(px.at(10, 10)[0], 255, 1);
    EXPECT_NEAR(px.at(10, 10)[1], 0, 1);
    EXPECT_NEAR(px.at(10, 10)[2], 0x7f, 1);
}

TEST_F(PlacementTest, UnboundShapeDrawsAtOnceAtScaleOne) {
    Clear();
    EXPECT_EQ(Primitive::GetInstance().QueueFilledBox(20, 20, 23, 21, 0xffffff), 0);
    EXPECT_EQ(Row(20, 15, 30), (std::vector<int>{20, 21, 22}));
}

TEST_F(PlacementTest, CircleSpritePicksThePowerOfTwoImage) {
    Primitive& p = Primitive::GetInstance();
    EXPECT_EQ(p.QueueCircleSprite(0, 0, 100), 0);  // not prepared: nothing
    const int screen = p.PrepareCircleImages();
    EXPECT_EQ(p.PrepareCircleImages(), screen);
    p.boundField = &field_;
    p.QueueCircleSprite(50, 60, 100);
    p.QueueCircleSprite(50, 60, 600);
    p.boundField = nullptr;
    const std::vector<DrawJob>& jobs = field_.priorities[0].spriteJobs;
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].id, static_cast<uint64_t>(p.circleImages[7]));
    EXPECT_DOUBLE_EQ(jobs[0].scaleX, 0.78125);
    EXPECT_EQ(jobs[1].id, static_cast<uint64_t>(p.circleImages[9]));
    EXPECT_DOUBLE_EQ(jobs[1].scaleY, 600.0 / 512.0);
}

TEST_F(PlacementTest, GlyphAfterAnImagelessFirstByteLandsOneCellRight) {
    constexpr uint64_t kFont = 0x7171;
    Sprite(kFont, 'a', 4, 2, 0, 0, boxImage_);
    Sprite(kFont, 'b', 4, 2, 0, 0, boxImage_);
    graphs().FindSprite(kFont, 'a')->index = 0;  // a byte without an image
    Clear();
    DrawJob job = Job(100, 50);
    job.family = kFont;
    job.glyph = job.fixedCell = true;
    job.glyphSpacing = 1;
    job.id = 'a';
    field_.drawSprite(job, 1.0, 0, false, false, 0, 0);
    job.id = 'b';
    job.lastGlyph = true;
    field_.drawSprite(job, 1.0, 0, false, false, 0, 0);
    EXPECT_EQ(Row(50, 90, 120), (std::vector<int>{105, 106}));
    EXPECT_EQ(field_.penX, 0.0);  // a last glyph leaves nothing pending
    EXPECT_EQ(field_.skippedGlyphs, -1);
}

}  // namespace
