#include <algorithm>
#include <cstdio>

#include "engine/core/font_control.h"
#include "engine/core/text_bundle.h"
#include "engine/core/text_draw_param.h"
#include "engine/media/draw_field.h"
#include "engine/media/input_control.h"
#include "game/hud/stage_hud.h"
#include "game/training/training_patterns.h"
#include "game/training/tutorial1.h"
#include "game/training/tutorial1_display.h"
#include "game/training/tutorial_talk.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/look_helpers.h"

namespace {

constexpr double kTut1BannerOffset = -60.0;
// Frames over which a counter change pops.
constexpr int kTut1CounterPopFrames = 12;
constexpr double kTut1CounterPopScale = 0.4;
constexpr int kTut1PowerHintCap = 8;
constexpr int kTut1PowerHintLevel = 8;

// The panel's place and parts.
constexpr double kTut1PanelWidth = 210.0;  // half-sizes of the plain box
constexpr double kTut1PanelHeight = 62.0;
constexpr int kTut1PanelColour = 0x101830;
constexpr double kTut1TextX = kTutorial1PanelX - 196.0;
constexpr double kTut1TextY = kTutorial1PanelY - 52.0;
constexpr double kTut1IconX = kTutorial1PanelX - 180.0;
constexpr double kTut1IconY = kTutorial1PanelY + 34.0;
constexpr double kTut1IconStep = 34.0;
constexpr double kTut1CounterX = kTutorial1PanelX + 196.0;
constexpr double kTut1CounterY = kTutorial1PanelY + 34.0;
constexpr int kTut1TextColour = 0xffffff;
constexpr int kTut1TextEdge = 0x102040;
constexpr int kTut1CounterColour = 0xffee88;
constexpr int kTut1CounterDoneColour = 0x88ff88;
constexpr int kTut1Blend = 17;

// What each hint shows: the inputs it teaches and its goal.
struct Tut1Hint {
    const char* inputs[4];
    int goal;  // 0: no counter
};
constexpr Tut1Hint kTut1Hints[kTutorial1HintCount] = {
    {{"ingame-up", "ingame-down", "ingame-left", "ingame-right"}, 8},
    {{"up-left", "up-right", "down-left", "down-right"}, 8},
    {{"ingame-up", "ingame-down", "ingame-left", "ingame-right"}, 16},
    {{"ingame-right"}, 6},
    {{"ingame-right"}, 4},
    {{"ingame-right"}, 8},
    {{"ingame-up", "ingame-down"}, 45},
    {{"ingame-up", "ingame-down"}, 2},
    {{"charge"}, 8},
    {{"ingame-up", "ingame-down", "ingame-left", "ingame-right"}, 1},
    {{"item"}, 0},
    {{"item"}, 1},
    {{"item"}, 1},
};

int32_t& tut1Anim(Entity* s, int word) {
    return s->animWork[word];
}

// Step one of the display: the hint flags turn the player's state into the
// exercise counter.
void tut1ProgressSource(Entity* s) {
    const Entity& p = GameControl::GetInstance().activeWorld().player;
    int32_t& counter = s->moveWork[kTutorialWordCounter];
    if (tut1Anim(s, kTutorialAnimPowerHint) != 0) {
        counter = p.attackLevel > kTut1PowerHintLevel ? kTut1PowerHintCap : p.power;
    }
    if (tut1Anim(s, kTutorialAnimItemHint) != 0) {
        if (p.heldItem.code == 0) {
            counter = 0;
        } else {
            tut1Anim(s, kTutorialAnimItemHint) = 0;
            counter = 1;
        }
    }
    if (tut1Anim(s, kTutorialAnimItemUsedHint) != 0) {
        if (p.heldItem.code == 0) {
            tut1Anim(s, kTutorialAnimItemUsedHint) = 0;
            counter = 1;
        } else {
            counter = 0;
        }
    }
    int32_t& shown = tut1Anim(s, kTutorial1AnimCounterShown);
    if (counter != shown) {
        tut1Anim(s, kTutorial1AnimCounterFrames) = 0;
        tut1Anim(s, kTutorial1AnimCounterRise) = counter > shown ? 1 : 0;
        shown = counter;
    } else {
        ++tut1Anim(s, kTutorial1AnimCounterFrames);
    }
}

// The panel follows the exercise number: a new number restarts it at once,
// 0 slides it out.
void tut1StepPanel(Entity* s) {
    const int wanted = s->moveWork[kTutorialWordExerciseNumber];
    int32_t& number = tut1Anim(s, kTutorial1AnimPanelNumber);
    int32_t& frames = tut1Anim(s, kTutorial1AnimPanelFrames);
    if (wanted != 0) {
        if (wanted != number) {
            number = wanted;
            frames = 0;
        }
        frames = std::min(frames + 1, kTutorial1PanelFrames);
    } else if (number != 0) {
        if (--frames <= 0) {
            frames = 0;
            number = 0;
        }
    }
}

void tut1DrawHintText(DrawField* field, int number, int alpha, double dx) {
    char id[32];
    std::snprintf(id, sizeof id, "TUTORIAL1_HINT_%d", number);
    auto* text = static_cast<tt::textframe*>(SystemTextHolder::GetInstance().GetText(StrCode(id)));
    if (text == nullptr) return;
    TextDrawParam param;
    param.Init(StrCode("tutorial"), kTut1TextX + dx, kTut1TextY);
    param.edgeFont = StrCode("tutorial-edge");
    param.SetCompiledText(text);
    param.SetColor(kTut1TextColour, kTut1TextEdge);
    param.SetBlend(kTut1Blend, alpha);
    FontControl::GetInstance().drawString(param, field, kTutorial1PanelPriority + 1, {});
}

void tut1DrawCounter(Entity* s, DrawField* field, int goal, int alpha, double dx) {
    if (goal <= 0) return;
    const int value = s->moveWork[kTutorialWordCounter];
    const double pop = std::clamp(
        1.0 - tut1Anim(s, kTutorial1AnimCounterFrames) / static_cast<double>(kTut1CounterPopFrames), 0.0,
        1.0);
    // A rise pops the count up, a fall shrinks it.
    const double sign = tut1Anim(s, kTutorial1AnimCounterRise) != 0 ? 1.0 : -1.0;
    char line[32];
    std::snprintf(line, sizeof line, "%d / %d", std::min(value, goal), goal);
    TextDrawParam param;
    param.Init(StrCode("tutorial"), kTut1CounterX + dx, kTut1CounterY);
    param.edgeFont = StrCode("tutorial-edge");
    param.SetText(line);
    param.SetAnchor(1.0, 0.5);
    param.SetScale(1.0 + sign * kTut1CounterPopScale * pop);
    param.SetColor(value >= goal ? kTut1CounterDoneColour : kTut1CounterColour, kTut1TextEdge);
    param.SetBlend(kTut1Blend, alpha);
    FontControl::GetInstance().drawString(param, field, kTutorial1PanelPriority + 1, {});
}

void tut1DrawPanel(Entity* s, DrawField* field) {
    const int number = tut1Anim(s, kTutorial1AnimPanelNumber);
    if (number < 1 || number > kTutorial1HintCount) return;
    const int frames = tut1Anim(s, kTutorial1AnimPanelFrames);
    const double dx = tutorial1PanelOffset(frames);
    const int alpha = tutorial1PanelAlpha(frames);
    const Tut1Hint& hint = kTut1Hints[number - 1];
    queueBox(field, kTutorial1PanelPriority, kTutorial1PanelX + dx, kTutorial1PanelY, kTut1PanelWidth,
             kTut1PanelHeight, 0.0, 0.5, 0.5, alpha, kTut1PanelColour);
    tut1DrawHintText(field, number, alpha, dx);
    for (int i = 0; i < 4 && hint.inputs[i] != nullptr; ++i) {
        uint64_t family = 0, id = 0;
        InputControl::GetInstance().GetGameInputIcon(StrCode(hint.inputs[i]), family, id);
        if (family == 0) continue;
        field->queueSprite(family, id, kTutorial1PanelPriority + 1, kTut1IconX + dx + kTut1IconStep * i,
                           kTut1IconY, 1.0, 1.0, 0.0, false, false, 0.5, 0.5, kTut1Blend, alpha, 0xffffff);
    }
    tut1DrawCounter(s, field, hint.goal, alpha, dx);
}

}  // namespace

double tutorial1PanelOffset(int frames) {
    const double u = frames / static_cast<double>(kTutorial1PanelFrames);
    return kTutorial1PanelSlide - (2.0 - u) * u * kTutorial1PanelSlide;
}

int tutorial1PanelAlpha(int frames) {
    return static_cast<int>(255.0 * std::min(1.0, frames / kTutorial1PanelFadeFrames));
}

int32_t ap_spawner_TUTORIAL1(Entity* spawner, DrawField* field) {
    if (spawner == nullptr || field == nullptr) return 0;
    spawner->animWork[kTutorialAnimDisplayStarted] = 1;
    tut1ProgressSource(spawner);
    drawNowPlayingBanner(spawner, field, kTut1BannerOffset);
    tut1StepPanel(spawner);
    tut1DrawPanel(spawner, field);
    return 0;
}
