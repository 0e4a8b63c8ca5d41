/*
 * Registers the training content's movement and animation patterns in the global pattern registry,
 * in three separately called groups. The first group covers the spawners of the tutorials, the
 * practice mode and the two boss rushes. The second covers the first tutorial's characters and
 * targets, and the third covers the second tutorial's. Each group builds two local tables of key,
 * display name and function, each closed by an End entry, and hands the movement table to the
 * registry before the animation table. The medal particle's movement handler is defined here as
 * well.
 */
#include "game/training/training_patterns.h"

#include "game/training/tutorial1.h"
#include "game/training/tutorial2.h"
#include "game/world/looks/pattern_registry.h"

// The system's reserved marker value.
static constexpr int32_t kMarkerValue = 52149;

// Reads and writes no field of its entity; every call returns the same constant, whatever state
// the particle is in.
int32_t mp_mastery_medal_particle(Entity*) { return kMarkerValue; }

// Five movement keys but only three animation keys: the two boss-rush spawners get no animation
// entry in this group.
void registerTrainingSpawnerPatterns() {
    // The first string is the key a pattern is registered under; the second is a display name,
    // which may repeat across entries, as the power spawners and kill trackers below show.
    const PatternEntry movement[] = {
        PatternEntry::Movement("mp_spawner_TUTORIAL1", "チュートリアル1 spawner", mp_spawner_TUTORIAL1),
        PatternEntry::Movement("mp_spawner_TUTORIAL2", "チュートリアル2 spawner", mp_spawner_TUTORIAL2),
        PatternEntry::Movement("mp_spawner_practiceMode", "プラクティスモード spawner", mp_spawner_practiceMode),
        PatternEntry::Movement("mp_spawner_bossrush_sc1", "シナリオ1ボスラッシュ spawner", mp_spawner_bossrush_sc1),
        PatternEntry::Movement("mp_spawner_bossrush_sc2", "シナリオ2ボスラッシュ spawner", mp_spawner_bossrush_sc2),
        PatternEntry::End(),
    };
    const PatternEntry animation[] = {
        PatternEntry::Animation("ap_spawner_TUTORIAL1", "チュートリアル1 spawner", ap_spawner_TUTORIAL1),
        PatternEntry::Animation("ap_spawner_TUTORIAL2", "チュートリアル2 spawner", ap_spawner_TUTORIAL2),
        PatternEntry::Animation("ap_spawner_practiceMode", "プラクティスモード spawner", ap_spawner_practiceMode),
        PatternEntry::End(),
    };
    // Movement before animation, the same order in all three groups.
    PatternRegistry& registry = PatternRegistry::GetInstance();
    registry.addMovementPatterns(movement);
    registry.addAnimationPatterns(animation);
}

// Eleven movement entries against three animation entries, so the animation keys do not pair one
// to one with the movement keys.
void registerTutorial1Patterns() {
    const PatternEntry movement[] = {
        PatternEntry::Movement("mp_bixiechan_practice1", "びくしーちゃん", mp_bixiechan_practice1),
        PatternEntry::Movement("mp_target_1_movement", "たーげっと1", mp_target_1_movement),
        PatternEntry::Movement("mp_target_2_diagonal_movement", "たーげっと2", mp_target_2_diagonal_movement),
        PatternEntry::Movement("mp_target_3_attackme", "たーげっと3", mp_target_3_attackme),
        PatternEntry::Movement("mp_target_4_attackme_with_combo", "たーげっと4", mp_target_4_attackme_with_combo),
        PatternEntry::Movement("mp_target_5_takemypower", "たーげっと5", mp_target_5_takemypower),
        PatternEntry::Movement("mp_target_6_dodgethis", "たーげっと6", mp_target_6_dodgethis),
        PatternEntry::Movement("mp_target_7_attackme_with_graze", "たーげっと7", mp_target_7_attackme_with_graze),
        PatternEntry::Movement("mp_target_8_charge_movement", "たーげっと8", mp_target_8_charge_movement),
        PatternEntry::Movement("mp_target_9_item_carrier", "たーげっと9", mp_target_9_item_carrier),
        PatternEntry::Movement("mp_playerghost_grazetutorial", "グレイズチュートリアル用ゴースト",
                               mp_playerghost_grazetutorial),
        PatternEntry::End(),
    };
    const PatternEntry animation[] = {
        PatternEntry::Animation("ap_bixiechan", "びくしーちゃん", ap_bixiechan),
        PatternEntry::Animation("ap_movement_target", "さわるだけたーげっと", ap_movement_target),
        PatternEntry::Animation("ap_tutorials_playerghost_velna", "グレイズチュートリアル用ゴースト: ヴェルナ",
                                ap_tutorials_playerghost_velna),
        PatternEntry::End(),
    };
    PatternRegistry& registry = PatternRegistry::GetInstance();
    registry.addMovementPatterns(movement);
    registry.addAnimationPatterns(animation);
}

// Several keys reuse one handler: powerspawner1a and 1b, 2a and 2b, and the three wide targets.
// Since a handler receives only its entity, anything that tells those copies apart must come from
// the entity.
void registerTutorial2Patterns() {
    const PatternEntry movement[] = {
        PatternEntry::Movement("mp_holchan_practice2", "ほるちゃんチュートリアル", mp_holchan_practice2),
        PatternEntry::Movement("mp_tutorial_powerspawner1a", "パワーをくれる存在", mp_tutorial_powerspawner1),
        PatternEntry::Movement("mp_tutorial_powerspawner1b", "パワーをくれる存在", mp_tutorial_powerspawner1),
        PatternEntry::Movement("mp_tutorial_powerspawner2a", "パワーをくれる存在", mp_tutorial_powerspawner2),
        PatternEntry::Movement("mp_tutorial_powerspawner2b", "パワーをくれる存在", mp_tutorial_powerspawner2),
        PatternEntry::Movement("mp_tutorial_powerspawner3", "パワーをくれる存在", mp_tutorial_powerspawner3),
        PatternEntry::Movement("mp_tutorial_attacktoggleitemspawner", "チャージアタック変更アイテムをくれる存在",
                               mp_tutorial_attacktoggleitemspawner),
        PatternEntry::Movement("mp_tutorial_sc2_widetarget1", "ワイドアタック用まと1", mp_tutorial_sc2_widetarget),
        PatternEntry::Movement("mp_tutorial_sc2_widetarget2", "ワイドアタック用まと2", mp_tutorial_sc2_widetarget),
        PatternEntry::Movement("mp_tutorial_sc2_widetarget3", "ワイドアタック用まと3", mp_tutorial_sc2_widetarget),
        PatternEntry::Movement("mp_tutorial_sc2_speartarget1", "スピアアタック用まと1", mp_tutorial_sc2_speartarget1),
        PatternEntry::Movement("mp_tutorial_sc2_speartarget2", "スピアアタック用まと2", mp_tutorial_sc2_speartarget2),
        PatternEntry::Movement("mp_tutorial_sc2_multitarget1", "マルチアタック用まと1", mp_tutorial_sc2_multitarget1),
        PatternEntry::Movement("mp_tutorial_sc2_speartarget1_shot", "スピアアタック用まと1用たま",
                               mp_tutorial_sc2_speartarget1_shot),
        PatternEntry::Movement("mp_tutorial_sc2_miniboss", "みにぼす", mp_tutorial_sc2_miniboss),
        PatternEntry::Movement("mp_tutorial_sc2_miniboss_minion", "みにぼす用ミニオン",
                               mp_tutorial_sc2_miniboss_minion),
        PatternEntry::Movement("mp_spawner_tutorial2_killtrack1", "キルトラッカー", mp_spawner_tutorial2_killtrack1),
        PatternEntry::Movement("mp_spawner_tutorial2_killtrack2", "キルトラッカー", mp_spawner_tutorial2_killtrack2),
        PatternEntry::Movement("mp_spawner_tutorial2_killtrack3", "キルトラッカー", mp_spawner_tutorial2_killtrack3),
        PatternEntry::End(),
    };
    // Only the second tutorial's character gets an animation entry in this group.
    const PatternEntry animation[] = {
        PatternEntry::Animation("ap_holchan_tutorial", "ほるちゃんチュートリアル", ap_holchan_tutorial),
        PatternEntry::End(),
    };
    // Same registry, same order as the other groups: movement first, then animation.
    PatternRegistry& registry = PatternRegistry::GetInstance();
    registry.addMovementPatterns(movement);
    registry.addAnimationPatterns(animation);
}
