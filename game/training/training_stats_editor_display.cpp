// The stats editor's drawing: stat-row labels, value texts with their
// outline, item and charge-type icons, level pips, the edit markers and the
// stat-row hints. Slides in from the right as the menu grid slides out.
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/base/look_basics.h"
#include "engine/media/draw_field.h"
#include "engine/media/primitive.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_widgets.h"
#include "game/training/practice_mode.h"
#include "game/training/training_stats_editor.h"
#include "game/world/entities/game_control.h"
#include "kit/graphics.h"

namespace {

// Shared draw priority of the labels, values, pips, icons and edit markers; the stat hints use
// kStatsHintPriority instead.
constexpr int kStatsDrawPriority = 12;
constexpr int kStatsEditedColour = 0xFFFF00;
constexpr int kStatsCursorColour = 0xFFFF99;
constexpr int kStatsOverFiveColour = 0xAAAAFF;
// menu.pulse divided by this and clamped to 0..1 gives the highlight mix, so at pulse 8 a
// highlighted value is halfway between white and its highlight colour, and from pulse 16 on it is
// fully the highlight colour.
constexpr int kStatsHighlightFrames = 16;
constexpr int kStatsHintPriority = 20;
constexpr double kStatsLabelScale = 2.0;
constexpr double kStatsNumberScale = 4.0;
constexpr double kStatsWordScale = 3.0;
// A number's centre moves this far left for every digit beyond the first.
constexpr double kStatsDigitShift = 8.0;
// Values are anchored this far right of their row label's x; a column-0 label at 200 puts a
// one-digit value's centre at 297.
constexpr double kStatsValueDx = 97.0;
// "over 9000" uses a smaller offset than the other words, which are centred at kStatsValueDx.
constexpr double kStatsOver9000Dx = 51.0;
// Indexed by row % kStatColumns, so rows 0, 4 and 8 share the first column.
constexpr double kStatsColumnX[kStatColumns] = {200, 450, 700, 950};
constexpr double kStatsLineY[3] = {225, 315, 405};
constexpr double kStatsValueY[3] = {260, 350, 440};
constexpr double kStatsSecondY[3] = {257, 347, 437};
constexpr double kStatsMarkerY[3] = {250, 340, 438};
constexpr double kStatsChargeMarkerY = 348;
constexpr double kStatsMarkerLeftDx = 20, kStatsMarkerRightDx = 170, kStatsMarkerRadius = 10;
constexpr double kStatsPipY = 438;
// Pip offsets from the value centre, spaced 24 apart and symmetric around it.
constexpr double kStatsPipDx[5] = {-48, -24, 0, 24, 48};
constexpr double kStatsPlusDx = 137, kStatsPlusY = 445;
constexpr int kStatsPipCount = 5;
// Above these caps the row shows a word instead of its number.
constexpr int kStatsAttackShownMax = 8999;
constexpr int kStatsGrazeShownMax = 89999;
constexpr int kStatsPowerupShownMax = 8999;
constexpr uint64_t kStatsItemIconFamily = StrCode("item-icons");
constexpr uint64_t kStatsPipFamily = StrCode("training-stats-pip");          // id 0 empty, 1..3 lit per attack type
constexpr uint64_t kStatsChargeIconFamily = StrCode("training-stats-charge");  // id 1..3: the charge-attack type

// Indexed [scenario == 2 ? 1 : 0][row]; the scenario-1 entries for rows 8..10 are empty strings.
constexpr const char* kStatRowLabels[2][kStatRowsScenario2] = {
    {"HP", "Max HP", "Attack", "[P] count", "Graze", "Item", "Item Cooldown", "Item Uses", "", "", ""},
    {"HP", "Max HP", "Attack", "Attack-up count", "Graze", "Flower", "Powerup status", "Charge Attack Type",
     "Wide Attack Lv.", "Pierce Attack Lv.", "Multi Attack Lv."},
};
// Same indexing as kStatRowLabels; the scenario-1 entries for rows 8..10 are zero.
constexpr StringCode kStatRowHints[2][kStatRowsScenario2] = {
    {StrCode("TRAINING_STAT_HINT_HP"), StrCode("TRAINING_STAT_HINT_MAX_HP"), StrCode("TRAINING_STAT_HINT_ATTACK"),
     StrCode("TRAINING_STAT_HINT_POWER"), StrCode("TRAINING_STAT_HINT_GRAZE"), StrCode("TRAINING_STAT_HINT_ITEM"),
     StrCode("TRAINING_STAT_HINT_COOLDOWN"), StrCode("TRAINING_STAT_HINT_USES"), 0, 0, 0},
    {StrCode("TRAINING_STAT_HINT_HP"), StrCode("TRAINING_STAT_HINT_MAX_HP"), StrCode("TRAINING_STAT_HINT_ATTACK"),
     StrCode("TRAINING_STAT_HINT_ATTACK_UP"), StrCode("TRAINING_STAT_HINT_GRAZE"), StrCode("TRAINING_STAT_HINT_FLOWER"),
     StrCode("TRAINING_STAT_HINT_POWERUP"), StrCode("TRAINING_STAT_HINT_CHARGE"), StrCode("TRAINING_STAT_HINT_WIDE"),
     StrCode("TRAINING_STAT_HINT_PIERCE"), StrCode("TRAINING_STAT_HINT_MULTI")},
};

// Per-row drawing state built in drawTrainingStatsEditor; line is stored as a double but cast to
// int wherever it indexes the Y arrays.
struct StatsDrawCell {
    double x, line;  // column x (with the slide offset) and line index
    int colour;
    int alpha;
    DrawField* field;
};

// A value text anchored at (originX, 1): eight black copies one pixel
// around it first, then the text.
void statsDrawText(const StatsDrawCell& c, const std::string& text, double x, double y, double scale,
                   double originX, int colour) {
    // The 3x3 offsets minus the centre give the eight black copies, queued before the coloured
    // text at the same priority.
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            c.field->queueString({.family = kSpriteGlyphFont, .text = text.c_str(),
                                  .priority = kStatsDrawPriority, .x = x + dx, .y = y + dy, .scaleX = scale,
                                  .scaleY = scale, .originX = originX, .originY = 1.0, .blendParam = c.alpha,
                                  .color = kBlack});
        }
    }
    c.field->queueString({.family = kSpriteGlyphFont, .text = text.c_str(), .priority = kStatsDrawPriority,
                          .x = x, .y = y, .scaleX = scale, .scaleY = scale, .originX = originX,
                          .originY = 1.0, .blendParam = c.alpha, .color = colour});
}

// Callers pass int values widened to long long so they match %lld; snprintf truncates anything
// past the 48-byte buffer.
std::string statsDrawFormat(const char* format, long long value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Counts decimal digits of the absolute value, so 0 gives 1, 1234 gives 4 and -56 gives 2 (the
// sign is not counted).
int statsDrawDigits(long long value) {
    int digits = 1;
    for (long long v = value < 0 ? -value : value; v >= 10; v /= 10) ++digits;
    return digits;
}

// A number at scale 4 centred by its digit count, with an optional second
// part at scale 3 starting where the number's last glyph ends.
void statsDrawNumber(const StatsDrawCell& c, const std::string& number, long long value, const std::string& second) {
    // The centre moves left by 8 per extra digit of the value, not of the padded text: value 1234
    // in column 0 gives 200 + 97 - 24 = 273.
    const double cx = c.x + kStatsValueDx - kStatsDigitShift * (statsDrawDigits(value) - 1);
    const int line = static_cast<int>(c.line);
    statsDrawText(c, number, cx, kStatsValueY[line], kStatsNumberScale, 0.5, c.colour);
    if (second.empty()) return;
    // The number is measured with the same font, scale and centred origin so the second part,
    // left-anchored at scale 3, starts at its right edge.
    const TextSpan drawn = c.field->measureString({.family = kSpriteGlyphFont, .text = number.c_str(),
                                                   .x = cx, .scaleX = kStatsNumberScale, .originX = 0.5});
    statsDrawText(c, second, drawn.right, kStatsSecondY[line], kStatsWordScale, 0.0, c.colour);
}

void statsDrawWord(const StatsDrawCell& c, const char* word, double dx) {
    statsDrawText(c, word, c.x + dx, kStatsSecondY[static_cast<int>(c.line)], kStatsWordScale, 0.5, c.colour);
}

// Power 37 of 120 draws "   37" followed by " / 120"; the %5lld padding does not change the digit
// shift, which uses the value only.
void statsDrawOfTotal(const StatsDrawCell& c, int value, int total) {
    statsDrawNumber(c, statsDrawFormat("%5lld", value), value, statsDrawFormat(" / %lld", total));
}

// Pip i shows the attack type's lit sprite when level >= i and the empty sprite otherwise: level 3
// of type 2 gives ids 2, 2, 2, 0, 0.
void statsDrawLevel(const StatsDrawCell& c, int level, int attackType) {
    for (int i = 1; i <= kStatsPipCount; ++i) {
        c.field->queueSprite({.family = kStatsPipFamily,
                              .id = static_cast<uint64_t>(level >= i ? attackType : 0),
                              .priority = kStatsDrawPriority, .x = c.x + kStatsValueDx + kStatsPipDx[i - 1],
                              .y = kStatsPipY, .originX = 0.5, .originY = 0.5, .blendParam = c.alpha});
    }
    // Levels beyond five add a signed count at scale 3 in kStatsOverFiveColour, e.g. level 7 shows
    // "+2".
    if (level > kStatsPipCount) {
        statsDrawText(c, statsDrawFormat("%+3lld", level - kStatsPipCount), c.x + kStatsPlusDx, kStatsPlusY,
                      kStatsWordScale, 0.5, kStatsOverFiveColour);
    }
}

// HP is held in thousandths: 12345 shows "12" at scale 4 with ".345" after it; a locked row shows
// the word instead of any number.
void statsDrawHp(const StatsDrawCell& c, int32_t thousandths, bool locked) {
    if (locked) {
        statsDrawWord(c, "NULLITY", kStatsValueDx);
        return;
    }
    const int whole = thousandths / 1000;
    statsDrawNumber(c, statsDrawFormat("%3lld", whole), whole, statsDrawFormat(".%03lld", thousandths % 1000));
}

void statsDrawIcon(const StatsDrawCell& c, uint64_t family, uint64_t id) {
    c.field->queueSprite({.family = family, .id = id, .priority = kStatsDrawPriority,
                          .x = c.x + kStatsValueDx, .y = kStatsValueY[static_cast<int>(c.line)] - 20,
                          .originX = 0.5, .originY = 0.5, .blendParam = c.alpha});
}

// Picks the drawing for one row; rows kStatCooldown and kStatUses read the held item in scenario 1
// but the charge counter and charge type in scenario 2.
void statsDrawValue(const StatsDrawCell& c, int row, int scenario, const Entity& p, bool locked) {
    const HeldItem& item = p.heldItem;
    switch (row) {
        case kStatHp: statsDrawHp(c, p.hp, locked); break;
        case kStatMaxHp: statsDrawHp(c, p.maxHp, locked); break;
        case kStatAttack:
            // Attack levels above kStatsAttackShownMax show a word instead of the number.
            if (p.attackLevel > kStatsAttackShownMax) statsDrawWord(c, "over 9000", kStatsOver9000Dx);
            else statsDrawNumber(c, statsDrawFormat("%lld", p.attackLevel), p.attackLevel, "");
            break;
        // The total after the slash is the player's nextLevelCost().
        case kStatPower: statsDrawOfTotal(c, p.power, p.nextLevelCost()); break;
        case kStatGraze:
            if (p.grazePoints > kStatsGrazeShownMax) statsDrawWord(c, "  a lot  ", kStatsValueDx);
            else statsDrawNumber(c, statsDrawFormat("%lld", p.grazePoints), p.grazePoints, "");
            break;
        case kStatItem: statsDrawIcon(c, kStatsItemIconFamily, item.code); break;
        case kStatCooldown:
            if (scenario == 2) {
                if (p.chargeCounter > kStatsPowerupShownMax) statsDrawWord(c, "too much", kStatsValueDx);
                else statsDrawNumber(c, statsDrawFormat("%lld", p.chargeCounter), p.chargeCounter, "");
            } else if (item.cooldownLength < 1) {
                statsDrawWord(c, "(no cooldown)", kStatsValueDx);
            } else {
                statsDrawOfTotal(c, item.cooldown, item.cooldownLength);
            }
            break;
        case kStatUses:
            if (scenario == 2) statsDrawIcon(c, kStatsChargeIconFamily, static_cast<uint64_t>(p.chargeType));
            else if (item.maxUses < 1) statsDrawWord(c, " (unlimited)", kStatsValueDx);
            else statsDrawOfTotal(c, item.usesLeft, item.maxUses);
            break;
        case kStatWideLevel: statsDrawLevel(c, p.wideLevel, 1); break;
        case kStatPierceLevel: statsDrawLevel(c, p.spearLevel, 2); break;
        case kStatMultiLevel: statsDrawLevel(c, p.multiLevel, 3); break;
        default: break;
    }
}

// Draws a left- and right-pointing triangle beside the row being edited, faded in by the
// statsEditor slide over 16 frames.
void statsDrawMarkers(const TrainingMenuScreen& menu, int row, double x, int scenario) {
    const int line = row / kStatColumns;
    // In scenario 2 the Uses row shows the charge-type icon, and its markers use
    // kStatsChargeMarkerY instead of the line's marker y.
    const double y = scenario == 2 && row == kStatUses ? kStatsChargeMarkerY : kStatsMarkerY[line];
    const double ease = SmoothStep01(menu.slides.statsEditor.Get() / 16.0);
    Primitive& shapes = Primitive::GetInstance();
    shapes.PushPriority(kStatsDrawPriority);
    // The blend mode is reset to full alpha and the priority popped afterwards so later primitives
    // are unaffected; the push/pop and set/reset pairs must stay matched.
    kit::SetDrawBlendMode(kBlendPremultAlpha, static_cast<int>(255 * ease));
    drawTriangleMarker(180.0, x + kStatsMarkerLeftDx, y, kStatsMarkerRadius);
    drawTriangleMarker(0.0, x + kStatsMarkerRightDx, y, kStatsMarkerRadius);
    kit::SetDrawBlendMode(kBlendPremultAlpha, 255);
    shapes.PopPriority();
}

}  // namespace

// The gridSlide value is capped at 16, so the offset stops changing once the grid slide reaches
// 16.
double trainingStatsEditorOffset(int gridSlide) {
    return 1280.0 * SmoothStep01(std::min(gridSlide, 16) / 16.0);
}

void trainingStatLabelSpot(int row, int gridSlide, double* x, double* y) {
    *x = trainingStatsEditorOffset(gridSlide) + kStatsColumnX[row % kStatColumns];
    *y = kStatsLineY[std::clamp(row / kStatColumns, 0, 2)];
}

// keepTrainingFlower runs before the null check, so the scenario-2 flower rule is applied on every
// call even when nothing is drawn.
void drawTrainingStatsEditor(TrainingMenuScreen& menu, DrawField* field) {
    const int scenario = menu.settings.scenario;
    Entity& player = GameControl::GetInstance().activeWorld().player;
    keepTrainingFlower(player, scenario);
    if (field == nullptr) return;
    // Selects the scenario-2 tables for scenario 2 and the scenario-1 tables for any other value.
    const int s = scenario == 2 ? 1 : 0;
    const int n = trainingStatRowCount(scenario);
    const bool grid = menu.mode == kTrainingStatsGrid;
    // In a StatEdit mode this is the row being edited; otherwise -1, which matches no row.
    const int edited = menu.mode >= kTrainingStatEdit && menu.mode <= kTrainingStatEditLast ? menu.mode - kTrainingStatEdit : -1;
    // Text alpha follows the header slide, while the markers fade with the statsEditor slide.
    const double pageAlpha = menu.slides.header.Get() / 16.0;
    const int alpha = static_cast<int>(255 * pageAlpha);
    const double t = std::clamp(menu.pulse / static_cast<double>(kStatsHighlightFrames), 0.0, 1.0);
    // In the no-miss training mode the HP and Max HP rows show "NULLITY" instead of numbers.
    const bool locked = menu.settings.trainingMode == kTrainingModeNoMiss;
    for (int row = 0; row < n; ++row) {
        double x = 0, y = 0;
        trainingStatLabelSpot(row, menu.slides.grid.Get(), &x, &y);
        field->queueString({.family = kSpriteGlyphFont, .text = kStatRowLabels[s][row],
                            .priority = kStatsDrawPriority, .x = x, .y = y, .scaleX = kStatsLabelScale,
                            .scaleY = kStatsLabelScale, .originY = 0.5, .blendParam = alpha,
                            .color = kBlack});
        int colour = kWhite;
        // The edited-row colour takes precedence, and the cursor highlight applies only while in
        // StatsGrid.
        if (row == edited)
            colour = MixColour(kWhite, kStatsEditedColour, t);
        else if (grid && row == menu.cursor)
            colour = MixColour(kWhite, kStatsCursorColour, t);
        // The line index row / kStatColumns picks the Y positions used by the value drawing.
        const StatsDrawCell cell{x, static_cast<double>(row / kStatColumns), colour, alpha, field};
        statsDrawValue(cell, row, scenario, player, locked && (row == kStatHp || row == kStatMaxHp));
        if (row == edited) statsDrawMarkers(menu, row, x, scenario);
        // A hint is requested for the cursor row in StatsGrid or for the edited row in StatEdit,
        // at full strength and hint priority.
        if ((grid && row == menu.cursor) || row == edited) menu.hint.request(kStatRowHints[s][row], 255.0, kStatsHintPriority);
    }
}
