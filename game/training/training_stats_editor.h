#pragma once
// The training menu's player-stats editor: the stat rows of the live player
// edited by hand when "Player Stats" is set to edited. StatsGrid moves the
// cursor between stat rows; StatEdit (kTrainingStatEdit + row) changes one.
#include <cstdint>

#include "engine/base/string_code.h"
#include "game/training/training_menu_cards.h"

class DrawField;
struct Entity;

// The stat rows, in cursor order; rows 8..10 exist only in scenario 2.
enum TrainingStatRow : int32_t {
    kStatHp = 0,
    kStatMaxHp = 1,
    kStatAttack = 2,
    kStatPower = 3,
    kStatGraze = 4,
    kStatItem = 5,
    kStatCooldown = 6,  // scenario 2: the flower counter ("Powerup status")
    kStatUses = 7,      // scenario 2: the charge-attack type
    kStatWideLevel = 8,
    kStatPierceLevel = 9,
    kStatMultiLevel = 10,
};

inline constexpr int kStatRowsScenario1 = 8;
inline constexpr int kStatRowsScenario2 = 11;
inline constexpr int kStatColumns = 4;
inline constexpr int kStatHpStep = 500;  // thousandths: half a point of HP

// The item list of the Item / Flower row.
inline constexpr StringCode kTrainingEmptyLoadoutItem = 0x000000000002B595ull;  // the empty loadout entry
inline constexpr int kTrainingItemChoicesScenario1 = 11;
inline constexpr int kTrainingItemChoicesScenario2 = 5;

int trainingStatRowCount(int scenario);
// The item codes of the scenario's Item / Flower row, in list order.
const StringCode* trainingItemChoices(int scenario, int* count);
// Where the stats grid's cursor goes from `cursor` for the named direction.
int trainingStatsGridMove(int cursor, const char* direction, int rowCount);
// One frame of left / right on stat row `row` of the live player, given the
// frames each direction has been held (0 = up); left acts before right.
void editTrainingStat(Entity& player, int scenario, int row, int leftHeld, int rightHeld);
// In scenario 2 a held item that is not a flower becomes "flowerNormal".
void keepTrainingFlower(Entity& player, int scenario);

// Enters StatsGrid with the cursor on stat row 0 and the editor's slide cleared.
void enterTrainingStatsEditor(TrainingMenuScreen& menu);
// One frame of input in StatsGrid or StatEdit.
void runTrainingStatsEditor(TrainingMenuScreen& menu);
// The editor's part of every drawn frame of the menu (off screen outside
// the editor): the flower keep, then labels, values, markers and hints.
void drawTrainingStatsEditor(TrainingMenuScreen& menu, DrawField* field);
// The editor's x offset for the menu's grid slide value.
double trainingStatsEditorOffset(int gridSlide);
// Where stat row `row`'s label sits for the grid slide value.
void trainingStatLabelSpot(int row, int gridSlide, double* x, double* y);
