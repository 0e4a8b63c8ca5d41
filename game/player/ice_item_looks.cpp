// The drawings of the ice items: the rocket and its smoke, the dagger's
// fly-off and fading afterimages, the decoy, the ice block laid over every
// freeze and the shards it breaks into.
#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>

#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/media/draw_field.h"
#include "game/player/ice_freeze.h"
#include "game/player/ice_items.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/look_helpers.h"

namespace {

// Shorthands for the game-control and random-number singletons that the draw patterns below read
// each frame.
GameControl& game() { return GameControl::GetInstance(); }
RNG_dxlib& rng() { return RNG_dxlib::GetInstance(); }

// The frame counter every particle of the kit keeps in animWork[0]; returns
// the frame now drawn (1 on the first).
int nextFrame(Entity* e) { return ++e->animWork[0]; }

// ---- rocket ----

constexpr StringCode kSmokeLook = StrCode("ap_dorenaIceRocketSmokeParticle");
constexpr StringCode kSmokeSprite = StrCode("ice-rocket-smoke");
// The rocket's glow pulse repeats every 7 frames of the turn. pulse() maps frame 9 to 2/7, and
// frame 14 back to 0.
constexpr int kRocketPulseFrames = 7;
constexpr int kRocketGlowColour = 0x0100FFFF;
constexpr double kSmokeBehind = -20.0;  // px from the rocket's centre
// A smoke particle draws on its frames 1 to 16 and is freed when its counter reaches 17.
constexpr int kSmokeFrames = 16;

// ---- dagger ----

constexpr StringCode kDaggerSprite = StrCode("ice-dagger");
constexpr StringCode kDisappearLook = StrCode("ap_dorenaIceDaggerDisappearParticle");
// On its first frame the dagger gets speed 20 along its aim, minus a 20 px lift. An aim of 0
// degrees starts it at (20, -20). After that, x velocity is multiplied by the drag each frame and
// y velocity gains 2.8, so vy is -17.2 on frame 2.
constexpr double kFlyoffSpeed = 20.0;
constexpr double kFlyoffLift = 20.0;
constexpr double kFlyoffDrag = 0.9975;
constexpr double kFlyoffGravity = 2.8;
constexpr double kFlyoffSpin = 21.7;  // degrees per frame
// The flying dagger leaves an afterimage on frames 6, 12, 18 and so on.
constexpr int kFlyoffTrailEvery = 6;
constexpr double kFlyoffFallOut = 1080.0;  // px below the field origin
// Alpha of the flying dagger, and the value each afterimage's fade starts from.
constexpr int kDaggerAlpha = 224;
// The afterimage's fade runs over 60 frames, but the particle lives until frame 100, when it is
// freed.
constexpr int kDisappearFadeFrames = 60;
constexpr int kDisappearFrames = 100;
// The disappearing afterimage preset with a position and rotation.
constexpr int kPresetFrame = 1;

// ---- decoy ----

constexpr StringCode kDecoySprite = StrCode("ice-decoy");
// Pieces are numbered 1 to 6 and reuse the sprite ids of the decoy sheet. The decoy draws them
// only on its frames 0 to 44.
constexpr int kDecoyPieces = 6;
constexpr int kDecoyAssembleFrames = 45;
constexpr int kDecoyWhole = 0;
constexpr int kDecoyStartled = 8;  // while the player's move is blocked
// While this field of the player is nonzero, the decoy shows the startled sprite instead of the
// whole one.
constexpr int kBlockedMoveSlot = 7;  // the player's work field of a blocked move
constexpr double kDecoyHop = 4.0;
// Each decoy piece drops into place from 30 px above its final position.
constexpr double kPieceFall = 30.0;
constexpr int kPieceGlowColour = 0x01FFFFFF;

// ---- ice block ----

struct IceBlockColours {
    StringCode family;
    int colour;
};
// The four colour sets by the held item they follow.
constexpr IceBlockColours kBlockSets[] = {
    {StrCode("ice-block-0"), 0x010000FF},  // barrier, or any other code
    {StrCode("ice-block-1"), 0x010044FF},  // rocket
    {StrCode("ice-block-2"), 0x014400FF},  // dagger
    {StrCode("ice-block-3"), 0x01AAAAAA},  // decoy
};
// Maps held-item codes to rows of kBlockSets. blockSetOf returns set 0 for any code not listed.
struct BlockSetRow {
    StringCode item;
    int set;
};
constexpr BlockSetRow kBlockSetOfItem[] = {
    {kIceRocketItem, 1}, {kIceRocketDetonationItem, 1}, {kIceDaggerItem, 2},
    {kIceDaggerReleaseItem, 2}, {kIceDecoyItem, 3},
};
// The block particle's animWork[15] marks breaking: zero means intact, and a nonzero value counts
// the break frames.
constexpr int kBreakCounterSlot = 15;
// Break counters 1 to 8 are drawn, with alpha falling from 110 at 1 to 0 at 8. The particle is
// freed when the counter passes 8.
constexpr int kBreakFrames = 8;
// The block scales up over its first four frames: frame 1 draws at a quarter size, frame 4 and
// later at full size.
constexpr int kBlockGrowFrames = 4;
// Width is base + r and height is base + 7.5 - r, so the two always sum to 2 * base + 7.5. With
// base 5.5 and r = 3.75, both come to 9.25.
constexpr double kBlockHeightSum = 7.5;  // width and height share this beyond the base

// ---- shards ----

constexpr StringCode kShardSheets[2] = {StrCode("ice-shards-a"), StrCode("ice-shards-b")};
// A shard's sprite number s is drawn as id s % 8 from sheet s / 8. Sprite 11 is id 3 of the second
// sheet.
constexpr int kShardsPerSheet = 8;
// Scale decays by kShardDecay[sprite % 4] and spin by kShardDecay[(sprite % 8) / 2]; both indexes
// stay within 0..3.
constexpr double kShardDecay[] = {0.999, 0.995, 0.991, 0.987};
// A shard ends once its scale drops below this value or its life goes negative.
constexpr double kShardEndScale = 0.005;

// The remainder keeps the result in [0, 1): frame 9 gives 2/7.
double pulse(int f) { return static_cast<double>(f % kRocketPulseFrames) / kRocketPulseFrames; }

// The hop of the decoy: up over frames 0 .. 3 of the turn, down over 3 .. 7.
double decoyHop(int p) {
    // The offset is negative, so the decoy rises on screen. At p = 5, c = 0.5 and the offset is -4
    // * 0.75 = -3 px. From p = 7 on it rests at 0.
    if (p < 3) return -kDecoyHop * EaseOutQuad01(p / 3.0);
    const double c = Clamp01((p - 3) / 4.0);
    return -kDecoyHop * (1.0 - c * c);
}

// Piece n appears at frame 3n - 3 and turns solid 8 frames later, at 3n + 5. Before that only its
// additive glow shows, rising; afterwards the glow fades over 8 frames. Piece 6 starts at 15, is
// solid at 23 and loses its glow at 31, all inside the 45 assembly frames.
void drawDecoyPiece(DrawField* field, int piece, int frame, double x, double y, double scale) {
    const int start = 3 * piece - 3;
    const int solidFrom = 3 * piece + 5;
    if (frame < start) return;
    // The fall eases over 16 frames from the piece's start, so it ends exactly as the glow fades
    // out.
    const double fallY = y - kPieceFall * (1.0 - EaseOutQuad01((frame - start) / 16.0));
    if (frame >= solidFrom) {
        field->queueSprite({.family = kDecoySprite, .id = static_cast<uint64_t>(piece), .priority = 11,
                            .x = x, .y = fallY, .scaleX = scale, .scaleY = scale, .originX = 0.5,
                            .originY = 0.5});
    }
    const double glow =
        frame < solidFrom ? Clamp01((frame - start) / 8.0) : 1.0 - Clamp01((frame - solidFrom) / 8.0);
    if (glow > 0.0) {
        field->queueSprite({.family = kDecoySprite, .id = static_cast<uint64_t>(piece), .priority = 12,
                            .x = x, .y = fallY, .scaleX = scale, .scaleY = scale, .originX = 0.5,
                            .originY = 0.5, .blendMode = kBlendPremultAdd,
                            .blendParam = static_cast<int>(255 * glow), .color = kPieceGlowColour});
    }
}

// Linear search of kBlockSetOfItem; any unlisted code, the barrier included, falls back to set 0.
int blockSetOf(StringCode item) {
    for (const BlockSetRow& row : kBlockSetOfItem)
        if (row.item == item) return row.set;
    return 0;
}

// Where the eight shards of a broken block live in the particle: positions
// and angles in the real work fields, spins and scales as float bits, lives
// and sprites in the animation integers (animWork[0] is the frame counter).
IceShard loadShard(const Entity& e, int i) {
    // Fields used: shard positions in moveWorkReal 0..15, velocities in animWorkReal 0..15, spins
    // in moveWork 0..7, scales in moveWork 8..15, lives in animWork 1..8 and sprites in animWork
    // 9..16.
    IceShard s;
    s.x = e.moveWorkReal[2 * i];
    s.y = e.moveWorkReal[2 * i + 1];
    s.vx = e.animWorkReal[2 * i];
    s.vy = e.animWorkReal[2 * i + 1];
    // The angles are split: shards 0 to 3 keep theirs in moveWorkReal 16..19, shards 4 to 7 in
    // animWorkReal 16..19.
    s.angle = i < 4 ? e.moveWorkReal[16 + i] : e.animWorkReal[12 + i];
    s.spin = std::bit_cast<float>(e.moveWork[i]);
    s.scale = std::bit_cast<float>(e.moveWork[8 + i]);
    s.life = e.animWork[1 + i];
    s.sprite = e.animWork[9 + i];
    return s;
}

void storeShard(Entity& e, int i, const IceShard& s) {
    e.moveWorkReal[2 * i] = s.x;
    e.moveWorkReal[2 * i + 1] = s.y;
    e.animWorkReal[2 * i] = s.vx;
    e.animWorkReal[2 * i + 1] = s.vy;
    (i < 4 ? e.moveWorkReal[16 + i] : e.animWorkReal[12 + i]) = s.angle;
    // Spin and scale are narrowed to float before their bits are stored, so each store rounds them
    // to float precision.
    e.moveWork[i] = std::bit_cast<int32_t>(static_cast<float>(s.spin));
    e.moveWork[8 + i] = std::bit_cast<int32_t>(static_cast<float>(s.scale));
    e.animWork[1 + i] = s.life;
    e.animWork[9 + i] = s.sprite;
}

bool shardEnded(const IceShard& s) { return s.life < 0 || s.scale < kShardEndScale; }

// Start values: offsets within 33 px of the centre, speed up to 11 px per frame on each axis, spin
// up to 40 degrees per frame, scale 0.6 to 1.7. Life comes from RangeInclusive over 15 to 114.
IceShard newShard() {
    RNG_dxlib& r = rng();
    IceShard s;
    s.sprite = r.Range(0, kIceShardSprites);
    s.x = r.DoubleRange(-33.0, 33.0);
    s.y = r.DoubleRange(-33.0, 33.0);
    s.life = r.RangeInclusive(15, 114);
    s.vx = r.DoubleRange(-11.0, 11.0);
    s.vy = r.DoubleRange(-11.0, 11.0);
    s.angle = r.DoubleRange(0.0, 360.0);
    s.spin = r.DoubleRange(-40.0, 40.0);
    s.scale = r.DoubleRange(0.6, 1.7);
    return s;
}

void drawShard(DrawField* field, const IceShard& s, const ScreenPoint& centre) {
    const StringCode sheet = kShardSheets[s.sprite / kShardsPerSheet];
    // Alpha is 100 while life is 10 or more, then falls linearly: life 4 gives 40.
    const int alpha = static_cast<int>(std::min(1.0, s.life / 10.0) * 100.0);
    field->queueSprite({.family = sheet, .id = static_cast<uint64_t>(s.sprite % kShardsPerSheet),
                        .priority = 13, .x = centre.x + s.x, .y = centre.y + s.y, .scaleX = s.scale,
                        .scaleY = s.scale, .angle = radians(s.angle), .originX = 0.5, .originY = 0.5,
                        .blendParam = alpha});
}

}  // namespace

// Draws the rocket over a glow that grows from scale 1.3 towards 2.25 and fades as the 7-frame
// pulse advances; at frame 3, k = 3/7 and the glow alpha is about 145. Each call also spawns one
// smoke particle on the rocket's cell. The particle is seeded with a screen point 20 px behind the
// rocket plus up to 9 px of jitter on each axis.
int32_t ap_dorenaIceRocketProjectile(Entity* e, DrawField* field) {
    const int f = game().framesSinceTurn;
    const ScreenPoint at = glidePosition(*e);
    const double k = pulse(f);
    const double glowScale = 1.3 + 0.95 * EaseOutQuad01(k);
    field->queueSprite({.family = e->kind, .priority = 12, .x = at.x, .y = at.y, .scaleX = glowScale,
                        .scaleY = glowScale, .originX = 0.5, .originY = 0.5,
                        .blendParam = static_cast<int>((1.0 - k) * 255.0), .color = kRocketGlowColour});
    field->queueSprite({.family = e->kind, .priority = 13, .x = at.x, .y = at.y, .originX = 0.5,
                        .originY = 0.5});
    Entity* smoke = createParticle(kSmokeLook);
    smoke->x = smoke->prevX = e->x;
    smoke->y = smoke->prevY = e->y;
    smoke->animWorkReal[0] = at.x + kSmokeBehind + rng().Range(-9, 9);
    smoke->animWorkReal[1] = at.y + rng().Range(-9, 9);
    return 0;
}

int32_t ap_dorenaIceRocketSmokeParticle(Entity* e, DrawField* field) {
    const int frame = nextFrame(e);
    if (frame > kSmokeFrames) {
        freeEntity(e);
        return 0;
    }
    double* ar = e->animWorkReal;
    // The smoke drifts 8 px left and 2 px up each frame from the point it was seeded with.
    ar[0] -= 8.0;
    ar[1] -= 2.0;
    const double t = static_cast<double>(frame) / kSmokeFrames;
    // The smoke grows and fades linearly: frame 8 gives t = 0.5, scale 0.065 and alpha 127.
    const double scale = 0.03 + 0.07 * t;
    field->queueSpriteFast({.family = kSmokeSprite, .priority = 10, .x = ar[0], .y = ar[1], .scaleX = scale,
                            .scaleY = scale, .originX = 0.5, .originY = 0.5,
                            .blendParam = static_cast<int>((1.0 - t) * 255.0)});
    return 0;
}

// Frame 1 turns the cell into a screen point and the aim in ar[2] into a velocity, and draws there
// without moving. Later frames apply drag and gravity, then move and spin the dagger.
int32_t ap_dorenaIceDaggerFlyoffParticle(Entity* e, DrawField* field) {
    double* ar = e->animWorkReal;  // 0, 1 position; 2 aim; 3, 4 velocity; 5 rotation
    const int frame = nextFrame(e);
    if (frame == 1) {
        const ScreenPoint at = cellScreenPosition(e->x, e->y);
        const double a = radians(ar[2]);
        ar[0] = at.x;
        ar[1] = at.y;
        ar[3] = kFlyoffSpeed * std::cos(a);
        ar[4] = kFlyoffSpeed * std::sin(a) - kFlyoffLift;
        ar[5] = ar[2];
    } else {
        ar[3] *= kFlyoffDrag;
        ar[4] += kFlyoffGravity;
        ar[0] += ar[3];
        ar[1] += ar[4];
        ar[5] += kFlyoffSpin;
    }
    field->queueSpriteFast({.family = kDaggerSprite, .priority = 13, .x = ar[0], .y = ar[1],
                            .angle = radians(ar[5]), .originX = 0.5, .originY = 0.5,
                            .blendMode = kBlendPremultAdd, .blendParam = kDaggerAlpha});
    if (frame % kFlyoffTrailEvery == 0) {
        Entity* trail = createParticle(kDisappearLook);
        trail->x = trail->prevX = e->x;
        trail->y = trail->prevY = e->y;
        // Presetting the counter to 1 makes the afterimage skip its cell lookup, so it keeps the
        // position and rotation copied here. Its first drawn frame is 2.
        trail->animWork[0] = kPresetFrame;
        trail->animWorkReal[0] = ar[0];
        trail->animWorkReal[1] = ar[1];
        trail->animWorkReal[2] = ar[5];
    }
    // Screen y grows downwards, so the dagger is freed after drawing the frame in which it falls
    // past 1080 px below the field origin.
    if (ar[1] - game().fieldOriginY > kFlyoffFallOut) freeEntity(e);
    return 0;
}

int32_t ap_dorenaIceDaggerDisappearParticle(Entity* e, DrawField* field) {
    double* ar = e->animWorkReal;  // 0, 1 position; 2 rotation
    // Afterimages spawned without a preset take their position from the cell on their first call.
    // Their rotation in ar[2] is set by whoever creates them.
    if (e->animWork[0] == 0) {
        const ScreenPoint at = cellScreenPosition(e->x, e->y);
        ar[0] = at.x;
        ar[1] = at.y;
    }
    const int frame = nextFrame(e);
    if (frame >= kDisappearFrames) {
        freeEntity(e);
        return 0;
    }
    // t reaches 1 at frame 60, when the eased alpha has fallen from 224 to 0.
    const double t = static_cast<double>(frame) / kDisappearFadeFrames;
    const int alpha = static_cast<int>((1.0 - EaseOutQuad01(t)) * kDaggerAlpha);
    field->queueSpriteFast({.family = kDaggerSprite, .priority = 13, .x = ar[0], .y = ar[1],
                            .angle = radians(ar[2]), .originX = 0.5, .originY = 0.5,
                            .blendMode = kBlendPremultAdd, .blendParam = alpha});
    return 0;
}

int32_t ap_dorenaIceDecoyProjectile(Entity* e, DrawField* field) {
    const int p = game().framesSinceTurn;
    ScreenPoint at = glidePosition(*e);
    at.y += decoyHop(p);
    // moveWork[0] is where the kit keeps the freeze delay, so a longer delay draws a bigger decoy:
    // a delay of 4 gives scale 1.3.
    const double scale = 0.7 + 0.15 * e->moveWork[0];
    // Post-increment makes the first call frame 0, unlike the particles that use nextFrame, so
    // assembly covers frames 0 to 44.
    const int frame = e->animWork[0]++;
    if (frame < kDecoyAssembleFrames) {
        for (int piece = 1; piece <= kDecoyPieces; ++piece) drawDecoyPiece(field, piece, frame, at.x, at.y, scale);
        return 0;
    }
    const Entity& player = game().activeWorld().player;
    const int sprite = player.moveWork[kBlockedMoveSlot] != 0 ? kDecoyStartled : kDecoyWhole;
    field->queueSprite({.family = kDecoySprite, .id = static_cast<uint64_t>(sprite), .priority = 11,
                        .x = at.x, .y = at.y, .scaleX = scale, .scaleY = scale, .originX = 0.5,
                        .originY = 0.5});
    return 0;
}

// The ice block over a freeze. ar[0] is the base size, which layRing sets to 5.5. Frame 1 picks
// the random share r and the angle. The colour set follows the entity's held item. An intact block
// draws a tinted additive layer under a layer at alpha 150; a breaking block draws one fading
// layer until it frees itself.
int32_t ap_ice_over_projectile_particle(Entity* e, DrawField* field) {
    int32_t* ai = e->animWork;
    double* ar = e->animWorkReal;  // 0 base size; 1 the random share r; 2 angle
    const int frame = nextFrame(e);
    if (frame == 1) {
        ar[1] = rng().DoubleRange(3.5, 4.0);
        ar[2] = rng().DoubleRange(0.0, 360.0);
    }
    const ScreenPoint at = cellScreenPosition(e->x, e->y);
    const IceBlockColours& set = kBlockSets[blockSetOf(e->heldItem.code)];
    const double grow = std::min(1.0, static_cast<double>(frame) / kBlockGrowFrames);
    const double w = (ar[0] + ar[1]) * grow;
    const double h = (ar[0] + kBlockHeightSum - ar[1]) * grow;
    const double angle = radians(ar[2]);
    if (ai[kBreakCounterSlot] != 0) {
        // Counter 1 gives 110, counter 4 gives about 62, and counter 8 gives 0.
        const int alpha = static_cast<int>(110.0 - 110.0 * (ai[kBreakCounterSlot] - 1) / 7.0);
        field->queueSprite({.family = set.family, .priority = 15, .x = at.x, .y = at.y, .scaleX = w,
                            .scaleY = h, .angle = angle, .originX = 0.5, .originY = 0.5,
                            .blendParam = alpha});
        if (++ai[kBreakCounterSlot] > kBreakFrames) freeEntity(e);
        return 0;
    }
    field->queueSprite({.family = set.family, .priority = 14, .x = at.x, .y = at.y, .scaleX = w, .scaleY = h,
                        .angle = angle, .originX = 0.5, .originY = 0.5, .blendMode = kBlendPremultAdd,
                        .color = set.colour});
    field->queueSprite({.family = set.family, .priority = 15, .x = at.x, .y = at.y, .scaleX = w, .scaleY = h,
                        .angle = angle, .originX = 0.5, .originY = 0.5, .blendParam = 150});
    return 0;
}

// Steps one shard: life drops by 1, x velocity keeps 0.999 of itself, y velocity gains 0.125, then
// position and angle advance before scale and spin decay. For sprite 5 the scale keeps 0.995 and
// the spin 0.991 per frame.
bool stepIceShard(IceShard& s) {
    s.life -= 1;
    s.vx *= 0.999;
    s.vy += 0.125;
    s.x += s.vx;
    s.y += s.vy;
    s.angle += s.spin;
    s.scale *= kShardDecay[s.sprite % 4];
    s.spin *= kShardDecay[(s.sprite % 8) / 2];
    return !shardEnded(s);
}

// Frame 1 fills all eight shard slots with new shards. Each frame loads every shard, skips the
// ones that have ended, steps the rest, draws those still alive and stores them back. A shard that
// ends during its step is stored without being drawn. The particle frees itself on the first frame
// that draws no shard.
int32_t ap_broken_ice_particle(Entity* e, DrawField* field) {
    if (nextFrame(e) == 1) {
        for (int i = 0; i < kIceShardCount; ++i) storeShard(*e, i, newShard());
    }
    const ScreenPoint centre = cellScreenPosition(e->x, e->y);
    bool anyLeft = false;
    for (int i = 0; i < kIceShardCount; ++i) {
        IceShard s = loadShard(*e, i);
        if (shardEnded(s)) continue;
        if (stepIceShard(s)) {
            drawShard(field, s, centre);
            anyLeft = true;
        }
        storeShard(*e, i, s);
    }
    if (!anyLeft) freeEntity(e);
    return 0;
}
