/*
 * Registers pattern functions with the PatternRegistry singleton under string keys, one function
 * per group: the stage spawners, then each stage's enemies. Each function builds a movement array
 * and an animation array of PatternEntry, each closed by PatternEntry::End(), and passes them to
 * addMovementPatterns and then addAnimationPatterns. Every entry pairs a key with a display label
 * and a function. In several entries the key names a different function from the one it is bound
 * to, so one behaviour serves several keys. Once an entry is registered, the scripts' StrCode keys
 * can resolve to it.
 */
#include "game/stages/stage_patterns.h"

#include "game/scenes/scene_patterns.h"
#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/stages/scenario1/sc1_stage1_script.h"
#include "game/stages/scenario1/sc1_stage2_enemies.h"
#include "game/stages/scenario1/sc1_stage2_script.h"
#include "game/stages/scenario1/sc1_stage3_enemies.h"
#include "game/stages/scenario1/sc1_stage3_script.h"
#include "game/stages/scenario1/sc1_stage4_enemies.h"
#include "game/stages/scenario1/sc1_stage4_script.h"
#include "game/stages/scenario2/sc2_stage1_enemies.h"
#include "game/stages/scenario2/sc2_stage1_script.h"
#include "game/stages/scenario2/sc2_stage2_enemies.h"
#include "game/stages/scenario2/sc2_stage2_script.h"
#include "game/stages/scenario2/sc2_stage3_enemies.h"
#include "game/stages/scenario2/sc2_stage3_looks.h"
#include "game/stages/scenario2/sc2_stage3_midboss.h"
#include "game/stages/scenario2/sc2_stage3_rabbits.h"
#include "game/stages/scenario2/sc2_stage3_script.h"
#include "game/stages/scenario2/sc2_stage4_enemies.h"
#include "game/stages/scenario2/sc2_stage4_script.h"
#include "game/world/looks/pattern_registry.h"

// The stage scripts not yet written are left out of the tables: their
// sections run their song and turn limit without a script.
void registerSpawnerPatterns() {
    // Nine spawner movement entries: eight stages plus the staff roll. Each key's "mp_" text
    // matches its function name exactly.
    const PatternEntry movement[] = {
        PatternEntry::Movement("mp_spawner_sc1_stage1", "シナリオ1-ステージ1 spawner", mp_spawner_sc1_stage1),
        PatternEntry::Movement("mp_spawner_sc1_stage2", "シナリオ1-ステージ2 spawner", mp_spawner_sc1_stage2),
        PatternEntry::Movement("mp_spawner_sc1_stage3", "シナリオ1-ステージ3 spawner", mp_spawner_sc1_stage3),
        PatternEntry::Movement("mp_spawner_sc1_stage4", "シナリオ1-ステージ4 spawner", mp_spawner_sc1_stage4),
        PatternEntry::Movement("mp_spawner_sc2_stage1", "シナリオ2-ステージ1 spawner", mp_spawner_sc2_stage1),
        PatternEntry::Movement("mp_spawner_sc2_stage2", "シナリオ2-ステージ2 spawner", mp_spawner_sc2_stage2),
        PatternEntry::Movement("mp_spawner_sc2_stage3", "シナリオ2-ステージ3 spawner", mp_spawner_sc2_stage3),
        PatternEntry::Movement("mp_spawner_sc2_stage4", "シナリオ2-ステージ4 spawner", mp_spawner_sc2_stage4),
        PatternEntry::Movement("mp_spawner_STAFFROLL_STAGE", "スタッフロール spawner", mp_spawner_STAFFROLL_STAGE),
        PatternEntry::End(),
    };
    // The matching nine animation entries use the same stage names with the "ap_" prefix. Some
    // labels here omit the scenario that the movement labels include.
    const PatternEntry animation[] = {
        PatternEntry::Animation("ap_spawner_sc1_stage1", "ステージ1 spawner", ap_spawner_sc1_stage1),
        PatternEntry::Animation("ap_spawner_sc1_stage2", "ステージ2 spawner", ap_spawner_sc1_stage2),
        PatternEntry::Animation("ap_spawner_sc1_stage3", "ステージ3 spawner", ap_spawner_sc1_stage3),
        PatternEntry::Animation("ap_spawner_sc1_stage4", "ステージ4 spawner", ap_spawner_sc1_stage4),
        PatternEntry::Animation("ap_spawner_sc2_stage1", "シナリオ2-ステージ1 spawner", ap_spawner_sc2_stage1),
        PatternEntry::Animation("ap_spawner_sc2_stage2", "シナリオ2-ステージ2 spawner", ap_spawner_sc2_stage2),
        PatternEntry::Animation("ap_spawner_sc2_stage3", "シナリオ2-ステージ3 spawner", ap_spawner_sc2_stage3),
        PatternEntry::Animation("ap_spawner_sc2_stage4", "シナリオ2-ステージ4 spawner", ap_spawner_sc2_stage4),
        PatternEntry::Animation("ap_spawner_STAFFROLL_STAGE", "スタッフロール spawner", ap_spawner_STAFFROLL_STAGE),
        PatternEntry::End(),
    };
    // Movement patterns are added before animation patterns, and every registration function below
    // follows the same order.
    PatternRegistry& registry = PatternRegistry::GetInstance();
    registry.addMovementPatterns(movement);
    registry.addAnimationPatterns(animation);
}

void registerSc1Stage1EnemyPatterns() {
    // Six fairy movements numbered 00 to 05, plus one item carrier; each key is bound to the
    // function of the same name.
    const PatternEntry movement[] = {
        PatternEntry::Movement("mp_zakofairy_s1_00", "ざこようせい00", mp_zakofairy_s1_00),
        PatternEntry::Movement("mp_zakofairy_s1_01", "ざこようせい01", mp_zakofairy_s1_01),
        PatternEntry::Movement("mp_zakofairy_s1_02", "ざこようせい02", mp_zakofairy_s1_02),
        PatternEntry::Movement("mp_zakofairy_s1_03", "ざこようせい03", mp_zakofairy_s1_03),
        PatternEntry::Movement("mp_zakofairy_s1_04", "ざこようせい04", mp_zakofairy_s1_04),
        PatternEntry::Movement("mp_zakofairy_s1_05", "ざこようせい05", mp_zakofairy_s1_05),
        PatternEntry::Movement("mp_itemCarrier01", "アイテムキャリアー01", mp_itemCarrier01),
        PatternEntry::End(),
    };
    // Three animations, including a right-facing fairy variant and an item-carrier fairy.
    const PatternEntry animation[] = {
        PatternEntry::Animation("ap_zakofairy", "ざこようせい", ap_zakofairy),
        PatternEntry::Animation("ap_zakofairy_R", "ざこようせい(右向き)", ap_zakofairy_R),
        PatternEntry::Animation("ap_fairy_itemCarrier", "ざこようせいアイテムキャリアー", ap_fairy_itemCarrier),
        PatternEntry::End(),
    };
    PatternRegistry& registry = PatternRegistry::GetInstance();
    registry.addMovementPatterns(movement);
    registry.addAnimationPatterns(animation);
}

void registerSc1Stage2EnemyPatterns() {
    // mp_fairy_s2_02 is bound to stage 1's mp_zakofairy_s1_02, so this stage reuses that movement
    // under its own key. The two item carriers are separate functions.
    const PatternEntry movement[] = {
        PatternEntry::Movement("mp_fairy_s2_01", "ザコようせい01", mp_fairy_s2_01),
        PatternEntry::Movement("mp_fairy_s2_02", "ザコようせい02", mp_zakofairy_s1_02),
        PatternEntry::Movement("mp_fairy_s2_03", "ザコようせい03", mp_fairy_s2_03),
        PatternEntry::Movement("mp_fairy_s2_04", "ザコようせい04", mp_fairy_s2_04),
        PatternEntry::Movement("mp_fairy_s2_05", "ザコようせい05", mp_fairy_s2_05),
        PatternEntry::Movement("mp_charger_s2_01", "とっしんけだま01", mp_charger_s2_01),
        PatternEntry::Movement("mp_charger_s2_02", "とっしんけだま02", mp_charger_s2_02),
        PatternEntry::Movement("mp_rabbit_s2_01", "うさぎさん01", mp_rabbit_s2_01),
        PatternEntry::Movement("mp_rabbit_s2_02", "うさぎさん02", mp_rabbit_s2_02),
        PatternEntry::Movement("mp_rabbit_s2_03", "うさぎさん03", mp_rabbit_s2_03),
        PatternEntry::Movement("mp_itemCarrier02", "アイテムキャリアー02", mp_itemCarrier02),
        PatternEntry::Movement("mp_itemCarrier03", "アイテムキャリアー03", mp_itemCarrier03),
        PatternEntry::End(),
    };
    // Only two animations are registered here, for the charger and the rabbit.
    const PatternEntry animation[] = {
        PatternEntry::Animation("ap_charger", "とっしんけだま", ap_charger),
        PatternEntry::Animation("ap_rabbit", "うさぎさん", ap_rabbit),
        PatternEntry::End(),
    };
    PatternRegistry& registry = PatternRegistry::GetInstance();
    registry.addMovementPatterns(movement);
    registry.addAnimationPatterns(animation);
}

void registerSc1Stage3EnemyPatterns() {
    // mp_itemCarrier05 and mp_itemCarrier06 are both bound to mp_itemCarrier04, so three keys run
    // one function.
    const PatternEntry movement[] = {
        PatternEntry::Movement("mp_magirabbit_s3_01", "マジカルうさぎさん01", mp_magirabbit_s3_01),
        PatternEntry::Movement("mp_magirabbit_s3_02", "マジカルうさぎさん02", mp_magirabbit_s3_02),
        PatternEntry::Movement("mp_fairy_s3_01", "ザコようせい01", mp_fairy_s3_01),
        PatternEntry::Movement("mp_fairy_s3_02", "ザコようせい02", mp_fairy_s3_02),
        PatternEntry::Movement("mp_fairy_s3_03", "ザコようせい03", mp_fairy_s3_03),
        PatternEntry::Movement("mp_ghost_s3_01", "ゆうれいさん01", mp_ghost_s3_01),
        PatternEntry::Movement("mp_dance_rabbit_s3_01", "おどるうさぎさん01", mp_dance_rabbit_s3_01),
        PatternEntry::Movement("mp_dance_rabbit_s3_02", "おどるうさぎさん02", mp_dance_rabbit_s3_02),
        PatternEntry::Movement("mp_dance_rabbit_s3_03", "おどるうさぎさん03", mp_dance_rabbit_s3_03),
        PatternEntry::Movement("mp_itemCarrier04", "アイテムキャリアー04", mp_itemCarrier04),
        PatternEntry::Movement("mp_itemCarrier05", "アイテムキャリアー05", mp_itemCarrier04),
        PatternEntry::Movement("mp_itemCarrier06", "アイテムキャリアー06", mp_itemCarrier04),
        PatternEntry::End(),
    };
    // Besides the two enemy animations, this adds two bullet animations under their own keys.
    const PatternEntry animation[] = {
        PatternEntry::Animation("ap_magirabbit", "マジカルうさぎさん", ap_magirabbit),
        PatternEntry::Animation("ap_ghost", "ゆうれいさん", ap_ghost),
        PatternEntry::Animation("ap_starBullet_spawn", "突然現れる系星弾", ap_starBullet_spawn),
        PatternEntry::Animation("ap_ghastly_bullet", "ゆうれいさんのたま", ap_ghastly_bullet),
        PatternEntry::End(),
    };
    PatternRegistry& registry = PatternRegistry::GetInstance();
    registry.addMovementPatterns(movement);
    registry.addAnimationPatterns(animation);
}

void registerSc1Stage4EnemyPatterns() {
    // mp_fairy_s4_04 is bound to stage 1's mp_zakofairy_s1_01. mp_fairy_s4_02_noFollow is a
    // separate function from mp_fairy_s4_02.
    const PatternEntry movement[] = {
        PatternEntry::Movement("mp_ball_s4_01", "オンミョウだま01", mp_ball_s4_01),
        PatternEntry::Movement("mp_ball_s4_02", "オンミョウだま02", mp_ball_s4_02),
        PatternEntry::Movement("mp_ball_s4_03", "オンミョウだま03", mp_ball_s4_03),
        PatternEntry::Movement("mp_fairy_s4_01", "ザコようせい01", mp_fairy_s4_01),
        PatternEntry::Movement("mp_fairy_s4_02", "ザコようせい02", mp_fairy_s4_02),
        PatternEntry::Movement("mp_fairy_s4_02_noFollow", "ザコようせい02'", mp_fairy_s4_02_noFollow),
        PatternEntry::Movement("mp_fairy_s4_03", "ザコようせい03", mp_fairy_s4_03),
        PatternEntry::Movement("mp_fairy_s4_04", "ザコようせい04", mp_zakofairy_s1_01),
        PatternEntry::Movement("mp_itemCarrier09", "アイテムキャリアー09", mp_itemCarrier09),
        PatternEntry::End(),
    };
    // Five animations. The direction-telegraph bullet entry spans two lines but is a single entry.
    const PatternEntry animation[] = {
        PatternEntry::Animation("ap_onmyoBall", "オンミョウだま", ap_onmyoBall),
        PatternEntry::Animation("ap_VERY_SPEEDY_zakofairy", "超速いザコようせい", ap_VERY_SPEEDY_zakofairy),
        PatternEntry::Animation("ap_ofudaBullet_speedy", "御札弾", ap_ofudaBullet_speedy),
        PatternEntry::Animation("ap_ofudaBullet_telegraph_direction", "御札弾/進行方向予告つき",
                                ap_ofudaBullet_telegraph_direction),
        PatternEntry::Animation("ap_trail", "軌跡", ap_trail),
        PatternEntry::End(),
    };
    PatternRegistry& registry = PatternRegistry::GetInstance();
    registry.addMovementPatterns(movement);
    registry.addAnimationPatterns(animation);
}

void registerSc2Stage1EnemyPatterns() {
    // mp_zakofairy_sc2st1_04 and _05 both run mp_zakofairy_sc2st1_01. The guard ball has its own
    // key and function, distinct from the two numbered balls.
    const PatternEntry movement[] = {
        PatternEntry::Movement("mp_zakofairy_sc2st1_00", "ざこようせい00", mp_zakofairy_sc2st1_00),
        PatternEntry::Movement("mp_zakofairy_sc2st1_01", "ざこようせい01", mp_zakofairy_sc2st1_01),
        PatternEntry::Movement("mp_zakofairy_sc2st1_02", "ざこようせい02", mp_zakofairy_sc2st1_02),
        PatternEntry::Movement("mp_zakofairy_sc2st1_03", "ざこようせい03", mp_zakofairy_sc2st1_03),
        PatternEntry::Movement("mp_zakofairy_sc2st1_04", "ざこようせい04", mp_zakofairy_sc2st1_01),
        PatternEntry::Movement("mp_zakofairy_sc2st1_05", "ざこようせい05", mp_zakofairy_sc2st1_01),
        PatternEntry::Movement("mp_rabbit_sc2st1_01", "うさぎさん01", mp_rabbit_sc2st1_01),
        PatternEntry::Movement("mp_rabbit_sc2st1_02", "うさぎさん02", mp_rabbit_sc2st1_02),
        PatternEntry::Movement("mp_ball_sc2st1_01", "オンミョウだま01", mp_ball_sc2st1_01),
        PatternEntry::Movement("mp_ball_sc2st1_02", "オンミョウだま02", mp_ball_sc2st1_02),
        PatternEntry::Movement("mp_zakofairy_sc2st1_unique1", "ユニークザコようせい01", mp_zakofairy_sc2st1_unique1),
        PatternEntry::Movement("mp_ball_sc2st1_unique1_guarder", "ユニークザコ護衛オンミョウだま",
                               mp_ball_sc2st1_unique1_guarder),
        PatternEntry::Movement("mp_zakofairy_sc2st1_unique2", "ユニークザコようせい02", mp_zakofairy_sc2st1_unique2),
        PatternEntry::End(),
    };
    // This stage's only animation is the one shared by its unique fairies.
    const PatternEntry animation[] = {
        PatternEntry::Animation("ap_fairy_uniques", "ユニークようせい", ap_fairy_uniques),
        PatternEntry::End(),
    };
    PatternRegistry& registry = PatternRegistry::GetInstance();
    registry.addMovementPatterns(movement);
    registry.addAnimationPatterns(animation);
}

void registerSc2Stage2EnemyPatterns() {
    // Eight movement entries, each bound to the function of the same name.
    const PatternEntry movement[] = {
        PatternEntry::Movement("mp_rabbit_sc2st2_01", "うさぎさん01", mp_rabbit_sc2st2_01),
        PatternEntry::Movement("mp_fairy_sc2st2_01", "ザコようせい01", mp_fairy_sc2st2_01),
        PatternEntry::Movement("mp_fairy_sc2st2_02", "ザコようせい02", mp_fairy_sc2st2_02),
        PatternEntry::Movement("mp_ghost_sc2st2_01", "おばけ01", mp_ghost_sc2st2_01),
        PatternEntry::Movement("mp_charger_sc2st2_01", "とっしんけだま01", mp_charger_sc2st2_01),
        PatternEntry::Movement("mp_zakofairy_sc2st2_unique1", "ユニークようせい01", mp_zakofairy_sc2st2_unique1),
        PatternEntry::Movement("mp_zakofairy_sc2st2_unique2", "ユニークようせい02", mp_zakofairy_sc2st2_unique2),
        PatternEntry::Movement("mp_wolfie_sc2st2_01", "おおかみさん01", mp_wolfie_sc2st2_01),
        PatternEntry::End(),
    };
    // This stage's only animation is for the wolf.
    const PatternEntry animation[] = {
        PatternEntry::Animation("ap_wolfie_backstab", "おおかみさん", ap_wolfie_backstab),
        PatternEntry::End(),
    };
    PatternRegistry& registry = PatternRegistry::GetInstance();
    registry.addMovementPatterns(movement);
    registry.addAnimationPatterns(animation);
}

void registerSc2Stage3EnemyPatterns() {
    // Twelve movements, including the midboss. mp_bombfairy_sc2st3 and mp_enemybomb share one
    // label but have different keys and functions.
    const PatternEntry movement[] = {
        PatternEntry::Movement("mp_p_rabbit_sc2st3_01", "茶うさぎさん", mp_p_rabbit_sc2st3_01),
        PatternEntry::Movement("mp_fairy_sc2st3_01", "ザコようせい01", mp_fairy_sc2st3_01),
        PatternEntry::Movement("mp_fairy_sc2st3_02", "ザコようせい02", mp_fairy_sc2st3_02),
        PatternEntry::Movement("mp_ball_sc2st3_fairy_atk_bit", "ザコようせい02 - 攻撃ビット",
                               mp_ball_sc2st3_fairy_atk_bit),
        PatternEntry::Movement("mp_fairy_sc2st3_03", "ザコようせい03", mp_fairy_sc2st3_03),
        PatternEntry::Movement("mp_bombfairy_sc2st3", "ボムようせい", mp_bombfairy_sc2st3),
        PatternEntry::Movement("mp_enemybomb", "ボムようせい", mp_enemybomb),
        PatternEntry::Movement("mp_dj_rabbit_sc2st3_01", "DJうさぎさん", mp_dj_rabbit_sc2st3_01),
        PatternEntry::Movement("mp_zakofairy_sc2st3_unique1", "ユニークようせい01", mp_zakofairy_sc2st3_unique1),
        PatternEntry::Movement("mp_ball_sc2st3_dj_fan_1", "オンミョウだま/DJファン", mp_ball_sc2st3_dj_fan_1),
        PatternEntry::Movement("mp_ball_sc2st3_dj_fan_2", "オンミョウだま/DJファン(やるきなし)",
                               mp_ball_sc2st3_dj_fan_2),
        PatternEntry::Movement("mp_midboss_ambresolay", "アンブルちゃん", mp_midboss_ambresolay),
        PatternEntry::End(),
    };
    // Six animations; the midboss's animation key matches the text of its movement key apart from
    // the prefix.
    const PatternEntry animation[] = {
        PatternEntry::Animation("ap_patch_rabbit", "茶うさぎさん", ap_patch_rabbit),
        PatternEntry::Animation("ap_rabbitbullet", "うさぎ弾", ap_rabbitbullet),
        PatternEntry::Animation("ap_bombfairy", "ボムようせい", ap_bombfairy),
        PatternEntry::Animation("ap_enemybomb", "ばくだん", ap_enemybomb),
        PatternEntry::Animation("ap_dj_rabbit", "DJうさぎさん", ap_dj_rabbit),
        PatternEntry::Animation("ap_midboss_ambresolay", "アンブルちゃん", ap_midboss_ambresolay),
        PatternEntry::End(),
    };
    PatternRegistry& registry = PatternRegistry::GetInstance();
    registry.addMovementPatterns(movement);
    registry.addAnimationPatterns(animation);
}

void registerSc2Stage4EnemyPatterns() {
    // Seven movements, among them two "oBall" keys that are separate from the guard ball.
    const PatternEntry movement[] = {
        PatternEntry::Movement("mp_fairy_sc2st4_01", "ザコようせい01", mp_fairy_sc2st4_01),
        PatternEntry::Movement("mp_fairy_sc2st4_02", "ザコようせい02", mp_fairy_sc2st4_02),
        PatternEntry::Movement("mp_zakofairy_sc2st4_unique1", "ユニークようせい01", mp_zakofairy_sc2st4_unique1),
        PatternEntry::Movement("mp_zakofairy_sc2st4_unique2", "ユニークようせい02", mp_zakofairy_sc2st4_unique2),
        PatternEntry::Movement("mp_ball_sc2st4_01_guarder", "オンミョウだま - guard", mp_ball_sc2st4_01_guarder),
        PatternEntry::Movement("mp_oBall_sc2st4_01", "オンミョウだま01", mp_oBall_sc2st4_01),
        PatternEntry::Movement("mp_oBall_sc2st4_02", "オンミョウだま02", mp_oBall_sc2st4_02),
        PatternEntry::End(),
    };
    // One warning-particle animation.
    const PatternEntry animation[] = {
        PatternEntry::Animation("ap_particle_sc2st4_warning", "けいこくパーティクル", ap_particle_sc2st4_warning),
        PatternEntry::End(),
    };
    // Same registration order as the other functions: movement first, then animation.
    PatternRegistry& registry = PatternRegistry::GetInstance();
    registry.addMovementPatterns(movement);
    registry.addAnimationPatterns(animation);
}
