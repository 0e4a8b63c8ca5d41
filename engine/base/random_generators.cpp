/*
 * Two generators with one interface: RNG_XOR128, a xorshift generator over four 32-bit words of
 * state, and RNG_dxlib, which draws from the kit's generator through KitDraw, where tests can
 * queue scripted values per bound. Integer draws are reduced from these raw draws, and float and
 * double draws fill the mantissa of a number in [1, 2) and take 1 off, giving [0, 1).
 */
#include "engine/base/random_generators.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/base/base_parts.h"
#include "kit/random.h"
#include "kit/time.h"

namespace {

// OR-ing in the exponent of 1.0 yields [1, 2) with the caller's 23 mantissa bits; for example
// 0x400000 gives 1.5, so 0.5 is returned. Callers keep to 23 bits so nothing spills into the
// exponent.
float FloatFromMantissa(uint32_t mantissaBits) {
    return std::bit_cast<float>(mantissaBits | 0x3F800000u) - 1.0f;
}

// The double form of the same step, with 52 mantissa bits.
double DoubleFromBits(uint64_t bits) { return std::bit_cast<double>(bits | 0x3FF0000000000000ull) - 1.0; }

// The kit draw over a 64-bit bound: anything outside [0, INT_MAX] draws 0. A
// value scripted for the bound by a test comes first.
uint32_t KitDraw(int64_t max) {
    // Bounds that do not fit the kit's int argument draw 0 without consulting the script.
    if (max <= 0 || max > INT32_MAX) return 0;
    uint32_t scripted = 0;
    if (RNG_dxlib::GetInstance().TakeScriptedDraw(max, scripted)) return scripted;
    return static_cast<uint32_t>(kit::RandDraw(static_cast<int>(max)));
}

}  // namespace

// ---------------------------------------------------------------- RNG_XOR128

void RNG_XOR128::Seed(int s) {
    x = 123456789u;
    y = 362436069u;
    z = 521288629u;
    w = static_cast<uint32_t>(s);
}

void RNG_XOR128::SeedByTime() { Seed(kit::NowMs()); }

uint32_t RNG_XOR128::Next() {
    const uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    return w;
}

uint8_t RNG_XOR128::NextByte() {
    // One Next serves four calls; the counter rises before the index is taken, so the bytes come
    // from bits 8, 16, 24 and then 0 of the word.
    if (byteCounter % 4 == 0) byteBuffer = Next();
    ++byteCounter;
    const int index = byteCounter % 4;
    return static_cast<uint8_t>(byteBuffer >> (8 * index));
}

uint16_t RNG_XOR128::NextShort() {
    // Likewise two calls per Next, the upper half first, then the lower.
    if (shortCounter % 2 == 0) shortBuffer = Next();
    ++shortCounter;
    const int index = shortCounter % 2;
    return static_cast<uint16_t>(shortBuffer >> (16 * index));
}

int RNG_XOR128::Range(int a, int b) {
    const int64_t span = static_cast<int64_t>(b) - a;
    // The range is half-open [a, b); an empty or reversed one returns a.
    if (span <= 0) return a;
    return static_cast<int>(a + static_cast<int64_t>(Below(static_cast<uint32_t>(span))));
}

uint32_t RNG_XOR128::Below(uint32_t n) {
    if (n == 0) return 0;
    return NextUnsigned() % n;
}

uint32_t RNG_XOR128::NextUnsigned() { return Next(); }

int RNG_XOR128::RangeInclusive(int a, int b) {
    const int64_t span = static_cast<int64_t>(b) - a + 1;
    if (span <= 0) return a;
    // Only a = INT_MIN with b = INT_MAX gives a span of 2^32, where every 32-bit value is a valid
    // draw.
    if (span > UINT32_MAX) return static_cast<int>(Next());
    return static_cast<int>(a + static_cast<int64_t>(Below(static_cast<uint32_t>(span))));
}

int RNG_XOR128::UniformRange(int a, int b) {
    const int64_t span = static_cast<int64_t>(b) - a;
    if (span <= 0) return a;
    return static_cast<int>(a + static_cast<int64_t>(UniformBelow(static_cast<uint32_t>(span))));
}

uint32_t RNG_XOR128::UniformBelow(uint32_t n) {
    if (n == 0) return 0;
    // Rejecting draws below 2^32 mod n leaves a count of values that is a multiple of n, so the
    // modulo favours no result; for n = 3 the threshold is 1 and only 0 is redrawn.
    const uint32_t threshold = (0u - n) % n;  // (2^32 - n) mod n
    uint32_t r = Next();
    while (r < threshold) r = Next();
    return r % n;
}

int RNG_XOR128::UniformRangeInclusive(int a, int b) {
    const int64_t span = static_cast<int64_t>(b) - a + 1;
    if (span <= 0) return a;
    if (span > UINT32_MAX) return static_cast<int>(Next());
    return static_cast<int>(a + static_cast<int64_t>(UniformBelow(static_cast<uint32_t>(span))));
}

float RNG_XOR128::FloatRange(float a, float b) {
    return static_cast<float>(a + static_cast<double>(Float01()) * (static_cast<double>(b) - a));
}

float RNG_XOR128::FloatBelow(float v) { return static_cast<float>(static_cast<double>(Float01()) * v); }

float RNG_XOR128::Float01() { return FloatFromMantissa(Next() >> 9); }

double RNG_XOR128::DoubleRange(double a, double b) { return a + Double01() * (b - a); }

double RNG_XOR128::DoubleBelow(double v) { return Double01() * v; }

// Next fills the top 32 of the 52 mantissa bits, so results step by 2^-32.
double RNG_XOR128::Double01() { return DoubleFromBits(static_cast<uint64_t>(Next()) << 20); }

double RNG_XOR128::FineDoubleRange(double a, double b) { return a + FineDouble01() * (b - a); }

double RNG_XOR128::FineDoubleBelow(double v) { return FineDouble01() * v; }

double RNG_XOR128::FineDouble01() {
    const uint32_t p = Next();
    const uint32_t q = Next();
    // The upper word joins 20 bits of q to the exponent of 1.0 and the lower word holds p >> 2,
    // building a double in [1, 2) before 1 is taken off.
    const uint64_t high = (q & 0x000FFFFFu) | 0x3FF00000u;
    const uint64_t low = p >> 2;
    return std::bit_cast<double>((high << 32) | low) - 1.0;
}

// ----------------------------------------------------------------- RNG_dxlib

RNG_dxlib& RNG_dxlib::GetInstance() { return *CurrentBaseParts().rng; }

void RNG_dxlib::Seed(int s) { kit::RandSeed(s); }

void RNG_dxlib::ScriptForTesting(int64_t max, std::initializer_list<uint32_t> draws) {
    // Draws queue per bound; TakeScriptedDraw hands out the first one queued for a matching bound.
    for (uint32_t d : draws) scriptedDraws.push_back({max, d});
}

bool RNG_dxlib::TakeScriptedDraw(int64_t max, uint32_t& draw) {
    for (auto it = scriptedDraws.begin(); it != scriptedDraws.end(); ++it) {
        if (it->max != max) continue;
        // A scripted value larger than the bound is cut down to the bound.
        draw = static_cast<uint32_t>(std::min<int64_t>(it->draw, max));
        scriptedDraws.erase(it);
        return true;
    }
    return false;
}

void RNG_dxlib::SeedByTime() { Seed(kit::NowMs()); }

uint32_t RNG_dxlib::Next() { return KitDraw(0x7FFFFFFF); }

uint8_t RNG_dxlib::NextByte() { return static_cast<uint8_t>(KitDraw(0xFF)); }

uint16_t RNG_dxlib::NextShort() { return static_cast<uint16_t>(KitDraw(0xFFFF)); }

int RNG_dxlib::Range(int a, int b) {
    // b - a - 1 is the largest offset of the half-open range; when b is a + 1, or b is not above
    // a, the bound is not positive and a is returned.
    return static_cast<int>(a + static_cast<int64_t>(KitDraw(static_cast<int64_t>(b) - a - 1)));
}

uint32_t RNG_dxlib::Below(uint32_t n) { return KitDraw(static_cast<int64_t>(n) - 1); }

uint32_t RNG_dxlib::NextUnsigned() { return Next(); }

int RNG_dxlib::RangeInclusive(int a, int b) {
    return static_cast<int>(a + static_cast<int64_t>(KitDraw(static_cast<int64_t>(b) - a)));
}

int RNG_dxlib::UniformRange(int a, int b) { return Range(a, b); }

uint32_t RNG_dxlib::UniformBelow(uint32_t n) { return Below(n); }

int RNG_dxlib::UniformRangeInclusive(int a, int b) { return RangeInclusive(a, b); }

float RNG_dxlib::FloatRange(float a, float b) {
    return static_cast<float>(a + static_cast<double>(Float01()) * (static_cast<double>(b) - a));
}

float RNG_dxlib::FloatBelow(float v) { return static_cast<float>(static_cast<double>(Float01()) * v); }

// The bound keeps the draw within the 23 bits FloatFromMantissa takes.
float RNG_dxlib::Float01() { return FloatFromMantissa(KitDraw(0x7FFFFF)); }

double RNG_dxlib::DoubleRange(double a, double b) { return a + Double01() * (b - a); }

double RNG_dxlib::DoubleBelow(double v) { return Double01() * v; }

// The 31-bit draw shifted by 21 fills the top 31 of the 52 mantissa bits.
double RNG_dxlib::Double01() { return DoubleFromBits(static_cast<uint64_t>(KitDraw(0x7FFFFFFF)) << 21); }

double RNG_dxlib::FineDoubleRange(double a, double b) { return a + FineDouble01() * (b - a); }

double RNG_dxlib::FineDoubleBelow(double v) { return FineDouble01() * v; }

double RNG_dxlib::FineDouble01() {
    const uint64_t p = KitDraw(0x7FFFFFFF);
    // The 21-bit q fills mantissa bits 0 to 20 beneath p's 31 bits, so all 52 come from draws.
    const uint64_t q = KitDraw(0x1FFFFF);
    return DoubleFromBits((p << 21) | q);
}
