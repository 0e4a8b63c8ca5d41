#include "engine/media/button_prompt.h"

ButtonPromptList& ButtonPromptList::GetInstance() {
    static ButtonPromptList list;
    return list;
}

void ButtonPrompt::Request(uint64_t labelCode, uint64_t inputCode) {
    for (ButtonPrompt& node : ButtonPromptList::GetInstance().prompts) {
        if (node.labelCode == labelCode && node.inputCode == inputCode) {
            node.life = 2;
            node.fresh = 1;
            return;
        }
    }
    ButtonPromptList::GetInstance().prompts.push_back({labelCode, inputCode, 2, 1});
}
