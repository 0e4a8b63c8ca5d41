#include "game/bosses/frozen_floor_particle.h"

#include <algorithm>

#include "engine/core/random_generators.h"
#include "engine/core/string_code.h"
#include "engine/media/draw_field.h"
#include "game/world/entities/entity.h"
#include "game/world/looks/look_helpers.h"

namespace {

constexpr StringCode kFrostFamily = StrCode("frozen-floor");
constexpr int kFloorPriority = 10;
constexpr int kLifeFrames = 30;
constexpr double kScatter = 20.0;  // pixels from the cell's centre, at most
constexpr int kBlendAlpha = 17;
constexpr int kWhite = 0xFFFFFF;

}  // namespace

// Stand-in: a plain fading splinter; still lacks the scenario-2 stage-1 boss's own frost look.
int32_t ap_frozen_floor_particle(Entity* e, DrawField* field) {
    double* ar = e->animWorkReal;
    const int frame = ++e->animWork[0];
    if (frame > kLifeFrames) {
        freeEntity(e);
        return 0;
    }
    if (frame == 1) {
        // Where the splinter lies is only a look: the global generator.
        RNG_dxlib& rng = RNG_dxlib::GetInstance();
        ar[0] = rng.DoubleRange(-kScatter, kScatter);
        ar[1] = rng.DoubleRange(-kScatter, kScatter);
        ar[2] = rng.DoubleRange(0.0, 360.0);
    }
    const ScreenPoint cell = cellScreenPosition(e->x, e->y);
    const double t = static_cast<double>(frame) / kLifeFrames;
    const int alpha = std::clamp(static_cast<int>(255.0 * (1.0 - easeInUnit(t))), 0, 255);
    field->queueSprite(kFrostFamily, 0, kFloorPriority, cell.x + ar[0], cell.y + ar[1], 1.0, 1.0,
                       radians(ar[2]), false, false, 0.5, 0.5, kBlendAlpha, alpha, kWhite);
    return 0;
}
