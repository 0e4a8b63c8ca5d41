/*
 * Draws particle looks once per frame: attack slashes, hit sparks, graze and charge sparks that
 * home into the player, leaf bits, item flashes, attention flashes, damage numbers, floating
 * notices and the shield-break sprite. Each ap_ handler takes its entity and a draw field, keeps
 * counters, phases and positions in the entity's animation work arrays, queues sprites or strings
 * on the field and returns 0. A look's own state decides when it ends, and the handler then frees
 * the entity by clearing its flags. Many looks seed their state on the first frame or when a slot
 * is still 0, so spawners either leave those slots zero or preset them on purpose.
 */
#include "game/world/looks/particle_looks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/easing.h"
#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/media/draw_field.h"
#include "engine/media/primitive.h"
#include "engine/media/sound_control.h"
#include "game/world/debug/debug_keys.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/damage_number.h"
#include "game/world/looks/look_helpers.h"
#include "kit/graphics.h"

namespace {

constexpr int kColourSetMark = 0x0100ffff;  // the high byte only marks the field as set
// Degrees per radian, used to turn atan2 results into the degree angles the sprites take.
constexpr double kDegreesPerRadian = 57.295779578;
// Entity flag bit that suppresses the guard-break look.
constexpr uint64_t kNoGuardBreakLook = 0x20000000;

// Shared generator, so every particle draw advances the same random sequence.
RNG_dxlib& rng() { return RNG_dxlib::GetInstance(); }
double randomIn(float a, float b) { return rng().FloatRange(a, b); }

ScreenPoint cellOf(const Entity* e) { return cellScreenPosition(e->x, e->y); }

// Degrees, 0 along +x; the result feeds sprite angles directly.
double angleTowards(double fromX, double fromY, double toX, double toY) {
    return std::atan2(toY - fromY, toX - fromX) * kDegreesPerRadian;
}

// A box reaching from `from` back towards `to`.
void queueStreak(DrawField* field, const ScreenPoint& from, const ScreenPoint& to, double length, double thickness,
                 int blendParam) {
    // Only originY is centred, so the box starts at `from` and its length runs along the angle
    // towards `to`.
    field->queueSpriteFast({.family = GraphCtrl::family_PlainBox, .priority = 13, .x = from.x, .y = from.y,
                            .scaleX = length, .scaleY = thickness,
                            .angle = angleTowards(from.x, from.y, to.x, to.y), .originY = 0.5,
                            .blendParam = blendParam});
}

// ---- slashes ----

enum class Slash { Velna, Bixie, Dorena, Dagger };

// Slash look by character: counter int 1, side int 0 (0 full cut, negative left half, positive
// right half); Bixie delays by int 2 frames and adds real 1 to the thickness and real 0 to y;
// Dagger turns by int 2 degrees.
int32_t drawSlash(Entity* e, DrawField* field, Slash kind) {
    int32_t* ai = e->animWork;
    double* ar = e->animWorkReal;
    // The Bixie delay counts down first; the slash counter does not start until it reaches 0.
    if (kind == Slash::Bixie && ai[2] > 0) {
        --ai[2];
        return 0;
    }
    // The check runs before the increment, so Dagger draws frames 1 to 11 and the others frames 1
    // to 9.
    if (kind == Slash::Dagger ? ai[1] > 10 : ai[1] >= 9) {
        freeEntity(e);
        return 0;
    }
    const int c = ++ai[1];
    // Thickness starts at 12 (30 for Dagger) and eases down as the counter runs.
    double t = 12.0 * (1.0 - EaseOutQuad01(c / 8.0));
    if (kind == Slash::Bixie) t = (12.0 + ar[1]) * (1.0 - EaseOutQuad01(c / 8.0));
    if (kind == Slash::Dagger) t = 30.0 * (1.0 - EaseOutQuad01(c / 10.0));
    int outer = 0xffffff;
    int core = 0x000000;
    // Outer colour frames a darker core drawn one priority higher at 75% thickness, giving an
    // outlined cut.
    if (kind == Slash::Bixie) {
        outer = 0xccffaa;
        core = 0x336600;
    } else if (kind != Slash::Velna) {
        outer = 0xaaccff;
        core = 0x003366;
    }
    ScreenPoint p = cellOf(e);
    if (kind == Slash::Bixie) p.y += ar[0];
    const double cell = GameControl::GetInstance().cellSize;
    double half = cell / 2.0;
    double quarter = cell / 4.0;
    double angle = 0.0;
    if (kind == Slash::Dagger) {
        angle = ai[2];
        // A diagonal dagger has to span the cell corner to corner, so its lengths grow by about
        // the square root of two.
        if (ai[2] % 90 != 0) {
            half *= 1.42;
            quarter *= 1.42;
        }
    }
    const int side = ai[0];
    if (side == 0) {
        field->queueSpriteFast({.family = GraphCtrl::family_PlainBox, .priority = 13, .x = p.x, .y = p.y,
                                .scaleX = half, .scaleY = t, .angle = angle, .originX = 0.5, .originY = 0.5,
                                .color = outer});
        field->queueSpriteFast({.family = GraphCtrl::family_PlainBox, .priority = 14, .x = p.x, .y = p.y,
                                .scaleX = half, .scaleY = 0.75 * t, .angle = angle, .originX = 0.5,
                                .originY = 0.5, .color = core});
        return 0;
    }
    // Origin 0 or 1 anchors the half-length piece on the cell centre and lets it reach out to one
    // side.
    const double originX = side < 0 ? 0.0 : 1.0;
    field->queueSpriteFast({.family = GraphCtrl::family_PlainBox, .priority = 13, .x = p.x, .y = p.y,
                            .scaleX = quarter, .scaleY = t, .angle = angle, .originX = originX,
                            .originY = 0.5, .color = outer});
    field->queueSpriteFast({.family = GraphCtrl::family_PlainBox, .priority = 14, .x = p.x, .y = p.y,
                            .scaleX = quarter, .scaleY = 0.75 * t, .angle = angle, .originX = originX,
                            .originY = 0.5, .color = core});
    // A square of side t times the root of two, turned 45 degrees, is a diamond whose diagonals
    // are 2t, marking the tip of the cut.
    const double diamond = t * std::sqrt(2.0);
    field->queueSpriteFast({.family = GraphCtrl::family_PlainBox, .priority = 15, .x = p.x, .y = p.y,
                            .scaleX = diamond, .scaleY = diamond, .angle = angle + 45.0, .originX = 0.5,
                            .originY = 0.5, .color = outer});
    return 0;
}

// ---- hit sparks ----

int32_t drawHitSpark(Entity* e, DrawField* field, bool alternateStyle) {
    int32_t* ai = e->animWork;
    double* ar = e->animWorkReal;
    // A non-zero int 2 holds the spark: nothing is counted, drawn or freed that frame.
    if (ai[2] != 0) return 0;
    const int c = ++ai[1];
    bool freeAfter = false;
    if (c == 1) {
        // Colour defaults to white when the spawner left it 0.
        if (ai[0] == 0) ai[0] = kWhite;
        // Int 3 frames on and int 4 frames off for the flicker, drawn once per spark.
        ai[3] = rng().Range(1, 4);
        ai[4] = rng().Range(1, 2);
        const ScreenPoint p = cellOf(e);
        ar[3] = p.x;
        ar[4] = p.y;
        ar[1] = rng().FloatBelow(360.0f);
        // Real 0 is a size bonus from the spawner; k scales the starting length and, in the
        // default style, the thickness too.
        const double k = ar[0] + 1.25;
        if (alternateStyle) {
            ar[2] = k * randomIn(16, 72);
            ar[9] = 0.82;
            ar[10] = 1.0;
        } else {
            ar[2] = randomIn(30, 128) * k;
            ar[9] = randomIn(0.71f, 0.8f);
            ar[10] = k * randomIn(0.8f, 1.4f);
        }
    } else {
        // The length doubles as the speed: it shrinks by real 9 each frame while the spark moves
        // that far along its angle. Example: length 50 at 0.82 falls to 0.01 after 43 frames, when
        // the spark is freed.
        ar[2] *= ar[9];
        ar[3] += std::cos(radians(ar[1])) * ar[2];
        ar[4] += std::sin(radians(ar[1])) * ar[2];
        freeAfter = ar[2] <= 0.01;
    }
    // Guarded against a zero period. Example: on 2, off 1 gives period 3, so frames 1, 3 and 4
    // draw and 2 and 5 do not.
    const int period = ai[3] + ai[4];
    if (period > 0 && c % period < ai[3]) {
        // A flicker: on for int 3 frames, off for int 4.
        const double h = alternateStyle ? ar[10] : std::min(2.0 * ar[2], ar[10]);
        // A half-transparent box trailing from the position plus a solid one centred on it.
        field->queueSpriteFast({.family = GraphCtrl::family_PlainBox, .priority = 12, .x = ar[3], .y = ar[4],
                                .scaleX = ar[2], .scaleY = h, .angle = ar[1], .originY = 0.5,
                                .blendParam = 127, .color = ai[0]});
        field->queueSpriteFast({.family = GraphCtrl::family_PlainBox, .priority = 13, .x = ar[3], .y = ar[4],
                                .scaleX = ar[2], .scaleY = h, .angle = ar[1], .originX = 0.5, .originY = 0.5,
                                .color = ai[0]});
    }
    // Freed after its last draw, so the frame that reaches the limit still shows.
    if (freeAfter) freeEntity(e);
    return 0;
}

// The arrival flash of the homing sparks: four crossed bars.
void drawArrivalFlash(DrawField* field, const ScreenPoint& p, double s, int counter) {
    // Full opacity until counter 5, then linear down to 0 at counter 15: counter 10 gives 127.
    const int param = static_cast<int>(255.0 - 255.0 * Clamp01((counter - 5) / 10.0));
    field->queueSpriteFast({.family = GraphCtrl::family_PlainBox, .priority = 13, .x = p.x, .y = p.y,
                            .scaleX = s, .scaleY = 0.5, .originX = 0.5, .originY = 0.5, .blendParam = param});
    field->queueSpriteFast({.family = GraphCtrl::family_PlainBox, .priority = 13, .x = p.x, .y = p.y,
                            .scaleX = 0.5, .scaleY = s, .originX = 0.5, .originY = 0.5, .blendParam = param});
    field->queueSpriteFast({.family = GraphCtrl::family_PlainBox, .priority = 13, .x = p.x, .y = p.y,
                            .scaleX = s / 2.0, .scaleY = 0.5, .originX = 0.5, .originY = 0.5,
                            .blendParam = param});
    field->queueSpriteFast({.family = GraphCtrl::family_PlainBox, .priority = 13, .x = p.x, .y = p.y,
                            .scaleX = 0.5, .scaleY = s / 2.0, .originX = 0.5, .originY = 0.5,
                            .blendParam = param});
}

double distanceSquared(const ScreenPoint& a, const ScreenPoint& b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// Reals 2 and 3 the position, 4 and 5 the previous one, 6 and 7 the one
// before.
ScreenPoint position(const double* ar, int slot) { return {ar[slot], ar[slot + 1]}; }
void setPosition(double* ar, int slot, const ScreenPoint& p) {
    ar[slot] = p.x;
    ar[slot + 1] = p.y;
}
// Shifts the trail and moves `step` pixels towards the target.
void homeIn(double* ar, const ScreenPoint& target, double step) {
    // The trail shifts before the move, so slots 4 and 6 hold the positions of the last two frames
    // for the streaks.
    setPosition(ar, 6, position(ar, 4));
    setPosition(ar, 4, position(ar, 2));
    // Re-aimed every frame, so the spark follows a moving target.
    ar[0] = angleTowards(ar[2], ar[3], target.x, target.y);
    ar[2] += std::cos(radians(ar[0])) * step;
    ar[3] += std::sin(radians(ar[0])) * step;
}

// Speed eases up from 0 at counter 0 to 32 pixels a frame at counter 20.
double homingSpeed(int counter) { return 32.0 * EaseOutQuad01(counter / 20.0); }

// ---- floating texts ----

// Up 24 pixels in 5 frames and back in 5.
double textHop(int c) {
    // Returns to 0 at c = 10 and, since easeInUnit clamps, stays at 0 afterwards.
    if (c < 5) return -24.0 * EaseOutQuad01(c / 5.0);
    return -24.0 + 24.0 * easeInUnit((c - 5) / 5.0);
}

// Counts a text's frame: false when it is freed this frame; `visible` tells
// whether it shows (solid until `solidFrames`, then blinking).
bool floatingTextFrame(Entity* e, int32_t& counter, int solidFrames, int lastFrame, double& hop, bool& visible) {
    // The hop uses the counter before it advances, so the first frame starts at 0.
    hop = textHop(counter);
    const int n = ++counter;
    if (n > lastFrame) {
        freeEntity(e);
        return false;
    }
    // Solid before solidFrames, then two frames on and two off. Example 180 and 220: frames 1 to
    // 179 solid, 180 to 220 blinking, freed on the next call.
    visible = n < solidFrames || n % 4 < 2;
    return true;
}

constexpr StringCode kWeakMoveNotice = StrCode("weak-move-notice");

// Kinds with one text each, formatted with the value.
constexpr int kSingleKinds[] = {0, 1, 2, 7, 10};
// Kinds with a text up to 5 and another above it (value - 5).
constexpr int kSplitKinds[] = {3, 4, 8};
// Kinds with six plain texts for 0..5 and one above (value - 5).
constexpr int kLevelKinds[] = {5, 6, 9};

template <size_t N>
bool isOneOf(int kind, const int (&kinds)[N]) {
    return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
}

// Builds a text id from a format with one or two integers; the 48-byte buffer truncates longer
// ids.
StringCode flowerText(const char* format, int kind, int variant = -1) {
    char id[48];
    if (variant < 0) std::snprintf(id, sizeof id, format, kind);
    else std::snprintf(id, sizeof id, format, kind, variant);
    return StrCode(id);
}

void drawPowerupText(Entity* e, DrawField* field, StringCode text, std::initializer_list<tt::FormatArg> args) {
    double hop = 0.0;
    bool visible = false;
    // Counter int 10, solid for 180 frames, freed after 220.
    if (!floatingTextFrame(e, e->animWork[10], 180, 220, hop, visible) || !visible) return;
    const ScreenPoint p = cellOf(e);
    // Int 2 stacks notices 18 pixels apart below a point 32 pixels above the cell.
    drawSmallSystemText(field, 12, text, p.x, p.y - 32.0 + 18.0 * e->animWork[2] + hop, kWhite, 255, args);
}

// ---- sprite flashes ----

// Eases out from `from` at frame 0 to `to` at `frames`, held afterwards.
double easeOutOver(int c, int frames, double from, double to) {
    TimelineEval timeline;
    timeline.Begin(c);
    timeline.AddKey(0.0, from);
    timeline.mode = TimelineEval::kEaseOut;
    timeline.AddKey(frames, to);
    return timeline.GetValue();
}

// A 10-pixel hop starting at `start`: up over 4.5 frames, down over 4.5.
double smallHop(double c, double start, double length) {
    const double half = length / 2.0;
    // Zero outside [start, start + length], and it ends at 0, so chained hops start and end at
    // rest.
    if (c < start || c > start + length) return 0.0;
    if (c <= start + half) return -10.0 * EaseOutQuad01((c - start) / half);
    return -10.0 + 10.0 * easeInUnit((c - start - half) / half);
}

int32_t drawAttention(Entity* e, DrawField* field, bool fadeOut) {
    int32_t* ai = e->animWork;
    double* ar = e->animWorkReal;
    // A zero colour word means a fresh entity: target scale 500 (5x), the colour-set mark and full
    // opacity. Slots the spawner filled are kept, since the mark makes the word non-zero.
    if (ai[2] == 0) {
        ai[1] = 500;
        ai[2] = kColourSetMark;
        ai[3] = 255;
    }
    const int c = ++ai[0];
    // Lives 70 frames and is freed on the 71st call.
    if (c > 70) {
        freeEntity(e);
        return 0;
    }
    ScreenPoint p = cellOf(e);
    int frames = 20;
    if (fadeOut) {
        // The fade-out variant stores its position the first time the stored slots are both still
        // zero and draws there afterwards, so it stays put if the entity moves.
        if (std::fabs(ar[0]) < 0.0001 && std::fabs(ar[1]) < 0.0001) setPosition(ar, 0, p);
        p = position(ar, 0);
        // The fade length is 20 frames unless the spawner set int 4.
        if (ai[4] == 0) ai[4] = 20;
        frames = ai[4];
    }
    // The plain variant blinks after frame 50, showing frames where c mod 4 is 2 or 3; the
    // fade-out variant always draws.
    if (fadeOut || c <= 50 || c % 4 > 1) {
        // Scale eases from 1 to int 1 / 100 (500 gives 5) while the opacity eases from int 3 to 0
        // over the same frames.
        const double scale = easeOutOver(c, frames, 1.0, ai[1] / 100.0);
        const int param = static_cast<int>(easeOutOver(c, frames, ai[3], 0.0));
        // The colour word may carry a colour-set mark above the colour bits.
        field->queueSprite({.family = e->kind, .id = e->spriteId, .priority = 12, .x = p.x, .y = p.y,
                            .scaleX = scale, .scaleY = scale, .originX = 0.5, .originY = 0.5,
                            .blendParam = param, .color = ai[2] & 0xffffff});
    }
    return 0;
}


}  // namespace

// Kept on the game object, so every Velna spark drawn afterwards uses the chosen style.
void setHitSparkAlternateStyle(bool on) { GameControl::GetInstance().hitSparkAlternateStyle = on; }

int32_t ap_velna_attack_particle(Entity* e, DrawField* f) { return drawSlash(e, f, Slash::Velna); }
int32_t ap_bixie_attack_particle(Entity* e, DrawField* f) { return drawSlash(e, f, Slash::Bixie); }
int32_t ap_dorena_attack_particle(Entity* e, DrawField* f) { return drawSlash(e, f, Slash::Dorena); }
int32_t ap_dorena_dagger_particle(Entity* e, DrawField* f) { return drawSlash(e, f, Slash::Dagger); }

int32_t ap_velna_attack_hit_particle(Entity* e, DrawField* f) {
    // Developer keys switch the first character's sparks between the styles.
    if (debugKeyFrames("debug-hitspark-style-on") == 1) {
        logDebugKey("ap_velna_attack_hit_particle", __LINE__, "debug-hitspark-style-on", 1);
        setHitSparkAlternateStyle(true);
    }
    if (debugKeyFrames("debug-hitspark-style-off") == 1) {
        logDebugKey("ap_velna_attack_hit_particle", __LINE__, "debug-hitspark-style-off", 1);
        setHitSparkAlternateStyle(false);
    }
    return drawHitSpark(e, f, GameControl::GetInstance().hitSparkAlternateStyle != 0);
}
// Bixie's sparks always use the alternate style.
int32_t ap_bixie_attack_hit_particle(Entity* e, DrawField* f) { return drawHitSpark(e, f, true); }

int32_t ap_bullet_graze_particle(Entity* e, DrawField* field) {
    int32_t* ai = e->animWork;
    double* ar = e->animWorkReal;
    // Int 0 counts frames within the phase, int 1 is the phase: 0 burst, 1 homing, anything else
    // arrival flash.
    const int c = ++ai[0];
    switch (ai[1]) {
        case 0: {
            // Burst away from the bullet.
            if (c == 1) {
                setPosition(ar, 2, cellOf(e));
                ar[0] = rng().FloatBelow(360.0f);
                ar[1] = randomIn(16, 48);
            } else if (c <= 15) {
                ar[1] *= 0.82;
                ar[2] += std::cos(radians(ar[0])) * ar[1];
                ar[3] += std::sin(radians(ar[0])) * ar[1];
            } else {
                // After 15 frames of burst the homing phase starts with a new counter; both trail
                // slots start at the current position, so the first streaks are zero length.
                ai[1] = 1;
                ai[0] = 0;
                setPosition(ar, 4, position(ar, 2));
                setPosition(ar, 6, position(ar, 2));
            }
            // The switching frame still draws the burst box at its last position.
            field->queueSpriteFast({.family = GraphCtrl::family_PlainBox, .priority = 12, .x = ar[2],
                                    .y = ar[3], .scaleX = ar[1], .angle = ar[0], .originY = 0.5,
                                    .blendParam = 127});
            field->queueSpriteFast({.family = GraphCtrl::family_PlainBox, .priority = 13, .x = ar[2],
                                    .y = ar[3], .scaleX = ar[1], .angle = ar[0], .originX = 0.5,
                                    .originY = 0.5});
            return 0;
        }
        case 1: {
            // Home into the player, faster and faster.
            const double v = homingSpeed(c);
            const ScreenPoint target = playerScreenPosition();
            // Arrival when the next step would overshoot the player (speed squared beyond distance
            // squared); that frame plays the sound and draws nothing.
            if (v * v > distanceSquared(position(ar, 2), target)) {
                ai[1] = 2;
                ai[0] = 0;
                SoundControl::GetInstance().PlaySE(kGrazeArrivalSound, 1.0, 1.0, -1, 0);
                return 0;
            }
            homeIn(ar, target, v);
            const ScreenPoint now = position(ar, 2);
            const ScreenPoint previous = position(ar, 4);
            // Two streaks ahead of the last position, long and thin plus short and thick, and a
            // tail between the two older positions sized by last frame's speed.
            queueStreak(field, now, previous, v / 4.0, 1.5, 255);
            queueStreak(field, now, previous, v / 2.0, 1.0, 196);
            queueStreak(field, previous, position(ar, 6), homingSpeed(c - 1) / 4.0, 0.5, 196);
            return 0;
        }
        default: {
            // The flash grows from 1 to 16 over 15 frames; it is freed after frame 16, when its
            // opacity has already reached 0.
            const double s = 1.0 + 15.0 * EaseOutQuad01(c / 15.0);
            drawArrivalFlash(field, position(ar, 2), s, c);
            if (c > 15) freeEntity(e);
            return 0;
        }
    }
}

int32_t ap_charge_particle(Entity* e, DrawField* field) {
    int32_t* ai = e->animWork;
    double* ar = e->animWorkReal;
    const int c = ++ai[0];
    // Int 1 is the phase: 0 seeds and moves to homing in the same call, 1 homes, 2 flashes.
    if (ai[1] == 0) {
        // Appears somewhere around its cell.
        const ScreenPoint cell = cellOf(e);
        const double dir = radians(rng().FloatBelow(360.0f));
        // Starts 72 to 256 pixels from its cell in a random direction, with int 2 segments for the
        // ring and a random starting speed.
        const double push = randomIn(72, 256);
        setPosition(ar, 2, {cell.x + std::cos(dir) * push, cell.y + std::sin(dir) * push});
        ai[2] = rng().Range(12, 18);
        ar[1] = randomIn(16, 64);
        setPosition(ar, 4, cell);
        setPosition(ar, 6, cell);
        ai[1] = 1;
    }
    if (ai[1] == 1) {
        // Reals 8 and 9 keep the last two speeds; real 8 sizes the tail streak.
        ar[9] = ar[8];
        ar[8] = ar[1];
        // The speed falls by 8% a frame, so the spark slows as it closes in.
        ar[1] *= 0.92;
        const ScreenPoint target = playerScreenPosition();
        // Homing ends on overshoot or at counter 16, whichever comes first; the counter started on
        // the seeding frame.
        if (ar[1] * ar[1] > distanceSquared(position(ar, 2), target) || c >= 16) {
            ai[1] = 2;
            ai[0] = 0;
            return 0;
        }
        homeIn(ar, target, ar[1]);
        const ScreenPoint now = position(ar, 2);
        // The shared primitive drawer is pointed at this field only for the ring, and its previous
        // field is restored afterwards.
        Primitive& shapes = Primitive::GetInstance();
        DrawField* bound = shapes.boundField;
        shapes.boundField = field;
        // The circle is drawn with blend mode 2 at 96; the mode is set back to 1 at 255 after it.
        kit::SetDrawBlendMode(2, 96);
        // The ring is centred on the player with the spark's distance as radius, so it shrinks
        // onto the player as the spark closes in.
        shapes.QueueCircleAA(target.x, target.y, std::sqrt(distanceSquared(now, target)), ai[2], kWhite, false, 0.25);
        kit::SetDrawBlendMode(1, 255);
        shapes.boundField = bound;
        queueStreak(field, now, position(ar, 4), ar[1] * 0.5, 0.5, 255);
        queueStreak(field, position(ar, 4), position(ar, 6), ar[8] * 0.5, 0.5, 196);
        return 0;
    }
    if (c >= 16) {
        freeEntity(e);
        return 0;
    }
    // The flash runs from counter 1 to 15 at up to 6 pixels, and the entity is freed at 16.
    drawArrivalFlash(field, position(ar, 2), 1.0 + 5.0 * EaseOutQuad01(c / 15.0), c);
    return 0;
}

int32_t ap_bixie_leafy_particle(Entity* e, DrawField* field) {
    int32_t* ai = e->animWork;
    double* ar = e->animWorkReal;
    // Int 10 marks that the leaf is seeded, so seeding happens once.
    if (ai[10] == 0) {
        ai[10] = 1;
        // Lifetime of 10 to 29 frames in int 1.
        ai[1] = static_cast<int32_t>(rng().Below(20)) + 10;
        // A preset speed in real 0 is kept; otherwise int 7 selects a speed level, 0 meaning a
        // small random speed.
        if (std::fabs(ar[0]) < 0.001)
            ar[0] = ai[7] == 0 ? rng().FloatBelow(1.6f) : (ai[7] + 10) * 0.1 * randomIn(0.7f, 2.4f);
        // A non-zero int 4 aims the leaf at int 5 degrees plus or minus int 6; otherwise the
        // direction is random.
        ar[1] = ai[4] == 0 ? rng().FloatBelow(360.0f)
                           : ai[5] + randomIn(static_cast<float>(-ai[6]), static_cast<float>(ai[6]));
        ar[2] = rng().FloatBelow(360.0f);
        ar[3] = randomIn(-6, 6);
        // Scale from level int 3 (0 gives 1.0 to 1.4) shrinking by real 7 each frame.
        ar[6] = randomIn(1.0f, 1.4f) * (ai[3] + 10) * 0.1;
        ar[7] = randomIn(0.98f, 0.995f);
        if (ai[2] == 0) ai[2] = 0x88ff66;
        // Random start offset of up to 24 pixels on each axis from the cell.
        ar[4] = randomIn(-24, 24);
        ar[5] = randomIn(-24, 24);
    }
    ar[2] += ar[3];
    ar[3] *= 0.98;
    ar[4] += std::cos(radians(ar[1])) * ar[0];
    ar[5] += std::sin(radians(ar[1])) * ar[0];
    // Leaves launched with a speed level slow faster (6% a frame) than the default ones (2%).
    ar[0] *= ai[7] != 0 ? 0.94 : 0.98;
    // Opacity 200 while at least 16 frames remain, then linear to 0: 8 frames left gives 100.
    const int alpha = static_cast<int>(200.0 * Clamp01(ai[1] / 16.0));
    ar[6] *= ar[7];
    ai[1] -= 1;
    const ScreenPoint p = cellOf(e);
    field->queueSprite({.family = kLeafFamily, .priority = 13, .x = p.x + ar[4], .y = p.y + ar[5],
                        .scaleX = ar[6], .scaleY = ar[6], .angle = ar[2], .originX = 0.5, .originY = 0.5,
                        .blendParam = alpha, .color = ai[2]});
    // Freed when the lifetime runs out or the leaf has shrunk to nothing.
    if (ai[1] < 1 || ar[6] <= 0.001) freeEntity(e);
    return 0;
}

int32_t ap_itemget_particle(Entity* e, DrawField* field) {
    int32_t* ai = e->animWork;
    double* ar = e->animWorkReal;
    // Int 3 is the flash length; 0 means nothing is seeded yet. Int 1 counts frames in the flash
    // and int 2 counts finished flashes.
    const bool first = ai[3] == 0;
    bool newFlash = false;
    // Past the length the next flash starts; the second time this happens the particle is freed,
    // so exactly two flashes show.
    if (ai[1] > ai[3]) {
        // Two flashes in all.
        if (ai[2]++ == 1) {
            freeEntity(e);
            return 0;
        }
        ai[1] = 1;
        newFlash = true;
    } else {
        ai[1] += 1;
    }
    // Green when the spawner left the colour 0.
    if (ai[0] == 0) ai[0] = 0x00ff00;
    if (first || newFlash) {
        const ScreenPoint p = cellOf(e);
        ar[0] = p.x + randomIn(-20, 20);
        ar[1] = p.y + randomIn(-20, 20);
        // Each flash gets a new spot within 20 pixels of the cell and a new length of 12 to 20
        // frames.
        ai[3] = rng().Range(12, 20);
    }
    const int length = ai[3];
    const double s = 1.0 + 15.0 * EaseOutQuad01(static_cast<double>(ai[1]) / length);
    // Full opacity for 5 frames, then linear to 0 at the flash length: length 15 at frame 10 gives
    // 127.
    const int param = static_cast<int>(255.0 - 255.0 * Clamp01((ai[1] - 5.0) / (length - 5.0)));
    // The inner cross is halfway between white and the flash colour.
    const int pale = LerpColor(kWhite, ai[0], 0.5, 0.0, 1.0);
    field->queueSpriteFast({.family = GraphCtrl::family_PlainBox, .priority = 14, .x = ar[0], .y = ar[1],
                            .scaleX = s, .scaleY = 0.5, .originX = 0.5, .originY = 0.5, .blendParam = param,
                            .color = ai[0]});
    field->queueSpriteFast({.family = GraphCtrl::family_PlainBox, .priority = 14, .x = ar[0], .y = ar[1],
                            .scaleX = 0.5, .scaleY = s, .originX = 0.5, .originY = 0.5, .blendParam = param,
                            .color = ai[0]});
    field->queueSpriteFast({.family = GraphCtrl::family_PlainBox, .priority = 13, .x = ar[0], .y = ar[1],
                            .scaleX = s / 2.0, .scaleY = 1.5, .originX = 0.5, .originY = 0.5,
                            .blendParam = param, .color = pale});
    field->queueSpriteFast({.family = GraphCtrl::family_PlainBox, .priority = 13, .x = ar[0], .y = ar[1],
                            .scaleX = 1.5, .scaleY = s / 2.0, .originX = 0.5, .originY = 0.5,
                            .blendParam = param, .color = pale});
    return 0;
}

int32_t ap_itemuse_particle(Entity* e, DrawField* field) {
    // Lives 150 frames and blinks after frame 120, hiding frames where c mod 4 is 0 or 1.
    const int c = ++e->animWork[1];
    if (c > 150) {
        freeEntity(e);
        return 0;
    }
    if (c > 120 && c % 4 <= 1) return 0;
    const ScreenPoint cell = cellOf(e);
    // Rises 45 pixels as the easing of c / 20 completes.
    const double y = cell.y - 45.0 * EaseOutQuad01(c / 20.0);
    for (int k = 0; k < 5; ++k) {
        // Five copies start 6 frames apart, each shrinking from 4.5 to 1 while fading up to
        // opacity 100.
        if (c < 6 * k) continue;
        // Copy k eases over 32 + 15k frames: copy 2 starts at frame 12 and settles at frame 74.
        const double h = EaseOutQuad01((c - 6.0 * k) / (32.0 + 15.0 * k));
        const double scale = 4.5 - 3.5 * h;
        field->queueSprite({.family = e->kind, .id = e->spriteId, .priority = 12, .x = cell.x, .y = y,
                            .scaleX = scale, .scaleY = scale, .originX = 0.5, .originY = 0.5,
                            .blendParam = static_cast<int>(100.0 * h)});
    }
    return 0;
}

int32_t ap_itemready_particle(Entity* e, DrawField* field) {
    int32_t* ai = e->animWork;
    // Fresh particle: colour-set mark and full opacity unless the spawner set a colour.
    if (ai[1] == 0 && ai[2] == 0) {
        ai[2] = kColourSetMark;
        ai[3] = 255;
    }
    const int c = ++ai[1];
    // Lives 70 frames, blinking after 50.
    if (c > 70) {
        freeEntity(e);
        return 0;
    }
    if (c > 50 && c % 4 <= 1) return 0;
    const ScreenPoint cell = cellOf(e);
    // A quick 45-pixel rise plus two 10-pixel hops starting at frames 20 and 30.
    const double y =
        cell.y - 45.0 * EaseOutQuad01(c / 10.0) + smallHop(c, 20.0, 9.0) + smallHop(c, 30.0, 9.0);
    // One copy swells from 1 to 5 while fading out over 20 frames; the second settles from 3.5 to
    // 1 while fading in to 160 over 15.
    const double swell = easeOutOver(c, 20, 1.0, 5.0);
    field->queueSprite({.family = e->kind, .id = e->spriteId, .priority = 12, .x = cell.x, .y = y,
                        .scaleX = swell, .scaleY = swell, .originX = 0.5, .originY = 0.5,
                        .blendParam = static_cast<int>(easeOutOver(c, 20, ai[3], 0.0)),
                        .color = ai[2] & 0xffffff});
    const double settle = easeOutOver(c, 15, 3.5, 1.0);
    field->queueSprite({.family = e->kind, .id = e->spriteId, .priority = 12, .x = cell.x, .y = y,
                        .scaleX = settle, .scaleY = settle, .originX = 0.5, .originY = 0.5,
                        .blendParam = static_cast<int>(160.0 * EaseOutQuad01(c / 15.0))});
    return 0;
}

int32_t ap_character_attention_particle(Entity* e, DrawField* f) { return drawAttention(e, f, false); }
int32_t ap_free_position_fadeout_particle(Entity* e, DrawField* f) { return drawAttention(e, f, true); }

int32_t ap_dmg_number_particle(Entity* e, DrawField* field) {
    int32_t* ai = e->animWork;
    double* ar = e->animWorkReal;
    // The kind is taken modulo 3, so 3 draws as an enemy number.
    const int kind = ai[2] % 3;
    const int v = ai[1];
    const int c = ++ai[10];
    // Random offset of up to 30 pixels on each axis, drawn once and reused every frame.
    if (c == 1) {
        ar[1] = randomIn(-30, 30);
        ar[2] = randomIn(-30, 30);
    }
    // Lives 75 frames.
    if (c > 75) {
        freeEntity(e);
        return 0;
    }
    // Quadratic fade over frames 60 to 75: frame 67.5 would give 255 - 255 x 0.25, about 191.
    const double fade = Clamp01((c - 60) / 15.0);
    const int alpha = static_cast<int>(255.0 - 255.0 * fade * fade);
    const ScreenPoint cell = cellOf(e);
    double x = cell.x + ar[1];
    double y = cell.y + ar[2];
    char text[24];
    // An enemy hit of 200 or more jitters up to 4 pixels a frame, switches font every two frames
    // and shrinks from scale 4 to 0.7 over 16 frames.
    if (kind == kDamageNumberKindEnemy && v >= 200) {
        // Big hits flash between two fonts and shrink in from large.
        x += randomIn(-3, 3) + randomIn(-1, 1);
        y += randomIn(-3, 3) + randomIn(-1, 1);
        const double f = 8.0 - 6.6 * EaseOutQuad01(c / 16.0);
        const uint64_t font = c % 4 > 1 ? kNumberFontDamage : kNumberFontPlayer;
        std::snprintf(text, sizeof text, "%d", v);
        field->queueString({.family = font, .text = text, .priority = 20, .x = x, .y = y, .scaleX = 0.5 * f,
                            .scaleY = 0.5 * f, .originX = 0.5, .originY = 0.5, .blendParam = alpha});
        return 0;
    }
    // Other numbers hop 45 pixels up by frame 7.5 and are back down by frame 15.
    y += c < 7.5 ? -45.0 * EaseOutQuad01(c / 7.5) : -45.0 + 45.0 * easeInUnit((c - 7.5) / 7.5);
    // Damage numbers shake up to 8 pixels, the shake gone by frame 33; heals do not.
    if (kind != kDamageNumberKindHeal) {
        const double shake = 1.0 - Clamp01(c / 33.0);
        x += randomIn(-8, 8) * shake;
        y += randomIn(-8, 8) * shake;
    }
    if (kind == kDamageNumberKindEnemy) {
        // One priority step per threshold passed, so bigger hits draw above smaller ones: 60 gives
        // 18.
        const int priority = 15 + (v >= 10) + (v >= 25) + (v >= 50) + (v >= 100) + (v >= 200);
        // Scale 0.5 below 25, growing in steps to 0.625 from 100.
        const double f = v < 25 ? 1.0 : v < 50 ? 1.1 : v < 100 ? 1.2 : 1.25;
        if (v >= 100) {
            x += randomIn(-1, 1);
            y += randomIn(-1, 1);
        }
        std::snprintf(text, sizeof text, "%d", v);
        field->queueString({.family = kNumberFontDamage, .text = text, .priority = priority, .x = x, .y = y,
                            .scaleX = 0.5 * f, .scaleY = 0.5 * f, .originX = 0.5, .originY = 0.5,
                            .blendParam = alpha});
        return 0;
    }
    // Player damage and healing, in thousandths: whole points, then two
    // decimals when they matter.
    const uint64_t font = kind == kDamageNumberKindPlayer ? kNumberFontPlayer : kNumberFontHeal;
    const int priority = kind == kDamageNumberKindPlayer ? 20 : 21;
    // Value in thousandths: 12345 shows 12, then a small dot and 34.
    std::snprintf(text, sizeof text, "%d", v / 1000);
    field->queueString({.family = font, .text = text, .priority = priority, .x = x, .y = y, .scaleX = 0.6,
                        .scaleY = 0.6, .originX = 0.5, .originY = 0.5, .blendParam = alpha});
    // Remainders of 10 or less show only the whole points: 12010 and 12005 both show 12.
    if (v % 1000 > 10) {
        field->queueString({.family = font, .text = ".", .priority = priority, .x = x + 14.0, .y = y + 3.0,
                            .scaleX = 0.4, .scaleY = 0.4, .originX = 0.5, .originY = 0.5,
                            .blendParam = alpha});
        std::snprintf(text, sizeof text, "%02d", (v % 1000) / 10);
        field->queueString({.family = font, .text = text, .glyphSpacing = -2, .priority = priority,
                            .x = x + 20.0, .y = y + 3.0, .scaleX = 0.4, .scaleY = 0.4, .originX = 0.5,
                            .originY = 0.5, .blendParam = alpha});
    }
    return 0;
}

int32_t ap_move_noob_particle(Entity* e, DrawField* field) {
    double hop = 0.0;
    bool visible = false;
    // Solid for 120 frames, blinking to 160, then freed.
    if (!floatingTextFrame(e, e->animWork[0], 120, 160, hop, visible) || !visible) return 0;
    const ScreenPoint p = cellOf(e);
    drawSmallSystemText(field, 12, kWeakMoveNotice, p.x, p.y - 32.0 + hop, kWhite, 255);
    return 0;
}

PowerupText flowerPowerupText(int kind, int value) {
    // Single kinds pass the value as the one argument.
    if (isOneOf(kind, kSingleKinds)) return {flowerText("flower-powerup-%d", kind), value, 0, 1};
    if (isOneOf(kind, kSplitKinds)) {
        // Split kinds pass values up to 5 whole and larger ones as value - 5 to a high text: kind
        // 4 with 7 gives its high text with 2.
        if (value <= 5) return {flowerText("flower-powerup-%d-low", kind), value, 0, 1};
        return {flowerText("flower-powerup-%d-high", kind), value - 5, 0, 1};
    }
    // Level kinds with a negative value fall through to the generic text.
    if (isOneOf(kind, kLevelKinds) && value >= 0) {
        // Levels 0 to 5 each have their own text with no argument.
        if (value <= 5) return {flowerText("flower-powerup-%d-%d", kind, value), 0, 0, 0};
        return {flowerText("flower-powerup-%d-high", kind), value - 5, 0, 1};
    }
    // Any other kind uses a generic text with kind and value as its two arguments.
    return {StrCode("flower-powerup-other"), kind, value, 2};
}

int32_t ap_flower_powerup_describe_particle(Entity* e, DrawField* field) {
    const PowerupText t = flowerPowerupText(e->animWork[0], e->animWork[1]);
    // The argument count from flowerPowerupText picks how many arguments the text receives.
    if (t.argumentCount == 0) drawPowerupText(e, field, t.text, {});
    else if (t.argumentCount == 1) drawPowerupText(e, field, t.text, {t.argument1});
    else drawPowerupText(e, field, t.text, {t.argument1, t.argument2});
    return 0;
}

void drawPowerupNotice(Entity* e, DrawField* field, StringCode text, int argument) {
    drawPowerupText(e, field, text, {argument});
}

void drawGuardBreak(Entity* e, DrawField* field, int x, int y, int frame) {
    // Drawn only while the guard turns have dropped below last turn's count, and not for entities
    // with the no-look flag.
    if (e->guardTurns >= e->prevGuardTurns || (e->flags & kNoGuardBreakLook) != 0) return;
    // Two frames per sprite, 0 to 5; frames outside 0 to 11 fall back to sprite 0.
    const int id = frame / 2 >= 0 && frame / 2 <= 5 ? frame / 2 : 0;
    // Opacity 200 until frame 12, then easing out towards 0 over the next 8 frames.
    const int param = static_cast<int>(200.0 - 200.0 * EaseOutQuad01((frame - 12) / 8.0));
    field->queueSprite({.family = kShieldBreakFamily, .id = static_cast<uint64_t>(id), .priority = 17,
                        .x = static_cast<double>(x), .y = static_cast<double>(y), .scaleX = 3.0,
                        .scaleY = 3.0, .originX = 0.5, .originY = 0.5, .blendMode = 18, .blendParam = param});
}
