/*
 * Runs the training menu's stats editor, which changes the active world's live player directly.
 * runTrainingStatsEditor is called each frame. In grid mode it moves the cursor over the stat rows
 * and picks one. In an edit mode it passes the held frames of left and right to editTrainingStat
 * until ok or cancel returns to the grid, and neither undoes a change. Each stat has its own
 * repeat timing, all sums are clamped to 32-bit range, and scenario 2 repurposes two rows and adds
 * three level rows.
 */
#include "game/training/training_stats_editor.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "game/menus/menu_codes.h"
#include "game/menus/menu_page.h"
#include "game/training/practice_mode.h"
#include "game/world/entities/game_control.h"
#include "game/world/entities/held_item.h"
#include "game/world/progress/unlock_registry.h"

namespace {

// Scenario 1's item row cycles through these in order, starting from the empty loadout.
constexpr StringCode kStatsEditorScenario1Items[kTrainingItemChoicesScenario1] = {
    kTrainingEmptyLoadoutItem, kCharmItemCode,    StrCode("meat"),  StrCode("bomb"),
    StrCode("pudding"),        StrCode("mallet"), StrCode("magnet"), StrCode("belt"),
    StrCode("glove"),          StrCode("1up"),    kItemSc1Reward,
};
// Scenario 2's item row cycles through the flowers; keepTrainingFlower also uses this list to tell
// a flower from any other item.
constexpr StringCode kStatsEditorFlowers[kTrainingItemChoicesScenario2] = {
    StrCode("flowerNormal"), StrCode("flowerNewbie"), StrCode("flowerGraze"),
    StrCode("flowerCharge"), StrCode("flowerWhite"),
};

// Held-frame timings of the value steps.
constexpr int kStatsEditorRepeatFrom = 30;
constexpr int kStatsEditorRepeatEvery = 5;
// 121 is odd, so the first fast step is frame 122, then 124, 126 and so on; before that the
// ordinary repeat gives frames 1, 30, 35 … 120.
constexpr int kStatsEditorHpFastFrom = 121;   // HP rows step every other frame from here
constexpr int kStatsEditorHpFastEvery = 2;
// The item row acts on frames 1, 32, 40, 48 and so on.
constexpr int kStatsEditorItemFrom = 32;
constexpr int kStatsEditorItemEvery = 8;
// Flower-counter steps fall on frames 1, 30, 35 … 85, then from 90 on every third frame: 90, 93,
// 96.
constexpr int kStatsEditorFlowerFastFrom = 90;
constexpr int kStatsEditorFlowerFastEvery = 3;
constexpr int kStatsEditorGrazeRepeatStep = 50;
// The attack rule: above these levels, holding past these frames moves the
// level every frame, faster the longer it is held.
constexpr int kStatsEditorAttackHigh = 1000;
constexpr int kStatsEditorAttackHighHeld = 60;
constexpr int kStatsEditorAttackMid = 100;
constexpr int kStatsEditorAttackMidHeld = 120;
constexpr int kStatsEditorAttackSlowBelow = 50;  // at or below: repeat every 5th frame, else every 3rd

// True on the first held frame, then on every multiple of `every` from `from` on: with 5 and 30
// that is 1, 30, 35, 40.
bool statsEditorRepeat(int held, int every, int from) {
    return held == 1 || (held >= from && held % every == 0);
}
bool statsEditorStep(int held) { return statsEditorRepeat(held, kStatsEditorRepeatEvery, kStatsEditorRepeatFrom); }

// Adds without passing INT_MAX or INT_MIN, however long a key is held.
int32_t statsEditorAdd(int32_t value, int64_t delta) {
    // Sums in 64 bits first, so even a step of 50 near the limit cannot wrap.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} + delta, INT_MIN, INT_MAX));
}

// The signed step of a frame: -step for left, +step for right, left first.
int statsEditorDirection(int leftHeld, int rightHeld, bool (*acts)(int)) {
    // Holding both keys on a frame where both act gives 0, so nothing changes.
    int dir = 0;
    if (leftHeld > 0 && acts(leftHeld)) dir -= 1;
    if (rightHeld > 0 && acts(rightHeld)) dir += 1;
    return dir;
}

bool statsEditorHpStep(int held) {
    if (held >= kStatsEditorHpFastFrom) return held % kStatsEditorHpFastEvery == 0;
    return statsEditorStep(held);
}
bool statsEditorItemStep(int held) {
    return statsEditorRepeat(held, kStatsEditorItemEvery, kStatsEditorItemFrom);
}
bool statsEditorFlowerCounterStep(int held) {
    if (held >= kStatsEditorFlowerFastFrom) return held % kStatsEditorFlowerFastEvery == 0;
    return statsEditorStep(held);
}

void statsEditorClampPower(Entity& p) {
    // Keeps power strictly below the next level's cost and turns anything under 1 into 0.
    const int cost = p.nextLevelCost();
    if (p.power >= cost) p.power = cost - 1;
    if (p.power < 1) p.power = 0;
}

void statsEditorEditHp(Entity& p, int leftHeld, int rightHeld) {
    const int dir = statsEditorDirection(leftHeld, rightHeld, statsEditorHpStep);
    if (dir == 0) return;
    p.hp = statsEditorAdd(p.hp, int64_t{dir} * kStatHpStep);
    // HP never reaches 0 here: a step down to 0 or below sets it to one step instead, and raising
    // HP past the maximum lifts the maximum with it.
    if (p.hp <= 0) p.hp = kStatHpStep;
    if (p.hp > p.maxHp) p.maxHp = p.hp;
}

void statsEditorEditMaxHp(Entity& p, int leftHeld, int rightHeld) {
    const int dir = statsEditorDirection(leftHeld, rightHeld, statsEditorHpStep);
    if (dir == 0) return;
    p.maxHp = statsEditorAdd(p.maxHp, int64_t{dir} * kStatHpStep);
    // Lowering the maximum below HP pulls HP down to it, so HP never ends above the maximum after
    // this row.
    if (p.maxHp < 1) p.maxHp = kStatHpStep;
    if (p.hp > p.maxHp) p.hp = p.maxHp;
}

// The attack level falls or rises every frame once held long enough, by
// more the longer it is held; low levels use the ordinary repeat.
int statsEditorAttackDown(int level, int held) {
    // Worked numbers: level 1500 held 85 frames steps 1 + 25/10 = 3; level 500 held 140 frames
    // steps 1 + 20/10 = 3; level 40 held 35 frames steps 1, every fifth frame.
    if (held <= 0) return 0;
    if (level > kStatsEditorAttackHigh && held > kStatsEditorAttackHighHeld)
        return 1 + (held - kStatsEditorAttackHighHeld) / 10;
    if (level > kStatsEditorAttackMid && held > kStatsEditorAttackMidHeld)
        return 1 + (held - kStatsEditorAttackMidHeld) / 10;
    const int every = level > kStatsEditorAttackSlowBelow ? 3 : 5;
    return statsEditorRepeat(held, every, kStatsEditorRepeatFrom) ? 1 : 0;
}
// Rising has no rule for levels above 1000, so high levels speed up only through the 100 rule.
int statsEditorAttackUp(int level, int held) {
    if (held <= 0) return 0;
    if (level > kStatsEditorAttackMid && held > kStatsEditorAttackMidHeld)
        return 1 + (held - kStatsEditorAttackMidHeld) / 10;
    const int every = level > kStatsEditorAttackSlowBelow ? 3 : 5;
    return statsEditorRepeat(held, every, kStatsEditorRepeatFrom) ? 1 : 0;
}

void statsEditorEditAttack(Entity& p, int leftHeld, int rightHeld) {
    // Down applies first, and up reads the level after the drop, so holding both keys can pick a
    // different rule for each.
    p.attackLevel = statsEditorAdd(p.attackLevel, -int64_t{statsEditorAttackDown(p.attackLevel, leftHeld)});
    p.attackLevel = statsEditorAdd(p.attackLevel, statsEditorAttackUp(p.attackLevel, rightHeld));
    // The floor is 0, and power is re-clamped against the cost at the new level.
    if (p.attackLevel <= 0) p.attackLevel = 0;
    statsEditorClampPower(p);
}

void statsEditorEditGraze(Entity& p, int leftHeld, int rightHeld) {
    // Graze moves by 1 on the first frame and by 50 on each repeat frame; the result is right's
    // step minus left's.
    auto step = [](int held) -> int64_t {
        if (held == 1) return 1;
        return held >= kStatsEditorRepeatFrom && held % kStatsEditorRepeatEvery == 0 ? kStatsEditorGrazeRepeatStep : 0;
    };
    p.grazePoints = statsEditorAdd(p.grazePoints, step(rightHeld) - step(leftHeld));
    if (p.grazePoints <= 0) p.grazePoints = 0;
}

void statsEditorEditItem(Entity& p, int scenario, int leftHeld, int rightHeld) {
    const int dir = statsEditorDirection(leftHeld, rightHeld, statsEditorItemStep);
    if (dir == 0) return;
    int count = 0;
    const StringCode* items = trainingItemChoices(scenario, &count);
    // An item not in the list counts as index 0, so the first step lands on index 1 or on the last
    // entry.
    int at = 0;
    for (int i = 0; i < count; ++i) {
        if (items[i] == p.heldItem.code) {
            at = i;
            break;
        }
    }
    // Wraps both ways: index 0 with count 11 and dir -1 gives ((-1 % 11) + 11) % 11 = 10.
    at = ((at + dir) % count + count) % count;
    p.heldItem.set(items[at]);
}

void statsEditorEditCooldown(Entity& p, int leftHeld, int rightHeld) {
    const int length = p.heldItem.cooldownLength;
    // Items without a cooldown length leave this row inert; otherwise the cooldown stays within
    // 0..length and useCount follows it.
    if (length < 1) return;
    const int dir = statsEditorDirection(leftHeld, rightHeld, statsEditorStep);
    if (dir == 0) return;
    const int value = std::clamp(statsEditorAdd(p.heldItem.cooldown, dir), 0, length);
    p.heldItem.cooldown = value;
    p.heldItem.useCount = value;
}

void statsEditorEditUses(Entity& p, int leftHeld, int rightHeld) {
    const int most = p.heldItem.maxUses;
    // Items without uses leave this row inert; uses left stay within 0..maxUses.
    if (most < 1) return;
    const int dir = statsEditorDirection(leftHeld, rightHeld, statsEditorStep);
    if (dir == 0) return;
    p.heldItem.usesLeft = std::clamp(statsEditorAdd(p.heldItem.usesLeft, dir), 0, most);
}

void statsEditorEditFlowerCounter(Entity& p, int leftHeld, int rightHeld) {
    const int dir = statsEditorDirection(leftHeld, rightHeld, statsEditorFlowerCounterStep);
    if (dir == 0) return;
    p.chargeCounter = statsEditorAdd(p.chargeCounter, dir);
    if (p.chargeCounter < 1) p.chargeCounter = 0;
    p.prevChargeCounter = p.chargeCounter;
}

void statsEditorEditChargeType(Entity& p, int leftHeld, int rightHeld) {
    // Left goes 1→3, 2→1, anything else →2; right goes 1→2, 2→3, anything else →1, so an
    // out-of-range type snaps back into 1..3. With both keys held, left applies first.
    if (leftHeld > 0 && statsEditorStep(leftHeld)) p.chargeType = p.chargeType == 1 ? 3 : p.chargeType == 2 ? 1 : 2;
    if (rightHeld > 0 && statsEditorStep(rightHeld)) p.chargeType = p.chargeType == 1 ? 2 : p.chargeType == 2 ? 3 : 1;
}

void statsEditorEditLevel(int32_t& level, int leftHeld, int rightHeld) {
    const int dir = statsEditorDirection(leftHeld, rightHeld, statsEditorStep);
    if (dir == 0) return;
    level = statsEditorAdd(level, dir);
    // Levels never drop below 1.
    if (level <= 1) level = 1;
}

void statsEditorLeave(TrainingMenuScreen& menu, StringCode sound) {
    playMenuSound(sound);
    menu.mode = kTrainingStatsGrid;
    // Returns to the grid with the editor slide restarted; the edited values stay on the player.
    menu.slides.statsEditor.Set(0);
}

void statsEditorRunGrid(TrainingMenuScreen& menu) {
    const int n = trainingStatRowCount(menu.settings.scenario);
    // Each direction repeating this frame moves the cursor and plays a sound, so two keys held
    // together can move it twice.
    for (const char* d : {"menu-up", "menu-down", "menu-left", "menu-right"}) {
        if (!menuRepeats(d)) continue;
        menu.cursor = trainingStatsGridMove(menu.cursor, d, n);
        menu.pulse = 0;
        playMenuSound(kMenuCursorSE);
    }
    if (menuPressed("ok")) {
        playMenuSound(kMenuDecideSE);
        // The decide sound and slide reset come before the locks are checked. The locked HP row
        // therefore plays decide then cancel, and the max HP row in that mode plays decide and
        // stays in the grid.
        menu.slides.statsEditor.Set(0);
        // Every run of training mode 3 starts on one HP: its HP rows are locked.
        if (menu.settings.trainingMode == kTrainingModeNoMiss && menu.cursor == kStatHp) {
            playMenuSound(kMenuCancelSE);
        } else if (!(menu.settings.trainingMode == kTrainingModeNoMiss && menu.cursor == kStatMaxHp)) {
            menu.mode = kTrainingStatEdit + menu.cursor;
        }
    } else if (menuPressed("cancel")) {
        playMenuSound(kMenuCancelSE);
        // Back to the menu's main grid, with the cursor on the stats row.
        menu.mode = kTrainingGrid;
        menu.cursor = kRowStats;
        menu.pulse = 0;
    }
}

void statsEditorRunEdit(TrainingMenuScreen& menu) {
    if (menuPressed("ok")) {
        statsEditorLeave(menu, kMenuDecideSE);
        return;
    }
    if (menuPressed("cancel")) {
        statsEditorLeave(menu, kMenuCancelSE);
        return;
    }
    Entity& player = GameControl::GetInstance().activeWorld().player;
    // The edited row is the mode's distance from kTrainingStatEdit, so the edit modes map to rows
    // in order.
    editTrainingStat(player, menu.settings.scenario, menu.mode - kTrainingStatEdit, menuHeldFrames("menu-left"),
                     menuHeldFrames("menu-right"));
}

}  // namespace

int trainingStatRowCount(int scenario) { return scenario == 2 ? kStatRowsScenario2 : kStatRowsScenario1; }

const StringCode* trainingItemChoices(int scenario, int* count) {
    if (scenario == 2) {
        *count = kTrainingItemChoicesScenario2;
        return kStatsEditorFlowers;
    }
    *count = kTrainingItemChoicesScenario1;
    return kStatsEditorScenario1Items;
}

int trainingStatsGridMove(int cursor, const char* direction, int rowCount) {
    // Up from the first line stays put, and down past the last row wraps to the same column on the
    // first line. Left from column 0 wraps to the line's last column, or to the last row when that
    // cell is past the end. Right from the last column, or onto a cell past the end, returns to
    // the line's start.
    const int column = cursor % kStatColumns;
    const int lineStart = cursor - column;
    if (std::strcmp(direction, "menu-up") == 0) return cursor < kStatColumns ? cursor : cursor - kStatColumns;
    if (std::strcmp(direction, "menu-down") == 0)
        return cursor + kStatColumns >= rowCount ? column : cursor + kStatColumns;
    if (std::strcmp(direction, "menu-left") == 0) {
        const int target = column == 0 ? lineStart + kStatColumns - 1 : cursor - 1;
        return target >= rowCount ? rowCount - 1 : target;
    }
    if (std::strcmp(direction, "menu-right") == 0) {
        const int target = column == kStatColumns - 1 ? lineStart : cursor + 1;
        return target >= rowCount ? lineStart : target;
    }
    // Any other direction string leaves the cursor where it is.
    return cursor;
}

void editTrainingStat(Entity& p, int scenario, int row, int leftHeld, int rightHeld) {
    // In scenario 2 the cooldown and uses rows edit the flower counter and the charge type, and
    // the three level rows act; in scenario 1 the level rows do nothing.
    const bool second = scenario == 2;
    switch (row) {
        case kStatHp: statsEditorEditHp(p, leftHeld, rightHeld); break;
        case kStatMaxHp: statsEditorEditMaxHp(p, leftHeld, rightHeld); break;
        case kStatAttack: statsEditorEditAttack(p, leftHeld, rightHeld); break;
        // Power steps by 1 and is then held under the next level's cost.
        case kStatPower: {
            const int dir = statsEditorDirection(leftHeld, rightHeld, statsEditorStep);
            if (dir != 0) {
                p.power = statsEditorAdd(p.power, dir);
                statsEditorClampPower(p);
            }
            break;
        }
        case kStatGraze: statsEditorEditGraze(p, leftHeld, rightHeld); break;
        case kStatItem: statsEditorEditItem(p, scenario, leftHeld, rightHeld); break;
        case kStatCooldown:
            second ? statsEditorEditFlowerCounter(p, leftHeld, rightHeld) : statsEditorEditCooldown(p, leftHeld, rightHeld);
            break;
        case kStatUses:
            second ? statsEditorEditChargeType(p, leftHeld, rightHeld) : statsEditorEditUses(p, leftHeld, rightHeld);
            break;
        case kStatWideLevel: if (second) statsEditorEditLevel(p.wideLevel, leftHeld, rightHeld); break;
        case kStatPierceLevel: if (second) statsEditorEditLevel(p.spearLevel, leftHeld, rightHeld); break;
        case kStatMultiLevel: if (second) statsEditorEditLevel(p.multiLevel, leftHeld, rightHeld); break;
        default: break;
    }
}

void keepTrainingFlower(Entity& player, int scenario) {
    if (scenario != 2) return;
    for (StringCode flower : kStatsEditorFlowers) {
        if (player.heldItem.code == flower) return;
    }
    // Writes the code field alone, unlike the item row, which goes through set().
    player.heldItem.code = StrCode("flowerNormal");
}

void enterTrainingStatsEditor(TrainingMenuScreen& menu) {
    menu.mode = kTrainingStatsGrid;
    // Always opens on the first row.
    menu.cursor = 0;
    menu.pulse = 0;
    menu.slides.statsEditor.Set(0);
}

void runTrainingStatsEditor(TrainingMenuScreen& menu) {
    // Reads no input while an unlock notice is showing.
    if (unlockNoticeShowing()) return;
    if (menu.mode == kTrainingStatsGrid) {
        statsEditorRunGrid(menu);
    } else if (menu.mode >= kTrainingStatEdit && menu.mode <= kTrainingStatEditLast) {
        statsEditorRunEdit(menu);
    }
}
