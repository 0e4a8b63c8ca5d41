/*
 * Registers the shared movement, animation and item patterns with the PatternRegistry singleton.
 * registerCommonPatterns lists each pattern as a PatternEntry holding a key string, a description
 * and the function that runs it. The entries sit in three local tables, one per kind, built with
 * the matching PatternEntry factory functions, and each table goes to its own add call. The keys
 * are the names other code uses to reach these patterns; attack_resolution.cpp, for one, passes
 * several of the ap_ keys listed here to createParticle.
 */
#include "game/player/common_patterns.h"

#include "game/player/ice_character.h"
#include "game/player/pickups.h"
#include "game/player/player_control.h"
#include "game/world/looks/bullet_looks.h"
#include "game/world/looks/bullet_movements.h"
#include "game/world/looks/particle_looks.h"
#include "game/world/looks/pattern_registry.h"

// Each table closes with E::End(), so new entries belong before it. Keys are the exact strings
// other code names the patterns by. Renaming a key here without changing those callers would leave
// them naming a key that these tables no longer hold.
void registerCommonPatterns() {
    using E = PatternEntry;
    // The four mp_frozen_projectile keys all register the same frozenProjectileTurn, so those
    // entries differ only in key and description. Every other movement key here has its own
    // function.
    const PatternEntry movement[] = {
        E::Movement("mp_straight_movement", "まっすぐ進むふつうのたま", mp_straight_movement),
        E::Movement("mp_xy_movement", "まっすぐ進むふつうのたま(xy速度指定可)", mp_xy_movement),
        E::Movement("mp_xy_movement_auto_disappear",
                    "まっすぐ進むふつうのたま(xy速度指定可, フィールド通り過ぎると消滅)",
                    mp_xy_movement_auto_disappear),
        E::Movement("mp_xy_movement_weak", "よわ弾(xy速度指定可)", mp_xy_movement_weak),
        E::Movement("mp_weakbullet_refracted", "よわ弾_弾かれ後", mp_weakbullet_refracted),
        E::Movement("mp_smol_star_particle", "よわ弾_星パーティクル", mp_smol_star_particle),
        E::Movement("mp_player", "プレイヤー操作", mp_player),
        E::Movement("mp_frozen_projectile_0", "ドレナちゃん用凍結済み敵弾 - 伝播なし", frozenProjectileTurn),
        E::Movement("mp_frozen_projectile_1", "ドレナちゃん用凍結済み敵弾 - 上下左右伝播", frozenProjectileTurn),
        E::Movement("mp_frozen_projectile_2", "ドレナちゃん用凍結済み敵弾 - 上下左右＋ナナメ伝播",
                    frozenProjectileTurn),
        E::Movement("mp_frozen_projectile_pre_detonation", "ドレナちゃん用凍結済み敵弾_爆破前",
                    frozenProjectileTurn),
        E::Movement("mp_thawing_bullet", "春弾用", mp_thawing_bullet),
        E::Movement("mp_freeze_detonator", "ドレナちゃん用こおりばくはつ君", mp_freeze_detonator),
        E::Movement("mp_bullet_bounceoff", "ななめ移動: 壁で反射", mp_bullet_bounceoff),
        E::Movement("mp_attackBox", "nフレームだけ発生する攻撃判定/グレイズ不能", mp_attackBox),
        E::Movement("mp_player_dorena_pre", "プレイヤー操作/preturn/ドレナちゃん用", mp_player_dorena_pre),
        E::End(),
    };
    // The bsize initializer entries register with a null description, unlike every other animation
    // entry in this table. The entries above them include the hit, slash and leaf particle keys
    // that resolveAttack creates for the first, flower and other characters.
    const PatternEntry animation[] = {
        E::Animation("ap_generic_character", "ふつうのキャラクタ", ap_generic_character),
        E::Animation("ap_generic_bullet_straight", "まっすぐ進む系のふつうのたま", ap_generic_bullet_straight),
        E::Animation("ap_generic_bullet_piercing", "ふつうの貫通弾", ap_generic_bullet_piercing),
        E::Animation("ap_smallitem", "ちびあいてむ", ap_smallitem),
        E::Animation("ap_generic_item", "あいてむ", ap_generic_item),
        E::Animation("ap_weakbullet_refracted", "よわ弾", ap_weakbullet_refracted),
        E::Animation("ap_smol_star_particle", "よわ弾_星パーティクル", ap_smol_star_particle),
        E::Animation("ap_velna_attack_particle", "べるにゃこうげき", ap_velna_attack_particle),
        E::Animation("ap_bixie_attack_particle", "びくしーちゃこうげき", ap_bixie_attack_particle),
        E::Animation("ap_dorena_attack_particle", "どれなちゃこうげき", ap_dorena_attack_particle),
        E::Animation("ap_dorena_dagger_particle", "どれなちゃアイスダガー", ap_dorena_dagger_particle),
        E::Animation("ap_bullet_graze_particle", "グレイズパーティクル", ap_bullet_graze_particle),
        E::Animation("ap_charge_particle", "チャージパーティクル", ap_charge_particle),
        E::Animation("ap_bixie_leafy_particle", "びくしーちゃパーティクル", ap_bixie_leafy_particle),
        E::Animation("ap_velna_attack_hit_particle", "べるにゃこうげきパーティクル", ap_velna_attack_hit_particle),
        E::Animation("ap_bixie_attack_hit_particle", "びくしーちゃこうげきパーティクル", ap_bixie_attack_hit_particle),
        E::Animation("ap_itemget_particle", "アイテムゲットパーティクル", ap_itemget_particle),
        E::Animation("ap_move_noob_particle", "雑魚ムーブ", ap_move_noob_particle),
        E::Animation("ap_flower_powerup_describe_particle", "パワーアップ説明", ap_flower_powerup_describe_particle),
        E::Animation("ap_dorena_powerup_describe_particle", "パワーアップ説明", ap_dorena_powerup_describe_particle),
        E::Animation("ap_itemuse_particle", "アイテム使用パーティクル", ap_itemuse_particle),
        E::Animation("ap_itemready_particle", "アイテム準備OKパーティクル", ap_itemready_particle),
        E::Animation("ap_character_attention_particle", "ちゅうもーく！", ap_character_attention_particle),
        E::Animation("ap_free_position_fadeout_particle", "xy自由指定汎用パーティクル",
                     ap_free_position_fadeout_particle),
        E::Animation("ap_generic_bullet_straight_initializer_bsize100", nullptr,
                     ap_generic_bullet_straight_initializer_bsize100),
        E::Animation("ap_generic_bullet_straight_initializer_bsize125", nullptr,
                     ap_generic_bullet_straight_initializer_bsize125),
        E::Animation("ap_generic_bullet_straight_initializer_bsize133", nullptr,
                     ap_generic_bullet_straight_initializer_bsize133),
        E::Animation("ap_generic_bullet_straight_initializer_bsize150", nullptr,
                     ap_generic_bullet_straight_initializer_bsize150),
        E::Animation("ap_generic_bullet_straight_initializer_bsize166", nullptr,
                     ap_generic_bullet_straight_initializer_bsize166),
        E::Animation("ap_generic_bullet_straight_initializer_bsize175", nullptr,
                     ap_generic_bullet_straight_initializer_bsize175),
        E::Animation("ap_generic_bullet_straight_initializer_bsize200", nullptr,
                     ap_generic_bullet_straight_initializer_bsize200),
        E::Animation("ap_dmg_number_particle", "ダメージすうじ", ap_dmg_number_particle),
        E::End(),
    };
    // The descriptions here are short labels such as [P] and [G]. pu_uniqueitem and
    // pu_uniqueitem_1 through pu_uniqueitem_7 each register a function of their own.
    const PatternEntry item[] = {
        E::Item("pu_poweritem", "[P]", pu_poweritem),
        E::Item("pu_grazeitem", "[G]", pu_grazeitem),
        E::Item("pu_heartitem", "ぷちハート", pu_heartitem),
        E::Item("pu_pact_feeder", "[点] (けいやくしょ)", pu_pact_feeder),
        E::Item("pu_uniqueitem", "ユニークアイテム", pu_uniqueitem),
        E::Item("pu_uniqueitem_1", "ユニークアイテム: 二者択一(１つめ)", pu_uniqueitem_1),
        E::Item("pu_uniqueitem_2", "ユニークアイテム: 二者択一(２つめ)", pu_uniqueitem_2),
        E::Item("pu_uniqueitem_3", "ユニークアイテム: 二者択一(3)", pu_uniqueitem_3),
        E::Item("pu_uniqueitem_4", "ユニークアイテム: 二者択一(4)", pu_uniqueitem_4),
        E::Item("pu_uniqueitem_5", "ユニークアイテム: 二者択一(5)", pu_uniqueitem_5),
        E::Item("pu_uniqueitem_6", "ユニークアイテム: 二者択一(6)", pu_uniqueitem_6),
        E::Item("pu_uniqueitem_7", "ユニークアイテム: 二者択一(7)", pu_uniqueitem_7),
        E::End(),
    };
    // Each table goes only to the add call for its kind, so an entry placed in the wrong table
    // would be registered as the wrong kind of pattern.
    PatternRegistry& registry = PatternRegistry::GetInstance();
    registry.addMovementPatterns(movement);
    registry.addAnimationPatterns(animation);
    registry.addItemPatterns(item);
}
