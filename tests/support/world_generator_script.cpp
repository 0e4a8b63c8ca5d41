#include "tests/support/world_generator_script.h"

#include <gtest/gtest.h>

#include "engine/base/random_generators.h"

namespace {

// xorshift128 makes each output from the oldest state word a and the newest
// output b: b ^ (b >> 19) ^ mix(a), with mix(a) = t ^ (t >> 8), t = a ^ (a << 11).
// Both shifts are invertible, so every state word can be solved for.
uint32_t newestPart(uint32_t b) { return b ^ (b >> 19); }

uint32_t unmix(uint32_t mixed) {
    // Undo t ^ (t >> 8), then a ^ (a << 11).
    const uint32_t t = mixed ^ (mixed >> 8) ^ (mixed >> 16) ^ (mixed >> 24);
    return t ^ (t << 11) ^ (t << 22);
}

// The oldest word that turns `previous` into `output`.
uint32_t solveOldest(uint32_t previous, uint32_t output) { return unmix(output ^ newestPart(previous)); }

}  // namespace

void ScriptWorldGenerator(RNG_XOR128& rng, std::initializer_list<uint32_t> draws) {
    ASSERT_LE(draws.size(), static_cast<size_t>(kMaxScriptedDraws)) << "the state holds four draws at most";
    // Unscripted places get arbitrary fixed values.
    uint32_t o[kMaxScriptedDraws] = {0x2545F491u, 0x9E3779B9u, 0x85EBCA6Bu, 0xC2B2AE35u};
    int i = 0;
    for (uint32_t d : draws) o[i++] = d;
    // Draw 1 takes x and w, draw 2 y and draw 1, draw 3 z and draw 2, draw 4 w and draw 3.
    rng.w = solveOldest(o[2], o[3]);
    rng.x = solveOldest(rng.w, o[0]);
    rng.y = solveOldest(o[0], o[1]);
    rng.z = solveOldest(o[1], o[2]);
}
