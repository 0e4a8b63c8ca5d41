/*
 * Runs the loadout's flower panel one frame at a time and keeps a looping preview of the
 * highlighted flower's levels. flowerPanel wraps the shared FlowerPanelState in a LoadoutListView
 * for the common list helpers. It answers notices, activation and input, then draws the list and
 * title, steps the preview, and draws it. The preview's previewCounter climbs while previewTimer
 * counts frames: flowerPreviewWait sets how long each count holds, using flowerPreviewLevel, which
 * maps the count to a level index. Activating the panel or moving the cursor zeroes both fields,
 * so a newly chosen flower's preview starts again from 0.
 */
#include "game/menus/flower_panel.h"

#include <cstdio>

#include "engine/base/compiled_text.h"
#include "engine/base/easing.h"
#include "engine/base/look_basics.h"
#include "engine/base/text_draw_param.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/text_bundle.h"
#include "game/hud/flower_ring.h"
#include "game/menus/loadout_page.h"
#include "game/menus/menu_codes.h"
#include "game/player/flower_tables.h"

// The card ids are the codes of each flower's first level text.
const LoadoutListRow kFlowerRows[kFlowerRowCount] = {
    {StrCode("flowerNormal"), "TYPE : FLOWER", 0xa023018e524a4addull, true},
    {StrCode("flowerNewbie"), "TYPE : FLOWER/PASSIVE", 0xa63141eb0631049cull, true},
    {StrCode("flowerCharge"), "TYPE : FLOWER/PASSIVE", 0xa65478a8b2dc3e74ull, true},
    {StrCode("flowerGraze"), "TYPE : FLOWER/PASSIVE", 0x2412da52524d9805ull, true},
    {StrCode("flowerWhite"), "TYPE : FLOWER/PASSIVE", 0x241471ecea2b9889ull, true},
};

namespace {
constexpr uint64_t kFlowerTitleFamily = 0x96f80bf91ff7daeaull;
constexpr uint64_t kFlowerPreviewGlyphs = 0xa61f59bba156995dull;
// Scaled by kFlowerBarWidth and the eased height, this box forms the bar under the current level.
constexpr uint64_t kFlowerPlainBox = StrCode("dot");  // the plain 2 x 2 box, id 0
constexpr uint64_t kFlowerLevelIconFamily = 0xeba6c5930b19d5c7ull;
constexpr uint64_t kFlowerLevelIconId = 1;
constexpr int kFlowerBarBlendParam = 48;
constexpr int kFlowerPreviewPriority = 16;
constexpr int kFlowerBarPriority = 15;
constexpr int kFlowerLevelTextPriority = 21;
constexpr int kFlowerCurrentEdge = 0xffff00;
// Every preview glyph string is drawn at twice its size on both axes.
constexpr double kFlowerGlyphScale = 2.0;
constexpr double kFlowerHeadingY = 440.0;
constexpr double kFlowerWidgetY = 500.0;
constexpr double kFlowerListTop = 565.0;
// Each level row sits this far below the previous one, starting from kFlowerListTop.
constexpr double kFlowerListStep = 25.0;
constexpr double kFlowerBarWidth = 130.0;
constexpr double kFlowerBarHeight = 13.0;
// The current level's bar grows to full height over this many frames of previewTimer.
constexpr double kFlowerBarGrowFrames = 10.0;
// Frames the preview waits: at 0, between counts, on a level, on the last level.
constexpr int kFlowerWaitAtZero = 45;
// Used for every count that is not exactly a level threshold.
constexpr int kFlowerWaitStep = 20;
constexpr int kFlowerWaitOnLevel = 80;
// This value also marks the last level: stepFlowerPreview wraps the counter to 0 when the wait
// equals it, so it has to differ from the other three waits.
constexpr int kFlowerWaitOnLast = 300;

// Black glyphs at the preview priority; a negative spacing packs the glyphs tighter.
void queueFlowerGlyphs(DrawField* field, int spacing, const char* text, double x, double y) {
    field->queueString({.family = kFlowerPreviewGlyphs, .text = text, .glyphSpacing = spacing,
                        .priority = kFlowerPreviewPriority, .x = x, .y = y, .scaleX = kFlowerGlyphScale,
                        .scaleY = kFlowerGlyphScale, .color = kBlack});
}

void drawFlowerLevelText(DrawField* field, StringCode text, double x, double y, bool current) {
    // A text code with no loaded text draws nothing.
    auto* frame = static_cast<tt::textframe*>(SystemTextHolder::GetInstance().GetText(text));
    if (frame == nullptr) return;
    TextDrawParam param;
    param.Init(StrCode("system-text-small-edge"), x, y);
    param.SetCompiledText(frame);
    param.SetAnchor(0.0, 0.5);
    // The level being shown gets the highlight edge, and the others get a white edge.
    param.SetColor(kBlack, current ? kFlowerCurrentEdge : kWhite);
    param.SetBlend(kBlendPremultAlpha, kOpaque);
    FontControl::GetInstance().drawString(param, field, kFlowerLevelTextPriority);
}

// Each level reached: its threshold and text, the current one on a bar that
// grows in while the counter has just reached it.
void drawFlowerLevelList(DrawField* field, const FlowerPanelState& f, const FlowerTable& table, double x) {
    // One lookup per frame gives the level to highlight and whether the counter sits exactly on
    // its threshold.
    const FlowerPreviewLevel current = flowerPreviewLevel(table, f.previewCounter);
    const auto& levels = table.levels();
    for (size_t j = 0; j < levels.size(); ++j) {
        // Row j is drawn at 565 + 25·j, so the third row (j = 2) is at y 615.
        const double y = kFlowerListTop + kFlowerListStep * static_cast<double>(j);
        const bool isCurrent = static_cast<int>(j) == current.index;
        if (isCurrent) {
            // Right after the counter reaches a threshold, the bar grows linearly with the timer.
            // For example, timer 5 gives 13·5/10 = 6.5. At any other count the bar is drawn at
            // full height.
            const double h = current.onThreshold
                                 ? EaseLinear(f.previewTimer, 0.0, kFlowerBarGrowFrames, 0.0, kFlowerBarHeight, true, true)
                                 : kFlowerBarHeight;
            field->queueSprite({.family = kFlowerPlainBox, .priority = kFlowerBarPriority, .x = x - 100,
                                .y = y, .scaleX = kFlowerBarWidth, .scaleY = h, .originY = 0.5,
                                .blendParam = kFlowerBarBlendParam, .color = kBlack});
        }
        field->queueSprite({.family = kFlowerLevelIconFamily, .id = kFlowerLevelIconId,
                            .priority = kFlowerPreviewPriority, .x = x - 80, .y = y, .originX = 0.5,
                            .originY = 0.5});
        // The text is "x" followed by the threshold, and 16 bytes hold any int.
        char threshold[16];
        std::snprintf(threshold, sizeof threshold, "x%d", static_cast<int>(levels[j].threshold));
        queueFlowerGlyphs(field, -2, threshold, x - 64, y + 2);
        drawFlowerLevelText(field, levels[j].text, x - 30, y + 2, isCurrent);
    }
}

void drawFlowerPreview(DrawField* field, const FlowerPanelState& f) {
    // The preview's x is keyed on the loadout slide: -200 at 0, 140 at 12, and -200 again at 24,
    // so the preview moves in and back out with the panel.
    const double x = SlideTimeline(loadoutState().loadoutSlide).Key(0, -200).Key(12, 140).Key(24, -200).Value();
    // A flower that is not available shows only the notice, and its table is not looked up.
    if (f.availability[f.cursor] != kLoadoutAvailable) {
        queueFlowerGlyphs(field, -2, "(Preview Unavailable)", x - 80, kFlowerHeadingY);
        return;
    }
    const FlowerTable& table = flowerTableForItem(kFlowerRows[f.cursor].code);
    queueFlowerGlyphs(field, -1, "FLOWER PREVIEW", x - 64, kFlowerHeadingY);
    // The count shown before this one goes to the icon. For example, counter 5 gives 4, while
    // counters 0 and 1 both give 0.
    const int previous = f.previewCounter >= 2 ? f.previewCounter - 1 : 0;
    drawItemIconWithCount(table, f.previewCounter, previous, f.previewTimer, 1.0, field, kFlowerPreviewPriority, x,
                          kFlowerWidgetY);
    drawFlowerLevelList(field, f, table, x);
}

// Both fields go back to zero together, so the next step starts the 0-count wait fresh.
void restartFlowerPreview(FlowerPanelState& f) {
    f.previewCounter = 0;
    f.previewTimer = 0;
}
}  // namespace

// Walks the levels in table order and counts each one whose threshold is at or below the counter.
// It stops early on an exact match. With thresholds {10, 30, 60}: counter 35 gives index 1 and
// false, counter 30 gives index 1 and true, and counter 5 stays at -1.
FlowerPreviewLevel flowerPreviewLevel(const FlowerTable& table, int counter) {
    FlowerPreviewLevel level;
    for (const FlowerLevel& l : table.levels()) {
        if (l.threshold > counter) continue;
        ++level.index;
        if (l.threshold == counter) {
            level.onThreshold = true;
            break;
        }
    }
    return level;
}

// With thresholds {10, 30, 60}: counter 0 gives 45, counter 12 gives 20, counter 30 gives 80, and
// counter 60, the last level, gives 300.
int flowerPreviewWait(const FlowerTable& table, int counter) {
    if (counter == 0) return kFlowerWaitAtZero;
    const FlowerPreviewLevel level = flowerPreviewLevel(table, counter);
    if (!level.onThreshold) return kFlowerWaitStep;
    const bool last = level.index == static_cast<int>(table.levels().size()) - 1;
    return last ? kFlowerWaitOnLast : kFlowerWaitOnLevel;
}

// The timer is incremented before the comparison, so each count lasts wait + 1 calls. For example,
// after a restart the counter leaves 0 on the 46th step.
void stepFlowerPreview(FlowerPanelState& f, const FlowerTable& table) {
    ++f.previewTimer;
    const int wait = flowerPreviewWait(table, f.previewCounter);
    if (f.previewTimer <= wait) return;
    f.previewTimer = 0;
    // After the last level's wait the preview loops back to 0. Any other count moves up by one.
    f.previewCounter = wait == kFlowerWaitOnLast ? 0 : f.previewCounter + 1;
}

// Returns the list input's result while the panel is active, and 0 otherwise.
int flowerPanel(ProcessEntryData* entry, DrawField* field, MenuPage, int step, int index) {
    FlowerPanelState& f = loadoutState().flower;
    const LoadoutListView list{kFlowerRows, f.cursor, f.cards, f.availability, f.spritesSet, f.viewX, f.viewY};
    // The list sprites are set once; spritesSet is kept in the state.
    if (!f.spritesSet) setLoadoutListSprites(list);
    // A notice step is answered without drawing or stepping the preview.
    if (isLoadoutNotice(step)) {
        answerLoadoutListNotice(list, step);
        return 0;
    }
    if (isLoadoutActivationFrame(entry)) {
        activateLoadoutList(list);
        restartFlowerPreview(f);
    }
    int result = 0;
    // The cursor moves only while the panel is active, and any move restarts the preview for the
    // new flower.
    if (isLoadoutPanelActive(entry, step, index)) {
        const LoadoutListInput input = readLoadoutListInputs(list);
        if (input.moved) restartFlowerPreview(f);
        result = input.result;
    }
    // While the page is deactivated nothing is drawn and the preview does not advance, so it stays
    // where it stopped.
    if (entry->usability != kPageDeactivated) {
        drawLoadoutList(list, field, index);
        drawLoadoutTitle(field, kFlowerTitleFamily, loadoutTitleX(index));
        // The step comes before the drawing, so this frame already shows the new counter and
        // timer.
        stepFlowerPreview(f, flowerTableForItem(kFlowerRows[f.cursor].code));
        drawFlowerPreview(field, f);
    }
    // The cards go back to their reset state whenever the page is deactivated.
    if (entry->usability == kPageDeactivated) resetLoadoutCards(f.cards);
    return result;
}
