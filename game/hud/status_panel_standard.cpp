/*
 * Draws the first character's status panel. It builds the shared layout from the game object's
 * live player and the scale, then queues the title logo, the difficulty, the face, the HP bar, the
 * attack, graze and [P] rows and the held-item panel, each group inside a named profiler section.
 * Only the face is drawn here: a table keyed by the expression in the player's animation state
 * gives its sprite, x, drop and scale. The face sits at the shared face line plus the beat bounce.
 */
#include "game/hud/status_panel_standard.h"

#include "engine/base/look_basics.h"
#include "engine/base/profiler.h"
#include "engine/media/draw_field.h"
#include "game/hud/held_item_panel.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"

namespace {

constexpr StringCode kDownFace = StrCode("hud-face-velna-down");
constexpr int kFacePriority = 8;
constexpr double kFaceX = 130.0;

// One face of the first character by expression: its sprite, x, the drop
// below the face's line and its scale factor.
struct FaceRow {
    int expression;
    StringCode sprite;
    double x;
    int drop;
    double scale;
};

constexpr FaceRow kFaces[] = {
    {1, StrCode("hud-face-velna-1"), 130.0, 0, 0.88},   {2, StrCode("hud-face-velna-2"), 130.0, 0, 0.88},
    {3, StrCode("hud-face-velna-3"), 130.0, 0, 0.88},   {4, StrCode("hud-face-velna-4"), 130.0, 0, 0.88},
    {5, StrCode("hud-face-velna-5"), 130.0, 0, 0.88},   {6, StrCode("hud-face-velna-6"), 130.0, 0, 0.88},
    {7, StrCode("hud-face-velna-7"), 130.0, 0, 0.8},    {8, StrCode("hud-face-velna-8"), 170.0, 0, 0.8},
    {9, StrCode("hud-face-velna-9"), 130.0, 0, 0.8},    {10, StrCode("hud-face-velna-10"), 170.0, 0, 0.8},
    {11, StrCode("hud-face-velna-11"), 190.0, 0, 0.88}, {12, StrCode("hud-face-velna-12"), 190.0, 30, 0.8},
};
// The defeated face: while dying, and (smaller) for an unknown expression.
constexpr FaceRow kDyingFace = {0, kDownFace, kFaceX, 0, 0.88};
constexpr FaceRow kUnknownFace = {0, kDownFace, kFaceX, 0, 0.8};

// The face expression is the fourth word of the player's animation state,
// written by its draw pattern.
constexpr int kExpressionWord = 3;

// The dying check comes first, so the dying face wins over any expression. Otherwise the table is
// searched in order. An expression it lacks, such as 0 or 13, gets the down face at 0.8.
const FaceRow& faceOf(const Entity& player) {
    if (player.isDying()) return kDyingFace;
    for (const FaceRow& row : kFaces)
        if (row.expression == player.animWork[kExpressionWord]) return row;
    return kUnknownFace;
}

void drawVelnaFace(DrawField* field, const StatusPanelLayout& layout, const GameControl& game, const Entity& player,
                   int beat) {
    // The base line and the bounce (0 or negative, so it lifts the face) are summed, then
    // truncated toward zero: a base of 500 with a bounce of -3.6 gives 496.4, drawn at 496.
    const int y = static_cast<int>(statusFaceBaseY(layout) + statusFaceBounce(layout, game, beat));
    const FaceRow& face = faceOf(player);
    const double scale = face.scale * layout.s;
    // The drop is added after truncation, so expression 12 sits 30 px lower at x 190. The scale is
    // the row's factor times the layout scale: 0.8 at scale 1.5 gives 1.2. With originX 0.5, x is
    // the face's centre.
    field->queueSprite({.family = face.sprite, .priority = kFacePriority, .x = face.x,
                        .y = static_cast<double>(y + face.drop), .scaleX = scale, .scaleY = scale,
                        .originX = 0.5, .blendMode = kBlendMultiply});
}

}  // namespace

void drawStatusUIStandard(GameControl& game, DrawField* field, int beat, double scale) {
    // A null field returns before the layout is built, so nothing is queued.
    if (field == nullptr) return;
    const Entity& player = game.liveWorld->player;
    const StatusPanelLayout layout = statusPanelLayout(game, player, scale);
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
        drawVelnaFace(field, layout, game, player, beat);
    }
    {
        ProfilerScope section("2 - HP Bar Primitive");
        drawStatusHpBar(field, layout, player);
    }
    {
        ProfilerScope section("3 - Atk/[P]/Graze");
        drawStatusAttackRow(field, layout, game, player, standardAttackRowPlace(layout));
        drawStatusGrazeRow(field, layout, player);
        drawStatusPowerRow(field, layout, player);
        // The held-item panel comes last, inside the rows' section, so its time counts under "3 -
        // Atk/[P]/Graze".
        drawHeldItemPanel(game, field, layout);
    }
}
