// 2,000 rotated 48-pixel sprites from one sheet into a 1280 x 720 screen per
// frame, composed onto the back buffer and flipped. Reports the time per
// frame and the GPU draw calls per frame (they must stay far below the
// sprite count: the batch only breaks on state changes).
//
// BM_UprightSprites: a stage background's way of drawing, upright strips
// of a tall sheet magnified, filtered and overlapping (nearly two screens of
// pixels), into a cleared 1280 x 720 screen; the CPU writes
// them. Reports the time per frame (process CPU beside wall) with the
// rasteriser's upload of the picture.
//
// Run headless: SDL_VIDEODRIVER=offscreen ./build/bench/kit_sprites_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/kit_window.h"
#include "kit/graphics.h"
#include "kit/window.h"

namespace {

constexpr int kSprites = 2000;
constexpr int kCell = 48;
constexpr int kCells = 5;  // 5 x 5 cells on a 240 x 240 sheet

void BM_RotatedSprites(benchmark::State& state) {
    if (!bench_support::OpenKitWindow()) {
        state.SkipWithError("no kit window");
        return;
    }
    const int side = kCell * kCells;
    std::vector<uint8_t> px(static_cast<size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * side + x) * 4];
            double dx = x % kCell - 23.5, dy = y % kCell - 23.5;
            bool inside = dx * dx + dy * dy < 22.0 * 22.0;
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 200;
            p[3] = inside ? 255 : 0;
        }
    int sheet = kit::MakeImageFromRgba(side, side, px.data(), false);
    std::vector<int> cells;
    for (int i = 0; i < kCells * kCells; ++i)
        cells.push_back(kit::DeriveImage((i % kCells) * kCell, (i / kCells) * kCell, kCell, kCell, sheet));
    int screen = kit::MakeScreen(1280, 720, true);
    int probe = kit::DeriveImage(0, 0, 1, 1, screen);
    std::vector<uint8_t> pixel;
    int frame = 0;
    long long drawCalls = 0;
    for (auto _ : state) {
        kit::SetDrawScreen(screen);
        kit::ClearDrawScreen();
        kit::SetDrawMode(kit::kDrawModeBilinear);
        kit::SetDrawBlendMode(17, 255);
        for (int i = 0; i < kSprites; ++i) {
            float x = static_cast<float>((i * 37 + frame) % 1280);
            float y = static_cast<float>((i * 53) % 720);
            kit::DrawRotaImageF(x, y, 1.0, 0.01 * (i + frame), cells[i % cells.size()], true);
        }
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::ClearDrawScreen();
        kit::DrawImage(0, 0, screen, true);
        kit::ScreenFlip();
        drawCalls += kit::GetDrawCallCount();
        // Wait for the GPU so the time is the frame's real cost.
        kit::ReadBackRgba(probe, &pixel, nullptr, nullptr);
        ++frame;
    }
    state.counters["draw_calls_per_frame"] = benchmark::Counter(static_cast<double>(drawCalls) / frame);
    state.counters["sprites_per_frame"] = kSprites;
    kit::DeleteImage(screen);
    kit::DeleteImage(sheet);
}
BENCHMARK(BM_RotatedSprites)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A sheet of art rather than flat colour: every texel differs from its
// neighbours, with opaque bands and a translucent, ragged top edge.
int ArtSheet(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    uint32_t seed = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            const int band = y % 120;
            const int alpha = band < 8 ? static_cast<int>((seed >> 16) & 0xff) : 255;
            p[0] = static_cast<uint8_t>((x * 3 + (seed >> 20)) * alpha / 255 & 0xff);
            p[1] = static_cast<uint8_t>((y + (seed >> 24)) * alpha / 255 & 0xff);
            p[2] = static_cast<uint8_t>(((x ^ y) & 0xff) * alpha / 255);
            p[3] = static_cast<uint8_t>(alpha);
        }
    return kit::MakeImageFromRgba(w, h, px.data(), true);
}

void BM_UprightSprites(benchmark::State& state) {
    if (!bench_support::OpenKitWindow()) {
        state.SkipWithError("no kit window");
        return;
    }
    constexpr int kSheetW = 324, kSheetH = 1740;
    const int sheet = ArtSheet(kSheetW, kSheetH);
    // Strips 16 texels wide, and thin ones between them, as a background
    // cut into columns draws them.
    std::vector<int> strips;
    for (int x = 0; x + 16 <= kSheetW; x += 16) {
        strips.push_back(kit::DeriveImage(x, 0, 16, kSheetH, sheet));
        strips.push_back(kit::DeriveImage(x, 0, 1, kSheetH, sheet));
    }
    const int screen = kit::MakeScreen(1280, 720, true);
    const int probe = kit::DeriveImage(0, 0, 1, 1, screen);
    std::vector<uint8_t> pixel;
    int frame = 0;
    for (auto _ : state) {
        kit::SetDrawScreen(screen);
        kit::ClearDrawScreen();
        kit::SetDrawMode(kit::kDrawModeBilinear);
        kit::SetDrawBlendMode(17, 255);
        // Three layers: four times, twice and once the sheet's size, each
        // scrolled a little further every frame.
        const double scales[3] = {4.0, 2.0, 1.0};
        for (int layer = 0; layer < 3; ++layer) {
            const double scale = scales[layer];
            const int top = -static_cast<int>((frame * (layer + 1)) % 200) - 100 * layer;
            for (size_t i = 0; i < strips.size(); ++i) {
                const int x = static_cast<int>(i / 2) * static_cast<int>(17 * scale) +
                              (i % 2 ? static_cast<int>(16 * scale) : 0);
                if (x >= 1280) break;
                kit::DrawRotaImage3F(static_cast<float>(x), static_cast<float>(top), 0.0f, 0.0f, scale, scale,
                                     0.0, strips[i], true);
            }
        }
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::ReadBackRgba(probe, &pixel, nullptr, nullptr);
        ++frame;
    }
    for (int s : strips)
        kit::DeleteImage(s);
    kit::DeleteImage(probe);
    kit::DeleteImage(screen);
    kit::DeleteImage(sheet);
}
BENCHMARK(BM_UprightSprites)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
