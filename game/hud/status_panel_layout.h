#pragma once
// What the three status panels share: the layout values derived from the
// scale and the HUD level, the slide-in and pop ramps, the label and number
// pairs, and the layers every layout draws alike (logo, difficulty, HP bar,
// attack, graze and [P] rows). Each layout draws its own face and then the
// held-item panel.
#include <cstdint>

#include "engine/base/string_code.h"

class DrawField;
class GameControl;
struct Entity;

struct StatusPanelLayout {
    double s;          // the scale
    double sd;         // the scale clamped to 0..1
    double level;      // the HUD level: 0 hides the panel, 1 shows it whole
    int frames;        // frames since the current turn began
    double barY;       // the HP bar's line (whole pixels but in the flower layout)
    double rowStep;    // between the rows below the bar (likewise)

    // The eased ramp of a layer that starts at HUD level a: 0 up to a, 1
    // from a + 0.3.
    double e(double a) const;
    // How far below its place a row sliding in from level a is drawn.
    double slide(double a) const { return 300.0 - 300.0 * e(a); }
    // 1 on a turn's first frame, easing to 0 by frame 24.
    static double pop(int frames);
};

// The layout of the game object's player at `scale`.
StatusPanelLayout statusPanelLayout(const GameControl& game, const Entity& player, double scale);

// The three status panels of the game object's live player along the bottom
// of the screen, with the beat index (the face's bounce) and a scale: the
// first character's (status_panel_standard.cpp), the flower and the ice
// character's (status_panel_flower.cpp, status_panel_ice.cpp).
void drawStatusUIStandard(GameControl& game, DrawField* field, int beat, double scale);
void drawStatusUIFlower(GameControl& game, DrawField* field, int beat, double scale);
void drawStatusUIIce(GameControl& game, DrawField* field, int beat, double scale);

// Where a layout puts its HP bar: the standard one stands at the left of the
// panel with its label before it; the ice layout moves it right and
// right-aligns its own label.
struct HpBarPlace {
    StringCode label, labelTint;
    double labelX;
    double labelOriginX;
    double shiftX;  // added to the frame, bar, gloss and "N U L L I T Y" of the standard place
};
inline constexpr HpBarPlace kStandardHpBarPlace = {StrCode("hud-hp-label"), StrCode("hud-hp-label-tint"), 285.0, 0.0,
                                                   0.0};

// A bonus percentage's badge and text: the badge at (badgeX, badgeY) with
// origin (badgeOriginX, 0.5), the text's centre copy at (textX, textY).
struct BonusBadgePlace {
    double badgeX, badgeY, badgeOriginX;
    double textX, textY;
};

// Where a layout puts the attack row: its line and the multiplier's badge.
struct AttackRowPlace {
    int rowY;
    BonusBadgePlace badge;
};
// The standard layout's attack row.
AttackRowPlace standardAttackRowPlace(const StatusPanelLayout& layout);

// Sprite families of the panels (the (language) ones take the
// current-language id).
namespace hud {
inline constexpr StringCode kGlyphs = StrCode("hud-glyphs");
inline constexpr StringCode kDigits = StrCode("hud-digits");
inline constexpr StringCode kDigitsShade = StrCode("hud-digits-shade");
inline constexpr StringCode kItemIcons = StrCode("hud-item-icons");
inline constexpr StringCode kBonusBadge = StrCode("hud-bonus-badge");
inline constexpr int kLabelTint = 0x904d00;
inline constexpr int kNumberShade = 0x804000;
}  // namespace hud

// A label's white layer and its tint layer at one place, origin (0, 0.5)
// unless given.
struct HudLabel {
    StringCode whiteFamily = 0;
    StringCode tintFamily = 0;
    int priority = 0;
    double x = 0.0, y = 0.0;
    double scale = 1.0;
    double originX = 0.0;
    int tint = hud::kLabelTint;
};
void queueHudLabel(DrawField* field, const HudLabel& label);
// A number's white and shade layers (priority 10, letter spacing -16).
struct HudNumber {
    const char* text = nullptr;
    double x = 0.0, y = 0.0;
    double scaleX = 1.0, scaleY = 1.0;
    double originX = 0.0;
    int shade = hud::kNumberShade;
};
void queueHudNumber(DrawField* field, const HudNumber& number);
// A word or bonus text in the glyph family (letter spacing 0).
void queueHudWord(DrawField* field, const char* text, int priority, double x, double y, double scale, int colour);

// The layers every layout shares, each drawn inside its profiler section by
// the layout.
void drawStatusTitleLogo(DrawField* field, const StatusPanelLayout& layout);
void drawStatusDifficulty(DrawField* field, const StatusPanelLayout& layout, const GameControl& game);
// The HP bar goes to `field` through Primitive (bound to it meanwhile).
void drawStatusHpBar(DrawField* field, const StatusPanelLayout& layout, const Entity& player,
                     const HpBarPlace& place = kStandardHpBarPlace);
void drawStatusAttackRow(DrawField* field, const StatusPanelLayout& layout, const GameControl& game,
                         const Entity& player, const AttackRowPlace& place);
// The shine badge behind a bonus percentage (`percent` in "+%d%%"), with the
// percentage outlined in white: its outline at `outlinePriority`, its centre
// at `centrePriority`.
void queueBonusBadge(DrawField* field, const StatusPanelLayout& layout, const BonusBadgePlace& place,
                     int badgeColour, int percent, int outlinePriority, int centrePriority);
// The flower character's [P] pips on the [P] row at `pY`.
void drawFlowerPowerPips(DrawField* field, const StatusPanelLayout& layout, const Entity& player, double pY);
void drawStatusGrazeRow(DrawField* field, const StatusPanelLayout& layout, const Entity& player);
void drawStatusPowerRow(DrawField* field, const StatusPanelLayout& layout, const Entity& player);
// The power row's number: [P] over the cost of the next attack level, left
// edge at `x`.
void queuePowerOverCost(DrawField* field, const Entity& player, double x, int y, double scale);

// The face's top before its bounce: it rises 250 px into place.
int statusFaceBaseY(const StatusPanelLayout& layout);
// The face's bounce on the beat (0 or negative): `beat` past the turn limit
// or a beaten boss halves it.
double statusFaceBounce(const StatusPanelLayout& layout, const GameControl& game, int beat);
