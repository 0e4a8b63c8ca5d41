#include <algorithm>

#include "game/training/tutorial1.h"
#include "game/training/tutorial_talk.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/rhythm/turn_resolution.h"

namespace {

// A cell of a wave: where a target stands and the column it enters from.
struct Tut1WaveCell {
    int8_t x, y;
    int8_t fromX;
};
constexpr int8_t kTut1RightEntry = 16;
constexpr int8_t kTut1LeftEntry = -4;
constexpr int kTut1DoneTarget = 8;  // the touch exercises end at this count

// Touch exercises: a first wave, a second once the counter has reached
// `secondAt`; done at eight touches. The rings slide out of (0, 0).
struct Tut1TouchExercise {
    StringCode key;
    Tut1WaveCell first[5];
    int firstCount;
    Tut1WaveCell second[5];
    int secondCount;
    int secondAt;
};
constexpr Tut1TouchExercise kTut1StepTargets = {
    kTarget1Movement,
    {{-2, 0, 0}, {2, 0, 0}, {0, -2, 0}, {0, 2, 0}},
    4,
    {{-1, -2, 0}, {2, -1, 0}, {1, 2, 0}, {-2, 1, 0}},
    4,
    4,
};
constexpr Tut1TouchExercise kTut1DiagonalTargets = {
    kTarget2Diagonal,
    {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}},
    4,
    {{-2, 2, 0}, {-2, 0, 0}, {0, 2, 0}, {-1, 1, 0}},
    4,
    4,
};
constexpr Tut1TouchExercise kTut1ChargeTargets = {
    kTarget8Charge,
    {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}},
    3,
    {{-2, -2, 0}, {0, -2, 0}, {2, -2, 0}, {2, 0, 0}, {2, 2, 0}},
    5,
    3,
};

// Attack exercises: a first wave; `secondAt` defeats plus three turns, a
// second wave; done two turns after `doneAt` defeats.
struct Tut1AttackExercise {
    StringCode key;
    Tut1WaveCell first[3];
    int firstCount;
    Tut1WaveCell second[3];
    int secondCount;
    int secondAt;
    int doneAt;
};
constexpr Tut1AttackExercise kTut1AttackTargets = {
    kTarget3AttackMe,
    {{6, -2, kTut1RightEntry}, {5, 0, kTut1RightEntry}, {6, 2, kTut1RightEntry}},
    3,
    {{-3, 1, kTut1LeftEntry}, {-3, -1, kTut1LeftEntry}, {8, 0, kTut1RightEntry}},
    3,
    3,
    6,
};
constexpr Tut1AttackExercise kTut1ComboTargets = {
    kTarget4Combo,
    {{6, 1, kTut1RightEntry}, {6, -1, kTut1RightEntry}},
    2,
    {{7, 0, kTut1RightEntry}, {-3, 0, kTut1LeftEntry}},
    2,
    2,
    4,
};
// Word 5 of an attack exercise: turns counted to the second wave, then on.
constexpr int kTut1WaveDelay = 3;
constexpr int kTut1SecondWaveMark = 4;
constexpr int kTut1AttackDoneMark = 5;

// Moving on the beat: done after this many moves.
constexpr int kTut1MovesNeeded = 15;

// Collecting power.
constexpr int kTut1PowerLevel = 9;
constexpr int kTut1PowerColumn = 4;
constexpr int kTut1PowerDoneTurns = 5;
constexpr int kTut1PowerShownCount = 8;

// Dodging: the step rises once word 8 is past 4; a hit rewinds it ten steps.
struct Tut1DodgeSpawn {
    int8_t step, x, y;
};
constexpr Tut1DodgeSpawn kTut1DodgeSpawns[] = {
    {1, 9, -2}, {4, 9, -1},   {7, 9, 0},    {10, 9, 1},  {13, 9, 2},  {18, 9, 2},
    {18, 9, 1}, {22, 10, -1}, {22, 10, -2}, {26, 11, 0}, {30, 12, 2}, {30, 12, -2},
};
constexpr int kTut1DodgeGrace = 4;   // word 8 above it: hits rewind
constexpr int kTut1DodgeRefill = 3;  // word 8 above it: HP refilled
constexpr int kTut1DodgeRewind = 10;
constexpr int kTut1DodgeLastStep = 45;

// Grazing: done three turns after both guarded fairies fell.
constexpr int kTut1GrazeTargets = 2;
constexpr int kTut1GrazeAfterTurns = 3;

// Items: the carrier, its return delay, and the codes of held items as the
// script compares them.
constexpr int kTut1CarrierColumn = 8;
constexpr int kTut1CarrierDelay = 4;
constexpr int kTut1CarrierReturn = 5;
constexpr int64_t kTut1ItemCodeModulus = 10000000;
constexpr StringCode kTut1DroppedItemMovement = StrCode("mp_straight_movement");
// Word 7 of the item exercise: whether the item in hand ends it when used.
enum Tut1ItemOrigin : int32_t { kTut1BroughtItem = 1, kTut1ItemOfExercise = 2 };
constexpr int kTut1ItemExercise = 11;

GameControl& tut1ExGame() {
    return GameControl::GetInstance();
}
Entity& tut1ExPlayer() {
    return tut1ExGame().activeWorld().player;
}
int32_t& tut1Ex(Entity* s, int word) {
    return s->moveWork[word];
}
int32_t& tut1Counter(Entity* s) {
    return s->moveWork[kTutorialWordCounter];
}
bool tut1FirstTurn(const Entity* s) {
    return s->moveWork[kTutorialWordTurnCount] == 1;
}
void tut1ExerciseDone(Entity* s) {
    advanceTutorialState(s);
}

void tut1SpawnWave(Entity* s, StringCode key, const Tut1WaveCell* cells, int count) {
    for (int i = 0; i < count; ++i) {
        createTutorialTarget(s, key, cells[i].x, cells[i].y, cells[i].fromX, 0);
    }
}

void tut1SpawnEnemyWave(Entity* s, StringCode key, const Tut1WaveCell* cells, int count) {
    for (int i = 0; i < count; ++i) {
        createTutorialTarget(s, key, cells[i].x, cells[i].y, cells[i].fromX, kTutorialOwnRow);
    }
}

// Every touch target of `key` gets its done signal.
void tut1SignalTouchTargets(StringCode key) {
    for (Entity* e = findParticleByMovement(key); e != nullptr; e = findParticleByMovement(key, e)) {
        e->moveWork[kTouchWordDone] = 1;
    }
}

// Every enemy of `key` gets `hp`.
void tut1SetEnemiesHp(StringCode key, int32_t hp) {
    for (Entity* e = findEnemyByMovement(key); e != nullptr; e = findEnemyByMovement(key, e))
        e->hp = hp;
}

bool tut1EnemyGone(Entity* s, int word) {
    return getEnemyPtr(static_cast<EntityHandle>(tut1Ex(s, word))) == nullptr;
}

int32_t tut1ItemKey(StringCode code) {
    return static_cast<int32_t>(code % kTut1ItemCodeModulus);
}

void tut1TouchExercise(Entity* s, const Tut1TouchExercise& ex) {
    if (tut1FirstTurn(s)) tut1SpawnWave(s, ex.key, ex.first, ex.firstCount);
    int32_t& secondWave = tut1Ex(s, kTutorial1Word5);
    if (tut1Counter(s) == ex.secondAt && secondWave == 0) {
        tut1SignalTouchTargets(ex.key);
        tut1SpawnWave(s, ex.key, ex.second, ex.secondCount);
        secondWave = 1;
    }
    if (tut1Counter(s) >= kTut1DoneTarget) {
        tut1SignalTouchTargets(ex.key);
        tut1ExerciseDone(s);
    }
}

void tut1MoveOnTheBeat(Entity* s) {
    int32_t& moves = tut1Ex(s, kTutorial1Word5);
    if (tut1FirstTurn(s)) moves = 0;
    if (tut1ExPlayer().inputBits != 0) ++moves;
    tut1Counter(s) = moves;
    if (moves > kTut1MovesNeeded) tut1ExerciseDone(s);
}

void tut1AttackExercise(Entity* s, const Tut1AttackExercise& ex) {
    if (tut1FirstTurn(s)) tut1SpawnEnemyWave(s, ex.key, ex.first, ex.firstCount);
    int32_t& turns = tut1Ex(s, kTutorial1Word5);
    if (tut1Counter(s) >= ex.secondAt && turns < kTut1WaveDelay) {
        if (++turns == kTut1WaveDelay) {
            turns = kTut1SecondWaveMark;
            tut1SpawnEnemyWave(s, ex.key, ex.second, ex.secondCount);
        }
    } else if (tut1Counter(s) >= ex.doneAt && turns >= kTut1SecondWaveMark) {
        if (++turns > kTut1AttackDoneMark) tut1ExerciseDone(s);
    }
}

// Three power fairies stand in rows -1, 0 and 1 (words 5, 6, 7) until the
// attack level reaches 9; word 8 counts the replacements, word 9 the turns
// after the goal.
void tut1CollectPower(Entity* s) {
    if (tut1FirstTurn(s)) {
        for (int w = kTutorial1Word5; w <= kTutorial1Word9; ++w)
            tut1Ex(s, w) = 0;
    }
    if (tut1ExPlayer().attackLevel < kTut1PowerLevel) {
        s->animWork[kTutorialAnimPowerHint] = 1;
        for (int row = -1; row <= 1; ++row) {
            const int word = kTutorial1Word6 + row;
            if (!tut1EnemyGone(s, word)) continue;
            const int replacements = ++tut1Ex(s, kTutorial1Word8);
            tut1Ex(s, word) = static_cast<int32_t>(
                createTutorialTarget(s, kTarget5TakeMyPower, kTut1PowerColumn + (replacements & 1), row,
                                     kTut1RightEntry, kTutorialOwnRow));
        }
        return;
    }
    s->animWork[kTutorialAnimPowerHint] = 0;
    tut1Counter(s) = kTut1PowerShownCount;
    ++tut1Ex(s, kTutorial1Word9);
    tut1SetEnemiesHp(kTarget5TakeMyPower, 0);
    if (tut1Ex(s, kTutorial1Word9) >= kTut1PowerDoneTurns) tut1ExerciseDone(s);
}

// A hit while the run is on winds it back: the bullets, the items and the
// dodge fairies go (without their power drop).
void tut1RewindDodge(Entity* s) {
    tut1Ex(s, kTutorial1Word8) = 0;
    tut1Counter(s) = std::max(0, tut1Counter(s) - kTut1DodgeRewind);
    tut1SetEnemiesHp(kTarget6DodgeThis, kTutorialRemovalHp);
    cancelAllProjectiles();
    for (Entity& item : tut1ExGame().activeWorld().items)
        item.flags = 0;
}

void tut1Dodge(Entity* s) {
    int32_t& sinceRewind = tut1Ex(s, kTutorial1Word8);
    int32_t& step = tut1Counter(s);
    Entity& player = tut1ExPlayer();
    if (tut1FirstTurn(s)) {
        sinceRewind = kTut1DodgeGrace;
        step = 0;
    }
    if (player.hp < player.maxHp && sinceRewind > kTut1DodgeGrace) tut1RewindDodge(s);
    ++sinceRewind;
    if (sinceRewind > kTut1DodgeRefill) player.hp = player.maxHp;
    if (sinceRewind > kTut1DodgeGrace && step < kTut1DodgeLastStep) {
        ++step;
        for (const Tut1DodgeSpawn& d : kTut1DodgeSpawns) {
            if (d.step == step)
                createTutorialTarget(s, kTarget6DodgeThis, d.x, d.y, kTut1RightEntry, kTutorialOwnRow);
        }
    }
    if (step >= kTut1DodgeLastStep && player.hp == player.maxHp) {
        tut1SetEnemiesHp(kTarget6DodgeThis, 0);
        tut1ExerciseDone(s);
    }
}

void tut1Graze(Entity* s) {
    int32_t& after = tut1Ex(s, kTutorial1Word5);
    if (tut1FirstTurn(s)) {
        after = 0;
        createTutorialTarget(s, kTarget7Graze, 10, -1, kTut1RightEntry, kTutorialOwnRow);
        createTutorialTarget(s, kTarget7Graze, 10, 1, kTut1RightEntry, kTutorialOwnRow);
    }
    Entity& player = tut1ExPlayer();
    if (player.hp < player.maxHp) player.hp = player.maxHp;
    if (tut1Counter(s) >= kTut1GrazeTargets && ++after >= kTut1GrazeAfterTurns) tut1ExerciseDone(s);
}

EntityHandle tut1NewCarrier(Entity* s) {
    return createTutorialTarget(s, kTarget9Carrier, kTut1CarrierColumn, 0, kTut1RightEntry, kTutorialOwnRow);
}

bool tut1DroppedItemLive() {
    return findItemByMovement(kTut1DroppedItemMovement) != nullptr;
}

// Word 5 the carrier, word 6 the turns it has been gone, word 9 the turns
// an item has been held.
void tut1GetItem(Entity* s) {
    s->animWork[kTutorialAnimItemHint] = 1;
    int32_t& goneTurns = tut1Ex(s, kTutorial1Word6);
    int32_t& heldTurns = tut1Ex(s, kTutorial1Word9);
    if (tut1FirstTurn(s)) {
        tut1Ex(s, kTutorial1Word5) = static_cast<int32_t>(tut1NewCarrier(s));
        goneTurns = 0;
        heldTurns = 0;
    }
    const Entity& player = tut1ExPlayer();
    if (tut1EnemyGone(s, kTutorial1Word5)) ++goneTurns;
    if (goneTurns > kTut1CarrierDelay && player.heldItem.code == 0 && !tut1DroppedItemLive()) {
        tut1Ex(s, kTutorial1Word5) = static_cast<int32_t>(tut1NewCarrier(s));
        goneTurns = 0;
    }
    if (heldTurns == 1) {
        tut1ExerciseDone(s);
        goneTurns = tut1ItemKey(player.heldItem.code);
    }
    if (player.heldItem.code != 0) {
        ++heldTurns;
        tut1SetEnemiesHp(kTarget9Carrier, kTutorialRemovalHp);
    }
}

int tut1HintOfItem(StringCode code) {
    if (code == kTutorialMeat) return kTutorial1HintMeat;
    if (code == kTutorialBomb) return kTutorial1HintBomb;
    return kTut1ItemExercise;
}

void tut1StartUsingItem(Entity* s) {
    const StringCode held = tut1ExPlayer().heldItem.code;
    tut1Ex(s, kTutorial1Word6) = 0;
    tut1Ex(s, kTutorial1Word7) = kTut1BroughtItem;
    tut1Ex(s, kTutorialWordExerciseNumber) = tut1HintOfItem(held);
    if (tut1Ex(s, kTutorialWordExerciseNumber) == kTut1ItemExercise)
        tut1Ex(s, kTutorial1Word7) = kTut1ItemOfExercise;
}

// Hint 11: waiting for a new item; picking up the meat or the bomb turns the
// hint to that item's.
void tut1WaitForItem(Entity* s, const Entity& player) {
    s->animWork[kTutorialAnimItemHint] = 0;
    if (player.heldItem.code == 0 || tut1ItemKey(player.heldItem.code) == tut1Ex(s, kTutorial1Word6)) return;
    tut1Ex(s, kTutorial1Word7) = kTut1ItemOfExercise;
    const int hint = tut1HintOfItem(player.heldItem.code);
    if (hint == kTut1ItemExercise) return;
    tut1Ex(s, kTutorialWordExerciseNumber) = hint;
    s->animWork[kTutorialAnimItemHint] = 0;
    s->animWork[kTutorialAnimItemUsedHint] = 1;
}

// Hints 12 and 13: the item in hand is used; one brought into the exercise
// sends the player for another.
void tut1WaitForUse(Entity* s, const Entity& player) {
    if (player.heldItem.code != 0 && player.heldItem.cooldown <= 0) return;
    if (tut1Ex(s, kTutorial1Word7) == kTut1ItemOfExercise) {
        tut1ExerciseDone(s);
        return;
    }
    tut1Ex(s, kTutorial1Word6) = tut1ItemKey(player.heldItem.code);
    tut1Ex(s, kTutorialWordExerciseNumber) = kTut1ItemExercise;
    s->animWork[kTutorialAnimItemHint] = 1;
    s->animWork[kTutorialAnimItemUsedHint] = 0;
}

void tut1UseItem(Entity* s) {
    if (tut1FirstTurn(s)) tut1StartUsingItem(s);
    const Entity& player = tut1ExPlayer();
    if (tut1EnemyGone(s, kTutorial1Word5)) ++tut1Ex(s, kTutorial1Word8);
    const bool free = player.heldItem.code == 0 || player.heldItem.cooldown > 0;
    if (tut1Ex(s, kTutorial1Word8) >= kTut1CarrierReturn && free && !tut1DroppedItemLive() &&
        tut1Ex(s, kTutorialWordExerciseNumber) == kTut1ItemExercise) {
        tut1Ex(s, kTutorial1Word5) = static_cast<int32_t>(tut1NewCarrier(s));
        tut1Ex(s, kTutorial1Word8) = 0;
    }
    if (tut1Ex(s, kTutorialWordExerciseNumber) == kTut1ItemExercise)
        tut1WaitForItem(s, player);
    else
        tut1WaitForUse(s, player);
}

}  // namespace

void runTutorial1Exercise(Entity* s, int exercise) {
    if (exercise != kTut1ItemExercise) s->moveWork[kTutorialWordExerciseNumber] = exercise;
    switch (exercise) {
        case 1:
            tut1TouchExercise(s, kTut1StepTargets);
            break;
        case 2:
            tut1TouchExercise(s, kTut1DiagonalTargets);
            break;
        case 3:
            tut1MoveOnTheBeat(s);
            break;
        case 4:
            tut1AttackExercise(s, kTut1AttackTargets);
            break;
        case 5:
            tut1AttackExercise(s, kTut1ComboTargets);
            break;
        case 6:
            tut1CollectPower(s);
            break;
        case 7:
            tut1Dodge(s);
            break;
        case 8:
            tut1Graze(s);
            break;
        case 9:
            tut1TouchExercise(s, kTut1ChargeTargets);
            break;
        case 10:
            tut1GetItem(s);
            break;
        case kTut1ItemExercise:
            tut1UseItem(s);
            break;
        default:
            break;
    }
}
