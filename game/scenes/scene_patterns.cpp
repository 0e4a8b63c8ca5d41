#include "game/scenes/scene_patterns.h"

#include "game/stages/stage_table.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"

namespace {

// The stand-in scene's cue and end, in drawn frames.
constexpr int kTalkCueFrame = 30;
constexpr int kTalkEndFrame = 60;
// The talk spawner's words read by the stage scripts, and its frame counter.
constexpr int kTalkWordEnded = 1;
constexpr int kTalkWordCue = 2;
constexpr int kTalkFrameSlot = 0;

}  // namespace

// Stand-in: no scene is shown; its cue comes after 30 drawn frames and its end after 60. Still lacks
// the talk scenes.
int32_t ap_talk_spawner(Entity* entity, DrawField*) {
    const int frame = ++entity->animWork[kTalkFrameSlot];
    if (frame >= kTalkCueFrame) entity->moveWork[kTalkWordCue] = 1;
    if (frame >= kTalkEndFrame) entity->moveWork[kTalkWordEnded] = 1;
    return 0;
}

// Stand-ins: do nothing and draw nothing yet; they still lack the talk scenes and the staff roll.
int32_t ap_talksfx_UOOOOOOO(Entity*, DrawField*) { return 0; }
int32_t ap_talksfx_shake_single(Entity*, DrawField*) { return 0; }
int32_t mp_staffroll_chars(Entity*) { return 0; }
int32_t ap_staffroll_chars(Entity*, DrawField*) { return 0; }

int32_t mp_spawner_STAFFROLL_STAGE(Entity*) {
    const GameControl& g = GameControl::GetInstance();
    clearObjectsOutsideColumns(g.keptColumnMin, g.keptColumnMax);
    return 0;
}
int32_t ap_spawner_STAFFROLL_STAGE(Entity*, DrawField*) { return 0; }
