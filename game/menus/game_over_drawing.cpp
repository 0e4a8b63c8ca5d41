// The look of the game-over screen: the light and the lamp on the player,
// "Game Over" and its subtitle, the rows with their hold countdown, the
// snapshot panels beside the restart rows and the help-item slots.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/easing.h"
#include "engine/base/look_basics.h"
#include "engine/base/text_draw_param.h"
#include "engine/media/app_class.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/primitive.h"
#include "engine/media/text_bundle.h"
#include "game/hud/hp_bar.h"
#include "game/menus/game_over_screen.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_hooks.h"
#include "game/world/entities/game_control.h"
#include "kit/graphics.h"

namespace {
// Everything on the game-over screen, including the light's shapes, is queued at this one
// priority.
constexpr int kGameOverDrawPriority = 31;
constexpr int kGameOverLightColour = 0xFFFF88;
// Compared as a whole int with the light's current colour; at or above it, the lamp uses its lit
// sprite id.
constexpr int kGameOverLampLitFrom = 0x808080;
constexpr int kGameOverBoostedFrame = 200;  // F once a help item changed the player
// The titles, rows and text colours ease in as f goes from 160 to 190.
constexpr double kGameOverMenuFrom = 160.0;
constexpr double kGameOverMenuTo = 190.0;
constexpr StringCode kGameOverTextFont = StrCode("system-text");
// The language code that viewOf compares with the app's language; a match turns on the small label
// under each row.
constexpr StringCode kGameOverJapanese = 0x001ae3fc6733cf42ull;

// The screen's state as the drawing reads it.
struct GameOverView {
    int32_t phase, phaseFrames, frame, boost, cursor, confirm, panel, preview, flash, itemCursor, chosenItem;
    double f;       // the frame, or 200 once boosted
    double offset;  // added to every y of the titles and rows
    bool japanese;
};

// Copies the words it needs from the player's animWork and leaves offset at 0; drawGameOverMenu
// fills offset in before drawing. Once a boost is set, f is fixed at 200, so every ease keyed on f
// reads as finished.
GameOverView viewOf(const Entity& p) {
    const int32_t* w = p.animWork;
    GameOverView v{};
    v.phase = w[kGameOverPhase];
    v.phaseFrames = w[kGameOverPhaseFrames];
    v.frame = w[kGameOverFrame];
    v.boost = w[kGameOverBoost];
    v.cursor = w[kGameOverCursor];
    v.confirm = w[kGameOverConfirm];
    v.panel = w[kGameOverPanel];
    v.preview = w[kGameOverPreview];
    v.flash = w[kGameOverFlash];
    v.itemCursor = w[kGameOverItemCursor];
    v.chosenItem = w[kGameOverChosenItem];
    v.f = v.boost != 0 ? kGameOverBoostedFrame : v.frame;
    v.japanese = AppClass::GetInstance().GetLanguage() == kGameOverJapanese;
    return v;
}

bool bossRushView(const GameOverView& v) {
    return v.phase == kGameOverBossRushMenu || v.phase == kGameOverLeavingBossRush;
}

// Two short flashes in the defeat, the light coming up with the menu, and a
// dimming as the screen is left.
int lightValue(const GameOverView& v) {
    // In the defeat phase the value runs -5..0 over phase frames 120–125 and 130–135; for example,
    // p = 122 gives -3. In the menus it ramps up as frame - 160, capped at 30, and holds 30 once
    // boosted. When leaving, it goes 0, -1 … -5 over five frames and then 0, which turns the light
    // off. Any other phase gives a steady 30.
    const int p = v.phaseFrames;
    switch (v.phase) {
    case kGameOverDefeat:
        if (p >= 120 && p <= 125) return p - 125;
        if (p >= 130 && p <= 135) return p - 135;
        return 0;
    case kGameOverMenu:
    case kGameOverBossRushMenu: return v.boost != 0 ? 30 : std::min(v.frame - 160, 30);
    case kGameOverLeaving:
    case kGameOverLeavingBossRush: return p <= 5 ? -p : 0;
    default: return 30;
    }
}

int lightColour(int light) {
    // From 5 upward, the colour blends from white toward the light colour as the value goes from
    // 16 to 30.
    if (light >= 5) return LerpColor(kWhite, kGameOverLightColour, light, 16, 30);
    // Lower values blend between 33% and 80% of the light colour as the value runs from -4 to 0,
    // which makes the dimmer flashes and fades.
    const int dim = LerpColor(kBlack, kGameOverLightColour, 0.33, 0.0, 1.0);
    const int bright = LerpColor(kBlack, kGameOverLightColour, 0.8, 0.0, 1.0);
    return LerpColor(dim, bright, light, -4, 0);
}

double menuOffset(const GameOverView& v) {
    double offset = 0.0;
    const double p = v.phaseFrames;
    switch (v.phase) {
    case kGameOverLeaving:
    // Leaving slides everything 900 down over 30 frames. Opening the item menu lifts the rows 240
    // up over 10 frames, and closing it brings them back.
    case kGameOverLeavingBossRush: offset = EaseIn(p, 0, 30, 0, 900, true, true); break;
    case kGameOverItemMenu: offset = EaseSmoothstep(p, 0, 10, 0, -240, true, true); break;
    case kGameOverItemMenuClosing: offset = EaseSmoothstep(p, 0, 10, -240, 0, true, true); break;
    case kGameOverItemInUse: offset = -240; break;
    default: break;
    }
    // Outside the boss rush, an available help item adds a row, so everything moves up 30 to make
    // room.
    if (!bossRushView(v) && helpItemOffer().available) offset -= 30;
    return offset;
}

int fadeColour(const GameOverView& v, int to) {
    // Fades a colour in from black over the same f range as the titles.
    return LerpColor(kBlack, to, v.f, kGameOverMenuFrom, kGameOverMenuTo);
}

// A system text in the description font; the arguments fill its markup.
void queueSystemText(DrawField* field, StringCode code, double x, double y, int colour, double alpha,
                     std::initializer_list<tt::FormatArg> args = {}) {
    // A code with no loaded text draws nothing.
    auto* text = static_cast<tt::textframe*>(SystemTextHolder::GetInstance().GetText(code));
    if (text == nullptr) return;
    TextDrawParam param;
    param.Init(kGameOverTextFont, x, y);
    param.SetCompiledText(text);
    param.SetAnchor(0.0, 0.5);
    param.SetColor(colour, kBlack);
    // The 0..1 alpha is scaled to the blend range.
    param.SetBlend(kBlendPremultAlpha, static_cast<int>(alpha * kOpaque));
    FontControl::GetInstance().drawString(param, field, kGameOverDrawPriority, args);
}

// A line of glyph-font text on the game over screen, vertically centred on y.
struct GlyphText {
    const char* text = nullptr;
    double x = 0.0, y = 0.0;
    double scale = 2.0;
    double originX = 0.0;
    double alpha = 1.0;  // 0..1
    int color = kWhite;
};

// Glyph strings are vertically centred, and originX sets their horizontal anchor.
void queueGlyphText(DrawField* field, const GlyphText& t) {
    field->queueString({.family = kSpriteGlyphFont, .text = t.text, .priority = kGameOverDrawPriority, .x = t.x,
                        .y = t.y, .scaleX = t.scale, .scaleY = t.scale, .originX = t.originX, .originY = 0.5,
                        .blendParam = static_cast<int>(t.alpha * kOpaque), .color = t.color});
}

// A sprite of the game over screen, centred on (x, y).
struct GameOverSprite {
    StringCode family = 0;
    StringCode id = 0;
    double x = 0.0, y = 0.0;
    double scale = 1.0;
    double alpha = 1.0;  // 0..1, clamped
    int color = kWhite;
};

// Alpha is clamped to 0..1 before scaling, so fades that overshoot cannot go out of range.
void queueGameOverSprite(DrawField* field, const GameOverSprite& s) {
    field->queueSprite({.family = s.family, .id = s.id, .priority = kGameOverDrawPriority, .x = s.x, .y = s.y,
                        .scaleX = s.scale, .scaleY = s.scale, .originX = 0.5, .originY = 0.5,
                        .blendParam = static_cast<int>(std::clamp(s.alpha, 0.0, 1.0) * kOpaque),
                        .color = s.color});
}

void drawTitles(DrawField* field, const GameOverView& v) {
    const bool rush = bossRushView(v);
    // The title drops from -60 to 240, or to 170 in the boss rush, as f runs from 160 to 190.
    const double titleY = EaseSmoothstep(v.f, kGameOverMenuFrom, kGameOverMenuTo, -60, rush ? 170 : 240, true, true);
    // Shake is turned on just around the title string and turned off again straight after, so
    // nothing queued later shakes.
    field->setShake(true, 2.0, 0.15);
    field->queueString({.family = kSpriteGlyphFont, .text = "Game Over", .priority = kGameOverDrawPriority,
                        .x = 640, .y = titleY + v.offset, .scaleX = 4.0, .scaleY = 4.0, .originX = 0.5,
                        .originY = 0.5});
    field->setShake(false, 2.0, 0.15);
    // In the boss rush the subtitle goes below the training panel at 425, not just under the
    // title.
    const double subY = EaseSmoothstep(v.f, kGameOverMenuFrom, kGameOverMenuTo, -60, rush ? 425 : 280, true, true);
    auto* text = static_cast<tt::textframe*>(
        SystemTextHolder::GetInstance().GetText(rush ? kGameOverTextSubtitleBossRush : kGameOverTextSubtitle));
    if (text != nullptr) {
        TextDrawParam param;
        param.Init(kGameOverTextFont, 640, subY + v.offset);
        param.SetCompiledText(text);
        param.SetAnchor(0.5, 0.5);
        param.SetColor(fadeColour(v, kWhite), kBlack);
        FontControl::GetInstance().drawString(param, field, kGameOverDrawPriority);
    }
    // The training result panel is drawn only in the boss rush, and only when its hook is set.
    if (rush && menuHooks().drawTrainingResultPanel != nullptr) {
        menuHooks().drawTrainingResultPanel(field, 220, static_cast<int>(v.f), v.offset);
    }
}

double gameOverRowAlpha(const GameOverView& v) {
    // When the item menu opens, the rows dim to a third over 10 phase frames; when it closes, they
    // come back to full.
    if (v.phase == kGameOverItemMenu) return EaseLinear(v.phaseFrames, 0, 10, 1.0, 0.33, true, true);
    if (v.phase == kGameOverItemMenuClosing) return EaseLinear(v.phaseFrames, 0, 10, 0.33, 1.0, true, true);
    return 1.0;
}

// The snapshot's HP and attack after the previewed item (kind 1 grows them
// over the preview's run; the others are drawn as marks beside them).
struct SnapshotShown {
    int hp, maxHp;
};

// Only the own-character item changes HP, and only on a snapshot with a positive maximum. u
// follows the preview's frames in 200-frame cycles: 0 for the first 20, rising to 1 at 100, then
// held. For example, max 3000, hp 1000 and 60 frames give u 0.5, max 3500 and hp min(1000 + 2000,
// 3500) = 3000. At u 1 this matches the heal in applyHelpItemTo.
SnapshotShown previewedHp(const Entity& snapshot, uint64_t kind, int previewFrames) {
    SnapshotShown shown{snapshot.hp, snapshot.maxHp};
    if (kind != kHelpItemOwn || snapshot.maxHp <= 0) return shown;
    const double u = std::clamp(((previewFrames % 200) - 20) / 80.0, 0.0, 1.0);
    const int newMax = snapshot.maxHp + 1000;
    shown.maxHp = snapshot.maxHp + static_cast<int>(1000 * u);
    shown.hp = std::min(snapshot.hp + static_cast<int>(newMax / 2 * u), shown.maxHp);
    return shown;
}

void drawMultiplier(DrawField* field, double x, double y, double multiplier) {
    if (multiplier <= 1.0) return;
    char text[32];
    // A multiplier of 1.25 is shown as "+25%". A multiplier of 1.0 or less shows nothing.
    std::snprintf(text, sizeof text, "+%d%%", static_cast<int>(std::lround((multiplier - 1.0) * 100)));
    // A black copy one pixel down and right gives the yellow text a shadow.
    queueGlyphText(field, {.text = text, .x = x + 1, .y = y + 1, .color = kBlack});
    queueGlyphText(field, {.text = text, .x = x, .y = y, .color = 0xFFFF00});
}

void drawPreviewMarks(DrawField* field, const Entity& snapshot, uint64_t kind, double x0, double y0, double w) {
    char text[32];
    if (kind == kHelpItemPower) {
        queueGlyphText(field, {.text = ">>", .x = x0 + 805 + w, .y = y0 + 2, .color = 0x00FF00});
        // The power item's preview shows the attack level plus 3, the same gain applyHelpItemTo
        // adds.
        std::snprintf(text, sizeof text, "%d", snapshot.attackLevel + 3);
        queueGlyphText(field, {.text = text, .x = x0 + 835 + w, .y = y0 + 2, .color = 0x00FF00});
    } else if (kind == kHelpItemMultiplier) {
        const int bonus = static_cast<int>(std::lround((snapshot.attackMultiplier - 1.0) * 100));
        if (snapshot.attackMultiplier > 1.0) {
            // With a bonus already in place, the preview shows the bonus plus 50; for example, 1.5
            // shows ">> +100%".
            std::snprintf(text, sizeof text, ">> +%d%%", bonus + 50);
            queueGlyphText(field, {.text = text, .x = x0 + 740 + w, .y = y0 + 12, .color = 0x00FF00});
        } else {
            queueGlyphText(field, {.text = "+50%", .x = x0 + 740 + w, .y = y0 + 6, .color = 0x00FF00});
        }
    }
}

// The panel beside a restart row; returns how far it pushes the rows below.
double drawSnapshotPanel(DrawField* field, const GameOverView& v, const Entity& snapshot, double accumulator) {
    // At 0 no panel is drawn and the rows below keep their spacing.
    if (v.panel < 1) return 0.0;
    // The panel eases in as its word goes from 0 to 15; at 15 or 100, s is 1.
    const double s = EaseSmoothstep(std::min(v.panel / 15.0, 1.0), 0, 1, 0, 1, true, true);
    // x0 slides from 640 to 0, so the panel comes in from the right.
    const double x0 = 640 - 640 * s;
    const double y0 = 338 + v.offset + accumulator;
    const bool itemMenu = v.phase >= kGameOverItemMenu && v.phase <= kGameOverItemInUse;
    // Outside the item menu the kind is kHelpItemUsed, so the snapshot is shown unchanged and no
    // marks are drawn.
    const uint64_t kind = itemMenu ? helpItemOffer().items[v.itemCursor].kind : kHelpItemUsed;
    const SnapshotShown shown = previewedHp(snapshot, kind, v.preview);
    // HP is kept in thousandths, so the bar is 4 pixels wide per whole HP; for example, maxHp 3000
    // gives 12.
    const double w = shown.maxHp * 4 / 1000.0;
    queueGameOverSprite(field, {.family = kGameOverHpIconSprite, .x = x0 + 705, .y = y0});
    Primitive& shapes = Primitive::GetInstance();
    shapes.PushPriority(kGameOverDrawPriority);
    // Passing the snapshot's own hp as previous lets the bar show the previewed gain in the gain
    // colour.
    drawHPBar({.x = static_cast<int>(x0 + 720), .y = static_cast<int>(y0 + 1), .width = static_cast<int>(w),
               .height = 14, .current = shown.hp, .previous = snapshot.hp, .maximum = shown.maxHp,
               .fillColour = 0xBBBB00, .backgroundColour = 0xBB0000, .gainColour = 0x77BB44,
               .lossColour = 0xBBBBBB, .noShake = true});
    shapes.PopPriority();
    queueGameOverSprite(field, {.family = kGameOverAttackIconSprite, .x = x0 + 740 + w, .y = y0});
    char level[16];
    std::snprintf(level, sizeof level, "%d", snapshot.attackLevel);
    queueGlyphText(field, {.text = level, .x = x0 + 765 + w, .y = y0 + 2});
    drawMultiplier(field, x0 + 740 + w, y0 + 6, snapshot.attackMultiplier);
    if (itemMenu) drawPreviewMarks(field, snapshot, kind, x0, y0, w);
    if (v.flash > 0) {
        // The flash fades out quadratically; for example, flash 50 gives a quarter alpha.
        const double a = (v.flash / 100.0) * (v.flash / 100.0);
        shapes.PushPriority(kGameOverDrawPriority);
        queueBoxSprite(x0 + 690, y0 + 1, x0 + 690 + w / 2 + 90, y0 + 12, kWhite, kBlendPremultAlpha,
                       static_cast<int>(a * kOpaque));
        shapes.PopPriority();
    }
    // A fully shown panel adds 20 to the gap before the next row.
    return 20 * s;
}

// The badge's two hops in the first 20 of every 150 phase frames.
double badgeHop(int phaseFrames) {
    const int t = phaseFrames % 150;
    if (t >= 20) return 0.0;
    // |sin(t·π/10)| makes two arches over t = 0..19, each peaking 6 up, at t = 5 and t = 15.
    return -6.0 * std::fabs(std::sin(t * 3.14159265358979 / 10.0));
}

void drawGameOverRow(DrawField* field, const GameOverView& v, const GameOverRow& row, bool underCursor, double y) {
    const double alpha = gameOverRowAlpha(v);
    // A row that needs a hold shows its countdown only while it is under the cursor and confirm is
    // being held.
    const bool counting = underCursor && row.hold > 0 && v.confirm > 0;
    if (counting) {
        queueSystemText(field, kGameOverTextCursor, 640, y, fadeColour(v, 0xFFBBBB), alpha);
        // The countdown shows the frames still to hold; for example, hold 40 with confirm 10 shows
        // 30.
        queueSystemText(field, kGameOverTextCountdown, 680, y, fadeColour(v, 0xFFBBBB), alpha,
                        {static_cast<int32_t>(row.hold - v.confirm)});
    } else if (underCursor) {
        queueSystemText(field, kGameOverTextCursor, 640, y, fadeColour(v, kWhite), alpha);
        queueSystemText(field, row.text, 680, y, fadeColour(v, kWhite), alpha);
    } else {
        queueSystemText(field, row.text, 680, y, fadeColour(v, 0xBBBBBB), alpha);
        // The badge is drawn only on the use-item row while it is not under the cursor, and only
        // until the item menu has been opened once.
        if (row.action == kGameOverUseItem && !helpItemOffer().menuSeen)
            queueGameOverSprite(field, {.family = kGameOverBadgeSprite, .x = 653, .y = y + badgeHop(v.phaseFrames),
                                        .alpha = alpha});
    }
    // The small label under each row is drawn only when the app language matches.
    if (!v.japanese) return;
    if (counting) {
        queueGlyphText(field, {.text = "Are you sure?", .x = 710, .y = y + 32, .alpha = alpha, .color = 0x775555});
    } else {
        queueGlyphText(field, {.text = row.label, .x = 710, .y = y + 32, .alpha = alpha,
                               .color = underCursor ? 0x777777 : 0x444444});
    }
}

void drawGameOverRows(DrawField* field, const GameOverView& v, const Entity& player) {
    GameOverRow rows[kGameOverMaxRows];
    const int count = gameOverRows(player, rows);
    const bool rush = bossRushView(v);
    // Rows are spread wider in the boss rush, and wider in the matched language to fit its labels.
    const double spacing = rush ? 60 : (v.japanese ? 52 : 41);
    const double base = rush ? 475 : 335;
    const double s = EaseSmoothstep((v.f - kGameOverMenuFrom) / 30.0, 0, 1, 0, 1, true, true);
    const GameControl& g = GameControl::GetInstance();
    double accumulator = 0.0;
    for (int i = 0; i < count; ++i) {
        // At s = 0 every row sits at -60, above the screen; at s = 1 it is at base + accumulator.
        // For example, the second row outside the boss rush, with no panel, lands at 335 + 41 =
        // 376, plus the offset.
        const double y = s * (base + accumulator + 60) - 60 + v.offset;
        drawGameOverRow(field, v, rows[i], i == v.cursor, y);
        accumulator += spacing;
        if (rush) continue;
        // The snapshot panels follow only the restart rows, and each one pushes the later rows
        // down by 20·s.
        if (rows[i].action == kGameOverRestartBoss)
            accumulator += drawSnapshotPanel(field, v, g.bossStartPlayer, accumulator);
        if (rows[i].action == kGameOverRestartStage)
            accumulator += drawSnapshotPanel(field, v, g.stageStartPlayer, accumulator);
    }
}

double slotAlpha(const GameOverView& v) {
    // The slots fade in and out against the rows as the item menu opens and closes.
    if (v.phase == kGameOverItemMenu) return EaseLinear(v.phaseFrames, 0, 10, 0.0, 1.0, true, true);
    if (v.phase == kGameOverItemMenuClosing) return EaseLinear(v.phaseFrames, 0, 10, 1.0, 0.0, true, true);
    return 1.0;
}

StringCode kindText(uint64_t kind) {
    switch (kind) {
    case kHelpItemOwn: return kGameOverTextKindOwn;
    case kHelpItemPower: return kGameOverTextKindPower;
    case kHelpItemMultiplier: return kGameOverTextKindMultiplier;
    default: return kGameOverTextKindUsed;
    }
}

void drawSlots(DrawField* field, const GameOverView& v) {
    // The slots are drawn only in the three item-menu phases.
    if (v.phase < kGameOverItemMenu || v.phase > kGameOverItemInUse) return;
    const double alpha = slotAlpha(v);
    for (int i = 0; i < kHelpItemSlots; ++i) {
        const HelpItemSlot& slot = helpItemOffer().items[i];
        const double x = 720 + 40 * i, y = 400;
        // Slots other than the cursor's are drawn at half the fade.
        const double a = i == v.itemCursor ? alpha : alpha * 0.5;
        // Over 15 phase frames the chosen item's icon rises 30 and doubles in scale while fading.
        // The used icon stays underneath. Frame 15 is when the item is applied.
        if (v.phase == kGameOverItemInUse && i == v.chosenItem) {
            // The used icon stays; the item's own icon rises and fades away.
            const double away = std::clamp(v.phaseFrames / 15.0, 0.0, 1.0);
            queueGameOverSprite(field, {.family = kGameOverHelpIconSprite, .id = kHelpItemUsedCode, .x = x, .y = y,
                                        .alpha = a});
            queueGameOverSprite(field, {.family = kGameOverHelpIconSprite, .id = slot.code, .x = x, .y = y - 30 * away,
                                        .scale = 1.0 + away, .alpha = a * (1 - away)});
            continue;
        }
        queueGameOverSprite(field, {.family = kGameOverHelpIconSprite, .id = slot.code, .x = x, .y = y, .alpha = a});
        if (i != v.itemCursor) continue;
        if (v.confirm > 0 && slot.kind != kHelpItemUsed) {
            // The ring fills with the confirm count; for example, 22 frames of holding shows 50%.
            field->place_circular({.family = kGameOverRingSprite, .priority = kGameOverDrawPriority, .x = x,
                                   .y = y, .scaleX = 0.33, .scaleY = 0.33, .originX = 0.5, .originY = 0.5,
                                   .percentage = v.confirm / 44.0 * 100.0, .startAngle = -90.0});
        }
        // The item's name text is found by its code with the name prefix in front.
        queueSystemText(field, PrependStrCode("HELPITEM_NAME_", slot.code), 700, 430, 0xFFFF66, alpha);
        queueSystemText(field, kindText(slot.kind), 700, 460, kWhite, alpha);
        if (v.confirm > 0) queueSystemText(field, kGameOverTextHoldHint, 700, 490, kWhite, alpha);
    }
}
}  // namespace

void drawGameOverLight(DrawField* field, const Entity& player, double x, double y) {
    const GameOverView v = viewOf(player);
    const int light = lightValue(v);
    // A light value of 0 gives black, which also keeps the lamp on its unlit sprite.
    const int colour = light == 0 ? kBlack : lightColour(light);
    if (light != 0) {
        Primitive& shapes = Primitive::GetInstance();
        // The beam is added on top of what is behind it. The mode goes back to alpha blending
        // before the oval, so the lamp's pool of light and later draws are not additive.
        kit::SetDrawBlendMode(kBlendPremultAdd, kOpaque);
        shapes.PushPriority(kGameOverDrawPriority);
        shapes.QueueTriangleAA(x - 60, y + 20, x + 61, y + 20, x, y - 475, colour, true, 1.0);
        kit::SetDrawBlendMode(kBlendPremultAlpha, kOpaque);
        shapes.QueueOvalAA(x, y + 20, 60, 35, 32, colour, true, 1.0);
        shapes.PopPriority();
    }
    // During the defeat phase the lamp comes down from 625 to 535 above the player over the first
    // 80 frames.
    const double h = v.phase == kGameOverDefeat ? EaseLinear(v.frame, 0, 80, 625, 535, true, true) : 535;
    const StringCode lamp = colour >= kGameOverLampLitFrom ? 1 : 0;
    queueGameOverSprite(field, {.family = kGameOverLampSprite, .id = lamp, .x = x + 1, .y = y - h});
}

void drawGameOverMenu(DrawField* field, const Entity& player) {
    GameOverView v = viewOf(player);
    // Nothing of the menu is drawn while the defeat scene plays.
    if (v.phase == kGameOverDefeat) return;
    // The offset is worked out once and used by the titles and the rows alike.
    v.offset = menuOffset(v);
    drawTitles(field, v);
    drawGameOverRows(field, v, player);
    drawSlots(field, v);
}
