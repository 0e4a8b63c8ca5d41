// The drawings of the doll, its beams, its reaction on the game-over screen,
// the contract's panel and the signing effect.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/easing.h"
#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/media/draw_field.h"
#include "game/player/doll_and_contract.h"
#include "game/player/random_drops.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/look_helpers.h"

namespace {

GameControl& game() {
    return GameControl::GetInstance();
}
const Entity& activePlayer() {
    return game().activeWorld().player;
}

// Everything queue needs for one sprite; the defaults draw it unscaled, unrotated, opaque and
// white with premultiplied alpha blending.
struct Sprite {
    StringCode family = 0;
    StringCode id = 0;
    int priority = 0;
    double x = 0.0;
    double y = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double angle = 0.0;
    bool mirror = false;
    int blend = kBlendPremultAlpha;
    int alpha = 255;
    int colour = kWhite;
};

// Every sprite is drawn centred on its point, and its alpha is passed as the blend parameter.
void queue(DrawField* field, const Sprite& s) {
    field->queueSprite({.family = s.family, .id = s.id, .priority = s.priority, .x = s.x, .y = s.y,
                        .scaleX = s.scaleX, .scaleY = s.scaleY, .angle = s.angle, .mirror = s.mirror,
                        .originX = 0.5, .originY = 0.5, .blendMode = s.blend, .blendParam = s.alpha,
                        .color = s.colour});
}

// Truncates toward zero; every caller keeps its value within 0 to 255 through Clamp01.
int alphaOf(double v) {
    return static_cast<int>(v);
}

// A hop of height h and half-time T at frame p: up eased out, then down eased in.
double hop(double p, double h, double halfTime) {
    // Offsets are negative upward. With h 8 and T 3.5 the offset is 0 at p 0, -8 at p 3.5 and 0
    // again at p 7; it stays 0 after that, since c is clamped.
    if (p < halfTime) return -h * EaseOutQuad01(p / halfTime);
    const double c = Clamp01((p - halfTime) / halfTime);
    return h * (c * c - 1.0);
}

ScreenPoint lerpPoint(ScreenPoint a, ScreenPoint b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// ---- doll ----

constexpr int kDollPriority = 11;
constexpr int kBeamPriority = 10;
constexpr int kReactPriority = 31;
constexpr double kSharedCellOffset = 12.0;

// A frame of the doll sheet, the hop it makes over the turn, and whether it is mirrored.
struct DollPose {
    int frame;
    double height;
    double halfTime;
    bool mirror;
};

// The shooting turns' poses, by (n - 3) mod 8.
constexpr DollPose kShootingPoses[] = {
    {0, 8.0, 3.5, false},
    {0, 8.0, 3.5, true},
    {1, 4.0, 3.5, false},
    {3, 4.0, 3.5, false},
    {2, 4.0, 3.5, false},
    {3, 4.0, 3.5, false},
    {0, 10.0, 3.5, false},
    {0, 10.0, 3.5, true},
};
constexpr int kShootingPoseCount = static_cast<int>(std::size(kShootingPoses));

// The landing turn's frames, each shown up to the given frame of the turn.
struct LandingFrame {
    int lastFrame;
    int frame;
};
// Frames 8 to 12 each last three frames of the turn: p 6 shows frame 10, and frame 13 shows from p
// 15 on.
constexpr LandingFrame kLandingFrames[] = {{2, 8}, {5, 9}, {8, 10}, {11, 11}, {14, 12}};
constexpr int kLandingLastFrame = 13;

// Turns 1 and 2 land and turns 3 to 64 cycle the shooting poses. From turn 65 the doll hops toward
// the player, mirrored when the player is at or right of it. Turn 11 repeats turn 3's pose, since
// (11 - 3) mod 8 is 0.
DollPose dollPose(int32_t n, int p, const Entity& doll, const Entity& player) {
    if (n <= 1) {
        int frame = kLandingLastFrame;
        for (const LandingFrame& row : kLandingFrames)
            if (p <= row.lastFrame) {
                frame = row.frame;
                break;
            }
        return {frame, 15.0, 7.5, false};
    }
    if (n == 2) return {14, 10.0, 10.0, false};
    if (n >= 65) return {8, 25.0, 7.5, player.x >= doll.x};
    return kShootingPoses[(n - 3) % kShootingPoseCount];
}

// The doll steps aside, 12 px right and down, while it shares the player's cell.
double sharedCellOffset(const Entity& doll, const Entity& player, int p) {
    // The offset eases in over 7 frames as the player arrives on the doll's cell and eases out as
    // it leaves. It holds at 12 while the player stays.
    const bool onCurrent = doll.x == player.x && doll.y == player.y;
    const bool onPrevious = doll.x == player.prevX && doll.y == player.prevY;
    const double grow = kSharedCellOffset * EaseOutQuad01(p / 7.0);
    if (onCurrent && onPrevious) return kSharedCellOffset;
    if (onCurrent) return grow;
    if (onPrevious) return kSharedCellOffset - grow;
    return 0.0;
}

// From turn 65 the doll glides to the player's cell over frames 1 to 15 of the turn; the side
// offset is added after.
ScreenPoint dollPosition(const Entity& doll, const Entity& player, int32_t n, int p) {
    ScreenPoint at = cellScreenPosition(doll.x, doll.y);
    if (n >= 65) at = lerpPoint(at, cellScreenPosition(player.x, player.y), Clamp01((p - 1) / 14.0));
    const double offset = sharedCellOffset(doll, player, p);
    return {at.x + offset, at.y + offset};
}

// The reaction's doll: a black copy 1 px lower, then the white one.
void queueReactDoll(DrawField* field, int frame, double x, double y, bool mirror) {
    // The black copy is queued first, at the same priority as the white one.
    Sprite s{kDollSheet, static_cast<StringCode>(frame), kReactPriority, x, y + 1.0};
    s.mirror = mirror;
    s.colour = 0;
    queue(field, s);
    s.y = y;
    s.colour = kWhite;
    queue(field, s);
}

// Marks sit 30 px above the given point.
void queueMark(DrawField* field, int frame, double x, double y, double alpha) {
    Sprite s{kDollMarkSheet, static_cast<StringCode>(frame), kReactPriority, x, y - 30.0};
    s.alpha = alphaOf(alpha);
    queue(field, s);
}

// Four five-frame windows ten frames apart make the notice mark blink. Its alpha fades from c 35
// to 50, so the last two blinks are dimmer.
bool inNoticeMarkFrames(int c) {
    return (c >= 15 && c <= 19) || (c >= 25 && c <= 29) || (c >= 35 && c <= 39) || (c >= 45 && c <= 49);
}

// The reaction's state change for this frame, with its frame count reset.
void advanceReaction(int32_t& state, int32_t& c) {
    // Notice lasts 70 frames and the approach 25. The wait ends only once the state is set to
    // released elsewhere; released lasts 41 frames, then the act 120 before idling. Resetting c
    // makes each state draw from c 0 on its first frame.
    const int32_t before = state;
    if (state == kDollReactNotice && c >= 70) state = kDollReactApproach;
    else if (state == kDollReactApproach && c > 24) state = kDollReactWait;
    else if (state == kDollReactWaitReleased && c > 40) state = kDollReactAct;
    else if (state == kDollReactAct && c >= 120) state = kDollReactIdle;
    if (state != before) c = 0;
}

// Notice and approach start from the screen point recorded on the reaction's first frame; the
// later states stand 30 px right of the player's cell.
void drawReaction(DrawField* field, const Entity& doll, int32_t state, int c) {
    const Entity& player = activePlayer();
    const ScreenPoint p = cellScreenPosition(player.x, player.y);
    const ScreenPoint start{doll.animWorkReal[0], doll.animWorkReal[1]};
    const bool facing = doll.x >= player.x;
    switch (state) {
    case kDollReactNotice:
        queueReactDoll(field, 4, start.x, start.y, facing);
        if (inNoticeMarkFrames(c))
            queueMark(field, 5, start.x, start.y, 255.0 - 255.0 * Clamp01((c - 35) / 15.0));
        break;
    case kDollReactApproach: {
        // Moves from the recorded point to 30 px right and 15 px below the player over c 1 to 25,
        // bobbing up 1 px on four of every eight frames.
        const ScreenPoint at = lerpPoint(start, {p.x + 30.0, p.y + 15.0}, Clamp01((c - 1) / 24.0));
        queueReactDoll(field, 8, at.x, at.y - (c % 8 <= 3 ? 1.0 : 0.0), facing);
        break;
    }
    case kDollReactWait:
    case kDollReactWaitReleased: {
        // Frames 6 and 7 alternate every 20 frames. The mark shows with the first and fades over c
        // 4 to 10 of each 40-frame cycle.
        const bool first = c % 40 < 20;
        queueReactDoll(field, first ? 6 : 7, p.x + 30.0, p.y + 12.0, true);
        if (first)
            queueMark(field, 15, p.x + 30.0, p.y + 12.0, 255.0 - 255.0 * Clamp01(((c % 40) - 4) / 6.0));
        break;
    }
    case kDollReactAct: {
        // Frame 4 until c 60, frame 13 for ten frames, then frame 14. It hops during c 0 to 14 and
        // again during c 70 to 89, and slides 5 px right over the first 15 frames.
        const int frame = c < 60 ? 4 : (c < 70 ? 13 : 14);
        double lift = c < 15 ? hop(c, 9.0, 7.5) : 0.0;
        if (c >= 70 && c < 90) lift = hop(c - 70, 10.0, 10.0);
        queueReactDoll(field, frame, p.x + 30.0 + 5.0 * Clamp01(c / 15.0), p.y + 12.0 + lift, true);
        break;
    }
    case kDollReactIdle: {
        // Every 30 frames it hops for 8 frames and turns around.
        const int q = c % 30;
        const double lift = q < 8 ? hop(q, 5.0, 4.0) : 0.0;
        queueReactDoll(field, 0, p.x + 35.0, p.y + 12.0 + lift, (c / 30) % 2 == 0);
        break;
    }
    default:
        break;
    }
}

// ---- beam ----

constexpr int kBeamFrames = 20;
// Beam frame ids are even: twice a value drawn by Range(0, 12).
constexpr int kBeamFrameChoices = 12;

// Each direction has two arms 8 px to either side of its line, so the eight entries make four
// doubled beams.
struct BeamArm {
    double dx, dy;   // unit direction of the arm's distance
    double sx, sy;   // the fixed side offset
    double angle;
};
constexpr BeamArm kBeamArms[] = {
    {-1, 0, 0, -8, 0},  {-1, 0, 0, 8, 0},  {0, -1, -8, 0, 90}, {0, -1, 8, 0, 90},
    {1, 0, 0, -8, 180}, {1, 0, 0, 8, 180}, {0, 1, -8, 0, 270}, {0, 1, 8, 0, 270},
};

// ---- contract panel ----

constexpr int kPanelPriority = 12;
constexpr int kPanelSlideFrames = 24;
// The panel is freed once its slide-out count passes 23, on the frame it is back at -100.
constexpr int kPanelFadeLimit = 23;
constexpr int kShortTint = 0xFFAAAA;
constexpr int kFlashColour = 0x1FFFFFF;  // the sprite drawn flat in its colour
constexpr int kOutlineReached = 0x003300;
constexpr int kOutlineShort = 0x332200;
constexpr double kPanelTextScale = 3.0;

// Nine outline copies on a 2 px grid around the point, centre included, then the text on top in
// the default colour.
void queueOutlinedText(DrawField* field, const char* text, double x, double y, int outline) {
    for (int dx = -2; dx <= 2; dx += 2)
        for (int dy = -2; dy <= 2; dy += 2)
            field->queueString({.family = kPactDigitFont, .text = text, .priority = kPanelPriority,
                                .x = x + dx, .y = y + dy, .scaleX = kPanelTextScale,
                                .scaleY = kPanelTextScale, .originX = 0.5, .originY = 0.5, .color = outline});
    field->queueString({.family = kPactDigitFont, .text = text, .priority = kPanelPriority, .x = x, .y = y,
                        .scaleX = kPanelTextScale, .scaleY = kPanelTextScale, .originX = 0.5,
                        .originY = 0.5});
}

// The icon row shows turns left and the feeder row shows collected over target. While short, both
// sprites are tinted. Once reached, each gets a flat copy fading over animWork[2] 0 to 19.
void drawPanel(DrawField* field, const Entity& contract, double x, bool reached) {
    const int32_t* w = contract.moveWork;
    const Sprite icon{kItemPickupGroup, StrCode("thepact"), kPanelPriority, x, 150.0};
    const Sprite feeder{kSmallPickupGroup, kSmallPickupFeederFrame, kPanelPriority, x, 182.0};
    for (Sprite s : {icon, feeder}) {
        s.colour = reached ? kWhite : kShortTint;
        queue(field, s);
        if (!reached) continue;
        s.colour = kFlashColour;
        s.alpha = alphaOf(255.0 - 255.0 * Clamp01(contract.animWork[2] / 19.0));
        queue(field, s);
    }
    const int outline = reached ? kOutlineReached : kOutlineShort;
    char text[32];
    // Turns left is floored at 0, because the turn count runs past the deadline once the contract
    // has ended.
    std::snprintf(text, sizeof text, " %d", std::max(0, w[kContractDeadline] - w[kContractTurn]));
    queueOutlinedText(field, text, x + 20.0, 150.0, outline);
    std::snprintf(text, sizeof text, " %d/%d", w[kContractCollected], w[kContractTarget]);
    queueOutlinedText(field, text, x + 20.0, 182.0, outline);
}

// ---- signing effect ----

constexpr int kSigningFrames = 130;
constexpr int kBurstFrames = 28;
constexpr int kBurstSteps = 6;
constexpr int kSigningRed = 0xE43C33;
constexpr int kRingPriority = 20;
constexpr StringCode kRingFamily = StrCode("effect-ring");

// Burst frames advance through six steps over 28 frames (f 14 gives step 3), each layer using its
// own six frames. The base colour flickers between red and black every two frames, and the upper
// layers lean further toward pure red.
void drawSigningBurst(DrawField* field, ScreenPoint at, int f) {
    RNG_dxlib& rng = RNG_dxlib::GetInstance();
    const int k = kBurstSteps * f / kBurstFrames;
    const int c0 = f % 4 >= 2 ? kSigningRed : 0;
    const int colours[] = {c0, LerpColor(c0, 0xFF0000, 0.3, 0.0, 1.0), LerpColor(c0, 0xFF0000, 0.6, 0.0, 1.0)};
    for (int layer = 0; layer < 3; ++layer) {
        Sprite s{kPactBurstSheet, static_cast<StringCode>(k + kBurstSteps * layer), kPanelPriority};
        s.blend = kBlendPremultAdd;
        s.colour = colours[layer];
        s.alpha = 111;
        // One copy jitters up to 3 px and grows from 1.6 to 2.5 over 80 frames. A second, centred
        // copy swells from 1.8 to 6.0 and fades out over the first 16 frames.
        s.x = at.x + rng.DoubleRange(-3.0, 3.0);
        s.y = at.y + rng.DoubleRange(-3.0, 3.0);
        s.scaleX = s.scaleY = 1.6 + 0.9 * Clamp01(f / 80.0);
        queue(field, s);
        s.x = at.x;
        s.y = at.y;
        s.scaleX = s.scaleY = 1.8 + 4.2 * EaseOutQuad01(f / 16.0);
        s.alpha = alphaOf(111.0 * (1.0 - Clamp01(f / 16.0)));
        queue(field, s);
    }
}

// The ring grows from 0.4 to 16 times over 75 frames. It holds full alpha until f 16 and fades to
// none by f 75; a darker copy 0.3 smaller draws inside it.
void drawSigningRing(DrawField* field, ScreenPoint at, int f) {
    if (f > 75) return;
    const double scale = 0.4 + 15.6 * EaseOutQuad01(f / 75.0);
    Sprite s{kRingFamily, 0, kRingPriority, at.x, at.y, scale, scale};
    s.alpha = alphaOf(255.0 - 255.0 * Clamp01((f - 16) / 59.0));
    s.colour = 0x440000;
    queue(field, s);
    s.scaleX = s.scaleY = scale - 0.3;
    s.colour = 0x220000;
    queue(field, s);
}

// The icon rises 40 px over 32 frames while its shake grows with the square of f / 70: 4 px at f
// 35, 16 px at f 70. Its colour runs white to red by f 60, then to black by f 70, and it fades
// over f 75 to 90.
void drawSigningIcon(DrawField* field, ScreenPoint at, int f) {
    RNG_dxlib& rng = RNG_dxlib::GetInstance();
    const double reach = 16.0 * std::pow(Clamp01(f / 70.0), 2.0);
    Sprite s{kItemPickupGroup, StrCode("thepact"), kRingPriority, at.x,
             at.y - 40.0 * EaseOutQuad01(f / 32.0)};
    if (reach > 0.0) {
        s.x += rng.DoubleRange(-reach, reach);
        s.y += rng.DoubleRange(-reach, reach);
    }
    s.colour = f <= 60 ? LerpColor(kWhite, 0xFF0000, f, 0.0, 60.0) : LerpColor(0xFF0000, 0, f, 60.0, 70.0);
    s.alpha = alphaOf(255.0 - 255.0 * Clamp01((f - 75) / 15.0));
    queue(field, s);
}

}  // namespace

// A dying player turns the doll into its reaction from then on: both keys are switched and the
// reaction draws on this same frame.
int32_t ap_deployedPlayerOrsolineDoll(Entity* doll, DrawField* field) {
    const Entity& player = activePlayer();
    if (player.isDying()) {
        doll->moveWork[0] = 0;
        doll->movementKey = StrCode(kDollReactKey);
        doll->animationKey = StrCode("ap_deployedPlayerOrsolineDoll_react");
        return ap_deployedPlayerOrsolineDoll_react(doll, field);
    }
    const int p = game().framesSinceTurn;
    // Slot 1 is the turn count kept by the doll's movement pattern.
    const int32_t n = doll->moveWork[1];
    const DollPose pose = dollPose(n, p, *doll, player);
    const ScreenPoint at = dollPosition(*doll, player, n, p);
    Sprite s{kDollSheet, static_cast<StringCode>(pose.frame), kDollPriority, at.x,
             at.y + hop(p, pose.height, pose.halfTime)};
    s.mirror = pose.mirror;
    queue(field, s);
    return 0;
}

int32_t ap_deployedPlayerOrsolineDoll_projectile(Entity* shot, DrawField* field) {
    // f counts this particle's frames from 1, and the beam frame is picked once, on the first.
    const int f = ++shot->animWork[0];
    if (f == 1) shot->animWork[1] = 2 * RNG_dxlib::GetInstance().Range(0, kBeamFrameChoices);
    const ScreenPoint at = cellScreenPosition(shot->x, shot->y);
    // The arms run out toward 1600 px, eased over 30 frames, but the particle is freed at f 20
    // before they reach it. Alpha holds at 133 until f 10 and reaches 0 at f 20.
    const double l = 1600.0 * EaseOutQuad01((f - 1) / 29.0);
    const int alpha = alphaOf(133.0 - 133.0 * Clamp01((f - 10) / 10.0));
    for (const BeamArm& arm : kBeamArms) {
        Sprite s{kDollBeamSheet, static_cast<StringCode>(shot->animWork[1]), kBeamPriority,
                 at.x + arm.dx * l + arm.sx, at.y + arm.dy * l + arm.sy, 3.0, 1.15, arm.angle};
        s.alpha = alpha;
        queue(field, s);
    }
    if (f >= kBeamFrames) freeEntity(shot);
    return 0;
}

int32_t ap_deployedPlayerOrsolineDoll_react(Entity* doll, DrawField* field) {
    // animWork[0] holds the reaction state, 0 until first drawn, and animWork[1] holds the frames
    // spent in that state.
    int32_t& state = doll->animWork[0];
    int32_t& c = doll->animWork[1];
    if (state == 0) {
        doll->moveWork[0] = 50000;
        state = kDollReactNotice;
        c = 0;
        const ScreenPoint at = cellScreenPosition(doll->x, doll->y);
        // The starting screen point is stored so the notice and approach are drawn from where the
        // doll stood.
        doll->animWorkReal[0] = at.x;
        doll->animWorkReal[1] = at.y;
    } else {
        c += 1;
        advanceReaction(state, c);
    }
    drawReaction(field, *doll, state, c);
    return 0;
}

int32_t apItem_thepact_exec(Entity* contract, DrawField* field) {
    int32_t* a = contract->animWork;
    const int32_t* w = contract->moveWork;
    // a[0] counts frames shown, a[1] counts frames since the contract ended, and a[2] counts
    // frames of the reached flash.
    a[0] += 1;
    // A new contract has target 0 until its first turn, so it is not counted as reached before
    // then.
    const bool reached = w[kContractState] != kContractNew && w[kContractCollected] >= w[kContractTarget];
    if (w[kContractTurn] > w[kContractDeadline]) {
        a[1] += 1;
        // After the end, the flash only keeps running if it had already started.
        if (a[2] > 0) a[2] += 1;
    } else if (reached) {
        a[2] += 1;
    }
    // Slides in from x -100 to 100 over 24 frames, and back out over 24 once the contract has
    // ended.
    const double x = 200.0 * Clamp01(a[0] / double(kPanelSlideFrames)) - 100.0 -
                     200.0 * Clamp01(a[1] / double(kPanelSlideFrames));
    drawPanel(field, *contract, x, reached);
    if (a[1] > kPanelFadeLimit) freeEntity(contract);
    return 0;
}

int32_t ap_thepact_anim(Entity* particle, DrawField* field) {
    // The burst shows for the first 27 frames and the ring until f 75. The particle is freed at f
    // 130, 40 frames after the icon has faded.
    const int f = ++particle->animWork[0];
    const ScreenPoint at = cellScreenPosition(particle->x, particle->y);
    if (f < kBurstFrames) drawSigningBurst(field, at, f);
    drawSigningRing(field, at, f);
    drawSigningIcon(field, at, f);
    if (f >= kSigningFrames) freeEntity(particle);
    return 0;
}
