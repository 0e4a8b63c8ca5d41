/*
 * Runs the ten tutorial exercises, picked by number from the script. Each works on the spawner's
 * words: the turn count, which several exercises test for 1 to reset their words; the goal
 * counter; and words 5 to 7 for its own state. From turn 3 on, each keeps its targets on the
 * field, either refilling empty slots or spawning a new wave once the last one is gone. When the
 * goal is met it dismisses its targets and advances the STATE. The charge-attack exercises install
 * a kill tracker as the post-turn hook and clear it when they finish.
 */
#include "game/training/tutorial2.h"
#include "game/training/tutorial_talk.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"

namespace {

// A cell a target kind is kept on.
struct Tut2Slot {
    int8_t x, y;
    StringCode key;
};
// Slots and waves wait until TURN-COUNT 3, so nothing spawns on an exercise's first two turns.
constexpr int kTut2SlotsFrom = 3;  // slots are refilled from TURN-COUNT 3

// Collecting power: two power spawners until the counter reaches 5.
constexpr Tut2Slot kTut2PowerSlots[] = {{8, -1, kPowerSpawner1a}, {8, 1, kPowerSpawner1a}};
// Compared with the counter, which the display fills with max(power, charge counter) while the
// power hint is on.
constexpr int kTut2PowerGoal = 5;
// Attack level 9.
constexpr int32_t kTut2LevelGoal = 9;
// The flower: it blooms at a counter of 10; the exercise ends when the
// bloom raises the max HP.
constexpr Tut2Slot kTut2BloomSlots[] = {{8, -1, kPowerSpawner1b}, {8, 1, kPowerSpawner1b}};
constexpr int32_t kTut2BloomCount = 10;
// Three changes of the charge type.
constexpr Tut2Slot kTut2TypeSlots[] = {
    {7, -1, kPowerSpawner2a}, {5, 0, kPowerSpawner2a}, {7, 1, kPowerSpawner2a}};
constexpr int kTut2TypeChanges = 3;
// The charge attacks' waves and goals.
struct Tut2Cell {
    int8_t x, y;
};
constexpr Tut2Cell kTut2WideGroup1[] = {{4, 0}, {5, -1}, {5, 1}};
constexpr Tut2Cell kTut2WideGroup2[] = {{9, 1}, {10, 0}, {10, 2}};
constexpr int kTut2WideGoal = 4;
// Each front is a diagonal. Every spear target 1 gets a spear target 2 one column to its right, so
// each wave has six enemies.
constexpr Tut2Cell kTut2SpearFronts[2][3] = {{{4, -1}, {6, 0}, {8, 1}}, {{8, -1}, {6, 0}, {4, 1}}};
constexpr int kTut2SpearGoal = 6;
// Both waves share (4, 0); the other two cells swap rows.
constexpr Tut2Cell kTut2MultiWaves[2][3] = {{{4, 0}, {7, -1}, {10, 1}}, {{4, 0}, {10, -1}, {7, 1}}};
constexpr int kTut2MultiGoal = 6;
// Charge levels: two raised; slots of either spawner kind.
constexpr Tut2Slot kTut2LevelSlots[] = {
    {5, 0, kPowerSpawner2b}, {8, 0, kPowerSpawner2b}, {6, -1, kPowerSpawner2a}, {7, 1, kPowerSpawner2a}};
constexpr int kTut2LevelRaises = 2;
// The big flower: ten power spawners; a flower used at a counter of 75.
constexpr Tut2Slot kTut2BigFlowerSlots[] = {
    {8, -2, kPowerSpawner3}, {12, -2, kPowerSpawner3}, {7, -1, kPowerSpawner3}, {11, -1, kPowerSpawner3},
    {6, 0, kPowerSpawner3},  {10, 0, kPowerSpawner3},  {7, 1, kPowerSpawner3},  {11, 1, kPowerSpawner3},
    {8, 2, kPowerSpawner3},  {12, 2, kPowerSpawner3},
};
constexpr int32_t kTut2BigFlowerCount = 75;
// The player's item-used mark: the held-item runner's word of the turn.
constexpr int kTut2PlayerItemUsedWord = 10;
// The mini-boss comes on TURN-COUNT 3 at (8, 0).
constexpr int kTut2MinibossTurn = 3;
constexpr int kTut2MinibossX = 8;

Entity& tut2ExPlayer() {
    return GameControl::GetInstance().activeWorld().player;
}
int32_t& tut2Ex(Entity* s, int word) {
    return s->moveWork[word];
}
int32_t& tut2Counter(Entity* s) {
    return s->moveWork[kTutorialWordCounter];
}
int tut2Turn(const Entity* s) {
    return s->moveWork[kTutorialWordTurnCount];
}
void tut2Done(Entity* s) {
    advanceTutorialState(s);
}

// Walks the enemies of `key` by chaining findEnemyByMovement until it returns null.
bool tut2StandsOn(StringCode key, int x, int y) {
    for (Entity* e = findEnemyByMovement(key); e != nullptr; e = findEnemyByMovement(key, e)) {
        if (e->x == x && e->y == y) return true;
    }
    return false;
}

// Refills each slot on which no enemy of its kind (nor of `alsoKey`) stands.
template <size_t N>
void tut2Refill(Entity* s, const Tut2Slot (&slots)[N], StringCode alsoKey = 0) {
    if (tut2Turn(s) < kTut2SlotsFrom) return;
    for (const Tut2Slot& slot : slots) {
        if (tut2StandsOn(slot.key, slot.x, slot.y)) continue;
        // A slot held by an enemy of `alsoKey` also counts as filled. Exercise 8 relies on this so
        // that either power-spawner kind fills a level slot.
        if (alsoKey != 0 && tut2StandsOn(alsoKey, slot.x, slot.y)) continue;
        createTutorial2Target(s, slot.key, slot.x, slot.y);
    }
}

void tut2Spawn(Entity* s, StringCode key, const Tut2Cell* cells, int count, int dx = 0) {
    for (int i = 0; i < count; ++i)
        createTutorial2Target(s, key, cells[i].x + dx, cells[i].y);
}

bool tut2AnyLive(StringCode key) {
    return findEnemyByMovement(key) != nullptr;
}

void tut2CollectPower(Entity* s) {
    s->animWork[kTutorialAnimPowerHint] = 1;
    // Below the goal, both slots are refilled each turn. At 5 the spawners leave and the hint flag
    // is cleared.
    if (tut2Counter(s) < kTut2PowerGoal) {
        tut2Refill(s, kTut2PowerSlots);
        return;
    }
    dismissTutorialTargets(kPowerSpawner1a);
    s->animWork[kTutorialAnimPowerHint] = 0;
    tut2Done(s);
}

void tut2ReachLevel(Entity* s) {
    // Finishes once the attack level reaches 9, or when the counter is already 1; it then sets the
    // counter to 1, the goal its hint shows.
    if (tut2ExPlayer().attackLevel < kTut2LevelGoal && tut2Counter(s) != 1) return;
    tut2Counter(s) = 1;
    tut2Done(s);
}

void tut2Bloom(Entity* s) {
    if (tut2Turn(s) == 1) tut2Ex(s, kTutorial2Word5) = 0;
    const Entity& p = tut2ExPlayer();
    // At 10 the spawners leave and refilling stops. The exercise ends only when max HP rises above
    // the previous max HP.
    if (p.chargeCounter >= kTut2BloomCount) dismissTutorialTargets(kPowerSpawner1b);
    if (p.maxHp > p.prevMaxHp) {
        tut2Counter(s) = 1;
        dismissTutorialTargets(kPowerSpawner1b);
        tut2Done(s);
    } else if (p.chargeCounter < kTut2BloomCount) {
        tut2Refill(s, kTut2BloomSlots);
    }
}

void tut2ChangeType(Entity* s) {
    const Entity& p = tut2ExPlayer();
    int32_t& lastType = tut2Ex(s, kTutorial2Word6);
    // Turn 1 records the current type, so only later changes count. For example, types 1, 2, 1, 3
    // over four turns give a count of 3 and finish the exercise.
    if (tut2Turn(s) == 1) {
        tut2Ex(s, kTutorial2Word5) = 0;
        lastType = p.chargeType;
    }
    if (p.chargeType != lastType) {
        lastType = p.chargeType;
        ++tut2Counter(s);
    }
    if (tut2Counter(s) >= kTut2TypeChanges) {
        dismissTutorialTargets(kPowerSpawner2a);
        tut2Done(s);
    } else {
        tut2Refill(s, kTut2TypeSlots);
    }
}

void tut2WideAttack(Entity* s) {
    s->postTurnKey = kKillTrackWide;
    if (tut2Turn(s) == 1) tut2Ex(s, kTutorial2Word5) = 0;
    // A new wave of three wide target 1 and three wide target 2 comes only when no wide target of
    // any of the three kinds is live.
    if (tut2Turn(s) >= kTut2SlotsFrom && !tut2AnyLive(kWideTarget1) && !tut2AnyLive(kWideTarget2) &&
        !tut2AnyLive(kWideTarget3)) {
        tut2Spawn(s, kWideTarget1, kTut2WideGroup1, 3);
        tut2Spawn(s, kWideTarget2, kTut2WideGroup2, 3);
    }
    if (tut2Counter(s) < kTut2WideGoal) return;
    dismissTutorialTargets(kWideTarget1);
    dismissTutorialTargets(kWideTarget2);
    dismissTutorialTargets(kWideTarget3);
    s->postTurnKey = 0;
    tut2Done(s);
}

void tut2SpearAttack(Entity* s) {
    s->postTurnKey = kKillTrackSpear;
    int32_t& wave = tut2Ex(s, kTutorial2Word5);
    if (tut2Turn(s) == 1) wave = 0;
    if (tut2Turn(s) >= kTut2SlotsFrom && !tut2AnyLive(kSpearTarget1) && !tut2AnyLive(kSpearTarget2)) {
        // The wave word picks the front, then flips, so the fronts go 0, 1, 0, and so on.
        const Tut2Cell* fronts = kTut2SpearFronts[wave != 0 ? 1 : 0];
        wave = wave == 0 ? 1 : 0;
        for (int i = 0; i < 3; ++i) {
            createTutorial2Target(s, kSpearTarget1, fronts[i].x, fronts[i].y);
            createTutorial2Target(s, kSpearTarget2, fronts[i].x + 1, fronts[i].y);
        }
    }
    if (tut2Counter(s) < kTut2SpearGoal) return;
    dismissTutorialTargets(kSpearTarget1);
    dismissTutorialTargets(kSpearTarget2);
    s->postTurnKey = 0;
    tut2Done(s);
}

void tut2MultiAttack(Entity* s) {
    s->postTurnKey = kKillTrackMulti;
    int32_t& wave = tut2Ex(s, kTutorial2Word5);
    // The wave word flips after each spawn, so the two waves alternate.
    if (tut2Turn(s) >= kTut2SlotsFrom && !tut2AnyLive(kMultiTarget1)) {
        tut2Spawn(s, kMultiTarget1, kTut2MultiWaves[wave != 0 ? 1 : 0], 3);
        wave = wave == 0 ? 1 : 0;
    }
    if (tut2Counter(s) < kTut2MultiGoal) return;
    dismissTutorialTargets(kMultiTarget1);
    s->postTurnKey = 0;
    tut2Done(s);
}

void tut2RaiseLevels(Entity* s) {
    const Entity& p = tut2ExPlayer();
    const int32_t levels[3] = {p.wideLevel, p.spearLevel, p.multiLevel};
    // Words 5, 6 and 7 hold the last seen wide, spear and multi levels. Turn 1 snapshots them, and
    // each later change adds 1, so two raises of the same type also reach the goal.
    for (int i = 0; i < 3; ++i) {
        int32_t& seen = tut2Ex(s, kTutorial2Word5 + i);
        if (tut2Turn(s) == 1) {
            seen = levels[i];
        } else if (seen != levels[i]) {
            seen = levels[i];
            ++tut2Counter(s);
        }
    }
    if (tut2Counter(s) >= kTut2LevelRaises) {
        dismissTutorialTargets(kPowerSpawner2a);
        dismissTutorialTargets(kPowerSpawner2b);
        tut2Done(s);
        return;
    }
    // Each slot is refilled on its own, with the other power-spawner kind as `alsoKey`, so a cell
    // holding either kind is left alone.
    for (const Tut2Slot& slot : kTut2LevelSlots) {
        const Tut2Slot one[1] = {slot};
        tut2Refill(s, one, slot.key == kPowerSpawner2a ? kPowerSpawner2b : kPowerSpawner2a);
    }
}

void tut2BigFlower(Entity* s) {
    int32_t& uses = tut2Ex(s, kTutorial2Word5);
    if (tut2Turn(s) == 1) uses = 0;
    tut2Refill(s, kTut2BigFlowerSlots);
    s->animWork[kTutorialAnimPowerHint] = 1;
    // A use counts only on a turn where the counter is at least 75 and the player's item-used word
    // is set. One use ends the exercise.
    if (tut2Counter(s) >= kTut2BigFlowerCount && tut2ExPlayer().moveWork[kTut2PlayerItemUsedWord] != 0)
        ++uses;
    if (uses < 1) return;
    dismissTutorialTargets(kPowerSpawner3);
    s->animWork[kTutorialAnimPowerHint] = 0;
    tut2Done(s);
}

void tut2Miniboss(Entity* s) {
    if (tut2Turn(s) == 1) tut2Counter(s) = 0;
    // The boss is created on turn 3 before the search below, so it is found that turn. Later, a
    // missing, dying or killed boss sets the counter to 1 and ends the exercise.
    if (tut2Turn(s) == kTut2MinibossTurn) createTutorial2Target(s, kMiniboss, kTut2MinibossX, 0);
    if (tut2Turn(s) < kTut2MinibossTurn) return;
    const Entity* boss = findEnemyByMovement(kMiniboss);
    if (boss == nullptr || boss->isDying() || (boss->flags & kEntityKilled) != 0) tut2Counter(s) = 1;
    if (tut2Counter(s) >= 1) tut2Done(s);
}

}  // namespace

void runTutorial2Exercise(Entity* s, int exercise) {
    // The number is stored before the dispatch; a number outside 1 to 10 changes nothing else.
    s->moveWork[kTutorialWordExerciseNumber] = exercise;
    switch (exercise) {
        case 1:
            tut2CollectPower(s);
            break;
        case 2:
            tut2ReachLevel(s);
            break;
        case 3:
            tut2Bloom(s);
            break;
        case 4:
            tut2ChangeType(s);
            break;
        case 5:
            tut2WideAttack(s);
            break;
        case 6:
            tut2SpearAttack(s);
            break;
        case 7:
            tut2MultiAttack(s);
            break;
        case 8:
            tut2RaiseLevels(s);
            break;
        case 9:
            tut2BigFlower(s);
            break;
        case 10:
            tut2Miniboss(s);
            break;
        default:
            break;
    }
}
