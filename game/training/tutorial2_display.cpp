/*
 * Draws the second tutorial's overlay each frame: it marks the display as started and mirrors the
 * player's power into the spawner's counter while the power hint is on. It passes item hints and
 * the counter to the shared tutorial helpers, then draws the banner and the hint panel from the
 * ten-row hint set. On exercise 8 the panel also gets the held-item picture with an outlined "+2"
 * that slides and fades with it.
 */
#include <algorithm>

#include "engine/base/look_basics.h"
#include "engine/base/text_draw_param.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "game/hud/stage_hud.h"
#include "game/training/training_patterns.h"
#include "game/training/training_sections.h"
#include "game/training/tutorial2.h"
#include "game/training/tutorial_hint_panel.h"
#include "game/training/tutorial_talk.h"
#include "game/world/entities/game_control.h"

namespace {

constexpr double kTut2BannerOffset = -60.0;

// Rows follow exercises 1 to 10, and each number equals that exercise's goal in
// tutorial2_exercises.cpp: 5 power, 3 type changes, 4, 6 and 6 kills, 2 raises, a counter of 75,
// and 1 for the rest.
constexpr TutorialHint kTut2Hints[kTutorial2HintCount] = {
    {{"ingame-right"}, 5},           {{"ingame-right"}, 1},           {{"ingame-right"}, 1},
    {{"ingame-right"}, 3},           {{"charge", "ingame-right"}, 4}, {{"charge", "ingame-right"}, 6},
    {{"charge", "ingame-right"}, 6}, {{"ingame-right"}, 2},           {{"item"}, 75},
    {{"charge", "ingame-right"}, 1},
};
constexpr TutorialHintSet kTut2HintSet = {kTut2Hints, kTutorial2HintCount, "TUTORIAL2_HINT_%d"};

// Exercise 8's panel also shows the spear item with two more levels, with
// an outlined "+2".
constexpr int kTut2LevelsHint = 8;
constexpr double kTut2ItemX = kTutorialPanelX + 100.0;
constexpr double kTut2ItemY = kTutorialPanelY + 18.0;
constexpr double kTut2PlusX = kTut2ItemX + 24.0;
constexpr double kTut2PlusY = kTut2ItemY + 10.0;
constexpr int kTut2PlusColour = 0xff4444;
constexpr int kTut2OutlineColour = 0xffffff;
constexpr int kTut2PartsPriority = kTutorialPanelPriority + 1;

void tut2DrawPlusTwo(DrawField* field, double x, double y, int colour, int alpha) {
    TextDrawParam param;
    param.Init(StrCode("tutorial"), x, y);
    param.SetText("+2");
    param.SetAnchor(0.5, 0.5);
    param.SetColor(colour, colour);
    param.SetBlend(kBlendPremultAlpha, alpha);
    FontControl::GetInstance().drawString(param, field, kTut2PartsPriority, {});
}

// The offset and alpha come from the panel's own frame count, so the picture and the "+2" slide in
// and fade with the panel.
void tut2DrawLevelsItem(Entity* s, DrawField* field) {
    if (s->animWork[kTutorialAnimPanelNumber] != kTut2LevelsHint) return;
    const int frames = s->animWork[kTutorialAnimPanelFrames];
    const double dx = tutorialPanelOffset(frames);
    const int alpha = tutorialPanelAlpha(frames);
    field->queueSprite({.family = kHeldItemSprites, .id = kChargeType2Item, .priority = kTut2PartsPriority,
                        .x = kTut2ItemX + dx, .y = kTut2ItemY, .originX = 0.5, .originY = 0.5,
                        .blendParam = alpha});
    // Eight copies, each shifted one pixel in a different direction, make the white outline; the
    // red text is queued after them at the centre.
    for (int ox = -1; ox <= 1; ++ox) {
        for (int oy = -1; oy <= 1; ++oy) {
            if (ox != 0 || oy != 0)
                tut2DrawPlusTwo(field, kTut2PlusX + dx + ox, kTut2PlusY + oy, kTut2OutlineColour, alpha);
        }
    }
    tut2DrawPlusTwo(field, kTut2PlusX + dx, kTut2PlusY, kTut2PlusColour, alpha);
}

}  // namespace

int32_t ap_spawner_TUTORIAL2(Entity* spawner, DrawField* field) {
    if (spawner == nullptr || field == nullptr) return 0;
    spawner->animWork[kTutorialAnimDisplayStarted] = 1;
    const Entity& p = GameControl::GetInstance().activeWorld().player;
    // Exercises 1 and 9 set this hint flag. While it is set, their goal counter is the larger of
    // power and charge counter, so power 3 and charge 7 give 7.
    if (spawner->animWork[kTutorialAnimPowerHint] != 0) {
        spawner->moveWork[kTutorialWordCounter] = std::max(p.power, p.chargeCounter);
    }
    applyTutorialItemHints(spawner, p);
    noteTutorialCounter(spawner);
    drawNowPlayingBanner(spawner, field, kTut2BannerOffset);
    stepTutorialHintPanel(spawner);
    drawTutorialHintPanel(spawner, field, kTut2HintSet);
    tut2DrawLevelsItem(spawner, field);
    return 0;
}
