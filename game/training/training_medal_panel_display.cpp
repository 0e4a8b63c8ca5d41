// The medal qualification's drawing: the tempo line of the grid's tempo row
// with the required tempo, the medal panel and the reasons panel, and the
// medal counts of the list panels.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/base/compiled_text.h"
#include "engine/base/look_basics.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/sound_control.h"
#include "engine/media/text_bundle.h"
#include "game/menus/menu_codes.h"
#include "game/training/training_medal_panel.h"
#include "game/world/progress/boss_section.h"

namespace {

// Every sprite and text queued here uses this priority, except the list-foot counts, which use
// four above it.
constexpr int kMedalDrawPriority = 18;
constexpr int kTempoCursorColour = 0xFFFF00;
constexpr int kTempoDisabledColour = 0xFFAA00;
constexpr int kTempoRequiredEdge = 0x808080;
constexpr double kTempoCaptionDx = 200.0, kTempoCaptionY = 460.0, kTempoTextGap = 16.0, kTempoTextY = 457.0;
constexpr double kTempoRequiredY = 469.0;
// At rest the medal panel's right edge is at 1260; trainingMedalPanelX adds up to 800 to push a
// panel off to the right.
constexpr double kMedalPanelRight = 1260.0, kMedalPanelSlide = 800.0;
// How far the medal lines and the reasons header move up once the grid slide completes.
constexpr double kMedalPanelRise = 75.0, kReasonsPanelRise = 50.0;
constexpr double kMedalLineY[3] = {135.0, 160.0, 185.0};
constexpr double kReasonsHeaderY = 135.0, kReasonsLineStep = 20.0;
constexpr int kReasonsHeaderColour = 0xFFFF99;
constexpr int kReasonsLineColour = 0xFFDDBB;
constexpr double kMedalIconScale = 0.3;
constexpr double kMedalIconDx = 14.0, kMedalTextDx = 34.0;
// Grade 1 uses icon 0 when owned and icon 4 when not.
constexpr int kMedalMissingIconOffset = 4;  // icons 4..6: the medals not owned
constexpr int kListMedalGrey = 0x888888;
constexpr double kListFootAbove = 30.0;
// Three columns of the list foot, each count placed 20 to the right of its icon.
constexpr double kListFootIconDx[3] = {30.0, 120.0, 210.0};
constexpr double kListFootTextDx[3] = {50.0, 140.0, 230.0};
// The section entry's three icons sit left of its right edge, 25 apart.
constexpr double kSectionMedalDx[3] = {-75.0, -50.0, -25.0};
// Kinds 1 to 3 select a row of kMedalConditionTexts as kind - 1.
constexpr int kMedalKindRush = 3, kMedalKindFlagged = 2, kMedalKindPlain = 1;
constexpr uint64_t kMedalIconFamily = StrCode("masteryMedalSprites");
constexpr StringCode kMedalLineFont = StrCode("system-text-small-edge");
constexpr StringCode kMedalSmallerFont = StrCode("system-text-smaller-edge");
constexpr StringCode kTempoCaptions[2] = {StrCode("TRAINING_TEMPO_CAPTION"), StrCode("TRAINING_TEMPO_CAPTION_OFF")};
constexpr StringCode kReasonsHeader = StrCode("TRAINING_REASONS_HEADER");
// Indexed by reason slot. A zero entry has no text and is skipped when drawing; slot 0 is never
// drawn, because the loop starts at 1.
constexpr StringCode kReasonTexts[kTrainingReasonSlots] = {
    0, StrCode("TRAINING_REASON_STATS"), StrCode("TRAINING_REASON_ITEM"), StrCode("TRAINING_REASON_TEMPO"),
    StrCode("TRAINING_REASON_NO_TEMPO"), StrCode("TRAINING_REASON_FLOWER"), 0, 0, 0, 0,
};
// The four condition texts of each medal kind (1 plain, 2 flagged, 3 boss rush).
constexpr StringCode kMedalConditionTexts[3][4] = {
    {StrCode("TRAINING_MEDAL_1_AT_LEAST"), StrCode("TRAINING_MEDAL_1_AT_MOST"), StrCode("TRAINING_MEDAL_1_NONE"),
     StrCode("TRAINING_MEDAL_1_CLEAR")},
    {StrCode("TRAINING_MEDAL_2_AT_LEAST"), StrCode("TRAINING_MEDAL_2_AT_MOST"), StrCode("TRAINING_MEDAL_2_NONE"),
     StrCode("TRAINING_MEDAL_2_CLEAR")},
    {StrCode("TRAINING_MEDAL_3_AT_LEAST"), StrCode("TRAINING_MEDAL_3_AT_MOST"), StrCode("TRAINING_MEDAL_3_NONE"),
     StrCode("TRAINING_MEDAL_3_CLEAR")},
};
constexpr StringCode kMedalOwnedText = StrCode("TRAINING_MEDAL_OWNED");
constexpr StringCode kMedalMissingText = StrCode("TRAINING_MEDAL_MISSING");
// Each medal line's two colours and its pulse phase in frames.
struct MedalLineLook {
    // colour is the steady look, and pulseColour is what an owned line pulses toward.
    int colour, pulseColour, phase;
};
// With 4 degrees per frame, phases of 0, 30 and 60 frames put the three pulses 120 degrees apart;
// one full pulse takes 90 frames.
constexpr MedalLineLook kMedalLooks[3] = {
    {0xEEDD88, 0xFFEE00, 0},
    {0xDDE8E8, 0xCCFFFF, 30},
    {0xEECCBB, 0xFFBBAA, 60},
};

// Null when the text holder lacks the code; callers then skip drawing or fall back to an empty
// string.
tt::textframe* medalDrawText(StringCode code) {
    return static_cast<tt::textframe*>(SystemTextHolder::GetInstance().GetText(code));
}

// Draws the code's text anchored at anchorX (0 left edge, 1 right edge) and centred vertically,
// with args filling its format fields. Nothing is drawn when the text is missing.
void medalDrawSystemText(DrawField* field, StringCode font, StringCode code, double x, double y, double anchorX,
                         int colour, int alpha, std::initializer_list<tt::FormatArg> args = {}) {
    tt::textframe* text = medalDrawText(code);
    if (text == nullptr) return;
    TextDrawParam param;
    param.Init(font, x, y);
    param.SetCompiledText(text);
    param.SetAnchor(anchorX, 0.5);
    param.SetColor(colour, kBlack);
    param.SetBlend(kBlendPremultAlpha, alpha);
    FontControl::GetInstance().drawString(param, field, kMedalDrawPriority, args);
}

// Sprite-font text over an outline of eight one-pixel copies.
struct MedalOutlinedText {
    const char* text = nullptr;
    double x = 0.0, y = 0.0;  // y is the text's vertical centre
    double scale = 1.0;
    double originX = 0.0;
    int blendParam = kOpaque;
    int color = kWhite;
    int edgeColor = kBlack;
};

// Queues the text once in the edge colour at each of the eight one-pixel offsets, then once more
// at the centre in the main colour, for nine strings at the same priority.
void medalDrawOutlined(DrawField* field, const MedalOutlinedText& t) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            field->queueString({.family = kSpriteGlyphFont, .text = t.text, .priority = kMedalDrawPriority,
                                .x = t.x + dx, .y = t.y + dy, .scaleX = t.scale, .scaleY = t.scale,
                                .originX = t.originX, .originY = 0.5, .blendParam = t.blendParam,
                                .color = t.edgeColor});
        }
    }
    field->queueString({.family = kSpriteGlyphFont, .text = t.text, .priority = kMedalDrawPriority, .x = t.x,
                        .y = t.y, .scaleX = t.scale, .scaleY = t.scale, .originX = t.originX, .originY = 0.5,
                        .blendParam = t.blendParam, .color = t.color});
}

// The same lookup as the qualification's; null for a negative index or one past the table's end.
const BossSection* medalDrawRow(const TrainingSettings& s) {
    const std::vector<BossSection>& table = getBossSectionTable();
    const int index = TrainingMenu::currentSectionRow(s);
    if (index < 0 || static_cast<size_t>(index) >= table.size()) return nullptr;
    return &table[static_cast<size_t>(index)];
}

// Null without a row, with a zero first layer, or when the sound table has no entry for it.
const SoundInfo* medalDrawOwnMusic(const BossSection* row) {
    if (row == nullptr || row->bgmLayers[0] == 0) return nullptr;
    const auto& infos = SoundControl::GetInstance().bgmInfo;
    const auto it = infos.find(row->bgmLayers[0]);
    return it != infos.end() ? &it->second : nullptr;
}

// id picks the sprite within the medal family; the sprite is centred on (x, y), with alpha passed
// as its blend parameter.
void medalDrawIcon(DrawField* field, int id, double x, double y, double scale, int colour, int alpha) {
    field->queueSprite({.family = kMedalIconFamily, .id = static_cast<uint64_t>(id),
                        .priority = kMedalDrawPriority, .x = x, .y = y, .scaleX = scale, .scaleY = scale,
                        .originX = 0.5, .originY = 0.5, .blendParam = alpha, .color = colour});
}

}  // namespace

// The boss-rush stage wins regardless of the row; otherwise the row's special flag decides, and no
// row counts as plain.
int trainingMedalKind(const TrainingSettings& s, const BossSection* row) {
    if (s.stage == kBossRushStage) return kMedalKindRush;
    return row != nullptr && row->special ? kMedalKindFlagged : kMedalKindPlain;
}

// Picks text 1 to 4 from the two thresholds in order. For example, (5, 2) gives 1, (0, 3) gives 2,
// (0, 0) gives 3 and (0, -1) gives 4.
int trainingMedalConditionText(int a, int b) {
    if (a >= 1) return 1;
    if (b > 0) return 2;
    return b == 0 ? 3 : 4;
}

double trainingMedalPanelX(int reasonsSlide, bool reasonsPanel) {
    // A slide of 1 or less gives t = 0 and 16 or more gives t = 1. At a slide of 8, t ≈ 0.467, so
    // the medal panel sits near 1633 and the reasons panel near 1687.
    const double t = std::clamp((reasonsSlide - 1) / 15.0, 0.0, 1.0);
    return kMedalPanelRight + kMedalPanelSlide * (reasonsPanel ? 1.0 - t : t);
}

void drawTrainingTempoLine(TrainingMenuScreen& menu, DrawField* field, double gridX) {
    const TrainingSettings& s = menu.settings;
    const bool onRow = menu.mode == kTrainingGrid && menu.cursor == kRowTempo;
    const int colour = onRow ? kTempoCursorColour : kWhite;
    // A header slide of 0 to 16 maps to alpha 0 to 255; for example, 8 gives 127.
    const int alpha = static_cast<int>(255 * menu.slides.header.Get() / 16.0);
    const StringCode caption = kTempoCaptions[s.noTempo ? 1 : 0];
    const double x = gridX + kTempoCaptionDx;
    medalDrawSystemText(field, kMedalSmallerFont, caption, x, kTempoCaptionY, 0.0, colour, alpha);
    tt::textframe* text = medalDrawText(caption);
    // The caption's width comes from its source string, so the tempo text can be centred 16 pixels
    // past the caption's end.
    const int width = text != nullptr ? FontControl::GetInstance().getTextWidth(kMedalSmallerFont, "%s",
                                                                              text->source().c_str())
                                      : 0;
    char tempo[32];
    int tempoColour = colour;
    // A disabled tempo shows in orange, a negative bpm shows as varying, and any other value shows
    // as its number.
    if (s.noTempo) {
        std::snprintf(tempo, sizeof tempo, "bpm=DISABLED");
        tempoColour = kTempoDisabledColour;
    } else if (s.bpm < 0) {
        std::snprintf(tempo, sizeof tempo, "bpm=varies");
    } else {
        std::snprintf(tempo, sizeof tempo, "bpm=%d", s.bpm);
    }
    const double tempoX = x + kTempoTextGap + width;
    medalDrawOutlined(field, {.text = tempo, .x = tempoX, .y = kTempoTextY, .scale = 2.0, .originX = 0.5,
                              .blendParam = alpha, .color = tempoColour});
    const SoundInfo* own = medalDrawOwnMusic(medalDrawRow(s));
    // Drawn only with the section's own music known and the fade above zero; its bpm is printed
    // rounded to a whole number.
    if (menu.tempoFade.Get() <= 0 || own == nullptr) return;
    char required[48];
    std::snprintf(required, sizeof required, "qualified_bpm = %.0f", own->bpm);
    // Scales the header alpha by the fade; a fade of 5 of 10 at alpha 255 gives 127.
    const int fade = static_cast<int>(alpha * menu.tempoFade.Get() / static_cast<double>(kTrainingTempoFadeFrames));
    medalDrawOutlined(field, {.text = required, .x = tempoX, .y = kTempoRequiredY, .originX = 0.5, .blendParam = fade,
                              .edgeColor = kTempoRequiredEdge});
}

void drawTrainingMedalPanels(TrainingMenuScreen& menu, DrawField* field) {
    const TrainingSettings& s = menu.settings;
    const BossSection* row = medalDrawRow(s);
    // The argument runs from 0 at a grid slide of 16 to 1 at 32, eased by SmoothStep01.
    const double rise = SmoothStep01((menu.slides.grid.Get() - 16) / 16.0);
    const int alpha = static_cast<int>(255 * menu.slides.header.Get() / 16.0);
    const int r = menu.slides.reasons.Get();
    const double medalX = trainingMedalPanelX(r, false), reasonsX = trainingMedalPanelX(r, true);
    const int kind = trainingMedalKind(s, row);
    // Empty strings stand in for missing texts, so the format always gets its tail argument.
    const char* ownedText = "";
    const char* missingText = "";
    if (tt::textframe* t = medalDrawText(kMedalOwnedText)) ownedText = t->source().c_str();
    if (tt::textframe* t = medalDrawText(kMedalMissingText)) missingText = t->source().c_str();
    for (int grade = 1; grade <= 3; ++grade) {
        const MedalLineLook& look = kMedalLooks[grade - 1];
        // Ownership is checked for the settings' own section at the chosen difficulty and grade.
        const bool owned = hasMedal(s.scenario, s.stage, s.section, s.difficulty, grade);
        const double y = kMedalLineY[grade - 1] - kMedalPanelRise * rise;
        // Without a row, both thresholds are 0, which always selects condition text 3.
        const int a = row != nullptr ? row->medalRules[grade - 1][0] : 0;
        const int b = row != nullptr ? row->medalRules[grade - 1][1] : 0;
        const int which = trainingMedalConditionText(a, b);
        const double wave = std::sin((look.phase + menu.frame) * 4.0 * std::numbers::pi / 180.0) * 0.5 + 0.5;
        // Only owned lines pulse, blending between the two colours by the wave's 0 to 1 value.
        const int colour = owned ? MixColour(look.colour, look.pulseColour, wave) : look.colour;
        medalDrawIcon(field, owned ? grade - 1 : grade - 1 + kMedalMissingIconOffset, medalX - kMedalIconDx,
                      y, kMedalIconScale, kWhite, alpha);
        const StringCode code = kMedalConditionTexts[kind - 1][which - 1];
        const char* tail = owned ? ownedText : missingText;
        const double textX = medalX - kMedalTextDx;
        // Text 1 formats threshold a, text 2 threshold b, and texts 3 and 4 only the owned or
        // missing tail.
        if (which == 1) medalDrawSystemText(field, kMedalLineFont, code, textX, y, 1.0, colour, alpha, {a, tail});
        else if (which == 2) medalDrawSystemText(field, kMedalLineFont, code, textX, y, 1.0, colour, alpha, {b, tail});
        else medalDrawSystemText(field, kMedalLineFont, code, textX, y, 1.0, colour, alpha, {tail});
    }
    // The header always draws; each set reason that has a text then goes 20 lower than the last.
    double y = kReasonsHeaderY - kReasonsPanelRise * rise;
    medalDrawSystemText(field, kMedalSmallerFont, kReasonsHeader, reasonsX, y, 1.0, kReasonsHeaderColour, alpha);
    for (int i = 1; i < kTrainingReasonSlots; ++i) {
        if (menu.reasons[i] == 0 || kReasonTexts[i] == 0) continue;
        y += kReasonsLineStep;
        medalDrawSystemText(field, kMedalSmallerFont, kReasonTexts[i], reasonsX, y, 1.0, kReasonsLineColour, alpha);
    }
}

void drawTrainingListMedalFoot(const TrainingMenuScreen& menu, DrawField* field, double left, double bottom,
                               int32_t key, double open) {
    // Zero-filled, so a key missing from the cache shows 0/0.
    int32_t counts[4] = {};
    cachedMedalCounts(menu.medalCounts, key, counts);
    const int alpha = static_cast<int>(255 * std::clamp(open, 0.0, 1.0));
    const double y = bottom - kListFootAbove;
    for (int m = 0; m < 3; ++m) {
        medalDrawIcon(field, m, left + kListFootIconDx[m], y, kMedalIconScale, kWhite, alpha);
        char text[24];
        // Owned medals of this grade over the section total; for example, 7 golds of 20 sections
        // prints "  7/ 20".
        std::snprintf(text, sizeof text, "%3d/%3d", counts[m + 1], counts[0]);
        field->queueString({.family = kSpriteGlyphFont, .text = text, .priority = kMedalDrawPriority + 4,
                            .x = left + kListFootTextDx[m], .y = y, .scaleX = 2.0, .scaleY = 2.0,
                            .originY = 0.5, .blendParam = alpha, .color = kBlack});
    }
}

void drawTrainingSectionMedals(const TrainingSettings& s, DrawField* field, double right, double y, int section,
                               double open) {
    // open is clamped so the alpha stays within 0 to 255.
    const int alpha = static_cast<int>(255 * std::clamp(open, 0.0, 1.0));
    for (int grade = 1; grade <= 3; ++grade) {
        const bool owned = hasMedal(s.scenario, s.stage, section, s.difficulty, grade);
        // The owned-medal sprite is always used here; a medal not owned is only tinted grey
        // instead of using icons 4 to 6.
        medalDrawIcon(field, grade - 1, right + kSectionMedalDx[grade - 1], y, kMedalIconScale,
                      owned ? kWhite : kListMedalGrey, alpha);
    }
}

int32_t trainingListMedalKey(const TrainingSettings& s, int row, int entryValue) {
    // The difficulty row keys the entry as a difficulty with all scenarios and stages. The
    // scenario row keeps the current difficulty. Any other row treats the entry as a stage under
    // the current difficulty and scenario.
    if (row == kRowDifficulty) return medalCountKey(entryValue, 0, 0);
    if (row == kRowScenario) return medalCountKey(s.difficulty, entryValue, 0);
    return medalCountKey(s.difficulty, s.scenario, entryValue);
}
