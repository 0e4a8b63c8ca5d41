// The field's primitives: the gradation behind the field, the beat circle,
// the grid's lanes and dots, and the beat markers with their beams and the
// beat display.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/media/primitive.h"
#include "engine/shell/settings.h"
#include "game/hud/field_drawing.h"
#include "game/hud/hud_state.h"
#include "kit/graphics.h"

namespace {

constexpr int kLaneColour = 0x00CC00;
constexpr int kCircleColour = 0xFFFF00;
constexpr int kDotBlend = 72;
constexpr int kGradationBands = 6;
// Samples of one millisecond at the songs' rate (the video offset's unit).
constexpr double kSamplesPerMs = 44.1;
// The outer rings fly in from this many times their distance.
constexpr double kSpiralStart = 2.5;
constexpr int kCentralHalf = 2;  // the central 5 x 5 block
constexpr int kBlockHalf = 5;    // the numbered 11 x 11 block

void gridBlend(double param) { kit::SetDrawBlendMode(kBlendPremultAlpha, static_cast<int>(param)); }

// The beat display's types (the "Beat Display" setting).
enum BeatDisplayType : int {
    kBeatDisplayOff = 0,
    kBeatDisplayA1 = 1,
    kBeatDisplayA2 = 2,
    kBeatDisplayB1 = 3,
    kBeatDisplayB2 = 4,
};

// A band of the beat display: rows relative to its edge (above the top edge
// negative, below the bottom edge positive).
struct Band {
    int from, to;
};
// One row of the band table: odd beats, even beats and the tick.
struct EdgeBands {
    Band odd, even, tick;
};
// clang-format off
constexpr EdgeBands kTypeATop    = {{-28, -20}, {-18, -10}, {-28, -10}};
constexpr EdgeBands kTypeABottom = {{ 20,  28}, { 10,  18}, { 10,  28}};
constexpr EdgeBands kTypeBTop    = {{-24, -10}, {-24, -10}, {-24, -10}};
constexpr EdgeBands kTypeBBottom = {{ 10,  24}, { 10,  24}, { 10,  24}};
// clang-format on
constexpr int kOddBeatColour = 0x50A0F0;
constexpr int kEvenBeatColour = 0x50F0A0;

// A beam's colours and intensity.
struct Beam {
    int outer, inner, centre;
    double intensity;
    int x;
};
constexpr Beam kMissedBeam = {0x880000, 0xFF0000, 0xFF8888, 2.0, 0};
constexpr Beam kComingBeam = {0x008888, 0x00FFFF, 0x88FFFF, 1.0, 0};
constexpr Beam kBeyondLimitBeam = {0x888888, 0xFFFFFF, 0xFFFFFF, 1.0, 0};
constexpr Beam kTakenBeam = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1.6, 0};
constexpr Beam kTakenLateBeam = {0xFF0000, 0xFF0000, 0xFF0000, 1.6, 0};

void drawGradation(const GameControl& g, Primitive& prim) {
    const HudState& hud = hudState();
    const double grow = 1.0 + 0.5 * EaseOutQuad(Clamp01(hud.expansionFadeCounter / 33.0));
    const double build = 0.8 + 0.2 * EaseOutQuad(Clamp01(4.0 * hud.displayLevel[3]));
    for (int k = 0; k < kGradationBands; ++k) {
        const double h = (100.0 + 12.0 * k) * grow * build;
        gridBlend(192.0 - 96.0 * EaseOutQuad(Clamp01(k / 4.0)));
        prim.QueueBox(0, static_cast<int>(g.fieldOriginY - h), 1280, static_cast<int>(g.fieldOriginY + h), 0x000000,
                      true);
    }
}

void drawBeatCircle(const GameControl& g, Primitive& prim, int64_t sinceBeat) {
    gridBlend(hudState().displayLevel[0] * 64.0);
    prim.QueueCircle(static_cast<int>(g.fieldOriginX), static_cast<int>(g.fieldOriginY), beatCircleRadius(sinceBeat),
                     kCircleColour, false, 2);
    gridBlend(kOpaque);
}

// The lanes grow in with the HUD level, the rows first; lanes beyond the
// central block wait for the field's expansion. The outer lanes are doubled.
void drawLanes(const GameControl& g, Primitive& prim) {
    const HudState& hud = hudState();
    const double cell = g.cellSize;
    const double outerGrowth = EaseOutQuad(Clamp01(hud.expansionFadeCounter / 10.0));
    const double rowGrowth = EaseOutQuad(Clamp01(hud.displayLevel[3] / 0.3));
    for (int j = -g.fieldExtentUp; j <= g.fieldExtentDown; ++j) {
        const double y = g.fieldOriginY + j * cell;
        const double w = rowGrowth * (std::abs(j) >= 3 ? outerGrowth : 1.0);
        if (j == -g.fieldExtentUp || j == g.fieldExtentDown) {
            prim.QueueLineAA(0.0, y - 1.0, 1280.0 * w, y - 1.0, kLaneColour, 1.0);
            prim.QueueLineAA(0.0, y + 1.0, 1280.0 * w, y + 1.0, kLaneColour, 1.0);
        } else {
            prim.QueueLineAA(0.0, y, 1280.0 * w, y, kLaneColour, 1.0);
        }
    }
    const double columnGrowth = EaseOutQuad(Clamp01((hud.displayLevel[3] - 0.15) / 0.3));
    for (int k = -g.fieldExtentLeft; k <= g.fieldExtentRight; ++k) {
        const double x = g.fieldOriginX + k * cell;
        const double w = columnGrowth * (std::abs(k) >= 3 ? outerGrowth : 1.0);
        const double top = g.fieldOriginY - g.fieldExtentUp * cell * w;
        const double bottom = g.fieldOriginY + g.fieldExtentDown * cell * w;
        if (k == -g.fieldExtentLeft || k == g.fieldExtentRight) {
            prim.QueueLineAA(x - 1.0, top, x - 1.0, bottom, kLaneColour, 1.0);
            prim.QueueLineAA(x + 1.0, top, x + 1.0, bottom, kLaneColour, 1.0);
        } else {
            prim.QueueLineAA(x, top, x, bottom, kLaneColour, 1.0);
        }
    }
}

// The dots appear from the top-left to the bottom-right as the HUD level
// rises and swell with the beat, rippling outwards; the outer rings fly in
// with the expansion spiral.
void drawGridDots(const GameControl& g, Primitive& prim, int64_t sinceBeat) {
    const HudState& hud = hudState();
    gridBlend(kDotBlend);
    const double cell = g.cellSize;
    for (int l = -g.fieldExtentLeft; l <= g.fieldExtentRight; ++l) {
        for (int m = -g.fieldExtentUp; m <= g.fieldExtentDown; ++m) {
            const double a = EaseOutQuad(Clamp01((hud.displayLevel[3] - 0.2 - 0.025 * (l + m)) / 0.05));
            double offX = l * cell;
            double offY = m * cell;
            if (std::abs(l) > kCentralHalf || std::abs(m) > kCentralHalf) {
                const int r = fieldRingNumber(l, m);
                const double v =
                    kSpiralStart - 1.5 * EaseOutQuad(Clamp01((hud.expansionSpiralCounter - 2.0 * r) / 25.0));
                offX *= v * v;
                offY *= v * v;
            }
            if (a <= 0.01) continue;
            const double q = static_cast<double>(sinceBeat) - 500.0 * (std::abs(l) + std::abs(m));
            prim.QueueCircleSprite(g.fieldOriginX + offX, g.fieldOriginY + offY, gridDotRadius(a, q));
        }
    }
}

// The beam of beat b: its colours and intensity by the beat's judgement, and
// where it stands (the marker's x, or where the input was taken).
Beam beamOf(const GameControl& g, int i, int b, int side, int x) {
    const int j = g.beatClock.judgementAt(b);
    const bool missed = j == kGradeMissed || j == kGradeEarly;
    const bool currentWithinLimit = g.beatClock.beat <= g.turnLimit;
    Beam beam;
    if (j == kGradeOutOfReach && i == -1) {
        beam = kComingBeam;
        beam.intensity = 0.0;
        beam.x = x;
    } else if (missed && currentWithinLimit) {
        beam = kMissedBeam;
        beam.x = x + RNG_dxlib::GetInstance().Range(-1, 1);
    } else if (j == kGradeNone || j == kGradeOutOfReach) {
        beam = b > g.turnLimit ? kBeyondLimitBeam : kComingBeam;
        beam.x = x;
    } else {
        const bool red = b <= g.turnLimit && (j == kGradeAfterEarly || missed);
        beam = red ? kTakenLateBeam : kTakenBeam;
        beam.x = x;
        if (!missed) {
            // Frozen where the input was taken.
            const double offset = g.beatClock.inputOffsetAt(b) + Applied().videoOffsetMs * kSamplesPerMs;
            const double spb = static_cast<double>(g.beatClock.samplesPerBeat);
            beam.x = static_cast<int>(g.fieldOriginX - 2.0 * side * g.cellSize * offset / spb);
        }
    }
    if (i == -1) beam.intensity *= 1.0 - Clamp01(g.framesSinceTurn / 12.0);
    return beam;
}

// The beat display on the side's edge: the judgement window, the marker,
// the fading mark of the beat just passed and the tick at the origin.
void drawDisplayMarker(const GameControl& g, int type, int i, int b, int side, int x, const Beam& beam, int yT,
                       int yB, const FieldFrame& frame) {
    Primitive& prim = Primitive::GetInstance();
    const bool typeA = type == kBeatDisplayA1 || type == kBeatDisplayA2;
    const bool rightOnTop = type == kBeatDisplayA1 || type == kBeatDisplayB1;
    const bool top = (side > 0) == rightOnTop;
    const EdgeBands& bands = typeA ? (top ? kTypeATop : kTypeABottom) : (top ? kTypeBTop : kTypeBBottom);
    const int edge = top ? yT : yB;
    const Band& band = (b % 2 == 1) ? bands.odd : bands.even;
    const double level = hudState().displayLevel[0];
    const double passing = 1.0 - Clamp01(g.framesSinceTurn / 8.0);
    if (i == -1) {
        gridBlend(level * 150.0 * passing);
    } else {
        gridBlend(level * ((i == 0 || typeA) ? 150.0 : 50.0));
    }
    const double cell = g.cellSize;
    const int colour = (b % 2 == 1) ? kOddBeatColour : kEvenBeatColour;
    const int y0 = edge + band.from;
    const int y1 = edge + band.to;
    prim.QueueBoxAA(static_cast<int>(x - 2.0 * frame.window.early * cell + 2.0), y0,
                    static_cast<int>(x + 2.0 * frame.window.late * cell - 2.0), y1, colour, true, 1.0);
    prim.QueueBoxAA(x - 2.0, y0, x + 2.0, y1, colour, true, 1.0);
    if (i == -1 && g.beatClock.judgementAt(b) != kGradeMissed) {
        gridBlend(level * 175.0 * passing);
        const double mark = g.fieldOriginX + (x - beam.x);
        prim.QueueBoxAA(mark - 3.0, y0, mark + 3.0, y1, kWhite, true, 1.0);
    }
    gridBlend(level * 150.0);
    prim.QueueBoxAA(g.fieldOriginX - 2.0, edge + bands.tick.from, g.fieldOriginX + 2.0, edge + bands.tick.to,
                    kWhite, true, 1.0);
}

}  // namespace

int fieldRingNumber(int column, int row) {
    const int l = std::clamp(column, -kBlockHalf, kBlockHalf);
    const int m = std::clamp(row, -kBlockHalf, kBlockHalf);
    const int s = std::max(std::abs(l), std::abs(m));
    if (s <= kCentralHalf) return 0;
    // Ring s - 2 holds 8s cells; the rings inside it hold 24 and 32.
    int first = 1;
    for (int inner = kCentralHalf + 1; inner < s; ++inner) first += 8 * inner;
    int along;
    if (l == -s && m > -s) {
        along = m + s - 1;  // down the left side
    } else if (m == s && l > -s) {
        along = 2 * s + l + s - 1;  // right along the bottom
    } else if (l == s && m < s) {
        along = 4 * s + s - 1 - m;  // up the right side
    } else {
        along = 6 * s + s - 1 - l;  // left along the top, ending at the corner
    }
    return first + along;
}

int beatCircleRadius(int64_t sinceBeat) {
    const double d = static_cast<double>(sinceBeat);
    if (d < -3000.0) return 25;
    if (d < 0.0) {
        const double t = (d + 3000.0) / 3000.0;
        return static_cast<int>(25.0 + 5.0 * t * t);
    }
    return static_cast<int>(60.0 - 35.0 * EaseOutQuad(Clamp01(d / 6000.0)));
}

double gridDotRadius(double a, double q) {
    if (q < -3000.0) return 6.0 * a;
    if (q < 0.0) {
        const double t = (q + 3000.0) / 3000.0;
        return a * (6.0 + 2.0 * t * t);
    }
    return a * (16.0 - 10.0 * EaseOutQuad(Clamp01(q / 6000.0)));
}

void drawFieldPrimitives(GameControl& g, const FieldFrame& frame) {
    Primitive& prim = Primitive::GetInstance();
    drawGradation(g, prim);
    drawBeatCircle(g, prim, frame.sinceBeat);
    drawLanes(g, prim);
    drawGridDots(g, prim, frame.sinceBeat);
}

// Two cells a beat from each side, on the origin on the beat: the beams of
// the beats from the one just passed to 20 ahead, and the beat display when
// one is chosen.
void drawBeatMarkers(GameControl& g, const FieldFrame& frame) {
    const HudState& hud = hudState();
    Primitive& prim = Primitive::GetInstance();
    const int type = Applied().beatDisplay;
    const double spb = static_cast<double>(g.beatClock.samplesPerBeat);
    // A clock without a tempo has no beats to mark.
    if (spb > 0.0) {
        const double t = Clamp01(hud.expansionFadeCounter / 33.0);
        const int yT = static_cast<int>(g.fieldOriginY - (2.0 + (g.fieldExtentUp - 2) * t * t) * g.cellSize);
        const int yB = static_cast<int>(g.fieldOriginY + (2.0 + (g.fieldExtentDown - 2) * t * t) * g.cellSize);
        const double videoOffset = Applied().videoOffsetMs * kSamplesPerMs;
        const double shown = Clamp01((hud.displayLevel[3] - 0.1) / 0.2);
        for (int i = -1; i <= 20; ++i) {
            const int b = g.beatClock.beat + i;
            for (int side = -1; side <= 1; side += 2) {
                const double F = shown * (side < 0 ? 45.0 : 100.0);
                const double ahead = g.beatClock.beatPosition(b) - g.playbackPosition - videoOffset;
                const int x = static_cast<int>(g.fieldOriginX + 2.0 * side * g.cellSize * ahead / spb);
                const Beam beam = beamOf(g, i, b, side, x);
                if (type >= kBeatDisplayA1 && type <= kBeatDisplayB2)
                    drawDisplayMarker(g, type, i, b, side, x, beam, yT, yB, frame);
                gridBlend(F * hud.displayLevel[0] * beam.intensity);
                const int colours[5] = {beam.outer, beam.inner, beam.centre, beam.inner, beam.outer};
                for (int delta = -2; delta <= 2; ++delta)
                    prim.QueueLineAA(beam.x + delta, yT, beam.x + delta, yB, colours[delta + 2], 1.0);
            }
        }
    }
    gridBlend(kOpaque);
}
