#include "game/player/player_patterns.h"

// Stand-ins: the registrations register nothing and the look draws nothing yet; they still lack the characters and items.
int32_t ap_velna_playerchar(Entity*, DrawField*) { return 0; }

void registerFlowerCharacterPatterns() {}
void registerIceCharacterPatterns() {}
void registerItemPatterns() {}
