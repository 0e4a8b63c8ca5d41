#include "game/world/common_patterns.h"

// Stand-in: registers nothing yet; still lacks the common bullet, particle and pickup tables.
void registerCommonPatterns() {}
