/*
 * Draws the player's defeat one frame per call and returns the state the caller waits on.
 * drawPlayerDefeat advances or sets a frame counter kept in the player's animWork, eases the
 * sprite from the previous cell to the current one, and fills a DefeatFrame. Variants 1 to 9 play
 * a scene: an 80-frame intro, then a rising or a burst part. Any other variant plays the thrown-up
 * knockout. queueFrame turns the frame into a black body shadow, the body and up to four layers.
 * drawKnockedOutCharacter picks between the screen installed by setKnockoutScreen and the
 * practice-mode knockout.
 */
#include "game/player/player_defeat.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/easing.h"
#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/base/string_code.h"
#include "engine/media/draw_field.h"
#include "engine/media/sound_control.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"

namespace {

constexpr int kDefeatPriority = 31;
constexpr int kCounterSlot = 19;    // animWork / animWorkReal slot of the frame counter and the spin
constexpr double kSpinPerFrame = 31.1;
// The knockout comes to rest here: the final sound plays and the status turns to kDefeatLyingStill
// for this one frame.
constexpr int kLyingStillFrame = 100;
constexpr int kSceneIntroFrames = 80;
constexpr uint64_t kNoSprite = ~0ull;  // a layer family of "the character's own"; with the id: an empty layer

constexpr StringCode kLandingSound = StrCode("player-landing");
constexpr StringCode kRiseSound = StrCode("player-rise");
constexpr StringCode kStepSound = StrCode("player-step");
constexpr StringCode kBurstSound = StrCode("player-burst");
constexpr StringCode kHealSound = StrCode("heal");
constexpr StringCode kEffectSheetA = StrCode("defeatEffectA");
constexpr StringCode kEffectSheetB = StrCode("defeatEffectB");

// Variant 0 of one character: its two poses, the upper sprite once lying,
// and the sound it makes when it comes to rest.
struct KnockoutLook {
    const char* family;
    int sheet;
    int poseA;
    int poseB;
    int overrideFrame;  // 0: none
    const char* finalSound;
    double finalRate;
};

constexpr KnockoutLook kKnockoutLooks[] = {
    // family    sheet  A   B   over  final sound             rate
    {"velna",    320,   29, 70, 0,    "player-final-velna",   1.3},
    {"bixie",    0,     11, 10, 0,    "player-final-bixie",   1.0},
    {"dorena",   0,     7,  14, 15,   "player-final-dorena",  1.3},
};

// One intro of the game-over scenes for one character.
struct SceneIntro {
    // poses[0] shows through frame 24, poses[1] through 64, poses[2] afterwards.
    int poses[3];
    int blinkId;  // -1: none
    // Layer 1 slides from y0 to y1 over frames 20..35, then from y1 to 0 over 65..79.
    double y0, y1;
    double hop;   // pixels, negative is up
    int sheet;
};

enum IntroKind { kIntroI, kIntroII, kIntroIII, kIntroIV, kIntroV, kIntroCount };

// Used for character type 0; introOf gives every other type kIntrosFlower, though type 2 never
// reaches it.
constexpr SceneIntro kIntrosFirst[kIntroCount] = {
    //  poses           blink  y0    y1    hop   sheet
    {{70, 79, 10},      -1,    -25,  -15,  -15,  320},
    {{210, 209, 209},   -1,    -25,  0,    0,    320},
    {{210, 209, 209},   -1,    -40,  -12,  0,    320},
    {{359, 363, 363},   -1,    -40,  -4,   0,    0},
    {{641, 645, 338},   -1,    0,    0,    0,    0},
};
constexpr SceneIntro kIntrosFlower[kIntroCount] = {
    {{10, 48, 12},      56,    -25,  -15,  -15,  0},
    {{48, 48, 12},      56,    -25,  0,    0,    0},
    {{48, 48, 12},      56,    -25,  0,    0,    0},
    {{8, 8, 12},        56,    -25,  0,    0,    0},
    {{8, 8, 12},        56,    -25,  0,    0,    0},
};

// Intro by variant 1..9.
constexpr IntroKind kIntroOfVariant[10] = {kIntroI, kIntroI,   kIntroI,  kIntroI,  kIntroII,
                                           kIntroIII, kIntroIII, kIntroIV, kIntroV, kIntroV};

// A layer counts as used once either field is set, so setting only id draws it in the frame's own
// family.
struct DefeatLayer {
    uint64_t family = kNoSprite;
    uint64_t id = kNoSprite;
    bool shadow = false;
    double dx = 0.0, dy = 0.0;
    double alpha = 1.0;
    double scale = 1.0;
    bool used() const { return !(family == kNoSprite && id == kNoSprite); }
};

// sheet + pose gives the body sprite id; status stays kDefeatRunning unless the knockout sets it.
struct DefeatFrame {
    uint64_t family = 0;
    int sheet = 0;
    int pose = 0;
    int overrideFrame = 0;
    double x = 0.0, y = 0.0;
    double angle = 0.0;
    DefeatLayer layers[4];
    int32_t status = kDefeatRunning;
};

// 0 up to 1 and back to 0 over 2p frames, starting at `elapsed` 0.
double hopShape(double elapsed, double p) {
    if (elapsed < 0.0) return 0.0;
    if (elapsed < p) return EaseOutQuad01(elapsed / p);
    const double k = std::min((elapsed - p) / p, 1.0);
    return 1.0 - k * k;
}

// A hop of height h: negative offsets are up.
double hop(double h, double elapsed, double p) { return -h * hopShape(elapsed, p); }

void playSound(StringCode key, double volume, double rate) {
    SoundControl::GetInstance().PlaySE(key, volume, rate, -1, 0);
}

// A negative frame steps the stored counter, so repeated calls with -1 count 1, 2, 3…; any other
// frame value overwrites it.
int32_t advanceCounter(Entity& player, int32_t frame) {
    if (frame < 0) return ++player.animWork[kCounterSlot];
    player.animWork[kCounterSlot] = frame;
    return frame;
}

void placeOnCell(DefeatFrame& out, const Entity& player, const GameControl& g, int f) {
    const double cell = g.cellSize;
    // Eases the pixel position from the previous cell to the current one over frames 0..5.
    out.x = EaseOut(f, 0, 5, player.prevX * cell + g.fieldOriginX, player.x * cell + g.fieldOriginX, true, true);
    out.y = EaseOut(f, 0, 5, player.prevY * cell + g.fieldOriginY, player.y * cell + g.fieldOriginY, true, true);
}

// The thrown-up flight, the three bounces, lying still and the final shake.
void knockoutTimeline(DefeatFrame& out, Entity& player, const KnockoutLook& look, int f) {
    // The spin lives in animWorkReal so it builds up across calls: 31.1 per frame over frames
    // 1..32, cleared from 33.
    double& spin = player.animWorkReal[kCounterSlot];
    out.pose = look.poseA;
    if (f >= 1 && f <= 32) {
        // Frames 1..16 rise 128 pixels; frames 17..32 fall back, reaching 0 at 32, when the first
        // landing sound plays.
        out.y += (f <= 16) ? -128.0 * EaseOutQuad01(f / 16.0) : 128.0 * std::pow((f - 16) / 16.0, 2) - 128.0;
        spin += kSpinPerFrame;
    } else if (f >= 33) {
        spin = 0.0;
    }
    // Three bounces of 32, 8 and 4 pixels, each ending where the next begins, with landing sounds
    // at lower rates.
    if (f >= 33 && f <= 48) out.y += hop(32, f - 33, 7.5);
    if (f >= 49 && f <= 56) out.y += hop(8, f - 49, 3.5);
    if (f >= 57 && f <= 60) out.y += hop(4, f - 57, 1.5);
    if (f == 32) playSound(kLandingSound, 1.0, 2.0);
    if (f == 48) playSound(kLandingSound, 1.0, 1.5);
    if (f == 56) playSound(kLandingSound, 1.0, 1.0);
    if (f >= 61) {
        out.pose = look.poseB;
        out.overrideFrame = look.overrideFrame;
    }
    if (f >= kLyingStillFrame) {
        const double t = std::clamp((f - kLyingStillFrame) / 40.0, 0.0, 1.0);
        // A sideways shake over frames 100..140: t runs 0..1, the amplitude falls from 7 pixels to
        // 0 and the sine speeds up as t grows.
        out.x += 7.0 * std::sin(10.0 * std::numbers::pi * (t * t + t)) * (1.0 - t);
    }
    if (f == kLyingStillFrame) playSound(StrCode(look.finalSound), 1.0, look.finalRate);
    out.angle = spin;
}

// kDefeatLyingStill is returned for frame 100 only; later frames give kDefeatLying.
int32_t knockoutStatus(int f) {
    if (f < kLyingStillFrame) return kDefeatRunning;
    return f == kLyingStillFrame ? kDefeatLyingStill : kDefeatLying;
}

// Variants 2, 5 and 8 use sheet A and the others sheet B; rising variants never read it.
uint64_t effectSheetOf(int variant) { return (variant % 3 == 2) ? kEffectSheetA : kEffectSheetB; }

// Variants 1, 4 and 7.
bool isRisingScene(int variant) { return variant % 3 == 1; }

// The first 80 frames of a scene: three poses, a final hop, layer 1 settling
// and an optional blinking layer 2.
const SceneIntro& introOf(int type, int variant) {
    return (type == 0 ? kIntrosFirst : kIntrosFlower)[kIntroOfVariant[variant]];
}

void sceneIntro(DefeatFrame& out, int type, int variant, int f) {
    const SceneIntro& intro = introOf(type, variant);
    out.sheet = intro.sheet;
    out.pose = f <= 24 ? intro.poses[0] : f <= 64 ? intro.poses[1] : intro.poses[2];
    DefeatLayer& l1 = out.layers[1];
    if (isRisingScene(variant)) {
        // Rising scenes name only an id, so the layer draws in the character's own family.
        l1.id = type == 0 ? 531 : 53;
    } else {
        l1.family = effectSheetOf(variant);
        l1.id = 0;
    }
    if (f >= 65) {
        out.y += intro.hop * hopShape(f - 65, 7.5);
        l1.dy = EaseLinear(f, 65, 79, intro.y1, 0.0, true, true);
    } else {
        // Before frame 30, layer 1 shows two frames out of every four.
        l1.alpha = (f >= 30 || f % 4 <= 1) ? 1.0 : 0.0;
        l1.dy = EaseSmoothstep(f, 20, 35, intro.y0, intro.y1, true, true);
    }
    if (intro.blinkId >= 0 && f >= 40 && f <= 59) {
        out.layers[2].id = static_cast<uint64_t>(intro.blinkId);
        // Layer 2 blinks over frames 40..59, five frames on and five off.
        out.layers[2].alpha = (f % 10 < 5) ? 1.0 : 0.0;
    }
}

int stepIndexAt(int g) {
    // The step index changes only every 20 frames; the eased value is capped at 1, so layer 1
    // switches once, from 208 to 209.
    const int c = g / 20;
    return std::min(1, static_cast<int>(EaseOut(c, 0, 17, 0, 2, true, true)));
}

// Alpha 0 at frame 370, 1 by 390, held until 410, back to 0 at 430.
double glintAlpha(int g) {
    TimelineEval tl;
    tl.Begin(g);
    tl.AddKey(370, 0.0);
    tl.mode = TimelineEval::kLinear;
    tl.AddKey(390, 1.0);
    tl.mode = TimelineEval::kLinear;
    tl.AddKey(410, 1.0);
    tl.mode = TimelineEval::kLinear;
    tl.AddKey(430, 0.0);
    return tl.GetValue();
}

// Variants 1, 4, 7 after the intro: getting up step by step, then a glint.
void risingScene(DefeatFrame& out, int type, int g) {
    if (g == 1) playSound(kRiseSound, 1.0, 1.1);
    if (g == 360) playSound(kHealSound, 1.0, 1.1);
    const int c = g / 20;
    if (type == 0) {
        if (g <= 339) {
            static constexpr int kPoses[3] = {531, 532, 533};
            static constexpr int kLayer2[2] = {215, 216};
            static constexpr int kLayer1[2] = {208, 209};
            // Poses cycle every 20 frames through three sprites while layer 2 alternates between
            // two.
            out.pose = kPoses[c % 3];
            out.layers[2].id = kLayer2[c % 2];
            const int i = stepIndexAt(g);
            out.layers[1].id = kLayer1[i];
            // The step sound plays on the frame the step index changes, comparing with the
            // previous frame.
            if (g >= 1 && i != stepIndexAt(g - 1)) playSound(kStepSound, 0.8, 1.2);
            return;
        }
        out.pose = 210;
        if (g >= 370 && g <= 430) {
            DefeatLayer& l2 = out.layers[2];
            l2.id = 534;
            // The glint slides in from 8 pixels right and 4 down to rest on the body by frame 430.
            l2.dx = EaseSmoothstep(g, 370, 430, 8, 0, true, true);
            l2.dy = EaseSmoothstep(g, 370, 430, 4, 0, true, true);
            l2.alpha = glintAlpha(g);
        }
        return;
    }
    if (g <= 339) {
        static constexpr int kPoses[3] = {53, 54, 55};
        static constexpr int kLayer2[2] = {49, 50};
        out.pose = kPoses[c % 3];
        out.layers[2].id = kLayer2[c % 2];
        return;
    }
    // After frame 339 the flower rise alternates every 15 frames, repeating every 30.
    const bool first = (g - 340) % 30 < 15;
    out.pose = first ? 51 : 52;
    out.layers[2].id = first ? 57 : 58;
}

// Variants 2, 3, 5, 6, 8, 9 after the intro: a spark rises, bursts, and the
// character jumps.
void burstScene(DefeatFrame& out, int type, int variant, int g) {
    const int crouch = type == 0 ? 645 : 32;
    const int jump = type == 0 ? 641 : 4;
    out.sheet = 0;
    DefeatLayer& l1 = out.layers[1];
    DefeatLayer& l2 = out.layers[2];
    l1.family = l2.family = effectSheetOf(variant);
    l1.id = l2.id = 0;
    if (g < 160) {
        out.pose = crouch;
        const double t = std::clamp((g - 60) / 100.0, 0.0, 1.0);
        // A fresh random direction on every call makes the spark jitter, with radius 6t² growing
        // from frame 60 to 160.
        const double direction = RNG_dxlib::GetInstance().FloatRange(0.0f, static_cast<float>(2.0 * std::numbers::pi));
        const double radius = 6.0 * t * t;
        l1.dx = radius * std::cos(direction);
        // The spark rises 40 pixels over frames 0..80.
        l1.dy = radius * std::sin(direction) + EaseOut(g, 0, 80, 0, -40, true, true);
        const double t2 = std::clamp((g - 90) / 70.0, 0.0, 1.0);
        l2.dy = -40.0;
        l2.alpha = 0.25 * t2;
        // Layer 2 fades in to 0.25 from frame 90 while its scale shrinks from 4 to 1 by frame 160.
        l2.scale = 4.0 - 3.0 * t2 * t2;
    } else if (g < 200) {
        out.pose = crouch;
        if (g == 160) {
            playSound(kBurstSound, 0.8, 1.0);
            playSound(kBurstSound, 0.8, 1.2);
        }
        const double t3 = std::clamp((g - 160) / 35.0, 0.0, 1.0);
        l1.dy = l2.dy = -40.0;
        // Over 35 frames after the burst both layers fade out, layer 1 growing to 6 times its size
        // and layer 2 to 20 times.
        l1.alpha = 1.0 - t3;
        l1.scale = 1.0 + 5.0 * EaseOutQuad01(t3);
        l2.alpha = 0.2 - 0.2 * t3;
        l2.scale = 1.0 + 19.0 * EaseOutQuad01(t3);
    } else {
        // Reset layers are unused and are not drawn; the jump lasts 20 frames, landing at frame
        // 220.
        l1 = DefeatLayer{};
        l2 = DefeatLayer{};
        out.pose = jump;
        out.y += hop(15, g - 200, 10);
        if (g == 200) playSound(kLandingSound, 1.0, 2.0);
    }
}

void sceneTimeline(DefeatFrame& out, int type, int variant, int f) {
    if (type == 2) return;  // frame 0 of its sheet, shadow included
    if (f < kSceneIntroFrames) {
        sceneIntro(out, type, variant, f);
        return;
    }
    // g counts scene frames from 0 at frame 80.
    const int g = f - kSceneIntroFrames;
    if (isRisingScene(variant)) {
        // Rising scenes keep the intro's sheet; burstScene sets sheet 0 itself.
        out.sheet = introOf(type, variant).sheet;
        risingScene(out, type, g);
    } else {
        burstScene(out, type, variant, g);
    }
}

void queueFrame(DrawField* field, const DefeatFrame& f) {
    const uint64_t body = static_cast<uint64_t>(f.sheet + f.pose);
    // A lying dorena (sheet 0) draws body 14 for the shadow and override frame 15 above it.
    const uint64_t upper = static_cast<uint64_t>(f.sheet + (f.overrideFrame >= 1 ? f.overrideFrame : f.pose));
    // Every piece is centred and turned with the body; a black copy two
    // pixels lower is its shadow.
    SpriteDraw piece{.family = f.family, .id = body, .priority = kDefeatPriority, .x = f.x, .y = f.y + 2.0,
                     .angle = f.angle, .originX = 0.5, .originY = 0.5, .blendMode = kBlendAlpha,
                     .color = kBlack};
    field->queueSprite(piece);
    piece.id = upper;
    piece.y = f.y;
    piece.color = kWhite;
    field->queueSprite(piece);
    for (const DefeatLayer& layer : f.layers) {
        if (!layer.used()) continue;
        // Layers inherit the body's angle, so they turn with it; each one sets its own scale.
        piece.family = layer.family == kNoSprite ? f.family : layer.family;
        piece.id = layer.id;
        piece.x = f.x + layer.dx;
        piece.scaleX = piece.scaleY = layer.scale;
        piece.blendMode = kBlendPremultAlpha;
        // Alpha becomes the blend parameter: 0.25 gives 63.
        piece.blendParam = static_cast<int>(layer.alpha * 255.0);
        if (layer.shadow) {
            piece.y = f.y + layer.dy + 2.0;
            piece.color = kBlack;
            field->queueSprite(piece);
        }
        piece.y = f.y + layer.dy;
        piece.color = kWhite;
        field->queueSprite(piece);
    }
}

}  // namespace

// Scene variants always return kDefeatRunning; only the knockout reports lying states. A
// characterType outside 0..2 still queues a frame with default fields.
int32_t drawPlayerDefeat(DrawField* field, int32_t characterType, int32_t variant, int32_t frame) {
    GameControl& g = GameControl::GetInstance();
    Entity& player = g.activeWorld().player;
    const int f = advanceCounter(player, frame);
    DefeatFrame out;
    placeOnCell(out, player, g, f);
    const bool knownType = characterType >= 0 && characterType <= 2;
    const bool scene = variant >= 1 && variant <= 9;
    if (knownType) {
        const KnockoutLook& look = kKnockoutLooks[characterType];
        out.family = StrCode(look.family);
        out.sheet = look.sheet;
        if (scene) {
            sceneTimeline(out, characterType, variant, f);
        } else {
            knockoutTimeline(out, player, look, f);
        }
    }
    if (!scene) out.status = knockoutStatus(f);
    queueFrame(field, out);
    return out.status;
}

namespace {
// Stays null until setKnockoutScreen installs a screen; outside practice, nothing is drawn while
// it is null.
KnockoutScreen knockoutScreen = nullptr;
}  // namespace

void setKnockoutScreen(KnockoutScreen screen) { knockoutScreen = screen; }

void drawKnockedOutCharacter(DrawField* field, int32_t characterType) {
    constexpr int kBossRushStage = 99;
    GameControl& g = GameControl::GetInstance();
    // Outside training, or in the boss-rush stage, only the installed screen draws.
    if (!g.training || g.trainingStage == kBossRushStage) {
        if (knockoutScreen != nullptr) knockoutScreen(field, characterType);
        return;
    }
    // Practice mode plays the knockout with a counter that advances by one each call.
    const int32_t status = drawPlayerDefeat(field, characterType, 0, -1);
    // kDefeatLyingStill comes once, on frame 100, so the spawner is signalled a single time, and
    // never while simulating.
    if (status != kDefeatLyingStill || g.simulating) return;
    if (Entity* spawner = findSpawnerByAnimation(StrCode("ap_spawner_practiceMode"))) spawner->moveWork[15] = 1;
}
