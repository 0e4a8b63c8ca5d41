// The stage backgrounds on the real game binary under the GL ES renderer:
// scenario 1 stage 1's layers drift left between two screenshots, and
// scenario 2 stage 4's door scene starts black, its doors fading in while
// the stage's first STATE plays.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "kit/graphics.h"
#include "tests/support/game_binary_run.h"
#include "tests/support/kit_window.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::BinaryRun;
using test_support::LitPixelsIn;
using test_support::RunGame;

// One row of a screenshot as grey levels.
std::vector<int> GreyRow(const fs::path& png, int y) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (kit::ReadImageFile(png.c_str(), &w, &h, &rgba) != 0 || y >= h) return {};
    std::vector<int> row(w);
    for (int x = 0; x < w; ++x) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        row[x] = p[0] + p[1] + p[2];
    }
    return row;
}

// The shift s that best lays `later` over `earlier` (later[x] = earlier[x + s]
// over x0..x1), and the mean difference there and at no shift.
struct Shift {
    int best = 0;
    double bestDiff = 0.0;
    double unshiftedDiff = 0.0;
};

Shift BestShift(const std::vector<int>& earlier, const std::vector<int>& later, int x0, int x1, int range) {
    Shift out;
    out.bestDiff = std::numeric_limits<double>::max();
    for (int s = -range; s <= range; ++s) {
        double sum = 0.0;
        for (int x = x0; x <= x1; ++x) sum += std::abs(later[x] - earlier[x + s]);
        const double mean = sum / (x1 - x0 + 1);
        if (s == 0) out.unshiftedDiff = mean;
        if (mean < out.bestDiff) {
            out.bestDiff = mean;
            out.best = s;
        }
    }
    return out;
}

TEST(StageBackgroundRun, Scenario1Stage1LayersDriftLeft) {
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    const fs::path first = dir.path() / "first.png";
    const fs::path later = dir.path() / "later.png";
    // Past the start-up screens however long their loading takes here.
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 395,
                                  "330:" + first.string() + ",390:" + later.string(), "", "scenario=1,stage=1");
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;
    // A row above the field: the far hills, the haze and the pattern.
    for (int y : {90, 150}) {
        const std::vector<int> a = GreyRow(first, y);
        const std::vector<int> b = GreyRow(later, y);
        ASSERT_EQ(a.size(), 1280u);
        ASSERT_EQ(b.size(), 1280u);
        const Shift shift = BestShift(a, b, 200, 1000, 120);
        EXPECT_GT(shift.best, 0) << "row " << y << ": the layers moved left";
        EXPECT_LT(shift.bestDiff, shift.unshiftedDiff) << "row " << y;
    }
}

TEST(StageBackgroundRun, Scenario2Stage4StartsBlackAndItsDoorsFadeIn) {
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    const fs::path early = dir.path() / "early.png";
    const fs::path later = dir.path() / "later.png";
    // The doors show from the scene's 200th frame: the early picture comes
    // before it however late the stage starts, the later one well after.
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 485,
                                  "200:" + early.string() + ",480:" + later.string(), "", "scenario=2,stage=4");
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;
    // The top of the screen, above the field's rows: black, then door lines.
    // The progress bar with its icon and the now-playing banner are drawn
    // there too, so only the strips around them are counted.
    auto aroundTheHud = [](const fs::path& png) {
        return LitPixelsIn(png, 0, 0, 124, 150) + LitPixelsIn(png, 125, 96, 1279, 124) +
               LitPixelsIn(png, 1146, 0, 1279, 95) + LitPixelsIn(png, 125, 125, 939, 150);
    };
    EXPECT_EQ(aroundTheHud(early), 0);
    EXPECT_GT(aroundTheHud(later), 100);
}

}  // namespace
