#include "game/scenes/staff_roll.h"

#include <algorithm>
#include <cmath>

#include "engine/media/app_class.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/input_control.h"
#include "engine/media/on_screen_dbg.h"
#include "engine/media/sound_control.h"
#include "game/hud/hud_state.h"
#include "game/hud/stage_hud.h"
#include "game/scenes/scene_patterns.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"

namespace {

// The on-screen line of each turn.
constexpr int kStaffRollDebugColour = 0x6600FF;
constexpr int kStaffRollDebugFrames = 40;
// Rows added to a beat's one while the advance and the fast input are held.
constexpr int kStaffRollSpeedUpRows = 9;
// The closing: the music fades over 125, the field and HUD over 160 frames
// to (0, 0, 1, 1).
constexpr double kStaffRollMusicFade = 125.0;
constexpr int kStaffRollFadeFrames = 160;
// Rows: half a cell high, easing up over 16 frames after each turn; the band
// fades in over y 0 to 80 and out over y 480 to 560; an alpha this small
// counts as none.
constexpr double kStaffRollRowHeight = 32.0;
constexpr double kStaffRollEaseFrames = 16.0;
constexpr double kStaffRollTopFade = 80.0;
constexpr double kStaffRollBottomStart = 480.0;
constexpr double kStaffRollBottomFade = 80.0;
constexpr double kStaffRollHidden = 0.005;
constexpr int kStaffRollTextPriority = 25;
constexpr int kStaffRollLeftX = 120;
constexpr int kStaffRollRightX = 780;
// The white text sits 2 pixels right and down of its dark edge.
constexpr int kStaffRollTextShift = 2;
constexpr double kStaffRollCentreX = 640.0;

int32_t& staffRollWord(Entity* e, int index) { return e->moveWork[index]; }

// The down frames of the first input when it is held, else of the second.
int32_t staffRollInputFrames(const char* held, const char* otherwise) {
    InputControl& input = InputControl::GetInstance();
    const int32_t frames = input.GetDownFrames(StrCode(held));
    return frames > 0 ? frames : input.GetDownFrames(StrCode(otherwise));
}

void staffRollAdvance(Entity* spawner, int rows) {
    staffRollWord(spawner, kStaffRollWordPreviousScroll) = staffRollWord(spawner, kStaffRollWordScroll);
    staffRollWord(spawner, kStaffRollWordScroll) += rows;
}

void staffRollEnterState(Entity* spawner, StaffRollState state) {
    staffRollWord(spawner, kStaffRollWordState) = state;
    staffRollWord(spawner, kStaffRollWordTurnCount) = 0;
}

// Waits for the drawing to have run once, then starts the roll 20 rows down.
void staffRollStarting(GameControl& g, Entity* spawner) {
    if (!g.simulating) {
        g.sectionState = kSectionStateBossWon;
        g.turnLimit = g.currentTurn;
    }
    if (spawner->animWork[kStaffRollAnimDrawing] != kStaffRollDrawnOnce) return;
    staffRollEnterState(spawner, kStaffRollScrolling);
    spawner->animWork[kStaffRollAnimDrawing] = kStaffRollRunning;
    staffRollWord(spawner, kStaffRollWordScroll) = kStaffRollStartScroll;
    staffRollWord(spawner, kStaffRollWordPreviousScroll) = kStaffRollStartScroll;
}

// The music and the screen fade out.
void staffRollClosing(GameControl& g, Entity* spawner) {
    if (!g.simulating) {
        SoundControl::GetInstance().ChangeBGMVolume(0, 0.0, kStaffRollMusicFade);
        hudState().setDisplayLevels(0, 0, 1, 1, kStaffRollFadeFrames);
    }
    staffRollEnterState(spawner, kStaffRollLeaving);
}

// Once the screen fade is complete, back to the title; the spawner goes.
void staffRollLeaving(GameControl& g, Entity* spawner) {
    const HudState& hud = hudState();
    staffRollAdvance(spawner, 1);
    if (hud.displayLevelFrame < hud.displayLevelFrames) return;
    if (!g.simulating) g.backToTitle = 1;
    spawner->flags = 0;
}

// A row's drawn y: it eases from its place at the previous scroll position
// to its place at the current one over the frames after the turn.
double staffRollRowY(const GameControl& g, Entity* spawner, int row) {
    const double t = std::clamp(g.framesSinceTurn / kStaffRollEaseFrames, 0.0, 1.0);
    const double y0 = (row - staffRollWord(spawner, kStaffRollWordPreviousScroll) - 0.5) * kStaffRollRowHeight +
                      g.fieldOriginY;
    const double y1 =
        (row - staffRollWord(spawner, kStaffRollWordScroll) - 0.5) * kStaffRollRowHeight + g.fieldOriginY;
    return y0 + (y1 - y0) * t * (2 - t);
}

void staffRollQueueText(DrawField* field, const char* font, int x, int y, int colour, const char* text, int alpha) {
    const int slot = FontControl::GetInstance().drawTextByName(font, x, y, colour, text);
    if (slot != FontControl::kNotQueued)
        field->queueTextJob({.slot = slot, .priority = kStaffRollTextPriority, .blendParam = alpha});
}

void staffRollDrawRow(DrawField* field, const StaffRollRow& row, double y, int alpha) {
    const int top = static_cast<int>(y);
    const int shifted = static_cast<int>(y + kStaffRollTextShift);
    staffRollQueueText(field, "tutorial-edge", kStaffRollLeftX, top, 0x000000, row.left, alpha);
    staffRollQueueText(field, "tutorial-edge", kStaffRollRightX, top, 0x000000, row.right, alpha);
    staffRollQueueText(field, "tutorial", kStaffRollLeftX + kStaffRollTextShift, shifted, 0xFFFFFF, row.left, alpha);
    staffRollQueueText(field, "tutorial", kStaffRollRightX + kStaffRollTextShift, shifted, 0xFFFFFF, row.right,
                       alpha);
}

// Draws the rows inside the band; true while a row is visible or still
// waiting below it.
bool staffRollDrawCredits(const GameControl& g, Entity* spawner, DrawField* field) {
    const auto credits = staffRollCredits(AppClass::GetInstance().GetLanguage());
    bool rowsLeft = false;
    FontControl& fonts = FontControl::GetInstance();
    fonts.beginQueuedText();
    for (size_t i = 0; i < credits.size(); ++i) {
        const double y = staffRollRowY(g, spawner, static_cast<int>(i));
        const double c = std::clamp(y / kStaffRollTopFade, 0.0, 1.0);
        const double d = std::clamp((y - kStaffRollBottomStart) / kStaffRollBottomFade, 0.0, 1.0);
        const double top = c * (2 - c);
        const double bottom = 1 - d * (2 - d);
        if (top <= kStaffRollHidden) continue;  // gone over the top
        rowsLeft = true;
        if (bottom <= kStaffRollHidden) continue;  // still waiting below
        staffRollDrawRow(field, credits[i], y, static_cast<int>(top * bottom * 255));
    }
    fonts.endQueuedText();
    return rowsLeft;
}

}  // namespace

int32_t mp_spawner_STAFFROLL_STAGE(Entity* spawner) {
    GameControl& g = GameControl::GetInstance();
    if (staffRollWord(spawner, kStaffRollWordInitialised) == 0) {
        staffRollWord(spawner, kStaffRollWordInitialised) = 1;
        staffRollEnterState(spawner, kStaffRollStarting);
    }
    clearObjectsOutsideColumns(g.keptColumnMin, g.keptColumnMax);
    const int32_t advance = staffRollInputFrames("charge", "ok");
    const int32_t fast = staffRollInputFrames("item", "cancel");
    ++staffRollWord(spawner, kStaffRollWordTurnCount);
    OnScreenDbg::Print(kStaffRollDebugColour, kStaffRollDebugFrames, "STATE %02d -- TURN-COUNT %02d",
                       staffRollWord(spawner, kStaffRollWordState), staffRollWord(spawner, kStaffRollWordTurnCount));
    switch (staffRollWord(spawner, kStaffRollWordState)) {
    case kStaffRollStarting: staffRollStarting(g, spawner); break;
    case kStaffRollScrolling: staffRollAdvance(spawner, 1); break;
    case kStaffRollClosing: staffRollClosing(g, spawner); break;
    case kStaffRollLeaving: staffRollLeaving(g, spawner); break;
    default: break;
    }
    if (advance > 0 && fast > 0) staffRollWord(spawner, kStaffRollWordScroll) += kStaffRollSpeedUpRows;
    return 0;
}

int32_t ap_spawner_STAFFROLL_STAGE(Entity* spawner, DrawField* field) {
    GameControl& g = GameControl::GetInstance();
    if (!g.simulating) g.fieldOriginX = kStaffRollCentreX;
    int32_t& drawing = spawner->animWork[kStaffRollAnimDrawing];
    if (drawing == kStaffRollNotDrawn) {
        drawing = kStaffRollDrawnOnce;
        return 0;
    }
    const int32_t state = staffRollWord(spawner, kStaffRollWordState);
    if (drawing != kStaffRollRunning || state == kStaffRollClosing || state == kStaffRollLeaving) return 0;
    drawNowPlayingBanner(spawner, field, 0);
    if (!staffRollDrawCredits(g, spawner, field)) staffRollWord(spawner, kStaffRollWordState) = kStaffRollClosing;
    return 0;
}

void startStaffRollTransition() {
    if (GameControl::GetInstance().simulating) return;
    staffRollTransition() = StaffRollTransition{
        .from = {0.0, 1.0}, .to = {1.0, 0.0}, .elapsed = 0.0, .length = 120.0, .extra = {1.0, 0.0, 1.0}};
}
