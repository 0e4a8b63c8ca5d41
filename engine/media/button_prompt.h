#pragma once
// Button prompts: pages and scenes ask each frame for a label shown with the
// icons of the game inputs that trigger it; once a frame every prompt asked
// for is drawn as one strip anchored at a right edge, over a background that
// slides in while prompts exist and out when none are asked for.
#include <cstdint>
#include <vector>

class DrawField;
class TBDataBundle;

struct ButtonPrompt {
    uint64_t labelCode;  // system-text code of the label
    uint64_t inputCode;  // game-input code
    int32_t life;        // 2 when requested
    uint8_t fresh;       // 1 when requested this frame

    // Refreshes the node of the same label and input, or appends one.
    static void Request(uint64_t labelCode, uint64_t inputCode);
    // Draws the prompts of the frame on the field at the priority, their
    // right end at rightX and their middle at y, then empties the list.
    // Without a field nothing is drawn and the list is still emptied.
    static void DrawAll(DrawField* field, int32_t priority, double rightX, double y);
};

struct ButtonPromptList {
    // Layout of the strip: each icon takes this much room, a label is set
    // off by the gap before it and the space after it.
    static constexpr double kIconAdvance = 25.0;
    static constexpr double kLabelGap = 6.0;
    static constexpr double kLabelSpace = 10.0;
    // The strip's height in pixels; it is as wide as the screen.
    static constexpr int kStripHeight = 40;
    // The strip's pieces: the repeated body column and the left cap.
    static constexpr uint64_t kStripBodyFamily = 0x2088dd6d8ce103eaULL;
    static constexpr uint64_t kStripCapFamily = 0x8d2b0070e961d064ULL;

    static ButtonPromptList& GetInstance();

    // Fonts, label offset, slide and text holder as the game draws them, and
    // the strip screen built once its two sprites exist (start-up).
    void Setup();

    uint64_t font = 0;
    uint64_t edgeFont = 0;  // 0 = none
    int32_t labelOffsetY = 0;
    std::vector<ButtonPrompt> prompts;
    double slide = 0.0;  // visible width of the strip; eased each drawn frame
    TBDataBundle* texts = nullptr;
    int32_t stripScreen = 0;  // kit screen of the strip; 0 while not built
};
