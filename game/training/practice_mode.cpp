/*
 * Runs the practice script of a training boss section one turn at a time, through three states
 * kept in the spawner's moveWork: prelude, talk and fight. The prelude waits for the practice
 * display to start, then creates the talk spawner and the section's bosses and records their
 * handles. The talk state waits for the scene to end, then starts each boss's fight with the row's
 * music. The fight state serves refill, boss-info and restart requests. A boss rush instead hands
 * off to a scenario rush script, and awardMasteryMedal decides and stores the medals that the
 * display evaluates.
 */
#include "game/training/practice_mode.h"

#include "engine/base/save_file_handler.h"
#include "engine/media/achievement_registry.h"
#include "engine/media/on_screen_dbg.h"
#include "game/hud/hud_state.h"
#include "game/scenes/talk_player.h"
#include "game/stages/stage_table.h"
#include "game/training/training_patterns.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/progress/training_stats.h"
#include "game/world/run/section_start.h"

namespace {

constexpr StringCode kPracticeTalkMovement = StrCode("mp_talk_spawner");
constexpr StringCode kPracticeTalkAnimation = StrCode("ap_talk_spawner");
constexpr StringCode kPracticeRushScripts[] = {
    StrCode("mp_spawner_bossrush_sc1"),  // training scenario 1
    StrCode("mp_spawner_bossrush_sc2"),  // training scenario 2
};
constexpr StringCode kPracticeModeAchievement = StrCode("practice-mode");

// The talk spawner's word that turns 1 when its scene has ended.
constexpr int kPracticeTalkFinishedWord = TalkPlayer::kWordFinished;

// Colour and lifetime (frames) of the script's on-screen STATE line.
constexpr int kPracticeDebugColour = 0x6600ff;
constexpr int kPracticeDebugLifetime = 40;

// The section state of a scripted scene: no beat-miss penalty.
constexpr int32_t kPracticeScriptedSectionState = 99;
// Turns of the prelude between the display's first frame and the talk.
constexpr int kPracticePreludeTurns = 3;

// The bosses before their fight: guarded, sliding in from column 16.
constexpr uint64_t kPracticeBossFlags = kEntityLive | kEntityGuarded;
constexpr int32_t kPracticeBossHp = 500;  // half a point
constexpr int kPracticeBossEntryColumn = 16;
struct PracticeBossCell {
    int x, y;
};
// Cells of boss slots 0, 1 and 2.
constexpr PracticeBossCell kPracticeBossCells[kPracticeBossSlots] = {
    {9, 0},
    {10, -1},
    {10, 1},
};

// The boss's player-lost pattern: step 0 records the failure, step 3
// restores the player without recording it again.
constexpr int32_t kPracticeLoseStepRecord = 0;
constexpr int32_t kPracticeLoseStepRestore = 3;

// The any-difficulty copy of a medal, read by the medal counts.
constexpr int kPracticeAnyDifficulty = 9999;

GameControl& practiceGame() { return GameControl::GetInstance(); }

// The script's words live in the spawner's moveWork, apart from the animWork words the display
// uses.
int32_t& practiceWord(Entity* spawner, PracticeScriptWord word) { return spawner->moveWork[word]; }

EntityHandle practiceBossHandle(const Entity* spawner, int slot) {
    return static_cast<EntityHandle>(spawner->moveWork[kPracticeWordFirstBoss + slot]);
}

void setPracticeState(Entity* spawner, int32_t state) {
    practiceWord(spawner, kPracticeWordState) = state;
    // Every state change restarts the turn count, which the prelude's wait is measured against.
    practiceWord(spawner, kPracticeWordTurnCount) = 0;
}

const BossSection* practiceRowAt(int index) {
    const std::vector<BossSection>& table = getBossSectionTable();
    // An out-of-range index, negative included, gives nullptr, and every caller then skips its
    // work.
    if (index < 0 || static_cast<size_t>(index) >= table.size()) return nullptr;
    return &table[static_cast<size_t>(index)];
}

void unlockPracticeAchievement(StringCode code) {
    if (practiceGame().simulating) return;
    AchievementRegistry::GetInstance().Unlock(code, 0);
}

// The section's music: the override BGM alone on layer 0, or the row's four
// layers; then the boss loses its guard and runs its phase. False when the
// slot is empty or its boss is gone.
bool startPracticeBossFight(const BossSection& row, int slot, EntityHandle handle, uint8_t noTempo) {
    if (slot < 0 || slot >= kPracticeBossSlots) return false;
    const BossMember& member = row.members[slot];
    Entity* boss = getEnemyPtr(handle);
    if (member.kind == 0 || boss == nullptr) return false;
    GameControl& g = practiceGame();
    StringCode layers[kBossSectionLayers] = {};
    // With the override, only layer 0 gets the override track and layers 1 to 3 stay 0. Otherwise
    // all four of the row's layers are passed.
    if (g.trainingBgmOverride) {
        layers[0] = g.trainingBgmId;
    } else {
        for (int i = 0; i < kBossSectionLayers; ++i) layers[i] = row.bgmLayers[i];
    }
    g.requestSectionStart(0, 0, layers[0], 1, kNoTurnLimit, 0, layers[1], layers[2], layers[3], 0, 0,
                          noTempo);
    // Clearing kEntityGuarded releases the boss for its fight, and the new movement key runs its
    // phase.
    boss->flags &= ~static_cast<uint64_t>(kEntityGuarded);
    boss->movementKey = member.phaseKey;
    return true;
}

void showBossDisplayOf(const BossSection& row) { hudState().setBossDisplay(row.name, row.markers); }

// The first turn: a boss rush hands over to its own script; otherwise the
// attempt statistics start afresh on the chosen row.
void initialisePracticeScript(Entity* spawner) {
    GameControl& g = practiceGame();
    if (g.trainingStage == kBossRushStage) {
        // The flags are zeroed here, and kPracticeWordInitialised is never set on this path. The
        // caller checks isLive() right after and returns when it fails.
        spawner->flags = 0;
        g.trainingSection = kWholeFightSection;
        if (g.trainingScenario == 1 || g.trainingScenario == 2) {
            // The rush scripts are indexed by scenario minus one; any other scenario creates none.
            createSpawner(kPracticeRushScripts[g.trainingScenario - 1], kPracticeDisplayLook);
        }
        return;
    }
    practiceWord(spawner, kPracticeWordInitialised) = 1;
    setPracticeState(spawner, kPracticeStatePrelude);
    TrainingStats::GetInstance().reset();
    // The stats are reset before the row is chosen. chooseBossBgm's result is stored as the row
    // index that practiceRowAt and the display read.
    practiceWord(spawner, kPracticeWordSectionRow) =
        chooseBossBgm(g.trainingScenario, g.trainingStage, g.trainingSection);
}

void runPracticePrelude(Entity* spawner) {
    GameControl& g = practiceGame();
    if (!g.simulating) {
        // On every prelude turn outside the simulation, the scripted section state is set and the
        // turn limit is pinned to the current turn.
        g.sectionState = kPracticeScriptedSectionState;
        g.turnLimit = g.currentTurn;
    }
    if (spawner->animWork[kPracticeDisplayStarted] != 1) {
        // Until the display has run its first frame, the turn count is held at 0 and the
        // achievement unlock is repeated each turn. The wait therefore counts from the display's
        // start.
        practiceWord(spawner, kPracticeWordTurnCount) = 0;
        unlockPracticeAchievement(kPracticeModeAchievement);
    }
    // countPracticeTurn has already incremented the count this turn, so the talk begins on the
    // third turn after the display started.
    if (practiceWord(spawner, kPracticeWordTurnCount) < kPracticePreludeTurns) return;
    const BossSection* row = practiceRowAt(practiceWord(spawner, kPracticeWordSectionRow));
    if (row == nullptr) return;
    g.saveBossStartPlayer();
    startPracticeTalk(spawner, row->chosenBgm);
    setPracticeState(spawner, kPracticeStateTalk);
    // The order matters: startPracticeTalk zeroes the boss handle words, so the bosses are created
    // after it. Created before it, their handles would be wiped.
    createPracticeBosses(spawner, *row);
}

void runPracticeTalk(Entity* spawner) {
    if (!practiceTalkFinished(spawner)) return;
    setPracticeState(spawner, kPracticeStateFight);
    // An empty slot or a vanished boss makes startPracticeBossFight return false, and the boss
    // display is then left as it is.
    for (int slot = 0; slot < kPracticeBossSlots; ++slot) switchPracticeBoss(slot, practiceBossHandle(spawner, slot));
}

// Every live boss goes to its player-lost pattern; a retry has closed the
// attempt already, so the pattern skips its own failure record.
void restartPracticeBosses(Entity* spawner, const BossSection& row, int32_t request) {
    // A retry closes the attempt as failed here, so the lose pattern starts at step 3 and skips
    // its own record. Any other request starts at step 0, which records the failure itself.
    if (request == kPracticeRestartRetry) finishTrainingSectionFailed();
    const int32_t step = request == kPracticeRestartRetry ? kPracticeLoseStepRestore : kPracticeLoseStepRecord;
    for (int slot = 0; slot < kPracticeBossSlots; ++slot) {
        Entity* boss = getEnemyPtr(practiceBossHandle(spawner, slot));
        if (boss == nullptr) continue;
        // moveWork[0] is the pattern's step, and it is set before the new movement key takes over.
        boss->moveWork[0] = step;
        boss->movementKey = row.members[slot].practiceLoseKey;
        // The restart keeps the boss's own look.
    }
}

void runPracticeFight(Entity* spawner) {
    GameControl& g = practiceGame();
    if (g.trainingMode == kTrainingModeRefill) {
        Entity& player = g.activeWorld().player;
        // In refill mode the player's HP is restored to its maximum on every fight turn.
        player.hp = player.maxHp;
    }
    if (practiceWord(spawner, kPracticeWordBossInfoRequest) > 0) {
        practiceWord(spawner, kPracticeWordBossInfoRequest) = 0;
        showPracticeBossInfo();
    }
    int32_t& request = practiceWord(spawner, kPracticeWordRestartRequest);
    if (request > kPracticeRestartNone) {
        if (const BossSection* row = practiceRowAt(practiceWord(spawner, kPracticeWordSectionRow))) {
            restartPracticeBosses(spawner, *row, request);
        }
        // The request is cleared even when the row is missing, so it is not retried.
        request = kPracticeRestartNone;
    }
}

}  // namespace

const BossSection* practiceRowOf(const Entity* spawner) {
    // A null spawner and an out-of-range row word both give nullptr.
    return spawner != nullptr ? practiceRowAt(spawner->moveWork[kPracticeWordSectionRow]) : nullptr;
}

const BossSection* bossRushLegRow(const Entity* spawner) {
    return spawner != nullptr ? practiceRowAt(spawner->moveWork[kPracticeWordLegRow]) : nullptr;
}

// Finds the display spawner by its animation key. switchPracticeBoss, showPracticeBossInfo and
// awardMasteryMedal get nothing when it is absent.
const BossSection* practiceSectionRow() { return practiceRowOf(findSpawnerByAnimation(kPracticeDisplayLook)); }

void countPracticeTurn(Entity* spawner) {
    const GameControl& g = practiceGame();
    // Objects outside the kept columns are cleared every turn before counting, during the
    // simulation too.
    clearObjectsOutsideColumns(g.keptColumnMin, g.keptColumnMax);
    ++practiceWord(spawner, kPracticeWordTurnCount);
    // The debug line is printed only outside the simulation, and it shows the count after this
    // turn's increment.
    if (g.simulating) return;
    OnScreenDbg::Print(kPracticeDebugColour, kPracticeDebugLifetime, "STATE %02d -- TURN-COUNT %02d",
                       practiceWord(spawner, kPracticeWordState), practiceWord(spawner, kPracticeWordTurnCount));
}

void createPracticeBosses(Entity* spawner, const BossSection& row) {
    // Slots run from last to first. A slot of kind 0 gets no boss, and its handle word keeps the 0
    // that startPracticeTalk wrote.
    for (int slot = kPracticeBossSlots - 1; slot >= 0; --slot) {
        const BossMember& member = row.members[slot];
        if (member.kind == 0) continue;
        Entity* boss = createEnemy();
        boss->flags = kPracticeBossFlags;
        boss->difficulty = spawner->difficulty;
        boss->x = kPracticeBossCells[slot].x;
        boss->y = kPracticeBossCells[slot].y;
        // prevX at column 16, with x at 9 or 10, is the slide-in; hp and maxHp are both 500.
        boss->prevX = kPracticeBossEntryColumn;
        boss->prevY = 0;
        boss->hp = boss->maxHp = kPracticeBossHp;
        boss->attackLevel = 0;
        boss->defence = 0;
        boss->kind = member.kind;
        boss->movementKey = member.setupKey;
        boss->animationKey = member.animationKey;
        // The row's phase index and phase count are copied onto the boss.
        boss->phasesCleared = row.phaseIndex;
        boss->phaseCount = row.phaseCount;
        spawner->moveWork[kPracticeWordFirstBoss + slot] = static_cast<int32_t>(boss->handle);
    }
}

void startPracticeTalk(Entity* spawner, StringCode scene) {
    Entity* talk = createSpawner(kPracticeTalkMovement, kPracticeTalkAnimation);
    talk->spriteId = scene;
    practiceWord(spawner, kPracticeWordTalkSpawner) = static_cast<int32_t>(talk->handle);
    // The boss handle words are zeroed here, so handles from an earlier attempt are gone before
    // createPracticeBosses fills the words again.
    for (int slot = 0; slot < kPracticeBossSlots; ++slot) spawner->moveWork[kPracticeWordFirstBoss + slot] = 0;
}

bool practiceTalkFinished(Entity* spawner) {
    Entity* talk = getSpawnerPtr(static_cast<EntityHandle>(practiceWord(spawner, kPracticeWordTalkSpawner)));
    // The scene counts as over only when the talk spawner exists and its finished word is exactly
    // 1.
    if (talk == nullptr || talk->moveWork[kPracticeTalkFinishedWord] != 1) return false;
    // The scene is over: its spawner and portraits leave the small spawner pool.
    TalkPlayer::removeTalkSpawner(talk);
    return true;
}

void switchPracticeBoss(int slot, EntityHandle handle) {
    const BossSection* row = practiceSectionRow();
    if (row == nullptr) return;
    // Uses the practice row and passes the game's noTempo setting. switchBossRushBoss below reads
    // the leg row instead and always passes 0.
    if (startPracticeBossFight(*row, slot, handle, practiceGame().trainingNoTempo)) showBossDisplayOf(*row);
}

void showPracticeBossInfo() {
    if (const BossSection* row = practiceSectionRow()) showBossDisplayOf(*row);
}

void switchBossRushBoss(int slot, EntityHandle handle) {
    const BossSection* row = bossRushLegRow(findSpawnerByAnimation(kPracticeDisplayLook));
    if (row == nullptr) return;
    if (startPracticeBossFight(*row, slot, handle, 0)) showBossDisplayOf(*row);
}

int awardMasteryMedal(int grade, int32_t streakNeeded, int32_t missAllowance) {
    if (practiceGame().simulating) return 0;
    const TrainingStats& stats = TrainingStats::GetInstance();
    bool holds = false;
    // A positive streak requirement takes precedence over the allowance. Examples: allowance 0
    // needs no misses; allowance 3 holds at 3 misses but not at 4; -1 holds for any clear; -2
    // never holds.
    if (streakNeeded > 0) {
        holds = stats.flawlessStreak >= streakNeeded;
    } else if (missAllowance == 0) {
        holds = stats.totalMissedBeats == 0;
    } else if (missAllowance > 0) {
        holds = stats.totalMissedBeats <= missAllowance;
    } else {
        holds = missAllowance == -1;  // any clear; other negative allowances never hold
    }
    const BossSection* row = practiceSectionRow();
    if (!holds || row == nullptr) return 0;
    const GameControl& g = practiceGame();
    SaveFileHandler& store = GameStore();
    // The held flag is keyed by scenario, stage, section, difficulty and grade. An already held
    // medal returns 0, so only the first win counts as new.
    int32_t& held = store.GetInt(kMedalCategory, medalCode(row->scenario, row->stage, row->section, g.difficulty, grade));
    if (held > 0) return 0;
    held = 1;
    // The copy under difficulty 9999 is set as well, for counts that ignore difficulty.
    store.GetInt(kMedalCategory, medalCode(row->scenario, row->stage, row->section, kPracticeAnyDifficulty, grade)) = 1;
    return 1;
}

int32_t mp_spawner_practiceMode(Entity* spawner) {
    // Initialisation runs while the initialised word is 0. A boss rush never sets that word, and
    // this call returns once the spawner is no longer live.
    if (practiceWord(spawner, kPracticeWordInitialised) == 0) {
        initialisePracticeScript(spawner);
        if (!spawner->isLive()) return 0;
    }
    // The turn is counted before the state runs, so each state sees the incremented count. A state
    // change inside the switch resets the count to 0 for the next turn.
    countPracticeTurn(spawner);
    switch (practiceWord(spawner, kPracticeWordState)) {
    case kPracticeStatePrelude:
        runPracticePrelude(spawner);
        break;
    case kPracticeStateTalk:
        runPracticeTalk(spawner);
        break;
    case kPracticeStateFight:
        runPracticeFight(spawner);
        break;
    default:
        break;
    }
    return 0;
}
