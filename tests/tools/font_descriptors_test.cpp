/*
 * Checks the font manifest reader and the descriptor text it feeds. Manifest text goes through
 * ParseManifestText into a Manifest, and ParseFontManifest turns that into a FontManifest whose
 * fonts each carry the face in force on their line. FontDescriptor then renders one font at a
 * chosen size. The tests cover the HD twin's file name and doubled size, face lines that change
 * partway down the list, and the line-numbered errors for malformed lines.
 */
#include "tools/asset_gen/font_descriptors.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/tools/manifest_fault.h"

namespace asset_gen {
namespace {

TEST(FontDescriptors, DescriptorNamesTheFaceAndTheHdTwinHasTwiceTheSize) {
    Manifest m;
    std::string error;
    // The font line gives size 14, thickness 3 and antialias 0 under face index 0, the values the
    // descriptor check below looks for.
    ASSERT_TRUE(ParseManifestText("fonts.txt", "face /fonts/x.ttc 0\nfont/[NAA]Simple14.dft 14 3 0\n", m, error));
    FontManifest fonts;
    ASSERT_TRUE(ParseFontManifest(m, fonts, error)) << error;
    ASSERT_EQ(fonts.fonts.size(), 1u);
    const FontSpec& f = fonts.fonts[0];
    // The HD twin's name inserts _HD just before the .dft extension and leaves the bracketed
    // prefix as it was.
    EXPECT_EQ(HdFontFile(f.file), "font/[NAA]Simple14_HD.dft");
    const std::string sd = FontDescriptor(f, f.size);
    EXPECT_NE(sd.find("\nface=/fonts/x.ttc\nindex=0\nsize=14\nthickness=3\nantialias=0\n"), std::string::npos) << sd;
    // The HD descriptor is made by passing twice the size, so 14 * 2 must appear as size=28.
    EXPECT_NE(FontDescriptor(f, f.size * 2).find("\nsize=28\n"), std::string::npos);
}

// Each face line names the face of the fonts below it; the first one stays
// the face of the pictures' labels.
TEST(FontDescriptors, AFaceLineServesTheFontsBelowIt) {
    Manifest m;
    std::string error;
    ASSERT_TRUE(ParseManifestText("fonts.txt",
                                  "face /fonts/x.ttc 0\nfont/en.dft 24 3 1\n"
                                  "face /fonts/x.ttc 5\nfont/jp.dft 24 3 1\nfont/debug.dft 8 3 0\n",
                                  m, error));
    FontManifest fonts;
    ASSERT_TRUE(ParseFontManifest(m, fonts, error)) << error;
    // The manifest-wide face and index stay those of the first face line (index 0), even though a
    // later line switches to index 5.
    EXPECT_EQ(fonts.face, "/fonts/x.ttc");
    EXPECT_EQ(fonts.faceIndex, 0);
    ASSERT_EQ(fonts.fonts.size(), 3u);
    EXPECT_NE(FontDescriptor(fonts.fonts[0], 24).find("\nindex=0\n"), std::string::npos);
    EXPECT_NE(FontDescriptor(fonts.fonts[1], 24).find("\nindex=5\n"), std::string::npos);
    // The debug font sits below the second face line, so it takes index 5 as well, not the first
    // face's 0.
    EXPECT_NE(FontDescriptor(fonts.fonts[2], 8).find("\nindex=5\n"), std::string::npos);
}

TEST(FontDescriptors, ManifestFaultsNameTheirLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"face /x.ttc\n", ":1: expected: face PATH INDEX"},
        {"font/a.dft 14 3 1\nface /x.ttc 0\n", ":1: a font before the first face line"},
        {"face /x.ttc 0\nfont/a.dft 14 3\n", ":2: expected: FILE"},
        {"face /x.ttc 0\nfont/a.dft 2 3 1\n", ":2: SIZE"},
        {"face /x.ttc 0\nfont/a.dft 14 10 1\n", ":2: SIZE"},
        {"face /x.ttc 0\nfont/a.dft 14 3 2\n", ":2: SIZE"},
        {"face /x.ttc 0\nfont/a.ttf 14 3 1\n", ":2: FILE must end in .dft"},
        {"face /x.ttc 0\nfont/a.dft 14 3 1\nfont/a.dft 16 3 1\n", ":3: FILE must end in .dft and be listed once"},
    };
    for (const auto& c : cases)
        ExpectManifestFault("fonts.txt", c.text, [](const Manifest& m, std::string& error) {
            FontManifest fonts;
            return ParseFontManifest(m, fonts, error);
        }, c.message);
}

}  // namespace
}  // namespace asset_gen
