// The first character's draw pattern: one posed sprite per frame from the
// state the turn left behind, with its status marks around it.
#include <algorithm>
#include <cmath>

#include "engine/base/look_basics.h"
#include "engine/base/save_file_handler.h"
#include "engine/base/string_code.h"
#include "engine/media/draw_field.h"
#include "engine/media/input_control.h"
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

constexpr uint64_t kCharacterSheet = StrCode("velna");
constexpr uint64_t kFieldIcons = StrCode("fieldIcon");
constexpr uint64_t kGrazeMarker = StrCode("grazeMarker");
constexpr uint64_t kGuideLight = StrCode("guideLight");
constexpr uint64_t kGuideDark = StrCode("guideDark");
constexpr StringCode kBumpSound = StrCode("player-bump");
constexpr StringCode kDoubleChargeSound = StrCode("player-double-charge");
constexpr StringCode kDoubleChargeEndSound = StrCode("player-double-charge-end");
constexpr StringCode kGlove = StrCode("glove");
constexpr StringCode kThePact = StrCode("thepact");

constexpr int kSheetLeft = 0;
constexpr int kSheetRight = 320;
constexpr int kSheetSpecial = 640;  // the sheet of the bump and contract poses
constexpr int kIdleFrame = 13;
constexpr int kCharacterPriority = 16;
constexpr int kGuidePriority = 17;
constexpr int kIconRefused = 13;
constexpr int kIconDoubleCharge = 3;
constexpr int kGuardedShade = 0x333333;
constexpr int kGuardedTint = 0x1880088;  // the tinted blend's packed colour of the guarded copy
// Settings of the diagonal button under which holding it turns the directions by 45 degrees,
// counter-clockwise or clockwise.
constexpr int kDiagonalRotateCcw = 2;
constexpr int kDiagonalRotateCw = 3;

// The pose of the frame: sheet, frame and offsets from the cell.
struct Pose {
    int sheet = kSheetRight;
    int frame = kIdleFrame;
    double dx = 0.0, dy = 0.0;
    int shake = 0;
    bool shaking = false;  // the hurt shake is applied
};

// What the turn left behind, read once per frame.
struct TurnView {
    Entity* player;
    double d;
    bool moved, hurt, charged, glove;
};


void playSound(StringCode key, double rate) { SoundControl::GetInstance().PlaySE(key, 1.0, rate, -1, 0); }


// Each pose shows while d is below its limit. A variant with a nonzero hop height hops by it
// instead of the movement hop.
constexpr AttackVariant kAttackVariants[] = {
    {{{5, 14}, {12, 15}, {16, 14}}, 3, 0, 0},
    {{{2.5, 174}, {5, 177}, {17.5, 178}, {20, 174}}, 4, 0, 0},
    {{{2.5, 62}, {5, 64}, {12.5, 67}, {15, 68}, {25, 69}}, 5, 32, 7.5},
    {{{2.5, 55}, {5, 56}, {17.5, 57}, {20, 58}, {22.5, 55}}, 5, 0, 0},
    {{{2.5, 126}, {12.5, 127}, {15, 126}}, 3, 32, 10},
};

// The combo's attack variant: 0 up to 1, then 1..4, then 3, 2, 3, 1 from 6 on.
int attackVariantOf(int combo) {
    // Combo 6 gives 3, 7 gives 2, 8 gives 3, 9 gives 1, and 10 starts again at 3; negative combos
    // give 0.
    static constexpr int kCycle[4] = {3, 2, 3, 1};
    if (combo <= 1) return 0;
    if (combo <= 5) return combo - 1;
    return kCycle[(combo - 6) % 4];
}

// The charged pose, or frame 29 with its shake while hurt; false when neither
// applies at this d.
bool lateTurnPose(const TurnView& v, Pose& pose) {
    if (v.charged) {
        pose.frame = v.glove ? 205 : 166;
        return true;
    }
    if (v.hurt && v.d < 17) {
        // The shake is 3 px until d 7, then narrows to 0 at d 17, flipping side every two frames.
        // At d 12 it is -1.5, truncated to -1.
        const double t = std::clamp((v.d - 7.0) / 10.0, 0.0, 1.0);
        const double sign = (static_cast<int>(v.d) % 4 < 2) ? -1.0 : 1.0;
        pose.frame = 29;
        pose.shake = static_cast<int>(sign * 3.0 * (1.0 - t));
        pose.shaking = true;
        return true;
    }
    return false;
}

// The attack pose; false once the attack's last window is over.
bool attackPose(const TurnView& v, Pose& pose) {
    const Entity& p = *v.player;
    const int direction = p.moveWork[kPlayerAttackSide];
    // Side -1 draws from the left sheet, any other side from the right; choosePose only calls this
    // with a nonzero side.
    pose.sheet = direction == -1 ? kSheetLeft : kSheetRight;
    const double moveHop = v.moved ? hop(8, v.d, 3.5) : 0.0;
    const int shown = p.moveWork[kPlayerAttackShown];
    // The glove attack slides over 8 frames: toward -12 px on the left side, from -12 to 12 px on
    // the right.
    if (shown == kGloveAttackShownA || shown == kGloveAttackShownB) {
        pose.frame = shown == kGloveAttackShownA ? 206 : 207;
        pose.dy = moveHop + hop(2, v.d, 10);
        const double t = EaseOutQuad01(v.d / 8.0);
        pose.dx = direction == -1 ? -12.0 * t : -12.0 + 24.0 * t;
    } else {
        const AttackVariant& variant = kAttackVariants[attackVariantOf(p.moveWork[kPlayerCombo])];
        const AttackWindow* window = nullptr;
        // The first window whose limit is above d gives the frame; past the last one the attack
        // pose ends and choosePose falls back.
        for (int i = 0; i < variant.count && !window; ++i)
            if (v.d < variant.windows[i].until) window = &variant.windows[i];
        if (!window) return false;
        pose.frame = window->frame;
        pose.dy = variant.hopHeight > 0 ? hop(variant.hopHeight, v.d, variant.hopHalf) : moveHop;
    }
    // Hurt while attacking: the hurt or charged pose takes over from d = 10.
    if (v.hurt && v.d >= 10) lateTurnPose(v, pose);
    return true;
}

bool isSingleDirection(int bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8; }

// The pose of the k-th blocked turn in a row (k counted modulo 8).
void blockedPose(const TurnView& v, Pose& pose) {
    Entity& p = *v.player;
    // Counted once per turn, at d 0, so the sheet flips sides on each turn this runs.
    if (v.d == 0) ++p.animWork[2];
    const int bits = p.moveWork[kPlayerMoveBits];
    const bool single = isSingleDirection(bits);
    // k counts blocked turns in a row. At k 0 with one direction, the bump plays its sound on
    // frame 1. At k 7 the character stumbles through frames 168 to 172, then shows the special
    // sheet's frame 3 after d 8.35.
    const int k = p.moveWork[kPlayerBlockedTurns] % 8;
    pose.sheet = (p.animWork[2] % 2 != 0) ? kSheetRight : kSheetLeft;
    pose.dy = hop(32, v.d, 5);
    switch (k) {
        case 0:
            if (!single) { pose.frame = 204; break; }
            pose.sheet = kSheetSpecial;
            pose.frame = 1;
            if (v.d == 1) playSound(kBumpSound, 2.0);
            break;
        case 1:
        case 2:
            // Bits 1 or 2 give 199, bits 4 or 8 give 201, and any other combination gives 203.
            pose.frame = (bits == 1 || bits == 2) ? 199 : (bits == 4 || bits == 8) ? 201 : 203;
            break;
        case 3:
        case 4: pose.frame = single ? 200 : 204; break;
        case 5: pose.frame = 203; break;
        case 6: pose.frame = single ? 204 : 203; break;
        default: {
            if (!single) { pose.frame = 204; break; }
            static constexpr AttackWindow kStumble[] = {{1.7, 168}, {3.35, 169}, {5, 170}, {6.7, 171}, {8.35, 172}};
            const AttackWindow* step = nullptr;
            for (const AttackWindow& w : kStumble)
                if (!step && v.d < w.until) step = &w;
            if (step) {
                pose.frame = step->frame;
            } else {
                pose.sheet = kSheetSpecial;
                pose.frame = 3;
            }
            break;
        }
    }
}

// Charged, moved or hurt poses outside the attack.
void movePose(const TurnView& v, Pose& pose) {
    const Entity& p = *v.player;
    // In the first 8 frames the frame follows the step: charged first, then right, left or
    // vertical movement, plus the movement hop.
    if (v.d < 8) {
        if (v.charged) {
            pose.frame = v.glove ? 205 : 166;
        } else if (p.x > p.prevX) {
            pose.frame = 61;
        } else if (p.x < p.prevX) {
            pose.frame = 26;
        } else if (p.y != p.prevY) {
            pose.frame = 11;
        }
        if (v.moved) pose.dy += hop(8, v.d, 3.5);
    } else if (!lateTurnPose(v, pose) && !v.hurt && v.moved && v.d < 11) {
        pose.frame = 8;
    }
    // The glove's charged frame slides 12 px left over 8 frames.
    if (pose.frame == 205) pose.dx = -12.0 * EaseOutQuad01(v.d / 8.0);
}

// An attack pose is final while it holds. Otherwise the blocked pose, skipped while hurt, is laid
// down first, and movePose may change it, for example to the charged frame.
Pose choosePose(const TurnView& v) {
    Pose pose;
    const Entity& p = *v.player;
    if (p.moveWork[kPlayerAttackSide] != 0 && attackPose(v, pose)) return pose;
    if (!v.hurt && p.moveWork[kPlayerMoveBits] != 0) blockedPose(v, pose);
    movePose(v, pose);
    return pose;
}

// Field icons are drawn at double size at the character's priority.
void queueIcon(DrawField* field, int icon, double x, double y) {
    field->queueSprite({.family = kFieldIcons, .id = static_cast<uint64_t>(icon),
                        .priority = kCharacterPriority, .x = x, .y = y, .scaleX = 2.0, .scaleY = 2.0,
                        .originX = 0.5, .originY = 0.5});
}

// The item-refused, double-charge and contract marks, which override the pose.
void statusMarks(const TurnView& v, Pose& pose, DrawField* field, double X, double Y) {
    const Entity& p = *v.player;
    // The refused mark rises from 32 to 48 px above over 5 frames and drops back to 32 by d 10,
    // while the character shows frame 191.
    if (p.moveWork[kPlayerItemRefused] != 0 && !v.hurt) {
        pose.frame = 191;
        const double h = v.d < 5 ? 32.0 + 16.0 * EaseOutQuad01(v.d / 5.0)
                                 : 48.0 - 16.0 * std::pow(std::min((v.d - 5.0) / 5.0, 1.0), 2);
        queueIcon(field, kIconRefused, X, Y - h);
    }
    if (p.moveWork[kPlayerDoubleCharge] != 0 && !v.hurt) {
        // A double charge plays sounds on d 1 and 10. Through d 10 it shows frame 75 with its icon
        // on three of every five frames, then frame 70.
        pose.dy += hop(9, v.d, 5);
        if (v.d == 1) playSound(kDoubleChargeSound, 1.0);
        if (v.d == 10) playSound(kDoubleChargeEndSound, 1.0);
        if (v.d <= 10) {
            pose.frame = 75;
            if (static_cast<int>(v.d) % 5 < 3) queueIcon(field, kIconDoubleCharge, X + 24, Y - 24);
        } else {
            pose.frame = 70;
        }
    }
    // Using the contract overrides every other pose with the special sheet's frame 9, lifted.
    if (p.moveWork[kPlayerItemUsed] != 0 && p.heldItem.code == kThePact) {
        pose.sheet = kSheetSpecial;
        pose.frame = 9;
        pose.dy -= lift(10, v.d);
    }
}

// The character sprite, its guarded copies and its glow; hidden while a boss
// shares the player's cell.
void characterSprite(const TurnView& v, const Pose& pose, DrawField* field, double x, double y, int alpha) {
    Entity& p = *v.player;
    // The sprite id is the sheet base plus the frame: frame 61 on the right sheet is 381, frame 9
    // on the special sheet is 649.
    const uint64_t index = static_cast<uint64_t>(pose.sheet + pose.frame);
    // While a boss shares the cell, the character hides from d 7 on, or at once when contact was
    // seen; the guard break and the glow counter still run.
    const bool hidden = (p.flags & kEntitySharedCellBoss) && ((p.flags & kEntityContactSeen) || v.d >= 7);
    auto queue = [&](int blend, int param, int colour) {
        field->queueSprite({.family = kCharacterSheet, .id = index, .priority = kCharacterPriority, .x = x,
                            .y = y, .originX = 0.5, .originY = 0.5, .blendMode = blend, .blendParam = param,
                            .color = colour});
    };
    if (!hidden) {
        // A guarded character is drawn as two additive copies at 60 percent alpha instead of the
        // normal sprite.
        if (p.flags & kEntityGuarded) {
            queue(kBlendPremultAdd, static_cast<int>(0.6 * alpha), kGuardedShade);
            queue(kBlendPremultAdd, static_cast<int>(0.6 * alpha), kGuardedTint);
        } else {
            queue(kBlendPremultAlpha, alpha, 0xffffff);
        }
    }
    drawGuardBreak(&p, field, static_cast<int>(x), static_cast<int>(y), static_cast<int>(v.d));
    if (p.itemTimer > 0 || p.shieldTimer > 0) {
        // animWork[0] counts frames of the item or shield glow, which shows on two of every four
        // frames. The same counter feeds hitBlinkAlpha, read earlier in the frame.
        ++p.animWork[0];
        if (!hidden && p.animWork[0] % 4 < 2) queue(kBlendAddX4, 128, 0xffffff);
    }
}

void grazeMarker(const TurnView& v, DrawField* field, double X, double Y, int alpha) {
    // animWork[10] picks the marker frame; state 0, or the graze-support setting off, draws
    // nothing.
    const int state = v.player->animWork[10];
    if (state == 0 || SettingsStore().GetInt(StrCode("graze-support"), 0) == 0) return;
    // 57.295779578 is degrees per radian, so the marker swings up to about 57 degrees. The swing
    // is damped by the square of a fade that reaches 0 at d 20.
    const double a = 57.295779578 * std::sin(0.9434212162162162 * v.d);
    const double fade = 1.0 - std::min(v.d / 20.0, 1.0);
    field->queueSprite({.family = kGrazeMarker, .id = static_cast<uint64_t>(state),
                        .priority = kCharacterPriority, .x = X, .y = Y - 32, .scaleX = 1.5, .scaleY = 1.5,
                        .angle = a * fade * fade, .originX = 0.5, .originY = 1.0, .blendMode = kBlendAlpha,
                        .blendParam = alpha});
}

// One set of four guide arrows at strength s, their points turned by `angle`.
void guideSet(DrawField* field, double X, double Y, double angle, double s, int alpha) {
    struct Point { double dx, dy, arrowAngle; };
    // Four points 80 px out, each arrow pointing away from the centre, all turned together by a 2D
    // rotation.
    static constexpr Point kPoints[4] = {{-80, 0, 180}, {80, 0, 0}, {0, -80, -90}, {0, 80, 90}};
    const double rad = angle * 3.14159265358979323846 / 180.0;
    const double c = std::cos(rad), sn = std::sin(rad);
    for (const Point& pt : kPoints) {
        const double x = X + pt.dx * c - pt.dy * sn, y = Y + pt.dx * sn + pt.dy * c;
        // Each point draws a light arrow at a third of the strength, then a black one at full
        // strength.
        field->queueSprite({.family = kGuideLight, .priority = kGuidePriority, .x = x, .y = y, .scaleX = 1.4,
                            .scaleY = 1.4, .angle = pt.arrowAngle, .originX = 0.5, .originY = 0.5,
                            .blendMode = kBlendAlpha, .blendParam = static_cast<int>(s * alpha * 0.33)});
        field->queueSprite({.family = kGuideDark, .priority = kGuidePriority, .x = x, .y = y, .scaleX = 1.4,
                            .scaleY = 1.4, .angle = pt.arrowAngle, .originX = 0.5, .originY = 0.5,
                            .blendMode = kBlendAlpha, .blendParam = static_cast<int>(s * alpha),
                            .color = 0x000000});
    }
}

// Where the directions go while the diagonal button turns them.
void diagonalGuide(DrawField* field, double X, double Y, int alpha) {
    const int mode = SettingsStore().GetInt(StrCode("diagonal-button"), 0);
    if (mode != kDiagonalRotateCcw && mode != kDiagonalRotateCw) return;
    // h is the number of frames the first diagonal button has been held; nothing draws unless it
    // is down.
    const int h = InputControl::GetInstance().GetDownFrames(StrCode("diagonal1"));
    if (h <= 0) return;
    const double target = mode == kDiagonalRotateCcw ? -45.0 : 45.0;
    // The trailing set lags the main one by 3 frames at 70 percent strength and draws only when
    // its strength is above 0. At h 4, the main set's ease input is 0.8 and the trail's is 0.2.
    const double trail = 0.7 * EaseOutQuad01((h - 3) / 5.0);
    if (trail > 0.0) guideSet(field, X, Y, target * EaseOutQuad01((h - 3) / 5.0), trail, alpha);
    guideSet(field, X, Y, target * EaseOutQuad01(h / 5.0), EaseOutQuad01(h / 5.0), alpha);
}

}  // namespace

int32_t ap_velna_playerchar(Entity* entity, DrawField* drawField) {
    // A dying character is drawn knocked out and nothing else.
    if (entity->isDying()) {
        drawKnockedOutCharacter(drawField, 0);
        return 0;
    }
    const GameControl& g = GameControl::GetInstance();
    Entity& p = *entity;
    const TurnView v{entity, static_cast<double>(g.framesSinceTurn), p.x != p.prevX || p.y != p.prevY,
                     p.hp < p.prevHp, p.moveWork[kPlayerChargeState] != kChargeNone, p.heldItem.code == kGlove};
    Pose pose = choosePose(v);
    const character_motion::FieldPoint at =
        character_motion::glidePoint(p.prevX, p.prevY, p.x, p.y, v.d, g.cellSize, g.fieldOriginX, g.fieldOriginY);
    const double X = at.x, Y = at.y;
    // The blink alpha is read before characterSprite advances animWork[0].
    const int alpha = character_motion::hitBlinkAlpha(p.hitTimer, pose.shaking, p.animWork[0]);
    // Status marks run before the sprite because they change the pose.
    statusMarks(v, pose, drawField, X, Y);
    // The shake moves only the sprite sideways; the marks, graze marker and guides stay on the
    // glide point.
    characterSprite(v, pose, drawField, X + pose.dx + pose.shake, Y + pose.dy, alpha);
    grazeMarker(v, drawField, X, Y, alpha);
    diagonalGuide(drawField, X, Y, alpha);
    return 0;
}
