#include "tests/support/looks_fixture.h"

#include "game/world/looks/common_patterns.h"
#include "game/world/looks/pattern_registry.h"

void LooksFixture::SetUp() {
    WorldFixture::SetUp();
    registerCommonPatterns();
    game().fieldOriginX = kOriginX;
    game().fieldOriginY = kOriginY;
    game().cellSize = 64;
}

int32_t LooksFixture::Draw(Entity* e) {
    return PatternRegistry::GetInstance().callAnimation(e, &field_, e->animationKey);
}
