/*
 * Tests tt::textframe. set_source parses $index_format$ tokens and records each parameter's type
 * letter, the highest zero-based index and the argument block size. format fills the tokens from
 * typed arguments through their printf forms, marking inline objects with 0x1F in expanded() and
 * dropping them from plain(). Each set_source takes a new serial and clears earlier results.
 */
#include "engine/base/compiled_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/log_capture.h"

namespace {

using tt::FormatArg;

// A $n_t$ token takes a pointer to a std::string, so this one is passed as &kHello.
const std::string kHello = "hello";

// blockSize counts 4 bytes per int or pointer slot and 8 per double; letters has one character per
// parameter, '.' where no valid token fills it.
struct FormatCase {
    const char* source;
    std::vector<FormatArg> args;
    std::string expanded;
    int blockSize;
    int highest;
    const char* letters;
};

// In "$2_s$ and $1_d$" index 1 is the int and index 2 the string, giving letters "ic", highest 1
// and 8 bytes; "$3_d$" gives "..i" yet counts only 4 bytes. Malformed tokens still raise highest,
// as "$4_.f$" does to 3.
TEST(CompiledText, TokensAreFilledFromTypedArgumentsInParameterOrder) {
    const FormatCase cases[] = {
        {"HP $1_d$ / $2_d$", {30, 45}, "HP 30 / 45", 8, 1, "ii"},
        {"$2_s$ and $1_d$", {7, "abc"}, "abc and 7", 8, 1, "ic"},
        {"$1_d$$1_d$", {5}, "55", 4, 0, "i"},
        {"price: 100$", {}, "price: 100$", 0, 0, "."},
        {"$3_d$", {9}, "9", 4, 2, "..i"},
        {"$1_d!$ done", {3}, " done", 4, 0, "i"},
        {"$12x$", {}, "$12x$", 0, 0, "."},
        {"$123_d$ $0_d$", {}, "$123_d$ $0_d$", 0, 0, "."},
        {"a$$b", {}, "a$$b", 0, 0, "."},
        {"$2_05d$", {42}, "00042", 4, 1, ".i"},
        {"[$1_-4d$]", {7}, "[7   ]", 4, 0, "i"},
        {"$1_.2f$ $2_x$", {3.14159, 255}, "3.14 ff", 12, 1, "di"},
        {"<$1_t$>", {&kHello}, "<hello>", 4, 0, "s"},
        {"<$1_s$><$2_t$>", {static_cast<const char*>(nullptr), static_cast<const std::string*>(nullptr)}, "<><>", 8,
         1, "cs"},
        // An argument of the wrong type prints nothing; a missing one too.
        {"<$1_d$><$2_s$>", {"text", 5}, "<><>", 8, 1, "ic"},
        {"$1_d$ $2_d$", {1}, "1 ", 8, 1, "ii"},
        // Only flags, width, precision and the letter reach printf.
        {"$1_s%d$ $2_*d$ $3_ld$ $4_.f$", {}, "$1_s%d$ $2_*d$ $3_ld$ $4_.f$", 0, 3, "...."},
        {"$1_q$", {}, "$1_q$", 0, 0, "."},
        // Widths and precisions of more than three digits would have printf
        // build (and allocate) that many characters: left as text.
        {"$1_1000d$ $2_.1000f$ $3_.999999999f$", {}, "$1_1000d$ $2_.1000f$ $3_.999999999f$", 0, 2, "..."},
        {"$1_.3f$|$2_3d$", {2.5, 4}, "2.500|  4", 12, 1, "di"},
        {"$64_d$", {8}, "8", 4, 63, nullptr},
        {"$65_d$", {}, "$65_d$", 0, 0, "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        tt::textframe frame;
        frame.set_source(StrCode("english"), c.source);
        frame.format(c.args);
        EXPECT_EQ(frame.expanded(), c.expanded);
        EXPECT_EQ(frame.plain(), c.expanded);
        EXPECT_EQ(frame.argumentBlockSize(), c.blockSize);
        EXPECT_EQ(frame.highestIndex(), c.highest);
        // The $64_d$ case has no letters to compare; since $65_d$ stays text, 64 is the highest
        // index taken.
        if (c.letters) {
            EXPECT_STREQ(frame.paramLetters(), c.letters);
        }
        EXPECT_EQ(frame.source(), c.source);
        EXPECT_EQ(frame.language(), StrCode("english"));
    }
}

// Token records keep the source text, the printf form rebuilt from flags and letter, the kind (a
// trailing ! makes it hidden) and a zero-based parameter index, which is -1 for the inline $4_b$.
TEST(CompiledText, TokenRecords) {
    tt::textframe frame;
    frame.set_source(0, "$2_05d$ $1_t$ $3_f!$ $4_b$");
    const auto& t = frame.tokens();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].text, "$2_05d$");
    EXPECT_EQ(t[0].format, "%05d");
    EXPECT_EQ(t[0].kind, tt::kTokenInt);
    EXPECT_EQ(t[0].paramIndex, 1);
    EXPECT_EQ(t[1].format, "%s");
    EXPECT_EQ(t[1].kind, tt::kTokenString);
    EXPECT_EQ(t[2].kind, tt::kTokenHidden);
    EXPECT_EQ(frame.paramType(2), 2);  // a hidden double still consumes a double
    EXPECT_EQ(t[3].kind, tt::kTokenInline);
    EXPECT_EQ(t[3].paramIndex, -1);
    EXPECT_EQ(frame.paramType(4), -1);
}

// Inline tokens fill argument slots too, shown as F, I, W for a, i, w and as i for b, and each
// becomes one 0x1F mark plus one inlineObjects entry carrying its argument.
TEST(CompiledText, InlineObjectsStandAsMarksAndTakeTheirArguments) {
    tt::textframe frame;
    frame.set_source(0, "A$1_a$B$2_i$C$3_b$D$4_w$E$5_a$");
    EXPECT_EQ(frame.argumentBlockSize(), 8 + 24 + 4 + 12 + 8);
    EXPECT_STREQ(frame.paramLetters(), "FIiWF");
    const tt::TextColourArg colour{0xFF0000, -1};
    const tt::TextImageArg image{0x0000000b87633aull, 2, 3, 4};
    const tt::NestedTextArg nested{5, 6, 7};
    frame.format({colour, image, 12, nested, 99 /* not a colour */});
    EXPECT_EQ(frame.expanded(), "A\x1F" "B\x1F" "C\x1F" "D\x1F" "E\x1F");
    EXPECT_EQ(frame.plain(), "ABCDE");
    const auto& objects = frame.inlineObjects();
    ASSERT_EQ(objects.size(), 5u);
    EXPECT_EQ(objects[0].kind, tt::kInlineColour);
    EXPECT_EQ(std::get<tt::TextColourArg>(objects[0].data), colour);
    EXPECT_EQ(objects[1].kind, tt::kInlineImage);
    EXPECT_EQ(std::get<tt::TextImageArg>(objects[1].data), image);
    EXPECT_EQ(objects[2].kind, tt::kInlineBlank);
    EXPECT_EQ(std::get<int32_t>(objects[2].data), 12);
    EXPECT_EQ(objects[3].kind, tt::kInlineText);
    EXPECT_EQ(std::get<tt::NestedTextArg>(objects[3].data), nested);
    // 99 is not a TextColourArg, so the fifth object keeps no data.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(objects[4].data));
}

// Only the first 2047 characters are kept, so the token after them is lost: one error line, no
// tokens, and bare x's when formatted.
TEST(CompiledText, OverlongSourceIsCutWithAnError) {
    std::string source(2047, 'x');
    source += "$1_d$";
    tt::textframe frame;
    LogCapture log;
    frame.set_source(0, source);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0],
              "[2/ERROR: source()]: Maximum text length (2047) exceeded.  This text can cause problems.\n");
    EXPECT_TRUE(frame.tokens().empty());
    frame.format({1});
    EXPECT_EQ(frame.expanded(), std::string(2047, 'x'));

    log.Clear();
    // Exactly 2047 characters fit and log nothing.
    frame.set_source(0, std::string(2047, 'y'));
    EXPECT_TRUE(log.lines().empty());
}

// After a second set_source the tokens, inline objects, index and types are all reset and ready()
// reads false.
TEST(CompiledText, EverySetUpGetsANewSerialAndStartsClean) {
    tt::textframe frame;
    const uint64_t first = frame.serialId();
    frame.set_source(1, "$1_d$ $2_a$");
    const uint64_t second = frame.serialId();
    EXPECT_GT(second, first);
    frame.set_source(2, "plain");
    EXPECT_GT(frame.serialId(), second);
    EXPECT_TRUE(frame.tokens().empty());
    EXPECT_TRUE(frame.inlineObjects().empty());
    EXPECT_EQ(frame.highestIndex(), 0);
    EXPECT_EQ(frame.paramType(1), -1);
    EXPECT_FALSE(frame.ready());
    frame.format({});
    EXPECT_EQ(frame.expanded(), "plain");
}

// The return is the length written, capped at 2047 so the terminator fits in 2048 bytes; the '!'
// after 5000 z's is lost.
TEST(CompiledText, FormatBuffer2048CutsLongResults) {
    char buffer[2048];
    const std::string big(5000, 'z');
    EXPECT_EQ(FormatBuffer2048(buffer, "%s!", big.c_str()), 2047);
    EXPECT_EQ(std::string(buffer), std::string(2047, 'z'));
    EXPECT_EQ(FormatBuffer2048(buffer, "%d-%s", 4, "x"), 3);
    EXPECT_STREQ(buffer, "4-x");
}

}  // namespace
