/*
 * Checks TextDrawParam's default field values, its chained setters, the anchor flags, and that
 * plain and compiled text exclude each other. Each setter returns the object so calls can chain,
 * and InitWithFonts returns every field to its default before setting the two fonts.
 */
#include "engine/base/text_draw_param.h"

#include <gtest/gtest.h>

#include "engine/base/compiled_text.h"

namespace {

TEST(TextDrawParam, DefaultsAndSetters) {
    TextDrawParam p;
    EXPECT_EQ(p.font, 0u);
    EXPECT_EQ(p.edgeFont, 0u);
    EXPECT_EQ(p.scaleX, 1.0);
    EXPECT_EQ(p.scaleY, 1.0);
    EXPECT_EQ(p.color, 0xFFFFFF);
    EXPECT_EQ(p.edgeColor, 0);
    EXPECT_EQ(p.blendMode, 17);
    EXPECT_EQ(p.blendValue, 255);
    EXPECT_EQ(p.lineSpacing, 0);
    EXPECT_EQ(p.characterSpacing, 0);

    // Init takes the font code and the position. Each setter returns the same object, so the whole
    // chain acts on p.
    p.Init(StrCode("talk-text"), 280, 625).SetSpacing(1, 0).SetColor(0x440000, 0xffffff).SetBlend(17, 128);
    EXPECT_EQ(p.font, StrCode("talk-text"));
    EXPECT_EQ(p.x, 280);
    EXPECT_EQ(p.y, 625);
    EXPECT_EQ(p.characterSpacing, 1);
    EXPECT_EQ(p.lineSpacing, 0);
    EXPECT_EQ(p.color, 0x440000);
    EXPECT_EQ(p.edgeColor, 0xffffff);
    EXPECT_EQ(p.blendValue, 128);
    p.SetSpacing(-2, 7);
    EXPECT_EQ(p.characterSpacing, -2);
    EXPECT_EQ(p.lineSpacing, 7);
}

TEST(TextDrawParam, CompiledAndPlainTextClearEachOther) {
    tt::textframe frame;
    TextDrawParam p;
    p.SetText("plain");
    p.SetCompiledText(&frame);
    // Setting either kind of text clears the other pointer, so at most one is set at a time.
    EXPECT_EQ(p.compiledText, &frame);
    EXPECT_EQ(p.text, nullptr);
    p.SetText("plain");
    EXPECT_EQ(p.compiledText, nullptr);
    EXPECT_STREQ(p.text, "plain");
}

TEST(TextDrawParam, AnchorByFlags) {
    const struct {
        int flags;
        double x, y;
    } cases[] = {{0x00, 0, 0}, {0x11, 0.5, 0.5}, {0x22, 1.0, 1.0}, {0x10, 0.5, 0}, {0x02, 0, 1.0}, {0x21, 1.0, 0.5}};
    for (const auto& c : cases) {
        TextDrawParam p;
        // The high nibble picks X and the low nibble Y, where 0 gives 0, 1 gives 0.5 and 2 gives
        // 1.0. So 0x21 anchors at the right edge and the vertical middle.
        p.SetAnchorByFlags(c.flags);
        EXPECT_EQ(p.anchorX, c.x) << c.flags;
        EXPECT_EQ(p.anchorY, c.y) << c.flags;
    }
}

TEST(TextDrawParam, InitWithFontsStartsAfresh) {
    TextDrawParam p;
    p.SetText("plain").SetColor(1, 2).SetBlend(1, 100).SetPosition(5, 6).SetScale(2.0);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 6);
    EXPECT_EQ(p.scaleX, 2.0);
    EXPECT_EQ(p.scaleY, 2.0);
    // Everything set above returns to its default, text included; only the two fonts differ.
    p.InitWithFonts(7, 8);
    EXPECT_EQ(p.font, 7u);
    EXPECT_EQ(p.edgeFont, 8u);
    EXPECT_EQ(p.color, 0xFFFFFF);
    EXPECT_EQ(p.blendMode, 17);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.scaleX, 1.0);
    EXPECT_EQ(p.text, nullptr);
}

}  // namespace
