#include "kit/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include <string>
#include <utility>
#include <vector>

#include "kit/graphics.h"
#include "platform/kit/src/font_data.h"
#include "tests/support/kit_log_capture.h"
#include "tests/support/kit_window.h"
#include "tests/support/temp_dir.h"

namespace {

class FontTest : public ::testing::Test {
protected:
    KitLogCapture log_;
    TempDir dir_;
};

TEST(FontData, DescriptorKeysDefaultsAndErrors) {
    struct Case {
        const char* text;
        bool ok;
        const char* face;
        int index, size, thickness;
        bool antialias;
    };
    const char* packaged = kit::detail::kPackagedFace;
    const Case cases[] = {
        {"size=24\n", true, packaged, 0, 24, 3, true},
        {"\xEF\xBB\xBF# comment\n\nface = fonts/pixel.ttf\r\nindex=2\nsize=12\nthickness=7\nantialias=0\n", true,
         "/data/asset/fonts/pixel.ttf", 2, 12, 7, false},
        {"face=/abs/face.ttc\nsize=9", true, "/abs/face.ttc", 0, 9, 3, true},
        {"face=x.ttf\n", false, "", 0, 0, 0, true},            // size is required
        {"size=0\n", false, "", 0, 0, 0, true},                // out of range
        {"size=12\nthickness=10\n", false, "", 0, 0, 0, true},
        {"size=12\nantialias=2\n", false, "", 0, 0, 0, true},
        {"size=12px\n", false, "", 0, 0, 0, true},
        {"size=12\ncolour=red\n", false, "", 0, 0, 0, true},   // unknown key
        {"size 12\n", false, "", 0, 0, 0, true},               // no '='
    };
    for (const Case& c : cases) {
        kit::detail::FontData d;
        ASSERT_EQ(kit::detail::ParseFontData(c.text, "/data/asset/menu.dft", &d), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(d.face, c.face) << c.text;
        EXPECT_EQ(d.index, c.index) << c.text;
        EXPECT_EQ(d.size, c.size) << c.text;
        EXPECT_EQ(d.thickness, c.thickness) << c.text;
        EXPECT_EQ(d.antialias, c.antialias) << c.text;
    }
}

TEST_F(FontTest, LoadsADescriptorAndMeasuresJapaneseSteadily) {
    dir_.Write("menu.dft", "size=24\nthickness=3\n");
    const int h = kit::LoadFontData((dir_.path() / "menu.dft").string().c_str(), 2);
    ASSERT_NE(h, -1);
    EXPECT_EQ(kit::GetFontSize(h), 24);
    EXPECT_EQ(kit::GetFontEdgeSize(h), 2);
    EXPECT_GT(kit::GetFontLineSpacing(h), 24);
    const char* line = "ステージ開始！ Ready?";
    const int width = kit::GetStringWidth(line, h);
    EXPECT_GT(width, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(kit::GetStringWidth(line, h), width);
    EXPECT_EQ(kit::GetStringWidth("開", h), 24);  // a CJK character is a full em wide
    // Spacing is added after each of the line's 14 characters.
    ASSERT_EQ(kit::SetFontSpacing(h, 3), 0);
    EXPECT_EQ(kit::GetFontSpacing(h), 3);
    EXPECT_EQ(kit::GetStringWidth(line, h), width + 3 * 14);
    EXPECT_EQ(kit::GetStringWidth(line, h, 3), 24 + 3);  // the first character's bytes only
    EXPECT_EQ(kit::GetStringWidth("", h), 0);
    EXPECT_EQ(kit::DeleteFont(h), 0);
    EXPECT_EQ(kit::GetStringWidth(line, h), -1);
    EXPECT_EQ(kit::DeleteFont(h), -1);
}

TEST_F(FontTest, MissingFaceOrFileIsRefusedWithALogLine) {
    dir_.Write("broken.dft", "face=nowhere.ttf\nsize=16\n");
    EXPECT_EQ(kit::LoadFontData((dir_.path() / "broken.dft").string().c_str(), 0), -1);
    EXPECT_TRUE(log_.Contains("nowhere.ttf"));
    log_.Clear();
    EXPECT_EQ(kit::LoadFontData((dir_.path() / "absent.dft").string().c_str(), 0), -1);
    EXPECT_TRUE(log_.Contains("absent.dft"));
    EXPECT_EQ(kit::LoadFontData(nullptr, 0), -1);
}

// While asynchronous loading is on, a font-data file is read and parsed on
// the kit's worker: the handle comes at once, the first use measures the font
// exactly as a plain load does (on the face already open), and a file that
// turns out unusable is told at that first use, its handle then unknown. A
// missing file is refused at once, as a plain load refuses it.
TEST_F(FontTest, AsyncLoadsParseAwayAndFailAtFirstUse) {
    dir_.Write("menu.dft", "size=24\nthickness=3\n");
    dir_.Write("noface.dft", "face=nowhere.ttf\nsize=16\n");
    dir_.Write("malformed.dft", "size=twelve\n");
    auto path = [&](const char* name) { return (dir_.path() / name).string(); };
    const int plain = kit::LoadFontData(path("menu.dft").c_str(), 2);
    ASSERT_NE(plain, -1);
    const int faces = kit::detail::OpenedFaceCount();
    log_.Clear();
    kit::SetAsyncLoad(true);
    const int parsed = kit::LoadFontData(path("menu.dft").c_str(), 2);
    const int dropped = kit::LoadFontData(path("menu.dft").c_str(), 0);
    const int noFace = kit::LoadFontData(path("noface.dft").c_str(), 0);
    const int malformed = kit::LoadFontData(path("malformed.dft").c_str(), 0);
    kit::SetAsyncLoad(false);
    for (int h : {parsed, dropped, noFace, malformed}) EXPECT_GT(h, 0);
    EXPECT_TRUE(log_.lines().empty()) << "failures are told at the first use";
    kit::SetAsyncLoad(true);
    EXPECT_EQ(kit::LoadFontData(path("absent.dft").c_str(), 0), -1);
    kit::SetAsyncLoad(false);
    EXPECT_TRUE(log_.Contains("absent.dft"));
    log_.Clear();

    EXPECT_EQ(kit::DeleteFont(dropped), 0) << "a font still parsing can go";
    EXPECT_EQ(kit::GetFontSize(dropped), -1);
    EXPECT_EQ(kit::GetFontSize(parsed), 24);
    EXPECT_EQ(kit::GetFontEdgeSize(parsed), 2);
    EXPECT_EQ(kit::GetFontLineSpacing(parsed), kit::GetFontLineSpacing(plain));
    const char* line = "ステージ開始！ Ready?";
    EXPECT_EQ(kit::GetStringWidth(line, parsed), kit::GetStringWidth(line, plain));
    EXPECT_EQ(kit::detail::OpenedFaceCount(), faces) << "the open face is shared, not opened again";
    EXPECT_TRUE(log_.lines().empty());

    for (const auto& [h, name] : {std::pair{noFace, "nowhere.ttf"}, std::pair{malformed, "malformed.dft"}}) {
        log_.Clear();
        EXPECT_EQ(kit::GetFontLineSpacing(h), -1) << name;
        EXPECT_TRUE(log_.Contains(name)) << name;
        EXPECT_EQ(kit::DeleteFont(h), -1) << name;
    }
    kit::DeleteFont(parsed);
    kit::DeleteFont(plain);
}

TEST_F(FontTest, DefaultFontServesHandleMinusOne) {
    ASSERT_EQ(kit::SetDefaultFont("MS Gothic", 20), 0);  // not a face here: packaged face
    EXPECT_EQ(kit::GetFontSize(-1), 20);
    EXPECT_GT(kit::GetStringWidth("既定のフォント", -1), 0);
    EXPECT_EQ(kit::GetStringWidth("開", -1), 20);
    EXPECT_EQ(kit::GetFontEdgeSize(-1), 0);
    EXPECT_EQ(kit::SetDefaultFont(kit::detail::kPackagedFace, 16, 7, kit::kFontTypeEdge | kit::kFontTypeAntialias), 0);
    EXPECT_EQ(kit::GetFontSize(-1), 16);
    EXPECT_EQ(kit::GetFontEdgeSize(-1), 1);
    EXPECT_EQ(kit::SetDefaultFont("MS Gothic", 16, -1, 0), 0);
    EXPECT_EQ(kit::GetFontEdgeSize(-1), 0);
    EXPECT_EQ(kit::DeleteFont(-1), -1);
    EXPECT_EQ(kit::GetFontLineSpacing(12345), -1);
}

}  // namespace

namespace {

struct Counts {
    int red = 0, blue = 0;
    int minX = 1 << 30, maxX = -1;  // of the red pixels
};

// Draws `text` red with a blue edge into a fresh screen and counts the
// pixels of each colour.
Counts DrawAndCount(int font, const char* text, int x, int y) {
    test_support::EnsureKitWindow();
    const int screen = kit::MakeScreen(160, 64, true);
    kit::SetDrawScreen(screen);
    kit::ClearDrawScreen();
    kit::SetDrawBlendMode(17, 255);
    EXPECT_EQ(kit::DrawString(x, y, text, 0xFF0000, font, 0x0000FF), 0);
    const test_support::Pixels px = test_support::ReadBack(screen);
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::DeleteImage(screen);
    Counts c;
    for (int py = 0; py < px.h; ++py)
        for (int pxx = 0; pxx < px.w; ++pxx) {
            const uint8_t* p = px.at(pxx, py);
            if (p[0] >= 250 && p[1] == 0 && p[2] <= 5 && p[3] >= 250) {
                ++c.red;
                c.minX = std::min(c.minX, pxx);
                c.maxX = std::max(c.maxX, pxx);
            }
            if (p[2] >= 250 && p[0] <= 5 && p[3] >= 250) ++c.blue;
        }
    return c;
}

TEST_F(FontTest, DrawnStringAppearsWhereItWasDrawn) {
    dir_.Write("plain.dft", "size=24\n");
    const int h = kit::LoadFontData((dir_.path() / "plain.dft").string().c_str(), 0);
    ASSERT_NE(h, -1);
    const Counts c = DrawAndCount(h, "■開始", 10, 10);
    EXPECT_GT(c.red, 24 * 12);
    EXPECT_EQ(c.blue, 0);  // no edge
    EXPECT_GE(c.minX, 10);
    EXPECT_LE(c.maxX, 10 + kit::GetStringWidth("■開始", h));
    kit::DeleteFont(h);
}

TEST_F(FontTest, EdgeIsDrawnFirstAroundTheCharacters) {
    dir_.Write("plain.dft", "size=24\n");
    const int plain = kit::LoadFontData((dir_.path() / "plain.dft").string().c_str(), 0);
    const int edged = kit::LoadFontData((dir_.path() / "plain.dft").string().c_str(), 2);
    const Counts p = DrawAndCount(plain, "■", 20, 20);
    const Counts e = DrawAndCount(edged, "■", 20, 20);
    EXPECT_GT(e.blue, 4 * 18);  // a ring around the square
    // The characters cover their edge: every fully red pixel of the plain
    // draw stays red (an edge drawn last would cover the square's border).
    EXPECT_GE(e.red, p.red);
    EXPECT_EQ(e.minX, p.minX);
    EXPECT_EQ(e.maxX, p.maxX);
    kit::DeleteFont(plain);
    kit::DeleteFont(edged);
}

TEST_F(FontTest, ScaledAndRotatedDraws) {
    dir_.Write("plain.dft", "size=16\n");
    const int h = kit::LoadFontData((dir_.path() / "plain.dft").string().c_str(), 0);
    test_support::EnsureKitWindow();
    const int screen = kit::MakeScreen(128, 128, true);
    kit::SetDrawScreen(screen);
    kit::SetDrawBlendMode(17, 255);
    auto redBox = [&](auto draw) {
        kit::ClearDrawScreen();
        draw();
        const test_support::Pixels px = test_support::ReadBack(screen);
        int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
        for (int y = 0; y < px.h; ++y)
            for (int x = 0; x < px.w; ++x)
                if (px.at(x, y)[0] >= 250 && px.at(x, y)[3] >= 250) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        return std::array<int, 4>{minX, minY, maxX - minX + 1, maxY - minY + 1};
    };
    const auto plain = redBox([&] { kit::DrawString(10, 10, "■", 0xFF0000, h); });
    const auto wide = redBox([&] { kit::DrawExtendString(10, 10, 3.0, 1.0, "■", 0xFF0000, h); });
    EXPECT_NEAR(wide[2], plain[2] * 3, 3);
    EXPECT_NEAR(wide[3], plain[3], 1);
    // A quarter turn about the string's top-left placed at (100, 10): the
    // wide square is now tall and lies left of the point.
    const auto turned = redBox([&] {
        kit::DrawRotaString(100, 10, 3.0, 1.0, 0.0, 0.0, 3.14159265358979 / 2, 0xFF0000, h, 0, "■");
    });
    EXPECT_NEAR(turned[3], wide[2], 3);
    EXPECT_NEAR(turned[2], wide[3], 3);
    EXPECT_LE(turned[0] + turned[2], 100);
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::DeleteImage(screen);
    kit::DeleteFont(h);
}

}  // namespace

namespace {

std::string Utf8(uint32_t cp) {
    std::string s;
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
    return s;
}

TEST_F(FontTest, GlyphsBeyondTheFirstAtlasPageStillDraw) {
    dir_.Write("big.dft", "size=40\n");
    const int h = kit::LoadFontData((dir_.path() / "big.dft").string().c_str(), 3);
    ASSERT_NE(h, -1);
    // 400 different characters with edges need several pages.
    std::string many;
    for (uint32_t cp = 0x4E00; cp < 0x4E00 + 400; ++cp) many += Utf8(cp);
    test_support::EnsureKitWindow();
    const int screen = kit::MakeScreen(64, 64, true);
    kit::SetDrawScreen(screen);
    kit::DrawString(-100000, 0, many.c_str(), 0xFFFFFF, h);
    kit::ClearDrawScreen();
    kit::SetDrawBlendMode(17, 255);
    kit::DrawString(4, 0, Utf8(0x4E00 + 399).c_str(), 0x00FF00, h, 0xFF0000);
    const test_support::Pixels px = test_support::ReadBack(screen);
    int green = 0, red = 0;
    for (int y = 0; y < px.h; ++y)
        for (int x = 0; x < px.w; ++x) {
            green += px.at(x, y)[1] >= 250 && px.at(x, y)[0] <= 5 ? 1 : 0;
            red += px.at(x, y)[0] >= 250 && px.at(x, y)[1] <= 5 ? 1 : 0;
        }
    EXPECT_GT(green, 40);
    EXPECT_GT(red, 40);
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::DeleteImage(screen);
    kit::DeleteFont(h);
}

// A glyph page is a coverage image: one byte a texel in the kit's memory
// count (a quarter of an RGBA page), made at the first draw, and only as tall
// as its shelves need (a power of two).
TEST_F(FontTest, GlyphPagesCountOneByteATexel) {
    dir_.Write("small.dft", "size=16\n");
    const int h = kit::LoadFontData((dir_.path() / "small.dft").string().c_str(), 0);
    ASSERT_NE(h, -1);
    test_support::EnsureKitWindow();
    const int screen = kit::MakeScreen(64, 32, true);
    kit::SetDrawScreen(screen);
    const kit::ImageMemory before = kit::GetImageMemory();
    kit::DrawString(0, 0, "Ag開", 0xFFFFFF, h);
    const kit::ImageMemory after = kit::GetImageMemory();
    // A 16-pixel font's page is the narrowest, 512 texels wide (room for at
    // least 64 of its largest pictures in a square); one shelf of three
    // glyphs, about 24 rows with its gutters, takes 32 rows.
    EXPECT_EQ(after.images - before.images, 1);
    EXPECT_EQ(after.imageBytes - before.imageBytes, 512 * 32);
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::DeleteImage(screen);
    kit::DeleteFont(h);
    EXPECT_EQ(kit::GetImageMemory().imageBytes, before.imageBytes) << "the page goes with its font";
}

}  // namespace

namespace {

// What a font gives for a fixed set of texts: widths, line spacing and the
// exact pixels of a drawn line with an edge colour.
struct FontPrint {
    std::vector<int> widths;
    int lineSpacing = 0;
    std::vector<uint8_t> pixels;
    bool operator==(const FontPrint&) const = default;
};

FontPrint PrintOf(int font) {
    FontPrint p;
    for (const char* text : {"Ready?", "ステージ開始！", "gjpqy 0123", "漢字かなカナ"})
        p.widths.push_back(kit::GetStringWidth(text, font));
    p.lineSpacing = kit::GetFontLineSpacing(font);
    test_support::EnsureKitWindow();
    const int screen = kit::MakeScreen(200, 80, true);
    kit::SetDrawScreen(screen);
    kit::ClearDrawScreen();
    kit::SetDrawBlendMode(17, 255);
    kit::DrawString(3, 5, "開始 Ag!", 0xFFCC00, font, 0x2040FF);
    p.pixels = test_support::ReadBack(screen).rgba;
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::DeleteImage(screen);
    return p;
}

// Fonts of one face file at different sizes, weights, hinting and edges
// share one opened face; each must still measure and draw exactly as it does
// when it is the only font asking the face anything.
TEST_F(FontTest, FontsOfOneFaceShareItAndDrawAsIfAlone) {
    struct Case {
        const char* descriptor;
        int edge;
    };
    const Case cases[] = {
        {"size=24\n", 0},
        {"size=24\n", 2},                 // the same size with an outline
        {"size=12\nthickness=7\n", 0},    // bold
        {"size=48\nantialias=0\n", 1},    // monochrome hinting, edged
        {"size=17\nthickness=6\n", 3},
    };
    // Each font alone: its own link to the face file makes it a face of its
    // own, opened for that font only.
    std::vector<FontPrint> alone;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string link = "alone" + std::to_string(i) + ".ttc";
        std::filesystem::create_symlink(kit::detail::kPackagedFace, dir_.path() / link);
        dir_.Write("alone.dft", "face=" + link + "\n" + cases[i].descriptor);
        const int h = kit::LoadFontData((dir_.path() / "alone.dft").string().c_str(), cases[i].edge);
        ASSERT_NE(h, -1) << cases[i].descriptor;
        alone.push_back(PrintOf(h));
        kit::DeleteFont(h);
    }
    const int facesBefore = kit::detail::OpenedFaceCount();
    std::vector<int> handles;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "f" + std::to_string(i) + ".dft";
        dir_.Write(name, cases[i].descriptor);
        handles.push_back(kit::LoadFontData((dir_.path() / name).string().c_str(), cases[i].edge));
        ASSERT_NE(handles.back(), -1);
    }
    EXPECT_LE(kit::detail::OpenedFaceCount(), facesBefore + 1);
    // Taken in reverse and then again, so every font follows another's use.
    for (int round = 0; round < 2; ++round)
        for (size_t i = std::size(cases); i-- > 0;)
            EXPECT_EQ(PrintOf(handles[i]), alone[i]) << cases[i].descriptor << " edge " << cases[i].edge;
    for (int h : handles) kit::DeleteFont(h);
}

}  // namespace
