/*
 * Tests two generators. RNG_XOR128 is a xorshift128 state in x, y, z and w. Seed sets w and resets
 * x, y and z to fixed starting values. Bytes and shorts are cut from buffered words, and floats
 * and doubles are built by placing draw bits in a mantissa and subtracting 1. Its ranges handle
 * empty and reversed bounds, and UniformBelow rejects draws to stay unbiased. RNG_dxlib is a
 * singleton over the kit's generator, which can also replay scripted draws for one bound at a
 * time.
 */
#include "engine/base/random_generators.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <set>

namespace {

// Value-initialises the state before seeding, so the buffers and counters start at zero.
RNG_XOR128 Seeded(int s) {
    RNG_XOR128 r{};
    r.Seed(s);
    return r;
}

// The published xorshift128 sequence (w = 88675123).
constexpr uint32_t kPublished[] = {3701687786u, 458299110u, 2500872618u, 3633119408u, 516391518u};

TEST(RNG_XOR128, ReproducesThePublishedSequence) {
    RNG_XOR128 r = Seeded(88675123);
    for (uint32_t expected : kPublished) EXPECT_EQ(r.Next(), expected);
}

TEST(RNG_XOR128, SeedingLeavesBuffersAndCountersAlone) {
    RNG_XOR128 r = Seeded(1);
    r.NextByte();
    r.Seed(88675123);
    // The byte buffer's position survives reseeding: only the four state words are reset.
    EXPECT_EQ(r.byteCounter, 1);
    EXPECT_EQ(r.x, 123456789u);
    EXPECT_EQ(r.y, 362436069u);
    EXPECT_EQ(r.z, 521288629u);
    EXPECT_EQ(r.w, 88675123u);
}

TEST(RNG_XOR128, BytesComeOutInOrderOneTwoThreeZero) {
    // Each word gives bytes from bits 8, 16 and 24, then its low byte, before moving on to the
    // next word.
    RNG_XOR128 r = Seeded(88675123);
    const uint32_t w0 = kPublished[0];
    const uint32_t w1 = kPublished[1];
    const uint8_t expected[] = {
        static_cast<uint8_t>(w0 >> 8), static_cast<uint8_t>(w0 >> 16), static_cast<uint8_t>(w0 >> 24),
        static_cast<uint8_t>(w0),      static_cast<uint8_t>(w1 >> 8),
    };
    for (uint8_t e : expected) EXPECT_EQ(r.NextByte(), e);
}

TEST(RNG_XOR128, ShortsComeOutHighHalfFirst) {
    RNG_XOR128 r = Seeded(88675123);
    EXPECT_EQ(r.NextShort(), kPublished[0] >> 16);
    EXPECT_EQ(r.NextShort(), kPublished[0] & 0xFFFF);
    EXPECT_EQ(r.NextShort(), kPublished[1] >> 16);
}

TEST(RNG_XOR128, FloatAndDoubleDerivationsAreBitExact) {
    RNG_XOR128 r = Seeded(88675123);
    // Shifting right by 9 leaves 23 bits, exactly a float mantissa. With exponent 0x3F8, the value
    // lies in [1, 2), and subtracting 1 maps it to [0, 1).
    EXPECT_EQ(std::bit_cast<uint32_t>(r.Float01()),
              std::bit_cast<uint32_t>(std::bit_cast<float>((kPublished[0] >> 9) | 0x3F800000u) - 1.0f));
    // Float01 consumed the first word, so Double01 uses the second. Its 32 bits fill the top of
    // the 52-bit mantissa (shift 20).
    EXPECT_EQ(std::bit_cast<uint64_t>(r.Double01()),
              std::bit_cast<uint64_t>(std::bit_cast<double>(0x3FF0000000000000ull |
                                                           (uint64_t{kPublished[1]} << 20)) -
                                      1.0));
    // FineDouble01 takes p then q.
    const uint64_t hi = (kPublished[3] & 0x000FFFFFu) | 0x3FF00000u;
    const uint64_t lo = kPublished[2] >> 2;
    EXPECT_EQ(std::bit_cast<uint64_t>(r.FineDouble01()), std::bit_cast<uint64_t>(std::bit_cast<double>((hi << 32) | lo) - 1.0));
    // Pinned values for the same seed, so a change of derivation shows.
    RNG_XOR128 s = Seeded(88675123);
    EXPECT_DOUBLE_EQ(s.Double01(), 0.8618663498200476);
    EXPECT_DOUBLE_EQ(s.FineDouble01(), 0.017984415699500156);
}

TEST(RNG_XOR128, Float01OfAZeroDrawIsZero) {
    RNG_XOR128 r{};
    // An all-zero xorshift state stays zero. 1.0f - 1.0f gives exactly 0, so the result can reach
    // the bottom of [0, 1).
    r.x = r.y = r.z = r.w = 0;  // the next output is 0
    EXPECT_EQ(r.Float01(), 0.0f);
}

TEST(RNG_XOR128, RangesStayInsideAndDegenerateRangesAreSafe) {
    RNG_XOR128 r = Seeded(7);
    for (int i = 0; i < 2000; ++i) {
        // Range is half-open, so it gives -3 to 3. RangeInclusive includes both ends.
        const int v = r.Range(-3, 4);
        EXPECT_GE(v, -3);
        EXPECT_LT(v, 4);
        const int w = r.RangeInclusive(2, 5);
        EXPECT_GE(w, 2);
        EXPECT_LE(w, 5);
        EXPECT_LT(r.UniformBelow(10), 10u);
        const int u = r.UniformRangeInclusive(-1, 1);
        EXPECT_GE(u, -1);
        EXPECT_LE(u, 1);
        const float f = r.FloatRange(2.0f, 3.0f);
        EXPECT_GE(f, 2.0f);
        EXPECT_LT(f, 3.0f);
        const double d = r.FineDoubleBelow(5.0);
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 5.0);
    }
    EXPECT_EQ(r.Below(1), 0u);
    EXPECT_EQ(r.Range(9, 10), 9);
    EXPECT_EQ(r.RangeInclusive(4, 4), 4);
    // Empty and reversed ranges give 0 (or a) instead of dividing by zero.
    EXPECT_EQ(r.Below(0), 0u);
    EXPECT_EQ(r.UniformBelow(0), 0u);
    EXPECT_EQ(r.Range(5, 5), 5);
    // A reversed half-open range returns its lower argument a.
    EXPECT_EQ(r.Range(5, 2), 5);
    EXPECT_EQ(r.UniformRange(3, 3), 3);
    EXPECT_EQ(r.RangeInclusive(5, 4), 5);
}

TEST(RNG_XOR128, UniformBelowRejectsDrawsUnderTheThreshold) {
    // For n = 2^31 + 1 the threshold (2^32 - n) mod n is 2^31 - 1, so about
    // half of all draws are rejected.
    const uint32_t n = 0x80000001u;
    const uint32_t threshold = 0x7FFFFFFFu;
    RNG_XOR128 r = Seeded(12345);
    // ref is a copy walking the same stream, so it can replay the rejection loop by hand.
    RNG_XOR128 ref = r;
    for (int i = 0; i < 200; ++i) {
        uint32_t d = ref.Next();
        while (d < threshold) d = ref.Next();
        // Each accepted draw is reduced mod n, and the two generators must stay in step across all
        // 200 rounds.
        ASSERT_EQ(r.UniformBelow(n), d % n);
    }
}

TEST(RNG_XOR128, SameSeedSameRun) {
    RNG_XOR128 a = Seeded(424242);
    RNG_XOR128 b = Seeded(424242);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

TEST(RNG_dxlib, EmptyRangesDrawNothing) {
    RNG_dxlib& g = RNG_dxlib::GetInstance();
    // GetInstance returns the same object each time.
    EXPECT_EQ(&g, &RNG_dxlib::GetInstance());
    EXPECT_EQ(g.Below(0), 0u);
    EXPECT_EQ(g.Range(7, 7), 7);
    EXPECT_EQ(g.Below(1), 0u);
    EXPECT_EQ(g.RangeInclusive(3, 3), 3);
}

TEST(RNG_dxlib, SeedingRepeatsTheKitSequenceAndValuesStayInRange) {
    RNG_dxlib& g = RNG_dxlib::GetInstance();
    g.Seed(99);
    int first[16];
    for (int& v : first) v = g.Range(0, 100);
    g.Seed(99);
    for (int v : first) EXPECT_EQ(g.Range(0, 100), v);

    std::set<int> seen;
    for (int i = 0; i < 4000; ++i) {
        const int v = g.RangeInclusive(-2, 2);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 2);
        seen.insert(v);
        const float f = g.Float01();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        const double d = g.Double01();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
        const double fd = g.FineDouble01();
        ASSERT_GE(fd, 0.0);
        ASSERT_LT(fd, 1.0);
        // The kit's raw draws fit in 31 bits.
        ASSERT_LE(g.Next(), 0x7FFFFFFFu);
    }
    // All five values of [-2, 2] appear within 4000 draws.
    EXPECT_EQ(seen.size(), 5u);
}

TEST(RNG_dxlib, ScriptedDrawsAnswerTheirOwnBoundFirstAndInOrder) {
    RNG_dxlib& rng = RNG_dxlib::GetInstance();
    rng.Seed(7);
    const int unscripted = rng.RangeInclusive(0, 0xFFFFFF);
    rng.Seed(7);
    // A script is keyed by the largest offset a call can return: 23 for the half-open span -12 to
    // 12, and 1 for the inclusive span 1000 to 1001.
    rng.ScriptForTesting(23, {5, 40});
    rng.ScriptForTesting(1, {1});
    // The bound 0xFFFFFF has no script and gives the same draw as after the plain Seed(7), so held
    // scripts did not disturb the kit's stream.
    EXPECT_EQ(rng.RangeInclusive(0, 0xFFFFFF), unscripted) << "other bounds still draw from the kit";
    EXPECT_EQ(rng.RangeInclusive(1000, 1001), 1001);
    // The scripted 5 is an offset from the low end: -12 + 5 = -7.
    EXPECT_EQ(rng.Range(-12, 12), -7);
    // 40 exceeds the bound 23, so -12 + 23 = 11.
    EXPECT_EQ(rng.Range(-12, 12), 11) << "clamped to the bound";
    // Used values are removed, and once a bound's script is empty, draws return to the kit.
    EXPECT_TRUE(rng.scriptedDraws.empty());
    const int fromKit = rng.Range(-12, 12);
    EXPECT_GE(fromKit, -12);
    EXPECT_LT(fromKit, 12);
}

}  // namespace
