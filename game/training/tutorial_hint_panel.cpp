/*
 * Steps and draws the tutorial hint panel from animation words kept on the tutorial spawner
 * entity. stepTutorialHintPanel turns the exercise number into the panel's number and slide
 * frames, noteTutorialCounter times the counter's pop, and applyTutorialItemHints rewrites the
 * counter for the item exercises. drawTutorialHintPanel then reads those words to place the box,
 * the hint text, the input icons and the counter, all shifted by one slide offset and faded by one
 * alpha.
 */
#include "game/training/tutorial_hint_panel.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/look_basics.h"
#include "engine/base/text_draw_param.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/input_control.h"
#include "engine/media/text_bundle.h"
#include "game/training/tutorial_talk.h"
#include "game/world/entities/entity.h"
#include "game/world/looks/look_helpers.h"

namespace {

// Frames over which a counter change pops.
constexpr int kPanelCounterPopFrames = 12;
// At the start of a pop the counter's scale is 1.4 after a rise and 0.6 after a fall. It returns
// to 1 linearly over 12 frames.
constexpr double kPanelCounterPopScale = 0.4;
// The panel's parts, from its centre.
constexpr double kPanelHalfWidth = 210.0;  // half-sizes of the plain box
constexpr double kPanelHalfHeight = 44.0;
constexpr int kPanelColour = 0x101830;
constexpr double kPanelTextX = kTutorialPanelX - 196.0;
constexpr double kPanelTextY = kTutorialPanelY - 36.0;
constexpr double kPanelIconX = kTutorialPanelX - 180.0;
constexpr double kPanelIconY = kTutorialPanelY + 22.0;
constexpr double kPanelIconStep = 34.0;
constexpr double kPanelCounterX = kTutorialPanelX + 196.0;
constexpr double kPanelCounterY = kTutorialPanelY + 22.0;
constexpr int kPanelTextColour = 0xffffff;
constexpr int kPanelTextEdge = 0x102040;
constexpr int kPanelCounterColour = 0xffee88;
constexpr int kPanelCounterDoneColour = 0x88ff88;

int32_t& panelAnim(Entity* s, int word) {
    return s->animWork[word];
}

void drawPanelHintText(DrawField* field, const char* format, int number, int alpha, double dx) {
    char id[64];
    // The text id is the hint set's format filled with the exercise number and truncated to 63
    // characters. An id with no system text draws nothing.
    std::snprintf(id, sizeof id, format, number);
    auto* text = static_cast<tt::textframe*>(SystemTextHolder::GetInstance().GetText(StrCode(id)));
    if (text == nullptr) return;
    TextDrawParam param;
    param.Init(StrCode("tutorial"), kPanelTextX + dx, kPanelTextY);
    param.edgeFont = StrCode("tutorial-edge");
    param.SetCompiledText(text);
    param.SetColor(kPanelTextColour, kPanelTextEdge);
    param.SetBlend(kBlendPremultAlpha, alpha);
    // The text is drawn one priority above the box, so it appears over it.
    FontControl::GetInstance().drawString(param, field, kTutorialPanelPriority + 1, {});
}

void drawPanelCounter(Entity* s, DrawField* field, int goal, int alpha, double dx) {
    // A goal of 0 means the hint has no counter.
    if (goal <= 0) return;
    const int value = s->moveWork[kTutorialWordCounter];
    const double since = panelAnim(s, kTutorialAnimCounterFrames);
    // Example: 6 frames after a rise, pop is 0.5, so the scale is 1 + 0.4 × 0.5 = 1.2.
    const double pop = std::clamp(1.0 - since / kPanelCounterPopFrames, 0.0, 1.0);
    // A rise pops the count up, a fall shrinks it.
    const double sign = panelAnim(s, kTutorialAnimCounterRise) != 0 ? 1.0 : -1.0;
    char line[32];
    // The shown value is capped at the goal, so a count of 5 against a goal of 3 reads "3 / 3" in
    // the done colour.
    std::snprintf(line, sizeof line, "%d / %d", std::min(value, goal), goal);
    TextDrawParam param;
    param.Init(StrCode("tutorial"), kPanelCounterX + dx, kPanelCounterY);
    param.edgeFont = StrCode("tutorial-edge");
    param.SetText(line);
    // The counter is anchored at its right edge, so longer counts grow leftwards from
    // kPanelCounterX.
    param.SetAnchor(1.0, 0.5);
    param.SetScale(1.0 + sign * kPanelCounterPopScale * pop);
    param.SetColor(value >= goal ? kPanelCounterDoneColour : kPanelCounterColour, kPanelTextEdge);
    param.SetBlend(kBlendPremultAlpha, alpha);
    FontControl::GetInstance().drawString(param, field, kTutorialPanelPriority + 1, {});
}

}  // namespace

double tutorialPanelOffset(int frames) {
    const double u = frames / static_cast<double>(kTutorialPanelFrames);
    // This equals slide × (1 - u)², a quadratic ease-out: frame 0 gives 400, frame 8 gives 100 and
    // frame 16 gives 0.
    return kTutorialPanelSlide - (2.0 - u) * u * kTutorialPanelSlide;
}

int tutorialPanelAlpha(int frames) {
    // Example: frame 3 gives 255 × 3/7, which truncates to 109. From frame 7 onwards the alpha is
    // 255.
    return static_cast<int>(255.0 * std::min(1.0, frames / kTutorialPanelFadeFrames));
}

void applyTutorialItemHints(Entity* s, const Entity& p) {
    int32_t& counter = s->moveWork[kTutorialWordCounter];
    // Once the flag clears, the counter is no longer rewritten here, so the 1 stays until other
    // code changes it.
    if (panelAnim(s, kTutorialAnimItemHint) != 0) {
        if (p.heldItem.code == 0) {
            counter = 0;
        } else {
            panelAnim(s, kTutorialAnimItemHint) = 0;
            counter = 1;
        }
    }
    // This block runs after the item-hint block, so when both flags are set it decides the
    // counter.
    if (panelAnim(s, kTutorialAnimItemUsedHint) != 0) {
        if (p.heldItem.code == 0) {
            panelAnim(s, kTutorialAnimItemUsedHint) = 0;
            counter = 1;
        } else {
            counter = 0;
        }
    }
}

void noteTutorialCounter(Entity* s) {
    const int32_t counter = s->moveWork[kTutorialWordCounter];
    int32_t& shown = panelAnim(s, kTutorialAnimCounterShown);
    if (counter != shown) {
        panelAnim(s, kTutorialAnimCounterFrames) = 0;
        panelAnim(s, kTutorialAnimCounterRise) = counter > shown ? 1 : 0;
        shown = counter;
    } else {
        // The frame count keeps rising after the pop ends, and drawPanelCounter clamps the pop to
        // 0.
        ++panelAnim(s, kTutorialAnimCounterFrames);
    }
}

void stepTutorialHintPanel(Entity* s) {
    const int wanted = s->moveWork[kTutorialWordExerciseNumber];
    int32_t& number = panelAnim(s, kTutorialAnimPanelNumber);
    int32_t& frames = panelAnim(s, kTutorialAnimPanelFrames);
    if (wanted != 0) {
        // A new exercise restarts the slide-in at frame 0 without first sliding the old hint out.
        if (wanted != number) {
            number = wanted;
            frames = 0;
        }
        frames = std::min(frames + 1, kTutorialPanelFrames);
    } else if (number != 0) {
        // The slide-out runs the same curve backwards. The number clears when the frames reach 0,
        // which hides the panel.
        if (--frames <= 0) {
            frames = 0;
            number = 0;
        }
    }
}

void drawTutorialHintPanel(Entity* s, DrawField* field, const TutorialHintSet& hints) {
    const int number = panelAnim(s, kTutorialAnimPanelNumber);
    // A number of 0 or above hints.count draws nothing, and hint n is taken from entry n - 1.
    if (number < 1 || number > hints.count) return;
    const int frames = panelAnim(s, kTutorialAnimPanelFrames);
    const double dx = tutorialPanelOffset(frames);
    const int alpha = tutorialPanelAlpha(frames);
    const TutorialHint& hint = hints.hints[number - 1];
    field->queueSpriteFast({.family = GraphCtrl::family_PlainBox, .priority = kTutorialPanelPriority,
                            .x = kTutorialPanelX + dx, .y = kTutorialPanelY, .scaleX = kPanelHalfWidth,
                            .scaleY = kPanelHalfHeight, .originX = 0.5, .originY = 0.5, .blendParam = alpha,
                            .color = kPanelColour});
    drawPanelHintText(field, hints.textFormat, number, alpha, dx);
    for (int i = 0; i < 4 && hint.inputs[i] != nullptr; ++i) {
        uint64_t family = 0, id = 0;
        InputControl::GetInstance().GetGameInputIcon(StrCode(hint.inputs[i]), family, id);
        // An input with no icon is skipped, but its slot still counts, so the icons after it keep
        // their positions.
        if (family == 0) continue;
        field->queueSprite({.family = family, .id = id, .priority = kTutorialPanelPriority + 1,
                            .x = kPanelIconX + dx + kPanelIconStep * i, .y = kPanelIconY, .originX = 0.5,
                            .originY = 0.5, .blendParam = alpha});
    }
    drawPanelCounter(s, field, hint.goal, alpha, dx);
}
