#pragma once
// String codes: every named thing (sprites, sounds, texts, settings, inputs,
// patterns, items, unlocks, ...) is identified by a 64-bit code folded from
// its name. Codes appear both hashed at run time and as constants, so the fold
// is fixed bit for bit and usable at compile time.
#include <cstddef>
#include <cstdint>
#include <string_view>

using StringCode = uint64_t;

namespace string_code_detail {

constexpr StringCode Fold(StringCode h, std::string_view bytes) {
    // Last byte first: h = h * 33, then XOR the byte sign-extended to 64 bits.
    for (std::size_t i = bytes.size(); i > 0; --i) {
        const auto b = static_cast<signed char>(bytes[i - 1]);
        h = h * 33u;
        h ^= static_cast<StringCode>(static_cast<int64_t>(b));
    }
    return h;
}

}  // namespace string_code_detail

inline constexpr StringCode kStrCodeSeed = 5381;

// The code of the text from `start` to its end. A start past the end gives
// the code of the empty text.
constexpr StringCode StrCode(std::string_view text, std::size_t start = 0) {
    return string_code_detail::Fold(kStrCodeSeed, start < text.size() ? text.substr(start) : std::string_view{});
}
constexpr StringCode StrCode(const char* text, std::size_t start = 0) {
    return StrCode(text ? std::string_view(text) : std::string_view{}, start);
}

// The code of (prefix + s) where `seed` is the code of s.
constexpr StringCode PrependStrCode(std::string_view prefix, std::size_t start, StringCode seed) {
    return string_code_detail::Fold(seed, start < prefix.size() ? prefix.substr(start) : std::string_view{});
}
constexpr StringCode PrependStrCode(std::string_view prefix, StringCode seed) {
    return PrependStrCode(prefix, 0, seed);
}
constexpr StringCode PrependStrCode(const char* prefix, StringCode seed) {
    return PrependStrCode(prefix ? std::string_view(prefix) : std::string_view{}, 0, seed);
}

// The fold over exactly `length` bytes, zero bytes included.
StringCode StrCodeN(const void* bytes, std::size_t length);

// Assets known only by a code are named with the code written out: "0x" and
// exactly 16 hex digits. Such a name stands for that code itself; any other
// name for its StrCode.
bool IsLiteralCodeName(std::string_view name);
StringCode CodeOfAssetName(std::string_view name);

// Stored codes are two 32-bit halves, low half first.
constexpr uint32_t StrCodeLow(StringCode c) { return static_cast<uint32_t>(c); }
constexpr uint32_t StrCodeHigh(StringCode c) { return static_cast<uint32_t>(c >> 32); }
constexpr StringCode StrCodeFromHalves(uint32_t low, uint32_t high) {
    return (static_cast<StringCode>(high) << 32) | low;
}
