#include "game/player/player_patterns.h"

#include <algorithm>

#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"

// Stand-ins: register nothing yet; they still lack the flower and ice characters.
void registerFlowerCharacterPatterns() {}
void registerIceCharacterPatterns() {}
