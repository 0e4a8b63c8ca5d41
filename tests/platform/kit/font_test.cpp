#include "kit/font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit/src/font_data.h"
#include "tests/support/kit_log_capture.h"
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

TEST_F(FontTest, DefaultFontServesHandleMinusOne) {
    ASSERT_EQ(kit::SetDefaultFont("MS Gothic", 20), 0);  // not a face here: packaged face
    EXPECT_EQ(kit::GetFontSize(-1), 20);
    EXPECT_GT(kit::GetStringWidth("既定のフォント", -1), 0);
    EXPECT_EQ(kit::GetStringWidth("開", -1), 20);
    EXPECT_EQ(kit::SetDefaultFont(kit::detail::kPackagedFace, 16, 7), 0);
    EXPECT_EQ(kit::GetFontSize(-1), 16);
    EXPECT_EQ(kit::DeleteFont(-1), -1);
    EXPECT_EQ(kit::GetFontLineSpacing(12345), -1);
}

}  // namespace
