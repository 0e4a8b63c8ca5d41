// The talk spawner's frame, its portraits and talk box, and the two talk
// effects.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/easing.h"
#include "engine/base/log.h"
#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/base/text_draw_param.h"
#include "engine/media/app_class.h"
#include "engine/media/button_prompt.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/input_control.h"
#include "game/scenes/scene_patterns.h"
#include "game/scenes/talk_player.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/pattern_registry.h"

using CutsceneData::CutsceneEvent;

namespace {

// Same tag as the player half, so the spawner's log lines read as one source.
constexpr const char* kTalkSceneLogSource = "ap_talk_spawner";
// Base of the portrait priorities. Adding a slot layer of 0..5 keeps every portrait below the
// balloon at 24 and the text at 28.
constexpr int kTalkScenePortraitPriority = 18;
constexpr int kTalkSceneBalloonPriority = 24;
constexpr int kTalkSceneTextPriority = 28;
constexpr double kTalkScenePortraitScale = 0.45;
constexpr int kTalkSceneTextColor = 0x330000;
constexpr int kTalkSceneTextEdge = 0xFFFFFF;
// Centre of the talk box, before the event's offsets and the placement shift.
constexpr double kTalkSceneBoxX = 640.0;
constexpr double kTalkSceneBoxY = 292.0;
// One text row; the vertical centring uses half of it, 14, per row.
constexpr double kTalkSceneRowHeight = 28.0;

constexpr StringCode kTalkScenePromptAdvance = 0x2a6daa10a702104cull;
constexpr StringCode kTalkScenePromptFastForward = 0xbe5191c4a3f7b8d0ull;

// Balloon sprite families.
constexpr StringCode kTalkSceneBalloonNormal = 0xc66c148e59fce9ecull;
constexpr StringCode kTalkSceneBalloonSpikey = 0x1dcd2f5f3986ebe2ull;
constexpr StringCode kTalkSceneBalloonJoyful = 0x11495ba3b86d3d9cull;
constexpr StringCode kTalkSceneBalloonNowhere = 0x65ce04d6f76d9633ull;
constexpr StringCode kTalkSceneBalloonNormalBothside = 0x61aab1960d2a5782ull;
constexpr StringCode kTalkSceneBalloonSpikeyBothside = 0x944da6ae6e8d410cull;
constexpr StringCode kTalkSceneBalloonJoyfulBothside = 0x2d9c8063a516beb2ull;

// The rising-sprites effect: its strip and four risers, and the plain box of
// the white flash.
constexpr StringCode kTalkSceneRiseStrip = 0x931b0b2be63727d1ull;
// The four riser sprites; the drawing rotates which one each riser shows every four frames.
constexpr StringCode kTalkSceneRisers[4] = {
    0xc984d7a18f1ffa12ull, 0x754432f8cb455051ull, 0xeb73cc3377cdb310ull, 0x51337f43e02b8957ull,
};
constexpr StringCode kTalkScenePlainBox = 0x000000000b87633aull;
// Strip height in unscaled pixels; the scroll wraps by it times the Y scale, so the two drawn
// copies tile without a gap.
constexpr double kTalkSceneStripHeight = 2320.0;

struct TalkSceneSlotPlace {
    double ax, ay, bx, by, cx, cy, shadowX, shadowY;
};
// Slot geometry: levels 0..12 move the portrait from A to B, 12..24 from B
// to C; the shadow is offset from the portrait.
constexpr TalkSceneSlotPlace kTalkSceneSlotPlaces[TalkPlayer::kSlots] = {
    //  A x,  A y,  B x,  B y,  C x,  C y, shadow x, y
    {60, 580, 180, 430, 210, 400, -20, 20},
    {110, 580, 230, 430, 260, 400, -20, 20},
    {1170, 580, 1050, 430, 1020, 400, 20, 20},
    {1220, 580, 1100, 430, 1070, 400, 20, 20},
    {1070, 580, 950, 430, 920, 400, 20, 20},
    {920, 580, 800, 430, 770, 400, 20, 20},
};

// A type matches by its name's StrCode or by the listed code older scripts carry, the same rule
// the player's table uses.
bool talkSceneIsType(StringCode code, const char* name, StringCode listed) { return code == StrCode(name) || code == listed; }

// A portrait's drawing parameters for one frame.
struct TalkScenePortraitLook {
    double x, y, shadowX, shadowY, alpha, scaleX, scaleY, angle, originX, originY;
    int32_t priority, color, mirror;
};

// Levels 0..11 move from A to B easing in (t squared), with alpha t and brightness 0.4 to 0.75.
// Levels 12..24 move from B to C easing out (t(2 - t)), with alpha 0.9 to 1 and brightness 0.75 to
// 1. Example: slot 0 at level 6 gives t 0.5, x 90, y 542.5 and alpha 0.5. A dimmed speaker rests
// at B; a lit one rests at C.
TalkScenePortraitLook talkScenePortraitLook(Entity* spawner, int slot) {
    const TalkSceneSlotPlace& p = kTalkSceneSlotPlaces[slot];
    const int32_t level = TalkPlayer::slotLevel(spawner, slot);
    TalkScenePortraitLook look{};
    double brightness;
    if (level < TalkPlayer::kPace) {
        const double t = level / double(TalkPlayer::kPace);
        look.x = p.ax + (p.bx - p.ax) * t * t;
        look.y = p.ay + (p.by - p.ay) * t * t;
        look.alpha = t;
        brightness = 0.4 + 0.35 * t;
    } else {
        const double t = (level - TalkPlayer::kPace) / double(TalkPlayer::kPace);
        look.x = p.bx + (p.cx - p.bx) * t * (2 - t);
        look.y = p.by + (p.cy - p.by) * t * (2 - t);
        look.alpha = 0.9 + 0.1 * t;
        brightness = 0.75 + 0.25 * t;
    }
    look.shadowX = p.shadowX;
    look.shadowY = p.shadowY;
    look.scaleX = look.scaleY = kTalkScenePortraitScale;
    look.originX = look.originY = 0.5;
    // Brightness blends black to white, so the sprite is tinted grey below full light.
    look.color = LerpColor(0x000000, 0xFFFFFF, brightness, 0.0, 1.0);
    look.priority = kTalkScenePortraitPriority + TalkPlayer::slotLayer(spawner, slot);
    // States of 100 and up carry the mirrored flag.
    look.mirror = TalkPlayer::slotState(spawner, slot) >= TalkPlayer::kMirrored ? 1 : 0;
    return look;
}

// Copies the look into the portrait's animation work, where an effect can read and change it; pass
// 0 marks the call made before the portrait is queued.
void talkSceneWriteLook(Entity* portrait, const TalkScenePortraitLook& look, int32_t pass) {
    double* r = portrait->animWorkReal;
    r[TalkPlayer::kFxX] = look.x; r[TalkPlayer::kFxY] = look.y; r[TalkPlayer::kFxShadowX] = look.shadowX; r[TalkPlayer::kFxShadowY] = look.shadowY;
    r[TalkPlayer::kFxAlpha] = look.alpha; r[TalkPlayer::kFxScaleX] = look.scaleX; r[TalkPlayer::kFxScaleY] = look.scaleY; r[TalkPlayer::kFxAngle] = look.angle;
    r[TalkPlayer::kFxOriginX] = look.originX; r[TalkPlayer::kFxOriginY] = look.originY;
    portrait->animWork[TalkPlayer::kFxPriority] = look.priority;
    portrait->animWork[TalkPlayer::kFxColor] = look.color;
    portrait->animWork[TalkPlayer::kFxMirror] = look.mirror;
    portrait->animWork[TalkPlayer::kFxPass] = pass;
}

// Reads the look back after the effect has run, so the effect's changes to position, alpha, angle
// and the rest reach the queued portrait.
TalkScenePortraitLook talkSceneReadLook(const Entity* portrait) {
    const double* r = portrait->animWorkReal;
    TalkScenePortraitLook look{r[TalkPlayer::kFxX], r[TalkPlayer::kFxY], r[TalkPlayer::kFxShadowX], r[TalkPlayer::kFxShadowY], r[TalkPlayer::kFxAlpha], r[TalkPlayer::kFxScaleX], r[TalkPlayer::kFxScaleY],
                      r[TalkPlayer::kFxAngle], r[TalkPlayer::kFxOriginX], r[TalkPlayer::kFxOriginY], portrait->animWork[TalkPlayer::kFxPriority],
                      portrait->animWork[TalkPlayer::kFxColor], portrait->animWork[TalkPlayer::kFxMirror]};
    return look;
}

// One frame of a slot's level, by its state.
void talkSceneMoveSlotLevel(Entity* spawner, int slot) {
    int32_t& level = TalkPlayer::slotLevel(spawner, slot);
    // The clamp pulls any out-of-range level back into 0..24 before the step, and the modulo drops
    // the mirrored flag so both variants move alike.
    level = std::clamp(level, 0, TalkPlayer::kMaxLevel);
    switch (TalkPlayer::slotState(spawner, slot) % TalkPlayer::kMirrored) {
        case TalkPlayer::kSlotEntering: level = std::min(level + 1, TalkPlayer::kPace); break;
        case TalkPlayer::kSlotLeaving: level = std::max(level - 1, 0); break;
        // Dimming stops at 12, point B. Example: a lit speaker at 24 reaches 12 after 12 frames of
        // dimming.
        case TalkPlayer::kSlotDimming: level = std::max(level - 1, TalkPlayer::kPace); break;
        case TalkPlayer::kSlotLit: level = std::min(level + 1, TalkPlayer::kMaxLevel); break;
        // Fast states step 2 a frame, so an empty slot entering fast reaches 12 in 6 frames.
        case TalkPlayer::kSlotEnteringFast: level = std::min(level + 2, TalkPlayer::kPace); break;
        case TalkPlayer::kSlotLeavingFast: level = std::max(level - 2, 0); break;
        default: break;
    }
}

void talkSceneQueuePortrait(DrawField* field, StringCode sprite, const TalkScenePortraitLook& look) {
    // Alpha 0..1 becomes a blend of 0..255, used for both shadow and portrait.
    const int blend = static_cast<int>(look.alpha * 255);
    // The shadow uses the same sprite and priority, offset and drawn black, and is queued before
    // the portrait.
    field->queueSprite({.family = sprite, .priority = look.priority, .x = look.x + look.shadowX,
                        .y = look.y + look.shadowY, .scaleX = look.scaleX, .scaleY = look.scaleY,
                        .angle = look.angle, .mirror = look.mirror != 0, .originX = look.originX,
                        .originY = look.originY, .blendParam = blend, .color = 0x000000});
    field->queueSprite({.family = sprite, .priority = look.priority, .x = look.x, .y = look.y,
                        .scaleX = look.scaleX, .scaleY = look.scaleY, .angle = look.angle,
                        .mirror = look.mirror != 0, .originX = look.originX, .originY = look.originY,
                        .blendParam = blend, .color = look.color});
}

// Draws one slot, through its running effect when there is one.
void talkSceneDrawSlot(Entity* spawner, int slot, DrawField* field) {
    // The look is rebuilt from the slot's level every frame, so an effect only alters that frame's
    // copy and its changes do not pile up across frames.
    TalkScenePortraitLook look = talkScenePortraitLook(spawner, slot);
    Entity* portrait = getParticlePtr(static_cast<EntityHandle>(TalkPlayer::slotPortrait(spawner, slot)));
    // An effect runs when the slot's portrait handle resolves and the particle has a non-zero
    // sprite id, the key startTalkEffect set.
    const bool withEffect = portrait != nullptr && portrait->spriteId != 0;
    int32_t result = 0;
    if (withEffect) {
        talkSceneWriteLook(portrait, look, 0);
        result = PatternRegistry::GetInstance().callAnimation(portrait, field, portrait->spriteId);
        look = talkSceneReadLook(portrait);
        // A negative result hides the portrait for this frame.
        if (result < 0) return;
    }
    // With a null field, levels still move and effects still run; only the queueing is skipped.
    if (field != nullptr) talkSceneQueuePortrait(field, TalkPlayer::slotSprite(spawner, slot), look);
    // A result of 1 or more asks for a second call, pass 1, after the portrait is queued; an
    // effect that has cleared its own sprite id gets none.
    if (withEffect && result >= 1 && portrait->spriteId != 0) {
        portrait->animWork[TalkPlayer::kFxPass] = 1;
        PatternRegistry::GetInstance().callAnimation(portrait, field, portrait->spriteId);
    }
}

// The withPrev types that also draw the previous event's box.
bool talkSceneIsWithPrevPair(StringCode code) {
    return talkSceneIsType(code, "normal_line_withPrev", 0xadb40317e0ac5eebull) ||
           talkSceneIsType(code, "joyful_line_withPrev", 0xadb40317df45bd9bull) ||
           talkSceneIsType(code, "spikey_line_withPrev", 0xadb40317b041eda5ull);
}

// Frames the first input has been held, or the second's when the first is not down; 0 when neither
// is held.
int32_t talkSceneInputFrames(StringCode held, StringCode otherwise) {
    InputControl& input = InputControl::GetInstance();
    const int32_t frames = input.GetDownFrames(held);
    return frames > 0 ? frames : input.GetDownFrames(otherwise);
}

// Runs on the first frame the initialised word is 0. Every slot gets its own portrait particle up
// front, and a failed creation stores handle 0.
void talkSceneStartTalkScene(Entity* spawner) {
    spawner->moveWork[TalkPlayer::kWordFinished] = 0;
    spawner->moveWork[TalkPlayer::kWordInitialised] = 1;
    spawner->moveWork[TalkPlayer::kWordEventIndex] = 0;
    spawner->moveWork[TalkPlayer::kWordEventFrame] = 0;
    spawner->moveWork[TalkPlayer::kWordIdleFrames] = 0;
    for (int slot = 0; slot < TalkPlayer::kSlots; ++slot) {
        Entity* portrait = createParticle(0);
        TalkPlayer::slotPortrait(spawner, slot) = portrait != nullptr ? static_cast<int32_t>(portrait->handle) : 0;
    }
}

// The scene under the spawner's id; a missing one gives way to the short
// finishing scene, and when that is missing too the scene reports finished
// at once so its creator does not wait for good.
const CutsceneData::Cutscene* talkSceneFindTalkScene(Entity* spawner) {
    // Looked up every frame. A fallback rewrites the spawner's sprite id, so later frames find the
    // fallback directly and the warning appears once.
    if (const CutsceneData::Cutscene* scene = CutsceneData::findCutscene(spawner->spriteId)) return scene;
    if (spawner->spriteId != TalkPlayer::kMissingSceneId) {
        Log::Warning(kTalkSceneLogSource, "talk scene %016llx not found: playing %016llx",
                     static_cast<unsigned long long>(spawner->spriteId),
                     static_cast<unsigned long long>(TalkPlayer::kMissingSceneId));
        spawner->spriteId = TalkPlayer::kMissingSceneId;
        if (const CutsceneData::Cutscene* scene = CutsceneData::findCutscene(TalkPlayer::kMissingSceneId)) return scene;
    }
    // The finished word also serves as a once-only guard, so the error is logged on the first
    // frame only.
    if (spawner->moveWork[TalkPlayer::kWordFinished] == 0) {
        Log::Error(kTalkSceneLogSource, "talk scene %016llx not found either: the scene ends",
                   static_cast<unsigned long long>(TalkPlayer::kMissingSceneId));
        spawner->moveWork[TalkPlayer::kWordFinished] = 1;
    }
    return nullptr;
}

void talkSceneRequestIdlePrompts(Entity* spawner, int32_t advance, int32_t fastForward) {
    int32_t& idle = spawner->moveWork[TalkPlayer::kWordIdleFrames];
    // Any input, or a finished scene, resets the idle count.
    if (spawner->moveWork[TalkPlayer::kWordFinished] != 0 || advance != 0 || fastForward != 0) {
        idle = 0;
        return;
    }
    // Prompts are requested every frame from the 361st idle frame on, until input resets the
    // count.
    if (++idle <= TalkPlayer::kIdlePromptFrames) return;
    ButtonPrompt::Request(kTalkScenePromptAdvance, StrCode("ok"));
    ButtonPrompt::Request(kTalkScenePromptFastForward, StrCode("ok"));
    ButtonPrompt::Request(kTalkScenePromptFastForward, StrCode("cancel"));
}

// Every slot in use moves, draws, and queues the box after itself.
void talkSceneDrawSlots(TalkPlayer::Context& context, DrawField* field) {
    Entity* spawner = context.spawner;
    const int32_t frame = spawner->moveWork[TalkPlayer::kWordEventFrame];
    for (int slot = 0; slot < TalkPlayer::kSlots; ++slot) {
        // Empty slots neither move nor draw.
        if (TalkPlayer::slotState(spawner, slot) == TalkPlayer::kSlotEmpty) continue;
        // The level moves before the slot is drawn, so a state set by this frame's dispatch shows
        // at once.
        talkSceneMoveSlotLevel(spawner, slot);
        talkSceneDrawSlot(spawner, slot, field);
        if (!context.showBox) continue;
        // For a withPrev line the previous event's box is drawn too, timed by the current event's
        // frame.
        if (talkSceneIsWithPrevPair(context.event->typeCode)) {
            const uint64_t previous = static_cast<uint32_t>(spawner->moveWork[TalkPlayer::kWordEventIndex] - 1);
            TalkPlayer::drawTalkBox(CutsceneData::currentCutsceneEvent(*context.scene, previous), frame, field);
        }
        TalkPlayer::drawTalkBox(*context.event, frame, field);
    }
}

// The balloon family, its scales and position for one event.
struct TalkSceneBalloonLook {
    // Stays the normal balloon unless a spikey, joyful, nowhere or bothside type sets another
    // family.
    StringCode family = kTalkSceneBalloonNormal;
    double x = 0, y = 0, scaleX = 0, scaleY = 0;
    bool mirror = false;
};

// Moves the balloon toward its speaker's side, and slots 0 and 1 also mirror it. Placements
// outside 0..5 keep the box centre.
void talkSceneShiftByPlacement(TalkSceneBalloonLook& b, int placement) {
    switch (placement) {
        case 0: b.x -= 25; b.y -= 30; b.mirror = true; break;
        case 1: b.x += 25; b.mirror = true; break;
        case 2: b.x += 25; break;
        case 3: b.x += 25; b.y -= 30; break;
        case 4: b.x -= 70; b.y -= 30; break;
        case 5: b.x -= 200; break;
        default: break;  // no slot: no shift
    }
}

// A decaying wobble: at u 0 the result is s + amplitude, at u 1 exactly s. Example: amplitude s/2
// and u 0.5 give cos(0.75 pi), about -0.707, so about 0.82 s.
double talkSceneJoyfulBounce(double s, double u, double amplitude) {
    const double pi = std::numbers::pi;
    return s + std::cos(pi * u + pi * u * u) * amplitude * (1 - u);
}

TalkSceneBalloonLook talkSceneBalloonLook(const CutsceneEvent& event, int32_t frame) {
    const StringCode code = event.typeCode;
    const bool cont = talkSceneIsType(code, "normal_line_cont", 0x7cd2cc4458f8cd15ull) ||
                      talkSceneIsType(code, "joyful_line_cont", 0x7cd2cc445a5e6e25ull) ||
                      talkSceneIsType(code, "spikey_line_cont", 0x7cd2cc4484b8e4dbull) ||
                      talkSceneIsType(code, "nowhere_line_cont", 0x172c54cce228b20aull);
    TalkSceneBalloonLook b;
    // The offsets are truncated after the box centre is added, so the balloon sits on whole pixels
    // before any jitter.
    const double baseX = std::trunc(event.offsetX + kTalkSceneBoxX);
    const double baseY = std::trunc(event.offsetY + kTalkSceneBoxY);
    b.x = baseX;
    b.y = baseY;
    // A cont line's balloon is already open and eases from 0.8 to full size in 3 frames. Others
    // grow from nothing over 6 frames, easing out. Example: at frame 3, t 0.5 gives 0.75 of full
    // size, scaleX 0.3375.
    if (cont) {
        const double t = Clamp01(frame / 3.0);
        b.scaleX = 0.45 * (0.8 + 0.2 * t * (2 - t));
        b.scaleY = 0.3 * (0.8 + 0.2 * t * (2 - t));
    } else {
        const double t = Clamp01(frame / 6.0);
        b.scaleX = 0.45 * t * (2 - t);
        b.scaleY = 0.3 * t * (2 - t);
    }
    // The placement shift comes before the family tweaks, so spikey jitter adds to the shifted
    // place.
    talkSceneShiftByPlacement(b, event.placement);

    if (talkSceneIsType(code, "spikey_line", 0xbedc90ba97546a29ull) || talkSceneIsType(code, "spikey_line_withNext", 0x69b5233b15834513ull) ||
        talkSceneIsType(code, "spikey_line_withPrev", 0xadb40317b041eda5ull) || talkSceneIsType(code, "spikey_line_cont", 0x7cd2cc4484b8e4dbull)) {
        b.family = kTalkSceneBalloonSpikey;
        // Spikey balloons shake on frames 6..17, by a fresh random -3..2 pixels on each axis every
        // frame.
        if (frame >= 6 && frame <= 17) {
            b.x += RNG_dxlib::GetInstance().RangeInclusive(-3, 2);
            b.y += RNG_dxlib::GetInstance().RangeInclusive(-3, 2);
        }
    } else if (talkSceneIsType(code, "joyful_line", 0xbedc90bab4d45b17ull) ||
               talkSceneIsType(code, "joyful_line_withNext", 0x69b5233ad87fcd6dull) ||
               talkSceneIsType(code, "joyful_line_withPrev", 0xadb40317df45bd9bull) ||
               talkSceneIsType(code, "joyful_line_cont", 0x7cd2cc445a5e6e25ull)) {
        b.family = kTalkSceneBalloonJoyful;
        // Joyful balloons start at 1.5 times their current opening scale and settle to it by frame
        // 11. A cont line gets a second bounce of a quarter amplitude from frame 1.
        const double u = Clamp01(frame / 11.0);
        b.scaleX = talkSceneJoyfulBounce(b.scaleX, u, b.scaleX / 2);
        b.scaleY = talkSceneJoyfulBounce(b.scaleY, u, b.scaleY / 2);
        if (cont && frame > 0) {
            const double u2 = Clamp01((frame - 1) / 10.0);
            b.scaleX = talkSceneJoyfulBounce(b.scaleX, u2, b.scaleX / 4);
            b.scaleY = talkSceneJoyfulBounce(b.scaleY, u2, b.scaleY / 4);
        }
    } else if (talkSceneIsType(code, "nowhere_line", 0x9a6ea80e93cb1978ull) ||
               talkSceneIsType(code, "nowhere_line_withNext", 0xa0598a9a5ac15fc2ull) ||
               talkSceneIsType(code, "nowhere_line_withPrev", 0x64346615ed835074ull) ||
               talkSceneIsType(code, "nowhere_line_cont", 0x172c54cce228b20aull)) {
        b.family = kTalkSceneBalloonNowhere;
        // Nowhere balloons are 15% larger.
        b.scaleX *= 1.15;
        b.scaleY *= 1.15;
    }
    const StringCode bothside = talkSceneIsType(code, "normal_line_bothside", 0x200caa2982317092ull)   ? kTalkSceneBalloonNormalBothside
                                : talkSceneIsType(code, "spikey_line_bothside", 0x200caa29a11623dcull) ? kTalkSceneBalloonSpikeyBothside
                                : talkSceneIsType(code, "joyful_line_bothside", 0x200caa2983121162ull) ? kTalkSceneBalloonJoyfulBothside
                                                                                               : 0;
    // Bothside balloons return to the unshifted box centre, but keep the mirror set by the
    // placement and the scale already worked out.
    if (bothside != 0) {
        b.family = bothside;
        b.x = baseX;
        b.y = baseY;
    }
    return b;
}

struct TalkSceneTextJob {
    TextDrawParam param;
    // Offset of this job in text rows: a ruby takes half a row, a line one.
    double row = 0;
    bool drawn = false;
    bool isRuby = false;
};

// The event's lines and rubies, centred on the box, 28 pixels a line and a
// ruby half a line above its line.
void talkSceneDrawTalkText(const CutsceneEvent& event, double boxX, double boxY, DrawField* field) {
    FontControl& fonts = FontControl::GetInstance();
    // Each line makes at most one ruby job and one text job, so twice the line cap holds every
    // job.
    TalkSceneTextJob jobs[2 * CutsceneData::kMaxTalkLines];
    int count = 0;
    double row = 0, widest = 0;
    auto prepare = [&](const tt::textframe& frame, StringCode font, StringCode edge, bool ruby) {
        TalkSceneTextJob& job = jobs[count++];
        job.param.InitWithFonts(font, edge)
            .SetCompiledText(const_cast<tt::textframe*>(&frame))
            .SetAnchor(0, 0)
            .SetColor(kTalkSceneTextColor, kTalkSceneTextEdge);
        job.row = row;
        job.isRuby = ruby;
        // Every job is compiled before any is drawn, so the total row count is known when the
        // positions are set.
        const int compiled = fonts.compileString(job.param, field, kTalkSceneTextPriority);
        // A line the font manager cannot lay out counts with width 0 and is not drawn.
        job.drawn = compiled >= 0;
        if (job.drawn) widest = std::max(widest, fonts.getLineHeight(fonts.getFontSlot(compiled)));
        row += ruby ? 0.5 : 1.0;
    };
    // Lines past kMaxTalkLines are ignored even when lineCount is larger.
    for (int i = 0; i < event.lineCount && i < CutsceneData::kMaxTalkLines; ++i) {
        const CutsceneData::TalkLine& line = event.lines[i];
        if (line.hasRuby) prepare(line.ruby, StrCode("talk-text-rubi"), StrCode("talk-text-rubi-edge"), true);
        StringCode language = line.text.language();
        // A line without a language of its own follows the game's language. Only Japanese uses the
        // talk-text fonts; every other language uses the _en fonts, and rubies always use the rubi
        // fonts.
        if (language == 0) language = AppClass::GetInstance().GetLanguage();
        if (language == StrCode("japanese")) prepare(line.text, StrCode("talk-text"), StrCode("talk-text-edge"), false);
        else prepare(line.text, StrCode("talk-text_en"), StrCode("talk-text-edge_en"), false);
    }
    // All lines are drawn first, then all rubies.
    for (bool rubies : {false, true}) {
        for (int i = 0; i < count; ++i) {
            TalkSceneTextJob& job = jobs[i];
            if (!job.drawn || job.isRuby != rubies) continue;
            // 14 is half a row height, so the block of rows is centred on the box. Example: one
            // ruby and one line give row 1.5, so the ruby sits at boxY - 21 and the line at boxY -
            // 7.
            job.param.SetPosition(boxX - widest / 2 - 2, boxY - 14 * row + kTalkSceneRowHeight * job.row);
            fonts.drawString(job.param, field, kTalkSceneTextPriority);
        }
    }
}

}  // namespace

void TalkPlayer::drawTalkBox(const CutsceneEvent& event, int32_t frame, DrawField* field) {
    // focus events have no box, and a null field draws nothing.
    if (field == nullptr || talkSceneIsType(event.typeCode, "focus", 0x5ecbb5990265be0aull)) return;
    const TalkSceneBalloonLook b = talkSceneBalloonLook(event, frame);
    field->queueSprite({.family = b.family, .priority = kTalkSceneBalloonPriority, .x = b.x, .y = b.y,
                        .scaleX = b.scaleX, .scaleY = b.scaleY, .mirror = b.mirror, .originX = 0.5,
                        .originY = 0.5});
    FontControl& fonts = FontControl::GetInstance();
    fonts.beginQueuedText();
    // Text appears from frame 6, when a balloon that opens from nothing has reached full size.
    if (frame >= TalkPlayer::kPace / 2) talkSceneDrawTalkText(event, b.x, b.y, field);
    fonts.endQueuedText();
}

int32_t ap_talk_spawner(Entity* spawner, DrawField* field) {
    // First frame only: resets the words and creates the portraits.
    if (spawner->moveWork[TalkPlayer::kWordInitialised] == 0) talkSceneStartTalkScene(spawner);
    const CutsceneData::Cutscene* scene = talkSceneFindTalkScene(spawner);
    TalkPlayer::Context context;
    context.spawner = spawner;
    context.scene = scene;
    context.advanceInput = talkSceneInputFrames(StrCode("charge"), StrCode("ok"));
    context.fastForwardInput = talkSceneInputFrames(StrCode("item"), StrCode("cancel"));
    // Idle prompts are handled before the scene check, so the counter resets even when the scene
    // is missing.
    talkSceneRequestIdlePrompts(spawner, context.advanceInput, context.fastForwardInput);
    // Without a scene the spawner does nothing more; finished is already set.
    if (scene == nullptr) return 0;

    const uint64_t index = static_cast<uint32_t>(spawner->moveWork[TalkPlayer::kWordEventIndex]);
    // Running past the last event removes the spawner and its portraits, whether or not a finish
    // event came first.
    if (index >= scene->events.size()) {
        TalkPlayer::removeTalkSpawner(spawner);
        return 0;
    }
    context.event = &CutsceneData::currentCutsceneEvent(*scene, index);
    // The frame counter goes up before dispatch, so an event entered on an earlier frame sees 1 on
    // its first full frame.
    ++spawner->moveWork[TalkPlayer::kWordEventFrame];
    // Cleared every frame, and set again only by a text event that is still current after
    // dispatch.
    context.showBox = false;
    while (TalkPlayer::dispatchTalkEvent(context) == 1) TalkPlayer::advanceTalkEvent(context);
    // Drawing follows dispatch, so slot changes made by this frame's events show at once.
    talkSceneDrawSlots(context, field);
    return 0;
}

namespace {

// The talk effects' own words on the portrait particle.
constexpr int kTalkFxWordInitialised = 0;
// Both effects increment this before using it, so their first frame reads 1.
constexpr int kTalkFxWordFrame = 1;
// The rising-sprites effect's reals: strip scroll, riser x/y pairs, fade, speeds.
constexpr int kTalkFxRealScroll = 0;
constexpr int kTalkFxRealRiserX = 1;   // riser k: 1 + 2k
constexpr int kTalkFxRealRiserY = 2;   // riser k: 2 + 2k
// Runs from 1 to 0 while stopping and scales every blend of the effect.
constexpr int kTalkFxRealFade = 10;
constexpr int kTalkFxRealSpeed = 11;   // riser k: 11 + k
constexpr int kTalkFxRisers = 4;

// A riser respawns on a random side, 120..159 pixels from the portrait's x, at y 820..1099, rising
// 21..33 pixels a frame.
void talkFxPlaceRiser(Entity* p, int k) {
    RNG_dxlib& rng = RNG_dxlib::GetInstance();
    double x = rng.RangeInclusive(120, 159);
    if (rng.RangeInclusive(0, 1) == 1) x = -x;
    p->moveWorkReal[kTalkFxRealRiserX + 2 * k] = x;
    p->moveWorkReal[kTalkFxRealRiserY + 2 * k] = rng.RangeInclusive(820, 1099);
    p->moveWorkReal[kTalkFxRealSpeed + k] = rng.RangeInclusive(-33, -21);
}

// The strip, risers and flash of the rising-sprites effect.
void talkFxDrawRising(Entity* p, DrawField* field, double fade) {
    // With a null field the caller still advances the state; nothing is queued.
    if (field == nullptr) return;
    const double* r = p->animWorkReal;
    const int32_t priority = p->animWork[TalkPlayer::kFxPriority];
    const int32_t colour = p->animWork[TalkPlayer::kFxColor];
    // The blend combines the stop fade with the portrait's alpha.
    const int blend = static_cast<int>(fade * r[TalkPlayer::kFxAlpha] * 255);
    const double scroll = p->moveWorkReal[kTalkFxRealScroll];
    // Two strip copies, the second a scaled strip height above the first, so the scrolling strip
    // leaves no gap at the wrap.
    for (double y : {r[TalkPlayer::kFxY] + scroll, r[TalkPlayer::kFxY] + scroll - kTalkSceneStripHeight * r[TalkPlayer::kFxScaleY]}) {
        field->queueSprite({.family = kTalkSceneRiseStrip, .priority = priority, .x = r[TalkPlayer::kFxX],
                            .y = y, .scaleX = r[TalkPlayer::kFxScaleX], .scaleY = r[TalkPlayer::kFxScaleY],
                            .originX = 0.5, .originY = 0.5, .blendParam = blend, .color = colour});
    }
    // Every 4 frames each riser moves on to the next of the four sprites.
    const int phase = (p->moveWork[kTalkFxWordFrame] / 4) % kTalkFxRisers;
    for (int k = 0; k < kTalkFxRisers; ++k) {
        field->queueSprite({.family = kTalkSceneRisers[(k + phase) % kTalkFxRisers], .priority = priority + 1,
                            .x = r[TalkPlayer::kFxX] + p->moveWorkReal[kTalkFxRealRiserX + 2 * k],
                            .y = p->moveWorkReal[kTalkFxRealRiserY + 2 * k],
                            .scaleX = r[TalkPlayer::kFxScaleX], .scaleY = r[TalkPlayer::kFxScaleY],
                            .originX = 0.5, .originY = 0.5, .blendParam = blend, .color = colour});
    }
    // The flash starts at blend 160 on frame 1 and falls to 0 by frame 10.
    const double flash = 160 - 160 * Clamp01((p->moveWork[kTalkFxWordFrame] - 1) / 9.0);
    // Drawn above the strip and risers, as a 1280 by 720 box centred at (640, 360).
    field->queueSprite({.family = kTalkScenePlainBox, .priority = priority + 2, .x = 640, .y = 360,
                        .scaleX = 1280, .scaleY = 720, .originX = 0.5, .originY = 0.5,
                        .blendParam = static_cast<int>(flash)});
}

}  // namespace

int32_t ap_talksfx_shake_single(Entity* p, DrawField*) {
    // Once the stop word passes 30, the effect ends by clearing the sprite id.
    if (p->animWork[TalkPlayer::kFxStop] > 30) {
        p->spriteId = 0;
        return 0;
    }
    p->moveWork[kTalkFxWordInitialised] = 1;
    const int32_t frame = ++p->moveWork[kTalkFxWordFrame];
    // The first 11 frames only count.
    if (frame < 12) return 0;
    // From frame 12 the portrait jumps in a random direction, by an amplitude easing from 20 to 0
    // over 28 frames. Example: frame 19 gives t 0.25 and amplitude 11.25. The offset applies to
    // this frame's look only, since the spawner rewrites the look every frame.
    const double t = Clamp01((frame - 12) / 28.0);
    const double amplitude = 20 - 20 * t * (2 - t);
    const double angle = RNG_dxlib::GetInstance().DoubleRange(0.0, 2 * std::numbers::pi);
    p->animWorkReal[TalkPlayer::kFxX] += amplitude * std::cos(angle);
    p->animWorkReal[TalkPlayer::kFxY] += amplitude * std::sin(angle);
    // After frame 55 the effect clears its own sprite id, and the portrait draws plain again.
    if (frame > 55) p->spriteId = 0;
    return 0;
}

int32_t ap_talksfx_UOOOOOOO(Entity* p, DrawField* field) {
    double* reals = p->moveWorkReal;
    // First-frame setup: the risers start at -300, past the -250 line, so all four are placed on
    // the first frame.
    if (p->moveWork[kTalkFxWordInitialised] == 0) {
        p->moveWork[kTalkFxWordInitialised] = 1;
        for (int k = 0; k < kTalkFxRisers; ++k) reals[kTalkFxRealRiserY + 2 * k] = -300;
        reals[kTalkFxRealFade] = 1;
        p->moveWork[kTalkFxWordFrame] = 0;
    }
    ++p->moveWork[kTalkFxWordFrame];
    int32_t& stop = p->animWork[TalkPlayer::kFxStop];
    // startTalkEffect sets stop to 1, and each frame then adds one and lowers the fade. Example:
    // stop 16 gives a fade of 1 - 15/29, about 0.48; at 31 the effect ends.
    if (stop != 0) {
        ++stop;
        reals[kTalkFxRealFade] = 1 - Clamp01((stop - 1) / 29.0);
        if (stop >= 31) {
            p->spriteId = 0;
            return 0;
        }
    }
    for (int k = 0; k < kTalkFxRisers; ++k) {
        if (reals[kTalkFxRealRiserY + 2 * k] < -250) talkFxPlaceRiser(p, k);
        // Negative speeds move the risers up; one that passes -250 is placed again on the next
        // frame.
        reals[kTalkFxRealRiserY + 2 * k] += reals[kTalkFxRealSpeed + k];
    }
    // The strip scrolls 120 a frame and wraps by the scaled strip height to stay non-negative.
    reals[kTalkFxRealScroll] -= 120;
    if (reals[kTalkFxRealScroll] < 0) reals[kTalkFxRealScroll] += kTalkSceneStripHeight * p->animWorkReal[TalkPlayer::kFxScaleY];
    const double fade = reals[kTalkFxRealFade];
    // Drawn before the jitter, so the strip and risers use the unshaken position.
    talkFxDrawRising(p, field, fade);
    RNG_dxlib& rng = RNG_dxlib::GetInstance();
    // A random jitter of up to 2 pixels, scaled by the fade, shakes the portrait while the effect
    // runs.
    p->animWorkReal[TalkPlayer::kFxX] += rng.DoubleRange(-2.0, 2.0) * fade;
    p->animWorkReal[TalkPlayer::kFxY] += rng.DoubleRange(-2.0, 2.0) * fade;
    return 0;
}
