/*
 * Pins StrCode's values and the helpers built on it. The compile-time and run-time paths must
 * agree, and a start index skips leading bytes. PrependStrCode extends an existing code with a
 * prefix, 64-bit codes split into two 32-bit halves, and CodeOfAssetName reads a literal code from
 * a name or falls back to hashing it.
 */
#include "engine/base/string_code.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Computed at compile time: a mistake in the constexpr path fails the build.
static_assert(StrCode("") == 5381);
static_assert(StrCode("a") == 177604);
static_assert(StrCode("abc") == 193415941);
static_assert(StrCode("universal") == 0x03776BCEEC800B28ull);
// A byte of 0x80 or above acts as a negative value, so this single byte already sets all upper 32
// bits.
static_assert(StrCode("\xE3") == 0xFFFFFFFFFFFD4A46ull);
// Folding a prefix onto the code of the rest gives the code of the joined text, so a name's code
// can be prefixed without the name itself.
static_assert(PrependStrCode("ITEMNAME_", StrCode("charm")) == StrCode("ITEMNAME_charm"));

struct CodeCase {
    std::string text;
    StringCode expected;
};

TEST(StrCode, KnownValuesAtRunTimeMatchCompileTime) {
    const CodeCase cases[] = {
        {"", 5381},
        {"a", 177604},
        {"abc", 193415941},
        {"universal", 0x03776BCEEC800B28ull},
        {"\xE3", 0xFFFFFFFFFFFD4A46ull},
    };
    for (const auto& c : cases) {
        // A std::string defeats constant folding: this is the run-time path.
        EXPECT_EQ(StrCode(c.text), c.expected) << c.text;
        // StrCodeN over the full size must agree, since none of these texts contains a zero byte.
        EXPECT_EQ(StrCodeN(c.text.data(), c.text.size()), c.expected) << c.text;
    }
}

TEST(StrCode, StartIndexSkipsLeadingBytes) {
    EXPECT_EQ(StrCode("xxabc", 2), StrCode("abc"));
    // A start at or past the end hashes nothing and gives the empty text's value, 5381.
    EXPECT_EQ(StrCode("abc", 3), 5381u);
    EXPECT_EQ(StrCode("abc", 10), 5381u);
}

TEST(StrCode, HighBytesSignExtendIntoTheUpperWord) {
    // 0x7F and 0x80 differ by one in the byte, but the sign extension of
    // 0x80 flips all upper bits.
    const StringCode low = StrCode(std::string("\x7F"));
    const StringCode high = StrCode(std::string("\x80"));
    EXPECT_EQ(low >> 32, 0u);
    EXPECT_EQ(high >> 32, 0xFFFFFFFFu);
}

TEST(StrCode, PrependEqualsCodeOfJoinedText) {
    const char* prefixes[] = {"ITEMNAME_", "mpItem_", "ULMSG--", "keyconfig_", ""};
    const char* names[] = {"charm", "", "bomb", "\xE3\x81\x82"};
    for (const char* p : prefixes) {
        for (const char* n : names) {
            EXPECT_EQ(PrependStrCode(std::string(p), StrCode(std::string(n))), StrCode(std::string(p) + n))
                << p << n;
        }
    }
    EXPECT_EQ(PrependStrCode("", 0x1234u), 0x1234u);
    // The middle argument is a start index into the prefix, as in StrCode: skipping "zz" leaves
    // "ITEMNAME_".
    EXPECT_EQ(PrependStrCode("zzITEMNAME_", 2, StrCode("charm")), StrCode("ITEMNAME_charm"));
}

TEST(StrCodeN, CountsEmbeddedZeroBytes) {
    const char bytes[] = {'a', '\0', 'b'};
    // With length 3, the zero byte and the "b" are hashed too; with length 1, only the "a".
    EXPECT_NE(StrCodeN(bytes, 3), StrCode("a"));
    EXPECT_EQ(StrCodeN(bytes, 1), StrCode("a"));
    EXPECT_EQ(StrCodeN(bytes, 0), 5381u);
}

TEST(StrCode, HalvesRoundTripLowFirst) {
    const StringCode c = 0x0123456789ABCDEFull;
    EXPECT_EQ(StrCodeLow(c), 0x89ABCDEFu);
    EXPECT_EQ(StrCodeHigh(c), 0x01234567u);
    // StrCodeFromHalves takes the low word first.
    EXPECT_EQ(StrCodeFromHalves(StrCodeLow(c), StrCodeHigh(c)), c);
}

TEST(CodeOfAssetName, LiteralCodesOnlyWithExactlySixteenHexDigits) {
    struct Case {
        const char* name;
        StringCode code;
    };
    // Only "0x" or "0X" followed by exactly 16 hex digits, in either case, is read as a literal
    // code. Anything else is hashed as text.
    const Case cases[] = {
        {"0xbf1feb8a740a4cef", 0xbf1feb8a740a4cefull},
        {"0X896D66AA862B5EF4", 0x896d66aa862b5ef4ull},
        {"0x0000000000000000", 0},
        {"0xbf1feb8a740a4ce", StrCode("0xbf1feb8a740a4ce")},      // 15 digits
        {"0xbf1feb8a740a4cef0", StrCode("0xbf1feb8a740a4cef0")},  // 17 digits
        {"0xbf1feb8a740a4ceg", StrCode("0xbf1feb8a740a4ceg")},    // not hex
        {"1xbf1feb8a740a4cef", StrCode("1xbf1feb8a740a4cef")},
        {"title", StrCode("title")},
        {"", StrCode("")},
    };
    for (const Case& c : cases) EXPECT_EQ(CodeOfAssetName(c.name), c.code) << c.name;
}

}  // namespace
