/*
 * Runs the field's draw pass once a frame, only queueing sprites. In order, it queues the base,
 * the background and the status backdrop, then the field primitives and beat markers, the status
 * panel, the bars and the chain counter, then the entities and the fade and pause layers. A
 * FieldFrame filled early carries the frame's shake, its distance from the nearest beat and its
 * judgement window to the later steps. The pass also advances HUD state: the expansion counters,
 * the background reset flag and the pause flash. It also decays the screen shake.
 */
#include "game/hud/field_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "engine/base/look_basics.h"
#include "engine/base/profiler.h"
#include "engine/base/random_generators.h"
#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "engine/shell/settings.h"
#include "game/hud/hp_bar.h"
#include "game/hud/hud_state.h"
#include "game/hud/status_panel_layout.h"
#include "game/world/debug/replay_recorder.h"
#include "game/world/entities/held_item.h"
#include "game/world/looks/pattern_registry.h"

namespace {

constexpr uint64_t kPlainBox = GraphCtrl::family_PlainBox;
constexpr StringCode kStatusBackdrop = StrCode("status-backdrop");

constexpr int kBasePriority = 3;
constexpr int kBackdropPriority = 7;
constexpr int kPauseLayerPriority = 20;
constexpr int kFadePriority = 30;
// The base turns black once the HUD level passes this.
constexpr double kBlackBaseLevel = 0.9;
// A background level at or below this restarts the backgrounds' scrolling.
constexpr double kBackgroundRestartLevel = 0.00001;
// The expansion counters' ends.
constexpr int kSpiralEnd = 121;
constexpr int kExpansionFadeEnd = 33;
constexpr int kNormalFieldBound = 2;
// The pause flash: held at this count, fully risen at kPauseFlashRise.
constexpr int kPauseFlashHold = 10;
constexpr double kPauseFlashRise = 8.0;

// The shake of this frame, from one angle and the amplitude.
void shakeOffset(double amplitude, int* dx, int* dy) {
    // The degree angle is turned into radians, and the casts truncate toward zero, so an amplitude
    // below 1 gives no shake.
    const double angle = RNG_dxlib::GetInstance().FloatRange(0.0f, 360.0f) * std::numbers::pi / 180.0;
    *dx = static_cast<int>(std::cos(angle) * amplitude);
    *dy = static_cast<int>(std::sin(angle) * amplitude);
}

void stepExpansionCounters(GameControl& g) {
    HudState& hud = hudState();
    // While the left extent differs from 2, the spiral counter rises 1 per frame up to 121;
    // otherwise it falls 2 per frame, so it winds back in about half the time. The fade counter
    // moves 1 per frame within 0 to 33.
    if (g.fieldExtentLeft != kNormalFieldBound) {
        hud.expansionSpiralCounter = std::min(hud.expansionSpiralCounter + 1, kSpiralEnd);
        hud.expansionFadeCounter = std::min(hud.expansionFadeCounter + 1, kExpansionFadeEnd);
    } else {
        hud.expansionSpiralCounter = std::max(hud.expansionSpiralCounter - 2, 0);
        hud.expansionFadeCounter = std::max(hud.expansionFadeCounter - 1, 0);
    }
}

// The playback position minus the position of the nearest of the five beats
// around the current one (the lower on ties).
int64_t sinceNearestBeat(const GameControl& g) {
    const int n = g.beatClock.beat;
    int64_t best = 0;
    int64_t bestDistance = -1;
    for (int i = n - 2; i <= n + 2; ++i) {
        const int64_t position = g.beatClock.beatPosition(i);
        const int64_t distance = std::llabs(position - g.playbackPosition);
        // The strict < keeps the earlier beat on ties. For beats at 1000 and 1200 and a position
        // of 1100, the beat at 1000 wins and the function returns 100.
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = position;
        }
    }
    return g.playbackPosition - best;
}

// This stays null until setStageBackgroundDrawer is called, and while it is null no background is
// queued.
StageBackgroundDrawer stageBackgroundDrawer = nullptr;

// The base, the background, the status backdrop and this frame's beat.
void drawBaseAndBackground(GameControl& g, DrawField* field, FieldFrame* frame) {
    HudState& hs = hudState();
    const double hud = hs.displayLevel[3];
    const int baseColour = hud < kBlackBaseLevel ? kWhite : kBlack;
    field->queueSprite({.family = kPlainBox, .priority = kBasePriority, .scaleX = 640.0, .scaleY = 360.0,
                        .color = baseColour});
    // u reaches 1 once the HUD level is 0.5, so the backdrop rises from y 460 at level 0 to y 360.
    const double u = EaseOutQuad(Clamp01(2.0 * hud));
    const int backdropTop = static_cast<int>(460.0 - 100.0 * u);
    // The same lift the backgrounds compute for themselves, rounded alike.
    const int backgroundOffset = backgroundYOffset(hud);
    stepExpansionCounters(g);
    // The flag is only set here and is never cleared in this pass.
    if (hs.displayLevel[1] <= kBackgroundRestartLevel) hs.backgroundResetFlag = 1;
    if (stageBackgroundDrawer != nullptr) {
        // Advancing is passed only when unpaused, so the backgrounds hold still during a pause.
        // The drawer's result is ignored.
        stageBackgroundDrawer(field, g.scenario, g.stage, g.training != 0, backgroundOffset, hs.displayLevel[1],
                              g.paused == 0);
    }
    field->queueSprite({.family = kStatusBackdrop, .id = GraphCtrl::id_CurrentLanguage,
                        .priority = kBackdropPriority, .y = static_cast<double>(backdropTop)});
    // These fields must be filled before the primitive and beat-marker steps read them.
    frame->sinceBeat = sinceNearestBeat(g);
    const bool charm = g.liveWorld->player.heldItem.code == kCharmItemCode;
    frame->window = judgementWindowFactors(Applied().waitMode, charm);
}

void drawStatusPanel(GameControl& g, DrawField* field) {
    // The divisor matches kExpansionFadeEnd, so the scale falls from 1 to 0.7. At counter 16.5, t
    // is 0.5 and the scale is 0.925.
    const double t = Clamp01(hudState().expansionFadeCounter / 33.0);
    const double scale = 1.0 - 0.3 * t * t;
    switch (g.characterType) {
        case kCharacterFirst: drawStatusUIStandard(g, field, g.beatClock.beat, scale); break;
        case kCharacterFlower: drawStatusUIFlower(g, field, g.beatClock.beat, scale); break;
        case kCharacterIce: drawStatusUIIce(g, field, g.beatClock.beat, scale); break;
        default: break;  // no panel for an unknown character
    }
}

void drawLook(Entity& e, DrawField* field) {
    PatternRegistry::GetInstance().callAnimation(&e, field, e.animationKey);
}

bool drawnPlainly(const Entity& e) { return e.isLive() && !(e.flags & kEntityFrozen); }

// The player, then the projectiles (a consumed one blinks two frames on, two
// off, unless it is marked to stay), enemies, particles and items.
void drawEntities(World& world, DrawField* field, int frame) {
    // The player is checked only for the frozen flag. The other lists also need isLive.
    if (!(world.player.flags & kEntityFrozen)) drawLook(world.player, field);
    // Frames 0 and 1 of every 4 are on and frames 2 and 3 are off.
    const bool blinkOn = frame % 4 == 0 || frame % 4 == 1;
    for (Entity& e : world.projectiles) {
        if (!drawnPlainly(e)) continue;
        if (!(e.flags & kEntityConsumed) || (e.flags & kEntityKnockedOut) || blinkOn) drawLook(e, field);
    }
    for (Entity& e : world.enemies)
        if (drawnPlainly(e)) drawLook(e, field);
    for (Entity& e : world.particles)
        if (drawnPlainly(e)) drawLook(e, field);
    for (Entity& e : world.items)
        if (drawnPlainly(e)) drawLook(e, field);
}

// The black fade over everything and, while paused, the white pause layer
// rising over its first frames.
void drawFadeAndPauseLayers(GameControl& g, DrawField* field) {
    HudState& hud = hudState();
    field->queueSprite({.family = kPlainBox, .priority = kFadePriority, .x = 640.0, .y = 360.0,
                        .scaleX = 1280.0, .scaleY = 720.0, .originX = 0.5, .originY = 0.5,
                        .blendParam = static_cast<int>(255.0 * hud.displayLevel[2]), .color = kBlack});
    if (!g.paused) {
        // Resetting on unpause makes the next pause start its rise again from the first frame.
        hud.pauseFlashCounter = 0;
        return;
    }
    ++hud.pauseFlashCounter;
    // At counter 1 the blend is 75, and from counter 8 up it is 180.
    const int param = static_cast<int>(120.0 * Clamp01(hud.pauseFlashCounter / kPauseFlashRise) + 60.0);
    field->queueSprite({.family = kPlainBox, .priority = kPauseLayerPriority, .x = 640.0, .y = 360.0,
                        .scaleX = 1280.0, .scaleY = 720.0, .originX = 0.5, .originY = 0.5,
                        .blendParam = param});
    // The cap keeps the counter from growing without bound during a long pause, and it stays above
    // the rise.
    hud.pauseFlashCounter = std::min(hud.pauseFlashCounter, kPauseFlashHold);
}

}  // namespace

void drawFieldPass(GameControl& g, DrawField* field) {
    readHpBarDrawingMode();
    FieldFrame frame{};
    // The shake is drawn even when paused, but it is applied only when unpaused.
    shakeOffset(g.screenShake, &frame.dx, &frame.dy);
    const double keptOriginX = g.fieldOriginX;
    const double keptOriginY = g.fieldOriginY;
    if (!g.paused) {
        // The HUD steps below read this shifted origin. It is restored before the entities, which
        // get the shake through the field offset instead.
        g.fieldOriginX += frame.dx;
        g.fieldOriginY += frame.dy;
    }
    field->setOffset(0.0, 0.0);
    { ProfilerScope section("BG Gradation"); }
    {
        ProfilerScope section("Beat Calculation");
        drawBaseAndBackground(g, field, &frame);
    }
    {
        ProfilerScope section("Primitive Rendering");
        drawFieldPrimitives(g, frame);
        drawBeatMarkers(g, frame);
    }
    ReplayRecorder::GetInstance().drawDebugInfo(field);
    {
        ProfilerScope section("Status UI");
        drawStatusPanel(g, field);
        {
            ProfilerScope bars("4 - Prog.bar Primitive");
            drawBossBar(g, field);
            drawProgressBar(g, field);
        }
        ProfilerScope chainSection("5 - Chain Nums");
        drawChainCounter(g, field);
    }
    g.fieldOriginX = keptOriginX;
    g.fieldOriginY = keptOriginY;
    if (!g.paused) {
        ProfilerScope section("Character Sprite Placement");
        field->setOffset(frame.dx, frame.dy);
        drawEntities(*g.liveWorld, field, g.ingameFrame);
    }
    // Shrinking and subtracting together brings any shake to 0 in a finite number of frames; 10
    // becomes 8.75.
    if (!g.paused) g.screenShake = std::max(0.0, g.screenShake * 0.95 - 0.75);
    drawFadeAndPauseLayers(g, field);
}

int32_t backgroundYOffset(double backgroundLevel) {
    const double t = std::clamp(2.0 * backgroundLevel, 0.0, 1.0);
    // Truncation gives -100 at level 0, -25 at 0.25 (where t is 0.5), and 0 from 0.5 up.
    return static_cast<int32_t>(100.0 * t * (2.0 - t) - 100.0);
}

void setStageBackgroundDrawer(StageBackgroundDrawer drawer) { stageBackgroundDrawer = drawer; }
