#include "game/menus/flower_panel.h"

#include "engine/media/button_prompt.h"
#include "game/menus/menu_codes.h"
#include "game/menus/prompt_labels.h"

namespace {
constexpr uint64_t kItemTitleFamily = 0x96f80bf91ff7daeaull;
}  // namespace

int flowerPanel(ProcessEntryData* entry, DrawField* field, MenuPage, int step, int index) {
    if (step == kLoadoutConfirmed) ProcessManager::GetInstance().SetPair(kLoadoutKey, 0, 0);
    if (isLoadoutNotice(step)) return 0;
    int result = 0;
    if (isLoadoutPanelActive(entry, step, index)) {
        ButtonPrompt::Request(kPromptConfirmLabel, StrCode("ok"));
        ButtonPrompt::Request(kPromptBackLabel, StrCode("cancel"));
        result = loadoutConfirmOrBack(false);
    }
    if (entry->usability != kPageDeactivated) drawLoadoutTitle(field, kItemTitleFamily, loadoutTitleX(index));
    return result;
}
