#include "game/training/training_sections.h"

#include "game/training/player_checkpoint.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/progress/training_stats.h"

namespace {

// The boss rush's stage number in training.
constexpr int32_t kSectionsBossRushStage = 99;
// How much farther out the rush's item pickups start than where they land.
constexpr int32_t kSectionsItemSlideFactor = 5;

struct BossRushItemSlot {
    int32_t x, y;
    const char* pickupKey;
};

// Slots 1 to 4 of the item choice between two bosses.
constexpr BossRushItemSlot kSectionsItemSlots[] = {
    {-2, -2, "pu_uniqueitem_1"},
    {2, -1, "pu_uniqueitem_2"},
    {-2, 1, "pu_uniqueitem_3"},
    {2, 2, "pu_uniqueitem_4"},
};

GameControl& sectionsGame() {
    return GameControl::GetInstance();
}

// In training and not simulating: the runtime keeps books.
bool trainingBooksOpen() {
    return sectionsGame().training && !sectionsGame().simulating;
}

// The practice display shows its result again from its first frame, when
// there is a display.
void restartPracticeDisplay(PracticeResultMode mode) {
    Entity* display = findSpawnerByAnimation(kPracticeDisplayLook);
    if (display == nullptr) return;
    display->animWork[kPracticeDisplayResultTimer] = 0;
    display->animWork[kPracticeDisplayResultMode] = mode;
}

}  // namespace

void clearTrainingSectionCounters() {
    GameControl& g = sectionsGame();
    g.sectionTurns = 0;
    g.sectionHitTurns = 0;
    g.sectionMissedBeats = 0;
    g.missCountingOn = 0;
}

void enterBossSection(StringCode bossCode, StringCode sectionCode) {
    GameControl& g = sectionsGame();
    if (g.simulating) return;
    if (!g.training) {
        // The checkpoint slot is the difficulty: practice starts the section with these stats.
        savePracticeCheckpoint(sectionCode, g.difficulty);
        return;
    }
    clearTrainingSectionCounters();
    TrainingStats& stats = TrainingStats::GetInstance();
    // Every fresh attempt of a section starts from the same player; a boss
    // rush carries its player on, and so does a fight going on to its next
    // phase or a section restarted after a failure.
    const bool fresh = stats.currentBoss == 0 && stats.currentSection == 0;
    // An empty snapshot would wipe the player: it is restored only when held.
    if (fresh && g.trainingStage != kSectionsBossRushStage && g.hasBossStartPlayer()) {
        g.restoreBossStartPlayer(false);
    }
    stats.currentBoss = bossCode;
    stats.currentSection = sectionCode;
    stats.sectionOpen = true;
}

void recordTrainingSection() {
    if (!trainingBooksOpen()) return;
    TrainingStats::GetInstance().recordSection();
    clearTrainingSectionCounters();
}

void finishTrainingSectionCleared() {
    if (!trainingBooksOpen()) return;
    TrainingStats& stats = TrainingStats::GetInstance();
    stats.recordSection();
    stats.closeAttempt(true);
    stats.currentBoss = stats.currentSection = 0;
    clearTrainingSectionCounters();
    restartPracticeDisplay(kPracticeResultAttempt);
}

void finishTrainingSectionFailed() {
    if (!trainingBooksOpen()) return;
    TrainingStats& stats = TrainingStats::GetInstance();
    stats.recordSection();
    stats.closeAttempt(false);
    clearTrainingSectionCounters();
    restartPracticeDisplay(kPracticeResultAttempt);
}

void showBossRushProgress() {
    if (!trainingBooksOpen()) return;
    TrainingStats& stats = TrainingStats::GetInstance();
    stats.lastSucceeded = true;
    stats.recomputeTotals();
    restartPracticeDisplay(kPracticeResultRushProgress);
}

void finishBossRushCleared() {
    if (!trainingBooksOpen()) return;
    TrainingStats& stats = TrainingStats::GetInstance();
    // The last boss's final phase has recorded its row already.
    stats.closeAttempt(true);
    stats.currentBoss = stats.currentSection = 0;
    clearTrainingSectionCounters();
    restartPracticeDisplay(kPracticeResultAttempt);
}

Entity* dropBossRushItem(int slot, StringCode itemCode) {
    Entity* item = createItem();
    if (slot >= 1 && slot <= 4) {
        const BossRushItemSlot& s = kSectionsItemSlots[slot - 1];
        item->x = s.x;
        item->y = s.y;
        item->prevX = s.x * kSectionsItemSlideFactor;
        item->prevY = s.y * kSectionsItemSlideFactor;
        item->pickupKey = StrCode(s.pickupKey);
    } else {
        item->x = item->y = item->prevX = item->prevY = 0;
        item->pickupKey = 0;
    }
    item->movementKey = kBossRushItemTag;
    item->kind = kHeldItemSprites;
    item->spriteId = itemCode;
    item->animationKey = StrCode("ap_generic_item");
    item->heldItem.set(itemCode);
    // The pickup applies the item through its effect key.
    item->heldItem.code = PrependStrCode("mpItem_", itemCode);
    return item;
}
