#include "game/world/common_patterns.h"

#include "game/player/player_control.h"
#include "game/world/pattern_registry.h"

// Stand-in: registers the player's control only; still lacks the common bullet, particle and pickup tables.
void registerCommonPatterns() {
    const PatternEntry movement[] = {
        PatternEntry::Movement("mp_player", "プレイヤー操作", mp_player),
        PatternEntry::End(),
    };
    PatternRegistry::GetInstance().addMovementPatterns(movement);
}
