/*
 * Works out what each cut-scene event does to the talk spawner. talkTypeOf maps an event's type
 * code to a kind, balloon and line mode, and dispatchTalkEvent acts on it. A result of 1 makes the
 * caller advance and dispatch the next event in the same frame; 0 stops until the next frame. All
 * state lives in the spawner's work words, reached through the slot accessors: each of the six
 * slots keeps a state, a level, a layer, a sprite in the real words and a portrait particle
 * handle. Slot events are tried before the switch, and the event index and per-event frame counter
 * change only through advanceTalkEvent.
 */
#include "game/scenes/talk_player.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <string_view>

#include "engine/base/easing.h"
#include "engine/base/log.h"
#include "engine/base/random_generators.h"
#include "engine/base/text_draw_param.h"
#include "engine/media/app_class.h"
#include "engine/media/button_prompt.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/input_control.h"
#include "game/scenes/scene_patterns.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/pattern_registry.h"

namespace TalkPlayer {

namespace {

using CutsceneData::CutsceneEvent;

// Same tag as the drawing half uses, so warnings from both halves of the spawner carry one source
// name.
constexpr const char* kTalkLogSource = "ap_talk_spawner";

// What an event does.
enum class TalkKind {
    kText, kAppear, kDisappear, kFocus, kDefocus, kRaise, kChange, kEffect, kSignal,
    kWaitKey, kWaitActors, kNop, kFinish, kUnknown,
};
// The balloon of a text event.
enum class Balloon { kNormal, kJoyful, kSpikey, kNowhere };
// How a text event shows and moves on.
enum class LineMode { kNone, kPlain, kCont, kBothside, kWithNext, kWithPrev, kFocusWait };

// One row of the type table: a type matches either its listed code or the StrCode of its name, and
// carries the kind, balloon and line mode the dispatcher needs.
struct TalkType {
    std::string_view name;
    StringCode listedCode;  // the code older scripts carry; the name's StrCode is taken too
    TalkKind kind;
    Balloon balloon;
    LineMode mode;
};

// Scanned front to back by talkTypeOf, and the first row whose listed code or name code matches
// wins. Five names map to kFinish, and focus_wait is a text kind that waits without a box.
constexpr TalkType kTalkTypes[] = {
    {"normal_line", 0xbedc90bab5aa7a67ull, TalkKind::kText, Balloon::kNormal, LineMode::kPlain},
    {"joyful_line", 0xbedc90bab4d45b17ull, TalkKind::kText, Balloon::kJoyful, LineMode::kPlain},
    {"spikey_line", 0xbedc90ba97546a29ull, TalkKind::kText, Balloon::kSpikey, LineMode::kPlain},
    {"nowhere_line", 0x9a6ea80e93cb1978ull, TalkKind::kText, Balloon::kNowhere, LineMode::kPlain},
    {"normal_line_cont", 0x7cd2cc4458f8cd15ull, TalkKind::kText, Balloon::kNormal, LineMode::kCont},
    {"joyful_line_cont", 0x7cd2cc445a5e6e25ull, TalkKind::kText, Balloon::kJoyful, LineMode::kCont},
    {"spikey_line_cont", 0x7cd2cc4484b8e4dbull, TalkKind::kText, Balloon::kSpikey, LineMode::kCont},
    {"nowhere_line_cont", 0x172c54cce228b20aull, TalkKind::kText, Balloon::kNowhere, LineMode::kCont},
    {"normal_line_bothside", 0x200caa2982317092ull, TalkKind::kText, Balloon::kNormal, LineMode::kBothside},
    {"joyful_line_bothside", 0x200caa2983121162ull, TalkKind::kText, Balloon::kJoyful, LineMode::kBothside},
    {"spikey_line_bothside", 0x200caa29a11623dcull, TalkKind::kText, Balloon::kSpikey, LineMode::kBothside},
    {"normal_line_withNext", 0x69b5233ad71e8e5dull, TalkKind::kText, Balloon::kNormal, LineMode::kWithNext},
    {"joyful_line_withNext", 0x69b5233ad87fcd6dull, TalkKind::kText, Balloon::kJoyful, LineMode::kWithNext},
    {"spikey_line_withNext", 0x69b5233b15834513ull, TalkKind::kText, Balloon::kSpikey, LineMode::kWithNext},
    {"nowhere_line_withNext", 0xa0598a9a5ac15fc2ull, TalkKind::kText, Balloon::kNowhere, LineMode::kWithNext},
    {"normal_line_withPrev", 0xadb40317e0ac5eebull, TalkKind::kText, Balloon::kNormal, LineMode::kWithPrev},
    {"joyful_line_withPrev", 0xadb40317df45bd9bull, TalkKind::kText, Balloon::kJoyful, LineMode::kWithPrev},
    {"spikey_line_withPrev", 0xadb40317b041eda5ull, TalkKind::kText, Balloon::kSpikey, LineMode::kWithPrev},
    {"nowhere_line_withPrev", 0x64346615ed835074ull, TalkKind::kText, Balloon::kNowhere, LineMode::kWithPrev},
    {"focus_wait", 0x76d8aec8663523d4ull, TalkKind::kText, Balloon::kNormal, LineMode::kFocusWait},
    {"appear", 0x862c2d32d5958ca7ull, TalkKind::kAppear, Balloon::kNormal, LineMode::kNone},
    {"disappear", 0x9ec6a9c7852a37cbull, TalkKind::kDisappear, Balloon::kNormal, LineMode::kNone},
    {"focus", 0x5ecbb5990265be0aull, TalkKind::kFocus, Balloon::kNormal, LineMode::kNone},
    {"defocus", 0x0000d0a270e345e8ull, TalkKind::kDefocus, Balloon::kNormal, LineMode::kNone},
    {"raise", 0xdebbdb84b38c2b6full, TalkKind::kRaise, Balloon::kNormal, LineMode::kNone},
    {"change", 0xf2a083153b2876bfull, TalkKind::kChange, Balloon::kNormal, LineMode::kNone},
    {"effect", 0xecf5dc6c134819acull, TalkKind::kEffect, Balloon::kNormal, LineMode::kNone},
    {"signal", 0x33ba133bcb31b4f8ull, TalkKind::kSignal, Balloon::kNormal, LineMode::kNone},
    {"wait_key", 0x3ea9fcd378ff6e83ull, TalkKind::kWaitKey, Balloon::kNormal, LineMode::kNone},
    {"wait_actors", 0xcc52d6694cb8f7fdull, TalkKind::kWaitActors, Balloon::kNormal, LineMode::kNone},
    {"nop", 0xc0810291d80c20c1ull, TalkKind::kNop, Balloon::kNormal, LineMode::kNone},
    {"event_done", 0x7263c63e412b5296ull, TalkKind::kFinish, Balloon::kNormal, LineMode::kNone},
    {"finish", 0x9a7c43d06282b610ull, TalkKind::kFinish, Balloon::kNormal, LineMode::kNone},
    {"talk_end", 0xd866d195923a4457ull, TalkKind::kFinish, Balloon::kNormal, LineMode::kNone},
    {"scene_end", 0xa85534760d531cfdull, TalkKind::kFinish, Balloon::kNormal, LineMode::kNone},
};
// Returned for codes no row matches; its kUnknown kind makes dispatchTalkEvent log a warning and
// pass the event over.
constexpr TalkType kTalkUnknownType = {"", 0, TalkKind::kUnknown, Balloon::kNormal, LineMode::kNone};

// A linear search, so an unknown code costs one pass over every row, hashing each name.
const TalkType& talkTypeOf(StringCode code) {
    for (const TalkType& type : kTalkTypes)
        if (code == type.listedCode || code == StrCode(type.name)) return type;
    return kTalkUnknownType;
}

// The highest layer a slot can hold, kSlots - 1; the drawing side adds the layer to the portrait
// priority, so the raised slot draws over the others.
constexpr int kTalkTopLayer = 5;
// The name of the `effect` event that stops a running effect: "0".
constexpr StringCode kTalkEffectStopName = 0x2b595ull;
static_assert(StrCode("0") == kTalkEffectStopName);

// Placements outside 0..5 mean no slot; every slot action checks this first, since the accessors
// index the work arrays directly.
bool talkValidSlot(int slot) { return slot >= 0 && slot < kSlots; }

int32_t& talkWord(Entity* e, int index) { return e->moveWork[index]; }

// A slot's state as the event leaves it: `plain` or `plain` + 100 when flipped.
int32_t talkStateFor(int plain, const CutsceneEvent& event) { return plain + (event.flipped ? kMirrored : 0); }

// The speaker of a text event or `focus`: enters fast when empty, else lit.
void talkLightSpeaker(Entity* spawner, const CutsceneEvent& event) {
    const int slot = event.placement;
    // A zero sprite leaves the slot alone, with no sprite change and no lighting, so such an event
    // only raises the slot.
    if (event.actorSprite == 0) return;
    setSlotSprite(spawner, slot, event.actorSprite);
    // An empty slot enters fast, its level climbing 2 a frame to 12; any other state becomes lit
    // and climbs to 24. Example: a flipped speaker in a dimming slot ends in state 104.
    slotState(spawner, slot) = talkStateFor(slotState(spawner, slot) == kSlotEmpty ? kSlotEnteringFast : kSlotLit, event);
}

void talkDimLitSlots(Entity* spawner) {
    // Only lit slots dim, mirrored or not; entering and leaving slots keep moving as they are.
    // Dimming brings a level back down to 12.
    for (int slot = 0; slot < kSlots; ++slot) {
        int32_t& state = slotState(spawner, slot);
        if (state == kSlotLit) state = kSlotDimming;
        else if (state == kSlotLit + kMirrored) state = kSlotDimming + kMirrored;
    }
}

bool talkSlotMoving(Entity* spawner, int slot) {
    const int32_t level = slotLevel(spawner, slot);
    // A slot is moving while its level has not reached where its state drives it: entering and lit
    // below 12, leaving above 0, dimming above 12. States not listed report still.
    switch (slotState(spawner, slot)) {
        case kSlotEntering: case kSlotLit: case kSlotEntering + kMirrored: case kSlotLit + kMirrored:
            return level < kPace;
        case kSlotLeaving: case kSlotLeavingFast: case kSlotLeaving + kMirrored: case kSlotLeavingFast + kMirrored:
            return level > 0;
        case kSlotDimming: case kSlotDimming + kMirrored:
            return level > kPace;
        default:
            return false;
    }
}

int32_t talkEventFrame(const Context& context) { return context.spawner->moveWork[kWordEventFrame]; }

// Waiting for the advance input: a press moves on; advance and fast-forward
// held together move on from the third frame of an event.
int talkWaitForInput(Context& context) {
    // advanceInput counts frames held, so 1 is the press frame. With both inputs held, an event
    // advances on its third frame, about one event every three frames. The result is 0 even after
    // an advance, so the new event runs next frame.
    const int32_t a = context.advanceInput;
    if (a == 1 || (context.fastForwardInput > 0 && a > 0 && talkEventFrame(context) >= 3)) advanceTalkEvent(context);
    return 0;
}

int dispatchTextEvent(Context& context, const TalkType& type) {
    const CutsceneEvent& event = *context.event;
    // Set on every frame a text event runs; the spawner clears it before dispatch, so the box
    // shows only while a text event is current.
    context.showBox = true;
    // One-time setup on the event's first counted frame. An event reached by chaining in the same
    // frame is dispatched with frame 0, so its setup runs on the next frame, when the counter
    // reaches 1.
    if (talkEventFrame(context) == 1) {
        // Only plain lines dim the others; cont, bothside and paired lines leave earlier speakers
        // lit.
        if (type.mode == LineMode::kPlain) talkDimLitSlots(context.spawner);
        if (talkValidSlot(event.placement)) {
            raiseSlot(context.spawner, event.placement);
            talkLightSpeaker(context.spawner, event);
        }
        // Returning 1 makes the caller advance at once, so the withNext event is left on its first
        // frame. It is then shown through the following withPrev event, which draws the previous
        // event's box along with its own.
        if (type.mode == LineMode::kWithNext) return 1;
    }
    // focus_wait still waits for input but draws no box.
    if (type.mode == LineMode::kFocusWait) context.showBox = false;
    return talkWaitForInput(context);
}

void startTalkEffect(Context& context) {
    const CutsceneEvent& event = *context.event;
    // A bad placement, or a slot whose portrait handle does not resolve to a particle, makes the
    // event do nothing.
    if (!talkValidSlot(event.placement)) return;
    Entity* portrait = getParticlePtr(static_cast<EntityHandle>(slotPortrait(context.spawner, event.placement)));
    if (portrait == nullptr) return;
    // A zero name or "0" only sets kFxStop; the running effect reads that word and ends itself.
    if (event.actorSprite == 0 || event.actorSprite == kTalkEffectStopName) {
        portrait->animWork[kFxStop] = 1;
        return;
    }
    // The drawing side passes this prefixed key to the pattern registry as the portrait's
    // animation.
    const StringCode key = PrependStrCode("ap_talksfx_", event.actorSprite);
    // Only a different effect clears the particle's work areas, the stop word included, so it
    // starts from its zero state. Naming the running effect again lets it carry on, a pending stop
    // included.
    if (key != portrait->spriteId) {
        std::fill(std::begin(portrait->moveWork), std::end(portrait->moveWork), 0);
        std::fill(std::begin(portrait->moveWorkReal), std::end(portrait->moveWorkReal), 0.0);
        std::fill(std::begin(portrait->animWork), std::end(portrait->animWork), 0);
        std::fill(std::begin(portrait->animWorkReal), std::end(portrait->animWorkReal), 0.0);
    }
    portrait->spriteId = key;
}

// Slot actions of the portrait events; false for other kinds.
bool dispatchSlotEvent(Context& context, TalkKind kind) {
    const CutsceneEvent& event = *context.event;
    const int slot = event.placement;
    Entity* spawner = context.spawner;
    const bool valid = talkValidSlot(slot);
    switch (kind) {
        case TalkKind::kAppear:
            // Slot events with a bad placement are still consumed, so the script moves on.
            if (!valid) return true;
            setSlotSprite(spawner, slot, event.actorSprite);
            // Appear enters at normal speed, 1 level a frame up to 12, unlike the fast entry an
            // empty speaker's slot gets.
            slotState(spawner, slot) = talkStateFor(kSlotEntering, event);
            raiseSlot(spawner, slot);
            return true;
        case TalkKind::kDisappear:
            if (!valid) return true;
            if (event.actorSprite != 0) setSlotSprite(spawner, slot, event.actorSprite);
            // A slot in the plain lit state leaves fast, 2 levels a frame from as high as 24; any
            // other slot leaves at 1 a frame.
            slotState(spawner, slot) =
                talkStateFor(slotState(spawner, slot) == kSlotLit ? kSlotLeavingFast : kSlotLeaving, event);
            raiseSlot(spawner, slot);
            return true;
        case TalkKind::kFocus:
            if (!valid) return true;
            // Raising comes before lighting, so the slot goes on top even when its sprite is 0 and
            // lighting is skipped.
            raiseSlot(spawner, slot);
            talkLightSpeaker(spawner, event);
            return true;
        case TalkKind::kRaise:
            if (!valid) return true;
            if (event.actorSprite != 0) setSlotSprite(spawner, slot, event.actorSprite);
            raiseSlot(spawner, slot);
            return true;
        case TalkKind::kChange:
            // Change swaps the sprite only; state, level and layer stay, so the new picture takes
            // the old one's place.
            if (valid) setSlotSprite(spawner, slot, event.actorSprite);
            return true;
        default:
            return false;
    }
}

}  // namespace

// The accessors return references into the spawner's work arrays, so callers read and write slot
// data in place; slot must be 0..5.
int32_t& slotState(Entity* spawner, int slot) { return spawner->animWork[kAnimFirstState + slot]; }
int32_t& slotLevel(Entity* spawner, int slot) { return spawner->animWork[kAnimFirstLevel + slot]; }
int32_t& slotLayer(Entity* spawner, int slot) { return spawner->moveWork[kWordFirstLayer + slot]; }
int32_t& slotPortrait(Entity* spawner, int slot) {
    // Slots 0..3 use pattern words 12..15; the last two go to animation words 14 and 15, because
    // pattern word 16 holds the idle counter.
    return slot < 4 ? spawner->moveWork[kWordFirstPortrait + slot] : spawner->animWork[kAnimFirstPortrait + slot - 4];
}
StringCode slotSprite(const Entity* spawner, int slot) {
    // Sprites are kept in real words 0..5; bit_cast keeps all 64 bits of the code, which a numeric
    // conversion to double would round.
    return std::bit_cast<StringCode>(spawner->moveWorkReal[slot]);
}
void setSlotSprite(Entity* spawner, int slot, StringCode sprite) {
    spawner->moveWorkReal[slot] = std::bit_cast<double>(sprite);
}

void raiseSlot(Entity* spawner, int slot) {
    // Example: with layers {0,1,2,3,4,5}, raising the slot on layer 2 moves layers 3, 4 and 5 down
    // to 2, 3 and 4 and puts the slot on 5. Distinct layers stay distinct, and a slot already on
    // top is left alone.
    const int32_t layer = slotLayer(spawner, slot);
    if (layer == kTalkTopLayer) return;
    for (int other = 0; other < kSlots; ++other)
        if (slotLayer(spawner, other) > layer) --slotLayer(spawner, other);
    slotLayer(spawner, slot) = kTalkTopLayer;
}

void advanceTalkEvent(Context& context) {
    Entity* spawner = context.spawner;
    // ap_talk_spawner compares this index with the event count every frame and removes the spawner
    // once the index is past the end.
    const uint64_t index = static_cast<uint32_t>(++talkWord(spawner, kWordEventIndex));
    context.event = &CutsceneData::currentCutsceneEvent(*context.scene, index);
    // Frame 0 marks an event entered during this frame; the spawner's per-frame increment makes
    // its first full frame 1.
    talkWord(spawner, kWordEventFrame) = 0;
}

int dispatchTalkEvent(Context& context) {
    const TalkType& type = talkTypeOf(context.event->typeCode);
    Entity* spawner = context.spawner;
    // Slot events go first and always return 1, whatever their placement.
    if (dispatchSlotEvent(context, type.kind)) return 1;
    switch (type.kind) {
        case TalkKind::kText:
            return dispatchTextEvent(context, type);
        case TalkKind::kDefocus:
            // Defocus only dims; it lights no one.
            talkDimLitSlots(spawner);
            return 1;
        case TalkKind::kEffect:
            startTalkEffect(context);
            return 1;
        case TalkKind::kSignal:
            // Only grows: each signal event adds one.
            ++talkWord(spawner, kWordSignals);
            return 1;
        case TalkKind::kNop:
            return 1;
        case TalkKind::kWaitKey:
            return talkWaitForInput(context);
        case TalkKind::kWaitActors:
            // Waits until no slot is moving, then advances but returns 0, so the next event starts
            // next frame.
            for (int slot = 0; slot < kSlots; ++slot)
                if (talkSlotMoving(spawner, slot)) return 0;
            advanceTalkEvent(context);
            return 0;
        case TalkKind::kFinish:
            // The index does not move, so this event is dispatched again every frame until the
            // creator removes the spawner.
            talkWord(spawner, kWordFinished) = 1;
            return 0;
        default:
            // An event this player does not know is passed over, so a script
            // typo cannot hold the scene (and its creator) for good.
            Log::Warning(kTalkLogSource, "unknown talk event type %llu at event %d: passed over",
                         static_cast<unsigned long long>(context.event->typeCode), talkWord(spawner, kWordEventIndex));
            return 1;
    }
}

void removeTalkSpawner(Entity* spawner) {
    // A null spawner is ignored.
    if (spawner == nullptr) return;
    // Each portrait whose handle still resolves to a particle has its flags zeroed along with the
    // spawner's.
    for (int slot = 0; slot < kSlots; ++slot)
        if (Entity* portrait = getParticlePtr(static_cast<EntityHandle>(slotPortrait(spawner, slot))))
            portrait->flags = 0;
    spawner->flags = 0;
}

}  // namespace TalkPlayer
