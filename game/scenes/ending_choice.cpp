/*
 * Maps a finished run's scenario and character type to its ending script; for scenario 2, the game
 * store's flag chooses between its two endings.
 */
#include "game/scenes/ending_choice.h"

#include "engine/base/save_file_handler.h"

StringCode EndingIdForRun(int scenario, int characterType) {
    if (scenario == 1 && characterType == 0) return kEndingScenario1;
    if (scenario == 2 && characterType == 1) {
        const bool alternative = GameStore().GetInt(kAlternativeEndingCategory, kAlternativeEndingKey) == 1;
        return alternative ? kEndingScenario2Alternative : kEndingScenario2;
    }
    if (scenario == 101 && characterType == 2) return kEndingScenario101;
    return 0;
}
