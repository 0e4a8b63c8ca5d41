#include "game/training/training_menu_page.h"

#include "game/menus/menu_codes.h"
#include "game/menus/menu_pages.h"

int trainingMenuPage(ProcessEntryData* entry, DrawField* field) {
    if (!runLeastMenuPage(trainingMenuPage, entry, field, "TRAINING MENU")) return 0;
    ProcessManager& pages = ProcessManager::GetInstance();
    playMenuSound(kMenuDecideSE);
    pages.SetValue(1, kScenarioKey);
    pages.SetValue(1, kStageKey);
    pages.SetValue(1, kTrainingSectionKey);
    pages.SetValue(kMenuRequestTraining, kMenuResultKey);
    pages.Close(trainingMenuPage);
    return 0;
}
