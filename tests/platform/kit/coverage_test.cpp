// A screen's picture read back tile by tile: the colour of each one-colour
// tile, and a palette of every pixel's colour where the picture holds few
// colours, so a pass can look up the pixels of mixed tiles without
// fetching them.
#include <gtest/gtest.h>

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
