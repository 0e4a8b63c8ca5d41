#pragma once
// The training result panel: what the attempt statistics hold, below the
// title of the boss rush's game-over screen; and the boss section table's
// row accessor of the training menu.
#include <vector>

#include "engine/base/string_code.h"
#include "game/world/progress/boss_section.h"

class DrawField;

// The result lines, system texts known by these codes (each a compiled text
// with printf-style arguments). A name argument is the system text whose
// identifier is the boss code or the section code.
inline constexpr StringCode kTrainingResultSection = 0x7c1c91d68a74c633ull;     // boss name, section name
inline constexpr StringCode kTrainingResultTurns = 0xb3289cdab96752b5ull;       // turns
inline constexpr StringCode kTrainingResultHits = 0xac3ece25a749401full;        // hit turns
inline constexpr StringCode kTrainingResultMisses = 0x21559f57ea524905ull;      // missed beats
inline constexpr StringCode kTrainingResultWorst = 0xf1148c3f71d31fdeull;       // boss name, section name
inline constexpr StringCode kTrainingResultWorstCount = 0x8cfb4e94ae682c8eull;  // hit turns

inline constexpr int kTrainingResultPriority = 31;

// Queues the lines of the last attempt at priority 31, the first at `top`.
// Before frame 160 of `timer` they wait above the screen; over the next 30
// frames they slide down together, then rest; `offset` moves them all down.
void drawTrainingResultPanel(DrawField* field, double top, int timer, double offset);

// The row of the table at `index`; null, with an Error, outside the table.
const BossSection* bossSectionAt(const std::vector<BossSection>& table, int index);
