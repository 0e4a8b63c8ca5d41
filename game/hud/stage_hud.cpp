#include "game/hud/stage_hud.h"

#include <algorithm>

#include "engine/core/string_code.h"
#include "engine/media/draw_field.h"
#include "game/world/entities/entity.h"

namespace {

// The plain 2 x 2 white box of the system sheet.
constexpr StringCode kPlainBoxFamily = StrCode("dot");
constexpr int kHpBarPriority = 12;
constexpr int kPlainAlphaBlend = 17;
constexpr double kHpBarHalfWidth = 16.0;  // box scale for a full bar (32 px)
constexpr double kHpBarHalfHeight = 1.5;
constexpr int kHpBarColour = 0xE04040;

}  // namespace

void drawNowPlayingBanner(Entity*, DrawField*, double) {}

void drawEnemyHPBar(Entity* enemy, DrawField* field, double x, double y, double offset, double scaleX,
                    double scaleY) {
    if (enemy == nullptr || field == nullptr || enemy->maxHp <= 0) return;
    const double share = std::clamp(static_cast<double>(enemy->hp) / enemy->maxHp, 0.0, 1.0);
    if (share <= 0.0) return;
    field->queueSprite(kPlainBoxFamily, 0, kHpBarPriority, x - kHpBarHalfWidth * 2.0 * scaleX * (1.0 - share) / 2.0,
                       y - offset, kHpBarHalfWidth * share * scaleX, kHpBarHalfHeight * scaleY, 0.0, false, false,
                       0.5, 0.5, kPlainAlphaBlend, 255, kHpBarColour);
}
