// The flower character's draw pattern: one posed sprite per frame from the
// state the turn left behind, with its marks, glow and charge-gauge pips.
#include <algorithm>
#include <cmath>

#include "engine/base/easing.h"
#include "engine/base/look_basics.h"
#include "engine/base/save_file_handler.h"
#include "engine/base/string_code.h"
#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "engine/media/sound_control.h"
#include "game/player/character_motion.h"
#include "game/player/player_control.h"
#include "game/player/player_defeat.h"
#include "game/player/player_patterns.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/particle_looks.h"

namespace {

using character_motion::AttackVariant;
using character_motion::AttackWindow;
using character_motion::hop;
using character_motion::lift;

constexpr uint64_t kCharacterSheet = StrCode("bixie");
constexpr uint64_t kFieldIcons = StrCode("fieldIcon");
constexpr uint64_t kGrazeMarker = StrCode("grazeMarker");
constexpr StringCode kBumpSound = StrCode("player-bump");
constexpr StringCode kDoubleChargeSound = StrCode("player-double-charge");
constexpr StringCode kDoubleChargeEndSound = StrCode("player-double-charge-end");
constexpr StringCode kAfterimageLook = StrCode("ap_free_position_fadeout_particle");

constexpr int32_t kFlowerCharacter = 1;
constexpr int kCharacterPriority = 16;
constexpr int kPipPriority = 12;
constexpr int kIconRefused = 13;
constexpr int kIconDoubleCharge = 3;
constexpr int kAttackShownSpear = kChargeSpear;
constexpr int kAttackShownMulti = kChargeMulti;

// Frames of the character sheet outside the attack variants.
enum BixieFrame : int {
    kFrameBlockedStill = 0,   // also the end of a move
    kFrameBlockedLean = 1,
    kFrameStumble = 2,
    kFrameStumbleDown = 3,
    kFrameBump = 4,
    kFrameAfterAttackLate = 5,
    kFrameColumnUp = 6,       // also just after an attack
    kFrameColumnDown = 7,
    kFrameDefault = 8,
    kFrameDoubleChargeEnd = 10,
    kFrameHurt = 11,          // also the double charge's start
    kFrameRowChange = 12,
    kFrameCharged = 13,
    kFrameBlockedOther = 14,
    kFrameItemRefused = 15,
    kFrameSpear = 31,
    kFrameItemUsed = 32,
    kFrameSpearReady1 = 43,
    kFrameSpearReady2 = 44,
    kFrameSpearReady3 = 45,
};

// The afterimage of the multi attack: start frame, scale in percent, packed
// colour, alpha and fade length.
constexpr int32_t kAfterimageStart = -3;
constexpr int32_t kAfterimageScale = 100;
constexpr int32_t kAfterimageColour = 0x100CC88;
constexpr int32_t kAfterimageAlpha = 133;
constexpr int32_t kAfterimageFrames = 40;

// Gauge pip colours.
constexpr int kPipFilling = 0x663300;
constexpr int kPipFull = 0x44FF00;
constexpr int kPipEmpty = 0x000000;
constexpr int kPipLost = 0xFF0000;

// The pose of the frame: frame, facing and offsets from the cell.
struct Pose {
    int frame = kFrameDefault;
    bool mirror = false;
    double sway = 0.0;   // sideways
    double shake = 0.0;  // the hurt shake
    double hop = 0.0;    // vertical, negative is up
    bool shaking = false;
    bool afterimage = false;
};

// What the turn left behind, read once per frame.
struct TurnView {
    Entity* player;
    double p;  // frames since the turn
    bool moved, hurt, charged;
};


// The lean of a charged pose.
double chargedSway(double p) { return -12.0 * EaseOutQuad01(p / 8.0); }

void playSound(StringCode key, double rate) { SoundControl::GetInstance().PlaySE(key, 1.0, rate, -1, 0); }


// Variants A to F.
constexpr AttackVariant kAttackVariants[] = {
    {{{2.5, 16}, {5, 17}, {7.5, 18}, {20, 19}}, 4, 0, 0},
    {{{2.5, 20}, {5, 21}, {7.5, 22}, {20, 23}}, 4, 0, 0},
    {{{2.5, 24}, {7.5, 25}, {25, 26}}, 3, 16, 7.5},
    {{{2.5, 27}, {5, 28}, {22.5, 29}}, 3, 0, 0},
    {{{2, 33}, {5, 34}, {8, 35}, {11, 36}, {25, 37}}, 5, 0, 0},
    {{{2, 38}, {5, 39}, {7, 40}, {9, 41}, {25, 42}}, 5, 0, 0},
};
constexpr int kVariantC = 2;

// The combo's variant: A up to 1, B to F for 2 to 6, then C, D, E, F in turn.
int attackVariantOf(int combo) {
    if (combo <= 1) return 0;
    if (combo <= 6) return combo - 1;
    return kVariantC + (combo - 7) % 4;
}

// The spear thrust: a dip and a rise, and a small hop from frame 20.
void spearPose(const TurnView& v, Pose& pose) {
    pose.frame = v.p < 25 ? kFrameSpear : kFrameDefault;
    if (v.p < 7.5) {
        pose.hop = 7.0 - 28.0 * EaseOutQuad01((v.p + 5.0) / 12.5);
    } else {
        const double c = Clamp01((v.p - 7.5) / 12.5);
        pose.hop = 28.0 * c * c - 21.0;
    }
    if (v.p > 20) pose.hop += hop(4, v.p - 20.0, 2.5);
}

// The attack pose; true while an attack frame is shown.
bool attackPose(const TurnView& v, Pose& pose) {
    const Entity& p = *v.player;
    pose.mirror = p.moveWork[kPlayerAttackSide] == -1;
    const int shown = p.moveWork[kPlayerAttackShown];
    if (shown == kAttackShownSpear) {
        spearPose(v, pose);
        return pose.frame == kFrameSpear;
    }
    if (shown == kAttackShownMulti && v.p <= 2) pose.afterimage = true;
    const AttackVariant& variant = kAttackVariants[attackVariantOf(p.moveWork[kPlayerCombo])];
    const AttackWindow* window = nullptr;
    for (int i = 0; i < variant.count && !window; ++i)
        if (v.p < variant.windows[i].until) window = &variant.windows[i];
    if (variant.hopHeight > 0) pose.hop = hop(variant.hopHeight, v.p, variant.hopHalf);
    else if (v.moved) pose.hop = hop(8, v.p, 3.5);
    if (!window) return false;
    pose.frame = window->frame;
    return true;
}

bool isSingleDirection(int bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8; }

// The pose of the k-th blocked turn in a row (k counted modulo 8); the
// character turns round on every blocked turn.
void blockedPose(const TurnView& v, Pose& pose) {
    Entity& p = *v.player;
    if (v.p == 0) ++p.animWork[2];
    const bool odd = p.animWork[2] % 2 != 0;
    pose.mirror = !odd;
    pose.hop = hop(32, v.p, 5);
    if (!isSingleDirection(p.moveWork[kPlayerMoveBits])) {
        pose.frame = kFrameBlockedOther;
        return;
    }
    switch (p.moveWork[kPlayerBlockedTurns] % 8) {
        case 0:
            pose.frame = kFrameBump;
            if (v.p == 1) playSound(kBumpSound, 2.0);
            break;
        case 1:
        case 2: pose.frame = kFrameBlockedStill; break;
        case 3:
        case 4:
            pose.frame = kFrameBlockedLean;
            pose.sway = (odd ? -7.0 : 7.0) * Clamp01(v.p / 8.0);
            break;
        case 7: pose.frame = v.p >= 10 ? kFrameStumbleDown : kFrameStumble; break;
        default: pose.frame = kFrameBlockedOther; break;
    }
}

// The pose late in the turn (p above 7).
void latePose(const TurnView& v, Pose& pose) {
    const Entity& p = *v.player;
    if (v.charged) {
        pose.frame = kFrameCharged;
        pose.sway = chargedSway(v.p);
    } else if (v.hurt) {
        if (v.p <= 16) {
            const double sign = static_cast<int>(v.p) % 4 < 2 ? -1.0 : 1.0;
            pose.frame = kFrameHurt;
            pose.shake = sign * (3.0 - 3.0 * Clamp01((v.p - 7.0) / 10.0));
            pose.shaking = true;
        }
    } else if (p.moveWork[kPlayerAttackSide] != 0) {
        if (v.p <= 11) pose.frame = kFrameColumnUp;
        else if (v.p <= 15) pose.frame = kFrameAfterAttackLate;
    } else if (v.moved && v.p <= 10) {
        pose.frame = kFrameBlockedStill;
    }
}

// Charged, moved and hurt poses outside an attack frame.
void otherPoses(const TurnView& v, Pose& pose) {
    const Entity& p = *v.player;
    const bool spearReady = v.charged && p.chargeType == kChargeSpear && p.chargeGauge >= 2 * p.chargeReadyPose();
    if (spearReady) {
        pose.frame = v.p < 3 ? kFrameSpearReady1 : v.p < 7 ? kFrameSpearReady2 : v.p < 10 ? kFrameSpearReady3
                                                                                        : kFrameCharged;
        pose.hop = hop(12, v.p, 5);
        pose.sway = chargedSway(v.p);
        return;
    }
    if (v.p > 7) {
        latePose(v, pose);
        return;
    }
    if (v.charged) {
        pose.frame = kFrameCharged;
        pose.hop = hop(8, v.p, 4);
        pose.sway = chargedSway(v.p);
    } else if (p.x > p.prevX) {
        pose.frame = kFrameColumnUp;
    } else if (p.x < p.prevX) {
        pose.frame = kFrameColumnDown;
    } else if (p.y != p.prevY) {
        pose.frame = kFrameRowChange;
    }
    if (v.moved) pose.hop = hop(8, v.p, 3.5);
}

Pose choosePose(const TurnView& v) {
    Pose pose;
    const Entity& p = *v.player;
    if (p.moveWork[kPlayerAttackSide] != 0 && attackPose(v, pose)) {
        // Hurt while attacking: the attack frame holds until frame 9.
        if (v.hurt && v.p > 9) otherPoses(v, pose);
        return pose;
    }
    if (!v.hurt && p.moveWork[kPlayerMoveBits] != 0) blockedPose(v, pose);
    otherPoses(v, pose);
    return pose;
}

void queueIcon(DrawField* field, int icon, double x, double y) {
    field->queueSprite({.family = kFieldIcons, .id = static_cast<uint64_t>(icon),
                        .priority = kCharacterPriority, .x = x, .y = y, .scaleX = 2.0, .scaleY = 2.0,
                        .originX = 0.5, .originY = 0.5});
}

// The item-refused, double-charge and item-used marks, which override the pose.
void statusMarks(const TurnView& v, Pose& pose, DrawField* field, double X, double Y) {
    const Entity& p = *v.player;
    if (p.moveWork[kPlayerItemRefused] != 0 && !v.hurt) {
        pose.frame = kFrameItemRefused;
        const double c = Clamp01((v.p - 5.0) / 5.0);
        const double h = v.p < 5 ? 32.0 + 16.0 * EaseOutQuad01(v.p / 5.0) : 48.0 - 16.0 * c * c;
        queueIcon(field, kIconRefused, X, Y - h);
    }
    if (p.moveWork[kPlayerDoubleCharge] != 0 && !v.hurt) {
        pose.hop += hop(9, v.p, 5);
        if (v.p == 1) playSound(kDoubleChargeSound, 1.0);
        if (v.p == 10) playSound(kDoubleChargeEndSound, 1.0);
        if (v.p >= 11) {
            pose.frame = kFrameDoubleChargeEnd;
        } else {
            pose.frame = kFrameHurt;
            if (static_cast<int>(v.p) % 5 <= 2) queueIcon(field, kIconDoubleCharge, X + 24, Y - 24);
        }
    }
    if (p.moveWork[kPlayerItemUsed] != 0) {
        pose.frame = kFrameItemUsed;
        pose.hop -= lift(10, v.p);
    }
}

// The afterimage the multi attack leaves where the character is drawn.
void leaveAfterimage(const Entity& p, int frame, double x, double y) {
    Entity* image = createParticle(kAfterimageLook);
    image->x = image->prevX = p.x;
    image->y = image->prevY = p.y;
    image->kind = kCharacterSheet;
    image->spriteId = static_cast<StringCode>(frame);
    image->animWorkReal[0] = x;
    image->animWorkReal[1] = y;
    image->animWork[0] = kAfterimageStart;
    image->animWork[1] = kAfterimageScale;
    image->animWork[2] = kAfterimageColour;
    image->animWork[3] = kAfterimageAlpha;
    image->animWork[4] = kAfterimageFrames;
}

// The character sprite, its afterimage, the guard break and the glow of the
// item and flower shields; hidden while a boss shares the player's cell.
void characterSprite(const TurnView& v, const Pose& pose, DrawField* field, double x, double y, int alpha) {
    Entity& p = *v.player;
    const bool hidden = (p.flags & kEntitySharedCellBoss) && ((p.flags & kEntityContactSeen) || v.p > 6);
    auto queue = [&](int blend, int param) {
        field->queueSprite({.family = kCharacterSheet, .id = static_cast<uint64_t>(pose.frame),
                            .priority = kCharacterPriority, .x = x, .y = y, .mirror = pose.mirror,
                            .originX = 0.5, .originY = 0.5, .blendMode = blend, .blendParam = param});
    };
    if (!hidden) {
        queue(kBlendAlpha, alpha);
        if (pose.afterimage) leaveAfterimage(p, pose.frame, x, y);
    }
    drawGuardBreak(&p, field, static_cast<int>(x), static_cast<int>(y), static_cast<int>(v.p));
    if (p.itemTimer > 0 || p.shieldTimer > 0) {
        ++p.animWork[0];
        if (!hidden && p.animWork[0] % 4 < 2) queue(kBlendAddX4, 128);
    }
}

void grazeMarker(const TurnView& v, DrawField* field, double X, double Y, int alpha) {
    const int state = v.player->animWork[10];
    if (state == 0 || SettingsStore().GetInt(StrCode("graze-support"), 0) == 0) return;
    const double angle = std::sin(0.9434212162 * v.p) * 57.295779578 * (1.0 - EaseOutQuad01(v.p / 20.0));
    field->queueSprite({.family = kGrazeMarker, .id = static_cast<uint64_t>(state),
                        .priority = kCharacterPriority, .x = X, .y = Y - 32, .scaleX = 1.5, .scaleY = 1.5,
                        .angle = angle, .originX = 0.5, .originY = 1.0, .blendMode = kBlendAlpha,
                        .blendParam = alpha});
}

// One pip's colour: black from the gauge up (red fading out when lost this
// turn), else its column's colour, brown while the column fills and green
// once full; pips gained this turn come in from white.
int pipColour(int pip, int fullAt, int gauge, int gaugeAtStart, double p) {
    if (pip >= gauge) return pip < gaugeAtStart ? LerpColor(kPipLost, kPipEmpty, p, 0, 20) : kPipEmpty;
    const bool full = gauge >= fullAt;
    const int column = full ? kPipFull : kPipFilling;
    const bool becameFull = full && gaugeAtStart < fullAt;
    if (becameFull || pip >= gaugeAtStart) return LerpColor(kWhite, column, p, 0, 20);
    return column;
}

// The charge gauge on the turns it changed: s pips left of the character and
// s right, s being the cost of a charge attack.
void gaugePips(const TurnView& v, DrawField* field, double X, double Y) {
    const Entity& p = *v.player;
    if (p.chargeGauge == p.prevChargeGauge) return;
    const int s = p.chargeReadyPose();
    const int gauge = p.chargeGauge, atStart = p.prevChargeGauge;
    const bool spilling = gauge > 2 * s && atStart == 2 * s;
    const int alpha = spilling ? static_cast<int>(255.0 * (1.0 - Clamp01(v.p / 20.0))) : 255;
    for (int i = 0; i < 2 * s; ++i) {
        const bool left = i < s;
        const double x = X + (left ? -32.0 : 32.0);
        const double y = Y + 24.0 - 56.0 * (i % s) / s;
        const int colour = pipColour(i, left ? s : 2 * s, gauge, atStart, v.p);
        field->queueSprite({.family = GraphCtrl::family_PlainBox, .priority = kPipPriority, .x = x, .y = y,
                            .scaleX = 5.0, .scaleY = 3.0, .originX = 0.5, .originY = 0.5, .blendParam = alpha,
                            .color = colour});
    }
}

}  // namespace

int32_t ap_bixie_playerchar(Entity* entity, DrawField* drawField) {
    if (entity->isDying()) {
        drawKnockedOutCharacter(drawField, kFlowerCharacter);
        return 0;
    }
    const GameControl& g = GameControl::GetInstance();
    Entity& p = *entity;
    const TurnView v{entity, static_cast<double>(g.framesSinceTurn), p.x != p.prevX || p.y != p.prevY,
                     p.hp < p.prevHp, p.moveWork[kPlayerChargeState] != kChargeNone};
    Pose pose = choosePose(v);
    const character_motion::FieldPoint at =
        character_motion::glidePoint(p.prevX, p.prevY, p.x, p.y, v.p, g.cellSize, g.fieldOriginX, g.fieldOriginY);
    const double X = at.x, Y = at.y;
    const int alpha = character_motion::hitBlinkAlpha(p.hitTimer, pose.shaking, p.animWork[0]);
    statusMarks(v, pose, drawField, X, Y);
    characterSprite(v, pose, drawField, X + pose.sway + pose.shake, Y + pose.hop, alpha);
    grazeMarker(v, drawField, X, Y, alpha);
    gaugePips(v, drawField, X, Y);
    return 0;
}
