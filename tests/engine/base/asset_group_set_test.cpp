/*
 * Exercises AssetGroupSet, a fixed set of group numbers kept in wordCount words, through setting,
 * testing, merging, subtracting and its slash-separated text form.
 */
#include "engine/base/asset_group_set.h"

#include <gtest/gtest.h>

namespace {

AssetGroupSet Of(std::initializer_list<int> groups) {
    AssetGroupSet s;
    for (int g : groups) s.Set(g);
    return s;
}

TEST(AssetGroupSet, SetHasAndText) {
    AssetGroupSet s;
    // Eight words hold groups 0 to 511, so Set drops 512 and negatives, and Has reports them
    // absent.
    EXPECT_EQ(s.wordCount, 8);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.ToString(), "");
    s.Set(17);
    s.Set(0);
    s.Set(3);
    s.Set(-1);   // ignored
    s.Set(512);  // ignored
    EXPECT_EQ(s.ToString(), "0/3/17");
    EXPECT_TRUE(s.Has(3));
    EXPECT_FALSE(s.Has(4));
    EXPECT_FALSE(s.Has(512));
    EXPECT_FALSE(s.Has(-1));
    EXPECT_EQ(Of({63, 64, 511}).ToString(), "63/64/511");
    s.Clear();
    EXPECT_TRUE(s.IsEmpty());
}

TEST(AssetGroupSet, MergeSubtractAndAll) {
    AssetGroupSet a = Of({1, 100, 300});
    a.Merge(Of({2, 100, 511}));
    EXPECT_EQ(a.ToString(), "1/2/100/300/511");
    a.Subtract(Of({1, 300, 400}));
    EXPECT_EQ(a.ToString(), "2/100/511");

    AssetGroupSet all;
    all.SetAll();
    all.Subtract(Of({2}));
    EXPECT_FALSE(all.Has(2));
    EXPECT_TRUE(all.Has(0));
    EXPECT_TRUE(all.Has(511));

    // Only the other set's words take part.
    AssetGroupSet shortSet = Of({5, 70});
    // With wordCount cut to 1, group 70 lies beyond the words Merge reads, leaving only 5.
    shortSet.wordCount = 1;
    AssetGroupSet b;
    b.Merge(shortSet);
    EXPECT_EQ(b.ToString(), "5");
}

}  // namespace
