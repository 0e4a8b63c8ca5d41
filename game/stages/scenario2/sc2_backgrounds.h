#pragma once
// Scenario 2's backgrounds' records, laid over the backgrounds' work words:
// stage 2's fading motes, and stage 4's door scene with its doors and dust
// (the dust record also serves the side scenario's stage 2). The four
// background functions are declared with the others in stage_backgrounds.h.
#include <cstdint>

class DrawField;

// One of stage 2's 16 motes.
struct MoteRecord {
    int32_t& countdown;   // advancing frames until it is renewed
    int32_t& life;        // L, frames
    int32_t& look;        // which of the two mote sprites
    int32_t& brightness;  // blend parameter at full strength
    double& x;
    double& y;
    double& scale;
};
inline constexpr int kMoteCount = 16;
MoteRecord moteRecord(int index);
void resetMote(MoteRecord mote);

// A drifting dust particle.
struct DustRecord {
    int32_t& x;  // thousandths of a pixel
    int32_t& y;
    int32_t& age;  // advancing frames; negative while still hidden
    int32_t& life;
    double& heading;  // degrees
    double& speed;    // pixels per advancing frame at full strength
    double& rotation;
    double& spin;
    double& scale;
};
// The dust record `index` of a dust area starting at the given words.
DustRecord dustRecordAt(int firstIntWord, int firstRealWord, int index);
// The dust's strength at its age: in over 100 frames, out over the last 100.
double dustFade(int32_t age, int32_t life);

// One of the door scene's five doors.
struct DoorRecord {
    int32_t& counter;  // advancing frames since it began to draw itself; negative while waiting
    int32_t& y;
    double& x;
    double& speed;  // pixels per advancing frame, always negative
    double& scale;
};

// The door scene's words: its cue, phase and timer, then the doors and dust.
enum DoorSceneWord : int {
    kDoorSceneCue = 0,
    kDoorScenePhase = 1,
    kDoorSceneTimer = 2,
};
inline constexpr int kDoorCount = 5;
inline constexpr int kDoorDustCount = 48;
inline constexpr int kDoorSceneOpenCue = 52149;  // the boss-start cue: the scene opens at once
DoorRecord doorRecord(int index);
DustRecord doorDustRecord(int index);

void resetDoorRecord(DoorRecord door, bool first);
void drawDoorRecord(DoorRecord door, DrawField* field, bool advance, bool opened, double strength);
void drawDoor(double x, double y, double scale, int32_t counter, double strength);
// One stroke from pen point (px, py) to (qx, qy) in door units, growing
// from `start` over `duration` frames, then drawn back over itself; a
// duration of zero draws it whole from the first frame.
struct DoorStrokeDraw {
    double doorX = 0.0, doorY = 0.0;
    double scale = 1.0;
    int32_t frame = 0;
    double px = 0.0, py = 0.0, qx = 0.0, qy = 0.0;
    double start = 0.0, duration = 0.0;
};
void drawDoorStroke(const DoorStrokeDraw& stroke);

// Ages and moves a dust particle on advancing frames, renewing it through
// `renew` once past its life; false when renewed (nothing shows this
// frame). Gives its strength and its position in pixels.
bool stepDust(DustRecord dust, bool advance, void (*renew)(DustRecord), double& strength, double& x, double& y);
// Stores a shown particle's new position back on advancing frames, in
// thousandths (truncated).
void storeDustPosition(DustRecord dust, double x, double y, bool advance);

void resetDust(DustRecord dust);
void drawDust(DustRecord dust, double strength, DrawField* field, bool advance);
