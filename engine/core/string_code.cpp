/*
 * Folds a byte range into a StringCode starting from kStrCodeSeed; null or empty input returns the
 * seed unchanged.
 */
#include "engine/core/string_code.h"

StringCode StrCodeN(const void* bytes, std::size_t length) {
    if (bytes == nullptr || length == 0) return kStrCodeSeed;
    return string_code_detail::Fold(kStrCodeSeed, std::string_view(static_cast<const char*>(bytes), length));
}
