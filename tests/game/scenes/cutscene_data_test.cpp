// The cut-scene script reader: headers, body lines, refusals, and how scenes
// are stored and handed out.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/scenes/cutscene_data.h"
#include "game/scenes/talk_player.h"
#include "game/stages/scenario1/sc1_stage1_script.h"
#include "game/stages/scenario1/sc1_stage2_script.h"
#include "game/stages/scenario1/sc1_stage3_script.h"
#include "game/stages/scenario1/sc1_stage4_script.h"
#include "game/stages/scenario2/sc2_stage1_script.h"
#include "game/stages/scenario2/sc2_stage2_script.h"
#include "game/stages/scenario2/sc2_stage3_script.h"
#include "game/stages/scenario2/sc2_stage4_script.h"
#include "tests/support/log_capture.h"
#include "tests/support/looks_fixture.h"

namespace {

using CutsceneData::Bundle;
using CutsceneData::Cutscene;
using CutsceneData::CutsceneEvent;

// Language key that Read stores under and Stored searches. The two must agree, or Stored returns
// nullptr for a scene that was read.
constexpr StringCode kEnglish = StrCode("english");
// Type code the shared fallback event is given whenever a scene is asked for an index past its
// last event.
constexpr StringCode kSceneEnd = 0xa85534760d531cfdull;

// Drives the Bundle singleton's reader straight on script text, with no files on disk. The log
// capture collects the reader's Info and ERROR lines for the checks.
class CutsceneReaderTest : public LooksFixture {
protected:
    // Reads the script as an English file named `id`; the stored scene.
    const Cutscene* Read(const std::string& script, const std::string& id = "test-scene") {
        Bundle& bundle = Bundle::GetInstance();
        // The reader files the scene under fileLanguage, so it is set before the read. It is put
        // back to 0 afterwards so later loads do not inherit English.
        bundle.fileLanguage = kEnglish;
        bundle.data_interpreter(id, script);
        bundle.fileLanguage = 0;
        // The scene is looked up by CodeOfAssetName(id), the same rule the identifier test pins
        // down.
        return Stored(CodeOfAssetName(id));
    }
    // Returns nullptr when nothing is stored under the code, so tests can ASSERT on it instead of
    // dereferencing a bad map entry.
    static const Cutscene* Stored(StringCode code) {
        auto& map = Bundle::GetInstance().resources[kEnglish];
        auto it = map.find(code);
        return it == map.end() ? nullptr : static_cast<const Cutscene*>(it->second.data);
    }
    LogCapture log;
};

// One header line and the event fields it must give. x and y are doubles because they are compared
// against the event's offsetX and offsetY.
struct HeaderCase {
    const char* header;
    int placement;
    bool flipped;
    StringCode actor;
    double x, y;
    const char* logged;  // an Info line the header must give
};

// Headers read as type@[f]placement:sprite;xNyN; and any part may be missing. "nop" has no @, so
// placement stays 0 and the missing placement is logged. The f in "f2" sets flipped. A sprite
// starting with a slash becomes a dotted name before hashing, while "ab/cd" is hashed as written.
// In "q x40zzy-5" the stray characters around the numbers still give 40 and -5.
TEST_F(CutsceneReaderTest, HeadersFillTheEventFieldsTheyGive) {
    const HeaderCase cases[] = {
        {"nop", 0, false, 0, 0, 0, "placement number not found @ following line(1):"},
        {"joyful_line@4", 4, false, 0, 0, 0, "sprite info not found @ following line(1):"},
        {"focus@f2:/chr/hero/smile;x30y-8;", 2, true, StrCode("chr.hero.smile"), 30, -8,
         "actor sprite `/chr/hero/smile` -- converted to `chr.hero.smile`"},
        {"raise@5:ab/cd", 5, false, StrCode("ab/cd"), 0, 0, "sprite offset info not found @ following line(1):"},
        {"change@1:hero;q x40zzy-5", 1, false, StrCode("hero"), 40, -5, "event type = `change`"},
    };
    // Every case reads under the default id, so each read replaces the previous case's scene.
    // Clearing the log keeps the previous case's lines out of this case's checks.
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.header);
        log.Clear();
        const Cutscene* scene = Read(c.header);
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->events.size(), 1u);
        const CutsceneEvent& e = scene->events[0];
        EXPECT_EQ(e.placement, c.placement);
        // flipped is stored as a number, so it is turned into a bool before comparing.
        EXPECT_EQ(e.flipped != 0, c.flipped);
        EXPECT_EQ(e.actorSprite, c.actor);
        EXPECT_EQ(e.offsetX, c.x);
        EXPECT_EQ(e.offsetY, c.y);
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_FALSE(log.Contains("[ERROR]")) << "a well-formed header is no error";
    }
}

TEST_F(CutsceneReaderTest, MalformedHeadersAreLoggedAndDropped) {
    // Each case breaks one part of the header: an empty, lone-f, non-digit or overflowing
    // placement, an empty sprite, a missing x or y number, or an overflowing y.
    for (const char* header : {"appear@:a;", "appear@f:a;", "appear@x:a;", "appear@99999999999:a;", "appear@1:;x0y0;",
                               "appear@1:a;xy1;", "appear@1:a;x1y;", "appear@1:a;x1y99999999999;"}) {
        SCOPED_TRACE(header);
        log.Clear();
        const Cutscene* scene = Read(std::string("nop\n") + header + "\n\tstray\n");
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->events.size(), 1u) << "only the nop before it stays";
        EXPECT_GE(log.Count("following line(2):"), 1);
        EXPECT_TRUE(log.Contains(header));
        EXPECT_TRUE(log.Contains("event isn't specified yet @ following line(3):"));
    }
}

TEST_F(CutsceneReaderTest, BodyLinesFillTheOpenEvent) {
    // Walks every body-line rule in one script. A text line before any header is logged and
    // ignored, # lines are skipped and a trailing CR is cut. R sets the ruby of the text line that
    // follows it, S sets the event's sound, and the blank line before wait_key is skipped yet
    // still counted.
    const Cutscene* scene = Read(
        "\tbefore any header\n"
        "# a comment\n"
        "normal_line@0\r\n"
        "R\tfirst reading\r\n"
        "\tone\r\n"
        "S\tvoice-1\n"
        "\ttwo\n"
        "\tthree\n"
        "\tfour\n"
        "R\tlate ruby\n"
        "S\tlate sound\n"
        "\n"
        "wait_key\n");
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->events.size(), 2u);
    const CutsceneEvent& e = scene->events[0];
    // After three text lines the event is full. "four", the late R and the late S are each
    // refused, which gives the three refusal messages below and leaves voice-1 as the sound.
    EXPECT_EQ(e.lineCount, 3);
    EXPECT_EQ(e.lines[0].text.source(), "one") << "CR removed";
    EXPECT_EQ(e.lines[0].hasRuby, 1) << "a ruby before the first line annotates line 1";
    EXPECT_EQ(e.lines[0].ruby.source(), "first reading");
    EXPECT_EQ(e.lines[2].text.source(), "three");
    EXPECT_EQ(e.soundCode, StrCode("voice-1"));
    EXPECT_TRUE(log.Contains("event isn't specified yet @ following line(1):"));
    EXPECT_TRUE(log.Contains("before any header"));
    EXPECT_EQ(log.Count("cannot create a line with more than 3 lines @ following line("), 3);
    // The 13 counts every input line, the comment and the blank line included.
    EXPECT_TRUE(log.Contains("data end. lines = 13"));
    EXPECT_EQ(scene->events[1].typeCode, StrCode("wait_key"));
}

TEST_F(CutsceneReaderTest, CrlfReadsLikeLf) {
    const std::string lf = "appear@f1:/a/b;x0y0;\nnormal_line@1:a.b;x-10y20;\n\thello\n";
    std::string crlf;
    // Builds the CRLF copy by replacing each LF with CR LF. The two reads use different ids so
    // both scenes stay stored for the comparison.
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const Cutscene* a = Read(lf, "lf");
    const Cutscene* b = Read(crlf, "crlf");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->events.size(), b->events.size());
    for (size_t i = 0; i < a->events.size(); ++i) {
        EXPECT_EQ(a->events[i].typeCode, b->events[i].typeCode);
        EXPECT_EQ(a->events[i].actorSprite, b->events[i].actorSprite);
        EXPECT_EQ(a->events[i].offsetX, b->events[i].offsetX);
        EXPECT_EQ(a->events[i].offsetY, b->events[i].offsetY);
        ASSERT_EQ(a->events[i].lineCount, b->events[i].lineCount);
        // Lines are only compared up to lineCount.
        for (int l = 0; l < a->events[i].lineCount; ++l)
            EXPECT_EQ(a->events[i].lines[l].text.source(), b->events[i].lines[l].text.source());
    }
}

// Every scene stays loaded from start-up on: an event holds the lines it
// was given and no more, and a ruby left without a line after it is dropped.
TEST_F(CutsceneReaderTest, EventsHoldOnlyTheirOwnLines) {
    // Three events: an appear with no body, a normal_line with two lines where the first R
    // annotates "second", and an R left dangling before wait_key.
    const Cutscene* scene = Read(
        "appear@f1:/a/b;x0y0;\n"
        "normal_line@1:a.b;x0y0;\n"
        "\tfirst\n"
        "R\tover second\n"
        "\tsecond\n"
        "R\tover nothing\n"
        "wait_key\n");
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->events.size(), 3u);
    EXPECT_TRUE(scene->events[0].lines.empty());
    const CutsceneEvent& talk = scene->events[1];
    EXPECT_EQ(talk.lineCount, 2);
    // lines is exactly as long as lineCount, not padded out to three.
    ASSERT_EQ(talk.lines.size(), 2u);
    EXPECT_EQ(talk.lines[0].hasRuby, 0);
    EXPECT_EQ(talk.lines[1].text.source(), "second");
    EXPECT_EQ(talk.lines[1].ruby.source(), "over second");
    EXPECT_TRUE(scene->events[2].lines.empty()) << "the next event starts without the dropped ruby";
}

TEST_F(CutsceneReaderTest, CommentOnlyFileStoresAnEmptyScene) {
    // A file with no headers still stores a scene, so callers get an empty event list rather than
    // nullptr.
    const Cutscene* scene = Read("# nothing\n\n# here\n");
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->events.empty());
}

TEST_F(CutsceneReaderTest, ALaterFileReplacesTheScene) {
    Read("nop\nnop\n");
    const Cutscene* second = Read("signal\n");
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->events.size(), 1u);
    // Both reads use the same id, and the code now holds only the later scene.
    EXPECT_EQ(Stored(StrCode("test-scene")), second);
}

TEST_F(CutsceneReaderTest, IdentifiersFollowTheLiteralCodeRule) {
    struct {
        const char* id;
        StringCode code;
    } cases[] = {
        {"0x33d8483a117e7424", 0x33D8483A117E7424ull},
        {"0x33d8483a117e742", StrCode("0x33d8483a117e742")},
        {"0x33d8483a117e74240", StrCode("0x33d8483a117e74240")},
        {"scenario1-stage1-boss", StrCode("scenario1-stage1-boss")},
    };
    // Exactly sixteen hex digits after 0x are taken as the code itself. Fifteen or seventeen
    // digits, like any other name, are hashed with StrCode.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Read("nop\n", c.id);
        EXPECT_NE(Stored(c.code), nullptr);
    }
}

TEST_F(CutsceneReaderTest, PastTheEndComesAFreshSceneEnd) {
    const Cutscene* scene = Read("nop\n");
    ASSERT_NE(scene, nullptr);
    // An index inside the scene gives a reference to that very event.
    EXPECT_EQ(&CutsceneData::currentCutsceneEvent(*scene, 0), &scene->events[0]);
    // The fallback is dirtied first, so the next call must be seen resetting it.
    CutsceneEvent& fallback = Bundle::GetInstance().defaultEvent;
    fallback.placement = 4;
    fallback.actorSprite = 7;
    fallback.lineCount = 2;
    // Past the end the call hands out the bundle's shared defaultEvent. It is rewritten on each
    // such call to the scene-end type with its other checked fields zeroed, and even ~0ull lands
    // there.
    const CutsceneEvent& e = CutsceneData::currentCutsceneEvent(*scene, 1);
    EXPECT_EQ(&e, &fallback);
    EXPECT_EQ(e.typeCode, kSceneEnd);
    EXPECT_EQ(e.placement, 0);
    EXPECT_EQ(e.actorSprite, 0u);
    EXPECT_EQ(e.lineCount, 0);
    EXPECT_EQ(&CutsceneData::currentCutsceneEvent(*scene, ~0ull), &fallback);
}

// The scene scripts the asset tool ships: every scene a stage starts, in both
// languages, read without an error; a pre-boss scene cues its boss with a
// `signal` before it finishes, and the demo scene holds every event type.
TEST_F(CutsceneReaderTest, TheShippedScenesCoverEveryTalkAStageStarts) {
    // Loads the whole shipped cutscene tree; a negative result means the load failed.
    Bundle& bundle = Bundle::GetInstance();
    ASSERT_GE(bundle.LoadRootDirectory(CM_ASSET_DIR "/text/cutscenes"), 0);
    // Any log line marked /ERROR fails the test and is printed.
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("/ERROR"), std::string::npos) << line;
    const StringCode finish = StrCode("finish");
    const StringCode signal = StrCode("signal");
    const struct {
        StringCode id;
        bool cuesBoss;
    } scenes[] = {
        {kSc1Stage1PreBossTalk, true},  {kSc1Stage1PostBossTalk, false}, {kSc1Stage2PreBossTalk, true},
        {kSc1Stage2PostBossTalk, false}, {kSc1Stage3PreBossTalk, true},  {kSc1Stage3PostBossTalk, false},
        {kSc1Stage4PreBossTalk, true},  {kSc2Stage1PreBossTalk, true},  {kSc2Stage1PostBossTalk, false},
        {kSc2Stage1PostBossTalkNoHit, false}, {kSc2Stage2PreBossTalk, true}, {kSc2Stage2PostBossTalk, false},
        {kSc2Stage3PreBossTalk, true},  {kSc2Stage3PostBossTalk, false}, {kSc2Stage4PreBossTalk, true},
        {TalkPlayer::kMissingSceneId, false},
    };
    // Each listed scene must exist in both languages and end with finish. It must hold exactly one
    // signal if it comes before a boss and none otherwise, and the missing-scene id is checked the
    // same way.
    for (const auto& c : scenes) {
        for (StringCode language : {kEnglish, StrCode("japanese")}) {
            SCOPED_TRACE(testing::Message() << std::hex << c.id << " " << language);
            const auto it = bundle.resources[language].find(c.id);
            ASSERT_NE(it, bundle.resources[language].end());
            const auto& events = static_cast<const Cutscene*>(it->second.data)->events;
            ASSERT_FALSE(events.empty());
            EXPECT_EQ(events.back().typeCode, finish);
            int signals = 0;
            // The bool comparison adds 1 for each signal event.
            for (const CutsceneEvent& e : events) signals += e.typeCode == signal;
            EXPECT_EQ(signals, c.cuesBoss ? 1 : 0);
        }
    }
    const char* everyType[] = {
        "normal_line", "joyful_line", "spikey_line", "nowhere_line", "normal_line_cont", "joyful_line_cont",
        "spikey_line_cont", "nowhere_line_cont", "normal_line_bothside", "joyful_line_bothside",
        "spikey_line_bothside", "normal_line_withNext", "joyful_line_withNext", "spikey_line_withNext",
        "nowhere_line_withNext", "normal_line_withPrev", "joyful_line_withPrev", "spikey_line_withPrev",
        "nowhere_line_withPrev", "focus_wait", "appear", "disappear", "focus", "defocus", "raise", "change",
        "effect", "signal", "wait_key", "wait_actors", "nop", "event_done", "finish", "talk_end", "scene_end",
    };
    // The demo scene is only checked in English, through Stored.
    const Cutscene* demo = Stored(StrCode("talk-demo"));
    ASSERT_NE(demo, nullptr);
    std::set<StringCode> used;
    for (const CutsceneEvent& e : demo->events) used.insert(e.typeCode);
    // Each type name must occur at least once among the demo's event codes.
    for (const char* type : everyType) EXPECT_TRUE(used.count(StrCode(type))) << type;
}

}  // namespace
