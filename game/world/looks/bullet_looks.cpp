/*
 * Draws bullets, sparks and floor items each frame by queueing sprites on a DrawField, reading
 * positions from the entity and its animation work arrays. The straight and piercing looks share
 * the glow, thaw and deflection helpers. refractedBulletTrail hands a deflected weak bullet to
 * ap_weakbullet_refracted, which flies it off in field-relative pixels, and spawns two
 * ap_smol_star_particle sparks. Timing comes from GameControl's frames since the turn began, and
 * jitter from the global generator. Item labels are looked up by item code in a fixed table.
 */
#include "game/world/looks/bullet_looks.h"

#include <cmath>

#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/look_helpers.h"

namespace {

// The entity flag bit that turns on the halo drawn by drawGlow.
constexpr uint64_t kGlowFlag = 0x10000;
// 180 / pi, which converts atan2 results to sprite angles in degrees.
constexpr double kDegreesPerRadian = 57.295779578;

constexpr StringCode kWeakMove = StrCode("mp_xy_movement_weak");
constexpr StringCode kRefractedMove = StrCode("mp_weakbullet_refracted");
constexpr StringCode kThawingMove = StrCode("mp_thawing_bullet");
// The movement int of a thawing bullet that counts the turns left before it thaws.
constexpr int kTurnsBeforeThawWork = 7;
constexpr StringCode kFrozenMove1 = StrCode("mp_frozen_projectile_1");
constexpr StringCode kFrozenMove2 = StrCode("mp_frozen_projectile_2");

RNG_dxlib& rng() { return RNG_dxlib::GetInstance(); }
int framesSinceTurn() { return GameControl::GetInstance().framesSinceTurn; }

// The first-frame defaults of the straight look.
void initialiseBulletLook(Entity* e) {
    int32_t* ai = e->animWork;
    double* ar = e->animWorkReal;
    // Animation int 10 marks the look as set up, so these defaults apply once, and the angle in
    // real 10 starts at 0.
    if (ai[10] != 0) return;
    ai[10] = 1;
    ar[10] = 0.0;
    // Only unset values are filled: a priority of 0 or less becomes 10, and scales under 0.01
    // become 2.0 overall and 1.0 per axis. A size written earlier by an initializer is therefore
    // kept.
    if (ai[11] <= 0) ai[11] = 10;
    if (ar[11] < 0.01) ar[11] = 2.0;
    if (ar[12] < 0.01) ar[12] = 1.0;
    if (ar[13] < 0.01) ar[13] = 1.0;
}

// The halo of a bullet with the glow flag; frozen bullets glow ice-blue.
void drawGlow(Entity* e, DrawField* field, int priority, double x, double y) {
    if ((e->flags & kGlowFlag) == 0) return;
    double scale = 0.33;
    int colour = 0x99ffff;
    // Frozen bullets keep a fixed 0.33 scale. Other glowing bullets shrink each turn from 0.375 by
    // 0.055 times EaseOutQuad01 of frames-since-turn over 16.
    if (e->movementKey != kFrozenMove1 && e->movementKey != kFrozenMove2) {
        colour = 0xffbbdd;
        scale = 0.375 - 0.055 * EaseOutQuad01(framesSinceTurn() / 16.0);
    }
    field->queueSprite({.family = kBulletGlowFamily, .priority = priority, .x = x, .y = y, .scaleX = scale,
                        .scaleY = scale, .originX = 0.5, .originY = 0.5, .blendParam = 125, .color = colour});
}

// The scale written here is above 0.01, so initialiseBulletLook keeps it. Swapping the animation
// key makes later frames call the straight look directly.
int32_t initialiseAtSize(Entity* e, DrawField* field, double scale) {
    e->animWorkReal[11] = scale;
    e->animationKey = StrCode("ap_generic_bullet_straight");
    return ap_generic_bullet_straight(e, field);
}

// Pairs an item code with the code of its label text.
struct ItemLabel {
    StringCode item;
    StringCode text;
};

// Row 0 is the fallback for items no other row holds.
constexpr ItemLabel kItemLabels[32] = {
    {0, StrCode("item-label-none")},
    {StrCode("meat"), StrCode("item-label-meat")},
    {StrCode("bomb"), StrCode("item-label-bomb")},
    {StrCode("mallet"), StrCode("item-label-mallet")},
    {StrCode("belt"), StrCode("item-label-belt")},
    {StrCode("belt0"), StrCode("item-label-belt0")},
    {StrCode("belt1"), StrCode("item-label-belt1")},
    {StrCode("belt2"), StrCode("item-label-belt2")},
    {StrCode("belt3"), StrCode("item-label-belt3")},
    {StrCode("glove"), StrCode("item-label-glove")},
    {StrCode("magnet"), StrCode("item-label-magnet")},
    {StrCode("1up"), StrCode("item-label-1up")},
    {StrCode("orsoline"), StrCode("item-label-orsoline")},
    {StrCode("thepact"), StrCode("item-label-thepact")},
    {StrCode("parasol"), StrCode("item-label-parasol")},
    {0x00000652452b7ad7ULL, StrCode("item-label-charm")},
    {StrCode("pudding"), StrCode("item-label-pudding")},
    {0xbf29f011815bf81fULL, StrCode("item-label-17")},
    {0xbf6217e41805222aULL, StrCode("item-label-18")},
    {0xa467f241be20b26dULL, StrCode("item-label-19")},
    {0xa27911ffe7e6e717ULL, StrCode("item-label-20")},
    {0x5e2d22ecfa7037e1ULL, StrCode("item-label-21")},
    {0x1852342095b4d786ULL, StrCode("item-label-22")},
    {0x03daed8f6d97df47ULL, StrCode("item-label-23")},
    {0x46b26057e6a4e904ULL, StrCode("item-label-24")},
    {0x38021461d476daf7ULL, StrCode("item-label-25")},
    {0xe450ecc18a8aac34ULL, StrCode("item-label-charge-type-1")},
    {0x89b46206c002865eULL, StrCode("item-label-charge-type-2")},
    {0xed44bf95f610a802ULL, StrCode("item-label-charge-type-3")},
    {0xe450ec95b68c1c29ULL, StrCode("item-label-charge-toggle-1")},
    {0x89b461d9f00df9c3ULL, StrCode("item-label-charge-toggle-2")},
    {0xed44bfc3f9619d9fULL, StrCode("item-label-charge-toggle-3")},
};

// The small items' offsets by their index on the cell; others jitter.
constexpr ScreenPoint kSmallItemOffsets[7] = {{0, 0},       {-7.5, 7.5},  {4.5, 15},   {-12, -9},
                                              {19.5, 0},    {-10.5, 24},  {10.5, -27}};

}  // namespace

StringCode itemLabelText(StringCode itemCode) {
    // A linear scan over all 32 rows. Row 0's item code is 0, so a code of 0 also resolves to row
    // 0.
    for (const ItemLabel& row : kItemLabels)
        if (row.item == itemCode) return row.text;
    return kItemLabels[0].text;
}

int32_t ap_generic_character(Entity* e, DrawField* field) {
    ScreenPoint p = glidePosition(*e);
    uint64_t id = 0;
    if (e->isDying()) {
        // While dying, animation int 0 counts frames. x moves 8 px per frame and y adds (c - 10)^2
        // - 100: the body rises to -100 at frame 10, is back at 0 at frame 20, and is at +300 by
        // frame 30.
        const int c = ++e->animWork[0];
        id = 2;
        p.x += 8.0 * c;
        p.y += static_cast<double>(c - 10) * (c - 10) - 100.0;
    }
    field->queueSprite(
        {.family = e->kind, .id = id, .priority = 11, .x = p.x, .y = p.y, .originX = 0.5, .originY = 0.5});
    // Freed only after queueing, so the sprite is still drawn this frame.
    if (e->isDying() && p.y > 800.0) freeEntity(e);
    return 0;
}

int32_t ap_generic_bullet_straight(Entity* e, DrawField* field) {
    initialiseBulletLook(e);
    const int32_t* ai = e->animWork;
    double* ar = e->animWorkReal;
    // The angle only changes when the bullet moved, so a still bullet keeps its last heading. It
    // is the motion direction plus 180 degrees: a move to the right gives 180, a move to the left
    // gives 360.
    if (e->x != e->prevX || e->y != e->prevY)
        ar[10] = std::atan2(e->y - e->prevY, e->x - e->prevX) * kDegreesPerRadian + 180.0;

    ScreenPoint p = glidePosition(*e);
    double a = 1.0;
    double s = 1.0;
    if (e->movementKey == kRefractedMove || e->movementKey == kWeakMove) {
        // A weak bullet dims and shrinks within each turn.
        const int f = framesSinceTurn();
        // Alpha falls linearly to 0.75 at frame 12; for example, frame 6 gives 0.875.
        a = 1.0 - 0.25 * Clamp01(f / 12.0);
        s = 1.0 - 0.15 * EaseOutQuad01(f / 10.0);
    }
    // The thaw look may lower the alpha and shift the position before the draw; the blend
    // parameter is 255 times the final alpha.
    thawingBulletLook(e, a, p.x, p.y);
    field->queueSprite({.family = e->kind, .id = e->spriteId, .priority = ai[11], .x = p.x, .y = p.y,
                        .scaleX = ar[11] * ar[12] * s, .scaleY = ar[11] * ar[13] * s, .angle = ar[10],
                        .originX = 0.5, .originY = 0.5, .blendParam = static_cast<int>(255.0 * a)});
    // The glow sits one priority step above the bullet. The trail check runs after the draw, so
    // the frame a bullet turns into a deflection still shows it straight.
    drawGlow(e, field, ai[11] + 1, p.x, p.y);
    refractedBulletTrail(e, p.x, p.y);
    return 0;
}

// Each initializer fixes one size; the digits in the name are the scale in hundredths.
int32_t ap_generic_bullet_straight_initializer_bsize100(Entity* e, DrawField* f) { return initialiseAtSize(e, f, 1.0); }
int32_t ap_generic_bullet_straight_initializer_bsize125(Entity* e, DrawField* f) { return initialiseAtSize(e, f, 1.25); }
int32_t ap_generic_bullet_straight_initializer_bsize133(Entity* e, DrawField* f) { return initialiseAtSize(e, f, 1.33); }
int32_t ap_generic_bullet_straight_initializer_bsize150(Entity* e, DrawField* f) { return initialiseAtSize(e, f, 1.5); }
int32_t ap_generic_bullet_straight_initializer_bsize166(Entity* e, DrawField* f) { return initialiseAtSize(e, f, 1.66); }
int32_t ap_generic_bullet_straight_initializer_bsize175(Entity* e, DrawField* f) { return initialiseAtSize(e, f, 1.75); }
int32_t ap_generic_bullet_straight_initializer_bsize200(Entity* e, DrawField* f) { return initialiseAtSize(e, f, 2.0); }

int32_t ap_generic_bullet_piercing(Entity* e, DrawField* field) {
    constexpr int kPriority = 10;
    constexpr double kScale = 2.0;
    // Drawn at its cell's screen position, with no gliding. A move in x within the first 20 frames
    // of a turn adds afterimages.
    const ScreenPoint now = cellScreenPosition(e->x, e->y);
    const int f = framesSinceTurn();
    if (e->x != e->prevX && f <= 20) {
        // Afterimages back to the previous cell, bright to frame 3, gone at 20.
        const double from = cellScreenPosition(e->prevX, e->prevY).x;
        // The blend parameter stays 192 up to frame 3, then falls linearly to 0 at frame 20; frame
        // 12 gives 90.
        const int param = static_cast<int>(192.0 - 192.0 * Clamp01((f - 3) / 17.0));
        // Images are placed every 12 px from the current cell toward the previous one, plus one
        // exactly at the previous cell. A 30 px gap gives offsets 0, 12, 24 and then 30.
        const double step = from > now.x ? 12.0 : -12.0;
        for (double x = now.x; step > 0 ? x < from : x > from; x += step)
            field->queueSprite({.family = e->kind, .id = e->spriteId, .priority = kPriority, .x = x,
                                .y = now.y, .scaleX = kScale, .scaleY = kScale, .originX = 0.5,
                                .originY = 0.5, .blendMode = kBlendAdd, .blendParam = param});
        field->queueSprite({.family = e->kind, .id = e->spriteId, .priority = kPriority, .x = from,
                            .y = now.y, .scaleX = kScale, .scaleY = kScale, .originX = 0.5, .originY = 0.5,
                            .blendMode = kBlendAdd, .blendParam = param});
    }
    double a = 1.0;
    double x = now.x;
    double y = now.y;
    thawingBulletLook(e, a, x, y);
    field->queueSprite({.family = e->kind, .id = e->spriteId, .priority = kPriority, .x = x, .y = y,
                        .scaleX = kScale, .scaleY = kScale, .originX = 0.5, .originY = 0.5,
                        .blendParam = static_cast<int>(255.0 * a)});
    drawGlow(e, field, 11, x, y);
    refractedBulletTrail(e, x, y);
    return 0;
}

int32_t ap_weakbullet_refracted(Entity* e, DrawField* field) {
    initialiseBulletLook(e);
    double* ar = e->animWorkReal;
    // Reals 1 and 2 are the offset from the field origin and real 3 is the angle. Each frame x
    // moves by real 5, y by real 6 (which grows by 0.75 per frame), and the angle by real 7.
    ar[4] += 1.0;
    ar[6] += 0.75;
    ar[1] += ar[5];
    ar[2] += ar[6];
    ar[3] += ar[7];
    // The scale shrinks 2% per frame: starting from 1.0, it drops under 0.004 after 274 frames.
    ar[11] *= 0.98;
    // Shrunk away: the movement handler frees it at its next turn.
    if (ar[11] < 0.004) e->moveWork[0] = -1;
    const GameControl& game = GameControl::GetInstance();
    // Drawn relative to the field origin, so the piece follows origin moves.
    double x = game.fieldOriginX + ar[1];
    double y = game.fieldOriginY + ar[2];
    double a = 1.0;
    thawingBulletLook(e, a, x, y);
    field->queueSprite({.family = e->kind, .id = e->spriteId, .priority = e->animWork[11], .x = x, .y = y,
                        .scaleX = ar[11] * ar[12], .scaleY = ar[11] * ar[13], .angle = ar[3], .originX = 0.5,
                        .originY = 0.5, .blendParam = static_cast<int>(255.0 * a)});
    drawGlow(e, field, e->animWork[11] + 1, x, y);
    return 0;
}

int32_t ap_smol_star_particle(Entity* e, DrawField* field) {
    int32_t* ai = e->animWork;
    double* ar = e->animWorkReal;
    const double dir = radians(ar[6]);
    // On the first frame, int 10 takes a sprite id from Range(6, 7). That id is never 0, so the
    // set-up runs once. The frame also picks speed, spin, scale and a linger count, and jumps 3 to
    // 7 speed lengths along real 6's direction.
    if (ai[10] == 0) {
        ai[10] = rng().Range(6, 7);
        ar[5] = rng().FloatRange(4.0f, 5.5f);
        ar[7] = rng().FloatRange(-12.5f, 12.5f);
        ar[8] = rng().FloatRange(0.35f, 0.5f);
        ar[9] = rng().FloatRange(0.0f, 25.0f);
        // A first jump away from the bullet.
        ar[1] += std::cos(dir) * ar[5] * rng().FloatRange(3.0f, 7.0f);
        ar[2] += std::sin(dir) * ar[5] * rng().FloatRange(3.0f, 7.0f);
    }
    // Speed decays 10% per frame and spin 5%. From speed 5, speed is under 1 after 16 frames; then
    // the linger count runs down, and after that the scale drops 60% per frame.
    ar[5] *= 0.9;
    ar[7] *= 0.95;
    ar[1] += std::cos(dir) * ar[5];
    ar[2] += std::sin(dir) * ar[5];
    ar[3] += ar[7];
    if (ar[5] < 1.0) {
        ar[9] -= 1.0;
        if (ar[9] < 0.0) ar[8] *= 0.4;
    }
    // A 0.5 scale falls under 0.005 after 6 such frames. The spark then ends: its scale is drawn
    // as 0, it is freed after the draw, and -1 is returned.
    if (ar[8] < 0.005) {
        ar[8] = 0.0;
        e->moveWork[0] = -1;
    }
    const GameControl& game = GameControl::GetInstance();
    field->queueSprite({.family = kStarSparkFamily, .id = static_cast<uint64_t>(ai[10]), .priority = 11,
                        .x = game.fieldOriginX + ar[1], .y = game.fieldOriginY + ar[2], .scaleX = ar[8],
                        .scaleY = ar[8], .angle = ar[3], .originX = 0.5, .originY = 0.5});
    const int32_t result = e->moveWork[0];
    if (result == -1) freeEntity(e);
    return result;
}

int32_t ap_smallitem(Entity* e, DrawField* field) {
    ScreenPoint p = glidePosition(*e);
    const int index = e->animWork[0];
    // Indices 0 to 6 take fixed offsets. Any other index gets a new random offset each frame, up
    // to 24 px either way.
    if (index >= 0 && index < 7) {
        p.x += kSmallItemOffsets[index].x;
        p.y += kSmallItemOffsets[index].y;
    } else {
        p.x += rng().Float01() * 48.0 - 24.0;
        p.y += rng().Float01() * 48.0 - 24.0;
    }
    field->queueSprite({.family = e->kind, .id = e->spriteId, .priority = 11, .x = p.x, .y = p.y,
                        .originX = 0.5, .originY = 0.5});
    return 0;
}

int32_t ap_generic_item(Entity* e, DrawField* field) {
    const ScreenPoint p = glidePosition(*e);
    field->queueSprite({.family = e->kind, .id = e->spriteId, .priority = 11, .x = p.x, .y = p.y,
                        .originX = 0.5, .originY = 0.5});
    // Only sprite ids above 100 get a label. The sprite id is looked up as an item code, so an id
    // missing from the table shows row 0's text.
    if (e->spriteId > 100) {
        FontControl& fonts = FontControl::GetInstance();
        fonts.beginQueuedText();
        drawSmallSystemText(field, 12, itemLabelText(e->spriteId), p.x, p.y - 32.0, kWhite, 255);
        fonts.endQueuedText();
    }
    return 0;
}

void thawingBulletLook(Entity* e, double& a, double& x, double& y) {
    if (e->movementKey != kThawingMove) return;
    // Movement int 7 counts turns before the thaw. At 0, alpha flickers between 0.9 and 0.6
    // (bright two frames in six) with a 4 px shake. At 1, alpha is 0.6 with a 1 px shake. Any
    // other value gives a steady 0.5.
    switch (e->moveWork[kTurnsBeforeThawWork]) {
        case 0:
            // About to thaw: flickers and shakes.
            a *= framesSinceTurn() % 6 < 2 ? 0.9 : 0.6;
            x += rng().FloatRange(-4.0f, 4.0f);
            y += rng().FloatRange(-4.0f, 4.0f);
            break;
        case 1:
            // A turn before: faint, and trembling.
            a *= 0.6;
            x += rng().FloatRange(-1.0f, 1.0f);
            y += rng().FloatRange(-1.0f, 1.0f);
            break;
        default: a *= 0.5; break;
    }
}

bool refractedBulletTrail(Entity* e, double x, double y) {
    const int32_t* m = e->moveWork;
    // Due once the bullet is two frames into its turn, or once movement int 3 shows at least one
    // turn spent deflected, since mp_weakbullet_refracted counts those turns.
    if (e->movementKey != kRefractedMove || !(framesSinceTurn() >= 2 || m[3] >= 1)) return false;
    const GameControl& game = GameControl::GetInstance();
    double* ar = e->animWorkReal;
    e->animationKey = StrCode("ap_weakbullet_refracted");
    // The drawn position is kept relative to the field origin, so the flying look starts exactly
    // where the straight one drew the bullet.
    ar[1] = x - game.fieldOriginX;
    ar[2] = y - game.fieldOriginY;
    ar[4] = 0.0;
    ar[5] = rng().FloatRange(-8.0f, -2.0f);
    ar[6] = rng().FloatRange(-12.0f, -2.5f);
    ar[7] = rng().FloatRange(-7.0f, 7.0f);
    // It flies off away from the side it came from.
    if (m[1] > 0 || (m[1] == 0 && rng().Below(2) == 0)) ar[5] = -ar[5];

    // Movement ints 1 and 2 hold the cell the bullet came from, so back is the angle toward it,
    // and a zero vector gives 0. For example, a bullet that came from one cell to the right gives
    // 0 degrees.
    const double dx = m[1] - e->x;
    const double dy = m[2] - e->y;
    const double back = std::fabs(dx) < 1e-5 && std::fabs(dy) < 1e-5 ? 0.0 : std::atan2(dy, dx) * kDegreesPerRadian;
    for (int i = 0; i < 2; ++i) {
        // Each spark starts on the bullet's cell and at its field offset, aimed within 60 degrees
        // of back.
        Entity* spark = createParticle(StrCode("ap_smol_star_particle"));
        spark->x = spark->prevX = e->x;
        spark->y = spark->prevY = e->y;
        spark->animWorkReal[1] = ar[1];
        spark->animWorkReal[2] = ar[2];
        spark->animWorkReal[6] = back + rng().FloatRange(-60.0f, 60.0f);
    }
    return true;
}
