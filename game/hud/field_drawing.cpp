#include "game/hud/field_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/profiler.h"
#include "engine/core/random_generators.h"
#include "game/hud/hp_bar.h"
#include "game/hud/status_panel_standard.h"
#include "game/stages/stage_backgrounds.h"
#include "game/world/debug/replay_recorder.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/pattern_registry.h"

namespace {

void drawEntity(Entity& e, DrawField* field, int frame) {
    if (!e.isLive() || (e.flags & kEntityFrozen)) return;
    // A bullet that hit blinks until it is freed.
    const bool consumed = (e.flags & kEntityConsumed) && !(e.flags & kEntityKnockedOut);
    if (consumed && frame % 4 != 0 && frame % 4 != 1) return;
    PatternRegistry::GetInstance().callAnimation(&e, field, e.animationKey);
}

void drawEntities(World& world, DrawField* field, int frame) {
    drawEntity(world.player, field, frame);
    for (Entity& e : world.projectiles) drawEntity(e, field, frame);
    for (Entity& e : world.enemies) drawEntity(e, field, frame);
    for (Entity& e : world.particles) drawEntity(e, field, frame);
    for (Entity& e : world.items) drawEntity(e, field, frame);
}

}  // namespace

// Stand-in: the stage background, the entities, the screen shake, the first character's status panel and the
// replay overlay only; still lacks the grid and the other characters' panels, so while paused it keeps the
// entities drawn, frozen, in their place.
void GameControl::draw(DrawField* field, int) {
    readHpBarDrawingMode();
    {
        ProfilerScope section("Background");
        // An invisible background starts over when it shows again.
        if (displayLevel[1] <= 0.00001) backgroundResetFlag = 1;
        drawStageBackground(field, scenario, stage, training != 0, backgroundYOffset(displayLevel[3]),
                            displayLevel[1], paused == 0);
    }
    const double angle = RNG_dxlib::GetInstance().DoubleRange(0.0, 360.0) * std::numbers::pi / 180.0;
    const double savedX = fieldOriginX;
    const double savedY = fieldOriginY;
    fieldOriginX += static_cast<int>(std::cos(angle) * screenShake);
    fieldOriginY += static_cast<int>(std::sin(angle) * screenShake);
    fieldOriginX = savedX;
    fieldOriginY = savedY;

    {
        ProfilerScope section("Status UI");
        if (characterType == kCharacterFirst) drawStatusUIStandard(field, beatClock.beat, 1.0);
    }
    {
        ProfilerScope section("Character Sprite Placement");
        if (paused) {
            // The field stays on screen behind the pause menu, frozen: the
            // looks step their own counters, free finished entities and start
            // sparks, so the world they drew from is put back as it stood.
            keptWorld = *liveWorld;
            drawEntities(*liveWorld, field, ingameFrame);
            liveWorld = *keptWorld;
        } else {
            drawEntities(*liveWorld, field, ingameFrame);
        }
    }
    ReplayRecorder::GetInstance().drawDebugInfo(field);
    if (!paused) screenShake = std::max(0.0, screenShake * 0.95 - 0.75);
}
