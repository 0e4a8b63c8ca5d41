/*
 * Extends WorldFixture with the pattern registry, the field origin and 64-pixel cells. Primitive
 * is bound to field_ with one priority entry. Frame clears the field's jobs, sets the frame count,
 * runs the entity's animation pattern and returns the jobs it queued. Of filters those jobs by
 * family.
 */
#include "tests/support/looks_fixture.h"

#include "engine/media/primitive.h"
#include "game/player/common_patterns.h"
#include "game/world/looks/pattern_registry.h"

void LooksFixture::SetUp() {
    WorldFixture::SetUp();
    registerCommonPatterns();
    game().fieldOriginX = kOriginX;
    game().fieldOriginY = kOriginY;
    game().cellSize = 64;
    // Shapes and bars go to this field from priority 10, as the main loop
    // binds its field.
    Primitive& shapes = Primitive::GetInstance();
    shapes.boundField = &field_;
    shapes.priorityIndex = 0;
    shapes.priorityBuffer[0] = kShapePriority;
}

int32_t LooksFixture::Draw(Entity* e) {
    return PatternRegistry::GetInstance().callAnimation(e, &field_, e->animationKey);
}

std::vector<CapturedJob> LooksFixture::Frame(Entity* e, int frame) {
    // Clearing first keeps the returned jobs to this one draw.
    ClearJobs(field_);
    game().framesSinceTurn = frame;
    Draw(e);
    return Jobs();
}

std::vector<CapturedJob> LooksFixture::Of(const std::vector<CapturedJob>& jobs, uint64_t family) {
    std::vector<CapturedJob> out;
    for (const CapturedJob& j : jobs) {
        if (j.family == family) out.push_back(j);
    }
    return out;
}
