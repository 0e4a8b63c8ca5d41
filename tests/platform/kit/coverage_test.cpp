// A screen's picture read back tile by tile: the colour of each one-colour
// tile, and a palette of every pixel's colour where the picture holds few
// colours, so a pass can look up the pixels of mixed tiles without
// fetching them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/kit/src/coverage.h"

namespace {

using kit::detail::PixelRect;
using kit::detail::TileColours;

// A picture of w x h colours (as 32-bit words), read back into the tile
// colours in bands of `bandRows` rows, as a screen's read-back is.
struct Picture {
    int w, h;
    std::vector<uint32_t> px;
    uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    TileColours Read(int bandRows) const {
        TileColours colours;
        colours.Reset(w, h);
        std::vector<uint8_t> rgba;
        for (int y = 0; y < h; y += bandRows) {
            const int rows = std::min(bandRows, h - y);
            rgba.resize(static_cast<size_t>(w) * rows * 4);
            std::memcpy(rgba.data(), &px[static_cast<size_t>(y) * w], rgba.size());
            colours.ReadRows(y, rows, rgba.data());
        }
        return colours;
    }
};

// 40 x 21 pixels (the last tile column 8 pixels wide, the last tile row 5
// high): one colour over most tiles, columns of two colours in the tile at
// (16, 0), rows fading over the last tile row, one odd pixel at (39, 20).
Picture FewColours() {
    Picture p{40, 21, std::vector<uint32_t>(40 * 21, 0xff102030u)};
    for (int y = 0; y < 16; ++y) {
        for (int x = 16; x < 32; ++x)
            p.px[static_cast<size_t>(y) * 40 + x] = x % 2 ? 0x80402010u : 0u;
    }
    for (int y = 16; y < 21; ++y) {
        for (int x = 0; x < 40; ++x)
            p.px[static_cast<size_t>(y) * 40 + x] = 0x40000000u + static_cast<uint32_t>(y);
    }
    p.px.back() = 0xffffffffu;
    return p;
}

TEST(TileColours, NameEveryPixelsColourThroughThePalette) {
    const Picture p = FewColours();
    const TileColours colours = p.Read(16);
    ASSERT_TRUE(colours.HasPalette());
    EXPECT_EQ(colours.PaletteSize(), 1 + 2 + 5 + 1);
    // Every run of every row, from every start, through one-colour and
    // mixed tiles and the short last column.
    std::vector<uint8_t> indices(40);
    for (int y = 0; y < p.h; ++y) {
        for (int x = 0; x < p.w; ++x) {
            const int n = p.w - x;
            ASSERT_TRUE(colours.RowIndices(x, y, n, indices.data())) << x << "," << y;
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(colours.PaletteColour(indices[i]), p.At(x + i, y)) << "pixel " << x + i << "," << y;
        }
    }
    uint32_t one = 0;
    EXPECT_TRUE(colours.ColourOf(PixelRect{0, 0, 16, 16}, &one));
    EXPECT_EQ(one, 0xff102030u);
    EXPECT_FALSE(colours.ColourOf(PixelRect{0, 0, 17, 16}, &one));
}

TEST(TileColours, ReadInBandsOfOneTileRowOrOfAllRowsAlike) {
    const Picture p = FewColours();
    const TileColours byTileRow = p.Read(16), whole = p.Read(p.h);
    std::vector<uint8_t> a(40), b(40);
    for (int y = 0; y < p.h; ++y) {
        ASSERT_TRUE(byTileRow.RowIndices(0, y, p.w, a.data()));
        ASSERT_TRUE(whole.RowIndices(0, y, p.w, b.data()));
        for (int x = 0; x < p.w; ++x)
            EXPECT_EQ(byTileRow.PaletteColour(a[x]), whole.PaletteColour(b[x]));
    }
}

TEST(TileColours, KeepNoPaletteForManyColoursOrRunsOutsideThePicture) {
    const Picture few = FewColours();
    const TileColours colours = few.Read(16);
    std::vector<uint8_t> indices(48);
    EXPECT_FALSE(colours.RowIndices(1, 0, 40, indices.data()));
    EXPECT_FALSE(colours.RowIndices(0, 21, 4, indices.data()));
    EXPECT_FALSE(colours.RowIndices(-1, 0, 4, indices.data()));

    // One more colour than a palette holds, in a mixed tile.
    Picture many{32, 32, std::vector<uint32_t>(32 * 32, 7u)};
    for (int i = 0; i <= TileColours::kMostPaletteColours; ++i)
        many.px[static_cast<size_t>(i)] = 1000u + i;
    const TileColours overflowing = many.Read(16);
    EXPECT_FALSE(overflowing.HasPalette());
    EXPECT_FALSE(overflowing.RowIndices(0, 0, 4, indices.data()));
    // The one-colour tiles are still known.
    uint32_t one = 0;
    EXPECT_TRUE(overflowing.ColourOf(PixelRect{16, 16, 32, 32}, &one));
    EXPECT_EQ(one, 7u);
}

}  // namespace

// Triangles of every size, inside one tile row's band and across several,
// partly off the picture: every tile holding a pixel whose centre lies
// inside the triangle is marked, and no tile away from the triangle's
// bounds (a pixel and a half to spare) is.
TEST(Coverage, MarkEveryTileATriangleTouchesAndNoneAwayFromIt) {
    using kit::detail::Coverage;
    using kit::detail::kCoverTile;
    using kit::detail::Vertex;
    constexpr int kW = 200, kH = 100;
    uint32_t seed = 12345u;
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    auto inside = [](const Vertex& a, const Vertex& b, const Vertex& c, double px, double py) {
        auto side = [&](const Vertex& p, const Vertex& q) {
            return (static_cast<double>(q.x) - p.x) * (py - p.y) -
                   (static_cast<double>(q.y) - p.y) * (px - p.x);
        };
        const double d0 = side(a, b), d1 = side(b, c), d2 = side(c, a);
        return (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
    };
    const float sizes[] = {3.0f, 9.0f, 30.0f, 120.0f};
    for (int i = 0; i < 600; ++i) {
        const float size = sizes[i % 4];
        const float cx = next(-20.0f, kW + 20.0f), cy = next(-20.0f, kH + 20.0f);
        Vertex v[3] = {};
        for (Vertex& p : v) {
            p.x = cx + next(-size, size);
            p.y = cy + next(-size, size);
        }
        Coverage coverage;
        coverage.Reset(kW, kH);
        coverage.MarkTriangle(v[0], v[1], v[2]);
        const double xmin = std::min({v[0].x, v[1].x, v[2].x}), xmax = std::max({v[0].x, v[1].x, v[2].x});
        const double ymin = std::min({v[0].y, v[1].y, v[2].y}), ymax = std::max({v[0].y, v[1].y, v[2].y});
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const bool marked = coverage.TileMarked(x / kCoverTile, y / kCoverTile);
                if (inside(v[0], v[1], v[2], x + 0.5, y + 0.5))
                    ASSERT_TRUE(marked) << "triangle " << i << ", pixel (" << x << ", " << y << ")";
            }
        }
        for (int row = 0; row < coverage.Rows(); ++row) {
            for (int col = 0; col < coverage.Cols(); ++col) {
                if (!coverage.TileMarked(col, row)) continue;
                const bool nearBounds =
                    col * kCoverTile <= xmax + 1.5 && (col + 1) * kCoverTile >= xmin - 1.5 &&
                    row * kCoverTile <= ymax + 1.5 && (row + 1) * kCoverTile >= ymin - 1.5;
                ASSERT_TRUE(nearBounds) << "triangle " << i << ", tile (" << col << ", " << row << ")";
            }
        }
    }
}
