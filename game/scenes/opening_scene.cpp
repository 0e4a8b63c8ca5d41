/*
 * Plays the opening: a script of events is walked each frame against the title song's play
 * position, putting up pictures that cross-fade in, text lines that slide into the text slots, and
 * a white end fade. A non-zero scene code resets the player held by the bundle and looks up the
 * scene; each later call with code 0 runs one frame. Each frame counts menu presses for the skip
 * prompt, walks the script, draws and steps the fade. The player is reset once the fade is over,
 * so later frame calls return 1.
 */
#include "game/scenes/opening_scene.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/look_basics.h"
#include "engine/base/text_draw_param.h"
#include "engine/media/app_class.h"
#include "engine/media/button_prompt.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/input_control.h"
#include "engine/media/sound_control.h"

namespace {

using OpeningScenes::OpeningEvent;
using OpeningScenes::OpeningPlayer;

constexpr const char* kOpeningPlayerSource = "playOpeningScene";
constexpr StringCode kOpeningPlainBox = 0x000000000B87633Aull;
static_assert(StrCode("dot") == kOpeningPlainBox);
// The system text of the skip prompt.
constexpr StringCode kOpeningSkipHint = StrCode("OPENING_SKIP_HINT");

constexpr int kOpeningBackdropPriority = 16;
constexpr int kOpeningPreviousPicturePriority = 19;
constexpr int kOpeningPicturePriority = 20;
constexpr int kOpeningTextPriority = 21;
constexpr int kOpeningFadePriority = 22;
constexpr double kOpeningPictureScale = 0.5834093;
constexpr int kOpeningCrossFadeFrames = 40;
constexpr int kOpeningTextSlideFrames = 7;
constexpr int kOpeningFadeWhiteFrames = 15;
constexpr int kOpeningFadeEndFrames = 30;
// One beat of the title song in samples, and how much earlier `wait-early` lets go.
constexpr double kOpeningSamplesPerBeat = 18375.0;
// wait-early lets go this many samples, 0.9 of a beat, before the wait's own beat.
constexpr double kOpeningEarlySamples = 16537.5;
// Without music the position follows the frames at 44,100 samples a second.
constexpr double kOpeningSamplesPerFrame = 44100.0 / 60.0;
// The skip prompt: presses closer than this count, this many show the
// prompt, a burst older than the forget time starts over, and the prompt
// stays this long after the last press.
constexpr int kOpeningPressGap = 20;
constexpr int kOpeningPressesForHint = 15;
constexpr int kOpeningForgetFrames = 60;
constexpr int kOpeningHintFrames = 300;

// Only these inputs count toward the skip prompt; pause itself asks for the skip instead of
// counting.
constexpr const char* kOpeningCountedInputs[] = {"menu-left", "menu-right", "menu-up", "menu-down", "ok", "cancel"};

OpeningPlayer& openingPlayer() { return OpeningScenes::Bundle::GetInstance().player; }

// The player is reset before the lookup, so a missing scene leaves scene null and every later
// frame returns 1 at once.
void startOpening(StringCode code) {
    OpeningPlayer& p = openingPlayer();
    p = OpeningPlayer{};
    p.scene = static_cast<const OpeningScenes::OpeningScene*>(OpeningScenes::Bundle::GetInstance().GetText(code));
    if (p.scene == nullptr)
        Log::Info(kOpeningPlayerSource, "no opening scene %llu: nothing to play",
                  static_cast<unsigned long long>(code));
}

// Counts bursts of menu presses and asks for the skip prompt after a long one.
void countOpeningPresses(OpeningPlayer& p) {
    InputControl& input = InputControl::GetInstance();
    int pressed = 0;
    for (const char* name : kOpeningCountedInputs)
        if (input.GetDownFrames(StrCode(name)) == 1) ++pressed;
    // A press within 20 frames of the previous one adds to the burst, counting every input pressed
    // on this frame rather than 1. A quiet spell longer than 60 frames forgets a burst only while
    // it is still under 15, so a finished burst is not lost this way.
    if (pressed > 0) {
        if (p.framesSincePress < kOpeningPressGap) p.pressCount += pressed;
        p.framesSincePress = 0;
    } else if (p.framesSincePress > kOpeningForgetFrames && p.pressCount < kOpeningPressesForHint) {
        p.pressCount = 0;
    }
    // Once 15 presses are counted, the prompt is requested every frame until more than 300 frames
    // pass without a press.
    if (p.pressCount >= kOpeningPressesForHint) {
        ButtonPrompt::Request(kOpeningSkipHint, StrCode("pause"));
        if (p.framesSincePress > kOpeningHintFrames) p.pressCount = 0;
    }
    // Any held frame of pause asks for the skip; playOpeningScene starts the fade after this
    // frame's walk.
    if (input.GetDownFrames(StrCode("pause")) > 0) {
        p.skipRequested = true;
        p.pressCount = 0;
    }
}

// The script's clock is the layer-0 play position when a song is set; otherwise it is the frames
// times 735 samples, truncated, so frame 60 gives 44100.
double openingSongPosition(const OpeningPlayer& p) {
    const BGMLayer& layer = SoundControl::GetInstance().bgmLayers[0];
    if (layer.key != 0) return layer.position;
    return std::trunc(p.frames * kOpeningSamplesPerFrame);
}

// Puts the next event into the first free slot; when every slot is taken, the line is not shown.
void slotOpeningLine(OpeningPlayer& p) {
    for (int s = 0; s < kSceneTextSlots; ++s) {
        if (p.slotEvent[s] != -1) continue;
        p.slotEvent[s] = static_cast<int32_t>(p.nextEvent);
        p.slotFrames[s] = 0;
        return;
    }
}

void clearOpeningSlots(OpeningPlayer& p) {
    for (int s = 0; s < kSceneTextSlots; ++s) {
        p.slotEvent[s] = -1;
        p.slotFrames[s] = 0;
    }
}

// Starts the fade only once, so a later end or skip does not restart a running fade.
void startOpeningFade(OpeningPlayer& p) {
    if (p.endFade == 0) p.endFade = 1;
}

// Plays events from the next one until one holds the walk.
void walkOpening(OpeningPlayer& p, double position) {
    using namespace SceneScripts;
    // p.scene must be non-null here; playOpeningScene checks this before calling.
    for (;;) {
        if (p.nextEvent >= p.scene->events.size()) {
            // A scene without a final `end` ends where its events do.
            if (!p.missingEndLogged) Log::Warning(kOpeningPlayerSource, "the opening scene has no `end`: ending it");
            p.missingEndLogged = true;
            startOpeningFade(p);
            return;
        }
        const OpeningEvent& e = openingEventAt(p.nextEvent);
        // Lines, pictures and clears take effect, and the walk moves on within the same frame.
        if (IsType(e.type, kLine, "line")) {
            slotOpeningLine(p);
        } else if (IsType(e.type, kImage, "image")) {
            // The old picture stays drawn at full opacity under the new one, which fades in from
            // crossFade 0.
            p.previousPicture = p.picture;
            p.picture = e.argumentCode;
            p.crossFade = 0;
        } else if (IsType(e.type, kWait, "wait")) {
            // A wait holds until the position passes wait beats of 18375 samples; wait 2 lets go
            // above 36750. The index is not advanced, so the same wait is checked again next
            // frame.
            if (!(position > std::trunc(e.wait * kOpeningSamplesPerBeat))) return;
        } else if (IsType(e.type, kWaitEarly, "wait-early")) {
            // For wait 2, this lets go above 36750 - 16537.5 = 20212.5, which is truncated to
            // 20212.
            if (!(position > std::trunc(e.wait * kOpeningSamplesPerBeat - kOpeningEarlySamples))) return;
        } else if (IsType(e.type, kClear, "clear")) {
            clearOpeningSlots(p);
        } else if (IsType(e.type, kEnd, "end")) {
            startOpeningFade(p);
            return;
        } else {
            return;  // an unknown event holds the opening until it is skipped
        }
        ++p.nextEvent;
    }
}

// The backdrop box is queued each frame at the lowest priority. The current picture's alpha grows
// with crossFade: 20 frames into the 40-frame fade it is 127.
void drawOpeningPictures(const OpeningPlayer& p, DrawField* field) {
    field->queueSprite({.family = kOpeningPlainBox, .priority = kOpeningBackdropPriority, .x = 640, .y = 360,
                        .scaleX = 999, .scaleY = 999, .originX = 0.5, .originY = 0.5,
                        .blendMode = kBlendAlpha});
    if (p.previousPicture != 0)
        field->queueSprite({.family = p.previousPicture, .priority = kOpeningPreviousPicturePriority,
                            .x = 640, .y = 360, .scaleX = kOpeningPictureScale,
                            .scaleY = kOpeningPictureScale, .originX = 0.5, .originY = 0.5,
                            .blendMode = kBlendAlpha});
    if (p.picture != 0) {
        const int alpha = static_cast<int>(255 * Clamp01(p.crossFade / double(kOpeningCrossFadeFrames)));
        field->queueSprite({.family = p.picture, .priority = kOpeningPicturePriority, .x = 640, .y = 360,
                            .scaleX = kOpeningPictureScale, .scaleY = kOpeningPictureScale, .originX = 0.5,
                            .originY = 0.5, .blendMode = kBlendAlpha, .blendParam = alpha});
    }
}

// The slotted lines slide up 10 pixels into place and fade in.
void drawOpeningText(OpeningPlayer& p, DrawField* field) {
    FontControl& fonts = FontControl::GetInstance();
    // The fonts follow the app language, not the language of the text.
    const bool japanese = AppClass::GetInstance().GetLanguage() == StrCode("japanese");
    fonts.beginQueuedText();
    for (int s = 0; s < kSceneTextSlots; ++s) {
        if (p.slotEvent[s] == -1) continue;
        const OpeningEvent& e = openingEventAt(static_cast<uint64_t>(p.slotEvent[s]));
        // The slot's frame count advances even without a field, so the slide keeps time.
        ++p.slotFrames[s];
        // t runs from 0 to 1 over 7 frames, and the offset 10 - 10t(2-t) eases out. On frame 3, t
        // is 3/7 and the line sits about 3.3 pixels below its resting y of 576 + 44 times the
        // slot.
        const double t = Clamp01(p.slotFrames[s] / double(kOpeningTextSlideFrames));
        if (field == nullptr) continue;
        TextDrawParam param;
        param.InitWithFonts(japanese ? StrCode("opening") : StrCode("opening_en"),
                            japanese ? StrCode("opening-edge") : StrCode("opening-edge_en"))
            .SetCompiledText(const_cast<tt::textframe*>(&e.text))
            .SetPosition(640, 576 + 44 * s + 10 - 10 * t * (2 - t))
            .SetAnchor(0.5, 0)
            .SetColor(e.value, 0xFFFFFF)
            .SetBlend(kBlendPremultAlpha, static_cast<int>(255 * t));
        fonts.drawString(param, field, kOpeningTextPriority);
    }
    fonts.endQueuedText();
}

// The white end fade; true once it has run its course.
bool drawOpeningFade(OpeningPlayer& p, DrawField* field) {
    if (p.endFade == 0) return false;
    // Alpha reaches 255 at endFade 15 and holds there; true comes once endFade passes 30, so the
    // screen stays fully white for about 15 frames.
    const int alpha = static_cast<int>(255 * Clamp01(p.endFade / double(kOpeningFadeWhiteFrames)));
    if (field != nullptr)
        field->queueSprite({.family = kOpeningPlainBox, .priority = kOpeningFadePriority, .x = 640, .y = 360,
                            .scaleX = 999, .scaleY = 999, .originX = 0.5, .originY = 0.5,
                            .blendMode = kBlendAlpha, .blendParam = alpha});
    ++p.endFade;
    return p.endFade > kOpeningFadeEndFrames;
}

}  // namespace

// Past the last event, or with no scene, the bundle's pastTheEnd event is returned in place of an
// event of the scene.
const OpeningEvent& openingEventAt(uint64_t index) {
    OpeningScenes::Bundle& bundle = OpeningScenes::Bundle::GetInstance();
    const OpeningPlayer& p = bundle.player;
    if (p.scene != nullptr && index < p.scene->events.size()) return p.scene->events[index];
    return bundle.pastTheEnd;
}

// Starting a scene returns 0 without drawing; 1 means there is no scene or the opening is over.
int playOpeningScene(DrawField* field, StringCode scene) {
    if (scene != 0) {
        startOpening(scene);
        return 0;
    }
    OpeningPlayer& p = openingPlayer();
    if (p.scene == nullptr) return 1;
    // The counters advance before the walk, so crossFade and the press gap include this frame.
    ++p.frames;
    ++p.crossFade;
    ++p.framesSincePress;
    countOpeningPresses(p);
    walkOpening(p, openingSongPosition(p));
    // A skip starts the same white fade as end, after this frame's walk has already run.
    if (p.skipRequested) startOpeningFade(p);
    // Pictures need a field; the text runs without one so its slide counters still advance.
    if (field != nullptr) drawOpeningPictures(p, field);
    drawOpeningText(p, field);
    if (drawOpeningFade(p, field)) {
        p = OpeningPlayer{};  // the scene is dropped
        return 1;
    }
    return 0;
}
