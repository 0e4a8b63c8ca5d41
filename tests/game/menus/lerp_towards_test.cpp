#include "game/menus/lerp_towards.h"

#include <gtest/gtest.h>

namespace {

TEST(LerpTowards, StepsByTheClampedRateAndSnapsWithinEpsilon) {
    const struct {
        double current, target, rate, epsilon, want;
    } cases[] = {
        {0, 100, 0.3, 0.5, 30},          // one step of 30 %
        {100, -21, 0.444, 0.5, 100 - 121 * 0.444},
        {99.6, 100, 0.3, 0.5, 100},      // within epsilon: the target itself
        {100.5, 100, 0.3, 0.5, 100},     // the edge of epsilon counts
        {98, 100, 0.3, 0.5, 98.6},
        {0, 100, 2.0, 0.5, 100},         // rate clamped to 1
        {0, 100, -1.0, 0.5, 0},          // rate clamped to 0
        {5, 5, 0.3, 0.0, 5},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(lerpTowards(c.current, c.target, c.rate, c.epsilon), c.want)
            << c.current << " -> " << c.target << " at " << c.rate;
    }
}

}  // namespace
