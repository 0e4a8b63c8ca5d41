#pragma once
// Compiled text: a source string whose numbered parameter tokens ($1_d$,
// $2_.1f$, $3_a$ ...) stand for printf-style values or for objects placed
// inside the text (colour changes, images, blanks, nested compiled texts).
// set_source parses the tokens once; format fills them and produces the text
// the font system lays out.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/string_code.h"

// printf into a 2,048-byte buffer; a longer result is cut at 2,047
// characters. The number of characters stored, -1 on a formatting error.
int FormatBuffer2048(char (&buffer)[2048], const char* format, ...) __attribute__((format(printf, 2, 3)));

namespace tt {

// Arguments of the inline objects.
struct TextColourArg {
    int32_t colour;      // 0xRRGGBB; -1 keeps the request's
    int32_t edgeColour;  // 0xRRGGBB; -1 keeps the request's
    bool operator==(const TextColourArg&) const = default;
};
struct TextImageArg {
    StringCode family;
    StringCode id;
    int32_t value1;
    int32_t value2;
    bool operator==(const TextImageArg&) const = default;
};
struct NestedTextArg {
    int32_t row;  // compiled-text row
    int32_t value1;
    int32_t value2;
    bool operator==(const NestedTextArg&) const = default;
};

// One argument of format, by its type: int ($d, $x, $b), double ($f),
// character pointer ($s), string pointer ($t), colour pair ($a), image ($i),
// nested text ($w). Null pointers print as the empty text.
using FormatArg = std::variant<std::monostate, int32_t, double, const char*, const std::string*, TextColourArg,
                               TextImageArg, NestedTextArg>;

// Kinds of TextToken.
enum TokenKind : int {
    kTokenInline = 0,
    kTokenInt = 1,
    kTokenDouble = 2,
    kTokenCharPointer = 3,
    kTokenString = 7,
    kTokenHidden = 9,
};

// Kinds of InlineObject.
enum InlineKind : int {
    kInlineColour = 0,
    kInlineImage = 1,
    kInlineBlank = 2,
    kInlineText = 3,
};

// One parameter token, in order of appearance.
struct TextToken {
    std::string text;    // as written, with its two '$'
    std::string format;  // printf format ("%05d"); "%s" for string tokens
    int kind = kTokenInt;
    int paramIndex = -1;  // 0-based; -1 for inline objects
};

// An object placed in the text; it stands there as the character 0x1F.
struct InlineObject {
    int kind = kInlineColour;
    int paramIndex = -1;
    FormatArg data;  // copied in by format
};

inline constexpr char kInlineMark = '\x1F';

class textframe {
public:
    static constexpr int kMaxParams = 64;
    static constexpr int kMaxSource = 2047;

    textframe();

    // Empties the frame and gives it a new serial id.
    void clear();
    // Parses the tokens of `source` (at most kMaxSource characters are parsed;
    // a longer source is logged and cut).
    void set_source(StringCode language, const std::string& source);
    // Fills the tokens. One argument per used parameter number, in ascending
    // number, whatever the order of the tokens in the text. An argument whose
    // type does not fit its token prints as the empty text.
    void format(std::span<const FormatArg> args);
    void format(std::initializer_list<FormatArg> args) { format(std::span<const FormatArg>(args.begin(), args.size())); }

    const std::string& source() const { return source_; }
    // The last formatted text, each inline object standing as 0x1F.
    const std::string& expanded() const { return expanded_; }
    // The expanded text without the 0x1F marks.
    const std::string& plain() const { return plain_; }
    bool ready() const { return ready_ != 0; }
    uint64_t serialId() const { return serialId_; }
    int highestIndex() const { return highestIndex_; }
    // Bytes the arguments occupy in the packed layout of the table of types
    // (4-byte pointers); kept for the compiled-text cache.
    int argumentBlockSize() const { return blockSize_; }
    int paramType(int index) const { return paramTypes_[index]; }
    // One letter per parameter up to the highest index, '.' for unused slots.
    const char* paramLetters() const { return paramLetters_; }
    StringCode language() const { return language_; }
    const std::vector<TextToken>& tokens() const { return tokens_; }
    const std::vector<InlineObject>& inlineObjects() const { return inlineObjects_; }

private:
    void parseToken(const std::string& token);

    std::string source_;
    std::string expanded_;
    std::string plain_;
    uint8_t ready_ = 0;
    uint64_t serialId_ = 0;
    int highestIndex_ = 0;
    int blockSize_ = 0;
    int paramTypes_[kMaxParams];
    char paramLetters_[kMaxParams + 1];
    StringCode language_ = 0;
    std::vector<TextToken> tokens_;
    std::vector<InlineObject> inlineObjects_;
};

}  // namespace tt
