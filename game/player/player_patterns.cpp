/*
 * Registers the ice character's patterns with the pattern registry singleton. It builds three
 * local arrays of PatternEntry rows, for movement routines, animation routines and items, and
 * hands them over in that order. Each array ends with an E::End() row. Each other row pairs a
 * lookup name, a label (empty in most rows) and the function it names.
 */
#include "game/player/player_patterns.h"

#include <algorithm>

#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "game/player/ice_freeze.h"
#include "game/player/ice_items.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/pattern_registry.h"

void registerIceCharacterPatterns() {
    using E = PatternEntry;
    const PatternEntry movements[] = {
        E::Movement("mp_dorenaIceRocketProjectile", "", mp_dorenaIceRocketProjectile),
        E::Movement("mp_dorenaIceDecoyProjectile", "", mp_dorenaIceDecoyProjectile),
        E::End(),
    };
    // The labelled rows carry readable names; the last row is a debug look that shows the ice
    // damage.
    const PatternEntry animations[] = {
        E::Animation("ap_dorena_playerchar", "ドレナちゃん", ap_dorena_playerchar),
        E::Animation("ap_dorenaIceRocketProjectile", "", ap_dorenaIceRocketProjectile),
        E::Animation("ap_dorenaIceRocketSmokeParticle", "", ap_dorenaIceRocketSmokeParticle),
        E::Animation("ap_dorenaIceDaggerFlyoffParticle", "", ap_dorenaIceDaggerFlyoffParticle),
        E::Animation("ap_dorenaIceDaggerDisappearParticle", "", ap_dorenaIceDaggerDisappearParticle),
        E::Animation("ap_dorenaIceDecoyProjectile", "", ap_dorenaIceDecoyProjectile),
        E::Animation("ap_ice_over_projectile_particle", "ドレナちゃん敵弾凍結パーティクル", ap_ice_over_projectile_particle),
        E::Animation("ap_broken_ice_particle", "ドレナちゃん氷破壊パーティクル", ap_broken_ice_particle),
        E::Animation("ap_dorena_icedmg_debug", "デバッグ; 氷ダメージを表示", ap_dorena_icedmg_debug),
        E::End(),
    };
    // The ice character adds no item patterns, so its item table holds only the end row.
    const PatternEntry items[] = {E::End()};
    PatternRegistry& registry = PatternRegistry::GetInstance();
    registry.addMovementPatterns(movements);
    registry.addAnimationPatterns(animations);
    registry.addItemPatterns(items);
}
