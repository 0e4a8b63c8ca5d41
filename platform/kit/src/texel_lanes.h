#pragma once
// Internal to the kit: an 8-bit RGBA texel's four channels spread into the
// 16-bit lanes of one 64-bit word, so the CPU's arithmetic on all four runs
// at once without one lane reaching into the next (a product of two bytes
// and a rounding half still fit a lane).
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kit::detail {

inline constexpr uint64_t kLanes = 0x00ff00ff00ff00ffull;
// Half of 256 in every lane: the rounding of a step that divides by 256.
inline constexpr uint64_t kLaneHalves = 0x0080008000800080ull;

inline uint64_t Spread(uint32_t t) {
    const uint64_t x = t;
    return (x & 0xffu) | ((x & 0xff00u) << 8) | ((x & 0xff0000u) << 16) | ((x & 0xff000000u) << 24);
}

inline uint32_t Gather(uint64_t x) {
    return static_cast<uint32_t>((x & 0xffu) | ((x >> 8) & 0xff00u) | ((x >> 16) & 0xff0000u) |
                                 ((x >> 24) & 0xff000000u));
}

// A texel with its first and third bytes swapped: red-first order to
// blue-first and back.
inline uint32_t SwapRedAndBlue(uint32_t t) {
    return (t & 0xff00ff00u) | ((t >> 16) & 0xffu) | ((t & 0xffu) << 16);
}

// Lanes of at most 510 each, every one above 255 cut to 255.
inline uint64_t SaturateLanes(uint64_t sum) {
    const uint64_t overflow = sum & 0x0100010001000100ull;
    return (sum | (overflow - (overflow >> 8))) & kLanes;
}

#ifdef __SSE2__
// Four texels in one SSE2 register, tested at once.
inline bool SameFour(__m128i a, __m128i b) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(a, b)) == 0xffff;
}
// Every alpha byte 255.
inline bool OpaqueFour(__m128i t) {
    return SameFour(_mm_or_si128(t, _mm_set1_epi32(0x00ffffff)), _mm_set1_epi32(-1));
}
// Every byte 0.
inline bool EmptyFour(__m128i t) {
    return SameFour(t, _mm_setzero_si128());
}
#endif

}  // namespace kit::detail
