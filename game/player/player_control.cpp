#include "game/player/player_control.h"

#include <algorithm>

#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"

// Stand-in: the move only; still lacks attacks, charge, item use and the characters' own rules.
int32_t mp_player(Entity* player) {
    const uint32_t bits = player->inputBits;
    // Charge (left + right) and item use (up + down) are not moves.
    if (bits == kInputCharge || bits == kInputItem) return 0;
    int dx = 0;
    int dy = 0;
    if (bits & kInputLeft) --dx;
    if (bits & kInputRight) ++dx;
    if (bits & kInputUp) --dy;
    if (bits & kInputDown) ++dy;
    const GameControl& game = GameControl::GetInstance();
    player->x = std::clamp(player->x + dx, -game.fieldExtentLeft, game.fieldExtentRight);
    player->y = std::clamp(player->y + dy, -game.fieldExtentUp, game.fieldExtentDown);
    return 0;
}
