/*
 * Tries seeds from 1 upward and reseeds again after a match, so the code under test starts from
 * the same state that `wanted` saw.
 */
#include "tests/support/global_generator_script.h"

#include <gtest/gtest.h>

#include "engine/core/random_generators.h"

void ScriptGlobalGenerator(const std::function<bool()>& wanted) {
    RNG_dxlib& rng = RNG_dxlib::GetInstance();
    for (int seed = 1; seed < kMaxScriptSeeds; ++seed) {
        rng.Seed(seed);
        if (!wanted()) continue;
        rng.Seed(seed);
        return;
    }
    ADD_FAILURE() << "no seed gives the wanted draws";
}
