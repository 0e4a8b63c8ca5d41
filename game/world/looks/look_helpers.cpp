/*
 * Helpers shared by the look code: cell-to-screen conversion from the game's field origin and cell
 * size, an eased glide between an entity's previous and current cell, degree conversion and the
 * queuing of small system texts. Each call reads GameControl afresh, so results follow the current
 * field layout and turn timing.
 */
#include "game/world/looks/look_helpers.h"

#include <algorithm>
#include <numbers>

#include "engine/base/look_basics.h"
#include "engine/base/text_draw_param.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/text_bundle.h"
#include "game/world/entities/game_control.h"

// Clamped first, so inputs below 0 give 0 and above 1 give 1; 0.5 gives 0.25.
double easeInUnit(double u) {
    const double c = Clamp01(u);
    return c * c;
}

ScreenPoint cellScreenPosition(int x, int y) {
    // The cell's top-left in screen pixels: cell size 32 and origin (100, 50) put cell (2, 3) at
    // (164, 146).
    const GameControl& game = GameControl::GetInstance();
    return {game.fieldOriginX + static_cast<double>(game.cellSize) * x,
            game.fieldOriginY + static_cast<double>(game.cellSize) * y};
}

ScreenPoint glidePosition(const Entity& entity) {
    const ScreenPoint from = cellScreenPosition(entity.prevX, entity.prevY);
    const ScreenPoint to = cellScreenPosition(entity.x, entity.y);
    // The weight k rises from 0 at the turn to 1 at frame 5 and interpolates both axes, so the
    // entity slides along a straight line between cells.
    const double k = EaseOutQuad01(GameControl::GetInstance().framesSinceTurn / 5.0);
    return {from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k};
}

// Uses the player's current cell, not the glide, so homing effects aim where the player ends up.
ScreenPoint playerScreenPosition() {
    const Entity& player = GameControl::GetInstance().activeWorld().player;
    return cellScreenPosition(player.x, player.y);
}

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

void drawSmallSystemText(DrawField* field, int priority, StringCode textId, double x, double y, int colour,
                         int blendValue, std::initializer_list<tt::FormatArg> args) {
    auto* text = static_cast<tt::textframe*>(SystemTextHolder::GetInstance().GetText(textId));
    // A text id with no entry draws nothing rather than failing.
    if (text == nullptr) return;
    TextDrawParam param;
    param.Init(StrCode("system-text-smaller-edge"), x, y);
    param.SetCompiledText(text);
    // Anchor (0.5, 0) centres the text horizontally on x and hangs it below y.
    param.SetAnchor(0.5, 0.0);
    param.SetColor(colour, 0);
    param.SetBlend(17, blendValue);
    FontControl::GetInstance().drawString(param, field, priority, args);
}
