#include "game/scenes/scene_patterns.h"

#include <algorithm>

#include "engine/base/look_basics.h"
#include "engine/media/draw_field.h"
#include "engine/media/sound_control.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"

// The talk player and its effects are in talk_scene.cpp, the staff roll's
// spawner in staff_roll.cpp.

namespace {
// Letter objects: a word on the field that eases from cell to cell over 5
// frames and sounds once, at double rate, when the player steps on it.
constexpr double kLetterEaseFrames = 5.0;
constexpr double kLetterCellPixels = 64.0;
constexpr int kLetterPriority = 11;
constexpr double kLetterSoundRate = 2.0;
}  // namespace

int32_t mp_staffroll_chars(Entity* letters) {
    const Entity& player = GameControl::GetInstance().activeWorld().player;
    for (int k = letters->moveWork[0]; k <= letters->moveWork[1]; ++k) {
        if (player.y != letters->y || player.x != letters->x + k || letters->moveWork[4] != 0) continue;
        SoundControl::GetInstance().PlaySE(StrCode("eatfood"), 1.0, kLetterSoundRate, -1, 0);
        letters->moveWork[4] = 1;
    }
    return 0;
}

int32_t ap_staffroll_chars(Entity* letters, DrawField* field) {
    const GameControl& g = GameControl::GetInstance();
    const double t = std::clamp(g.framesSinceTurn / kLetterEaseFrames, 0.0, 1.0);
    const double e = t * (2 - t);
    const double column = letters->prevX + (letters->x - letters->prevX) * e;
    const double row = letters->prevY + (letters->y - letters->prevY) * e;
    field->queueSprite({.family = letters->kind, .priority = kLetterPriority,
                        .x = g.fieldOriginX + kLetterCellPixels * column,
                        .y = g.fieldOriginY + kLetterCellPixels * row, .originX = 0.5, .originY = 0.5});
    return 0;
}
