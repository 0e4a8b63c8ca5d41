#pragma once
// A set of asset groups: 512 bits, group n in word n / 64, bit n % 64.
// Loaders load and unload assets group by group. A value type.
#include <cstdint>
#include <string>

class AssetGroupSet {
public:
    static constexpr int kGroupCount = 512;
    static constexpr int kWords = 8;

    AssetGroupSet();

    void Clear();
    void SetAll();
    // Groups outside 0..511 are ignored.
    void Set(int n);
    bool Has(int n) const;
    bool IsEmpty() const;
    // Whether the two sets share at least one group.
    bool Intersects(const AssetGroupSet& other) const;
    // OR / AND NOT word by word over the other set's words (at most 8).
    void Merge(const AssetGroupSet& other);
    void Subtract(const AssetGroupSet& other);
    // The groups in ascending order joined by '/', as in "0/3/17"; the empty
    // set gives the empty text.
    std::string ToString() const;

    bool operator==(const AssetGroupSet&) const = default;

    int32_t wordCount;
    uint64_t words[kWords];
};
