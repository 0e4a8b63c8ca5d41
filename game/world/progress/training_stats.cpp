/*
 * Keeps training's per-section rows and attempt results; recordSection, closeAttempt and reset do
 * nothing while the game object is simulating. recordSection writes the game object's section
 * counters into the current pair's row, and closeAttempt derives totals, worst row and streak from
 * those rows, then empties them but keeps the current pair.
 */
#include "game/world/progress/training_stats.h"

#include "game/world/entities/game_control.h"

namespace {

bool trainingStatsSimulating() {
    return GameControl::GetInstance().simulating != 0;
}

}  // namespace

void TrainingStats::recordSection() {
    if (trainingStatsSimulating()) return;
    const GameControl& g = GameControl::GetInstance();
    SectionRow* row = nullptr;
    for (SectionRow& r : rows) {
        if (r.boss == currentBoss && r.section == currentSection) {
            row = &r;
            break;
        }
    }
    // A new pair is appended; an already recorded pair is overwritten, not summed.
    if (row == nullptr) row = &rows.emplace_back(SectionRow{currentBoss, currentSection, 0, 0, 0});
    row->turns = g.sectionTurns;
    row->hitTurns = g.sectionHitTurns;
    row->missedBeats = g.sectionMissedBeats;
    sectionOpen = false;
}

void TrainingStats::recomputeTotals() {
    totalTurns = totalHitTurns = totalMissedBeats = 0;
    worstBoss = worstSection = 0;
    worstHitTurns = 0;
    int32_t most = 0;
    for (const SectionRow& r : rows) {
        totalTurns += r.turns;
        totalHitTurns += r.hitTurns;
        totalMissedBeats += r.missedBeats;
        // Ties go to the later row.
        if (r.hitTurns > 0 && r.hitTurns >= most) {
            most = r.hitTurns;
            worstBoss = r.boss;
            worstSection = r.section;
            worstHitTurns = r.hitTurns;
        }
    }
}

void TrainingStats::closeAttempt(bool success) {
    if (trainingStatsSimulating()) return;
    lastSucceeded = success;
    lastBoss = currentBoss;
    lastSection = currentSection;
    // Must run before rows.clear below discards the rows.
    recomputeTotals();
    const bool flawless = success && totalHitTurns == 0 && totalMissedBeats == 0;
    // Any failure, hit turn or missed beat resets the streak to 0.
    flawlessStreak = flawless ? flawlessStreak + 1 : 0;
    rows.clear();
    sectionOpen = false;
}

void TrainingStats::reset() {
    if (trainingStatsSimulating()) return;
    rows.clear();
    lastSucceeded = false;
    totalTurns = totalHitTurns = totalMissedBeats = 0;
    flawlessStreak = 0;
    lastBoss = lastSection = 0;
    worstBoss = worstSection = 0;
    worstHitTurns = 0;
    sectionOpen = false;
    currentBoss = currentSection = 0;
}
