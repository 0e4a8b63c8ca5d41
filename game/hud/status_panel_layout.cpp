/*
 * Builds the shared status-panel layout and queues the panel's common pieces: title logo,
 * difficulty label, HP bar, attack, graze and power rows, bonus badges and the face's position and
 * bounce. statusPanelLayout must run first, and every drawer reads its result: scale s, scale
 * clamped to 0..1 as sd, the HUD level that drives slide-ins, and the frames since the turn began.
 * Labels and numbers go out as two stacked layers: white with a tint, digits with a shade.
 * drawStatusHpBar changes state outside the field: it rebinds the Primitive singleton to the
 * panel's field, shakes the field's offset and sets kit's blend mode, and it puts the binding and
 * the offset back before it returns.
 */
#include "game/hud/status_panel_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/base/easing.h"
#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/base/text_helpers.h"
#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "engine/media/primitive.h"
#include "game/hud/hp_bar.h"
#include "game/hud/hud_state.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"
#include "kit/graphics.h"

namespace {

// Passed as the sprite id of every label and of the title logo, so those families are looked up
// under GraphCtrl's current-language id.
constexpr uint64_t kLanguage = GraphCtrl::id_CurrentLanguage;
constexpr int kNumberPriority = 10;
// Shared by the digit layer and the shade layer of queueHudNumber, so the two strings lay out
// identically and overlap exactly.
constexpr int kDigitSpacing = -16;
constexpr double kNumberOriginY = 0.4;

// The ramp of a slide-in and of the pop last this long.
constexpr double kSlideLevels = 0.3;
// pop() falls from 1 at frame 0 to 0 at frame 24; with a quadratic ease-out, frame 12 gives 1 -
// 0.75 = 0.25.
constexpr double kPopFrames = 24.0;

// The five difficulty labels, by difficulty.
constexpr StringCode kDifficultyLabels[] = {
    StrCode("hud-difficulty-easy"),    StrCode("hud-difficulty-normal"),    StrCode("hud-difficulty-hard"),
    StrCode("hud-difficulty-lunatic"), StrCode("hud-difficulty-nightmare"),
};
// The label blinks grey over these HUD-level windows as the panel comes in.
struct LevelWindow {
    // A window holds levels from `from` inclusive up to `to` exclusive, as blinks() tests them.
    double from, to;
};
constexpr LevelWindow kDifficultyBlinks[] = {{0.4, 0.475}, {0.55, 0.625}, {0.7, 0.775}};
constexpr int kDifficultyBlinkColour = 0xb0b0b0;

// The HP bar of the panel.
constexpr double kBarCapX = 434.0;
constexpr double kBarX = 440.0;
// With maxHp 10000 the bar is 80 px long and the right cap stands at 446 + 80 = 526, plus the
// place's shift.
constexpr double kBarCapRightGap = 446.0;  // the right cap stands at this plus the bar's length
// HP runs in thousandths (kLowHp 3000 is 3 HP), so 8 px per 1000 units: maxHp 10000 gives an 80 px
// bar.
constexpr double kPixelsPerHp = 8.0;
constexpr int kLowHp = 3000;             // 3 HP or less pulses the background
// Each half of the pulse lasts 15 frames, so the whole pulse takes 30 frames from the start of the
// turn.
constexpr double kPulseHalfFrames = 15.0;
constexpr int kNullityWidth = 150;
constexpr int kNullityColour = 0x443366;

// The panel's bar goes to the panel's field (a preview draws on a field of
// its own), whatever field Primitive is bound to; the binding is put back.
class ShapesOnField {
public:
    // Keeps the singleton and its current binding before pointing it at the panel's field.
    explicit ShapesOnField(DrawField* field) : shapes_(Primitive::GetInstance()), saved_(shapes_.boundField) {
        shapes_.boundField = field;
    }
    // The destructor restores the binding, so the early nullity return in drawStatusHpBar leaves
    // Primitive as it found it too.
    ~ShapesOnField() { shapes_.boundField = saved_; }
    ShapesOnField(const ShapesOnField&) = delete;
    ShapesOnField& operator=(const ShapesOnField&) = delete;

private:
    // A reference to the Primitive singleton, which outlives this guard.
    Primitive& shapes_;
    // The field Primitive was bound to before construction, restored on destruction.
    DrawField* saved_;
};

// Half away from zero.
int roundHalfAway(double v) { return static_cast<int>(std::round(v)); }

// True when the HUD level lies inside any of the blink windows; drawStatusDifficulty then uses the
// grey colour.
bool blinks(double level) {
    for (const LevelWindow& w : kDifficultyBlinks)
        if (level >= w.from && level < w.to) return true;
    return false;
}

// The empty dark bar shown when the player has no HP to show.
void drawNullityBar(DrawField* field, const StatusPanelLayout& layout, double panelY, double dx) {
    // Drawn above the normal bar's caps, which use priority 9.
    constexpr int kCapPriority = 11;
    field->queueSprite({.family = StrCode("hud-bar-cap"), .priority = kCapPriority, .x = kBarCapX + dx,
                        .y = panelY, .scaleX = layout.s, .scaleY = layout.s, .originY = 0.5});
    field->queueSprite({.family = StrCode("hud-bar-cap"), .priority = kCapPriority,
                        .x = kBarCapRightGap + dx + kNullityWidth, .y = panelY, .scaleX = layout.s,
                        .scaleY = layout.s, .mirror = true, .originX = 1.0, .originY = 0.5});
    // Every colour is the same, so the segmented bar reads as one flat dark block 150 px wide.
    drawSegmentedHPBar({.x = static_cast<int>(kBarX + dx), .y = static_cast<int>(panelY),
                        .width = kNullityWidth, .height = static_cast<int>(std::ceil(28.0 * layout.s)),
                        .framesSinceChange = layout.frames, .maximum = 1, .fillColour = kNullityColour,
                        .backgroundColour = kNullityColour, .gainColour = kNullityColour,
                        .lossColour = kNullityColour, .bevelStep = 3, .noShake = true,
                        .guardedFillColour = kNullityColour, .markerColour = kNullityColour});
    // The text is centred at 470 + dx over the block.
    field->queueString({.family = hud::kGlyphs, .text = "N U L L I T Y", .priority = 16, .x = 470.0 + dx,
                        .y = panelY, .scaleX = 2.0, .scaleY = 2.0, .originX = 0.5, .originY = 0.5});
    // scaleX is the bar's width in pixels, as for the gloss on the normal bar.
    field->queueSprite({.family = StrCode("hud-bar-gloss"), .priority = 12, .x = kBarX + dx, .y = panelY,
                        .scaleX = kNullityWidth, .scaleY = layout.s, .originY = 0.5});
}

// The bar's background: red, pulsing once a turn at 3 HP or less.
int hpBackground(const Entity& player, int frames) {
    // Above 3 HP the background stays plain red.
    if (player.hp > kLowHp) return 0xff0000;
    // Frames 0 to 15 darken from red; frames 15 to 30 then brighten to orange-red. The frame count
    // starts at the turn, so the pulse plays once per turn.
    if (frames < kPulseHalfFrames) return LerpColor(0xff0000, 0x660000, frames, 0.0, kPulseHalfFrames);
    return LerpColor(0x660000, 0xff2200, frames, kPulseHalfFrames, 2.0 * kPulseHalfFrames);
}

// A loss shakes the frame and the bar together through the field's offset.
void shakePanel(DrawField* field, const StatusPanelLayout& layout, const Entity& player) {
    // Shakes only when HP fell since the previous value; equal or higher HP leaves the offset
    // untouched.
    if (player.hp >= player.prevHp) return;
    // The amplitude falls linearly from 7 px at frame 0 to 0 at frame 24; at frame 12 it is 3.5
    // px.
    const double a = 7.0 - 7.0 * Clamp01(layout.frames / 24.0);
    RNG_dxlib& rng = RNG_dxlib::GetInstance();
    const double r1 = rng.Float01();
    const double r2 = rng.Float01();
    // Each axis gets an offset in [-a, a]: with a = 7 and r1 = 0.25, x moves by -3.5.
    field->setOffset(-a + 2.0 * a * r1, -a + 2.0 * a * r2);
}

// The [P] pips of the flower character's row: four or fewer stand 28 px
// apart, more spread between 453 and 537.
double pipX(int i, int cost) {
    // Up to four slots: cost 4 puts pips at 453, 481, 509 and 537. A cost of 1 lands here, so the
    // division below never has cost - 1 = 0.
    if (cost <= 4) return 453.0 + 28.0 * i;
    // Larger costs spread evenly over 453..537 and are truncated: cost 7, i = 3 gives 437 + 42 +
    // 16 = 495.
    return static_cast<int>(437.0 + 84.0 * Clamp01(static_cast<double>(i) / (cost - 1)) + 16.0);
}

// A power pip of the item icons, centred on (x, y) and alpha-blended.
struct PipDraw {
    StringCode id = 0;
    double x = 0.0, y = 0.0;
    double scaleX = 1.0, scaleY = 1.0;
    int blendParam = kOpaque;
    int color = kWhite;
};

// Every pip is drawn at priority 11, centred on (x, y), from the item-icon family.
void queuePip(DrawField* field, const PipDraw& pip) {
    field->queueSprite({.family = hud::kItemIcons, .id = pip.id, .priority = 11, .x = pip.x, .y = pip.y,
                        .scaleX = pip.scaleX, .scaleY = pip.scaleY, .originX = 0.5, .originY = 0.5,
                        .blendMode = kBlendAlpha, .blendParam = pip.blendParam, .color = pip.color});
}

// Queues one slot per point of the current level's cost: filled for points held, grey empty ones
// after that. Points gained since the previous value get a white flash over the pip. While the
// level-change pop runs, the old level's pips are queued again, stretched.
void drawPowerPips(DrawField* field, const StatusPanelLayout& layout, const Entity& player, double pY, double pop) {
    constexpr StringCode kPip = StrCode("power-pip");
    constexpr StringCode kEmptyPip = StrCode("power-pip-empty");
    // White with the job's alternate-image flag: the pip just gained.
    constexpr int kGainedPipColour = kWhite | kDrawFlagAlternateImage;
    // The current attack level's cost sets the number of slots and their spacing.
    const int cost = player.levelCost(player.attackLevel);
    // The gained-pip flash fades from opaque at frame 0 to clear at frame 24.
    const int gainedAlpha = static_cast<int>(kOpaque - kOpaque * EaseOutQuad01(layout.frames / 24.0));
    for (int i = 0; i < cost; ++i) {
        const double x = pipX(i, cost);
        if (i < player.power) {
            queuePip(field, {.id = kPip, .x = x, .y = pY});
            // Only the pips from prevPower up to power get the flash.
            if (i >= player.prevPower)
                queuePip(field, {.id = kPip, .x = x, .y = pY, .blendParam = gainedAlpha, .color = kGainedPipColour});
        } else {
            queuePip(field, {.id = kEmptyPip, .x = x, .y = pY, .color = 0x999999});
        }
    }
    // pop is 0 unless the attack level changed this turn.
    if (pop <= 0.0) return;
    // The old level's pips use that level's cost, so their spacing matches the row as it was drawn
    // before.
    const int oldCost = player.levelCost(player.prevAttackLevel);
    for (int i = 0; i < oldCost; ++i)
        queuePip(field, {.id = kPip, .x = pipX(i, oldCost), .y = pY, .scaleX = pop, .scaleY = 3.0 - 2.0 * pop});
}

// Nonzero only on a turn where the attack level changed, and then it decays with the turn's
// frames.
double attackPop(const StatusPanelLayout& layout, const Entity& player) {
    return player.attackLevel != player.prevAttackLevel ? StatusPanelLayout::pop(layout.frames) : 0.0;
}

}  // namespace

// Reaches 1 when the HUD level is 0.3 past `a`: at level 0.45 and a = 0.3 the input is 0.5, which
// eases to 0.75.
double StatusPanelLayout::e(double a) const { return EaseOutQuad01((level - a) / kSlideLevels); }

double StatusPanelLayout::pop(int frames) { return 1.0 - EaseOutQuad01(frames / kPopFrames); }

// At scale 1 or above, sd = 1 and barY = 720 - 150 = 570; the flower character's bar sits 20 px
// higher, at 550. At scale 0.5, barY is 645.
StatusPanelLayout statusPanelLayout(const GameControl& game, const Entity& player, double scale) {
    StatusPanelLayout layout{};
    layout.s = scale;
    layout.sd = Clamp01(scale);
    layout.level = hudState().displayLevel[3];
    layout.frames = game.framesSinceTurn;
    layout.barY = static_cast<int>(720.0 - 150.0 * layout.sd) - (player.characterKind == kCharacterFlower ? 20 : 0);
    // The row step is truncated: scale 0.5 gives 24 px.
    layout.rowStep = static_cast<int>(48.0 * scale);
    return layout;
}

// The white layer is queued first and the tint layer second, at the same place and priority, both
// alpha-blended, the second coloured by label.tint.
void queueHudLabel(DrawField* field, const HudLabel& label) {
    field->queueSprite({.family = label.whiteFamily, .id = kLanguage, .priority = label.priority, .x = label.x,
                        .y = label.y, .scaleX = label.scale, .scaleY = label.scale, .originX = label.originX,
                        .originY = 0.5, .blendMode = kBlendAlpha});
    field->queueSprite({.family = label.tintFamily, .id = kLanguage, .priority = label.priority, .x = label.x,
                        .y = label.y, .scaleX = label.scale, .scaleY = label.scale, .originX = label.originX,
                        .originY = 0.5, .blendMode = kBlendAlpha, .color = label.tint});
}

// Digits first, then the shade layer in number.shade, at the same spot, scale and origin.
void queueHudNumber(DrawField* field, const HudNumber& number) {
    field->queueString({.family = hud::kDigits, .text = number.text, .glyphSpacing = kDigitSpacing,
                        .priority = kNumberPriority, .x = number.x, .y = number.y, .scaleX = number.scaleX,
                        .scaleY = number.scaleY, .originX = number.originX, .originY = kNumberOriginY});
    field->queueString({.family = hud::kDigitsShade, .text = number.text, .glyphSpacing = kDigitSpacing,
                        .priority = kNumberPriority, .x = number.x, .y = number.y, .scaleX = number.scaleX,
                        .scaleY = number.scaleY, .originX = number.originX, .originY = kNumberOriginY,
                        .blendMode = kBlendAlpha, .color = number.shade});
}

void queueHudWord(DrawField* field, const char* text, int priority, double x, double y, double scale, int colour) {
    field->queueString({.family = hud::kGlyphs, .text = text, .priority = priority, .x = x, .y = y,
                        .scaleX = scale, .scaleY = scale, .originX = 0.5, .originY = 0.5, .color = colour});
}

// Eases in between HUD levels 0.15 and 0.75: the scale shrinks from 1.25 to 1.0 times s while
// alpha rises from 0 to 255. At level 0.45, e = 0.75, scale = 1.0625s and alpha = 191.
void drawStatusTitleLogo(DrawField* field, const StatusPanelLayout& layout) {
    const double e = EaseOutQuad01((layout.level - 0.15) / 0.6);
    const double scale = (1.25 - 0.25 * e) * layout.s;
    field->queueSprite({.family = StrCode("hud-title-logo"), .id = kLanguage, .priority = 7, .x = 1055.0,
                        .y = 705.0, .scaleX = scale, .scaleY = scale, .originX = 0.5, .originY = 0.875,
                        .blendParam = static_cast<int>(255.0 * e)});
}

// The row of a difficulty label `rise` pixels (scaled) above the screen's
// foot, snapped to whole pixels.
double labelRowY(double rise, const StatusPanelLayout& layout) {
    // Truncated to whole pixels: rise 160 at sd 1 gives 560.
    return static_cast<int>(720.0 - rise * layout.sd);
}

void drawStatusDifficulty(DrawField* field, const StatusPanelLayout& layout, const GameControl& game) {
    if (game.scenario == 0) return;  // the tutorials show none
    // e is used as the vertical scale, so the label unfolds vertically between levels 0.1 and 0.3.
    const double e = EaseOutQuad01((layout.level - 0.1) / 0.2);
    const int colour = blinks(layout.level) ? kDifficultyBlinkColour : kWhite;
    // An out-of-range difficulty draws no difficulty label; in training the training label still
    // appears.
    const bool known = game.difficulty >= 0 && game.difficulty < static_cast<int>(std::size(kDifficultyLabels));
    const StringCode label = known ? kDifficultyLabels[game.difficulty] : 0;
    constexpr int kPriority = 11;
    // Outside training, a single full-size label sits at rise 160.
    if (!game.training) {
        if (known)
            field->queueSprite({.family = label, .priority = kPriority, .x = 1050.0,
                                .y = labelRowY(160.0, layout), .scaleX = layout.s, .scaleY = e * layout.s,
                                .originX = 0.5, .originY = 0.5, .color = colour});
        return;
    }
    // Training draws two rows at 0.85 scale: the difficulty at rise 145 and the training label at
    // rise 172.
    const double sx = 0.85 * layout.s;
    const double sy = 0.85 * e * layout.s;
    if (known)
        field->queueSprite({.family = label, .priority = kPriority, .x = 1050.0,
                            .y = labelRowY(145.0, layout), .scaleX = sx, .scaleY = sy, .originX = 0.5,
                            .originY = 0.5, .color = colour});
    field->queueSprite({.family = StrCode("hud-training-label"), .priority = kPriority, .x = 1050.0,
                        .y = labelRowY(172.0, layout), .scaleX = sx, .scaleY = sy, .originX = 0.5,
                        .originY = 0.5, .color = colour});
}

void drawStatusHpBar(DrawField* field, const StatusPanelLayout& layout, const Entity& player,
                     const HpBarPlace& place) {
    // The bar slides in with the HUD level, keyed at 0.3.
    const double panelY = layout.barY + layout.slide(0.3);
    const double dx = place.shiftX;
    // The label is queued before the HP check, so it shows for the nullity bar as well.
    queueHudLabel(field, {.whiteFamily = place.label, .tintFamily = place.labelTint, .priority = 11, .x = place.labelX,
                          .y = panelY, .scale = layout.s, .originX = place.labelOriginX});
    // The rebinding lasts until the function returns, on either path.
    const ShapesOnField shapes(field);
    // Without a positive maximum there is no length to draw, so the fixed nullity block takes the
    // bar's place and no shake or offset change happens.
    if (player.maxHp <= 0) {
        drawNullityBar(field, layout, panelY, dx);
        return;
    }
    const int background = hpBackground(player, layout.frames);
    // shakePanel moves the field's offset; the saved values are put back at the end so later panel
    // layers are not shaken.
    const double savedX = field->offsetX;
    const double savedY = field->offsetY;
    shakePanel(field, layout, player);
    kit::SetDrawBlendMode(kBlendAlpha, kOpaque);

    // maxHp 12000 gives 96 px.
    const double length = player.maxHp * kPixelsPerHp / 1000.0;
    field->queueSprite({.family = StrCode("hud-bar-cap"), .priority = 9, .x = kBarCapX + dx, .y = panelY,
                        .scaleX = layout.s, .scaleY = layout.s, .originY = 0.5});
    field->queueSprite({.family = StrCode("hud-bar-cap"), .priority = 9, .x = kBarCapRightGap + dx + length,
                        .y = panelY, .scaleX = layout.s, .scaleY = layout.s, .mirror = true, .originX = 1.0,
                        .originY = 0.5});
    drawSegmentedHPBar({.x = static_cast<int>(kBarX + dx), .y = static_cast<int>(panelY),
                        .width = static_cast<int>(length),
                        .height = static_cast<int>(std::ceil(28.0 * layout.s)),
                        .framesSinceChange = layout.frames, .current = player.hp, .previous = player.prevHp,
                        .maximum = player.maxHp, .fillColour = 0xffff00, .backgroundColour = background,
                        .gainColour = 0x00ff00, .lossColour = 0xffffff, .bevelStep = 3, .noShake = true,
                        .guardCount = player.guardTurns, .previousGuardCount = player.prevGuardTurns,
                        .guardedFillColour = 0x2288dd, .markerColour = 0x00ffff});
    field->queueSprite({.family = StrCode("hud-bar-gloss"), .priority = 12, .x = kBarX + dx, .y = panelY,
                        .scaleX = length, .scaleY = layout.s, .originY = 0.5});

    // The blend mode is set again after the bar, to the same alpha/opaque state as before it.
    kit::SetDrawBlendMode(kBlendAlpha, kOpaque);
    field->setOffset(savedX, savedY);
}

// The attack row sits one row step below the bar and slides in keyed at 0.325; the badge place is
// built 25 scaled px below that row.
AttackRowPlace standardAttackRowPlace(const StatusPanelLayout& layout) {
    const int rowY = static_cast<int>(layout.barY + layout.rowStep + layout.slide(0.325));
    return {rowY, {285.0, rowY + 25.0 * layout.s, 0.0, 303.0, rowY - 1.0 + 25.0 * layout.s}};
}

// Queues the tinted badge, then a shine frame over it, then "+N%" as eight outline copies at 1 px
// around a centre copy whose colour goes from orange to red over the first 10 frames.
void queueBonusBadge(DrawField* field, const StatusPanelLayout& layout, const BonusBadgePlace& place,
                     int badgeColour, int percent, int outlinePriority, int centrePriority) {
    constexpr double kTextScale = 2.0;
    constexpr int kBadgePriority = 11;
    constexpr int kShineIds = 8;
    field->queueSprite({.family = hud::kBonusBadge, .priority = kBadgePriority, .x = place.badgeX,
                        .y = place.badgeY, .scaleX = layout.s, .scaleY = layout.s,
                        .originX = place.badgeOriginX, .originY = 0.5, .color = badgeColour});
    // Frames 0 and 1 give shine 1, frames 14 and 15 give 8; from frame 16 on, and for negative
    // counts, it falls back to 1.
    int shine = layout.frames / 2 + 1;
    if (shine < 1 || shine > kShineIds) shine = 1;
    field->queueSprite({.family = hud::kBonusBadge, .id = static_cast<uint64_t>(shine),
                        .priority = kBadgePriority, .x = place.badgeX, .y = place.badgeY, .scaleX = layout.s,
                        .scaleY = layout.s, .originX = place.badgeOriginX, .originY = 0.5});
    char text[512];
    FormatBuffer512(text, "+%d%%", percent);
    // The centre offset (0, 0) is skipped, leaving eight outline copies.
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            if (i != 0 || j != 0)
                field->queueString({.family = hud::kGlyphs, .text = text, .priority = outlinePriority,
                                    .x = place.textX + i, .y = place.textY + j, .scaleX = kTextScale,
                                    .scaleY = kTextScale, .originX = 0.5, .originY = 0.5});
    field->queueString({.family = hud::kGlyphs, .text = text, .priority = centrePriority, .x = place.textX,
                        .y = place.textY, .scaleX = kTextScale, .scaleY = kTextScale, .originX = 0.5,
                        .originY = 0.5, .color = LerpColor(0xff9900, 0xff2200, layout.frames, 0.0, 10.0)});
}

void drawFlowerPowerPips(DrawField* field, const StatusPanelLayout& layout, const Entity& player, double pY) {
    drawPowerPips(field, layout, player, pY, attackPop(layout, player));
}

// Draws the attack label, flushing toward white during a level pop; the level number, stretched
// vertically by up to 1.9 times while popping; a smaller graze bonus to its right; and a red badge
// when the multiplier exceeds 1.
void drawStatusAttackRow(DrawField* field, const StatusPanelLayout& layout, const GameControl& game,
                         const Entity& player, const AttackRowPlace& place) {
    const int rowY = place.rowY;
    const double pop = attackPop(layout, player);
    queueHudLabel(field, {.whiteFamily = StrCode("hud-atk-label"), .tintFamily = StrCode("hud-atk-label-tint"),
                          .priority = 11, .x = 285.0, .y = static_cast<double>(rowY), .scale = layout.s,
                          .tint = LerpColor(hud::kLabelTint, kWhite, pop, 0.0, 1.0)});

    // Grazes add to the attack: one level per 80 graze points (100 for the
    // ice character), at most 9 per attack level.
    const double divisor = game.characterType == kCharacterIce ? 100.0 : 80.0;
    // For example, 250 graze points / 80 = 3.125, which rounds to 3. The max with 0 keeps
    // std::clamp's upper bound no lower than its lower bound when attackLevel is 0 or less.
    const int bonus = std::clamp(roundHalfAway(player.grazePoints / divisor), 0, std::max(0, 9 * player.attackLevel));
    // Truncated: scale 1 gives 454.
    const double numberX = static_cast<int>(432.0 + 22.0 * layout.s);
    char text[512];
    FormatBuffer512(text, "%d", player.attackLevel);
    // Shake is switched on only when a bonus exists and switched off after the bonus number, so it
    // covers just these two numbers.
    if (bonus > 0) field->setShake(true, 1.0, 0.5);
    queueHudNumber(field, {.text = text, .x = numberX, .y = static_cast<double>(rowY), .scaleX = layout.s,
                           .scaleY = (1.0 + 0.9 * pop) * layout.s, .originX = 0.5,
                           .shade = bonus > 0 ? 0x908000 : hud::kNumberShade});
    if (bonus > 0) {
        FormatBuffer512(text, "+%d", bonus);
        queueHudNumber(field, {.text = text, .x = numberX + 96.0, .y = static_cast<double>(rowY),
                               .scaleX = 0.75 * layout.s, .scaleY = 0.75 * layout.s, .originX = 0.5,
                               .shade = 0xa03040});
        field->setShake(false, 0.0, 0.0);
    }
    // A multiplier of 1.25 shows "+25%".
    if (player.attackMultiplier > 1.0)
        queueBonusBadge(field, layout, place.badge, 0xff0000, roundHalfAway((player.attackMultiplier - 1.0) * 100.0),
                        12, 13);
}

// The graze row sits two row steps below the bar. It shows grazePoints / 10, width 3 at x 377 for
// most characters and unpadded at 437 for the flower character, plus a yellow badge of twice
// grazeBonus percent.
void drawStatusGrazeRow(DrawField* field, const StatusPanelLayout& layout, const Entity& player) {
    const int gY = static_cast<int>(layout.barY + 2 * layout.rowStep + layout.slide(0.35));
    const double scale = 0.66 * layout.s;
    queueHudLabel(field, {.whiteFamily = StrCode("hud-graze-label"), .tintFamily = StrCode("hud-graze-label-tint"),
                          .priority = 11, .x = 285.0, .y = static_cast<double>(gY), .scale = scale});
    const bool flower = player.characterKind == kCharacterFlower;
    char text[512];
    FormatBuffer512(text, flower ? "%d" : "%3d", player.grazePoints / 10);
    queueHudNumber(field, {.text = text, .x = flower ? 437.0 : 377.0, .y = static_cast<double>(gY - 1), .scaleX = scale,
                           .scaleY = scale});
    if (player.grazeBonus > 0)
        queueBonusBadge(field, layout, {285.0, gY - 1.0 + 20.0 * layout.s, 0.0, 303.0, gY - 2.0 + 20.0 * layout.s},
                        0xffdd00, 2 * player.grazeBonus, 10, 11);
}

// The flower character's row sits 2.75 steps down at x 285 and shows pips; the other characters'
// rows sit 2 steps down at x 470 and show power over cost as numbers 62 px right of the label.
void drawStatusPowerRow(DrawField* field, const StatusPanelLayout& layout, const Entity& player) {
    const bool flower = player.characterKind == kCharacterFlower;
    const double x = flower ? 285.0 : 470.0;
    const double base = flower ? static_cast<int>(layout.barY + 2.75 * layout.rowStep)
                               : layout.barY + 2 * layout.rowStep;
    const int pY = static_cast<int>(base + layout.slide(0.375)) - 1;
    const double scale = 0.66 * layout.s;
    queueHudLabel(field, {.whiteFamily = StrCode("hud-power-label"), .tintFamily = StrCode("hud-power-label-tint"),
                          .priority = 11, .x = x, .y = static_cast<double>(pY), .scale = scale});
    if (flower) {
        drawPowerPips(field, layout, player, pY, attackPop(layout, player));
        return;
    }
    queuePowerOverCost(field, player, x + 62.0, pY, scale);
}

// The power field is padded to 3 characters when the cost exceeds 100, otherwise to 2: power 5 at
// cost 40 gives " 5/40".
void queuePowerOverCost(DrawField* field, const Entity& player, double x, int y, double scale) {
    const int cost = player.levelCost(player.attackLevel);
    char text[512];
    if (cost > 100) {
        FormatBuffer512(text, "%3d/%d", player.power, cost);
    } else {
        FormatBuffer512(text, "%2d/%d", player.power, cost);
    }
    queueHudNumber(field, {.text = text, .x = x, .y = static_cast<double>(y), .scaleX = scale, .scaleY = scale});
}

// The face rises while the HUD level goes from 0.3 to 0.6: at scale 1 it moves from 675 up to 425.
int statusFaceBaseY(const StatusPanelLayout& layout) {
    const double f = EaseOutQuad01((layout.level - 0.3) / 0.3);
    return static_cast<int>(250.0 - 250.0 * f + 720.0 - 295.0 * layout.sd);
}

double statusFaceBounce(const StatusPanelLayout& layout, const GameControl& game, int beat) {
    // A beaten boss (section state above 4) or a run past its limit bounces half as high.
    const double h = (beat > game.turnLimit || game.sectionState > 4) ? 6.0 : 12.0;
    // Frames 0 to 4 rise to -h. At frame 5, v clamps to 0, so the face holds at -h through frame
    // 6, then falls back quadratically: frame 8 gives -0.75h and frame 10 on gives 0.
    const int c = layout.frames;
    if (c < 5) return -h * EaseOutQuad01(c / 5.0);
    if (c < 10) {
        const double v = Clamp01((c - 6) / 4.0);
        return -h * (1.0 - v * v);
    }
    return 0.0;
}
