#pragma once
// Scripts the global generator (RNG_dxlib) for a test: reseeds it with the
// first seed under which `wanted`, drawing from RNG_dxlib exactly as the code
// under test will, answers true. The kit generator itself stays real; only
// its seed is chosen.
#include <functional>

// Fails the test when no seed below kMaxScriptSeeds fits.
void ScriptGlobalGenerator(const std::function<bool()>& wanted);

inline constexpr int kMaxScriptSeeds = 100000;
