// The flower character's status panel: the standard panel's layers with
// the flower character's faces, rows a little closer together, a row of the
// three charge attacks, and the flower ring and queue where the held item
// would be.
#include <cmath>
#include <numbers>

#include "engine/base/look_basics.h"
#include "engine/base/profiler.h"
#include "engine/base/text_helpers.h"
#include "engine/media/draw_field.h"
#include "game/hud/flower_ring.h"
#include "game/hud/status_panel_layout.h"
#include "game/player/flower_tables.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"

namespace {

constexpr StringCode kFlowerMarks = StrCode("hud-marks");

// One face of the flower character by expression: its sprite, x, the drop
// below the face's line and its scale factor.
struct FlowerFaceRow {
    int expression;
    StringCode sprite;
    double x;
    int drop;
    double scale;
};

constexpr FlowerFaceRow kFlowerFaces[] = {
    {1, StrCode("hud-face-bixie-1"), 130.0, 0, 0.88}, {2, StrCode("hud-face-bixie-2"), 130.0, 0, 0.88},
    {3, StrCode("hud-face-bixie-3"), 130.0, 0, 0.88}, {4, StrCode("hud-face-bixie-4"), 130.0, 0, 0.88},
    {5, StrCode("hud-face-bixie-5"), 70.0, 0, 0.88},  {6, StrCode("hud-face-bixie-6"), 190.0, 0, 0.88},
    {7, StrCode("hud-face-bixie-7"), 130.0, 0, 0.88}, {8, StrCode("hud-face-bixie-8"), 130.0, 20, 0.925},
};
// The defeated face: while dying and for an unknown expression.
constexpr FlowerFaceRow kFlowerDownFace = {0, StrCode("hud-face-bixie-down"), 130.0, 0, 0.88};

// The face expression is the fourth word of the player's animation state.
constexpr int kFlowerExpressionWord = 3;

const FlowerFaceRow& flowerFaceOf(const Entity& player) {
    if (player.isDying()) return kFlowerDownFace;
    for (const FlowerFaceRow& row : kFlowerFaces)
        if (row.expression == player.animWork[kFlowerExpressionWord]) return row;
    return kFlowerDownFace;
}

void drawBixieFace(DrawField* field, const StatusPanelLayout& layout, const GameControl& game, const Entity& player,
                   int beat) {
    constexpr int kPriority = 8;
    const int y = static_cast<int>(statusFaceBaseY(layout) + statusFaceBounce(layout, game, beat));
    const FlowerFaceRow& face = flowerFaceOf(player);
    const double scale = face.scale * layout.s;
    field->queueSprite({.family = face.sprite, .priority = kPriority, .x = face.x,
                        .y = static_cast<double>(y + face.drop), .scaleX = scale, .scaleY = scale,
                        .originX = 0.5, .blendMode = kBlendMultiply});
}

// The charge-attack types as `hud-marks` ids, with their colour.
enum ChargeAttackType { kChargeNone = 0, kChargeWide = 1, kChargeSpear = 2, kChargeMulti = 3 };
struct ChargeTypeMarks {
    uint64_t largeIcon, smallIcon, largePip, smallPip;
    int colour;
};
constexpr ChargeTypeMarks kChargeTypeMarks[] = {
    {6, 7, 14, 15, 0x999999},  // none
    {2, 3, 10, 11, 0x4444ff},  // wide
    {0, 1, 8, 9, 0xff4444},    // spear
    {4, 5, 12, 13, 0x229922},  // multi
};
constexpr uint64_t kEmptyLargePip = 14;
constexpr uint64_t kEmptySmallPip = 15;
constexpr int kPipsShown = 5;  // levels above five show "+N" after the pips

int chargeLevelOf(const Entity& player, int type) {
    switch (type) {
        case kChargeWide: return player.wideLevel;
        case kChargeSpear: return player.spearLevel;
        case kChargeMulti: return player.multiLevel;
        default: return 0;
    }
}

void queueMark(DrawField* field, uint64_t id, double x, double y, double scale) {
    constexpr int kPriority = 10;
    field->queueSprite({.family = kFlowerMarks, .id = id, .priority = kPriority, .x = x, .y = y,
                        .scaleX = scale, .scaleY = scale, .originX = 0.5, .originY = 0.5});
}

// "+N" for the levels beyond the five pips, outlined in white.
void queueLevelsBeyond(DrawField* field, int level, double x, double y, double scale, int colour) {
    char text[512];
    FormatBuffer512(text, "%+d", level - kPipsShown);
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            if (i != 0 || j != 0) queueHudWord(field, text, 10, x + i, y + j, scale, kWhite);
    queueHudWord(field, text, 11, x, y, scale, colour);
}

// A type's icon and five level pips from `pipX`, each `step` (times the
// scale) after the last; the x after the fifth pip is returned.
double queuePips(DrawField* field, uint64_t levelPip, uint64_t emptyPip, int level, double pipX, double step,
                 double y, double s) {
    double x = pipX;
    for (int i = 1; i <= kPipsShown; ++i) {
        queueMark(field, level >= i ? levelPip : emptyPip, x, y, s);
        x = static_cast<int>(x + step * s);
    }
    return x;
}

// The current charge attack large, the two others small beside it in the
// order of the cycle wide, spear, multi.
void drawChargeAttackRow(DrawField* field, const StatusPanelLayout& layout, const Entity& player) {
    const double s = layout.s;
    const int cY = static_cast<int>(static_cast<int>(layout.barY + 1.75 * layout.rowStep) + layout.slide(0.35));
    const int type = player.chargeType >= kChargeWide && player.chargeType <= kChargeMulti ? player.chargeType
                                                                                          : kChargeNone;
    const ChargeTypeMarks& current = kChargeTypeMarks[type];
    const int level = chargeLevelOf(player, type);
    const double iconX = static_cast<int>(285.0 + 16.0 * s);
    queueMark(field, current.largeIcon, iconX, cY, s);
    const double x6 = queuePips(field, current.largePip, kEmptyLargePip, level, static_cast<int>(iconX + 30.0 * s),
                                20.0, cY, s);
    if (level > kPipsShown) queueLevelsBeyond(field, level, static_cast<int>(x6 - 10.0 * s), cY + 5, 2.0, current.colour);

    const int y1 = static_cast<int>(cY - 8.0 * s);
    const int rows[2] = {y1, static_cast<int>(y1 + 16.0 * s)};
    for (int k = 0; k < 2; ++k) {
        const int other = type == kChargeNone ? (k == 0 ? kChargeMulti : kChargeWide) : (type + k) % 3 + 1;
        const ChargeTypeMarks& marks = kChargeTypeMarks[other];
        const int otherLevel = chargeLevelOf(player, other);
        queueMark(field, marks.smallIcon, iconX + 150.0, rows[k], s);
        const double end = queuePips(field, marks.smallPip, kEmptySmallPip, otherLevel, iconX + 170.0, 12.0, rows[k], s);
        if (otherLevel > kPipsShown)
            queueLevelsBeyond(field, otherLevel, static_cast<int>(end - 4.0 * s), rows[k] + 2, 1.0, marks.colour);
    }
}

void drawFlowerGrazeRow(DrawField* field, const StatusPanelLayout& layout, const Entity& player) {
    const int gY = static_cast<int>(static_cast<int>(layout.barY + 2.45 * layout.rowStep) + layout.slide(0.35));
    const double scale = 0.66 * layout.s;
    queueHudLabel(field, {.whiteFamily = StrCode("hud-graze-label"), .tintFamily = StrCode("hud-graze-label-tint"),
                          .priority = 11, .x = 285.0, .y = static_cast<double>(gY), .scale = scale});
    char text[512];
    FormatBuffer512(text, "%d", player.grazePoints / 10);
    queueHudNumber(field, {.text = text, .x = 437.0, .y = static_cast<double>(gY - 1), .scaleX = scale,
                           .scaleY = scale});
    if (player.grazeBonus > 0)
        queueBonusBadge(field, layout, {381.0, gY + 2.0, 0.5, 395.0, gY + 1.0}, 0xffdd00, 2 * player.grazeBonus, 10,
                        11);
}

void drawFlowerPowerRow(DrawField* field, const StatusPanelLayout& layout, const Entity& player) {
    const int pY = static_cast<int>(static_cast<int>(layout.barY + 3.1 * layout.rowStep) + layout.slide(0.375)) - 1;
    const double scale = 0.66 * layout.s;
    queueHudLabel(field, {.whiteFamily = StrCode("hud-power-label"), .tintFamily = StrCode("hud-power-label-tint"),
                          .priority = 11, .x = 285.0, .y = static_cast<double>(pY), .scale = scale});
    if (player.characterKind == kCharacterFlower) {
        drawFlowerPowerPips(field, layout, player, pY);
        return;
    }
    queuePowerOverCost(field, player, 347.0, pY, scale);
}

// The ring and the queue where the held item would stand: the flower
// character's own sits 50 x s px left and a little lower, without the label.
void drawFlowerPlace(DrawField* field, const StatusPanelLayout& layout, const GameControl& game, const Entity& player) {
    const double s = layout.s;
    const int itemY = static_cast<int>(layout.barY - 10 + layout.slide(0.425));
    double itemX = 730.0;
    int y = itemY;
    if (player.characterKind == kCharacterFlower) {
        itemX = static_cast<int>(730.0 - 50.0 * s);
        y = static_cast<int>(itemY + 10.0 * s);
    } else {
        queueHudLabel(field, {.whiteFamily = StrCode("hud-item-label"), .tintFamily = StrCode("hud-item-label-tint"),
                              .priority = 10, .x = 730.0, .y = static_cast<double>(itemY), .scale = s, .originX = 0.5});
    }
    const int iconY = y + 75;
    // A light and a dark spot circling the ring once every 360 frames.
    const double a = (game.ingameFrame % 360) * std::numbers::pi / 180.0;
    const double r = 8.0 * s;
    field->queueSprite({.family = StrCode("hud-disc"), .priority = 8, .x = itemX + r * std::cos(a),
                        .y = iconY + r * std::sin(a), .scaleX = s, .scaleY = s, .originX = 0.5,
                        .originY = 0.5, .blendMode = 2, .blendParam = 64, .color = 0xcccccc});
    field->queueSprite({.family = StrCode("hud-disc"), .priority = 8, .x = itemX - r * std::cos(a),
                        .y = iconY - r * std::sin(a), .scaleX = s, .scaleY = s, .originX = 0.5,
                        .originY = 0.5, .blendMode = 3, .blendParam = 64, .color = 0x2020ff});

    const FlowerTable& table = flowerTableForItem(player.heldItem.code);
    drawItemIconWithCount(table, player.chargeCounter, player.prevChargeCounter, layout.frames, 1.0, field, 8, itemX,
                          iconY);
    drawFlowerQueuePanel(table, player.chargeCounter, player.prevChargeCounter, layout.frames, 1.0, field, 8, itemX,
                         iconY);
}

}  // namespace

void drawStatusUIFlower(GameControl& game, DrawField* field, int beat, double scale) {
    if (field == nullptr) return;
    const Entity& player = game.liveWorld->player;
    StatusPanelLayout layout = statusPanelLayout(game, player, scale);
    // This layout keeps its bar line and row step unrounded.
    layout.barY = 720.0 - 150.0 * layout.sd - (player.characterKind == kCharacterFlower ? 20.0 : 0.0);
    layout.rowStep = 48.0 * scale;
    {
        ProfilerScope section("-1 - ttlLogo");
        drawStatusTitleLogo(field, layout);
    }
    {
        ProfilerScope section("0 - Difficulty");
        drawStatusDifficulty(field, layout, game);
    }
    {
        ProfilerScope section("1 - velna face");
        drawBixieFace(field, layout, game, player, beat);
    }
    {
        ProfilerScope section("2 - HP Bar Primitive");
        drawStatusHpBar(field, layout, player);
    }
    {
        ProfilerScope section("3 - Atk/[P]/Graze");
        const int rowY = static_cast<int>(static_cast<int>(layout.barY + 0.9 * layout.rowStep) + layout.slide(0.325));
        const double badgeY = rowY + 25.0 * layout.s;
        drawStatusAttackRow(field, layout, game, player, {rowY, {286.0, badgeY - 4.0, 0.0, 304.0, badgeY - 5.0}});
        drawChargeAttackRow(field, layout, player);
        drawFlowerGrazeRow(field, layout, player);
        drawFlowerPowerRow(field, layout, player);
        drawFlowerPlace(field, layout, game, player);
    }
}
