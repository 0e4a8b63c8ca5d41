/*
 * Hashes byte spans into string codes. An asset name written as 0x and sixteen hex digits stands
 * for its code directly instead of being hashed.
 */
#include "engine/base/string_code.h"

StringCode StrCodeN(const void* bytes, std::size_t length) {
    // Null or empty input returns kStrCodeSeed without folding.
    if (bytes == nullptr || length == 0) return kStrCodeSeed;
    return string_code_detail::Fold(kStrCodeSeed, std::string_view(static_cast<const char*>(bytes), length));
}

bool IsLiteralCodeName(std::string_view name) {
    if (name.size() != 18 || name[0] != '0' || (name[1] != 'x' && name[1] != 'X')) return false;
    for (std::size_t i = 2; i < name.size(); ++i) {
        const char c = name[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

StringCode CodeOfAssetName(std::string_view name) {
    if (!IsLiteralCodeName(name)) return StrCode(name);
    StringCode code = 0;
    for (std::size_t i = 2; i < name.size(); ++i) {
        const char c = name[i];
        // c | 0x20 lowers A to F, so 'B' and 'b' both give 11; for example, 0x000000000000001F
        // gives 31.
        const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        code = code << 4 | static_cast<StringCode>(digit);
    }
    return code;
}
