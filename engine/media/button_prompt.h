#pragma once
// Button prompts: pages and scenes ask each frame for a label shown with the
// icons of the game inputs that trigger it; one strip at the bottom of the
// screen shows every prompt asked for in the frame.
// Stand-in: only the request list; still lacks the fonts, the strip and DrawAll.
#include <cstdint>
#include <vector>

struct ButtonPrompt {
    uint64_t labelCode;  // system-text code of the label
    uint64_t inputCode;  // game-input code
    int32_t life;        // 2 when requested
    uint8_t fresh;       // 1 when requested this frame

    // Refreshes the node of the same label and input, or appends one.
    static void Request(uint64_t labelCode, uint64_t inputCode);
};

struct ButtonPromptList {
    static ButtonPromptList& GetInstance();

    std::vector<ButtonPrompt> prompts;
};
