#pragma once
// The kit's global random generator: a seedable Mersenne twister giving
// uniform integers in [0, max], max included.

namespace kit {

// Uniform integer in [0, max]. A negative max yields 0.
int RandDraw(int max);

// Re-seeds the global generator.
void RandSeed(int seed);

}  // namespace kit
