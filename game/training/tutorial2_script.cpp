/*
 * Drives the second tutorial's spawner one turn at a time from the STATE in its state word. Each
 * turn opens and counts the stage turn, runs the STATE, then caps the charge counter in the
 * no-bloom STATEs. After the opening and the companion's entry come the plain STATEs 2 to 18, each
 * read from a row table as a talk, wait, exercise or pause. STATE 19 picks one of three runs by
 * the player's charge type; each run is three five-STATE blocks that force a charge type and run
 * its attack exercise. From STATE 80 the row table takes over again, and the closing and fade end
 * the script. The target table and the spawn helpers declared in tutorial2.h are defined here too.
 */
#include "engine/media/achievement_registry.h"
#include "game/stages/stage_machine.h"
#include "game/training/training_patterns.h"
#include "game/training/tutorial1.h"
#include "game/training/tutorial2.h"
#include "game/training/tutorial_talk.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"

namespace {

// Where the targets come from, and the attack-toggle spawner's cell.
constexpr int kTut2EntryColumn = 16;
constexpr int kTut2ToggleX = 4;
// A live item with this look counts as a held-item pickup waiting on the field, and it holds back
// a new attack-toggle spawner.
constexpr StringCode kTut2HeldItemLook = StrCode("ap_generic_item");

// The STATEs around the exercises.
enum Tutorial2State : int {
    kTut2Opening = 0,
    kTut2CompanionEnters = 1,
    kTut2Branch = 19,
    kTut2WideRun = 20,
    kTut2SpearRun = 40,
    kTut2MultiRun = 60,
    kTut2LevelsExercise = 80,
    kTut2ClosingTalk = 90,
    kTut2Closing = 91,
    kTut2Fade = 92,
};
// A run of three five-STATE blocks ends with its jump STATE (run + 15).
constexpr int kTut2BlockStates = 5;
// Three blocks of five fill offsets 0 to 14; offset 15 jumps to STATE 80.
constexpr int kTut2RunJump = 15;

// What a STATE of the plain part of the script does.
enum Tut2Step : int { kTut2Nothing, kTut2Talk, kTut2Wait, kTut2Exercise, kTut2Pause };
struct Tut2StateRow {
    int8_t state;
    int8_t step;
    int8_t exercise;
    StringCode talk;
};
// STATEs 2 to 18 and 80 to 90 repeat wait, exercise, pause and talk around exercises 1 to 4 and 8
// to 10. STATEs 20 to 75 belong to the runs.
constexpr Tut2StateRow kTut2States[] = {
    {2, kTut2Wait, 0, 0},   {3, kTut2Exercise, 1, 0},
    {4, kTut2Pause, 0, 0},  {5, kTut2Talk, 0, StrCode("tutorial2_s05")},
    {6, kTut2Wait, 0, 0},   {7, kTut2Exercise, 2, 0},
    {8, kTut2Pause, 0, 0},  {9, kTut2Talk, 0, StrCode("tutorial2_s09")},
    {10, kTut2Wait, 0, 0},  {11, kTut2Exercise, 3, 0},
    {12, kTut2Pause, 0, 0}, {13, kTut2Talk, 0, StrCode("tutorial2_s13")},
    {14, kTut2Wait, 0, 0},  {15, kTut2Exercise, 4, 0},
    {16, kTut2Pause, 0, 0}, {17, kTut2Talk, 0, StrCode("tutorial2_s17")},
    {18, kTut2Wait, 0, 0},  {80, kTut2Exercise, 8, 0},
    {81, kTut2Pause, 0, 0}, {82, kTut2Talk, 0, StrCode("tutorial2_s82")},
    {83, kTut2Wait, 0, 0},  {84, kTut2Exercise, 9, 0},
    {85, kTut2Pause, 0, 0}, {86, kTut2Talk, 0, StrCode("tutorial2_s86")},
    {87, kTut2Wait, 0, 0},  {88, kTut2Exercise, 10, 0},
    {89, kTut2Pause, 0, 0}, {90, kTut2Talk, 0, StrCode("tutorial2_s90")},
};
// A pause STATE moves on after this many turns.
constexpr int kTut2PauseTurns = 3;
// In these STATEs the flower may not bloom yet: its counter stays at 9.
constexpr int kTut2NoBloomStates[] = {3, 5, 6};
// This keeps the counter below the bloom count of 10 used by exercise 3 while exercise 1 (STATE 3)
// and the talk after it run.
constexpr int32_t kTut2FlowerHold = 9;

// The charge-attack blocks, and the order of the blocks in each run.
struct Tut2Block {
    int exercise;
    int chargeType;
    StringCode tracker;
    StringCode talk;
    StringCode targets[3];
};
enum Tut2BlockIndex : int { kTut2BlockWide = 0, kTut2BlockSpear = 1, kTut2BlockMulti = 2 };
// Indexed by Tut2BlockIndex. Unused target keys are 0 and are skipped when a block is dismissed.
constexpr Tut2Block kTut2Blocks[] = {
    {5,
     kChargeWide,
     kKillTrackWide,
     StrCode("tutorial2_wide_done"),
     {kWideTarget1, kWideTarget2, kWideTarget3}},
    {6, kChargeSpear, kKillTrackSpear, StrCode("tutorial2_spear_done"), {kSpearTarget1, kSpearTarget2, 0}},
    {7, kChargeMulti, kKillTrackMulti, StrCode("tutorial2_multi_done"), {kMultiTarget1, 0, 0}},
};
struct Tut2Run {
    int first;
    int blocks[3];
};
// The player's current type goes first. In the spear run, STATEs 40 to 44 are the spear block, 45
// to 49 the wide block and 50 to 54 the multi block, and 55 jumps to 80.
constexpr Tut2Run kTut2Runs[] = {
    {kTut2WideRun, {kTut2BlockWide, kTut2BlockSpear, kTut2BlockMulti}},
    {kTut2SpearRun, {kTut2BlockSpear, kTut2BlockWide, kTut2BlockMulti}},
    {kTut2MultiRun, {kTut2BlockMulti, kTut2BlockWide, kTut2BlockSpear}},
};
// Where each step of a block sits from its first STATE.
enum Tut2BlockStep : int {
    kTut2BlockEnsure = 0,
    kTut2BlockExercise = 1,
    kTut2BlockPause = 2,
    kTut2BlockTalk = 3,
    kTut2BlockWait = 4,
};

GameControl& tut2Game() {
    return GameControl::GetInstance();
}
Entity& tut2Player() {
    return tut2Game().activeWorld().player;
}
int32_t& tut2Word(Entity* s, int word) {
    return s->moveWork[word];
}
int tut2TurnCount(const Entity* s) {
    return s->moveWork[kTutorialWordTurnCount];
}

// Zeroing the turn count makes the new STATE start its count afresh, so its turn-1 setup runs
// again.
void tut2SetState(Entity* s, int state) {
    s->moveWork[kTutorialWordState] = state;
    s->moveWork[kTutorialWordTurnCount] = 0;
}

void tut2Opening(Entity* s) {
    runTutorialOpening(s, StrCode("tutorial2_s00"));
    // Entering STATE 1 clears the companion handle word before the companion's entry runs.
    if (s->moveWork[kTutorialWordState] == kTut2CompanionEnters) tut2Word(s, kTutorialWordCompanion) = 0;
}

void tut2Branch(Entity* s) {
    s->moveWork[kTutorialWordTurnCount] = 0;
    // Any type other than spear or multi, 0 included, takes the wide run.
    switch (tut2Player().chargeType) {
        case kChargeSpear:
            s->moveWork[kTutorialWordState] = kTut2SpearRun;
            break;
        case kChargeMulti:
            s->moveWork[kTutorialWordState] = kTut2MultiRun;
            break;
        default:
            s->moveWork[kTutorialWordState] = kTut2WideRun;
            break;
    }
}

// Clearing the post-turn hook stops the block's kill tracker.
void tut2DismissBlock(Entity* s, const Tut2Block& block) {
    for (StringCode key : block.targets) {
        if (key != 0) dismissTutorialTargets(key);
    }
    s->postTurnKey = 0;
}

// The block's exercise; changing the charge type away from the block's
// sends the player back to the block's first STATE for the right one.
void tut2BlockExercise(Entity* s, const Tut2Block& block) {
    const int state = s->moveWork[kTutorialWordState];
    runTutorial2Exercise(s, block.exercise);
    // A changed STATE means the exercise finished this turn, so the player's type no longer
    // matters.
    if (s->moveWork[kTutorialWordState] != state) return;
    if (tut2Player().chargeType == block.chargeType) return;
    tut2DismissBlock(s, block);
    // This goes back to the block's ensure step, which calls up an attack-toggle spawner for the
    // block's type again. For example, STATE 41 with type 1 returns to STATE 40.
    tut2SetState(s, state - 1);
}

void tut2BlockStep(Entity* s, const Tut2Block& block, int step) {
    switch (step) {
        case kTut2BlockEnsure:
            s->moveWork[kTutorialWordExerciseNumber] = block.exercise;
            // Advances only once the player holds the block's charge type; until then
            // ensureChargeType keeps a toggle spawner on the field.
            if (ensureChargeType(s, block.chargeType)) advanceTutorialState(s);
            break;
        case kTut2BlockExercise:
            tut2BlockExercise(s, block);
            break;
        case kTut2BlockPause:
            if (tut2TurnCount(s) >= kTut2PauseTurns) advanceTutorialState(s);
            break;
        case kTut2BlockTalk:
            startTutorialTalk(s, block.talk);
            break;
        default:
            waitTutorialTalk(s);
            break;
    }
}

// True when `state` lies in one of the three runs (and was run).
bool tut2RunChargeBlocks(Entity* s, int state) {
    for (const Tut2Run& run : kTut2Runs) {
        // Runs start 20 apart and span 16 STATEs, so at most one matches. For example, STATE 47 is
        // offset 7 of the spear run: block 1 (wide), step 2 (pause). STATE 35 is offset 15 of the
        // wide run and jumps to 80.
        const int offset = state - run.first;
        if (offset < 0 || offset > kTut2RunJump) continue;
        if (offset == kTut2RunJump) {
            tut2SetState(s, kTut2LevelsExercise);
        } else {
            tut2BlockStep(s, kTut2Blocks[run.blocks[offset / kTut2BlockStates]], offset % kTut2BlockStates);
        }
        return true;
    }
    return false;
}

void tut2PlainState(Entity* s, const Tut2StateRow& row) {
    switch (row.step) {
        case kTut2Talk:
            startTutorialTalk(s, row.talk);
            break;
        case kTut2Wait:
            waitTutorialTalk(s);
            break;
        case kTut2Exercise:
            runTutorial2Exercise(s, row.exercise);
            break;
        case kTut2Pause:
            if (tut2TurnCount(s) >= kTut2PauseTurns) advanceTutorialState(s);
            break;
        default:
            break;
    }
}

// The closing: the achievement on its first turn, the companion's leave on
// the talk's signal, STATE 92 once the talk is over.
void tut2Closing(Entity* s) {
    // Turn 1 clears word 5 and the exercise number and, unless the game is simulating, unlocks the
    // tutorial-complete achievement.
    if (tut2TurnCount(s) == 1) {
        tut2Word(s, kTutorial2Word5) = 0;
        tut2Word(s, kTutorialWordExerciseNumber) = 0;
        if (!tut2Game().simulating)
            AchievementRegistry::GetInstance().Unlock(kTutorialCompleteAchievement, 0);
    }
    Entity* talk = tutorialTalkSpawner(s);
    // Talk signal 1 tells the companion to leave, using the handle in the companion word. If the
    // handle gives no entity, nothing is set.
    if (talk != nullptr && talk->moveWork[kTutorialTalkSignals] == 1) {
        if (Entity* companion = getEnemyPtr(static_cast<EntityHandle>(tut2Word(s, kTutorialWordCompanion)))) {
            companion->moveWork[kCompanionWordLeave] = 1;
        }
    }
    // Without a talk spawner the script fades at once. Otherwise it waits for the talk's finished
    // mark, then frees the talk and ends the talk section. Both paths zero the counter.
    if (talk == nullptr) {
        tut2SetState(s, kTut2Fade);
        tut2Word(s, kTutorialWordCounter) = 0;
    } else if (talk->moveWork[kTutorialTalkFinished] == 1) {
        tut2SetState(s, kTut2Fade);
        freeTutorialTalk(s);
        endTutorialTalkSection();
        tut2Word(s, kTutorialWordCounter) = 0;
    }
}

void tut2RunState(Entity* s, int state) {
    if (state == kTut2Opening) {
        tut2Opening(s);
    } else if (state == kTut2CompanionEnters) {
        runTutorialCompanionEntry(s, createTutorial2Companion);
    } else if (state == kTut2Branch) {
        tut2Branch(s);
    } else if (state == kTut2Closing) {
        tut2Closing(s);
    } else if (state == kTut2Fade) {
        runTutorialFadeOut(s);
    } else if (!tut2RunChargeBlocks(s, state)) {
        for (const Tut2StateRow& row : kTut2States) {
            if (row.state == state) tut2PlainState(s, row);
        }
    }
}

}  // namespace

// Looked up by movement key whenever a target is spawned.
const Tutorial2TargetKind kTutorial2TargetTable[kTutorial2TargetKinds] = {
    {kPowerSpawner1a, StrCode("ap_onmyoBall"), 0x7cc895a612b719aeULL, 66, 0},
    {kPowerSpawner1b, StrCode("ap_onmyoBall"), 0x7d919741f3ad5ecdULL, 100, 0},
    {kPowerSpawner2a, StrCode("ap_onmyoBall"), 0x7985d543dc51660bULL, 9, 0},
    {kAttackToggleSpawner, StrCode("ap_fairy_uniques"), 0xad54744ad8e9e0f5ULL, 30, 0},
    {kWideTarget1, StrCode("ap_zakofairy"), 0x1576906c8dc181e8ULL, 5, 1},
    {kWideTarget2, StrCode("ap_zakofairy"), 0x2f539c36dabfe12bULL, 5, 1},
    {kWideTarget3, StrCode("ap_zakofairy"), 0x43abe2e462d1a16aULL, 5, 1},
    {kSpearTarget1, StrCode("ap_zakofairy"), 0xaa24a540faa1a3adULL, 40, 1},
    {kSpearTarget2, StrCode("ap_zakofairy"), 0xbe7cebee82b363ecULL, 5, 0},
    {kMultiTarget1, StrCode("ap_VERY_SPEEDY_zakofairy"), 0xd859f7b8cfb1c32fULL, 4, 2},
    {kPowerSpawner2b, StrCode("ap_zakofairy"), 0xecb23e6657c3836eULL, 45, 0},
    {kPowerSpawner3, StrCode("ap_zakofairy"), 0x43abe2e462d1a16aULL, 15, 0},
    {kMiniboss, StrCode("ap_zakofairy"), 0xad54744ad8e9e0f5ULL, 800, 3},
    {kTutorial2Companion, kTutorial2CompanionLook, kTutorial2CompanionKind, 99999999, 0},
};

const Tutorial2TargetKind& tutorial2TargetKind(StringCode movementKey) {
    for (const Tutorial2TargetKind& row : kTutorial2TargetTable) {
        if (row.movementKey == movementKey) return row;
    }
    // An unknown key falls back to the first row, so the enemy becomes a power spawner 1a,
    // movement key included.
    return kTutorial2TargetTable[0];
}

EntityHandle spawnTutorial2Target(const Entity* spawner, Entity* e, StringCode movementKey, int x, int y) {
    const Tutorial2TargetKind& row = tutorial2TargetKind(movementKey);
    e->x = x;
    e->y = y;
    e->flags = kEntityLive;
    e->difficulty = spawner->difficulty;
    // The previous cell is column 16 on the same row, so the target slides in from column 16 to
    // (x, y).
    e->prevX = kTut2EntryColumn;
    e->prevY = y;
    e->attackLevel = 0;
    e->defence = 0;
    // HP, previous HP and max HP all start at the row's HP, and the guard turns and previous guard
    // turns both start at the row's guard turns.
    e->hp = e->prevHp = e->maxHp = row.hp;
    e->guardTurns = e->prevGuardTurns = row.guardTurns;
    e->kind = row.kind;
    e->movementKey = row.movementKey;
    e->animationKey = row.animationKey;
    return e->handle;
}

EntityHandle createTutorial2Target(const Entity* spawner, StringCode movementKey, int x, int y) {
    Entity* e = createEnemy();
    const EntityHandle handle = spawnTutorial2Target(spawner, e, movementKey, x, y);
    // The step word is zeroed after the fill so the target starts at step 0.
    e->moveWork[kTargetWordStep] = 0;
    return handle;
}

EntityHandle createTutorial2Companion(const Entity* spawner) {
    return createTutorialCompanionWith(spawner,
                                       {kTutorial2CompanionKind, kTutorial2Companion, kTutorial2CompanionLook});
}

bool ensureChargeType(const Entity* spawner, int type) {
    // When the player already has the type, every live toggle spawner is told to leave and the
    // caller may advance.
    if (tut2Player().chargeType == type) {
        for (Entity* t = findEnemyByMovement(kAttackToggleSpawner); t != nullptr;
             t = findEnemyByMovement(kAttackToggleSpawner, t)) {
            t->moveWork[kTargetWordLeave] = kTargetLeave;
        }
        return true;
    }
    // Only one toggle spawner is allowed at a time, and none while a held-item pickup is live.
    if (findEnemyByMovement(kAttackToggleSpawner) != nullptr) return false;
    for (const Entity& item : tut2Game().activeWorld().items) {
        if (item.isLive() && item.animationKey == kTut2HeldItemLook) return false;
    }
    Entity* toggle = createEnemy();
    spawnTutorial2Target(spawner, toggle, kAttackToggleSpawner, kTut2ToggleX, 0);
    // The toggle's step word holds the requested type, 1 to 3.
    toggle->moveWork[kTargetWordStep] = type;
    return false;
}

void dismissTutorialTargets(StringCode movementKey) {
    for (Entity* e = findEnemyByMovement(movementKey); e != nullptr;
         e = findEnemyByMovement(movementKey, e)) {
        e->moveWork[kTargetWordLeave] = kTargetLeave;
    }
}

int32_t mp_spawner_TUTORIAL2(Entity* spawner) {
    openStageTurn(spawner);
    countStageTurn(spawner);
    // The chain is zeroed each turn outside simulation.
    if (!tut2Game().simulating) tut2Game().chain = 0;
    const int state = spawner->moveWork[kTutorialWordState];
    // STATEs outside 0 to 92 do nothing.
    if (state < 0 || state > kTutorial2LastState) return 0;
    tut2RunState(spawner, state);
    // The cap is applied after the STATE runs, so a charge counter raised this turn is cut back to
    // 9 before the next turn.
    for (int noBloom : kTut2NoBloomStates) {
        Entity& p = tut2Player();
        if (state == noBloom && p.chargeCounter > kTut2FlowerHold) p.chargeCounter = kTut2FlowerHold;
    }
    return 0;
}
