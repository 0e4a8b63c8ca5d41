#pragma once
// On-screen debug messages: up to 512 short texts, each with a colour and a
// lifetime in frames, drawn with an outline over the game and fading out.
#include <cstdint>

#include "engine/base/string_code.h"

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
    OnScreenDbg();

    // Posts "%10llu - message" (the frame counter first) in the first free
    // entry; with every entry live the message is dropped.
    static void Print(int colour, int lifetime, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Draws the live messages one row apart from (x, y) on the current
    // target, oldest first, ages each by a frame and counts the frame.
    static void Draw(int x, int y);

    // Drawing order: by stamp, then by index.
    static bool Compare(const Message& a, const Message& b);

    // Opacity of a message with `remaining` of `lifetime` frames left, 0..1:
    // short messages fade over their second half, longer ones over their
    // last 30 frames.
    static double Fade(int remaining, int lifetime);
    // The outline that stands out against the colour: black behind light
    // colours, white behind dark ones.
    static int OutlineColour(int colour);


    StringCode font = 0;  // the FontControl font; the kit's default font while unknown
    int32_t lineHeight = 12;
    uint64_t frameCounter = 0;
    Message messages[kMessageCount];

private:
};
