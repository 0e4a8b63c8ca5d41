#include "game/hud/stage_hud.h"

void drawNowPlayingBanner(Entity*, DrawField*, double) {}
