// The looks of Ebril's fight: her glide, aura, glow and poses, the defeat
// animation that hands the 5 x 5 field back, her chair with its two riders,
// and the fire, ice and coal-golem bullets.
#include <algorithm>
#include <cmath>

#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/base/save_file_handler.h"
#include "engine/media/draw_field.h"
#include "engine/media/sound_control.h"
#include "game/bosses/boss_phase.h"
#include "game/bosses/sc2_boss4.h"
#include "game/hud/hp_bar.h"
#include "game/scenes/ending_choice.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/defeat_motions.h"
#include "game/world/looks/look_helpers.h"
#include "game/world/looks/particle_looks.h"

namespace {

// Her body draws at priority 11 and the fire bullets, golem, chair and riders at 12; the ice
// bullets (15) and the later golem states (13 to 15) draw at higher values.
constexpr int kEbrilBodyPriority = 11;
constexpr int kEbrilBulletPriority = 12;

// Shortcuts to the game-control singleton, its frame count since the turn began (the clock for
// every animation here) and the shared random generator.
GameControl& drawGame() { return GameControl::GetInstance(); }
int drawFrame() { return drawGame().framesSinceTurn; }
RNG_dxlib& drawRng() { return RNG_dxlib::GetInstance(); }

// ---- the boss ----

constexpr int kEbrilRealDrawnX = 0;
// Animation reals 0 and 1 keep her drawn position between frames; real 12 accumulates the defeat
// spin and animation word 12 drives the glow.
constexpr int kEbrilRealDrawnY = 1;
constexpr int kEbrilRealDefeat = 12;
constexpr int kEbrilWordAura = 12;
// Each frame the drawn position closes 22% of the gap to her cell, snaps once within half a pixel,
// and treats a coordinate under 0.1 in size as not yet set.
constexpr double kEbrilGlideShare = 0.22;
constexpr double kEbrilGlideSnap = 0.5;
constexpr double kEbrilGlideUnset = 0.1;
constexpr double kEbrilAuraAlpha = 120.0;
constexpr double kEbrilAuraFadeFrames = 30.0;
constexpr double kEbrilDefeatTurn = 0.02;
constexpr StringCode kEbrilGlowFirst = 35;  // 35 to 38, four frames each
// Vertical clearance handed to drawEnemyHPBar.
constexpr int kEbrilHpBarClearance = 60;

// The achievement code the defeat animation gets, EASY to NIGHTMARE; the
// last names no registered achievement.
constexpr StringCode kEbrilClearCodes[] = {0, StrCode("sc2-clear1"), StrCode("sc2-clear2"),
                                           StrCode("sc2-clear3"), 0x725C39E0D57C4627ull};

// Three-frame animations step at frames 5 and 10 (poses 10, 21) or 4 and 8 (pose 25).
StringCode ebrilPoseSprite(int32_t pose, int f) {
    // Picks pose, pose + 1 or pose + 2 by frame: for pose 10 (steps 5 and 10), frame 7 gives
    // sprite 11 and frame 12 gives 12.
    const auto three = [&](int first, int second) {
        return static_cast<StringCode>(pose + (f < first ? 0 : f < second ? 1 : 2));
    };
    switch (pose) {
    // Pose 7 switches to sprite 8 from frame 8 on.
    case 7: return f < 8 ? 7 : 8;
    case 10: case 21: return three(5, 10);
    // Pose 14 loops six sprites, three frames each, every 18 frames: frame 10 gives 14 + 3 = 17,
    // frame 20 gives 14 + 0 = 14.
    case 14: return static_cast<StringCode>(14 + (f % 18) / 3);
    case 25: return three(4, 8);
    // Other poses are their own sprite; a negative pose falls back to sprite 0.
    default: return static_cast<StringCode>(std::max(pose, 0));
    }
}

// Each drawn coordinate moves 22% of the way to her cell a frame.
double glideToward(double drawn, double target) {
    // An unset coordinate jumps straight to the target, so the first frame shows her on her cell
    // instead of gliding in from 0.
    if (std::fabs(drawn) < kEbrilGlideUnset) return target;
    // Drawn 100 with target 300 becomes 100 + 200 × 0.22 = 144 this frame.
    drawn += (target - drawn) * kEbrilGlideShare;
    // The snap keeps the glide from creeping forever in ever smaller steps.
    return std::fabs(target - drawn) < kEbrilGlideSnap ? target : drawn;
}

void drawEbrilDefeat(Entity* boss, DrawField* field, double x, double y, StringCode sprite) {
    GameControl& g = drawGame();
    // Difficulty is clamped to 0..4 so it always indexes one of the five clear codes.
    const int d = std::clamp(boss->difficulty, 0, 4);
    // The angle lives in the entity so playDefeatAnimation can keep advancing it across frames
    // through the reference.
    double& angle = boss->animWorkReal[kEbrilRealDefeat];
    // While playDefeatAnimation returns false her sprite spins in place; once it returns true, the
    // field bounds go back to 2 each way (5 x 5) and she is no longer drawn.
    if (playDefeatAnimation(boss, field, x, y, angle, true, false, kEbrilClearCodes[d], 1.0)) {
        if (!g.simulating) {
            // Skipped during simulation, so only a displayed frame changes the real field bounds.
            g.fieldExtentLeft = g.fieldExtentRight = g.fieldExtentUp = g.fieldExtentDown = kEbrilFiveByFiveBounds;
        }
        return;
    }
    // The stored angle is scaled by 0.02 here, so a stored 100 turns the sprite by 2.
    field->queueSprite({.family = boss->kind, .id = sprite, .priority = kEbrilBodyPriority, .x = x, .y = y,
                        .angle = angle * kEbrilDefeatTurn, .originX = 0.5, .originY = 0.5});
}

}  // namespace

int32_t ap_ebril(Entity* boss, DrawField* field) {
    const int f = drawFrame();
    const StringCode sprite = ebrilPoseSprite(boss->pose, f);
    // Her logical cell is the glide target; the drawn position follows it over several frames.
    const ScreenPoint cell = cellScreenPosition(boss->x, boss->y);
    double& x = boss->animWorkReal[kEbrilRealDrawnX];
    double& y = boss->animWorkReal[kEbrilRealDrawnY];
    x = glideToward(x, cell.x);
    y = glideToward(y, cell.y);
    // A finished boss shows only the defeat animation: no aura, glow, HP bar or guard-break mark.
    if (boss->flags & kEntityFinished) {
        drawEbrilDefeat(boss, field, x, y, sprite);
        return 0;
    }
    // She is mirrored whenever the player is drawn to the right of her, so she faces the player.
    const bool mirrored = playerScreenPosition().x > x;
    drawBossAura(boss, field, kEbrilAuraFamily, x, y, f);
    const int32_t aura = boss->animWork[kEbrilWordAura];
    // The glow shows only while she has HP and the aura word is positive.
    if (boss->hp > 0 && aura > 0) {
        // Alpha ramps up with the aura word over 30 counts and stays at 120: a word of 15 gives
        // 0.5 × 120 = 60.
        const int a = static_cast<int>(Clamp01(aura / kEbrilAuraFadeFrames) * kEbrilAuraAlpha);
        // The glow cycles sprites 35 to 38, four counts each, repeating every 16: a word of 9
        // gives 35 + 2 = 37.
        const StringCode glow = kEbrilGlowFirst + static_cast<StringCode>((aura % 16) / 4);
        field->queueSprite({.family = kEbrilFamily, .id = glow, .priority = kEbrilBodyPriority, .x = x,
                            .y = y, .mirror = mirrored, .originX = 0.5, .originY = 0.5,
                            .blendMode = kBlendPremultAdd, .blendParam = a});
    }
    field->queueSprite({.family = boss->kind, .id = sprite, .priority = kEbrilBodyPriority, .x = x, .y = y,
                        .mirror = mirrored, .originX = 0.5, .originY = 0.5});
    // The HP bar follows the drawn position, not the cell, so it glides with her.
    drawEnemyHPBar(boss, x, y, kEbrilHpBarClearance, 1.0, 1.0);
    // Guard-break is placed at the drawn position truncated to whole pixels.
    drawGuardBreak(boss, field, static_cast<int>(x), static_cast<int>(y), f);
    return 0;
}

// ---- bullets ----

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kStillHeading = 180.0;
constexpr int kBulletRealHeading = 15;
// Bullets ease from their previous cell to the current one over the first five frames of a turn;
// real 15 holds their heading.
constexpr int kEaseFrames = 5;

// The heading of a move (dx, dy) in degrees, turned to face back along it.
double headingOf(double dx, double dy) {
    // A move shorter than 1e-5 cannot give a direction, so it gets the fixed heading 180.
    if (std::hypot(dx, dy) < 1e-5) return kStillHeading;
    // The 180 added reverses the move: (1, 0) gives 180 and (0, 1) gives 270.
    return std::atan2(dy, dx) * kDegreesPerRadian + 180.0;
}

// Interpolates between the screen positions of the previous and current cell with an ease-out
// curve, t being the share of the five easing frames.
ScreenPoint easedFrom(const Entity& e, double t) {
    const ScreenPoint from = cellScreenPosition(e.prevX, e.prevY);
    const ScreenPoint to = cellScreenPosition(e.x, e.y);
    const double k = EaseOutQuad01(t);
    return ScreenPoint{from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k};
}

constexpr int kFireWordSetUp = 11;
constexpr int kFireWordBeat = 12;
constexpr int kFireWordSize = 13;
constexpr int kFireFlameWord = 7;     // animation words 7 to 9
constexpr int kFireSparks = 7;        // timers in words 0 to 6
constexpr int kFireSparkYReal = 7;    // x in reals 0 to 6, y in 7 to 13
// Multiplied by the frame to make a ±5 pixel vertical bob; 2π / 0.11423973 gives a period of about
// 55 frames.
constexpr double kFireWobble = 0.11423973;
constexpr int kFireCopies = 7;
constexpr double kFireFadeFrames = 17.0;
constexpr int kFireFlameAlpha = 175;
constexpr int kFireSparkAlpha = 120;

// Heading follows the last move; a still bullet on either xy movement takes it from move words 0
// and 1, and any other still bullet keeps the heading it had.
void updateFireHeading(Entity* b) {
    double& heading = b->animWorkReal[kBulletRealHeading];
    if (b->x != b->prevX || b->y != b->prevY) {
        heading = headingOf(b->x - b->prevX, b->y - b->prevY);
    } else if (b->movementKey == StrCode("mp_xy_movement") ||
               b->movementKey == StrCode("mp_xy_movement_auto_disappear")) {
        heading = headingOf(b->moveWork[0], b->moveWork[1]);
    }
}

void drawFireFlames(Entity* b, DrawField* field, ScreenPoint at, int beat, double bodyScale, double z, double h) {
    // Three flame layers, each with its own life counter in animation words 7 to 9.
    for (int j = 0; j < 3; ++j) {
        int32_t& n = b->animWork[kFireFlameWord + j];
        // Layer j restarts when the beat modulo 15 reaches 5j, so the three layers pulse five
        // beats apart.
        if (beat % 15 == 5 * j) n = 0;
        ++n;
        // A layer grows by up to 30% over its first eight counts.
        const double scale = bodyScale * 0.4 * z * (1.0 + 0.3 * Clamp01(n / 8.0));
        // A layer is fully bright up to count 4 and fades out by count 8: count 6 gives half of
        // 175, further scaled by h².
        const int alpha = static_cast<int>((1.0 - Clamp01((n - 4) / 4.0)) * kFireFlameAlpha * h * h);
        // Flame sprites come in threes per variant: variant 2 uses ids 6, 7 and 8.
        const StringCode id = static_cast<StringCode>(3 * b->animWork[kFireAnimWordVariant] + j);
        field->queueSpriteFast({.family = kEbrilFlameFamily, .id = id, .priority = kEbrilBulletPriority,
                                .x = at.x, .y = at.y, .scaleX = scale, .scaleY = scale,
                                .angle = b->animWorkReal[kBulletRealHeading], .originX = 0.5, .originY = 0.5,
                                .blendMode = kBlendPremultAdd, .blendParam = alpha});
    }
}

void drawFireSparks(Entity* b, DrawField* field, ScreenPoint at, double z, double h) {
    // Converts the stored degrees to radians; since that heading points back along the move, the
    // sparks drift behind the bullet.
    const double heading = b->animWorkReal[kBulletRealHeading] * 3.141592653589793 / 180.0;
    for (int i = 0; i < kFireSparks; ++i) {
        int32_t& timer = b->animWork[i];
        double& sx = b->animWorkReal[i];
        double& sy = b->animWorkReal[kFireSparkYReal + i];
        // A spent spark respawns within ±16z pixels of the bullet with a life of 25 to 50 frames
        // scaled by z.
        if (timer < 1) {
            timer = static_cast<int32_t>(drawRng().FloatRange(25.0f, 50.0f) * z);
            sx = at.x + drawRng().FloatRange(static_cast<float>(-16.0 * z), static_cast<float>(16.0 * z));
            sy = at.y + drawRng().FloatRange(static_cast<float>(-16.0 * z), static_cast<float>(16.0 * z));
        }
        --timer;
        // Life runs from about 1 down to 0 as the timer runs out, slowing the drift and shrinking
        // the spark.
        const double life = Clamp01(timer / 50.0);
        sx += 2.0 * life * std::cos(heading);
        sy += 2.0 * life * std::sin(heading);
        const double scale = 0.5 * life * z;
        field->queueSpriteFast({.family = b->kind, .id = b->spriteId, .priority = kEbrilBulletPriority,
                                .x = sx, .y = sy, .scaleX = scale, .scaleY = scale, .originX = 0.5,
                                .originY = 0.5, .blendMode = kBlendPremultAdd,
                                .blendParam = static_cast<int>(kFireSparkAlpha * h * h)});
    }
}

}  // namespace

int32_t ap_firebullet(Entity* b, DrawField* field) {
    const int f = drawFrame();
    // Word 13 maps -100..100 onto a size factor 0..2: word 0 gives z = 1, word 100 gives z = 2,
    // and values outside are clamped.
    const double z = 2.0 * Clamp01((b->animWork[kFireWordSize] + 100) / 200.0);
    ScreenPoint at = easedFrom(*b, f / static_cast<double>(kEaseFrames));
    // The bob is applied after easing, so it shows even on a bullet that has not moved.
    at.y += 5.0 * std::sin(kFireWobble * f);
    // First-draw setup: heading 0, a random starting beat so bullets do not flicker in step, and
    // all seven sparks cleared so they respawn at once.
    if (b->animWork[kFireWordSetUp] == 0) {
        b->animWork[kFireWordSetUp] = 1;
        b->animWorkReal[kBulletRealHeading] = 0.0;
        b->animWork[kFireWordBeat] = drawRng().Range(0, 15);
        for (int i = 0; i < kFireSparks; ++i) {
            b->animWork[i] = 0;
            b->animWorkReal[i] = b->animWorkReal[kFireSparkYReal + i] = 0.0;
        }
    }
    updateFireHeading(b);
    const int beat = ++b->animWork[kFireWordBeat];
    // h fades the bullet in over 17 beats; the random start means a bullet may begin partly faded
    // in.
    const double h = Clamp01(beat / kFireFadeFrames);
    // The body shrinks from 3z to 2z as h goes from 0 to 1.
    const double bodyScale = 2.0 * z * (1.5 - 0.5 * h);
    // Seven stacked copies, each 10% smaller and fainter than the last: copy 6 is drawn at 0.4 of
    // the scale and of the alpha.
    for (int i = 0; i < kFireCopies; ++i) {
        const double fade = 1.0 - 0.1 * i;
        field->queueSpriteFast({.family = b->kind, .id = b->spriteId, .priority = kEbrilBulletPriority,
                                .x = at.x, .y = at.y, .scaleX = bodyScale * fade, .scaleY = bodyScale * fade,
                                .angle = b->animWorkReal[kBulletRealHeading], .originX = 0.5, .originY = 0.5,
                                .blendParam = static_cast<int>(255.0 * h * h * fade)});
    }
    drawFireFlames(b, field, at, beat, bodyScale, z, h);
    drawFireSparks(b, field, at, z, h);
    return 0;
}

int32_t ap_ebril_summericebullet(Entity* b, DrawField* field) {
    constexpr int kIcePriority = 15;
    const int f = drawFrame();
    const ScreenPoint at = easedFrom(*b, f / static_cast<double>(kEaseFrames));
    // The position one frame earlier; the horizontal gap between the two sets the stretch.
    const ScreenPoint lag = easedFrom(*b, (f - 1) / static_cast<double>(kEaseFrames));
    const double s = b->animWorkReal[11];
    // Horizontal speed stretches the sprite: 40 pixels moved in a frame adds 1 to the width scale
    // on top of 1.4 times the size in real 11.
    const double sx = std::fabs(lag.x - at.x) / 40.0 + 1.4 * s;
    const double sy = 0.98 * s;
    // Drawn twice at the same place: an additive glow at alpha 110, then the plain sprite at 190.
    field->queueSprite({.family = b->kind, .id = b->spriteId, .priority = kIcePriority, .x = at.x, .y = at.y,
                        .scaleX = sx, .scaleY = sy, .originX = 0.5, .originY = 0.5,
                        .blendMode = kBlendPremultAdd, .blendParam = 110});
    field->queueSprite({.family = b->kind, .id = b->spriteId, .priority = kIcePriority, .x = at.x, .y = at.y,
                        .scaleX = sx, .scaleY = sy, .originX = 0.5, .originY = 0.5, .blendParam = 190});
    return 0;
}

namespace {

constexpr int kGolemWordFrames = 11;
constexpr int kGolemWordFlash = 12;
constexpr double kGolemFadeFrames = 17.0;
constexpr int kGolemShake = 7;
constexpr int kGolemFlashEnd = 74;
// Colours with 0x1000000 set are passed as the kit's special colours here: whitened or
// solid-colour sprites.
constexpr int kGolemFlashColour = 0x1FFFFFF;  // the kit's whitened-sprite colour

// The look of each coal-golem state: sprite, priority, colour, scale.
struct GolemLook {
    StringCode id;
    int priority;
    int colour;
    double fixedScale;  // 0: the shrinking scale
    double scaleFactor;
};
// Approaching golems keep a fixed scale of 2.22; later states use the shrinking scale, solid ones
// at 92% of it, and unknown states fall back to sprite 16 untinted.
GolemLook golemLook(int32_t state) {
    switch (state) {
    case kGolemNew: case kGolemApproaching: return {17, 12, 0x88AACC, 2.22, 1.0};
    case kGolemStopped: return {16, 13, 0x888888, 0.0, 1.0};
    case kGolemArming: return {18, 14, 0xCCCCCC, 0.0, 1.0};
    case kGolemSolid:
        return {18, 15, kWhite, 0.0, 0.92};
    default:
        return {16, 13, kWhite, 0.0, 1.0};
    }
}

}  // namespace

int32_t ap_coalgolem_bullet(Entity* b, DrawField* field) {
    ScreenPoint at = glidePosition(*b);
    double& heading = b->animWorkReal[kBulletRealHeading];
    // Heading is updated only when the golem moved, so a stopped golem keeps its last facing.
    if (b->x != b->prevX || b->y != b->prevY) heading = headingOf(b->x - b->prevX, b->y - b->prevY);
    const int32_t frames = ++b->animWork[kGolemWordFrames];
    // g fades the golem in over 17 drawn frames, and its square q sets the alpha.
    const double g = Clamp01(frames / kGolemFadeFrames);
    const double q = g * g;
    const int32_t state = b->moveWork[kGolemWordState];
    // The flash counter starts on the first frame in the stopped state or later and keeps counting
    // in every later state.
    if (state >= kGolemStopped) ++b->animWork[kGolemWordFlash];
    const GolemLook look = golemLook(state);
    // The shrinking scale goes from 3 to 2 as g rises: at frame 17 or later it is 2, and 1.84 when
    // solid.
    const double scale = (look.fixedScale > 0.0 ? look.fixedScale : 2.0 * (1.5 - 0.5 * g)) * look.scaleFactor;
    if (state == kGolemArming) {
        // An arming golem jitters by up to 7 pixels each way, anew every frame.
        at.x += drawRng().RangeInclusive(-kGolemShake, kGolemShake);
        at.y += drawRng().RangeInclusive(-kGolemShake, kGolemShake);
    }
    // A solid golem is fully opaque regardless of its fade-in.
    const int alpha = state == kGolemSolid ? kOpaque : static_cast<int>(255.0 * q);
    field->queueSprite({.family = b->kind, .id = look.id, .priority = look.priority, .x = at.x, .y = at.y,
                        .scaleX = scale, .scaleY = scale, .angle = heading, .originX = 0.5, .originY = 0.5,
                        .blendParam = alpha, .color = look.colour});
    const int32_t flash = b->animWork[kGolemWordFlash];
    // The whitened overlay starts at full strength at count 1 and fades to nothing by count 16,
    // though it is still queued up to count 74.
    if (flash >= 1 && flash <= kGolemFlashEnd) {
        const int flashAlpha = static_cast<int>((255.0 - 255.0 * Clamp01((flash - 1) / 15.0)) * q);
        field->queueSprite({.family = b->kind, .id = look.id, .priority = look.priority, .x = at.x, .y = at.y,
                            .scaleX = scale, .scaleY = scale, .angle = heading, .originX = 0.5,
                            .originY = 0.5, .blendParam = flashAlpha, .color = kGolemFlashColour});
    }
    return 0;
}

// ---- the chair ----

namespace {

// Animation words 10 to 13 hold the set-up flag, frame count, stop counter and riders' counter;
// reals 10 to 12 hold the drawn position and the x where it stopped, real 15 its spin.
constexpr int kChairWordSetUp = 10;
constexpr int kChairWordFrames = 11;
constexpr int kChairWordStop = 12;
constexpr int kChairWordRiders = 13;
constexpr int kChairRealX = 10;
constexpr int kChairRealY = 11;
constexpr int kChairRealStopX = 12;
constexpr int kChairRealAngle = 15;

constexpr double kChairSlide = 60.0;       // pixels a frame while sliding
constexpr double kChairHopEnd = 55.0;      // where the first hop lands
constexpr double kChairHopSpan = 405.0;
constexpr double kChairSpin = 13.33;       // degrees a frame
constexpr double kChairArcHeight = 96.0;
constexpr double kChairArcTop = -92.5;
constexpr double kChairArcWidth = 147.5;
constexpr double kChairGone = -300.0;
// Riders start to come in once the chair is drawn left of x 460.
constexpr double kRidersComeIn = 460.0;
// The riders' counter value at which the alternative-ending flag is written.
constexpr int32_t kRiderFlagFrame = 15;
constexpr double kChairCaughtShake = 8.0;
constexpr int kRiderPriority = 12;
constexpr StringCode kRiderIdle = 0;
constexpr StringCode kRiderLeaving = 4;
constexpr StringCode kRiderCarrying = 5;
constexpr int kWarningRed = 0x1FF0000;     // the kit's solid-colour sprites
constexpr int kWarningYellow = 0x1FFFF00;

// Writes the value straight into the game store under the ending choice's category and key.
void setChairFlag(int32_t value) { GameStore().GetInt(kAlternativeEndingCategory, kAlternativeEndingKey) = value; }

void drawRider(DrawField* field, StringCode family, StringCode id, double x, double y) {
    field->queueSprite({.family = family, .id = id, .priority = kRiderPriority, .x = x, .y = y,
                        .mirror = true, .originX = 0.5, .originY = 0.5});
}

// The slide to its cell; a stopped chair records where it came to rest.
void slideChair(Entity* chair, double& x) {
    const int32_t state = chair->moveWork[kChairWordState];
    // The slide runs every frame while sliding, and for a stopped chair only until its stop is
    // recorded.
    if (state != kChairSliding && chair->animWork[kChairWordStop] != 0) return;
    const double target = cellScreenPosition(chair->x, chair->y).x;
    // Moves 60 pixels left a frame while at or right of its target: from 400 toward 250 it goes
    // 340, then 280, then 220, which snaps to 250.
    if (x >= target) x -= kChairSlide;
    // Reaching or passing the target snaps to it; a stopped chair then records the stop, which
    // starts the hops.
    if (target >= x) {
        x = target;
        if (state == kChairStopped) {
            chair->animWork[kChairWordStop] = 1;
            chair->animWorkReal[kChairRealStopX] = x;
        }
    }
}

// The two hops off to the left once stopped; returns the vertical offset.
double hopChair(Entity* chair, double& x) {
    double& angle = chair->animWorkReal[kChairRealAngle];
    // First hop, from the stop point to x 55: speed 7 to 14 pixels a frame by how far right it
    // stopped (a stop at 460 gives u = 1 and 14 pixels) and a peak of 45 to 60.
    if (x > kChairHopEnd) {
        const double stopX = chair->animWorkReal[kChairRealStopX];
        const double u = Clamp01((stopX - kChairHopEnd) / kChairHopSpan);
        x -= 7.0 + 7.0 * u;
        angle += kChairSpin;
        const double peak = 45.0 + 15.0 * u;
        const double m = (stopX + kChairHopEnd) / 2.0;
        // Rising half: the offset goes from 0 at the stop point to -peak at the midpoint m; the
        // 0.5 guards a stop point equal to m.
        if (x >= m) {
            const double c = stopX == m ? 0.5 : Clamp01((x - m) / (stopX - m));
            return -peak * (1.0 - c * c);
        }
        // Falling half: from -peak at m back to 0 at x 55.
        const double d = m == kChairHopEnd ? 0.5 : Clamp01((x - kChairHopEnd) / (m - kChairHopEnd));
        return -peak * (2.0 - d) * d;
    }
    // Second hop at 6 pixels a frame with the spin reversed: offset 0 at x 55, highest (-96) at x
    // -92.5, back to 0 at x -240.
    x -= 6.0;
    angle -= kChairSpin;
    if (x >= kChairArcTop) {
        const double k = Clamp01((x - kChairArcTop) / kChairArcWidth);
        return k * k * kChairArcHeight - kChairArcHeight;
    }
    const double k = Clamp01((x + 240.0) / kChairArcWidth);
    return -(2.0 - k) * k * kChairArcHeight;
}

// The riders of a chair that slid past: they leave to the left. The chair goes with them.
void drawRidersLeaving(Entity* chair, DrawField* field, double y) {
    // Flag 0 is written once, when the count reaches 15; the counter goes up before drawing here.
    int32_t& riders = chair->animWork[kChairWordRiders];
    if (riders == kRiderFlagFrame) setChairFlag(0);
    ++riders;
    // The riders hold still until count 45, then speed off 100 pixels over the next 15 counts,
    // taking the chair, drawn at x 45 rather than its own position, with them.
    const double k = Clamp01((riders - 45) / 15.0);
    const double away = 100.0 * k * k;
    field->queueSprite({.family = chair->kind, .id = chair->spriteId, .priority = kEbrilBulletPriority,
                        .x = 45.0 - away, .y = y, .angle = chair->animWorkReal[kChairRealAngle],
                        .originX = 0.5, .originY = 0.5});
    drawRider(field, kRiderAFamily, kRiderLeaving, 30.0 - away, y - 24.0);
    drawRider(field, kRiderBFamily, kRiderLeaving, 40.0 - away, y + 24.0);
}

// The riders of a chair that caught the player: a shake, then off with the player.
void drawRidersCarrying(Entity* chair, DrawField* field, double y) {
    GameControl& g = drawGame();
    int32_t& riders = chair->animWork[kChairWordRiders];
    // The waiting count stops at 15, so this fires on the first carrying frame once the riders
    // have fully come in: shake (not during simulation), the hit sound twice, flag 1.
    if (riders == kRiderFlagFrame) {
        if (!g.simulating) g.screenShake = std::max(g.screenShake, kChairCaughtShake);
        SoundControl::GetInstance().PlaySE(kEbrilChairHitSound, 1.0, 1.25, -1, 0);
        SoundControl::GetInstance().PlaySE(kEbrilChairHitSound, 1.0, 1.0, -1, 0);
        setChairFlag(1);
    }
    // Rider A shakes by 7 pixels fading to 0 between counts 15 and 28, in a random direction each
    // frame.
    const double amplitude = 7.0 - 7.0 * Clamp01((riders - 15) / 13.0);
    const double theta = drawRng().DoubleRange(0.0, 2.0 * 3.141592653589793);
    // From count 55 the riders leave 100 pixels over 20 counts.
    const double gone = Clamp01((riders - 55) / 20.0);
    const double away = 100.0 * gone * gone;
    drawRider(field, kRiderAFamily, kRiderCarrying, 30.0 - away + amplitude * std::cos(theta),
              y - 24.0 + amplitude * std::sin(theta));
    drawRider(field, kRiderBFamily, kRiderCarrying, 40.0 - away, y + 24.0);
    ++riders;
}

// The riders gliding in from the screen's left edge as the chair comes near.
void drawRidersWaiting(Entity* chair, DrawField* field, double x, double y) {
    int32_t& riders = chair->animWork[kChairWordRiders];
    // Counts up to 15 only while the chair is left of x 460, then holds.
    if (x < kRidersComeIn) riders = std::min(riders + 1, kRiderFlagFrame);
    const double c = Clamp01(riders / 15.0);
    // Eases the riders in by 90 pixels, so at count 15 they sit at x 30 and 40, where the other
    // two branches draw them.
    const double in = (2.0 - c) * c * 90.0;
    drawRider(field, kRiderAFamily, kRiderIdle, in - 60.0, y - 24.0);
    drawRider(field, kRiderBFamily, kRiderIdle, in - 50.0, y + 24.0);
}

void drawChairWarning(Entity* chair, DrawField* field, double x, double y) {
    // Nine copies offset by a pixel around the chair, tinted red and yellow alternately every two
    // frames.
    const int colour = chair->animWork[kChairWordFrames] % 4 < 2 ? kWarningRed : kWarningYellow;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            field->queueSprite({.family = chair->kind, .id = chair->spriteId,
                                .priority = kEbrilBulletPriority, .x = x + dx, .y = y + dy,
                                .angle = chair->animWorkReal[kChairRealAngle], .originX = 0.5, .originY = 0.5,
                                .color = colour});
        }
    }
}

}  // namespace

int32_t ap_ebrilchair(Entity* chair, DrawField* field) {
    double& x = chair->animWorkReal[kChairRealX];
    double& y = chair->animWorkReal[kChairRealY];
    // First-draw setup: counters and spin cleared, and the chair placed on its previous cell so
    // the slide starts there.
    if (chair->animWork[kChairWordSetUp] == 0) {
        chair->animWork[kChairWordSetUp] = 1;
        chair->animWorkReal[kChairRealAngle] = 0.0;
        chair->animWork[kChairWordFrames] = chair->animWork[kChairWordStop] = chair->animWork[kChairWordRiders] = 0;
        const ScreenPoint from = cellScreenPosition(chair->prevX, chair->prevY);
        x = from.x;
        y = from.y;
    }
    slideChair(chair, x);
    ++chair->animWork[kChairWordFrames];
    double r = 0.0;
    // After the stop is recorded the stop counter keeps counting and the hops add their vertical
    // offset r.
    if (chair->animWork[kChairWordStop] > 0) {
        ++chair->animWork[kChairWordStop];
        r = hopChair(chair, x);
    }
    // Left of x -300 the chair zeroes its flags and handle and draws nothing.
    if (x < kChairGone) {
        chair->flags = 0;
        chair->handle = 0;
        return 0;
    }
    // At or left of x 55: a chair still sliding is drawn only by the leaving branch, while a
    // stopped one draws the carrying riders and then itself.
    if (x <= kChairHopEnd) {
        if (chair->moveWork[kChairWordState] == kChairSliding) {
            drawRidersLeaving(chair, field, y);
            return 0;
        }
        drawRidersCarrying(chair, field, y);
    } else {
        drawRidersWaiting(chair, field, x, y);
    }
    // The warning outline shows only until the chair's stop is recorded.
    if (chair->animWork[kChairWordStop] == 0) drawChairWarning(chair, field, x, y);
    field->queueSprite({.family = chair->kind, .id = chair->spriteId, .priority = kEbrilBulletPriority,
                        .x = x, .y = y + r, .angle = chair->animWorkReal[kChairRealAngle], .originX = 0.5,
                        .originY = 0.5});
    return 0;
}
