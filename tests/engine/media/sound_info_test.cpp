/*
 * Tests ReadMusicDescriptionFile, which fills a SoundInfo from a line-based key:value text, and
 * SoundInfo's locale-aware text property lookup. Each test parses through Parse or calls the
 * reader directly, then checks the numeric fields, the transposition slots and the per-locale text
 * map, which it reads back through TextOf. The fixture saves the application language before each
 * test and restores it after, because one test changes that global. LogCapture collects the
 * reader's warnings, so tests can require both their exact text and their order.
 */
#include "engine/media/sound_info.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/media/app_class.h"
#include "tests/support/log_capture.h"

namespace {

// Code of the 'title' property, shared by several tests as the key into textProperties.
constexpr StringCode kTitle = StrCode("title");

// Expected warnings for each missing required key. The reader is given the name "song" but reports
// "song.ogg", and each captured line ends with a newline that the tests append.
const char* const kMissingRate =
    "[1/WARNING: ReadMusicDescriptionFile()]: song.ogg - サンプリングレート ('samplingrate') が指定されていません。"
    "デフォルト設定(44100 Hz)を使用します。";
const char* const kMissingLoop =
    "[1/WARNING: ReadMusicDescriptionFile()]: song.ogg - ループポイント ('looppoint') が指定されていません。"
    "デフォルト設定(ループあり,頭からループ)を使用します。";
const char* const kMissingBpm =
    "[1/WARNING: ReadMusicDescriptionFile()]: song.ogg - BPM ('bpm') が指定されていません。デフォルト設定(4分=120)を使用します。";
const char* const kMissingKey =
    "[1/WARNING: ReadMusicDescriptionFile()]: song.ogg - 調性 ('mainkey') が指定されていません。デフォルト設定(無調)を使用します。";

// Parses `text` as the description of "song".
SoundInfo Parse(const std::string& text, int* result = nullptr) {
    SoundInfo info;
    const int r = ReadMusicDescriptionFile(info, &text, "song");
    // The result pointer is optional, so tests that only check fields can ignore the return code.
    if (result) *result = r;
    return info;
}

// The text of a property for one locale, or "(none)".
std::string TextOf(const SoundInfo& info, StringCode property, StringCode locale) {
    // This is a two-level lookup: property code to a map of locale code to text. A missing level
    // at either step gives the same "(none)", so tests cannot tell which level was absent.
    const auto p = info.textProperties.find(property);
    if (p == info.textProperties.end()) return "(none)";
    const auto t = p->second.find(locale);
    return t == p->second.end() ? "(none)" : t->second;
}

class SoundInfoTest : public ::testing::Test {
protected:
    // The language lives on the AppClass singleton. Saving it here and restoring it in TearDown
    // keeps one test's SetLanguage from leaking into the next.
    void SetUp() override { language_ = AppClass::GetInstance().GetLanguage(); }
    void TearDown() override { AppClass::GetInstance().SetLanguage(language_); }
    StringCode language_ = 0;
    // Tests index lines() directly, so any extra logged line shifts every expectation after it.
    LogCapture log_;
};

TEST_F(SoundInfoTest, OnlyATitleKeepsTheDefaultsAndWarnsInOrder) {
    // Starts at 1 so the check below proves the reader wrote 0, rather than leaving the value
    // untouched.
    int result = 1;
    const SoundInfo info = Parse("title:x", &result);
    EXPECT_EQ(result, 0);
    // With none of the four required keys present, all four warnings appear in the fixed order
    // rate, loop point, BPM, key.
    ASSERT_EQ(log_.lines().size(), 4u);
    EXPECT_EQ(log_.lines()[0], std::string(kMissingRate) + "\n");
    EXPECT_EQ(log_.lines()[1], std::string(kMissingLoop) + "\n");
    EXPECT_EQ(log_.lines()[2], std::string(kMissingBpm) + "\n");
    EXPECT_EQ(log_.lines()[3], std::string(kMissingKey) + "\n");
    EXPECT_EQ(info.handle, -1);
    EXPECT_EQ(info.samplingRate, 44100);
    // With no length line, length takes 44100, the same as the default sampling rate.
    EXPECT_EQ(info.length, 44100);
    EXPECT_TRUE(info.flag);
    EXPECT_EQ(info.loopPoint, 0);
    EXPECT_EQ(info.mainKey, 0);
    EXPECT_EQ(info.bpm, 120.0);
    EXPECT_EQ(info.bpmAlt, 120.0);
    EXPECT_EQ(info.musicRoomId, -1);
    // Every one of the kTranspositionCount slots keeps position -1 and key -1 when no transpose
    // line is given.
    for (const auto& t : info.transpositions) {
        EXPECT_EQ(t.position, -1);
        EXPECT_EQ(t.key, -1);
    }
    // Text read before any locale line is stored under the 'universal' locale.
    EXPECT_EQ(TextOf(info, kTitle, StrCode("universal")), "x");
}

TEST_F(SoundInfoTest, MissingTextIsRefused) {
    SoundInfo info;
    // A null text pointer returns -1 before parsing starts, so not even the missing-key warnings
    // are logged.
    EXPECT_EQ(ReadMusicDescriptionFile(info, nullptr, "song"), -1);
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(SoundInfoTest, NumbersTempoAndKeys) {
    // The text mixes CRLF and LF endings with a comment line and a blank line. None of these
    // produce warnings or properties.
    const SoundInfo info = Parse(
        "# a comment\r\n"
        "samplingrate:48000\r\n"
        "\r\n"
        "looppoint:1234\n"
        "length:99999 samples\n"
        "bpm:150\n"
        "mainkey:D-major\n"
        "mainkey:H-major\n"  // not a key: the one before stays
        "musicroom-id:7\n"
        "bpmchange:33\n"
        "transpose:88200:D-major,176400:E-minor;\n");
    EXPECT_TRUE(log_.lines().empty());
    EXPECT_EQ(info.samplingRate, 48000);
    EXPECT_EQ(info.loopPoint, 1234);
    // The trailing " samples" is ignored; only the leading number of the value is taken.
    EXPECT_EQ(info.length, 99999);
    EXPECT_EQ(info.bpm, 150.0);
    // Without a bpm_alt line, bpmAlt copies bpm, here 150.
    EXPECT_EQ(info.bpmAlt, 150.0);
    // D-major gives mainKey 3. The later H-major line is not a recognised key, so it leaves the
    // value unchanged.
    EXPECT_EQ(info.mainKey, 3);
    EXPECT_EQ(info.musicRoomId, 7);
    EXPECT_EQ(info.transpositions[0].position, 88200);
    EXPECT_EQ(info.transpositions[0].key, 3);
    EXPECT_EQ(info.transpositions[1].position, 176400);
    // E-minor gives key 17. The third slot stays at -1 because the list held only two items before
    // its ';'.
    EXPECT_EQ(info.transpositions[1].key, 17);
    EXPECT_EQ(info.transpositions[2].position, -1);
    // Keys of the format are never text properties.
    EXPECT_TRUE(info.textProperties.empty());

    // When bpm_alt is present it replaces the copied value: bpm stays 150 while bpmAlt becomes
    // 75.5.
    const SoundInfo alt = Parse("bpm:150\nbpm_alt:75.5\nsamplingrate:x\n");
    EXPECT_EQ(alt.bpm, 150.0);
    EXPECT_EQ(alt.bpmAlt, 75.5);
    EXPECT_EQ(alt.samplingRate, 0);  // no leading number
}

TEST_F(SoundInfoTest, TranspositionLists) {
    struct Case {
        const char* value;
        std::vector<std::pair<int, int>> slots;  // the slots expected to be set, in order
    };
    // Each case lists the slots that must be filled. A leading position of -1 fills none, and an
    // unknown key name such as Nothing still fills its slot with key -1. An item without ':'
    // stores its position with key -1 and stops the list, and ';' stops it too.
    const Case cases[] = {
        {"-1:D-major,176400:E-minor;", {}},
        {"100:D-major,200:Nothing,300:B-minor;", {{100, 3}, {200, -1}, {300, 24}}},
        {"100:C-major,250,300:B-minor", {{100, 1}, {250, -1}}},  // no ':' ends the list
        {"100:C-major;200:D-major", {{100, 1}}},                 // ';' ends it
        {"1:C-major,2:C-major,3:C-major,4:C-major,5:C-major,6:C-major,7:C-major,8:C-major,9:B-minor,10:B-minor;",
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}}},  // items past the eighth are left out
    };
    for (const Case& c : cases) {
        const SoundInfo info = Parse(std::string("transpose:") + c.value);
        for (int i = 0; i < SoundInfo::kTranspositionCount; ++i) {
            // Slots beyond the expected list are compared against -1/-1, so each case also proves
            // nothing extra was written.
            const auto expected = i < static_cast<int>(c.slots.size()) ? c.slots[i] : std::pair<int, int>{-1, -1};
            EXPECT_EQ(info.transpositions[i].position, expected.first) << c.value << " slot " << i;
            EXPECT_EQ(info.transpositions[i].key, expected.second) << c.value << " slot " << i;
        }
    }
}

TEST_F(SoundInfoTest, TextsOverSeveralLinesAndLocales) {
    // A value opened with {{{ runs across lines until }}}, and comment and blank lines inside it
    // are dropped, giving "First\nSecond". A repeated key in the same locale appends, joining
    // "English" and " appended".
    const SoundInfo info = Parse(
        "title:{{{First\n"
        "# skipped inside the text too\n"
        "\n"
        "Second}}}\n"
        "note:a:b\n"
        "[[[locale=english]]]\n"
        "title:English\n"
        "title: appended\n"
        "short:{{{one line}}}\n"
        "after:still read\n"
        "[[[locale=]]]\n"
        "title:nameless\n");
    EXPECT_EQ(TextOf(info, kTitle, StrCode("universal")), "First\nSecond");
    // Only the first ':' splits key from value, so "note:a:b" keeps "a:b".
    EXPECT_EQ(TextOf(info, StrCode("note"), StrCode("universal")), "a:b");
    EXPECT_EQ(TextOf(info, kTitle, StrCode("english")), "English appended");
    EXPECT_EQ(TextOf(info, StrCode("short"), StrCode("english")), "one line");
    // A {{{...}}} value closed on its own line ends there, so the next key is read normally.
    EXPECT_EQ(TextOf(info, StrCode("after"), StrCode("english")), "still read");
    // An empty locale name still opens a new locale; the test looks it up under the fixed code
    // 5381.
    EXPECT_EQ(TextOf(info, kTitle, 5381), "nameless");
}

// Properties the game knows only by code are written as that code.
TEST_F(SoundInfoTest, AKeyWrittenAsACodeIsThatCode) {
    // The two sixteen-digit keys are stored under the numeric code they spell. '0x12' is stored
    // under StrCode of its text, like an ordinary name.
    const SoundInfo info = Parse(
        "0x725d1aef1380a9bf:First info\n"
        "0x9a75592f39d0a6f5:{{{Hidden\n"
        "title}}}\n"
        "0x12:short is a name\n");
    EXPECT_EQ(TextOf(info, 0x725D1AEF1380A9BFull, StrCode("universal")), "First info");
    EXPECT_EQ(TextOf(info, 0x9A75592F39D0A6F5ull, StrCode("universal")), "Hidden\ntitle");
    EXPECT_EQ(TextOf(info, StrCode("0x12"), StrCode("universal")), "short is a name");
}

TEST_F(SoundInfoTest, UnclosedTextIsDroppedAtTheEnd) {
    // All four required keys are given, so the only warnings left are the two about the unclosed
    // text.
    const SoundInfo info = Parse("samplingrate:44100\nlooppoint:0\nbpm:120\nmainkey:C-major\n"
                                 "title:{{{First\nSecond\n");
    // The half-read text is discarded rather than stored up to the end of input.
    EXPECT_EQ(TextOf(info, kTitle, StrCode("universal")), "(none)");
    ASSERT_EQ(log_.lines().size(), 2u);
    EXPECT_EQ(log_.lines()[0],
              "[1/WARNING: ReadMusicDescriptionFile()]: song.ogg - テキストプロパティ title "
              "を読み込んでいる間にEOFに到達しました。\n");
    EXPECT_EQ(log_.lines()[1],
              "[1/WARNING: ReadMusicDescriptionFile()]: 正しくデータが格納されていない可能性があります。{{{ }}} "
              "で囲まれていることを確認してください。\n");
}

TEST_F(SoundInfoTest, TextPropertyPrefersTheApplicationLanguage) {
    const StringCode english = StrCode("english"), japanese = StrCode("japanese"), universal = StrCode("universal");
    struct Case {
        std::vector<StringCode> locales;  // the locales the property has
        StringCode language;
        std::string expected;
    };
    // Lookup tries the application language first, then universal, then japanese. If none of those
    // exist the result is empty, even when another locale is present, as english is under a
    // japanese language.
    const Case cases[] = {
        {{english, universal, japanese}, english, "english"},
        {{english, universal, japanese}, japanese, "japanese"},
        {{universal, japanese}, english, "universal"},
        {{japanese}, english, "japanese"},
        {{english}, japanese, ""},
        {{}, english, ""},
    };
    for (const Case& c : cases) {
        SoundInfo entry;
        for (const StringCode locale : c.locales)
            entry.SetTextProperty(kTitle, locale,
                                  locale == english ? "english" : locale == japanese ? "japanese" : "universal");
        AppClass::GetInstance().SetLanguage(c.language);
        EXPECT_EQ(entry.GetTextProperty(kTitle), c.expected) << c.locales.size() << " " << c.expected;
        // An unknown property yields an empty string instead of failing.
        EXPECT_EQ(entry.GetTextProperty(StrCode("unknown")), "");
    }
}

}  // namespace
