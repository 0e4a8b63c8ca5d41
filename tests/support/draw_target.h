#pragma once
// A draw target for whole-path drawing tests (queue, shoot into a named
// screen, read back): the plain box sprite (2 x 2 white) with an image of its
// own, a 1280 x 720 screen "target" that keeps work screens, and a field
// "exec" of four priorities.
#include <cstdint>
#include <vector>

#include "engine/media/draw_field.h"
#include "tests/support/fresh_graph_control.h"
#include "tests/support/kit_window.h"

class DrawTargetTest : public FreshGraphControl {
protected:
    static constexpr uint64_t kBox = GraphCtrl::family_PlainBox;

    void SetUp() override;
    void TearDown() override;

    int Target();
    // Priorities 0..3 of the field into "target".
    void Shoot();
    // Fills "target" and makes it the current screen.
    void Clear(uint8_t r = 0, uint8_t g = 0, uint8_t b = 0, uint8_t a = 0);
    test_support::Pixels Read() { return test_support::ReadBack(Target()); }
    // Columns x0..x1 of row y (rows y0..y1 of column x) whose alpha is above 0.
    std::vector<int> Row(int y, int x0, int x1);
    std::vector<int> Column(int x, int y0, int y1);
    // A sprite showing `image`, with the given cell and side margins.
    void Sprite(uint64_t family, uint64_t id, int cellW, int cellH, int left, int right, int image);
    // A plain white box job at (x, y), scale 1, blend 17 / 255.
    DrawJob Job(double x, double y) const;

    int boxImage_ = -1;
    DrawField field_;
};
