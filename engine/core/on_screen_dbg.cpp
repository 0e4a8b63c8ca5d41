/*
 * Keeps a fixed pool of debug message entries in one instance. Print formats a message, prefixes
 * it with the frame counter and stores it in the first free entry. Draw, called once a frame,
 * counts down each live message and advances the frame counter.
 */
#include "engine/core/on_screen_dbg.h"

#include <cstdarg>
#include <cstdio>

OnScreenDbg& OnScreenDbg::GetInstance() {
    static OnScreenDbg instance;
    return instance;
}

OnScreenDbg::OnScreenDbg() { ResetForTesting(); }

void OnScreenDbg::ResetForTesting() {
    font = 0;
    frameCounter = 0;
    for (int i = 0; i < kMessageCount; ++i) {
        Message& m = messages[i];
        m.index = i;
        m.remaining = 0;
        m.lifetime = 0;
        m.colour = 0xffffff;
        m.stamp = 0;
        m.text[0] = '\0';
    }
}

void OnScreenDbg::Print(int colour, int lifetime, const char* format, ...) {
    OnScreenDbg& self = GetInstance();
    char message[kTextSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    for (Message& m : self.messages) {
        // An entry is free when its remaining count is 0 and its stamp is not later than the
        // current frame. When no entry is free, the message is dropped.
        if (m.remaining > 0 || m.stamp > self.frameCounter) continue;
        // Longer texts are cut at the entry's size.
        if (std::snprintf(m.text, sizeof m.text, "%10llu - %s", static_cast<unsigned long long>(self.frameCounter),
                          message) < 0) {
            m.text[0] = '\0';
        }
        m.colour = colour;
        // A lifetime of 3 stays live through three Draw calls; a lifetime of 0 or less leaves the
        // entry free at once.
        m.remaining = lifetime;
        m.lifetime = lifetime;
        m.stamp = self.frameCounter;
        return;
    }
}

void OnScreenDbg::Draw(int, int) {
    for (Message& m : messages) {
        if (m.remaining > 0) m.remaining -= 1;
    }
    frameCounter += 1;
}
