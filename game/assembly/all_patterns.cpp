/*
 * Fills the pattern registry by calling each area's registration function and by adding a few
 * small tables of its own, with movement and animation patterns kept apart. A later row with the
 * same code replaces an earlier one, so the order of the calls decides which row a shared code
 * keeps; the item patterns, added last, win over every earlier row with the same code.
 */
#include "game/assembly/all_patterns.h"

#include "game/bosses/boss_patterns.h"
#include "game/player/common_patterns.h"
#include "game/player/player_patterns.h"
#include "game/scenes/scene_patterns.h"
#include "game/stages/stage_patterns.h"
#include "game/training/training_patterns.h"
#include "game/world/looks/pattern_registry.h"

namespace {

// The talk spawner moves by no pattern of its own: its scene is driven by
// its draw pattern.
int32_t mp_talk_spawner(Entity*) { return 0; }

}  // namespace

void registerAllPatterns() {
    PatternRegistry& registry = PatternRegistry::GetInstance();

    registerCommonPatterns();

    // Each local table ends with PatternEntry::End() and goes to the map of its kind: Animation
    // rows to addAnimationPatterns, Movement rows to addMovementPatterns.
    const PatternEntry firstCharacter[] = {
        PatternEntry::Animation("ap_velna_playerchar", "ヴェルナちゃん", ap_velna_playerchar),
        PatternEntry::End(),
    };
    registry.addAnimationPatterns(firstCharacter);

    registerFlowerCharacterPatterns();
    registerIceCharacterPatterns();

    registerSpawnerPatterns();
    registerTrainingSpawnerPatterns();

    // The talk spawner needs both a movement row and an animation row; its movement row is the
    // empty function above.
    const PatternEntry talkMovement[] = {
        PatternEntry::Movement("mp_talk_spawner", "会話", mp_talk_spawner),
        PatternEntry::End(),
    };
    registry.addMovementPatterns(talkMovement);

    const PatternEntry talkAnimation[] = {
        PatternEntry::Animation("ap_talk_spawner", "会話", ap_talk_spawner),
        PatternEntry::Animation("ap_talksfx_UOOOOOOO", "うおおおお", ap_talksfx_UOOOOOOO),
        PatternEntry::Animation("ap_talksfx_shake_single", "シングルブルブル", ap_talksfx_shake_single),
        PatternEntry::End(),
    };
    registry.addAnimationPatterns(talkAnimation);

    // The Sc1 and Sc2 enemy and boss tables come in numbered order; a shared code keeps the row of
    // the later call.
    registerSc1Stage1EnemyPatterns();
    registerSc1Stage2EnemyPatterns();
    registerSc1Stage3EnemyPatterns();
    registerSc1Stage4EnemyPatterns();
    registerSc1Stage4MidbossPatterns();

    registerSc1Boss1Patterns();
    registerSc1Boss2Patterns();
    registerSc1Boss3Patterns();
    registerSc1Boss4Patterns();

    registerSc2Stage1EnemyPatterns();
    registerSc2Stage2EnemyPatterns();
    registerSc2Stage3EnemyPatterns();
    registerSc2Stage4EnemyPatterns();

    registerSc2Boss1Patterns();
    registerSc2Boss2Patterns();
    registerSc2Boss3Patterns();
    registerSc2Boss4Patterns();

    const PatternEntry staffRollMovement[] = {
        PatternEntry::Movement("mp_staffroll_chars", "もじれつ", mp_staffroll_chars),
        PatternEntry::End(),
    };
    registry.addMovementPatterns(staffRollMovement);
    const PatternEntry staffRollAnimation[] = {
        PatternEntry::Animation("ap_staffroll_chars", "もじれつ", ap_staffroll_chars),
        PatternEntry::End(),
    };
    registry.addAnimationPatterns(staffRollAnimation);

    registerTutorial1Patterns();
    registerTutorial2Patterns();

    // Like the staff roll, the mastery medal particle registers its movement and animation rows
    // from two separate tables.
    const PatternEntry medalMovement[] = {
        PatternEntry::Movement("mp_mastery_medal_particle", "マスタリーメダルparticle", mp_mastery_medal_particle),
        PatternEntry::End(),
    };
    registry.addMovementPatterns(medalMovement);
    const PatternEntry medalAnimation[] = {
        PatternEntry::Animation("ap_mastery_medal_particle", "マスタリーメダルparticle", ap_mastery_medal_particle),
        PatternEntry::End(),
    };
    registry.addAnimationPatterns(medalAnimation);

    registerItemPatterns();
}
