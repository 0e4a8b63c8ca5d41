#include "game/training/training_stats_editor.h"

#include "game/menus/menu_codes.h"
#include "game/menus/menu_page.h"

void enterTrainingStatsEditor(TrainingMenuScreen& menu) {
    menu.mode = kTrainingStatsGrid;
    menu.cursor = 0;
    menu.pulse = 0;
    menu.slides.statsEditor.Set(0);
}

void runTrainingStatsEditor(TrainingMenuScreen& menu) {
    if (unlockNoticeShowing() || !menuPressed("cancel") || menuPressed("ok")) return;
    playMenuSound(kMenuCancelSE);
    menu.mode = kTrainingGrid;
    menu.cursor = kRowStats;
    menu.pulse = 0;
    menu.slides.statsEditor.Set(0);
}
