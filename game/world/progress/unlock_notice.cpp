/*
 * Shows the unlock ids queued in the game store's notice slots one after another over a dimmed
 * screen. Step runs once a frame: with no notice running it reads the next slot, then raises the
 * dim, advances the notice's time, poses it with unlockNoticePose and draws it with DrawNotice.
 * When it meets an empty slot after showing notices, it lowers the dim, restores the music,
 * compacts the slots and writes the save files. Step returns true while the dim rises or a notice
 * plays.
 */
#include "game/world/progress/unlock_notice.h"

#include <cmath>
#include <numbers>

#include "engine/base/easing.h"
#include "engine/base/look_basics.h"
#include "engine/base/save_file_handler.h"
#include "engine/base/text_draw_param.h"
#include "engine/base/text_helpers.h"
#include "engine/media/button_prompt.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "engine/media/primitive.h"
#include "engine/media/sound_control.h"
#include "engine/media/text_bundle.h"
#include "game/world/progress/unlock_registry.h"

namespace {

constexpr int kPriority = 20;
// Text draws one priority above the notice's sprites and shapes.
constexpr int kTextPriority = 21;
// The dim moves 10 a frame, so the 0 to 100 fade takes 10 frames each way.
constexpr int kDimStep = 10;
constexpr int kDimFull = 100;
// BGM volume during a batch, and the fade length passed to ChangeBGMVolume both when lowering and
// when restoring.
constexpr double kLoweredMusic = 0.4;
constexpr double kMusicFade = 20.0;
constexpr StringCode kNoticeSound = 0xc8b3c0b056985862ull;
constexpr int kNoticeSoundTime = 24;
// Notice-time marks: input counts from 35, prompts show after 60, time parks at 100, input jumps
// it to 1000, and past 1030 the notice ends.
constexpr int kInputOpensAt = 35;
constexpr int kPromptsAfter = 60;
constexpr int kRestTime = 100;
constexpr int kLeaveTime = 1000;
constexpr int kGoneAfter = 1030;
constexpr StringCode kPromptLabel = 0x1d764ed6b7fc8caaull;
// The sun-burst: rays and a disc around the icon's centre.
constexpr int kBurstRays = 32;
constexpr double kBurstSpin = 0.25;  // degrees per frame
constexpr double kBurstX = 200.0;
constexpr double kBurstY = 625.0;
constexpr int kBurstColour = 0xff8877;

// v0 until t0, `in` to v1 at t1, held until `holdEnd`, `out` to v2 at t2.
double Curve(double q, double t0, double v0, int in, double t1, double v1, double holdEnd, int out, double t2,
             double v2) {
    // Each easing mode is set only while the timeline is still unresolved, so it shapes the
    // segment added after it.
    TimelineEval tl;
    tl.Begin(q);
    tl.AddKey(t0, v0);
    if (tl.mode != TimelineEval::kResolved) tl.mode = in;
    tl.AddHold(t1, v1, holdEnd);
    if (tl.mode != TimelineEval::kResolved) tl.mode = out;
    tl.AddKey(t2, v2);
    return tl.GetValue();
}

// The settling wobble of the panel and icon once they have popped in.
double DampedWave(double t) { return t > 30.0 ? EaseDampedWave(t, 30.0, 60.0, 0.0, 0.3, 4.0) : 0.0; }

// A slot's key is its own number used as a code.
StringCode SlotKey(int slot) { return static_cast<StringCode>(slot); }

// The id in the slot; slots past the last are never read, so no entry is
// created for them.
StringCode ReadSlot(int slot) {
    if (slot < 0 || slot >= kUnlockNoticeSlots) return 0;
    return GameStore().GetCode(UnlockNoticeCategory, SlotKey(slot));
}

// True only on the first frame of a press, so holding a button leaves the notice once.
bool Pressed(const char* input) { return InputControl::GetInstance().GetDownFrames(StrCode(input)) == 1; }

void DrawNotice(DrawField& field, StringCode id, const UnlockNoticePose& p, int frames) {
    const double s = p.panelScale;
    // The box's scale is half of 420 by 245 times the pose scale, centred at x 640 on the pose's
    // panel height.
    field.queueSprite({.family = GraphCtrl::family_PlainBox, .priority = kPriority, .x = 640.0, .y = p.panelY,
                       .scaleX = (420.0 * s) / 2.0, .scaleY = (245.0 * s) / 2.0, .angle = p.panelAngle,
                       .originX = 0.5, .originY = 0.5});
    field.queueSprite({.family = UnlockPictureFamily, .id = id, .priority = kPriority, .x = 640.0,
                       .y = p.panelY, .scaleX = 0.5 * s, .scaleY = 0.5 * s, .angle = p.panelAngle,
                       .originX = 0.5, .originY = 0.5});
    // The banner is three 50-high boxes whose width follows bannerWidth from 0 to 500 and back;
    // the first, with colour 0, sits 5 right and 5 down as a shadow.
    const double w = 500.0 * p.bannerWidth;
    field.queueSprite({.family = GraphCtrl::family_PlainBox, .priority = kPriority, .x = 645.0, .y = 630.0,
                       .scaleX = w / 2.0, .scaleY = 50.0 / 2.0, .originX = 0.5, .originY = 0.5,
                       .blendParam = 150, .color = 0});
    field.queueSprite({.family = GraphCtrl::family_PlainBox, .priority = kPriority, .x = 640.0, .y = 625.0,
                       .scaleX = w / 2.0, .scaleY = 50.0 / 2.0, .originX = 0.5, .originY = 0.5,
                       .blendParam = 150});
    field.queueSprite({.family = GraphCtrl::family_PlainBox, .priority = kPriority, .x = 635.0, .y = 620.0,
                       .scaleX = w / 2.0, .scaleY = 50.0 / 2.0, .originX = 0.5, .originY = 0.5,
                       .blendParam = 150});

    // The sun-burst behind the icon turns slowly with the frame count.
    Primitive& shapes = Primitive::GetInstance();
    shapes.PushPriority(kPriority);
    const double u = p.burstSize;
    for (int k = 0; k < kBurstRays; ++k) {
        // 32 rays 11.25 degrees apart, all turning 0.25 a frame, so a full turn takes 1440 frames.
        const double turn = k * (360.0 / kBurstRays) + frames * kBurstSpin;
        // Ray before rotation: tip 40u out on x, base 20u out and 20u wide, so everything scales
        // with burstSize.
        double corners[3][2] = {{40.0 * u, 0.0}, {20.0 * u, -10.0 * u}, {20.0 * u, 10.0 * u}};
        for (auto& corner : corners) {
            RotateVector(corner[0], corner[1], turn, corner[0], corner[1]);
            corner[0] += kBurstX;
            corner[1] += kBurstY;
        }
        shapes.QueueTriangleAA(corners[0][0], corners[0][1], corners[1][0], corners[1][1], corners[2][0],
                               corners[2][1], kBurstColour, true, 1.0);
    }
    // The disc's segment count grows with its radius, both 0 while burstSize is 0.
    shapes.QueueCircleAA(kBurstX, kBurstY, 32.0 * u, static_cast<int>(32.0 * u), kBurstColour, true, 1.0);
    // The icon rocks 10 either way with 4 degrees of phase per frame, one cycle every 90 frames.
    const double wobble = 10.0 * std::sin(4.0 * frames * std::numbers::pi / 180.0);
    field.queueSprite({.family = UnlockIconFamily, .id = id, .priority = kPriority, .x = kBurstX,
                       .y = kBurstY, .scaleX = 2.0 * p.iconSize, .scaleY = 2.0 * p.iconSize, .angle = wobble,
                       .originX = 0.5, .originY = 0.5});
    shapes.PopPriority();

    // The message is looked up by a code made from ULMSG-- and the id; without one, only the
    // graphics show.
    auto* message = static_cast<tt::textframe*>(SystemTextHolder::GetInstance().GetText(PrependStrCode("ULMSG--", id)));
    if (!message) return;
    TextDrawParam text;
    text.Init(StrCode("talk-text"), 280.0, 625.0 + p.textOffset);
    text.edgeFont = StrCode("talk-text-edge");
    text.SetCompiledText(message);
    text.SetAnchor(0.0, 0.5);
    text.SetSpacing(1, 0);
    text.scaleX = text.scaleY = 0.9;
    text.SetColor(0x440000, kWhite);
    text.SetBlend(kBlendPremultAlpha, static_cast<int>(p.textAlpha));
    FontControl::GetInstance().drawString(text, &field, kTextPriority);
}

}  // namespace

UnlockNoticePose unlockNoticePose(int noticeTime) {
    using TL = TimelineEval;
    const double t = noticeTime;
    const double wave = DampedWave(t);
    UnlockNoticePose p{};
    // Worked value: panelY is -240 at time 0, eases out to 305 by 25, holds to 1000, then eases in
    // to 2000 by 1030, off the screen.
    p.panelY = Curve(t, 0, -240, TL::kEaseOut, 25, 305, 1000, TL::kEaseIn, 1030, 2000);
    // The panel spins from -240 to 360 while dropping in, then 20 more while leaving.
    p.panelAngle = Curve(t, 0, -240, TL::kEaseOut, 25, 360, 1000, TL::kEaseIn, 1030, 380);
    // The hold ends at 1e9, so the scale never shrinks back; the wobble from time 30 adds on top.
    p.panelScale = Curve(t, 30, 0.4, TL::kEaseOut, 33, 1.0, 1e9, TL::kLinear, 2e9, 1.0) + wave;
    p.bannerWidth = Curve(t, 20, 0, TL::kEaseOut, 35, 1, 1000, TL::kEaseOut, 1015, 0);
    p.burstSize = Curve(t, 30, 0, TL::kEaseOut, 33, 1, 1000, TL::kLinear, 1007, 0);
    // The icon follows the burst size plus the same wobble as the panel.
    p.iconSize = p.burstSize + wave;
    p.textAlpha = Curve(t, 30, 0, TL::kEaseOut, 40, 255, 1000, TL::kEaseIn, 1010, 0);
    p.textOffset = Curve(t, 30, -20, TL::kEaseOut, 40, 0, 1000, TL::kEaseIn, 1010, 20);
    return p;
}

bool UnlockNoticePresenter::Step(DrawField* field) {
    // time -1 means no notice is running; each such frame tries the next slot.
    if (time == -1) {
        ++slot;
        const StringCode id = ReadSlot(slot);
        if (id != 0) {
            currentId = id;
            time = 0;
            phase = kShowing;
            frames = 0;
            shown[slot] = true;
            // Only the first notice of a batch lowers the music.
            if (slot == 0) SoundControl::GetInstance().ChangeBGMVolume(0, kLoweredMusic, kMusicFade);
        } else if (phase == kShowing) {
            phase = kFadingOut;
        } else if (phase == kFadingOut) {
            // Music comes back only once the fade-out below has brought dim to 0.
            if (dim <= 0) {
                SoundControl::GetInstance().ChangeBGMVolume(0, 1.0, kMusicFade);
                // Free only what was shown; ids queued meanwhile move to the
                // front and open the next batch.
                int next = 0;
                for (int s = 0; s < kUnlockNoticeSlots; ++s) {
                    StringCode& held = GameStore().GetCode(UnlockNoticeCategory, SlotKey(s));
                    const StringCode keep = shown[s] ? 0 : held;
                    held = 0;
                    // Example: slots 0 and 1 shown, and an id written into slot 2 after it was
                    // read empty moves to slot 0, while all other slots end at 0.
                    if (keep != 0) GameStore().GetCode(UnlockNoticeCategory, SlotKey(next++)) = keep;
                    shown[s] = false;
                }
                // The compacted slots reach the disk here.
                WriteSaveFiles();
                slot = -1;
                phase = kBatchEnded;
                time = -1;
                return false;
            }
        } else {
            // No notice was shown: nothing to fade, so report an idle screen.
            slot = -1;
            time = -1;
            return false;
        }
    }
    // During the fade-out time stays -1 but slot is past the last, so the dim still draws below.
    if (time < 0 && slot == -1) return false;

    if (field)
        field->queueSprite({.family = GraphCtrl::family_PlainBox, .priority = kPriority, .x = 0.0, .y = 0.0,
                            .scaleX = 1280.0 / 2.0, .scaleY = 720.0 / 2.0, .blendParam = dim, .color = 0});
    // Fading out reports false each frame while dim falls, and the branch above finishes the
    // batch.
    if (phase == kFadingOut) {
        dim -= kDimStep;
        return false;
    }
    // The notice's time does not advance until the dim is full.
    if (dim < kDimFull) {
        dim += kDimStep;
        return true;
    }

    ++time;
    ++frames;
    if (time == kNoticeSoundTime) SoundControl::GetInstance().PlaySE(kNoticeSound, 0.8, 1.0, SoundControl::kLimitBgmMaster, 0);
    if (field) DrawNotice(*field, currentId, unlockNoticePose(time), frames);

    // Time parks at 100 until input jumps it to 1000, so the notice stays as long as the player
    // waits.
    if (time >= kRestTime && time < kLeaveTime) time = kRestTime;
    if (time >= kInputOpensAt && time < kLeaveTime && (Pressed("ok") || Pressed("cancel") || Pressed("pause")))
        time = kLeaveTime;
    // Prompts show from 61 on and on the leave frame itself.
    if (time == kLeaveTime || (time > kPromptsAfter && time < kLeaveTime)) {
        ButtonPrompt::Request(kPromptLabel, StrCode("ok"));
        ButtonPrompt::Request(kPromptLabel, StrCode("cancel"));
    }
    // After 1030 the next frame reads the next slot.
    if (time > kGoneAfter) time = -1;
    return true;
}

bool showUnlockNotice(DrawField* field) { return unlockNoticePresenter().Step(field); }
