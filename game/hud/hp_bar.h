#pragma once
// Every HP bar of the game: a flat bar with a drop shadow, a bevel of light
// and dark bands, a fading band over the last change and a short shake after
// a loss; the segmented form adds a row of diamond markers, one per guard
// turn. The routines keep no state: every animation follows from the frames
// since the values changed. They queue on the draw field bound to Primitive,
// at Primitive's current priority.
#include <cstdint>

struct Entity;

// Where the x of a bar stands.
enum HpBarAnchor : int {
    kHpBarAnchorLeft = 0,
    kHpBarAnchorCentre = 1,
    kHpBarAnchorRight = 2,
};

// The enemy-bar display settings ("hpbar-style" and "hpbar-color" in the
// settings store); the options page cycles the style through 0..3 and the
// colour through 0..4.
enum HpBarStyle : int {
    kHpBarStyleOff = -1,
    kHpBarStyleA = 0,  // also every value outside -1..3
    kHpBarStyleB = 1,
    kHpBarStyleC = 2,
    kHpBarStyleD = 3,
};
inline constexpr int kHpBarStyleCount = 4;
inline constexpr int kHpBarColorCount = 5;

// The labels of the options page's listing; an unknown value has the label
// of the row it is drawn as.
const char* hpBarStyleLabel(int style);
const char* hpBarColorLabel(int colour);

// One bar, named at the call: where it stands, its values and its colours.
// The guard fields are read by drawSegmentedHPBar only.
struct HpBar {
    int x = 0, y = 0;
    int anchor = kHpBarAnchorLeft;
    int width = 0, height = 0;
    int framesSinceChange = 0;
    int current = 0, previous = 0, maximum = 0;
    int fillColour = 0, backgroundColour = 0, gainColour = 0, lossColour = 0;
    int shadowDx = 0, shadowDy = 0;
    int bevelStep = 0;
    bool noShake = false;
    int guardCount = 0, previousGuardCount = 0;
    int guardedFillColour = 0, markerColour = 0;
};

// One bar from a current, a previous and a maximum value (negative values
// count as 0; a maximum of 0 shows half a bar).
void drawHPBar(const HpBar& bar);

// drawHPBar with up to 16 guard markers centred under the bar: the fill is
// guardedFillColour while guard turns are left, and a marker just lost falls
// and fades.
void drawSegmentedHPBar(const HpBar& bar);

// The bar of an enemy or boss drawn at (x, y), placed and coloured by the
// display settings; `clearance` is the room its sprite takes, `lengthScale`
// and `thickness` shrink or grow the bar (1.0 for most callers).
void drawEnemyHPBar(Entity* entity, double x, double y, int clearance, double lengthScale, double thickness);

// Flips the drawing mode when the "toggle-hpbar-mode" command fires. Read
// once a frame (each read of the command consumes it).
void readHpBarDrawingMode();
