#pragma once
// The talk-scene player: a talk spawner walks one cut-scene event by event,
// animating up to six portraits, showing each text event in a balloon and
// waiting for the player's input. Its creator sets the scene id (the sprite
// id half of the spawner's sprite key) and watches two words: the finished
// flag and the signal counter.
#include <cstdint>

#include "engine/base/string_code.h"
#include "game/scenes/cutscene_data.h"

struct Entity;
class DrawField;

namespace TalkPlayer {

inline constexpr int kSlots = 6;
// The pacing constant: levels run 0..2N, a balloon takes N/2 frames to open.
inline constexpr int kPace = 12;
inline constexpr int kMaxLevel = 2 * kPace;
// Frames without input before the button prompts show.
inline constexpr int kIdlePromptFrames = 360;
// The scene played when the asked-for one is missing.
inline constexpr StringCode kMissingSceneId = 0xbedb49cce335fe09ull;

// The talk spawner's pattern words.
enum SpawnerWord : int {
    kWordFinished = 1,
    kWordSignals = 2,
    kWordInitialised = 3,
    kWordEventIndex = 4,
    kWordEventFrame = 5,
    kWordFirstLayer = 6,      // layers of slots 0..5: words 6..11
    kWordFirstPortrait = 12,  // portraits of slots 0..3: words 12..15
    kWordIdleFrames = 16,
};
// The talk spawner's animation words.
enum SpawnerAnimWord : int {
    kAnimFirstState = 2,     // states of slots 0..5: words 2..7
    kAnimFirstLevel = 8,     // levels of slots 0..5: words 8..13
    kAnimFirstPortrait = 14, // portraits of slots 4 and 5: words 14, 15
};

// How a slot's level moves each frame; plus kMirrored draws it mirrored.
enum SlotState : int {
    kSlotEmpty = 0,
    kSlotEntering = 1,
    kSlotLeaving = 2,
    kSlotDimming = 3,
    kSlotLit = 4,
    kSlotEnteringFast = 5,
    kSlotLeavingFast = 6,
    kMirrored = 100,
};

// The drawing parameters a running talk effect reads and may change, in the
// portrait particle's animation work area.
enum EffectReal : int {
    kFxX = 10, kFxY = 11, kFxShadowX = 12, kFxShadowY = 13, kFxAlpha = 14,
    kFxScaleX = 15, kFxScaleY = 16, kFxAngle = 17, kFxOriginX = 18, kFxOriginY = 19,
};
enum EffectWord : int { kFxPriority = 15, kFxColor = 16, kFxMirror = 17, kFxPass = 18, kFxStop = 19 };

// One frame of the player, as the dispatcher sees it.
struct Context {
    Entity* spawner = nullptr;
    const CutsceneData::Cutscene* scene = nullptr;
    const CutsceneData::CutsceneEvent* event = nullptr;
    bool showBox = false;
    int32_t advanceInput = 0;      // frames "charge" (else "ok") has been held
    int32_t fastForwardInput = 0;  // frames "item" (else "cancel") has been held
};

// Slot accessors over the spawner's words.
int32_t& slotState(Entity* spawner, int slot);
int32_t& slotLevel(Entity* spawner, int slot);
int32_t& slotLayer(Entity* spawner, int slot);
int32_t& slotPortrait(Entity* spawner, int slot);
StringCode slotSprite(const Entity* spawner, int slot);
void setSlotSprite(Entity* spawner, int slot, StringCode sprite);
// The slot on top: layer 5; those above the slot's old layer move down one.
void raiseSlot(Entity* spawner, int slot);

// Acts on the current event: 1 to go on with the next event in this frame.
int dispatchTalkEvent(Context& context);
// The next event becomes current, with its frame counter at 0.
void advanceTalkEvent(Context& context);
// The balloon and lines of one event, timed by the current event's frame.
void drawTalkBox(const CutsceneData::CutsceneEvent& event, int32_t frame, DrawField* field);

// The creator is done with the scene: the spawner and its six portraits go.
void removeTalkSpawner(Entity* spawner);

}  // namespace TalkPlayer
