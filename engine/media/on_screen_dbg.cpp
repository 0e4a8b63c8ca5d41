/*
 * Keeps a fixed pool of debug log lines that fade out on screen. Print formats a message into the
 * first free slot, stamped with the current frame count. Draw sorts the pool by stamp, draws each
 * live line with a fading outline, counts its remaining frames down and advances the frame count.
 * Both reach the one instance held by the current media parts.
 */
#include "engine/media/on_screen_dbg.h"

#include "engine/media/media_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "engine/media/font_control.h"
#include "kit/font.h"
#include "kit/graphics.h"

OnScreenDbg& OnScreenDbg::GetInstance() { return *CurrentMediaParts().onScreenDbg; }

OnScreenDbg::OnScreenDbg() {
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
        // A slot is free when its time is used up and its stamp is not ahead of the counter. When
        // no slot is free, the message is dropped.
        if (m.remaining > 0 || m.stamp > self.frameCounter) continue;
        // Longer texts are cut at the entry's size.
        if (std::snprintf(m.text, sizeof m.text, "%10llu - %s", static_cast<unsigned long long>(self.frameCounter),
                          message) < 0) {
            m.text[0] = '\0';
        }
        m.colour = colour;
        m.remaining = lifetime;
        m.lifetime = lifetime;
        m.stamp = self.frameCounter;
        return;
    }
}

// Falling back to the index gives a strict order, so lines from the same frame keep a fixed order
// after std::sort.
bool OnScreenDbg::Compare(const Message& a, const Message& b) {
    if (a.stamp != b.stamp) return a.stamp < b.stamp;
    return a.index < b.index;
}

// Lifetime 40 fades across its second half: half is 20, so 10 remaining frames give 0.5. A
// lifetime above 60 fades only over its last 30 frames, so 15 remaining gives 0.5.
double OnScreenDbg::Fade(int remaining, int lifetime) {
    double t;
    if (lifetime <= 60) {
        const double half = lifetime * 0.5;
        t = std::fabs(half) <= 1e-7 ? 0.5 : remaining / half;
    } else {
        t = remaining / 30.0;
    }
    return std::clamp(t, 0.0, 1.0);
}

int OnScreenDbg::OutlineColour(int colour) {
    const int r = (colour >> 16) & 0xff;
    const int g = (colour >> 8) & 0xff;
    const int b = colour & 0xff;
    // Bright colours get a black outline and dark ones a white outline. Yellow 0xffff00 has luma
    // about 226, so it gets black.
    const double luma = 0.298912 * r + 0.586611 * g + 0.114478 * b;
    return luma > 128.0 ? 0x000000 : 0xffffff;
}

void OnScreenDbg::Draw(int x, int y) {
    OnScreenDbg& self = GetInstance();
    int savedMode = 0, savedParam = 0;
    kit::GetDrawBlendMode(&savedMode, &savedParam);
    // The pool is sorted on every call, so lines appear oldest first, and Print's next free slot
    // follows this order.
    std::sort(std::begin(self.messages), std::end(self.messages), Compare);

    const FontInfo* info = FontControl::GetInstance().GetFontInfo(self.font);
    const int handle = info != nullptr ? info->handle : -1;
    const int rowStep = self.lineHeight + 2;
    int row = 0;
    for (Message& m : self.messages) {
        if (m.remaining <= 0) continue;
        const double t = Fade(m.remaining, m.lifetime);
        const int rowY = y + row * rowStep;
        const unsigned outline = static_cast<unsigned>(OutlineColour(m.colour));
        // The outline uses t squared, so it fades faster than the text drawn over it. Its nine
        // offset copies draw a one-pixel border.
        kit::SetDrawBlendMode(1, static_cast<int>(t * t * 255.0));
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) kit::DrawString(x + dx, rowY + dy, m.text, outline, handle);
        }
        kit::SetDrawBlendMode(1, static_cast<int>(t * 255.0));
        kit::DrawString(x, rowY, m.text, static_cast<unsigned>(m.colour) & 0xffffffu, handle);
        --m.remaining;
        ++row;
    }
    // The caller's blend state is restored after all the lines are drawn.
    kit::SetDrawBlendMode(savedMode, savedParam);
    ++self.frameCounter;
}
