/*
 * Draws the save-access indicator from the four notification counters. An open save takes
 * precedence over an open load, and holds the timer at its full length. Each draw after that
 * counts the timer down by one and fades the pictures over the last kFadeFrames frames.
 */
#include "engine/base/save_access_animator.h"

#include "engine/base/base_parts.h"

#include <algorithm>

#include "kit/graphics.h"

namespace {

constexpr double kIconTurnPerFrame = 0.39269908124999997;  // a sixteenth of a turn
constexpr int kCharacterPeriod = 60;
constexpr double kX = 1180.0;
constexpr double kNoticeX = 900.0;
constexpr double kSaveY = 90.0;
constexpr double kLoadY = 75.0;

}  // namespace

TestSaveAccessAnimator& TestSaveAccessAnimator::GetInstance() { return *CurrentBaseParts().saveAnimator; }

void TestSaveAccessAnimator::LoadImages() {
    frameCounter = 0;
    timer = 0;
    kit::SetAsyncLoad(false);
    kit::SetPremultipliedLoad(true);
    noticeImage = kit::LoadImage("asset/loading/save-io/text-notice.png");
    iconImage = kit::LoadImage("asset/loading/save-io/save-icon.png");
    characterImage1 = kit::LoadImage("asset/loading/save-io/save-usagi-1.png");
    characterImage2 = kit::LoadImage("asset/loading/save-io/save-usagi-2.png");
}

void TestSaveAccessAnimator::draw() {
    // While an access is open the timer is held at its full length, so the
    // countdown starts when it is done.
    if (saveDone < saveBegun) {
        saving = true;
        timer = kSaveFrames;
    } else if (loadDone < loadBegun) {
        saving = false;
        timer = kLoadFrames;
    }
    if (timer <= 0) return;

    kit::SetDrawScreen(kit::kBackBuffer);
    kit::SetDrawMode(kit::kDrawModeBilinear);
    // Alpha stays full until the last kFadeFrames frames, then falls linearly: timer 10 gives 0.5,
    // so alpha 127.
    const double fade = std::clamp(timer / static_cast<double>(kFadeFrames), 0.0, 1.0);
    kit::SetDrawBlendMode(17, static_cast<int>(fade * 255.0));
    ++frameCounter;
    --timer;

    // Positions are design coordinates times scale; at scale 0.5 a save icon sits at (590, 45).
    const double k = scale;
    const float x = static_cast<float>(kX * k);
    const float y = static_cast<float>((saving ? kSaveY : kLoadY) * k);
    kit::DrawRotaImageF(x, y, k, frameCounter * kIconTurnPerFrame, iconImage, true);
    // The character flips every half period: counts whose remainder mod 60 is 0 to 29 show the
    // first picture, 30 to 59 the second.
    const int character = frameCounter % kCharacterPeriod >= kCharacterPeriod / 2 ? characterImage2 : characterImage1;
    kit::DrawRotaImageF(x, y, k, 0.0, character, true);
    if (saving) kit::DrawRotaImageF(static_cast<float>(kNoticeX * k), y, k / 1.5, 0.0, noticeImage, true);
}
