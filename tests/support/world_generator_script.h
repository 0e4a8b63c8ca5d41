#pragma once
// Scripts the world generator: sets its four state words so that its next
// Next() calls return the given values, in order (up to four; after them the
// generator runs on from that state as usual).
#include <cstdint>
#include <initializer_list>

class RNG_XOR128;

inline constexpr int kMaxScriptedDraws = 4;

void ScriptWorldGenerator(RNG_XOR128& rng, std::initializer_list<uint32_t> draws);
