#include "game/menus/game_over_screen.h"

#include "engine/core/string_code.h"
#include "engine/media/input_control.h"
#include "game/player/player_defeat.h"
#include "game/world/entities/game_control.h"

void gameOverScreen(DrawField* field, int32_t characterType) {
    const int32_t status = drawPlayerDefeat(field, characterType, 0, -1);
    if (status == kDefeatRunning) return;
    GameControl& g = GameControl::GetInstance();
    if (!g.simulating && InputControl::GetInstance().GetDownFrames(StrCode("ok")) == 1) g.backToTitle = 1;
}
