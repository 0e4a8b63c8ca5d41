#include "game/player/player_patterns.h"

#include <algorithm>

#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"

// Stand-in: registers nothing yet; it still lacks the ice character.
void registerIceCharacterPatterns() {}
