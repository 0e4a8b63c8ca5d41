// Scenario 2 stage 4's door scene: doors that draw themselves stroke by
// stroke while drifting left, dust, a faint grid, and the cover boxes the
// stage script lifts phase by phase through `backgroundCue`.
#include <algorithm>
#include <cmath>

#include "engine/base/look_basics.h"
#include "engine/media/draw_field.h"
#include "engine/media/primitive.h"
#include "engine/shell/cheat_menu.h"
#include "game/stages/background_layers.h"
#include "game/stages/scenario2/sc2_backgrounds.h"
#include "game/stages/stage_backgrounds.h"
#include "game/world/entities/game_control.h"
#include "kit/graphics.h"

using namespace stage_bg;

namespace {

// One stroke of a door in door units ((0, 0) its centre, y down): from the
// pen point to the new point, from `start` over `duration` frames.
struct DoorStroke {
    double px, py, qx, qy;
    double start, duration;
};

constexpr DoorStroke kDoorStrokes[] = {
    // The spine
    {0, 0, 0, -94, 0, 20},
    {0, 0, 0, 89, 0, 20},
    // The cross bars, each with its mirror
    {0, -82, -66, -82, 20, 20},
    {0, -82, 66, -82, 20, 20},
    {0, 78, -66, 78, 20, 20},
    {0, 78, 66, 78, 20, 20},
    {0, -94, -84, -94, 20, 20},
    {0, -94, 84, -94, 20, 20},
    {0, 89, -84, 89, 20, 20},
    {0, 89, 84, 89, 20, 20},
    {0, -26, -56, -26, 20, 20},
    {0, -26, 56, -26, 20, 20},
    {0, -12, -56, -12, 20, 20},
    {0, -12, 56, -12, 20, 20},
    // The posts
    {-56, -82, -56, 78, 40, 20},
    {-66, -82, -66, -94, 40, 20},
    {-66, -82, -66, 89, 40, 20},
    {56, 78, 56, -82, 40, 20},
    {66, 76, 66, -94, 40, 20},
    {66, 76, 66, 89, 40, 20},
    // Top left corner
    {-84, -94, -84, -91, 40, 1},
    {-84, -91, -78, -91, 60, 5},
    {-78, -91, -78, 0, 80, 20},
    {-84, -94, -84, -109, 40, 20},
    {-84, -109, 1, -109, 60, 20},
    // Top right corner
    {84, -94, 84, -91, 40, 1},
    {84, -91, 78, -91, 60, 5},
    {78, -91, 78, 0, 80, 20},
    {84, -94, 84, -109, 40, 20},
    {84, -109, 0, -109, 60, 20},
    // Bottom left corner
    {-84, 89, -84, 86, 40, 1},
    {-84, 86, -78, 86, 60, 5},
    {-78, 86, -78, 0, 80, 20},
    {-84, 89, -84, 109, 40, 20},
    {-84, 109, 0, 109, 60, 20},
    // Bottom right corner
    {84, 89, 84, 86, 40, 1},
    {84, 86, 78, 86, 60, 5},
    {78, 86, 78, 0, 80, 20},
    {84, 89, 84, 109, 40, 20},
    {84, 109, 0, 109, 60, 20},
    // The panel rails
    {-36, -82, -36, -68, 40, 20},
    {-36, -27, -36, -38, 40, 20},
    {-36, -27, -36, 78, 40, 20},
    {-20, -82, -20, -68, 40, 20},
    {-20, -27, -20, -38, 40, 20},
    {-20, -27, -20, 78, 40, 20},
    {36, -82, 36, -68, 40, 20},
    {36, -27, 36, -38, 40, 20},
    {36, -27, 36, 78, 40, 20},
    {20, -82, 20, -68, 40, 20},
    {20, -27, 20, -38, 40, 20},
    {20, -27, 20, 78, 40, 20},
    // The window frames, left then right
    {-36, -68, -28, -76, 60, 20},
    {-36, -68, -51, -53, 60, 20},
    {-20, -68, -28, -76, 60, 20},
    {-20, -68, -5, -53, 60, 20},
    {-36, -38, -28, -30, 60, 20},
    {-36, -38, -51, -53, 60, 20},
    {-20, -38, -5, -53, 60, 20},
    {-20, -38, -28, -30, 60, 20},
    {36, -68, 28, -76, 60, 20},
    {36, -68, 51, -53, 60, 20},
    {20, -68, 28, -76, 60, 20},
    {20, -68, 5, -53, 60, 20},
    {36, -38, 28, -30, 60, 20},
    {36, -38, 51, -53, 60, 20},
    {20, -38, 5, -53, 60, 20},
    {20, -38, 28, -30, 60, 20},
    // The diamonds, left then right
    {-43, -53, -28, -68, 80, 20},
    {-28, -68, -13, -53, 80, 20},
    {-13, -53, -28, -38, 80, 20},
    {-28, -38, -43, -53, 80, 20},
    {43, -53, 28, -68, 80, 20},
    {28, -68, 13, -53, 80, 20},
    {13, -53, 28, -38, 80, 20},
    {28, -38, 43, -53, 80, 20},
};
static_assert(std::size(kDoorStrokes) == 76);

// The door scene's records over the work words: the doors' two whole words
// and three reals each, then the dust's four and five.
constexpr int kDoorFirstIntWord = 3;
constexpr int kDoorIntWords = 2;
constexpr int kDoorRealWords = 3;
constexpr int kDoorDustFirstIntWord = kDoorFirstIntWord + kDoorIntWords * kDoorCount;
constexpr int kDoorDustFirstRealWord = kDoorRealWords * kDoorCount;
constexpr int kDustIntWords = 4;
constexpr int kDustRealWords = 5;

// Sprites: layer 0, layers 1 and 2, then the glow, the dust and the grid.
constexpr int32_t kDoorScenePeriods[] = {1200, 888};
constexpr uint64_t kDoorGlowSprite = 3;
constexpr uint64_t kDoorDustSprite = 4;
constexpr uint64_t kDoorGridSprite = 5;

constexpr StringCode kToggleDoorLite = StrCode("toggle-door-lite");
constexpr int kDoorStrokePriority = 7;
constexpr int32_t kDoorDrawnFrames = 130;   // all strokes end by frame 120; an unopened door holds there
constexpr int32_t kDoorFlareFrames = 5;     // the glow rises over the last drawn frames
constexpr double kDoorGlowFadeFrames = 50.0;
constexpr double kDoorRenewX = -400.0;
constexpr int kGlowAlternate = 0x1FFFFFF;  // white, drawn with the sprite's alternate image
constexpr double kDegrees = 3.14159265358979323846 / 180.0;

// The grid: seven columns of four tiles, drifting right one pixel a frame.
constexpr int kGridStep = 355;
constexpr int kGridFirstColumn = -1;
constexpr int kGridLastColumn = 5;
constexpr int kGridRows[] = {0, 177, 354, 531};
constexpr int kGridAlpha = 10;

constexpr int32_t kOpenTimer = 999;
constexpr double kDoorSceneStrengthShare = 0.3;  // of the finishing pass

enum DoorScenePhase : int32_t {
    kPhaseBlack = 0,    // black; the doors fade in from frame 200
    kPhaseDoors = 1,    // doors; dust and grid fade in
    kPhaseDim = 2,      // the layers come up to a dim cover
    kPhaseFlash = 3,    // a white flash; the doors open and flare
    kPhaseOpen = 4,     // everything, doors open
};

int32_t& doorSceneWord(int word) { return backgroundWork().i32[word]; }

// The reset: new doors and dust; the scene opens at once for the boss-start
// cue or in training, else it starts black.
void resetDoorScene() {
    for (int i = 0; i < kDoorCount; ++i) resetDoorRecord(doorRecord(i), true);
    for (int i = 0; i < kDoorDustCount; ++i) resetDust(doorDustRecord(i));
    if (doorSceneWord(kDoorSceneCue) == kDoorSceneOpenCue) {
        doorSceneWord(kDoorScenePhase) = kPhaseOpen;
        doorSceneWord(kDoorSceneTimer) = kOpenTimer;
    } else {
        doorSceneWord(kDoorSceneCue) = 0;
        doorSceneWord(kDoorScenePhase) = kPhaseBlack;
        doorSceneWord(kDoorSceneTimer) = 0;
    }
    if (GameControl::GetInstance().training) {
        doorSceneWord(kDoorScenePhase) = kPhaseOpen;
        doorSceneWord(kDoorSceneTimer) = kOpenTimer;
    }
}

// A waiting cue takes effect once: the boss-start cue opens the scene, any
// other moves it one phase on.
void takeDoorSceneCue() {
    int32_t& cue = doorSceneWord(kDoorSceneCue);
    if (cue == 0) return;
    if (cue == kDoorSceneOpenCue) {
        doorSceneWord(kDoorScenePhase) = kPhaseOpen;
        doorSceneWord(kDoorSceneTimer) = kOpenTimer;
    } else {
        ++doorSceneWord(kDoorScenePhase);
        doorSceneWord(kDoorSceneTimer) = 0;
    }
    cue = 0;
}

void queueDoorGrid(DrawField* field, int32_t advanceCount) {
    const int drift = advanceCount % kGridStep;
    for (int k = kGridFirstColumn; k <= kGridLastColumn; ++k)
        for (int y : kGridRows)
            field->queueSprite({.family = kSc2Stage4Sprites, .id = kDoorGridSprite,
                                .priority = kFrontEffectPriority,
                                .x = static_cast<double>(kGridStep * k + drift), .y = static_cast<double>(y),
                                .blendParam = kGridAlpha});
}

int fadeAlpha(double from, double span, double u) {
    return static_cast<int>(from - span * Clamp01(u));
}

// The boxes that still hide parts of the scene in its phase, at timer t.
void queueDoorSceneCover(DrawField* field, int32_t phase, int32_t t) {
    switch (phase) {
        case kPhaseBlack:
            queueCoverBox(field, kFrontGlowPriority, kBlack, fadeAlpha(255, 255, (t - 200) / 500.0));
            queueCoverBox(field, kFrontEffectPriority, kBlack, kOpaque);
            queueCoverBox(field, kComposedPriority, kBlack, kOpaque);
            break;
        case kPhaseDoors:
            queueCoverBox(field, kFrontEffectPriority, kBlack, fadeAlpha(255, 255, t / 500.0));
            queueCoverBox(field, kComposedPriority, kBlack, kOpaque);
            break;
        case kPhaseDim:
            queueCoverBox(field, kComposedPriority, kBlack, fadeAlpha(255, 105, t / 500.0));
            break;
        case kPhaseFlash:
            queueCoverBox(field, kFrontGlowPriority, kWhite, fadeAlpha(255, 255, t / 32.0));
            break;
        default: break;  // open, also past phase 4
    }
}

void queueDoorGlow(DrawField* field, const DoorRecord& door, int alpha, int colour) {
    field->queueSprite({.family = kSc2Stage4Sprites, .id = kDoorGlowSprite, .priority = kFrontGlowPriority,
                        .x = door.x, .y = static_cast<double>(door.y), .scaleX = door.scale,
                        .scaleY = door.scale, .originX = 0.5, .originY = 0.5, .blendParam = alpha,
                        .color = colour});
}

}  // namespace

DoorRecord doorRecord(int index) {
    StageBackgroundWork& w = backgroundWork();
    int32_t* i = &w.i32[kDoorFirstIntWord + kDoorIntWords * index];
    double* r = &w.f64[kDoorRealWords * index];
    return DoorRecord{i[0], i[1], r[0], r[1], r[2]};
}

DustRecord dustRecordAt(int firstIntWord, int firstRealWord, int index) {
    StageBackgroundWork& w = backgroundWork();
    int32_t* i = &w.i32[firstIntWord + kDustIntWords * index];
    double* r = &w.f64[firstRealWord + kDustRealWords * index];
    return DustRecord{i[0], i[1], i[2], i[3], r[0], r[1], r[2], r[3], r[4]};
}

DustRecord doorDustRecord(int index) { return dustRecordAt(kDoorDustFirstIntWord, kDoorDustFirstRealWord, index); }

double dustFade(int32_t age, int32_t life) { return riseHoldFall(age, 0.0, 0.0, 100.0, 1.0, life - 100.0, life, 0.0); }

void resetDoorRecord(DoorRecord door, bool first) {
    door.counter = first ? randomInt(-75, 150) : randomInt(-150, -25);
    door.x = first ? randomReal(100.0, 1900.0) : randomReal(1100.0, 1900.0);
    door.y = static_cast<int32_t>(randomReal(60.0, 180.0));
    door.speed = randomReal(-5.0, -2.0);
    door.scale = randomReal(-0.13, 0.13) - 0.25 * door.speed;
}

void drawDoorRecord(DoorRecord door, DrawField* field, bool advance, bool opened, double strength) {
    if (advance) {
        ++door.counter;
        door.x += door.speed;
        if (door.x < kDoorRenewX) resetDoorRecord(door, false);
    }
    if (!opened) {
        door.counter = std::min(door.counter, kDoorDrawnFrames);
        drawDoor(door.x, door.y, door.scale, door.counter, strength);
        return;
    }
    const int32_t c = door.counter;
    if (c < kDoorDrawnFrames) {
        drawDoor(door.x, door.y, door.scale, c, strength);
    } else if (c < kDoorDrawnFrames + kDoorFlareFrames) {
        drawDoor(door.x, door.y, door.scale, c, strength);
        queueDoorGlow(field, door, static_cast<int>(255.0 * Clamp01((c - kDoorDrawnFrames) / 5.0)),
                      kGlowAlternate);
    } else {
        queueDoorGlow(field, door, kOpaque, kWhite);
        const double fade = Clamp01((c - kDoorDrawnFrames - kDoorFlareFrames) / kDoorGlowFadeFrames);
        queueDoorGlow(field, door, static_cast<int>(255.0 - 255.0 * fade), kGlowAlternate);
    }
}

void drawDoor(double x, double y, double scale, int32_t counter, double strength) {
    int32_t& mode = backgroundWork().doorDrawMode;
    if (CheatMenu::IsActive(kToggleDoorLite)) mode = (mode + 1) % kDoorDrawModes;
    if (counter < 0) return;
    Primitive& shapes = Primitive::GetInstance();
    shapes.PushPriority(kDoorStrokePriority);
    kit::SetDrawBlendMode(kBlendPremultAlpha, static_cast<int>(strength * 128.0));
    for (const DoorStroke& s : kDoorStrokes)
        drawDoorStroke({.doorX = x, .doorY = y, .scale = scale, .frame = counter, .px = s.px, .py = s.py, .qx = s.qx,
                        .qy = s.qy, .start = s.start, .duration = s.duration});
    shapes.PopPriority();
}

void drawDoorStroke(const DoorStrokeDraw& stroke) {
    const auto& [doorX, doorY, scale, t, px, py, qx, qy, strokeStart, strokeDuration] = stroke;
    double start = strokeStart, duration = strokeDuration;
    if (duration < 0.000001) {
        // Complete from the start.
        start = -20.0;
        duration = 10.0;
    }
    const double x1 = doorX + scale * px, y1 = doorY + scale * py;
    const double x2 = doorX + scale * qx, y2 = doorY + scale * qy;
    const double grow = SmoothStep01((t - start) / duration);
    const double back = SmoothStep01((t - start - duration) / duration);
    const double headX = x1 + (x2 - x1) * grow, headY = y1 + (y2 - y1) * grow;
    const double tailX = x2 + (x1 - x2) * back, tailY = y2 + (y1 - y2) * back;
    const bool second = t >= start + duration;
    switch (backgroundWork().doorDrawMode) {
        case kDoorLinesAA: {
            Primitive& shapes = Primitive::GetInstance();
            shapes.QueueLineAA(x1, y1, headX, headY, kWhite, 1.0);
            if (second) shapes.QueueLineAA(x2, y2, tailX, tailY, kWhite, 1.0);
            break;
        }
        case kDoorLineSprites:
            queueLineSprite(x1, y1, headX, headY);
            if (second) queueLineSprite(x2, y2, tailX, tailY);
            break;
        default: break;
    }
}

void resetDust(DustRecord dust) {
    dust.scale = randomReal(0.2, 0.5);
    dust.x = randomInt(100, 1180) * 1000;
    dust.y = randomInt(120, 260) * 1000;
    dust.heading = randomReal(0.0, 360.0);
    dust.speed = randomReal(0.3, 0.6) * dust.scale;
    dust.rotation = randomReal(130.0, 410.0);
    dust.spin = randomReal(-0.1, 0.2);
    dust.age = randomInt(-60, 0);
    dust.life = randomInt(300, 460);
}

bool stepDust(DustRecord dust, bool advance, void (*renew)(DustRecord), double& strength, double& x, double& y) {
    strength = dustFade(dust.age, dust.life);
    x = dust.x / 1000.0;
    y = dust.y / 1000.0;
    if (!advance) return true;
    if (++dust.age > dust.life) {
        renew(dust);
        return false;
    }
    x += std::cos(dust.heading * kDegrees) * dust.speed * strength;
    y += std::sin(dust.heading * kDegrees) * dust.speed * strength;
    dust.rotation += dust.spin;
    return true;
}

void storeDustPosition(DustRecord dust, double x, double y, bool advance) {
    // Standing still, the position is kept as it is: a round trip through
    // pixels could truncate it a thousandth lower every frame.
    if (!advance) return;
    dust.x = static_cast<int32_t>(x * 1000.0);
    dust.y = static_cast<int32_t>(y * 1000.0);
}

void drawDust(DustRecord dust, double strength, DrawField* field, bool advance) {
    double f = 0.0, x = 0.0, y = 0.0;
    if (!stepDust(dust, advance, resetDust, f, x, y) || f <= 0.00001) return;
    field->queueSprite({.family = kSc2Stage4Sprites, .id = kDoorDustSprite, .priority = kFrontEffectPriority,
                        .x = x, .y = y, .scaleX = dust.scale, .scaleY = dust.scale, .angle = dust.rotation,
                        .originX = 0.5, .originY = 0.5, .blendMode = kBlendPremultAdd,
                        .blendParam = static_cast<int>(strength * 64.0 * f)});
    storeDustPosition(dust, x, y, advance);
}

void drawSc2Stage4Background(DrawField* field, int32_t yOffset, double opacity, bool advance) {
    int savedMode = 0, savedParam = 0;
    kit::GetDrawBlendMode(&savedMode, &savedParam);
    kit::SetDrawBlendMode(kBlendPremultAlpha, kOpaque);
    const bool reset = takeBackgroundReset();
    if (reset) resetDoorScene();
    const BackgroundCounters& c = raiseCounters(StageBackground::kSc2Stage4, reset, advance);
    takeDoorSceneCue();
    queueStaticLayer(field, {.family = kSc2Stage4Sprites, .y = static_cast<double>(yOffset),
                             .alpha = layerAlpha(opacity)});
    queueScrollingLayers(field, kSc2Stage4Sprites, 1, kDoorScenePeriods, c.advance, yOffset, opacity);
    const bool opened = doorSceneWord(kDoorScenePhase) > kPhaseDim;
    for (int i = 0; i < kDoorCount; ++i) drawDoorRecord(doorRecord(i), field, advance, opened, opacity);
    for (int i = 0; i < kDoorDustCount; ++i) drawDust(doorDustRecord(i), opacity, field, advance);
    queueDoorGrid(field, c.advance);
    drawScrollingLayer(field, 1, 0, -1, 0, 90, 270, c.frame, opacity * kDoorSceneStrengthShare);
    const int32_t t = ++doorSceneWord(kDoorSceneTimer);
    queueDoorSceneCover(field, doorSceneWord(kDoorScenePhase), t);
    kit::SetDrawBlendMode(savedMode, savedParam);
}
