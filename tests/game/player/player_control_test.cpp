#include "game/player/player_control.h"

#include <gtest/gtest.h>

#include "tests/support/world_fixture.h"

namespace {

using PlayerControlTest = WorldFixture;

TEST_F(PlayerControlTest, MovesByTheInputBitsInsideThePlayArea) {
    struct Case {
        uint32_t bits;
        int x, y;      // start
        int toX, toY;  // after the move
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},   {1, 0, 0, -1, 0},  {2, 0, 0, 1, 0},  {4, 0, 0, 0, -1},  {8, 0, 0, 0, 1},
        {5, 0, 0, -1, -1}, {6, 0, 0, 1, -1},  {9, 0, 0, -1, 1}, {10, 0, 0, 1, 1},
        {3, 0, 0, 0, 0},   {12, 0, 0, 0, 0},  // charge and item use are not moves
        {1, -2, 0, -2, 0}, {10, 2, 2, 2, 2},  {6, 2, 0, 2, -1},  // the edges of the 5 x 5 area hold
    };
    for (const Case& c : cases) {
        Entity& p = live().player;
        p.x = c.x;
        p.y = c.y;
        p.inputBits = c.bits;
        EXPECT_EQ(mp_player(&p), 0);
        EXPECT_EQ(p.x, c.toX) << c.bits;
        EXPECT_EQ(p.y, c.toY) << c.bits;
    }
    game().fieldExtentRight = 4;
    Entity& p = live().player;
    p.x = 2;
    p.inputBits = 2;
    mp_player(&p);
    EXPECT_EQ(p.x, 3) << "the area follows the game object's extents";
}

}  // namespace
