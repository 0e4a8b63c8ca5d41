/*
 * Checks that registerCommonPatterns fills the singleton PatternRegistry's movement, animation and
 * item maps. Each listed key must map to an entry holding that name, its description or a null
 * description, and a non-null handler. A second test shows that a later table with the same key
 * replaces the common entry. Running registerCommonPatterns again puts the common entry back.
 */
#include "game/player/common_patterns.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/world/entities/entity_pools.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/support/world_fixture.h"

namespace {

// One expected registry entry, keyed by the same text that StrCode hashes for the lookup.
struct Row {
    const char* key;
    const char* description;  // null: registered without one
};

// Expected movement entries, compared against the registry text for text.
const std::vector<Row> kMovement = {
    {"mp_straight_movement", "まっすぐ進むふつうのたま"},
    {"mp_xy_movement", "まっすぐ進むふつうのたま(xy速度指定可)"},
    {"mp_xy_movement_auto_disappear", "まっすぐ進むふつうのたま(xy速度指定可, フィールド通り過ぎると消滅)"},
    {"mp_xy_movement_weak", "よわ弾(xy速度指定可)"},
    {"mp_weakbullet_refracted", "よわ弾_弾かれ後"},
    {"mp_smol_star_particle", "よわ弾_星パーティクル"},
    {"mp_player", "プレイヤー操作"},
    {"mp_frozen_projectile_0", "ドレナちゃん用凍結済み敵弾 - 伝播なし"},
    {"mp_frozen_projectile_1", "ドレナちゃん用凍結済み敵弾 - 上下左右伝播"},
    {"mp_frozen_projectile_2", "ドレナちゃん用凍結済み敵弾 - 上下左右＋ナナメ伝播"},
    {"mp_frozen_projectile_pre_detonation", "ドレナちゃん用凍結済み敵弾_爆破前"},
    {"mp_thawing_bullet", "春弾用"},
    {"mp_freeze_detonator", "ドレナちゃん用こおりばくはつ君"},
    {"mp_bullet_bounceoff", "ななめ移動: 壁で反射"},
    {"mp_attackBox", "nフレームだけ発生する攻撃判定/グレイズ不能"},
    {"mp_player_dorena_pre", "プレイヤー操作/preturn/ドレナちゃん用"},
};

// The initializer rows are the ones registered with no description.
const std::vector<Row> kAnimation = {
    {"ap_generic_character", "ふつうのキャラクタ"},
    {"ap_generic_bullet_straight", "まっすぐ進む系のふつうのたま"},
    {"ap_generic_bullet_piercing", "ふつうの貫通弾"},
    {"ap_smallitem", "ちびあいてむ"},
    {"ap_generic_item", "あいてむ"},
    {"ap_weakbullet_refracted", "よわ弾"},
    {"ap_smol_star_particle", "よわ弾_星パーティクル"},
    {"ap_velna_attack_particle", "べるにゃこうげき"},
    {"ap_bixie_attack_particle", "びくしーちゃこうげき"},
    {"ap_dorena_attack_particle", "どれなちゃこうげき"},
    {"ap_dorena_dagger_particle", "どれなちゃアイスダガー"},
    {"ap_bullet_graze_particle", "グレイズパーティクル"},
    {"ap_charge_particle", "チャージパーティクル"},
    {"ap_bixie_leafy_particle", "びくしーちゃパーティクル"},
    {"ap_velna_attack_hit_particle", "べるにゃこうげきパーティクル"},
    {"ap_bixie_attack_hit_particle", "びくしーちゃこうげきパーティクル"},
    {"ap_itemget_particle", "アイテムゲットパーティクル"},
    {"ap_move_noob_particle", "雑魚ムーブ"},
    {"ap_flower_powerup_describe_particle", "パワーアップ説明"},
    {"ap_dorena_powerup_describe_particle", "パワーアップ説明"},
    {"ap_itemuse_particle", "アイテム使用パーティクル"},
    {"ap_itemready_particle", "アイテム準備OKパーティクル"},
    {"ap_character_attention_particle", "ちゅうもーく！"},
    {"ap_free_position_fadeout_particle", "xy自由指定汎用パーティクル"},
    {"ap_generic_bullet_straight_initializer_bsize100", nullptr},
    {"ap_generic_bullet_straight_initializer_bsize125", nullptr},
    {"ap_generic_bullet_straight_initializer_bsize133", nullptr},
    {"ap_generic_bullet_straight_initializer_bsize150", nullptr},
    {"ap_generic_bullet_straight_initializer_bsize166", nullptr},
    {"ap_generic_bullet_straight_initializer_bsize175", nullptr},
    {"ap_generic_bullet_straight_initializer_bsize200", nullptr},
    {"ap_dmg_number_particle", "ダメージすうじ"},
};

const std::vector<Row> kItem = {
    {"pu_poweritem", "[P]"},
    {"pu_grazeitem", "[G]"},
    {"pu_heartitem", "ぷちハート"},
    {"pu_pact_feeder", "[点] (けいやくしょ)"},
    {"pu_uniqueitem", "ユニークアイテム"},
    {"pu_uniqueitem_1", "ユニークアイテム: 二者択一(１つめ)"},
    {"pu_uniqueitem_2", "ユニークアイテム: 二者択一(２つめ)"},
    {"pu_uniqueitem_3", "ユニークアイテム: 二者択一(3)"},
    {"pu_uniqueitem_4", "ユニークアイテム: 二者択一(4)"},
    {"pu_uniqueitem_5", "ユニークアイテム: 二者択一(5)"},
    {"pu_uniqueitem_6", "ユニークアイテム: 二者択一(6)"},
    {"pu_uniqueitem_7", "ユニークアイテム: 二者択一(7)"},
};

using CommonPatternsTest = WorldFixture;

// Fails the current row at once if its key is missing, so the checks that follow never dereference
// the end iterator.
void ExpectRows(const PatternRegistry::Map& map, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        const auto it = map.find(StrCode(row.key));
        ASSERT_NE(it, map.end());
        // The stored name must equal the key text, so the entry's name and its hash key agree.
        EXPECT_STREQ(it->second.name, row.key);
        if (row.description) {
            EXPECT_STREQ(it->second.description, row.description);
        } else {
            EXPECT_EQ(it->second.description, nullptr);
        }
        EXPECT_NE(it->second.handler, nullptr);
    }
}

// The registry is a singleton, so entries from earlier tests may still be present; the test checks
// only that these rows exist and do not leak across maps.
TEST_F(CommonPatternsTest, RegistersEveryRowInItsMap) {
    registerCommonPatterns();
    const PatternRegistry& registry = PatternRegistry::GetInstance();
    ExpectRows(registry.movementMap(), kMovement);
    ExpectRows(registry.animationMap(), kAnimation);
    ExpectRows(registry.itemMap(), kItem);
    // No row strays into another map.
    for (const Row& row : kMovement) EXPECT_EQ(registry.animationMap().count(StrCode(row.key)), 0u) << row.key;
    for (const Row& row : kAnimation) EXPECT_EQ(registry.movementMap().count(StrCode(row.key)), 0u) << row.key;
}

int32_t replacement(Entity* e) {
    e->x = 1234;
    return 77;
}

// Replacement works by key: the later movement table overwrites both the handler and the
// description of mp_bullet_bounceoff.
TEST_F(CommonPatternsTest, ALaterTableWithTheSameKeyReplacesTheCommonRow) {
    registerCommonPatterns();
    PatternRegistry& registry = PatternRegistry::GetInstance();
    const PatternEntry later[] = {
        PatternEntry::Movement("mp_bullet_bounceoff", "later", replacement),
        PatternEntry::End(),
    };
    // The table ends with PatternEntry::End(), which the add call relies on to stop.
    registry.addMovementPatterns(later);
    Entity* e = createProjectile();
    EXPECT_EQ(registry.callMovement(e, StrCode("mp_bullet_bounceoff")), 77);
    EXPECT_EQ(e->x, 1234);
    EXPECT_STREQ(registry.movementMap().at(StrCode("mp_bullet_bounceoff")).description, "later");

    // Registering the common table again puts the common row back.
    registerCommonPatterns();
    // The projectile is reset to the origin, so the common bounce-off handler's step to (-1, -1)
    // can be seen.
    e->x = 0;
    e->y = 0;
    registry.callMovement(e, StrCode("mp_bullet_bounceoff"));
    EXPECT_EQ(e->x, -1);
    EXPECT_EQ(e->y, -1);
}

}  // namespace
