#include "kit/random.h"

#include <cstdint>
#include <random>

namespace kit {
namespace {

std::mt19937& Generator() {
    static std::mt19937 engine(5489u);
    return engine;
}

}  // namespace

int RandDraw(int max) {
    if (max <= 0) return 0;
    // Rejection sampling over 32-bit words: exact uniformity and the same
    // sequence for a seed whatever the standard library's distributions do.
    const uint64_t span = static_cast<uint64_t>(max) + 1;
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    for (;;) {
        const uint64_t r = Generator()();
        if (r < limit) return static_cast<int>(r % span);
    }
}

void RandSeed(int seed) { Generator().seed(static_cast<uint32_t>(seed)); }

}  // namespace kit
