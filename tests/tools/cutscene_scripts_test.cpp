/*
 * Tests the cutscene manifest parser and the script files it writes. ParseScenes runs the generic
 * manifest parse and then the scene parse, returning no scenes on any error. One test checks each
 * language's path and file format. Another feeds the written English script to the game's
 * CutsceneData reader and compares the resulting fields. The last checks that each manifest fault
 * gives its message.
 */
#include "tools/asset_gen/cutscene_scripts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scenes/cutscene_data.h"
#include "tests/support/log_capture.h"
#include "tests/tools/manifest_fault.h"

namespace asset_gen {
namespace {

std::vector<SceneScript> ParseScenes(const std::string& text, std::string& error) {
    Manifest m;
    std::vector<SceneScript> scenes;
    // Clearing on failure means a partial parse never reaches the checks; the caller reads error
    // instead.
    if (!ParseManifestText("cutscenes.txt", text, m, error) || !ParseSceneScriptManifest(m, scenes, error))
        scenes.clear();
    return scenes;
}

// Two scenes under one folder. The first has three events (appear, normal_line and finish), and
// normal_line carries a ruby, two text lines and a sound. The second scene holds only finish and
// is named by a literal code.
constexpr const char* kTwoScenes =
    "folder text/cutscenes\n"
    "scene scenario1-stage1-boss\n"
    "event appear@0:/chr/velna/normal;\n"
    "event normal_line@f2:/chr/tovia/normal;x-30y8;\n"
    "ruby \"on the beat\" \"はくにのって\"\n"
    "text \"Marching on the beat,\" \"拍に乗って、\"\n"
    "text \"one step a turn.\" \"一拍に一歩。\"\n"
    "sound voice-1\n"
    "event finish\n"
    "scene 0xbedb49cce335fe09\n"
    "event finish\n";

TEST(CutsceneScripts, EachLanguageGetsTheScriptFormatUnderItsFolder) {
    std::string error;
    const auto scenes = ParseScenes(kTwoScenes, error);
    ASSERT_EQ(scenes.size(), 2u) << error;
    EXPECT_EQ(SceneScriptPath(scenes[0], "english"), "text/cutscenes/scenario1-stage1-boss.english.txt");
    // A literal code name keeps its spelling, so the game stores the scene under the number.
    EXPECT_EQ(SceneScriptPath(scenes[1], "japanese"), "text/cutscenes/0xbedb49cce335fe09.japanese.txt");
    const std::string en = SceneScriptContents(scenes[0], "english");
    // The first line is a header comment, checked below to start with #. Event lines lose their
    // "event " prefix, ruby and sound lines get R and S tags, and text lines start with a tab.
    EXPECT_EQ(en.substr(en.find('\n') + 1),
              "appear@0:/chr/velna/normal;\n"
              "normal_line@f2:/chr/tovia/normal;x-30y8;\n"
              "R\ton the beat\n"
              "\tMarching on the beat,\n"
              "\tone step a turn.\n"
              "S\tvoice-1\n"
              "finish\n");
    EXPECT_EQ(en[0], '#');
    const std::string ja = SceneScriptContents(scenes[0], "japanese");
    // The Japanese file carries the second string of each ruby and text line and none of the
    // English strings.
    EXPECT_NE(ja.find("\nR\tはくにのって\n\t拍に乗って、\n\t一拍に一歩。\nS\tvoice-1\n"), std::string::npos) << ja;
    EXPECT_EQ(ja.find("Marching"), std::string::npos);
}

// What the tool writes is what the game's reader takes, line for line, with
// no error logged.
TEST(CutsceneScripts, TheGameReadsTheWrittenScriptWithoutComplaint) {
    std::string error;
    const auto scenes = ParseScenes(kTwoScenes, error);
    ASSERT_EQ(scenes.size(), 2u) << error;
    CutsceneData::Bundle bundle;
    bundle.fileLanguage = StrCode("english");
    LogCapture log;
    // The reader is fed the scene's id and script text directly, as though the written file had
    // been loaded.
    bundle.data_interpreter(scenes[0].id, SceneScriptContents(scenes[0], "english"));
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("/ERROR"), std::string::npos) << line;
    const auto* scene = static_cast<const CutsceneData::Cutscene*>(
        bundle.resources[StrCode("english")][StrCode("scenario1-stage1-boss")].data);
    ASSERT_NE(scene, nullptr);
    // Three events: the ruby, text and sound lines attach to normal_line rather than forming
    // events of their own.
    ASSERT_EQ(scene->events.size(), 3u);
    const CutsceneData::CutsceneEvent& talk = scene->events[1];
    EXPECT_EQ(talk.typeCode, StrCode("normal_line"));
    // Traced from the script: "@f2" gives placement 2 and flipped 1, "/chr/tovia/normal" becomes
    // the sprite code chr.tovia.normal, and "x-30y8" gives offsets -30 and 8.
    EXPECT_EQ(talk.placement, 2);
    EXPECT_EQ(talk.flipped, 1);
    EXPECT_EQ(talk.actorSprite, StrCode("chr.tovia.normal"));
    EXPECT_EQ(talk.offsetX, -30.0);
    EXPECT_EQ(talk.offsetY, 8.0);
    ASSERT_EQ(talk.lineCount, 2);
    EXPECT_EQ(talk.lines[0].text.source(), "Marching on the beat,");
    EXPECT_EQ(talk.lines[0].hasRuby, 1);
    EXPECT_EQ(talk.lines[0].ruby.source(), "on the beat");
    // A ruby line belongs only to the text line right after it, so the second text line has none.
    EXPECT_EQ(talk.lines[1].hasRuby, 0);
    EXPECT_EQ(talk.soundCode, StrCode("voice-1"));
}

TEST(CutsceneScripts, ManifestFaultsNameTheirLine) {
    // Each case pairs a manifest text with part of the error it must give: for example a dot in
    // the folder path, or a slash or dot in a scene id, is refused.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"scene a\n", "scene before the first folder line"},
        {"folder text/cut.scenes\n", "expected: folder PATH"},
        {"folder a\nfolder a\n", "named twice"},
        {"folder a\nscene a/b\n", "expected: scene ID"},
        {"folder a\nscene a.b\n", "expected: scene ID"},
        {"folder a\nscene s\nscene s\n", "listed twice"},
        // Two spellings of one literal code are one scene.
        {"folder a\nscene 0x00000000000000ab\nscene 0x00000000000000AB\n", "listed twice"},
        {"folder a\nevent finish\n", "event before the first scene line"},
        {"folder a\nscene s\nevent finish\nfolder b\nevent finish\n", "event before the first scene line"},
        {"folder a\nscene s\nevent \"#comment\"\n", "starts with its event type"},
        {"folder a\nscene s\nevent @2\n", "starts with its event type"},
        {"folder a\nscene s\ntext \"x\" \"y\"\n", "before the first event line"},
        {"folder a\nscene s\nevent nop\ntext \"x\"\n", "expected: text"},
        {"folder a\nscene s\nevent nop\ntext \"x\ty\" \"y\"\n", "no tab"},
        {"folder a\nscene s\nevent nop\ntext \"1\" \"1\"\ntext \"2\" \"2\"\ntext \"3\" \"3\"\ntext \"4\" \"4\"\n",
         "at most 3 text lines"},
        // The game refuses a ruby or sound line after the third text line too.
        {"folder a\nscene s\nevent nop\ntext \"1\" \"1\"\ntext \"2\" \"2\"\ntext \"3\" \"3\"\nsound s\n",
         "at most 3 text lines"},
        {"folder a\nscene s\nevent nop\nruby \"r\" \"r\"\nevent nop\n", "followed by the text line"},
        {"folder a\nscene s\nevent nop\nruby \"r\" \"r\"\n", "followed by the text line"},
        {"folder a\nscene s\nevent nop\nruby \"r\" \"r\"\nruby \"r\" \"r\"\n", "followed by the text line"},
        {"folder a\nscene s\nevent nop\nsound a\nsound b\n", "one sound line"},
        {"folder a\nscene s\nline x\n", "unknown line kind"},
    };
    // Each case goes through ExpectManifestFault, which runs the scene parser on the manifest and
    // checks that it fails with the case's message.
    for (const auto& c : cases)
        ExpectManifestFault("cutscenes.txt", c.text, [](const Manifest& m, std::string& error) {
            std::vector<SceneScript> scenes;
            return ParseSceneScriptManifest(m, scenes, error);
        }, c.message);
}

}  // namespace
}  // namespace asset_gen
