/*
 * Per-turn movement routines for the second tutorial's targets, its mini-boss and minions, and the
 * companion, plus the companion's draw routine and the tutorial spawner's kill trackers. Each
 * routine keeps its state in the entity's moveWork words: a step count advanced once per turn, a
 * leave word that, once set, moves the entity right every turn, and routine-specific words such as
 * a minion's index and its boss's handle. Enemies find each other by walking findEnemyByMovement
 * chains. The kill trackers read the kill flags left by the enemies' turn and advance the
 * spawner's exercise counter.
 */
#include <algorithm>
#include <cmath>

#include "engine/base/look_basics.h"
#include "engine/media/draw_field.h"
#include "game/player/random_drops.h"
#include "game/training/tutorial1.h"
#include "game/training/tutorial2.h"
#include "game/training/tutorial_talk.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/look_helpers.h"

namespace {

// Columns a leaving target moves right on each of its turns.
constexpr int kT2LeaveColumns = 5;
constexpr int kT2MinionLeaveColumns = 3;
// The attack-toggle spawner's drop by the charge type it holds (1-3).
constexpr StringCode kT2ToggleItems[] = {kChargeToggle1Item, kChargeToggle2Item, kChargeToggle3Item};
constexpr int kT2CompanionLeaveColumns = 3;
// Written back into hp on every turn by mp_holchan_practice2, so damage never carries over from
// one turn to the next.
constexpr int32_t kT2CompanionHp = 99999999;
constexpr int32_t kT2PickupPower = 0;
constexpr int32_t kT2PickupHeart = 1;
constexpr int kT2WideGroupLeft = 2;  // a wide group with this many left walks off
// A spear target fires when step mod 8 equals 5, which is on steps 5, 13, 21 and so on.
constexpr int kT2SpearFireEvery = 8;
constexpr int kT2SpearFireStep = 5;
// The shot slides one column left on its turns 1 and 2, then stays put until turn 7 marks it
// consumed.
constexpr int kT2ShotSlideTurns = 2;
constexpr int kT2ShotLastTurn = 7;
constexpr int32_t kT2ShotDamage = 1;
constexpr StringCode kT2ShotLook = StrCode("ap_generic_bullet_straight");
// Phases 1 and 2 of step mod 4 put a multitarget one row above home, and phases 0 and 3 one row
// below, so steps 1 and 2 go up, 3 and 4 go down, and 5 and 6 go up again.
constexpr int kT2ZigzagEvery = 4;
// The mini-boss: HP by the player's attack level, a minion back every fourth
// step, a row move on steps 0 and 1 of every eight (up on move counts 2-5).
constexpr int32_t kT2MinibossHpPerLevel = 12;
constexpr int kT2MinionReturnEvery = 4;
constexpr int kT2MinibossMoveEvery = 8;
constexpr int kT2MinibossFirstMoveStep = 2;
constexpr int kT2MinibossDrops = 3;
constexpr int32_t kT2MinionHp = 5;
constexpr uint64_t kT2MinionFlags = kEntityLive | kEntityLastGroup;
constexpr StringCode kT2MinionLook = StrCode("ap_onmyoBall");
// A minion keeps circling for one turn after its boss starts dying and leaves on the second such
// turn.
constexpr int kT2MinionStaysDyingTurns = 2;
// The minions' places around the mini-boss, by (step + index) mod 8.
struct T2Offset {
    int8_t dx, dy;
};
// The eight neighbour cells in ring order, so each step moves a minion to the adjacent slot.
constexpr T2Offset kT2MinionOffsets[kMinibossMinions] = {
    {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1},
};
// Drawing the companion.
constexpr double kT2SlideFrames = 7.0;
// The hop rises 20 pixels over 7 frames and falls over 8, so it covers frames 0 to 14 after a
// move.
constexpr double kT2HopHeight = 20.0;
constexpr double kT2HopRise = 7.0;
constexpr double kT2HopFall = 8.0;
// Its frames: in the air, then standing 18, 20, 18 and 17 after a turn.
constexpr StringCode kT2AirFrame = 8;
constexpr StringCode kT2LandFrame = 18;
constexpr StringCode kT2StepFrame = 20;
constexpr StringCode kT2StandFrame = 17;
constexpr int kT2LandFrames = 6;
constexpr int kT2StepLastFrame = 10;
constexpr int kT2SettleLastFrame = 15;
constexpr int kT2CompanionPriority = 11;

Entity& t2Player() {
    return GameControl::GetInstance().activeWorld().player;
}
bool t2Killed(const Entity* e) {
    return (e->flags & kEntityKilled) != 0;
}
bool t2Leaving(const Entity* e) {
    return e->moveWork[kTargetWordLeave] != 0;
}

// Calls dropPickup once per pickup, so a count of 0 drops nothing.
void t2Drops(Entity* e, int count, int32_t type) {
    for (int i = 0; i < count; ++i)
        dropPickup(e, 0, type);
}

// A power spawner: `drops` power pickups when defeated; leaves when told.
int32_t t2PowerSpawner(Entity* e, int drops) {
    ++e->moveWork[kTargetWordStep];
    // A kill whose hp equals kTutorialRemovalHp drops nothing.
    if (t2Killed(e) && e->hp != kTutorialRemovalHp) t2Drops(e, drops, kT2PickupPower);
    // Once the leave word is set, the spawner moves right on every turn until it is dying.
    if (t2Leaving(e) && !e->isDying()) e->x += kT2LeaveColumns;
    return 0;
}

int t2CountStanding(StringCode key) {
    int n = 0;
    for (Entity* e = findEnemyByMovement(key); e != nullptr; e = findEnemyByMovement(key, e)) {
        if (!e->isDying()) ++n;
    }
    return n;
}

Entity* t2StandingInRow(StringCode key, int row) {
    for (Entity* e = findEnemyByMovement(key); e != nullptr; e = findEnemyByMovement(key, e)) {
        if (!e->isDying() && e->y == row) return e;
    }
    return nullptr;
}

void t2FireSpearShot(const Entity* e) {
    Entity* shot = createProjectile();
    shot->x = shot->prevX = e->x;
    shot->y = shot->prevY = e->y;
    shot->attackLevel = kT2ShotDamage;
    shot->kind = kSpearShotKind;
    shot->spriteId = kSpearShotVariant;
    shot->movementKey = kSpearShot;
    shot->animationKey = kT2ShotLook;
}

int32_t& t2TutorialCounter(Entity* spawner) {
    return spawner->moveWork[kTutorialWordCounter];
}

// The indices 0-7 of the mini-boss's minions present on the field.
void t2PresentMinions(bool (&present)[kMinibossMinions]) {
    // Only minions with hp above 0 and an index from 0 to 7 are marked. The caller must zero the
    // array first, because unmarked slots are left untouched.
    for (Entity* m = findEnemyByMovement(kMinibossMinion); m != nullptr;
         m = findEnemyByMovement(kMinibossMinion, m)) {
        const int i = m->moveWork[kMinionWordIndex];
        if (m->hp > 0 && i >= 0 && i < kMinibossMinions) present[i] = true;
    }
}

// Makes minion `index` of the mini-boss; false when EASY skips it.
bool t2MakeMinion(const Entity* boss, int index) {
    // On EASY only the even indices 0, 2, 4 and 6 are ever made.
    if (boss->difficulty == kDifficultyEasy && index % 2 == 1) return false;
    Entity* m = createEnemy();
    m->flags = kT2MinionFlags;
    m->x = m->prevX = boss->x;
    m->y = m->prevY = boss->y;
    m->difficulty = boss->difficulty;
    m->moveWork[kMinionWordIndex] = index;
    m->hp = m->prevHp = m->maxHp = kT2MinionHp;
    m->attackLevel = 0;
    m->defence = 0;
    m->kind = kMinionKind;
    m->movementKey = kMinibossMinion;
    m->animationKey = kT2MinionLook;
    // The minion starts with the boss's step, so minion i sits in ring slot (step + i) mod 8 and
    // no two minions share a slot.
    m->moveWork[kMinionWordStep] = boss->moveWork[kMinibossWordStep];
    m->moveWork[kMinionWordMoves] = 0;
    // The boss's handle is stored in a moveWork word, and mp_tutorial_sc2_miniboss_minion resolves
    // it back with getEnemyPtr.
    m->moveWork[kMinionWordBoss] = static_cast<int32_t>(boss->handle);
    return true;
}

void t2MinibossFirstTurn(Entity* e) {
    e->moveWork[kMinibossWordStarted] = 1;
    e->moveWork[kMinibossWordMoves] = 0;
    for (int i = 0; i < kMinibossMinions; ++i)
        t2MakeMinion(e, i);
    // The HP scales with the player's attack level at the boss's first turn: at attack level 3 the
    // boss gets 36.
    const int32_t hp = kT2MinibossHpPerLevel * t2Player().attackLevel;
    e->hp = e->prevHp = e->maxHp = e->prevMaxHp = hp;
}

void t2MinionReturns(Entity* e) {
    bool present[kMinibossMinions] = {};
    t2PresentMinions(present);
    for (int i = 0; i < kMinibossMinions; ++i) {
        // At most one minion returns per call: the lowest absent index that t2MakeMinion accepts.
        // On EASY the odd indices are refused and skipped over.
        if (!present[i] && t2MakeMinion(e, i)) return;
    }
}

void t2MinibossMoves(Entity* e, int step) {
    // The boss moves only on steps 8, 9, 16, 17 and so on. Its move counts 0 and 1 go down a row,
    // 2 to 5 go up, and 6 and 7 go down, so after eight moves it is back on its starting row.
    if (step <= kT2MinibossFirstMoveStep || step % kT2MinibossMoveEvery > 1) return;
    const int moves = e->moveWork[kMinibossWordMoves]++ % kT2MinibossMoveEvery;
    e->y += moves >= 2 && moves <= 5 ? -1 : 1;
}

}  // namespace

int32_t mp_tutorial_powerspawner1(Entity* e) {
    return t2PowerSpawner(e, 1);
}
int32_t mp_tutorial_powerspawner2(Entity* e) {
    return t2PowerSpawner(e, 3);
}
int32_t mp_tutorial_powerspawner3(Entity* e) {
    return t2PowerSpawner(e, 4);
}

int32_t mp_tutorial_attacktoggleitemspawner(Entity* e) {
    // The charge type is read from the step word, which this routine never advances. The type
    // selects entry type - 1 of kT2ToggleItems.
    const int type = e->moveWork[kTargetWordStep];
    if (t2Killed(e) && e->hp != kTutorialRemovalHp && type >= kChargeWide && type <= kChargeMulti) {
        dropItem(e, 0, kT2ToggleItems[type - 1], 0, e->x, e->y);
    }
    if (t2Leaving(e) && !e->isDying()) e->x += kT2LeaveColumns;
    return 0;
}

int32_t mp_tutorial_sc2_widetarget(Entity* e) {
    ++e->moveWork[kTargetWordStep];
    if (e->isDying()) return 0;
    // Each wide target counts its standing group on its own turn, so every survivor turns to leave
    // once two or fewer remain.
    if (t2CountStanding(e->movementKey) <= kT2WideGroupLeft) e->moveWork[kTargetWordLeave] = kTargetLeave;
    if (t2Leaving(e)) e->x += kT2LeaveColumns;
    return 0;
}

int32_t mp_tutorial_sc2_speartarget1(Entity* e) {
    const int step = ++e->moveWork[kTargetWordStep];
    if (e->isDying()) return 0;
    // A front spear target leaves once no standing second spear target shares its row. While
    // leaving, it no longer fires.
    if (t2StandingInRow(kSpearTarget2, e->y) == nullptr) e->moveWork[kTargetWordLeave] = kTargetLeave;
    if (t2Leaving(e)) {
        e->x += kT2LeaveColumns;
    } else if (step % kT2SpearFireEvery == kT2SpearFireStep) {
        t2FireSpearShot(e);
    }
    return 0;
}

int32_t mp_tutorial_sc2_speartarget2(Entity* e) {
    ++e->moveWork[kTargetWordStep];
    if (t2Leaving(e) && !e->isDying()) e->x += kT2LeaveColumns;
    return 0;
}

int32_t mp_tutorial_sc2_speartarget1_shot(Entity* e) {
    // Uses moveWork word 0 as the shot's own turn count.
    const int turn = ++e->moveWork[0];
    if (turn <= kT2ShotSlideTurns) --e->x;
    if (turn == kT2ShotLastTurn) e->flags |= kEntityConsumed;
    return 0;
}

int32_t mp_tutorial_sc2_multitarget1(Entity* e) {
    const int step = ++e->moveWork[kTargetWordStep];
    if (e->isDying()) return 0;
    int32_t& home = e->moveWork[kTargetWordHome];
    // The home row is taken on the first step, and the zigzag and the guard-fell move are both
    // measured from it.
    if (step == 1) home = e->y;
    // A drop in guard turns since the last turn marks the guard as fallen, which overrides any
    // leave word set earlier.
    if (e->guardTurns < e->prevGuardTurns) e->moveWork[kTargetWordLeave] = kTargetGuardFell;
    switch (e->moveWork[kTargetWordLeave]) {
        case kTargetLeave:
            e->x += kT2LeaveColumns;
            break;
        case kTargetGuardFell:
            e->x += kT2LeaveColumns;
            // This flips between home - 1 and home + 1 on every turn while the target moves off to
            // the right.
            e->y = e->y == home - 1 ? home + 1 : home - 1;
            break;
        default: {
            const int phase = step % kT2ZigzagEvery;
            e->y = phase == 1 || phase == 2 ? home - 1 : home + 1;
            break;
        }
    }
    return 0;
}

int32_t mp_tutorial_sc2_miniboss(Entity* e) {
    // Drops are checked before the dying return, so the boss drops its three power and three heart
    // pickups on the turn it is killed.
    if (t2Killed(e)) {
        t2Drops(e, kT2MinibossDrops, kT2PickupPower);
        t2Drops(e, kT2MinibossDrops, kT2PickupHeart);
    }
    if (e->isDying()) return 0;
    const int step = ++e->moveWork[kMinibossWordStep];
    // The setup runs on the boss's first live turn, which is step 1. Step 1 also passes the return
    // check below, but every minion is present by then, so none is added.
    if (e->moveWork[kMinibossWordStarted] == 0) t2MinibossFirstTurn(e);
    if (step % kT2MinionReturnEvery == 1) t2MinionReturns(e);
    t2MinibossMoves(e, step);
    return 0;
}

int32_t mp_tutorial_sc2_miniboss_minion(Entity* e) {
    if (t2Killed(e)) dropPickup(e, 0, kT2PickupPower);
    if (e->isDying()) return 0;
    const Entity* boss = getEnemyPtr(static_cast<EntityHandle>(e->moveWork[kMinionWordBoss]));
    // The boss-dying count rises on each turn the boss is seen dying. A boss the lookup no longer
    // finds sends the minion away at once.
    if (boss != nullptr && boss->isDying()) ++e->moveWork[kMinionWordBossDying];
    if (boss == nullptr || e->moveWork[kMinionWordBossDying] >= kT2MinionStaysDyingTurns) {
        e->x += kT2MinionLeaveColumns;
        return 0;
    }
    const int step = ++e->moveWork[kMinionWordStep];
    ++e->moveWork[kMinionWordMoves];
    // Example: the minion with index 2 on step 3 takes slot 5, the cell at (boss.x + 1, boss.y +
    // 1).
    const T2Offset& at = kT2MinionOffsets[(step + e->moveWork[kMinionWordIndex]) % kMinibossMinions];
    e->x = boss->x + at.dx;
    e->y = boss->y + at.dy;
    return 0;
}

// The kill trackers run as the tutorial spawner's post-turn hook, after the
// enemies' turn: they see that turn's kills.
int32_t mp_spawner_tutorial2_killtrack1(Entity* spawner) {
    int kills = 0;
    bool anyLive = false;
    for (const Entity& e : GameControl::GetInstance().activeWorld().enemies) {
        if (!e.isLive()) continue;
        anyLive = true;
        if (t2Killed(&e)) ++kills;
    }
    // The counter rises once per turn in which three or more live enemies carry the kill flag,
    // however many more there are.
    if (anyLive && kills >= 3) ++t2TutorialCounter(spawner);
    return 0;
}

int32_t mp_spawner_tutorial2_killtrack2(Entity* spawner) {
    for (Entity* back = findEnemyByMovement(kSpearTarget2); back != nullptr;
         back = findEnemyByMovement(kSpearTarget2, back)) {
        // Each killed back spear target counts only if a front spear target still stands in its
        // row.
        if (t2Killed(back) && t2StandingInRow(kSpearTarget1, back->y) != nullptr)
            ++t2TutorialCounter(spawner);
    }
    return 0;
}

int32_t mp_spawner_tutorial2_killtrack3(Entity* spawner) {
    for (Entity* m = findEnemyByMovement(kMultiTarget1); m != nullptr;
         m = findEnemyByMovement(kMultiTarget1, m)) {
        // Only multitargets killed while their leave word is still 0 count: neither told to leave
        // nor caught after their guard fell.
        if (t2Killed(m) && m->moveWork[kTargetWordLeave] == 0) ++t2TutorialCounter(spawner);
    }
    return 0;
}

int32_t mp_holchan_practice2(Entity* e) {
    e->flags |= kEntityGuarded;
    // Both the companion's hp and the player's hp are refilled on every companion turn.
    e->hp = e->prevHp = kT2CompanionHp;
    Entity& p = t2Player();
    p.hp = p.maxHp;
    if (e->moveWork[kCompanionWordLeave] == 1) e->x += kT2CompanionLeaveColumns;
    return 0;
}

int32_t ap_holchan_tutorial(Entity* e, DrawField* field) {
    if (e == nullptr || field == nullptr) return 0;
    const int frame = GameControl::GetInstance().framesSinceTurn;
    const ScreenPoint from = cellScreenPosition(e->prevX, e->prevY);
    const ScreenPoint to = cellScreenPosition(e->x, e->y);
    // The slide eases from the previous cell to the current one over 7 frames after the turn.
    const double u = EaseOutQuad01(frame / kT2SlideFrames);
    double x = from.x + (to.x - from.x) * u;
    double y = from.y + (to.y - from.y) * u;
    const bool moved = e->x != e->prevX || e->y != e->prevY;
    bool inAir = false;
    // The hop happens only after an actual move and lasts for frames 0 to 14.
    if (moved && frame < kT2HopRise + kT2HopFall) {
        inAir = true;
        y -= frame < kT2HopRise ? kT2HopHeight * EaseOutQuad01(frame / kT2HopRise)
                                : kT2HopHeight * (1.0 - easeInUnit((frame - kT2HopRise) / kT2HopFall));
    }
    // After a turn without a move, frames 0 to 5 show frame 18, 6 to 10 show 20, 11 to 15 show 18,
    // and 16 onwards show 17. After a move, the air frame covers 0 to 14, then 15 shows 18.
    StringCode sprite = kT2StandFrame;
    if (inAir) {
        sprite = kT2AirFrame;
    } else if (frame < kT2LandFrames) {
        sprite = kT2LandFrame;
    } else if (frame <= kT2StepLastFrame) {
        sprite = kT2StepFrame;
    } else if (frame <= kT2SettleLastFrame) {
        sprite = kT2LandFrame;
    }
    field->queueSprite({.family = e->kind, .id = sprite, .priority = kT2CompanionPriority, .x = x, .y = y,
                        .originX = 0.5, .originY = 0.5});
    return 0;
}
