#pragma once
// The unlock notices on the title menu: each queued unlock id is announced
// in turn over a dark cover, the music lowered while a batch runs. Notices
// wait in the game store's 100 slots (UnlockNoticeCategory) until shown.
#include <cstdint>

#include "engine/base/string_code.h"

class DrawField;

// Where the parts of a notice stand at notice time T (1, 2, ... while it
// animates, 1000 and up while it leaves).
struct UnlockNoticePose {
    double panelY;       // panel centre y
    double panelAngle;   // degrees
    double panelScale;   // s, damped wave included
    double bannerWidth;  // w, 0..1
    double burstSize;    // u, 0..1
    double iconSize;     // v: u plus the damped wave
    double textAlpha;    // 0..255
    double textOffset;   // d, pixels added to the text's y
};
UnlockNoticePose unlockNoticePose(int noticeTime);

// The presenter's state, kept between frames.
struct UnlockNoticePresenter {
    static constexpr int kNoBatch = -1, kShowing = 0, kFadingOut = 1, kBatchEnded = 2;

    int slot = -1;        // S: the slot last read
    int phase = kNoBatch; // P
    int time = -1;        // T: -1 no notice open, 0 while the cover rises, 1000+ leaving
    int frames = 0;       // F: frames since the open notice began to animate
    int dim = 0;          // A: the cover's blend parameter, 0..100
    StringCode currentId = 0;
    bool shown[100] = {};  // slots opened in this batch; only these are freed at its end

    // One frame; true while a notice occupies the screen.
    bool Step(DrawField* field);
};

// The title menu's per-frame call, on the one presenter of the run. True
// while a notice occupies the screen (the menu's pages then ignore inputs).
bool showUnlockNotice(DrawField* field);
// The presenter behind showUnlockNotice.
UnlockNoticePresenter& unlockNoticePresenter();
