/*
 * Draws the first tutorial's overlay on each frame from the spawner's work words. It flags the
 * display as started, and while the power hint is on it puts the player's power into the counter,
 * or the goal of 8 once the attack level passes 8. It then applies the item hints, notes the
 * counter, draws the now-playing banner, and steps and draws the hint panel.
 */
#include "game/hud/stage_hud.h"
#include "game/training/training_patterns.h"
#include "game/training/tutorial1.h"
#include "game/training/tutorial_hint_panel.h"
#include "game/training/tutorial_talk.h"
#include "game/world/entities/game_control.h"

namespace {

constexpr double kTut1BannerOffset = -60.0;
// Above attack level 8 the power hint shows its goal.
constexpr int kTut1PowerHintCap = 8;
constexpr int kTut1PowerHintLevel = 8;

// Each row's number matches the goal its exercise's script checks; for example 16 for moving on
// the beat, which ends once moves pass 15.
constexpr TutorialHint kTut1Hints[kTutorial1HintCount] = {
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
constexpr TutorialHintSet kTut1HintSet = {kTut1Hints, kTutorial1HintCount, "TUTORIAL1_HINT_%d"};

}  // namespace

int32_t ap_spawner_TUTORIAL1(Entity* spawner, DrawField* field) {
    if (spawner == nullptr || field == nullptr) return 0;
    spawner->animWork[kTutorialAnimDisplayStarted] = 1;
    const Entity& p = GameControl::GetInstance().activeWorld().player;
    if (spawner->animWork[kTutorialAnimPowerHint] != 0) {
        spawner->moveWork[kTutorialWordCounter] =
            p.attackLevel > kTut1PowerHintLevel ? kTut1PowerHintCap : p.power;
    }
    applyTutorialItemHints(spawner, p);
    noteTutorialCounter(spawner);
    drawNowPlayingBanner(spawner, field, kTut1BannerOffset);
    stepTutorialHintPanel(spawner);
    drawTutorialHintPanel(spawner, field, kTut1HintSet);
    return 0;
}
