/*
 * Checks the kit's seeded draws: RandDraw(m) stays in 0..m inclusive and spreads evenly, gives 0
 * for m of zero or below, reaches the upper half at the largest int, and RandSeed repeats a
 * sequence.
 */
#include "kit/random.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Random, DrawStaysInClosedRangeAndCoversIt) {
    kit::RandSeed(7);
    std::vector<int> counts(6, 0);
    for (int i = 0; i < 60000; ++i) {
        const int v = kit::RandDraw(5);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 5);
        ++counts[v];
    }
    // Uniform: each of the six values near 10,000 (over 6 sigma of slack).
    for (int c : counts) EXPECT_NEAR(c, 10000, 600);
}

TEST(Random, EdgesOfTheRange) {
    for (int m : {0, -1, -100}) EXPECT_EQ(kit::RandDraw(m), 0) << m;
    kit::RandSeed(3);
    bool high = false;
    // Uniform draws each land in the upper half with odds one half, so missing it 64 times has
    // odds 2^-64.
    for (int i = 0; i < 64; ++i) {
        const int v = kit::RandDraw(0x7FFFFFFF);
        ASSERT_GE(v, 0);
        high = high || v >= 0x40000000;
    }
    EXPECT_TRUE(high);
}

TEST(Random, SeedReproducesTheSequence) {
    auto draws = [](int seed) {
        kit::RandSeed(seed);
        std::vector<int> v;
        for (int i = 0; i < 16; ++i) v.push_back(kit::RandDraw(1000));
        return v;
    };
    EXPECT_EQ(draws(42), draws(42));
    // Different seeds need only differ somewhere in the sixteen draws.
    EXPECT_NE(draws(42), draws(43));
}
