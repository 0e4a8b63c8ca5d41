/*
 * Sets up a fixture in which jobs are queued on a four-priority field, shot into a named screen
 * and read back as pixels. SetUp registers the box sprite and points it at a solid white 2 x 2
 * image that the fixture owns. TearDown deletes that image before the graph manager is reset. Row
 * and Column scan a fresh read-back each call, so they show only what has been drawn since the
 * last Clear.
 */
#include "tests/support/draw_target.h"

#include <gtest/gtest.h>

#include "engine/base/string_code.h"
#include "kit/graphics.h"

void DrawTargetTest::SetUp() {
    FreshGraphControl::SetUp();
    // The dictionary entry must exist before its sprite info row can be found and given the
    // fixture's own image.
    ASSERT_EQ(graphs().RegisterSprite(kBox, 0, "img/box.png", 0, 0, 2, 2, 0, 0, 0, 0, 1, 1, 0, AssetGroupSet{}, 0, 0,
                                      -1, -1),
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

void DrawTargetTest::TearDown() {
    kit::DeleteImage(boxImage_);
    FreshGraphControl::TearDown();
}

int DrawTargetTest::Target() { return graphs().FindScreen(StrCode("target"))->graphHandle; }

void DrawTargetTest::Shoot() {
    field_.shoot(StrCode("target"), 0, 3, 0, 0, 1.0);
}

void DrawTargetTest::Clear(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    test_support::FillScreen(Target(), r, g, b, a);
    graphs().SelectScreen(StrCode("target"));
}

namespace {

// Positions from..to along a row (or column) at `at` whose alpha is above 0.
std::vector<int> Lit(const test_support::Pixels& px, bool alongRow, int at, int from, int to) {
    std::vector<int> out;
    for (int i = from; i <= to; ++i) {
        // Pixels are indexed (x, y), so a row fixes the second coordinate and a column fixes the
        // first; channel 3 is alpha.
        if ((alongRow ? px.at(i, at) : px.at(at, i))[3] > 0) out.push_back(i);
    }
    return out;
}

}  // namespace

std::vector<int> DrawTargetTest::Row(int y, int x0, int x1) { return Lit(Read(), true, y, x0, x1); }

std::vector<int> DrawTargetTest::Column(int x, int y0, int y1) { return Lit(Read(), false, x, y0, y1); }

void DrawTargetTest::Sprite(uint64_t family, uint64_t id, int cellW, int cellH, int left, int right, int image) {
    ASSERT_EQ(graphs().RegisterSprite(family, id, "img/box.png", 0, 0, cellW, cellH, left, 0, right, 0, 1, 1, 0,
                                      AssetGroupSet{}, 0, 0, -1, -1),
              1);
    graphs().spriteInfoTable[graphs().FindSprite(family, id)->index].graphHandle = image;
}

DrawJob DrawTargetTest::Job(double x, double y) const {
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
