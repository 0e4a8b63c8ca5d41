#pragma once
// On-screen debug messages: up to 512 short texts, each with a colour and a
// lifetime in frames, drawn over the game and fading out.
// Stand-in: posting and ageing only; still lacks the drawing of Draw, Compare and the font.
#include <cstdint>

#include "engine/core/string_code.h"

class OnScreenDbg {
public:
    static constexpr int kMessageCount = 512;
    static constexpr int kTextSize = 1024;

    struct Message {
        int32_t index;        // its position at construction, kept through sorting
        int32_t remaining;    // frames left
        int32_t lifetime;     // frames it was posted with
        int32_t colour;       // 0xRRGGBB
        uint64_t stamp;       // frame counter when posted
        char text[kTextSize];
    };

    static OnScreenDbg& GetInstance();

    // Posts "%10llu - message" (the frame counter first) in the first free
    // entry; with every entry live the message is dropped.
    static void Print(int colour, int lifetime, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Once a frame: ages the live messages by one frame and counts the frame
    // (drawing them from (x, y) down is what the stand-in lacks).
    void Draw(int x, int y);

    // Test seam: the construction state (no live message, frame counter 0).
    void ResetForTesting();

    StringCode font = 0;
    int32_t lineHeight = 12;
    uint64_t frameCounter = 0;
    Message messages[kMessageCount];

private:
    OnScreenDbg();
};
