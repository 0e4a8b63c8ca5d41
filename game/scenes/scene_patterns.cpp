#include "game/scenes/scene_patterns.h"

// Stand-ins: do nothing and draw nothing yet; they still lack the talk scenes and the staff roll.
int32_t ap_talk_spawner(Entity*, DrawField*) { return 0; }
int32_t ap_talksfx_UOOOOOOO(Entity*, DrawField*) { return 0; }
int32_t ap_talksfx_shake_single(Entity*, DrawField*) { return 0; }
int32_t mp_staffroll_chars(Entity*) { return 0; }
int32_t ap_staffroll_chars(Entity*, DrawField*) { return 0; }
