#include "game/player/player_patterns.h"

#include <algorithm>

#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"

namespace {
constexpr int kPlayerPriority = 20;
constexpr double kBoxSize = 40.0;
constexpr double kGlideFrames = 6.0;
constexpr int kBlendPremultipliedAlpha = 17;
}  // namespace

// Stand-in: a plain box in the player's colour gliding from its previous cell to its cell; still lacks the character's sprites and animations.
int32_t ap_velna_playerchar(Entity* entity, DrawField* drawField) {
    const GameControl& g = GameControl::GetInstance();
    const double t = std::clamp(g.framesSinceTurn / kGlideFrames, 0.0, 1.0);
    const double eased = (3.0 - 2.0 * t) * t * t;
    const double cellX = entity->prevX + (entity->x - entity->prevX) * eased;
    const double cellY = entity->prevY + (entity->y - entity->prevY) * eased;
    drawField->queueSprite(GraphCtrl::family_PlainBox, 0, kPlayerPriority, g.fieldOriginX + cellX * g.cellSize,
                           g.fieldOriginY + cellY * g.cellSize, kBoxSize / 2.0, kBoxSize / 2.0, 0.0, false, false, 0.5,
                           0.5, kBlendPremultipliedAlpha, 255, entity->randomTag & 0xFFFFFF);
    return 0;
}

// Stand-ins: register nothing yet; they still lack the flower and ice characters.
void registerFlowerCharacterPatterns() {}
void registerIceCharacterPatterns() {}
