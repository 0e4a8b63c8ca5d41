/*
 * Animates a medal particle in three phases: it hovers and pulses, homes in on the player's screen
 * position, then bursts into sparkles and frees itself. The phase is kept in
 * animWork[kMedalWorkPhase], and a per-phase counter rises by one on each call and resets to 0
 * when the phase changes. Position, heading and speed are real values in animWorkReal, and the
 * burst reuses the speed slot as its scale. Each call only queues sprites on the given field; the
 * entity's x and y are set once, when the medal lands, and are used to place the sparkles.
 */
#include "game/training/mastery_medal_particle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/base/text_helpers.h"
#include "engine/media/draw_field.h"
#include "engine/media/primitive.h"
#include "engine/media/sound_control.h"
#include "game/training/training_patterns.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/look_helpers.h"

namespace {

// Rings and glow are queued at priority 10, below the medal's 20.
constexpr int kMedalRingPriority = 10;
constexpr int kMedalPriority = 20;
// Added to a colour, it draws the sprite as a silhouette in that colour.
constexpr int kMedalSilhouetteFlag = 0x1000000;
// The sparkle particle gets its colour through animWork[0] in medalSparkleAt.
constexpr StringCode kMedalSparkleLook = StrCode("ap_itemget_particle");
constexpr StringCode kMedalStartSound = StrCode("menu-start");  // the loadout page's start sound
constexpr double kMedalStartSoundRate = 1.5;

// Hover: an up-down bob of 120 frames that dies out over 160, three rings
// of growing lengths, and a flash growing from 1 to 3 over 20 frames.
constexpr double kMedalBobStep = 0.0523598775;  // radians a frame
// The bob's amplitude falls linearly from 10 to 0 by counter 160; at counter 80 it is 5.
constexpr double kMedalBobHeight = 10.0;
constexpr double kMedalBobFade = 160.0;
// Ring i starts i frames late and grows over its own length: ring 2 at counter 19 has t = 17 / 34
// = 0.5.
constexpr double kMedalRingFrames[] = {20.0, 27.0, 34.0};
constexpr double kMedalGlowStep = 0.41887902;  // radians a frame
constexpr double kMedalGlowScale = 0.25;
constexpr double kMedalFlashFrames = 20.0;
// The hover ends on the first call whose counter exceeds 180.
constexpr int kMedalHoverFrames = 180;

// Flight: the turn widens from 7.7 to 180 degrees a frame between frames 90
// and 300, the speed grows by 5 % a frame from 3 up to 60; it arrives once
// its next step (plus a margin) would reach the player.
constexpr double kMedalStartSpeed = 3.0;
constexpr double kMedalTurnStep = 7.7;
constexpr double kMedalTurnWidening = 172.3;
constexpr double kMedalTurnFrom = 90.0;
constexpr double kMedalTurnFrames = 210.0;
// Starting at 3, the speed is multiplied by 1.05 each frame and reaches the cap of 60 after about
// 62 frames of flight.
constexpr double kMedalAcceleration = 1.05;
constexpr double kMedalTopSpeed = 60.0;
// The medal lands when the distance is under speed + 25; at the start speed of 3 that is 28.
constexpr double kMedalArrivalMargin = 25.0;
// Below this offset the direction to the player is treated as undefined and the heading starts at
// 0.
constexpr double kMedalSameSpot = 0.00001;

// Burst: the medal grows toward 6 times its size and fades over 45 frames;
// a sparkle every other frame; gone after 50.
constexpr double kMedalBurstScale = 6.0;
// The scale closes 15 % of its gap to 6 each frame: from 1 it becomes 1.75, then about 2.39.
constexpr double kMedalBurstApproach = 0.15;
// Alpha falls from 160 to 0 by counter 45.
constexpr double kMedalBurstAlpha = 160.0;
constexpr double kMedalBurstFade = 45.0;
// The entity is freed on the first call whose counter exceeds 50.
constexpr int kMedalBurstFrames = 50;
constexpr int kMedalSparkleHues[] = {0, 60, 120, 180, 240, 300};

// Each ring's scale eases from 0.05 to 1.0 while its alpha eases from opaque to 0.
void drawMedalRings(const Entity* e, DrawField* field, int counter) {
    for (int i = 0; i < 3; ++i) {
        // Early on, counter - i can be negative; the clamp holds t at 0 until that ring starts.
        const double t = std::clamp((counter - i) / kMedalRingFrames[i], 0.0, 1.0);
        field->queueSprite({.family = kGlowRingSprite, .priority = kMedalRingPriority,
                            .x = e->animWorkReal[kMedalRealX], .y = e->animWorkReal[kMedalRealY],
                            .scaleX = EaseOutQuad(t) * 0.95 + 0.05, .scaleY = EaseOutQuad(t) * 0.95 + 0.05,
                            .originX = 0.5, .originY = 0.5,
                            .blendParam = static_cast<int>((kOpaque - EaseOutQuad(t) * kOpaque)),
                            .color = e->animWork[kMedalWorkColour]});
    }
}

void drawMedalGlow(const Entity* e, DrawField* field, int counter, double y) {
    // The sine is mapped to 0..1, so the glow's alpha pulses between 160 and 190 at a fixed scale
    // of 0.25.
    const double g = std::clamp((std::sin(counter * kMedalGlowStep) + 1.0) / 2.0, 0.0, 1.0);
    field->queueSprite({.family = kGlowRingSprite, .priority = kMedalRingPriority,
                        .x = e->animWorkReal[kMedalRealX], .y = y, .scaleX = kMedalGlowScale,
                        .scaleY = kMedalGlowScale, .originX = 0.5, .originY = 0.5,
                        .blendParam = static_cast<int>((EaseOutQuad(g) * 30.0 + 160.0)),
                        .color = e->animWork[kMedalWorkColour]});
}

// Current and previous positions are set alike, so the sparkle starts with no movement between
// them.
void medalSparkleAt(int x, int y, int colour) {
    Entity* p = createParticle(kMedalSparkleLook);
    p->x = p->prevX = x;
    p->y = p->prevY = y;
    p->animWork[0] = colour;
}

void hoverMedal(Entity* e, DrawField* field, ScreenPoint player) {
    const int c = e->animWork[kMedalWorkCounter];
    if (c < 0) return;
    const double x = e->animWorkReal[kMedalRealX], y = e->animWorkReal[kMedalRealY];
    const double bob =
        std::sin(c * kMedalBobStep) * (kMedalBobHeight - kMedalBobHeight * std::min(1.0, c / kMedalBobFade));
    drawMedalRings(e, field, c);
    drawMedalGlow(e, field, c, y - bob);
    // The medal is drawn at the bobbed height, but its silhouette flash is drawn at the unbobbed
    // y, grows from 1 to 3 times its size and fades to clear by counter 20.
    field->queueSprite({.family = e->kind, .id = e->spriteId, .priority = kMedalPriority, .x = x,
                        .y = y - bob, .originX = 0.5, .originY = 0.5,
                        .blendParam = static_cast<int>(kOpaque)});
    const double f = std::clamp(c / kMedalFlashFrames, 0.0, 1.0);
    field->queueSprite({.family = e->kind, .id = e->spriteId, .priority = kMedalPriority, .x = x, .y = y,
                        .scaleX = 1.0 + 2.0 * EaseOutQuad(f), .scaleY = 1.0 + 2.0 * EaseOutQuad(f),
                        .originX = 0.5, .originY = 0.5,
                        .blendParam = static_cast<int>((kOpaque - EaseOutQuad(f) * kOpaque)),
                        .color = e->animWork[kMedalWorkColour] + kMedalSilhouetteFlag});
    if (c <= kMedalHoverFrames) return;
    e->animWork[kMedalWorkPhase] = kMedalFlight;
    e->animWork[kMedalWorkCounter] = 0;
    // The heading is stored in degrees and aims straight at the player; the flight then turns it
    // gradually with ApproachAngle.
    const double dx = player.x - x, dy = player.y - y;
    const bool same = std::abs(dx) < kMedalSameSpot && std::abs(dy) < kMedalSameSpot;
    e->animWorkReal[kMedalRealHeading] = same ? 0.0 : std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    e->animWorkReal[kMedalRealSpeed] = kMedalStartSpeed;
}

// The medal lands on the player: a burst of sparkles in six hues and the
// catch, start and chime sounds.
void landMedal(Entity* e, ScreenPoint player) {
    // The screen point is used for drawing, while x and y take the player's world position, where
    // the sparkles are created.
    const Entity& p = GameControl::GetInstance().activeWorld().player;
    e->animWork[kMedalWorkPhase] = kMedalBurst;
    e->animWork[kMedalWorkCounter] = 0;
    e->animWorkReal[kMedalRealX] = player.x;
    e->animWorkReal[kMedalRealY] = player.y;
    e->x = e->prevX = p.x;
    e->y = e->prevY = p.y;
    // The speed slot is set to 1.0 here because the burst uses it as its starting scale.
    e->animWorkReal[kMedalRealSpeed] = 1.0;
    for (int hue : kMedalSparkleHues)
        medalSparkleAt(e->x, e->y, HSVToRGB(hue, 255, 255));
    SoundControl& sound = SoundControl::GetInstance();
    sound.PlaySE(kMedalCatchSE, 1.0, 1.0, -1, 0);
    sound.PlaySE(kMedalStartSound, 1.0, kMedalStartSoundRate, -1, 0);
    sound.PlaySE(kMedalChimeSE, 1.0, 1.0, -1, 0);
}

void flyMedal(Entity* e, DrawField* field, ScreenPoint player) {
    const int c = e->animWork[kMedalWorkCounter];
    double& x = e->animWorkReal[kMedalRealX];
    double& y = e->animWorkReal[kMedalRealY];
    double& heading = e->animWorkReal[kMedalRealHeading];
    double& speed = e->animWorkReal[kMedalRealSpeed];
    const double dx = player.x - x, dy = player.y - y;
    const double reach = speed + kMedalArrivalMargin;
    // Arrival is checked with the current speed before any move, so on the landing frame the medal
    // is drawn at the player's screen point.
    if (reach * reach > dx * dx + dy * dy) {
        landMedal(e, player);
    } else {
        const double step =
            kMedalTurnStep +
            kMedalTurnWidening * std::clamp((c - kMedalTurnFrom) / kMedalTurnFrames, 0.0, 1.0);
        // The heading moves toward the player's direction by no more than this frame's turn limit.
        heading = ApproachAngle(heading, std::atan2(dy, dx) * 180.0 / std::numbers::pi, step);
        speed = std::min(speed * kMedalAcceleration, kMedalTopSpeed);
        x += speed * std::cos(heading * std::numbers::pi / 180.0);
        y += speed * std::sin(heading * std::numbers::pi / 180.0);
    }
    drawMedalGlow(e, field, c, y);
    field->queueSprite({.family = e->kind, .id = e->spriteId, .priority = kMedalPriority, .x = x, .y = y,
                        .originX = 0.5, .originY = 0.5, .blendParam = static_cast<int>(kOpaque)});
}

void burstMedal(Entity* e, DrawField* field) {
    const int c = e->animWork[kMedalWorkCounter];
    double& scale = e->animWorkReal[kMedalRealSpeed];
    scale += (kMedalBurstScale - scale) * kMedalBurstApproach;
    const double d = std::clamp(c / kMedalBurstFade, 0.0, 1.0);
    field->queueSprite(
        {.family = e->kind, .id = e->spriteId, .priority = kMedalPriority, .x = e->animWorkReal[kMedalRealX],
         .y = e->animWorkReal[kMedalRealY], .scaleX = scale, .scaleY = scale, .originX = 0.5, .originY = 0.5,
         .blendParam = static_cast<int>((kMedalBurstAlpha - EaseOutQuad(d) * kMedalBurstAlpha))});
    drawMedalRings(e, field, c);
    if (c % 2 != 0) {
        // On odd counters, one sparkle with a random hue below 360.
        const int hue = static_cast<int>(RNG_dxlib::GetInstance().Below(360));
        medalSparkleAt(e->x, e->y, HSVToRGB(hue, 255, 255));
    }
    // The sprites are already queued when the entity is freed, and nothing after this uses e.
    if (c > kMedalBurstFrames) freeEntity(e);
}

}  // namespace

// The counter rises before the phase runs, so the first frame after a reset to 0 sees 1; an
// unknown phase value still counts but draws nothing.
int32_t ap_mastery_medal_particle(Entity* e, DrawField* field) {
    if (e == nullptr || field == nullptr) return 0;
    ++e->animWork[kMedalWorkCounter];
    const ScreenPoint player = playerScreenPosition();
    switch (e->animWork[kMedalWorkPhase]) {
        case kMedalHover:
            hoverMedal(e, field, player);
            break;
        case kMedalFlight:
            flyMedal(e, field, player);
            break;
        case kMedalBurst:
            burstMedal(e, field);
            break;
        default:
            break;
    }
    return 0;
}
