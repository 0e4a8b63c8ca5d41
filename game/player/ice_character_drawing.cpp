// The ice character's draw pattern: one posed sprite per frame from the state
// the turn left behind, with its marks, glow and the aim of a pending dagger.
#include <algorithm>
#include <cmath>

#include "engine/base/look_basics.h"
#include "engine/base/save_file_handler.h"
#include "engine/base/string_code.h"
#include "engine/media/draw_field.h"
#include "engine/media/sound_control.h"
#include "game/player/character_motion.h"
#include "game/player/held_item_runner.h"
#include "game/player/ice_character.h"
#include "game/player/player_control.h"
#include "game/player/player_defeat.h"
#include "game/player/player_patterns.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/look_helpers.h"
#include "game/world/looks/particle_looks.h"

namespace {

using character_motion::hop;

constexpr uint64_t kCharacterSheet = StrCode("dorena");
constexpr uint64_t kFieldIcons = StrCode("fieldIcon");
constexpr uint64_t kGrazeMarker = StrCode("grazeMarker");
constexpr uint64_t kDaggerAim = StrCode("dorenaAim");
constexpr StringCode kBumpSound = StrCode("player-bump");
constexpr StringCode kDoubleChargeSound = StrCode("player-double-charge");
constexpr StringCode kDoubleChargeEndSound = StrCode("player-double-charge-end");
constexpr StringCode kRefusalSound = StrCode(kItemRefusalSound);
constexpr StringCode kAfterimageLook = StrCode("ap_free_position_fadeout_particle");

constexpr int32_t kIceCharacter = 2;
constexpr int kCharacterPriority = 16;
constexpr int kIconRefused = 13;
constexpr int kIconDoubleCharge = 3;
constexpr int kGlowAlpha = 128;
constexpr int kHealedColour = 0x0100FF00;  // the tinted blends' packed green
constexpr int kAimAlpha = 32;
// The pending dagger's handle in the player, set by the dagger item.
constexpr int kPendingDaggerSlot = 12;
// The graze simulation's preview state in the player.
constexpr int kGrazePreviewSlot = 10;

// Frames of the character sheet.
enum DorenaFrame : int {
    kFrameStanding = 0,
    kFrameColumnUp = 1,
    kFrameColumnDown = 2,
    kFrameRowChange = 3,
    kFrameCharged = 4,  // also the start of an item use
    kFrameItemLift = 5,
    kFrameItemDone = 6,  // also the plain refusal
    kFrameHurt = 7,      // also the end of a double charge
    kFrameDoubleCharge = 14,
    kFrameBlockedLean = 16,
    kFrameBlockedTurn = 17,
    kFrameBump = 20,
};

// Blocked-move side values kept in animWork[3].
constexpr int kBlockedSideBump = 8;
constexpr int kBlockedSideLean = 2;  // minus the blocked-move counter's parity
constexpr int kBlockedSideTurn = 4;  // minus the blocked-move counter's parity

// The afterimage of a charge attack: start frame, scale in percent, colour,
// alpha and fade length.
constexpr int32_t kAfterimageStart = -3;
constexpr int32_t kAfterimageScale = 100;
constexpr int32_t kAfterimageColour = 0xFFFFFF;
constexpr int32_t kAfterimageAlpha = 200;
constexpr int32_t kAfterimageFrames = 40;

// The pose of the frame: frame, facing and offsets from the cell.
struct Pose {
    int frame = kFrameStanding;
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
    bool moved, hurt, healed, charged;
};

// The refusal mark's height above the character: up from 32 to 48 px over
// 5 frames from `start`, back to 32 over the next 5.
double markRise(double p, double start) {
    if (p < start + 5) return 32.0 + 16.0 * EaseOutQuad01((p - start) / 5.0);
    const double c = Clamp01((p - start - 5.0) / 5.0);
    return 48.0 - 16.0 * c * c;
}

// The item use's lift: 10 px up over frames 4 to 8, back down by frame 12.
double itemLift(double p) {
    if (p < 8) return 10.0 * EaseOutQuad01((p - 4.0) / 4.0);
    const double c = Clamp01((p - 8.0) / 4.0);
    return 10.0 - 10.0 * c * c;
}

void playSound(StringCode key, double rate) { SoundControl::GetInstance().PlaySE(key, 1.0, rate, -1, 0); }

// One plain-attack variant: its frame and its own hop (height 0: the hop of a move).
struct AttackVariant {
    int frame;
    double hopHeight;
    double hopHalf;
};

constexpr AttackVariant kAttackVariants[] = {
    {11, 0, 0},
    {12, 6, 7.5},
    {13, 16, 7.5},
    {24, 6, 7.5},
    {26, 0, 0},
    {28, 0, 0},
    {30, 24, 7.5},
};
constexpr int kVariantLeap = 2;  // also every charge or special attack
constexpr int kAttackFrames = 20;
constexpr int kAfterimageLastFrame = 4;

// The combo's variant: the first up to 1, the second at 2, then the other
// five in turn from 3 on.
int attackVariantOf(int combo) {
    if (combo <= 1) return 0;
    if (combo == 2) return 1;
    return kVariantLeap + (combo - 3) % 5;
}

// The attack pose; true while an attack frame is shown.
bool attackPose(const TurnView& v, Pose& pose) {
    const Entity& p = *v.player;
    pose.mirror = p.moveWork[kPlayerAttackSide] == -1;
    if (v.moved) pose.hop = hop(8, v.p, 3.5);
    const bool plain = p.moveWork[kPlayerAttackShown] == kNoAttackShown;
    const AttackVariant& variant = kAttackVariants[plain ? attackVariantOf(p.moveWork[kPlayerCombo]) : kVariantLeap];
    if (!plain && v.p <= kAfterimageLastFrame) pose.afterimage = true;
    if (variant.hopHeight > 0) pose.hop = hop(variant.hopHeight, v.p, variant.hopHalf);
    if (v.p >= kAttackFrames) return false;
    pose.frame = variant.frame;
    return true;
}

bool isSingleDirection(int bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8; }

// The pose of the b-th blocked turn in a row (b counted modulo 8); the lean
// and turn alternate their facing with every blocked turn.
void blockedPose(const TurnView& v, Pose& pose) {
    Entity& p = *v.player;
    if (v.p == 0) ++p.animWork[2];
    const int q = p.animWork[2] % 2;
    const bool single = isSingleDirection(p.moveWork[kPlayerMoveBits]);
    pose.hop = hop(32, v.p, 5);
    switch (p.moveWork[kPlayerBlockedTurns] % 8) {
        case 0:
            if (single) {
                pose.frame = kFrameBump;
                p.animWork[3] = kBlockedSideBump;
                if (v.p == 1) playSound(kBumpSound, 2.0);
                return;
            }
            pose.frame = kFrameBlockedTurn;
            p.animWork[3] = kBlockedSideTurn - q;
            break;
        case 1:
        case 2:
        case 5:
        case 6:
            pose.frame = kFrameBlockedLean;
            p.animWork[3] = kBlockedSideLean - q;
            break;
        default:
            pose.frame = kFrameBlockedTurn;
            p.animWork[3] = kBlockedSideTurn - q;
            break;
    }
    pose.mirror = q == 0;
}

// The pose late in the turn (p from 8 on).
void latePose(const TurnView& v, Pose& pose) {
    const Entity& p = *v.player;
    if (v.charged) {
        pose.frame = kFrameCharged;
    } else if (v.hurt) {
        if (v.p < 17) {
            const double sign = static_cast<int>(v.p) % 4 < 2 ? -1.0 : 1.0;
            pose.frame = kFrameHurt;
            pose.shake = sign * (3.0 - 3.0 * Clamp01((v.p - 7.0) / 10.0));
            pose.shaking = true;
        }
    } else if (p.moveWork[kPlayerAttackSide] != 0) {
        if (v.p < 16) pose.frame = kFrameStanding;
    } else if (v.moved && v.p < 11) {
        pose.frame = kFrameStanding;
    }
}

// Charged, moved and hurt poses outside an attack frame.
void otherPoses(const TurnView& v, Pose& pose) {
    const Entity& p = *v.player;
    if (v.p >= 8) {
        latePose(v, pose);
    } else {
        if (v.charged) {
            pose.frame = kFrameCharged;
            pose.hop = hop(8, v.p, 4);
        } else if (p.x > p.prevX) {
            pose.frame = kFrameColumnUp;
        } else if (p.x < p.prevX) {
            pose.frame = kFrameColumnDown;
        } else if (p.y != p.prevY) {
            pose.frame = kFrameRowChange;
        }
        if (v.moved) pose.hop = hop(8, v.p, 3.5);
    }
    if (v.charged) pose.sway = -12.0 * EaseOutQuad01(v.p / 8.0);
}

Pose choosePose(const TurnView& v) {
    Pose pose;
    const Entity& p = *v.player;
    const bool attacking = p.moveWork[kPlayerAttackSide] != 0;
    if (attacking && attackPose(v, pose)) {
        // Hurt while attacking: the attack frame holds until frame 9.
        if (v.hurt && v.p >= 10) otherPoses(v, pose);
        return pose;
    }
    if (!attacking && !v.hurt && p.moveWork[kPlayerMoveBits] != 0) blockedPose(v, pose);
    otherPoses(v, pose);
    return pose;
}

void queueIcon(DrawField* field, int icon, double x, double y) {
    field->queueSprite({.family = kFieldIcons, .id = static_cast<uint64_t>(icon),
                        .priority = kCharacterPriority, .x = x, .y = y, .scaleX = 2.0, .scaleY = 2.0,
                        .originX = 0.5, .originY = 0.5});
}

void doubleChargeMark(const TurnView& v, Pose& pose, DrawField* field, double X, double Y) {
    pose.hop = hop(9, v.p, 5);
    if (v.p == 1) playSound(kDoubleChargeSound, 1.0);
    if (v.p == 10) playSound(kDoubleChargeEndSound, 1.0);
    if (v.p >= 11) {
        pose.frame = kFrameHurt;
        return;
    }
    pose.frame = kFrameDoubleCharge;
    if (static_cast<int>(v.p) % 5 <= 2) queueIcon(field, kIconDoubleCharge, X + 24, Y - 24);
}

// The item-use pose; when the item was refused for want of charge, the
// refusal sound and mark follow from frame 14.
void itemUseMark(const TurnView& v, Pose& pose, DrawField* field, double X, double Y) {
    constexpr double kRefusalStart = 14;
    pose.hop -= itemLift(v.p);
    pose.frame = v.p < 4 ? kFrameCharged : v.p < 8 ? kFrameItemLift : kFrameItemDone;
    if (v.player->moveWork[kPlayerItemRefused] != 1) return;
    if (v.p == kRefusalStart) playSound(kRefusalSound, 1.0);
    if (v.p >= kRefusalStart) queueIcon(field, kIconRefused, X, Y - markRise(v.p, kRefusalStart));
}

// The double-charge, item-used and item-refused marks, which override the pose.
void statusMarks(const TurnView& v, Pose& pose, DrawField* field, double X, double Y) {
    const Entity& p = *v.player;
    if (p.moveWork[kPlayerDoubleCharge] != 0 && !v.hurt) doubleChargeMark(v, pose, field, X, Y);
    if (p.moveWork[kPlayerItemUsed] != 0) {
        itemUseMark(v, pose, field, X, Y);
    } else if (p.moveWork[kPlayerItemRefused] != 0) {
        // A refusal without an item use (a refused dagger throw); the runner
        // has already played the refusal sound.
        pose.frame = kFrameItemDone;
        queueIcon(field, kIconRefused, X, Y - markRise(v.p, 0));
    }
}

// The afterimage a charge attack leaves where the character is drawn.
void leaveAfterimage(const Entity& p, int frame, double x, double y) {
    Entity* image = createParticle(kAfterimageLook);
    if (!image) return;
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

// The character sprite with its healed flash and afterimage, the guard break
// and the glow of the item and shield timers; hidden while a boss shares the
// player's cell.
void characterSprite(const TurnView& v, const Pose& pose, DrawField* field, double x, double y, int alpha) {
    Entity& p = *v.player;
    const bool hidden = (p.flags & kEntitySharedCellBoss) && ((p.flags & kEntityContactSeen) || v.p >= 7);
    auto queue = [&](int blend, int param, int colour) {
        field->queueSprite({.family = kCharacterSheet, .id = static_cast<uint64_t>(pose.frame),
                            .priority = kCharacterPriority, .x = x, .y = y, .mirror = pose.mirror,
                            .originX = 0.5, .originY = 0.5, .blendMode = blend, .blendParam = param,
                            .color = colour});
    };
    if (!hidden) {
        queue(kBlendAlpha, alpha, kWhite);
        if (v.healed) {
            const double fade = Clamp01(v.p / 16.0);
            queue(kBlendPremultAdd, static_cast<int>(255.0 - 255.0 * fade), kHealedColour);
            queue(kBlendPremultAlpha, static_cast<int>(120.0 - 120.0 * fade), kHealedColour);
        }
        if (pose.afterimage) leaveAfterimage(p, pose.frame, x, y);
    }
    drawGuardBreak(&p, field, static_cast<int>(x), static_cast<int>(y), static_cast<int>(v.p));
    if (p.itemTimer > 0 || p.shieldTimer > 0) {
        ++p.animWork[0];
        if (!hidden && p.animWork[0] % 4 < 2) queue(kBlendAddX4, kGlowAlpha, kWhite);
    }
}

void grazeMarker(const TurnView& v, DrawField* field, double X, double Y, int alpha) {
    const int state = v.player->animWork[kGrazePreviewSlot];
    if (state == 0 || SettingsStore().GetInt(StrCode("graze-support"), 0) == 0) return;
    const double angle = std::sin(0.9434212162 * v.p) * 57.295779578 * (1.0 - EaseOutQuad01(v.p / 20.0));
    field->queueSprite({.family = kGrazeMarker, .id = static_cast<uint64_t>(state),
                        .priority = kCharacterPriority, .x = X, .y = Y - 32, .scaleX = 1.5, .scaleY = 1.5,
                        .angle = angle, .originX = 0.5, .originY = 1.0, .blendMode = kBlendAlpha,
                        .blendParam = alpha});
}

// Where a pending dagger will be thrown from: the current cell, not eased,
// fading in over 12 frames.
void daggerAim(const TurnView& v, DrawField* field) {
    const Entity& p = *v.player;
    if (p.moveWork[kPendingDaggerSlot] == 0) return;
    const GameControl& g = GameControl::GetInstance();
    const double scale = g.cellSize * 0.25;
    field->queueSprite({.family = kDaggerAim, .priority = kCharacterPriority,
                        .x = p.x * g.cellSize + g.fieldOriginX, .y = p.y * g.cellSize + g.fieldOriginY,
                        .scaleX = scale, .scaleY = scale, .originX = 0.5, .originY = 0.5,
                        .blendMode = kBlendPremultAdd,
                        .blendParam = static_cast<int>(Clamp01(v.p / 12.0) * kAimAlpha)});
}

constexpr StringCode kIceTexts[10] = {
    StrCode("ice-powerup-0"), StrCode("ice-powerup-1"), StrCode("ice-powerup-2"), StrCode("ice-powerup-3"),
    StrCode("ice-powerup-4"), StrCode("ice-powerup-5"), StrCode("ice-powerup-6"), StrCode("ice-powerup-7"),
    StrCode("ice-powerup-8"), StrCode("ice-powerup-9"),
};

}  // namespace

int32_t ap_dorena_playerchar(Entity* entity, DrawField* drawField) {
    if (entity->isDying()) {
        drawKnockedOutCharacter(drawField, kIceCharacter);
        return 0;
    }
    const GameControl& g = GameControl::GetInstance();
    Entity& p = *entity;
    const TurnView v{entity, static_cast<double>(g.framesSinceTurn), p.x != p.prevX || p.y != p.prevY,
                     p.hp < p.prevHp, p.hp > p.prevHp, p.moveWork[kPlayerChargeState] != kChargeNone};
    Pose pose = choosePose(v);
    const character_motion::FieldPoint at =
        character_motion::glidePoint(p.prevX, p.prevY, p.x, p.y, v.p, g.cellSize, g.fieldOriginX, g.fieldOriginY);
    const double X = at.x, Y = at.y;
    const int alpha = character_motion::hitBlinkAlpha(p.hitTimer, pose.shaking, p.animWork[0]);
    statusMarks(v, pose, drawField, X, Y);
    characterSprite(v, pose, drawField, X + pose.sway + pose.shake, Y + pose.hop, alpha);
    grazeMarker(v, drawField, X, Y, alpha);
    daggerAim(v, drawField);
    return 0;
}

int dorenaPowerupTextIndex(int level, StringCode heldItem) {
    switch (level) {
        case 3: return 0;
        case 6: return 1;
        case 9: return 2;
        case 12:
            if (heldItem == StrCode("dorenaIceBarrier")) return 3;
            if (heldItem == StrCode("dorenaIceRocket")) return 4;
            if (heldItem == StrCode("dorenaIceDagger")) return 5;
            if (heldItem == StrCode("dorenaIceDecoy")) return 6;
            return -1;
        case 15: return 7;
        case 18: return 8;
        case 21: return 9;
        default: return -1;
    }
}

StringCode dorenaPowerupText(int index) { return index >= 0 && index < 10 ? kIceTexts[index] : 0; }

int32_t ap_dorena_powerup_describe_particle(Entity* e, DrawField* field) {
    int32_t* ai = e->animWork;
    if (ai[10] == 0) {
        const Entity& player = GameControl::GetInstance().activeWorld().player;
        const int level = static_cast<int>(iceLevelOfPoints(player.icePoints));
        const int index = dorenaPowerupTextIndex(level, player.heldItem.code);
        if (index < 0) {
            freeEntity(e);
            return 0;
        }
        if (level == 6 || level == 18) {
            // The HP bonus of these levels, in whole points, by difficulty.
            constexpr int kBonus[] = {5, 4, 3};
            ai[1] = e->difficulty >= 0 && e->difficulty < 3 ? kBonus[e->difficulty] : 2;
        }
        ai[0] = index;
    }
    drawPowerupNotice(e, field, dorenaPowerupText(ai[0]), ai[1]);
    return 0;
}
