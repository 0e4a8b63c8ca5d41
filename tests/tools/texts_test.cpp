/*
 * Tests the text-manifest parser and the per-language text files it produces, then checks that the
 * manifests folder's texts.txt covers every unlock and achievement text the game asks for. Parse
 * runs the two parsing stages, the generic manifest reader and then the text-manifest parser, over
 * an inline string. SystemTexts reads the real texts.txt and picks out the text/misc/system file
 * for the coverage tests. Those tests walk the unlock registry and the achievement table, so an
 * unlock or achievement added without its texts makes them fail.
 */
#include "tools/asset_gen/texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/media/achievement_announcer.h"
#include "game/world/progress/unlock_registry.h"
#include "tests/tools/manifest_fault.h"

namespace asset_gen {
namespace {

std::vector<TextFile> Parse(const std::string& text, std::string& error) {
    Manifest m;
    std::vector<TextFile> files;
    // The second stage runs only if the first succeeds. Either failing empties the result, so a
    // caller sees size zero with `error` set.
    if (!ParseManifestText("texts.txt", text, m, error) || !ParseTextManifest(m, files, error)) files.clear();
    return files;
}

TEST(Texts, EachLanguageGetsItsOwnLinesInTheSystemTextFormat) {
    std::string error;
    const auto files = Parse(
        "file loading/text/loading\n"
        "0x03772dd8d32c8d4d \"Loading $1_d$ / $2_d$\" \"読み込み中 $1_d$ / $2_d$\"\n"
        "title_ok \"OK\" \"決定\"\n"
        "two_lines \"first\\nsecond\" \"一行目\\n二行目\"\n",
        error);
    ASSERT_EQ(files.size(), 1u) << error;
    EXPECT_EQ(files[0].path, "loading/text/loading");
    const std::string en = TextFileContents(files[0], "english");
    const std::string ja = TextFileContents(files[0], "japanese");
    // Each entry is its id, a comma and the backtick-quoted text on a line of its own. The literal
    // code name keeps its 0x spelling. Searching with the surrounding newlines makes the whole
    // line match, not a fragment of it.
    EXPECT_NE(en.find("\n0x03772dd8d32c8d4d,`Loading $1_d$ / $2_d$`\n"), std::string::npos) << en;
    EXPECT_NE(en.find("\ntitle_ok,`OK`\n"), std::string::npos);
    // The line break stays as backslash-n, which the text loader turns into one.
    EXPECT_NE(en.find("\ntwo_lines,`first\\nsecond`\n"), std::string::npos);
    EXPECT_NE(ja.find("\ntitle_ok,`決定`\n"), std::string::npos);
    // Japanese text must not leak into the English file.
    EXPECT_EQ(en.find("決定"), std::string::npos);
    // The file opens with a comment line, which is why every entry search above starts with a
    // newline.
    EXPECT_EQ(en[0], '#');
}

TEST(Texts, ManifestFaultsNameTheirLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"a \"x\" \"y\"\n", "before the first file line"},
        {"file text/misc/a.b\n", "expected: file PATH"},
        {"file text/misc/a\nfile text/misc/a\n", "named twice"},
        {"file f\na \"x\"\n", "expected: ID"},
        {"file f\na,b \"x\" \"y\"\n", "identifier holds no comma"},
        {"file f\n\"#a\" \"x\" \"y\"\n", "does not start with #"},
        {"file f\na \"x`\" \"y\"\n", "no backtick"},
        {"file f\na \"x\" \"y\"\na \"z\" \"w\"\n", "listed twice"},
        {"file f\na \"x\" \"y\n", "unclosed quote"},
    };
    // Each malformed text must make ParseTextManifest fail with the given message.
    for (const auto& c : cases)
        ExpectManifestFault("texts.txt", c.text, [](const Manifest& m, std::string& error) {
            std::vector<TextFile> files;
            return ParseTextManifest(m, files, error);
        }, c.message);
}

TEST(Texts, LiteralCodeNamesAreExactlySixteenHexDigits) {
    EXPECT_TRUE(IsLiteralCodeName("0x03772dd8d32c8d4d"));
    EXPECT_TRUE(IsLiteralCodeName("0xBF1FEB8A740A4CEF"));
    // Fifteen digits are rejected even though the value would fit; the literal form needs all
    // sixteen.
    EXPECT_FALSE(IsLiteralCodeName("0x3772dd8d32c8d4d"));
    EXPECT_FALSE(IsLiteralCodeName("0x03772dd8d32c8d4g"));
    EXPECT_FALSE(IsLiteralCodeName("title"));
    EXPECT_EQ(ParseCode("0x03772dd8d32c8d4d"), 0x03772dd8d32c8d4dull);
    // A name that is not a literal is hashed with StrCode instead.
    EXPECT_EQ(ParseCode("title"), StrCode("title"));
    // CodeName writes lowercase hex with the 0x prefix, here a form that IsLiteralCodeName accepts
    // and ParseCode reads back.
    EXPECT_EQ(CodeName(0xbf1feb8a740a4cefull), "0xbf1feb8a740a4cef");
}

// The game's system-text file of the manifest (kept in `files`); null when
// the manifest does not read.
const TextFile* SystemTexts(std::vector<TextFile>& files) {
    Manifest m;
    std::string error;
    // CM_MANIFEST_DIR is joined to the literal by the preprocessor, so it must be a string-literal
    // macro.
    if (!ReadManifest(CM_MANIFEST_DIR "/texts.txt", m, error) || !ParseTextManifest(m, files, error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    for (const TextFile& f : files)
        if (f.path == "text/misc/system") return &f;
    return nullptr;
}

TEST(Texts, EveryUnlockHasItsNoticeAndListTexts) {
    std::vector<TextFile> files;
    const TextFile* system = SystemTexts(files);
    ASSERT_NE(system, nullptr);
    // For each unlock id in registry order, four texts are looked up under the literal code name
    // of prefix plus id. A missing one is reported with its prefix and id.
    for (uint64_t id : UnlockRegistry::GetInstance().order) {
        for (const char* prefix : {"ULMSG--", "ULNAME--", "ULCOND--", "ULPREREQ--"}) {
            const std::string name = CodeName(PrependStrCode(prefix, id));
            bool found = false;
            // Ids are compared as strings here, so the manifest must spell these entries in the
            // exact 0x form CodeName produces.
            for (const TextEntry& e : system->entries) found = found || e.id == name;
            EXPECT_TRUE(found) << prefix << " " << CodeName(id);
        }
    }
}

TEST(Texts, ThePopupAndPromptTextsAreThere) {
    std::vector<TextFile> files;
    const TextFile* system = SystemTexts(files);
    ASSERT_NE(system, nullptr);
    auto has = [&](StringCode code) {
        for (const TextEntry& e : system->entries)
            if (ParseCode(e.id) == code) return true;
        return false;
    };
    for (const AchievementEntry& a : kAchievementTable)
        EXPECT_TRUE(has(PrependStrCode("ACHIEVEMENT_NAME_", StrCode(a.name)))) << a.name;
    EXPECT_TRUE(has(GameAchievementAnnouncer::kBannerText));
    EXPECT_TRUE(has(0x1d764ed6b7fc8caaull)) << "the unlock notice's prompt label";
}

}  // namespace
}  // namespace asset_gen
