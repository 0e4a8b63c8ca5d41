// The shared draw of the stage-4 pair's members: in the fight, as
// mid-bosses, flying off when beaten as a mid-boss, joined in one picture
// while the two share a cell, and the long defeat animation at the end.
#include <algorithm>
#include <cstdlib>

#include "engine/base/look_basics.h"
#include "engine/media/draw_field.h"
#include "game/bosses/sc1_boss4.h"
#include "game/hud/hp_bar.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/defeat_motions.h"
#include "game/world/looks/look_helpers.h"
#include "game/world/looks/particle_looks.h"

namespace {

// Animation words and real of a member.
enum MemberAnimWord : int {
    kAnimOverlapTurns = 7,   // turns in which an overlap bit was set
    kAnimFlightFrames = 9,   // frames of a beaten mid-boss's flight
    kAnimAuraFrames = 12,    // frames spent unguarded: the aura's fade-in
};
// Real word that holds the defeat animation's angle between frames; drawFinished reads it, lets
// playDefeatAnimation change it by reference and stores it back.
constexpr int kDefeatAngleReal = 12;

// Character sheet frames.
enum MemberFrame : int {
    kFrameStand = 0,
    kFrameCast = 1,
    kFrameDown = 2,
    kFrameWin = 3,
};

// Frames a member takes to glide from the screen point of its previous cell to that of its current
// one.
constexpr double kGlideFrames = 3.0;
constexpr double kFlightWidth = 600.0;
constexpr double kFlightRise = 128.0;
constexpr double kFlightEaseFrames = 75.0;
// The flight ease is complete at frame 75; after frame 90 the member is released.
constexpr int kFlightFreeAfter = 90;

constexpr double kHopFrames = 3.5;
constexpr double kStandHop = 6.0;
constexpr double kMoveHop = 10.0;
constexpr double kJumpFrames = 5.25;
constexpr double kJumpHeight = 30.0;

constexpr double kAuraFadeFrames = 30.0;
constexpr double kAuraAlpha = 120.0;
constexpr double kAuraTurnFrames = 20.0;
struct AuraRing {
    double scale;
    double turn;  // degrees over one turn
    double alphaDivisor;
};
// Each ring is larger and turns the other way at a smaller angle, and is dimmer: the middle ring
// turns -120 degrees over a turn at half the aura's alpha.
constexpr AuraRing kAuraRings[] = {{1.0, 180.0, 1.0}, {1.25, -120.0, 2.0}, {1.5, 60.0, 4.0}};

constexpr double kSlideFrames = 6.0;
constexpr double kSlideWidth = 20.0;
// From frame 7 of a shared-cell turn, the one pair picture takes the place of both members.
constexpr int kJoinedFromFrame = 7;

constexpr int kAuraPriority = 10;
constexpr int kBodyPriority = 11;
constexpr int kHpBarClearance = 60;

// The defeat flies at full width near the middle of the field, else less.
constexpr int kMiddleColumns = 3;
constexpr double kMiddleFactor = 1.0;
constexpr double kSideFactor = 0.7;

GameControl& game() { return GameControl::GetInstance(); }

double square(double v) { return v * v; }

// The hop (or the jump) of a given height: up over `frames`, down over as many.
double hopCurve(double frame, double height, double frames) {
    // The rise eases out, then the fall returns to rest. For height 6 over 3.5 frames, the lift is
    // 0 at frame 0, nears -6 (up) at 3.5, and is back to 0 at frame 7.
    if (frame < frames) return -height * EaseOutQuad01(frame / frames);
    return height * square(Clamp01((frame - frames) / frames)) - height;
}

struct Look {
    int frame;
    double lift;
};

// r is the pose modulo 100, so the side step 1002 gives 2 and draws the cast frame with a hop.
// Poses without a case, such as 1, 5 or 6, stand and hop, higher when the member moved this turn.
Look lookByPose(int r, int frame, bool moved) {
    const double hop = hopCurve(frame, moved ? kMoveHop : kStandHop, kHopFrames);
    switch (r) {
    case 0: return {kFrameStand, 0.0};
    case 2: return {kFrameCast, hop};
    case 3: return {kFrameStand, hopCurve(frame, kJumpHeight, kJumpFrames)};
    case 4: return {kFrameDown, 0.0};
    case 7: return {kFrameWin, 0.0};
    default: return {kFrameStand, hop};
    }
}

void drawAura(Entity* m, bool isPelia, DrawField* field, double x, double y, int frame) {
    const int32_t frames = m->animWork[kAnimAuraFrames];
    if (frames <= 0) return;
    const double a = kAuraAlpha * Clamp01(frames / kAuraFadeFrames);
    const double s = SmoothStep01SlopeFirst(frame / kAuraTurnFrames);
    const StringCode family = isPelia ? kPeliaAuraFamily : kGaelaAuraFamily;
    for (const AuraRing& ring : kAuraRings) {
        field->queueSprite({.family = family, .priority = kAuraPriority, .x = x, .y = y, .scaleX = ring.scale,
                            .scaleY = ring.scale, .angle = ring.turn * s, .originX = 0.5, .originY = 0.5,
                            .blendMode = kBlendAdd, .blendParam = static_cast<int>(a / ring.alphaDivisor)});
    }
}

// During a mid-boss fall or flight, the counter is capped at 30 and drops by one each frame, so
// the aura fades out. Otherwise it rises on each unguarded frame and holds while guarded.
void stepAuraCounter(Entity* m, int r) {
    int32_t& w = m->animWork[kAnimAuraFrames];
    if (r == kGaepelMidbossFall || r == kGaepelMidbossFlight) {
        w = std::min(w, static_cast<int32_t>(kAuraFadeFrames)) - 1;
    } else if ((m->flags & kEntityGuarded) == 0) {
        ++w;
    }
}

// The defeat animation replaces the normal draw. The body is drawn down at the animation's angle
// only until playDefeatAnimation reports that it has ended.
void drawFinished(bool isPelia, Entity* m, DrawField* field, double x, double y, bool mirrored) {
    const GameControl& g = game();
    const uint64_t code = sc1Boss4ClearCode(isPelia, g.scenario, static_cast<int>(g.characterType), m->difficulty);
    // A member at column -3 to 3 flies at full width; one at column 4 flies at 0.7.
    const double factor = std::abs(m->x) <= kMiddleColumns ? kMiddleFactor : kSideFactor;
    double angle = m->animWorkReal[kDefeatAngleReal];
    const bool ended = playDefeatAnimation(m, field, x, y, angle, true, isPelia, code, factor);
    m->animWorkReal[kDefeatAngleReal] = angle;
    if (ended) return;
    field->queueSprite({.family = m->kind, .id = kFrameDown, .priority = kBodyPriority, .x = x, .y = y,
                        .angle = angle, .mirror = mirrored, .originX = 0.5, .originY = 0.5});
}

}  // namespace

uint64_t sc1Boss4ClearCode(bool isPelia, int scenario, int characterType, int difficulty) {
    // No code is returned for Gaela, for another scenario, for any character but the first, or for
    // a difficulty without a case.
    if (!isPelia || scenario != 1 || characterType != kCharacterFirst) return 0;
    switch (difficulty) {
    case kDifficultyNormal: return StrCode("sc1-clear1");
    case kDifficultyHard: return StrCode("sc1-clear2");
    case kDifficultyLunatic: return StrCode("sc1-clear3");
    // No achievement carries this one: the ending awards the clears.
    case kDifficultyNightmare: return StrCode("sc1-clear4");
    default: return 0;
    }
}

void drawSc1Boss4Member(bool isPelia, Entity* m, DrawField* field) {
    const int frame = game().framesSinceTurn;
    const int32_t pose = m->pose;
    // Pose 2002 is mirrored with r 2; pose 1002 is not mirrored but also has r 2.
    const bool mirrored = pose >= kPoseMirrorFrom;
    const int r = pose % kPoseFrameModulus;
    const ScreenPoint from = cellScreenPosition(m->prevX, m->prevY);
    const ScreenPoint to = cellScreenPosition(m->x, m->y);
    const double k = EaseOutQuad01(frame / kGlideFrames);
    double x = from.x + (to.x - from.x) * k;
    double y = from.y + (to.y - from.y) * k;
    // A beaten mid-boss flies sideways and up from its glide point, away from the side it faces.
    if (r == kGaepelMidbossFlight) {
        const int flown = ++m->animWork[kAnimFlightFrames];
        const double s = SmoothStep01SlopeFirst(flown / kFlightEaseFrames);
        x += (mirrored ? -kFlightWidth : kFlightWidth) * s;
        y -= kFlightRise * s;
        if (flown > kFlightFreeAfter) {
            // Zeroing the flags and handle releases the member; nothing more is drawn for it.
            m->flags = 0;
            m->handle = 0;
            return;
        }
    }
    // A finished member draws only its defeat, with no aura, HP bar or guard break.
    if (m->flags & kEntityFinished) {
        drawFinished(isPelia, m, field, x, y, mirrored);
        return;
    }
    const bool moved = m->x != m->prevX || m->y != m->prevY;
    const Look look = lookByPose(r, frame, moved);
    // The contact flag is set again on each frame from the two shared-cell bits, so it clears as
    // soon as neither bit is set.
    if (m->flags & (kEntitySharedCellBoss | kEntitySharedCellPlayer)) m->flags |= kEntityContactSeen;
    else m->flags &= ~uint64_t{kEntityContactSeen};
    stepAuraCounter(m, r);
    drawAura(m, isPelia, field, x, y + look.lift, frame);
    bool drawSprite = true;
    StringCode family = m->kind;
    StringCode sprite = static_cast<StringCode>(look.frame);
    bool flip = mirrored;
    if (m->flags & kEntityContactSeen) {
        // This counts once per shared turn, on frame 1. Its parity swaps the slide's sides and the
        // pair picture's mirroring from one shared turn to the next.
        if (frame == 1) ++m->animWork[kAnimOverlapTurns];
        const bool odd = m->animWork[kAnimOverlapTurns] % 2 != 0;
        if (frame <= kSlideFrames) {
            // The two members cross. On an odd turn, Pelia slides from +10 to -10 pixels over
            // frames 0 to 6, and Gaela goes the opposite way.
            const int w = (odd ? 1 : -1) * (isPelia ? -1 : 1);
            x += (kSlideWidth * SmoothStep01SlopeFirst(frame / kSlideFrames) - kSlideWidth / 2) * w;
        } else if (frame >= kJoinedFromFrame) {
            // Only Pelia queues the pair picture. Gaela draws no sprite but still gets her HP bar
            // and guard break.
            drawSprite = isPelia;
            family = kGaepelPairFamily;
            sprite = 0;
            flip = !odd;
        }
    }
    if (drawSprite) {
        field->queueSprite({.family = family, .id = sprite, .priority = kBodyPriority, .x = x,
                            .y = y + look.lift, .mirror = flip, .originX = 0.5, .originY = 0.5});
    }
    // The eased position is truncated to whole pixels for the HP bar and the guard break.
    const int wholeX = static_cast<int>(x);
    const int wholeY = static_cast<int>(y);
    drawEnemyHPBar(m, wholeX, wholeY, kHpBarClearance, 1.0, 1.0);
    drawGuardBreak(m, field, wholeX, wholeY, frame);
}
