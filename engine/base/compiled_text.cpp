/*
 * Compiles text holding $n_format$ tokens. set_source cuts the source, turns each valid token into
 * a slot type, a token entry or an inline object, and sums the packed block size. format then
 * gives the arguments to the used slots in ascending order and prints each token through a checked
 * printf format into a 2,048-byte buffer. Each clear draws a new serial from the current owner's
 * counter. Inline tokens print only a mark, which the plain text drops, and their arguments are
 * stored on the inline objects.
 */
#include "engine/base/compiled_text.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/base/base_parts.h"
#include "engine/base/log.h"
#include "engine/base/text_helpers.h"

// Taking the array by reference forces a 2,048-byte buffer, so the size passed to FormatBufferV
// always matches.
int FormatBuffer2048(char (&buffer)[2048], const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = FormatBufferV(buffer, sizeof buffer, format, args);
    va_end(args);
    return n;
}

namespace tt {
namespace {

// What a token's type letter stands for.
struct LetterType {
    char letter;
    int typeNumber;
    char typeLetter;
    int size;        // bytes in the packed argument layout
    int tokenKind;   // for printed tokens
    int inlineKind;  // -1 for printed tokens
};

// Type number 1 is shared by 'd', 'x' and 'b', which all have size 4, so TypeSize's first match is
// right for each of them.
constexpr LetterType kLetterTypes[] = {
    {'d', 1, 'i', 4, kTokenInt, -1},
    {'x', 1, 'i', 4, kTokenInt, -1},
    {'f', 2, 'd', 8, kTokenDouble, -1},
    {'s', 3, 'c', 4, kTokenCharPointer, -1},
    {'t', 7, 's', 4, kTokenString, -1},
    {'a', 4, 'F', 8, kTokenInline, kInlineColour},
    {'i', 5, 'I', 24, kTokenInline, kInlineImage},
    {'b', 1, 'i', 4, kTokenInline, kInlineBlank},
    {'w', 8, 'W', 12, kTokenInline, kInlineText},
};

const LetterType* FindLetter(char letter) {
    for (const auto& t : kLetterTypes)
        if (t.letter == letter) return &t;
    return nullptr;
}

// Unused slots hold -1, match no row and add 0.
int TypeSize(int typeNumber) {
    for (const auto& t : kLetterTypes)
        if (t.typeNumber == typeNumber) return t.size;
    return 0;
}

// Digits of a width or a precision: at most three, so a printed value stays
// within the 2,048-byte buffer instead of making printf build (and allocate)
// up to two thousand million characters.
constexpr size_t kMaxFormatDigits = 3;

// A format part that printf may safely see: flags, width, precision and the
// type letter, nothing else ([-+ #0]*\d{0,3}(\.\d{1,3})?L). Anything more could
// make printf read arguments that were never passed.
bool IsSafeFormat(const std::string& part) {
    size_t i = 0;
    // part always holds at least the type letter, because parseToken rejects an empty letterPart.
    // Example: "-08.3f" passes as flags -0, width 8 and precision 3, while ".f" and "1234d" fail.
    const size_t end = part.size() - 1;  // the type letter
    const auto digitsFrom = [&](size_t from) {
        while (i < end && std::isdigit(static_cast<unsigned char>(part[i]))) ++i;
        return i - from;
    };
    while (i < end && std::strchr("-+ #0", part[i])) ++i;
    if (digitsFrom(i) > kMaxFormatDigits) return false;
    if (i < end && part[i] == '.') {
        const size_t digits = digitsFrom(++i);
        if (digits == 0 || digits > kMaxFormatDigits) return false;
    }
    // A length modifier or a '*' stops i before the letter, so the format is refused.
    return i == end;
}

template <typename T>
const T* ArgAs(const FormatArg* arg) {
    return arg ? std::get_if<T>(arg) : nullptr;
}

std::string Printed(const TextToken& token, const FormatArg* arg) {
    char buffer[2048];
    buffer[0] = '\0';
    switch (token.kind) {
        case kTokenInline: return std::string(1, kInlineMark);
        case kTokenHidden: return {};
        case kTokenInt:
            if (const auto* v = ArgAs<int32_t>(arg)) {
                // The value is passed as unsigned, so a negative value prints as the unsigned
                // number it converts to.
                if (token.format.back() == 'x')
                    FormatBuffer2048(buffer, token.format.c_str(), static_cast<unsigned>(*v));
                else
                    FormatBuffer2048(buffer, token.format.c_str(), *v);
            }
            break;
        case kTokenDouble:
            if (const auto* v = ArgAs<double>(arg)) FormatBuffer2048(buffer, token.format.c_str(), *v);
            break;
        case kTokenCharPointer:
            // A null pointer prints nothing instead of reaching printf.
            if (const auto* v = ArgAs<const char*>(arg); v && *v) FormatBuffer2048(buffer, token.format.c_str(), *v);
            break;
        case kTokenString:
            // t tokens always print through %s, so their flags and width have no effect.
            if (const auto* v = ArgAs<const std::string*>(arg); v && *v) FormatBuffer2048(buffer, "%s", (*v)->c_str());
            break;
    }
    return buffer;
}

bool FitsInline(int kind, const FormatArg& arg) {
    switch (kind) {
        case kInlineColour: return std::holds_alternative<TextColourArg>(arg);
        case kInlineImage: return std::holds_alternative<TextImageArg>(arg);
        case kInlineBlank: return std::holds_alternative<int32_t>(arg);
        case kInlineText: return std::holds_alternative<NestedTextArg>(arg);
    }
    return false;
}

}  // namespace

// While ready_ is 0, each set_source calls clear again, which resets the tables and draws another
// serial.
textframe::textframe() {
    clear();
    ready_ = 0;
}

void textframe::clear() {
    source_.clear();
    expanded_.clear();
    plain_.clear();
    highestIndex_ = 0;
    blockSize_ = 0;
    for (int i = 0; i < kMaxParams; ++i) {
        paramTypes_[i] = -1;
        paramLetters_[i] = '.';
    }
    paramLetters_[kMaxParams] = '\0';
    language_ = 0;
    // Requires the current owner's lastTextSerial to point at a counter; CurrentBaseParts builds
    // the default owner first if none is current.
    serialId_ = ++*CurrentBaseParts().lastTextSerial;
    tokens_.clear();
    inlineObjects_.clear();
}

void textframe::set_source(StringCode language, const std::string& source) {
    if (!ready_) clear();
    language_ = language;
    std::string parsed = source;
    // A source that is too long is logged and cut for parsing, but source_ keeps the full text and
    // format cuts it again.
    if (parsed.size() > static_cast<size_t>(kMaxSource)) {
        Log::Error("source", "Maximum text length (%d) exceeded.  This text can cause problems.", kMaxSource);
        parsed.resize(kMaxSource);
    }
    // Plain text and tokens alternate, each token enclosed in '$'. A '$'
    // without a closing one is plain text.
    for (size_t open = parsed.find('$'); open != std::string::npos;) {
        const size_t close = parsed.find('$', open + 1);
        // Example: in "a $1_d$ b $2" only 1_d is parsed, and the lone '$' stays plain text; the
        // search resumes after the closing '$'.
        if (close == std::string::npos) break;
        parseToken(parsed.substr(open + 1, close - open - 1));
        open = parsed.find('$', close + 1);
    }
    blockSize_ = 0;
    // Example: $1_d$ and $3_f$ give 4 + 0 + 8 = 12 bytes, because slot 2 is unused.
    for (int i = 0; i <= highestIndex_; ++i) blockSize_ += TypeSize(paramTypes_[i]);
    paramLetters_[highestIndex_ + 1] = '\0';
    source_ = source;
}

void textframe::parseToken(const std::string& token) {
    // number (one or two digits, 1..99), '_', format part, type letter, optional '!'
    if (token.empty() || !std::isdigit(static_cast<unsigned char>(token[0]))) return;
    size_t pos = 1;
    // With a third digit, pos lands on that digit instead of '_', so the token is ignored.
    if (pos < token.size() && std::isdigit(static_cast<unsigned char>(token[pos]))) ++pos;
    if (pos >= token.size() || token[pos] != '_') return;
    const int number = std::stoi(token.substr(0, pos));
    // The parameter tables hold 64 slots; a higher number is left as text.
    if (number == 0 || number > kMaxParams) return;
    const int index = number - 1;
    // The highest index is raised before the format is checked, so a rejected token with a valid
    // number still lengthens the letter string with '.' entries.
    if (index > highestIndex_) highestIndex_ = index;

    const std::string part = token.substr(pos + 1);
    const bool hidden = !part.empty() && part.back() == '!';
    const std::string letterPart = hidden ? part.substr(0, part.size() - 1) : part;
    if (letterPart.empty()) return;
    const LetterType* type = FindLetter(letterPart.back());
    // An unknown letter or an unsafe format registers nothing, so the token stays in the output as
    // literal text.
    if (!type || !IsSafeFormat(letterPart)) return;

    // A second token with the same number overwrites the slot's type but gets its own token entry.
    paramTypes_[index] = type->typeNumber;
    paramLetters_[index] = type->typeLetter;
    const std::string text = "$" + token + "$";
    if (hidden) {
        tokens_.push_back({text, "%" + letterPart, kTokenHidden, index});
    } else if (type->inlineKind >= 0) {
        // The token entry carries no slot; the slot index goes on the inline object.
        tokens_.push_back({text, std::string(1, kInlineMark), kTokenInline, -1});
        inlineObjects_.push_back({type->inlineKind, index, {}});
    } else {
        tokens_.push_back({text, type->tokenKind == kTokenString ? "%s" : "%" + part, type->tokenKind, index});
    }
}

void textframe::format(std::span<const FormatArg> args) {
    // One argument per used parameter slot, in ascending slot order.
    const FormatArg* argFor[kMaxParams] = {};
    size_t next = 0;
    // Slots without a valid type take no argument. Example: with slots 1 and 3 used, the arguments
    // {7, 2.5} go to slots 1 and 3. Extra arguments are ignored, and slots without one print
    // empty.
    for (int i = 0; i <= highestIndex_; ++i)
        if (paramTypes_[i] != -1 && next < args.size()) argFor[i] = &args[next++];

    std::string text = source_.substr(0, kMaxSource);
    for (const TextToken& token : tokens_) {
        const FormatArg* arg = token.paramIndex >= 0 ? argFor[token.paramIndex] : nullptr;
        // Every occurrence is replaced, so a repeated $1_d$ prints the same argument each time.
        ReplaceAll(text, token.text, Printed(token, arg));
    }
    for (InlineObject& object : inlineObjects_) {
        if (object.paramIndex < 0) continue;
        const FormatArg* arg = argFor[object.paramIndex];
        // An argument of another alternative leaves the object's earlier data.
        if (arg && FitsInline(object.kind, *arg)) object.data = *arg;
    }
    expanded_ = text;
    plain_ = text;
    // Inline tokens therefore leave no character in plain_.
    EraseAll(plain_, std::string_view(&kInlineMark, 1));
}

}  // namespace tt
