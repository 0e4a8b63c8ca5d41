/*
 * Implements the 512-bit group set with eight 64-bit words: single-group calls check the range,
 * set-wide calls go word by word, and ToString walks all 512 groups through Has.
 */
#include "engine/base/asset_group_set.h"

#include <algorithm>

AssetGroupSet::AssetGroupSet() : wordCount(kWords), words{} {}

void AssetGroupSet::Clear() { std::fill(std::begin(words), std::end(words), 0); }

void AssetGroupSet::SetAll() { std::fill(std::begin(words), std::end(words), ~uint64_t{0}); }

void AssetGroupSet::Set(int n) {
    // Example: group 70 sets word 1, bit 6; a number outside 0..511 changes nothing.
    if (n >= 0 && n < kGroupCount) words[n / 64] |= uint64_t{1} << (n % 64);
}

bool AssetGroupSet::Has(int n) const {
    return n >= 0 && n < kGroupCount && (words[n / 64] >> (n % 64) & 1) != 0;
}

bool AssetGroupSet::IsEmpty() const {
    return std::all_of(std::begin(words), std::end(words), [](uint64_t w) { return w == 0; });
}

bool AssetGroupSet::Intersects(const AssetGroupSet& other) const {
    for (int i = 0; i < kWords; ++i) {
        if (words[i] & other.words[i]) return true;
    }
    return false;
}

void AssetGroupSet::Merge(const AssetGroupSet& other) {
    // Bounded by the other set's wordCount as well as kWords, so a smaller wordCount leaves the
    // higher words untouched, while Intersects always compares all eight.
    for (int i = 0; i < std::min<int>(other.wordCount, kWords); ++i) words[i] |= other.words[i];
}

void AssetGroupSet::Subtract(const AssetGroupSet& other) {
    for (int i = 0; i < std::min<int>(other.wordCount, kWords); ++i) words[i] &= ~other.words[i];
}

std::string AssetGroupSet::ToString() const {
    std::string out;
    for (int n = 0; n < kGroupCount; ++n) {
        if (!Has(n)) continue;
        if (!out.empty()) out += '/';
        out += std::to_string(n);
    }
    return out;
}
