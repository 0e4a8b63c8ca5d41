/*
 * Checks the text helpers in both their std::string and char buffer forms. The helpers cover
 * marker removal, erasing and replacing, splitting into caller buffers, bounded formatting, and
 * two angle helpers. The two forms must give identical results, and the buffer forms must stay
 * within the capacity they are given.
 */
#include "engine/base/text_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

TEST(EraseEnclosed, StripsMarkersFromNames) {
    struct Case {
        const char* text;
        const char* pair;
        const char* expected;
    };
    // A pair is one open and one close character, and the span from an open to the next close,
    // both included, is removed. In "#a#b#" the first span is "#a#", which leaves "b#". In
    // "[a[b]cd" the span starts at the open nearest the close, so the first "[" stays.
    const Case cases[] = {
        {"bg[g12]#7#.png", "[]", "bg#7#.png"},
        {"bg#7#.png", "##", "bg.png"},
        {"#a#b#", "##", "b#"},
        {"[a[b]cd", "[]", "[acd"},
        {"a]b[c", "[]", "a]b[c"},           // close before open, open never closed
        {"x[1]y[1]z[2]", "[]", "xyz"},      // every occurrence of a part goes at once
        {"plain", "[]", "plain"},
        {"a[b]c", "[", "a[b]c"},            // a pair must be exactly two characters
        {"a[b]c", "[]]", "a[b]c"},
    };
    for (const auto& c : cases) {
        std::string s = c.text;
        EraseEnclosed(s, c.pair);
        EXPECT_EQ(s, c.expected) << c.text << " with " << c.pair;

        // 64 bytes hold every case's text with its NUL.
        char buffer[64];
        std::strcpy(buffer, c.text);
        EraseEnclosed(buffer, c.pair);
        EXPECT_STREQ(buffer, c.expected) << c.text << " with " << c.pair << " (buffer)";
    }
    std::string name = "bg[g12]#7#.png";
    EraseEnclosed(name, "[]");
    // Applied in turn, the two pairs reduce the marked name to its plain form.
    EraseEnclosed(name, "##");
    EXPECT_EQ(name, "bg.png");
}

TEST(EraseEnclosed, LongEnclosedPartsAreRemovedToo) {
    std::string s = "a[" + std::string(100, 'x') + "]b";
    EraseEnclosed(s, "[]");
    EXPECT_EQ(s, "ab");
}

TEST(EraseAll, ResumesAtTheMatchPosition) {
    struct Case {
        const char* text;
        const char* pattern;
        const char* expected;
    };
    // Matching resumes where the erased text started, not from the beginning. Removing "ab" from
    // "aabb" leaves "ab", which is not removed again. An empty pattern leaves the text as it is.
    const Case cases[] = {
        {"a\r\nb\r\n", "\r", "a\nb\n"},
        {"aabb", "ab", "ab"},
        {"xyz", "q", "xyz"},
        {"xyz", "", "xyz"},
    };
    for (const auto& c : cases) {
        std::string s = c.text;
        EraseAll(s, c.pattern);
        char buffer[32];
        std::strcpy(buffer, c.text);
        EraseAll(buffer, c.pattern);
        EXPECT_EQ(s, c.expected) << c.text;
        EXPECT_STREQ(buffer, c.expected) << c.text << " (buffer)";
    }
}

TEST(ReplaceAll, DoesNotRescanInsertedText) {
    std::string s = "a.b.c";
    // Scanning continues after each inserted replacement, so a replacement that contains the
    // pattern cannot grow the text without end.
    EXPECT_EQ(ReplaceAll(s, ".", ".."), "a..b..c");
    std::string t = "xx";
    EXPECT_EQ(ReplaceAll(t, "x", "xx"), "xxxx");
    std::string u = "abc";
    EXPECT_EQ(ReplaceAll(u, "", "z"), "abc");
}

TEST(ReplaceAll, BufferFormRefusesGrowthPastCapacity) {
    char fits[8] = "a.b";
    EXPECT_TRUE(ReplaceAll(fits, sizeof fits, ".", "--"));
    EXPECT_STREQ(fits, "a--b");
    char tight[5] = "a.b";
    // "a---b" needs 6 bytes with its NUL but only 5 exist, so the call fails without changing
    // anything. "a--b" needs 5 of the 8 bytes in fits.
    EXPECT_FALSE(ReplaceAll(tight, sizeof tight, ".", "---"));
    EXPECT_STREQ(tight, "a.b");  // untouched
}

TEST(SplitToBuffers, StoresTokensAndEmptiesLeftovers) {
    std::string b[6];
    for (auto& s : b) s = "junk";
    // The return counts every token, 4 here, even those with no buffer to receive them, and the
    // empty token between the two commas is kept.
    EXPECT_EQ(SplitToBuffers("a,b,,c", ",", {&b[0], &b[1], &b[2]}), 4);
    EXPECT_EQ(b[0], "a");
    EXPECT_EQ(b[1], "b");
    EXPECT_EQ(b[2], "");
    EXPECT_EQ(b[3], "junk");  // not one of the buffers

    // Buffers past the last token are emptied.
    EXPECT_EQ(SplitToBuffers("a,b,,c", ",", {&b[0], &b[1], &b[2], &b[3], &b[4], &b[5]}), 4);
    EXPECT_EQ(b[3], "c");
    EXPECT_EQ(b[4], "");
    EXPECT_EQ(b[5], "");
}

TEST(SplitToBuffers, AnyDelimiterCharacterSplitsAndNullBuffersAreSkipped) {
    std::string first, third;
    // Each character of the delimiter string splits on its own. A null buffer drops its token, but
    // the token still counts.
    EXPECT_EQ(SplitToBuffers("k=v;w", "=;", {&first, nullptr, &third}), 3);
    EXPECT_EQ(first, "k");
    EXPECT_EQ(third, "w");
}

TEST(SplitToBuffers, RefusedSourcesLeaveBuffersUntouched) {
    std::string a = "keep";
    EXPECT_EQ(SplitToBuffers(nullptr, ",", {&a}), -1);
    EXPECT_EQ(SplitToBuffers("", ",", {&a}), -1);
    const std::string huge(16000, 'x');
    // A source of 16000 bytes is refused with -1, and no buffer is touched; 15999 bytes are
    // accepted.
    EXPECT_EQ(SplitToBuffers(huge.c_str(), ",", {&a}), -1);
    EXPECT_EQ(a, "keep");
    const std::string big(15999, 'x');
    EXPECT_EQ(SplitToBuffers(big.c_str(), ",", {&a}), 1);
    EXPECT_EQ(a.size(), 15999u);
}

TEST(SplitToBuffers, CharBufferFormCutsLongTokens) {
    char a[4] = "zzz";
    char b[8] = "zzzzzzz";
    const CharBuffer buffers[] = {{a, sizeof a}, {b, sizeof b}};
    // A token is cut to fit its buffer with room for the NUL: "abcdef" becomes "abc" in 4 bytes,
    // and the unused buffer is emptied.
    EXPECT_EQ(SplitToBuffers("abcdef", ",", buffers), 1);
    EXPECT_STREQ(a, "abc");
    EXPECT_STREQ(b, "");
}

TEST(ReplaceInString, Modes) {
    struct Case {
        const char* s;
        const char* pattern;
        const char* replacement;
        bool onlyFirst;
        bool insertWhenEmpty;
        const char* expected;
    };
    // With insertWhenEmpty, an empty pattern matches before each character and at the end; with
    // onlyFirst as well, it matches only at the start.
    const Case cases[] = {
        {"a\r\nb\r\n", "\r", "", false, false, "a\nb\n"},
        {"aaa", "a", "b", true, false, "baa"},
        {"aaa", "a", "aa", false, false, "aaaaaa"},
        {"abc", "", "-", false, false, "abc"},
        {"abc", "", "", false, true, "abc"},
        {"abc", "", "-", false, true, "-a-b-c-"},
        {"abc", "", "-", true, true, "-abc"},
        {"", "", "-", false, true, "-"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplaceInString(c.s, c.pattern, c.replacement, c.onlyFirst, c.insertWhenEmpty), c.expected)
            << c.s << " / " << c.pattern;
    }
}

TEST(FormatBuffer512, FormatsAndCutsLongText) {
    char buffer[512];
    EXPECT_EQ(FormatBuffer512(buffer, "%d-%s", 42, "x"), 4);
    EXPECT_STREQ(buffer, "42-x");
    const std::string long_text(600, 'y');
    // The output is cut to 511 characters plus the NUL, and the return is the length actually
    // written.
    EXPECT_EQ(FormatBuffer512(buffer, "%s", long_text.c_str()), 511);
    EXPECT_EQ(std::strlen(buffer), 511u);
}

TEST(ApproachAngle, TakesTheShortWayAndStopsAtTheTarget) {
    struct Case {
        double current, target, step, expected;
    };
    // The step goes along the shorter arc. From 170 to -170 is 20 degrees through 180, within the
    // step of 30, so the target is returned. From 175 toward -175 by 6, the result is 175 + 6 =
    // 181.
    const Case cases[] = {
        {170, -170, 30, -170},  // through 180, reached
        {0, 90, 30, 30},
        {0, 180, 10, 10},
        {90, 90, 5, 90},
        {-170, 170, 5, -175},   // the short way is downwards
        {350, 0, 5, -5},        // 350 normalises to -10
        {0, 90, 200, 90},       // passed
        {175, -175, 4, 179},
        {175, -175, 6, 181},    // not normalised again: just outside the range
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ApproachAngle(c.current, c.target, c.step), c.expected)
            << c.current << " -> " << c.target << " by " << c.step;
    }
}

TEST(RotateVector, UsesTheGamesDegreeConstant) {
    double x = 0, y = 0;
    RotateVector(1, 0, 90, x, y);
    // The truncated degree constant leaves x near zero but not exactly zero, hence its looser
    // tolerance.
    EXPECT_NEAR(x, 0.0, 1e-7);
    EXPECT_NEAR(y, 1.0, 1e-12);
    RotateVector(2, 3, 0, x, y);
    EXPECT_DOUBLE_EQ(x, 2);
    EXPECT_DOUBLE_EQ(y, 3);
    RotateVector(1, 0, 180, x, y);
    EXPECT_DOUBLE_EQ(x, std::cos(180 * 0.0174532925));
}

}  // namespace
