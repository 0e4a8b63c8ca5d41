#include "game/training/training_patterns.h"

#include "game/training/tutorial1.h"
#include "game/world/looks/pattern_registry.h"

// The system's reserved marker value.
static constexpr int32_t kMarkerValue = 52149;

int32_t mp_mastery_medal_particle(Entity*) { return kMarkerValue; }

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

// Stand-in: registers nothing yet; it still lacks the second tutorial.
void registerTutorial2Patterns() {}
