// The training menu's drawing: the slides, the grid of row labels and row
// cards with the cursor frame, the list panel, the header bars, the
// confirmation question, the entry rings, the portraits and the hint line.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/look_basics.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/primitive.h"
#include "engine/media/text_bundle.h"
#include "game/menus/lerp_towards.h"
#include "game/menus/menu_codes.h"
#include "game/training/training_medal_panel.h"
#include "game/training/training_menu_page.h"
#include "game/training/training_stats_editor.h"
#include "game/world/progress/boss_section.h"
#include "kit/graphics.h"

namespace {
// The grid slide runs 0..32. Up to 16 it moves the grid in from the left; from 16 to 32 its second
// half moves the confirm label, the header bars and the question. The header, list panel and stats
// editor slides run 0..16.
constexpr int kLayoutSlideTop = 16;
constexpr int kLabelPriority = 12;
constexpr double kLabelScale = 2.0;
constexpr int kLabelEchoColour = 0x888888;
constexpr int kLabelEchoAlpha = 90;
// Row cards sit 30 px below their labels.
constexpr double kRowCardDrop = 30.0;
constexpr double kConfirmSlideDistance = 640.0;
constexpr int kListPanelPriority = 20;
constexpr int kListPanelAlpha = 170;
constexpr int kListPanelEdge = 0x003344;
// The list panel shows five entries at a time, 30 px apart. The entry under the cursor is pushed
// right by up to 12 px over 8 frames.
constexpr int kListWindow = 5;
constexpr double kListEntryStep = 30.0;
constexpr double kListHighlightPush = 12.0;
constexpr int kListHighlightFrames = 8;
constexpr int kHeaderPriority = 16;
constexpr int kQuestionPriority = 21;
constexpr int kQuestionColour = 0x330011;
constexpr int kQuestionLineStep = 25;
// Rings draw at priority 7, below the labels (12) and the cursor frame (11).
constexpr int kRingPriority = 7;
// The cursor frame's two rectangles draw at alpha 20 and reach full wobble 16 frames after the
// last cursor move.
constexpr int kFrameAlpha = 20;
constexpr int kFrameWobbleFrames = 16;
constexpr double kCursorEase = 0.2;
constexpr double kCursorSnap = 1.0;
// Easing rates of the first and second cursor frame; the second trails slightly behind.
constexpr double kFrameEase[2] = {0.3, 0.25};
constexpr uint64_t kBoxFamily = StrCode("dot");
constexpr uint64_t kHeaderBarFamily = StrCode("training-menu-header");
constexpr uint64_t kQuestionBarFamily = StrCode("training-menu-question-bar");
constexpr uint64_t kRingFamily = StrCode("training-menu-ring");
constexpr uint64_t kPortraitFamily = StrCode("training-menu-portrait");
constexpr StringCode kQuestionText = StrCode("TRAINING_QUESTION");
constexpr StringCode kQuestionFont = StrCode("talk-text");
constexpr StringCode kQuestionEdgeFont = StrCode("talk-text-edge");

// The grid: each row's label, cursor frame and the frame's wobble.
struct GridCell {
    const char* label;
    double labelX, labelY;  // labelX is added to the grid's slide offset A
    double frameW, frameH;
    double frameDx, frameDy;
    double wobble;
};
// Indexed by TrainingMenuRow. The tempo row's label is empty, so drawGridLabels skips it, but it
// still gets a row card and a cursor frame.
constexpr GridCell kGridCells[kTrainingRowCount] = {
    {"Difficulty Rank", 200, 225, 320, 100, 140, 30, 1.3},
    {"Scenario", 580, 225, 380, 100, 170, 30, 1.3},
    {"Stage(s)", 950, 225, 200, 100, 80, 30, 2.5},
    {"Training Menu", 200, 315, 320, 100, 140, 30, 1.3},
    {"Training Mode", 580, 315, 250, 100, 110, 30, 2.5},
    {"Player Stats", 950, 315, 250, 100, 100, 30, 2.5},
    {"BGM", 200, 405, 540, 100, 250, 30, 1.0},
    {"Confirm", 950, 405, 250, 100, 100, 30, 2.5},
    {"", 170, 438, 215, 30, 150, 30, 0.2},
};
// Every stat row's cursor frame in the stats editor.
constexpr GridCell kStatCell = {"", 0, 0, 250, 100, 110, 30, 1.3};

// The list panel of each row that opens a list.
struct PanelRect {
    double left, top, right, bottom;
};
// Indexed by the opened row (0..6): left, top, right and bottom in screen pixels.
constexpr PanelRect kListPanels[kTrainingListRows] = {
    {190, 240, 500, 440},
    {570, 240, 930, 370},
    {940, 240, 1240, 470},
    {190, 330, 550, 510},
    {570, 330, 800, 480},
    {940, 330, 1140, 480},
    {190, 290, 680, 470},
};

// The entry rings: the percentage each sweeps down to, and its alpha.
struct RingSweep {
    double endPercent;
    int alpha;
};
// Each ring ends at its own percentage; the first is opaque and the other three use alpha 120.
constexpr RingSweep kRingSweeps[4] = {{46, 255}, {43, 120}, {40, 120}, {37, 120}};
constexpr double kRingStartPercent = 100.0;
// The rings turn about the screen's top-left corner: their sprite's radius
// (240) stays clear of the grid, its labels, frames and list panels, and of
// the header and portraits, so only their sweeping quarter shows.
constexpr double kRingCentreX = 0.0;
constexpr double kRingCentreY = 0.0;

// The thirteen portraits in creation order.
enum PortraitIndex : int {
    kPortraitPlayer1 = 0,
    kPortraitPlayer2,
    kPortraitTovia,
    kPortraitNadele,
    kPortraitHollin,
    kPortraitPelia,
    kPortraitGaela,
    kPortraitDorena,
    kPortraitPomi,
    kPortraitRone,
    kPortraitZoli,
    kPortraitQuin,
    kPortraitEbril,
};

// One portrait's target: x offset from dxBoss, y, and the arc height.
struct PortraitPlace {
    int portrait;
    double dx, y, arc;
};
constexpr double kPortraitY = 170;
constexpr double kPortraitArc = 30;
constexpr int kPortraitMoveFrames = 20;
constexpr double kPortraitSideOffset = 200;
constexpr double kPortraitStartX = 640;
constexpr double kPortraitPlayerX = 600;
constexpr int kPortraitPlacesMax = 6;

struct PortraitLayout {
    int scenario, stage;
    int count;
    PortraitPlace places[kPortraitPlacesMax];
};
// Looked up by (scenario, stage). Stage kBossRushStage places all of a scenario's boss portraits,
// and a pair with no layout shows only the player.
const PortraitLayout kPortraitLayouts[] = {
    {1, 1, 1, {{kPortraitTovia, 680, kPortraitY, kPortraitArc}}},
    {1, 2, 1, {{kPortraitNadele, 680, kPortraitY, kPortraitArc}}},
    {1, 3, 1, {{kPortraitHollin, 680, kPortraitY, kPortraitArc}}},
    {1, 4, 2, {{kPortraitPelia, 680, kPortraitY, kPortraitArc}, {kPortraitGaela, 720, kPortraitY, kPortraitArc}}},
    {1, kBossRushStage, 5,
     {{kPortraitTovia, 680, kPortraitY, kPortraitArc},
      {kPortraitNadele, 730, 150, kPortraitArc},
      {kPortraitHollin, 720, 200, kPortraitArc},
      {kPortraitPelia, 765, 150, kPortraitArc},
      {kPortraitGaela, 770, 200, kPortraitArc}}},
    {2, 1, 1, {{kPortraitDorena, 680, kPortraitY, kPortraitArc}}},
    {2, 2, 3,
     {{kPortraitPomi, 680, kPortraitY, kPortraitArc},
      {kPortraitRone, 720, kPortraitY, kPortraitArc},
      {kPortraitZoli, 760, kPortraitY, kPortraitArc}}},
    {2, 3, 1, {{kPortraitQuin, 680, kPortraitY, kPortraitArc}}},
    {2, 4, 1, {{kPortraitEbril, 680, kPortraitY, 0}}},
    {2, kBossRushStage, 6,
     {{kPortraitDorena, 680, 150, kPortraitArc},
      {kPortraitQuin, 700, 190, kPortraitArc},
      {kPortraitPomi, 720, 155, kPortraitArc},
      {kPortraitRone, 760, 150, kPortraitArc},
      {kPortraitZoli, 760, 180, kPortraitArc},
      {kPortraitEbril, 800, kPortraitY, 0}}},
};

// Modes 10..18 all count as list modes.
bool listModeOf(int mode) { return mode >= kTrainingList && mode <= kTrainingListLast; }
// Stats modes span the stats grid (50) and the stat edits (60..71).
bool statsModeOf(int mode) { return mode >= kTrainingStatsGrid && mode <= kTrainingStatEditLast; }

// A page still activating counts as showing only once its counter has passed 0.
bool pageShowing(const ProcessEntryData* entry) {
    return (entry->usability == kPageActivating && entry->usabilityCounter > 0) ||
           entry->usability == kPageActivated;
}

// g is capped at 16, so during the second half the grid stays where the first half left it.
double gridOffset(int g) { return -1280.0 + 1280.0 * SmoothStep01(std::min(g, kLayoutSlideTop) / 16.0); }

// The second half of the grid slide, 0..1.
double gridSecondHalf(int g) { return std::clamp((g - kLayoutSlideTop) / 16.0, 0.0, 1.0); }

struct LabelSpot {
    double x, y;
};

// The confirm label alone keeps moving in the second half: at g 24 it is 320 px right of its
// place, and at g 32 it is 640 px right.
LabelSpot labelSpot(int row, int g) {
    LabelSpot p{gridOffset(g) + kGridCells[row].labelX, kGridCells[row].labelY};
    if (row == kRowConfirm) p.x += kConfirmSlideDistance * gridSecondHalf(g);
    return p;
}

void queueLabel(DrawField* field, const char* text, double x, double y, int alpha, int colour) {
    field->queueString({.family = kSpriteGlyphFont, .text = text, .priority = kLabelPriority, .x = x, .y = y,
                        .scaleX = kLabelScale, .scaleY = kLabelScale, .originY = 0.5, .blendParam = alpha,
                        .color = colour});
}

// Each label draws three times: two grey echoes, then the black label.
void drawGridLabels(const TrainingMenuScreen& menu, DrawField* field, double pageAlpha) {
    const int g = menu.slides.grid.Get();
    const double echo = 1.0 - gridSecondHalf(g);
    for (int row = 0; row < kTrainingRowCount; ++row) {
        if (kGridCells[row].label[0] == '\0') continue;
        const LabelSpot p = labelSpot(row, g);
        // The echoes sit along the line from the cursor to the label, at 6% and 3% of that
        // distance, and merge into the label as the second half proceeds. For example, a label 380
        // px right of the cursor gets echoes 22.8 and 11.4 px further right.
        const double vx = (p.x - menu.cursorX) * echo, vy = (p.y - menu.cursorY) * echo;
        const int echoAlpha = static_cast<int>(kLabelEchoAlpha * pageAlpha);
        queueLabel(field, kGridCells[row].label, p.x + 0.06 * vx, p.y + 0.06 * vy, echoAlpha, kLabelEchoColour);
        queueLabel(field, kGridCells[row].label, p.x + 0.03 * vx, p.y + 0.03 * vy, echoAlpha, kLabelEchoColour);
        queueLabel(field, kGridCells[row].label, p.x, p.y, static_cast<int>(255 * pageAlpha), kBlack);
    }
}

void drawRowCards(TrainingMenuScreen& menu, DrawField* field) {
    const int g = menu.slides.grid.Get();
    for (int row = 0; row < kTrainingRowCount; ++row) {
        const LabelSpot p = labelSpot(row, g);
        // Alpha 1 leaves each card's own fade in charge. Drawing every row also advances every row
        // card's counter and lets the open one bid for the hint.
        menu.cards.rows[row].draw(field, 1.0, p.x, p.y + kRowCardDrop);
    }
}

// The double frame around the cursor: its corners chase the rotated
// rectangle of the row.
void drawCursorFrame(TrainingMenuScreen& menu, double pageAlpha) {
    // In stats modes the same cursor drives the stats-editor cell, using kStatCell's size instead
    // of a grid row's.
    const int row = std::clamp(menu.cursor, 0, kTrainingRowCount - 1);
    const GridCell& cell = statsModeOf(menu.mode) ? kStatCell : kGridCells[row];
    // Wobble grows from 0 to full over the 16 frames counted by pulse since the last cursor move.
    const double w = std::clamp(menu.pulse / static_cast<double>(kFrameWobbleFrames), 0.0, 1.0);
    Primitive& shapes = Primitive::GetInstance();
    // Pushed one level below the labels and popped at the end. The blend mode is set back to 255
    // afterwards so later primitives draw at full alpha.
    shapes.PushPriority(kLabelPriority - 1);
    kit::SetDrawBlendMode(kBlendPremultAlpha, static_cast<int>(kFrameAlpha * pageAlpha));
    for (int j = 1; j <= 2; ++j) {
        const double cx = menu.cursorX + cell.frameDx - 8.0 * j;
        const double cy = menu.cursorY + cell.frameDy - 4.0 * j;
        // The angle in degrees is j² × wobble × w, so the outer frame tilts four times as far.
        // Confirm's wobble of 2.5 gives 2.5° and 10° at full wobble.
        const double angle = j * j * cell.wobble * w * std::numbers::pi / 180.0;
        const double hx[4] = {-cell.frameW / 2, cell.frameW / 2, cell.frameW / 2, -cell.frameW / 2};
        const double hy[4] = {-cell.frameH / 2, -cell.frameH / 2, cell.frameH / 2, cell.frameH / 2};
        // The corners persist in the menu and ease toward the target each frame, so the frames
        // trail the cursor instead of jumping.
        double (&corners)[4][2] = menu.frameCorners[j - 1];
        for (int c = 0; c < 4; ++c) {
            const double tx = cx + hx[c] * std::cos(angle) - hy[c] * std::sin(angle);
            const double ty = cy + hx[c] * std::sin(angle) + hy[c] * std::cos(angle);
            corners[c][0] = lerpTowards(corners[c][0], tx, kFrameEase[j - 1], kCursorSnap);
            corners[c][1] = lerpTowards(corners[c][1], ty, kFrameEase[j - 1], kCursorSnap);
        }
        shapes.QueueQuadrangleAA(corners[0][0], corners[0][1], corners[1][0], corners[1][1], corners[2][0],
                                 corners[2][1], corners[3][0], corners[3][1], kBlack, true, 1.0);
    }
    kit::SetDrawBlendMode(kBlendPremultAlpha, 255);
    shapes.PopPriority();
}

void queueBox(DrawField* field, double left, double top, double right, double bottom, int colour) {
    // A zero-height box, as at the start of the panel's opening, is skipped.
    if (right <= left || bottom <= top) return;
    field->queueSprite({.family = kBoxFamily, .priority = kListPanelPriority, .x = left, .y = top,
                        .scaleX = (right - left) / 2.0, .scaleY = (bottom - top) / 2.0,
                        .blendParam = kListPanelAlpha, .color = colour});
}

// The first entry of the five-entry window around the cursor.
int listWindowStart(int cursor, int length) {
    // Centres the window on the cursor where possible. Cursor 10 of 20 starts at 8, cursor 19 of
    // 20 starts at 15, and a list of 3 always starts at 0.
    return std::clamp(cursor - kListWindow / 2, 0, std::max(length - kListWindow, 0));
}

void drawListPanel(TrainingMenuScreen& menu, DrawField* field) {
    const int l = menu.slides.listPanel.Get();
    // listRow is checked because rows 7 and 8 have no panel.
    if (l <= 0 || menu.listRow < 0 || menu.listRow >= kTrainingListRows) return;
    const PanelRect& r = kListPanels[menu.listRow];
    const double open = l / 16.0;
    constexpr double kInsets[3] = {0, 4, 8};
    constexpr int kColours[3] = {kListPanelEdge, kWhite, kWhite};
    // Three boxes stacked with 4-px insets: the edge-coloured outer one and two white ones, each
    // growing down from its top as the panel opens.
    for (int b = 0; b < 3; ++b) {
        const double top = r.top + kInsets[b], bottom = r.bottom - kInsets[b];
        queueBox(field, r.left + kInsets[b], top, r.right - kInsets[b],
                 top + (bottom - top) * SmoothStep01(open), kColours[b]);
    }
    TrainingMenuCards& cards = menu.cards;
    const int start = listWindowStart(menu.listCursor, cards.listLength);
    for (int i = 0; i < cards.listLength; ++i) {
        // Entries outside the window still get a draw call with no field, so their counters keep
        // pace with the visible ones.
        if (i < start || i >= start + kListWindow) {
            cards.list[i].draw(nullptr, 0.0, 0.0, 0.0);
            continue;
        }
        double x = r.left + 20;
        if (i == menu.listCursor) {
            const double u = std::clamp(menu.listHighlight / static_cast<double>(kListHighlightFrames), 0.0, 1.0);
            // The push rises as 12·(2−u)·u: 9 px halfway through the 8 frames, and 12 px after
            // them.
            x += kListHighlightPush * (2.0 - u) * u;
        }
        // open also serves as the cards' alpha, so entries fade in with the panel.
        const double y = r.top + 30 + kListEntryStep * (i - start);
        cards.list[i].draw(field, open, x, y);
        // Section entries with a positive value, including the whole fight (99), get their medal
        // counts at the panel's right edge.
        if (menu.listRow == kRowSection && cards.list[i].value > 0)
            drawTrainingSectionMedals(menu.settings, field, r.right, y, cards.list[i].value, open);
    }
    // Only the difficulty, scenario and stage lists show the medal foot. It is drawn for the entry
    // under the cursor, and only while a list mode is active.
    const bool footed = menu.listRow == kRowDifficulty || menu.listRow == kRowScenario || menu.listRow == kRowStage;
    if (footed && listModeOf(menu.mode) && menu.listCursor >= 0 && menu.listCursor < cards.listLength) {
        const int32_t key = trainingListMedalKey(menu.settings, menu.listRow, cards.list[menu.listCursor].value);
        drawTrainingListMedalFoot(menu, field, r.left, r.bottom, key, open);
    }
}

void drawHeaderBars(const TrainingMenuScreen& menu, DrawField* field) {
    // The bars ride down with the header slide, from y -80 toward 80.
    const double y = -80.0 + 160.0 * SmoothStep01(menu.slides.header.Get() / 16.0);
    // In the grid slide's second half, the header bar leaves to the left (640 toward -320) while
    // the question bar comes in from the right (1600 toward 640).
    const double s = SmoothStep01(gridSecondHalf(menu.slides.grid.Get()));
    field->queueSprite({.family = kHeaderBarFamily, .priority = kHeaderPriority,
                        .x = 640.0 + (-320.0 - 640.0) * s, .y = y, .originX = 0.5, .originY = 0.5});
    field->queueSprite({.family = kQuestionBarFamily, .priority = kHeaderPriority,
                        .x = 1600.0 + (640.0 - 1600.0) * s, .y = y, .originX = 0.5, .originY = 0.5});
}

void queueQuestionLine(DrawField* field, StringCode font, int x, int y, int colour, const char* text) {
    FontControl& fonts = FontControl::GetInstance();
    const int slot = fonts.printMultilineText(font, x, y, kQuestionLineStep, colour, kWhite, "%s", text);
    // Nothing is queued when the font control reports kNotQueued.
    if (slot != FontControl::kNotQueued) field->queueTextJob({.slot = slot, .priority = kQuestionPriority});
}

// The question, eased in with the grid slide's second half; its half width.
double drawQuestion(const TrainingMenuScreen& menu, DrawField* field) {
    const int g = menu.slides.grid.Get();
    // The question shows only in the grid slide's second half. Returning 0 here leaves the
    // portraits unshifted.
    if (g <= kLayoutSlideTop) return 0.0;
    auto* frame = static_cast<tt::textframe*>(SystemTextHolder::GetInstance().GetText(kQuestionText));
    // If the question text is not found, an empty line is drawn.
    const char* text = frame != nullptr ? frame->source().c_str() : "";
    FontControl& fonts = FontControl::GetInstance();
    fonts.beginQueuedText();
    const int w = fonts.getTextWidth(kQuestionFont, "%s", text);
    // The bounce repeats every 18 frames (10° per frame, absolute sine) and lifts the text by up
    // to 8 px.
    const double bounce = std::fabs(std::sin(menu.frame * 10.0 * std::numbers::pi / 180.0));
    const double y = -250.0 + (160.0 + 250.0) * SmoothStep01(gridSecondHalf(g)) - 8.0 * bounce;
    const double x = 640.0 - w / 2.0;
    // The edge font is drawn first, 2 px up and left in white, then the coloured text over it,
    // inside one begin/end pair of queued text.
    queueQuestionLine(field, kQuestionEdgeFont, static_cast<int>(x - 2), static_cast<int>(y - 2), kWhite,
                      text);
    queueQuestionLine(field, kQuestionFont, static_cast<int>(x), static_cast<int>(y), kQuestionColour, text);
    fonts.endQueuedText();
    // Half the text's width, which drawTrainingMenu uses to push the portraits aside.
    return w / 2.0;
}

// Four ring gauges close from full circles to their own share as the page
// comes in.
void drawEntryRings(const TrainingMenuScreen& menu, DrawField* field) {
    const int e = menu.slides.entry.Get();
    if (e <= 0) return;
    // The entry slide runs 0..25. At 25, each ring reaches its end percentage, 46 for the first.
    const double u = SmoothStep01(e / 25.0);
    for (const RingSweep& ring : kRingSweeps) {
        CircularJob job{};
        job.family = kRingFamily;
        job.priority = kRingPriority;
        job.blendMode = kBlendPremultAlpha;
        job.blendParam = ring.alpha;
        job.color = kWhite;
        job.x = kRingCentreX;
        job.y = kRingCentreY;
        job.originX = job.originY = 0.5;
        job.percentage = kRingStartPercent + (ring.endPercent - kRingStartPercent) * u;
        field->place_circular(job);
    }
}

void createPortraits(TrainingMenuScreen& menu) {
    for (int i = 0; i < kPortraitCount; ++i) {
        SlideCard& card = menu.portraits[i];
        card = SlideCard{};
        card.spriteFamily = kPortraitFamily;
        // Each portrait uses its index as sprite id in both the arrived and the moving state.
        card.arrivedId = static_cast<uint64_t>(i);
        card.movingId = static_cast<uint64_t>(i);
        card.sideOffset = kPortraitSideOffset;
        card.entryY = kPortraitOffScreenY;
        // Every portrait starts centred horizontally, above the screen.
        card.x = card.requestedX = card.targetX = kPortraitStartX;
        card.y = card.requestedY = card.targetY = kPortraitOffScreenY;
        card.requestedLength = 1;
    }
    menu.portraitsCreated = true;
}

void sendPortrait(SlideCard& card, double x, double y, double arc) {
    card.requestedX = x;
    card.requestedY = y;
    card.requestedArc = arc;
    // Each requested move takes 20 frames.
    card.requestedLength = kPortraitMoveFrames;
}
}  // namespace

void TrainingMenu::placePortraits(TrainingMenuScreen& menu, double dxPlayer, double dxBoss) {
    // Portraits are created on the first call.
    if (!menu.portraitsCreated) createPortraits(menu);
    for (SlideCard& card : menu.portraits) {
        // Every portrait on screen is first sent off toward the side of the screen centre it
        // stands on. The sends below then override this for the portraits of the current choice,
        // so those stay.
        if (card.state != SlideCard::kOnScreen) continue;
        sendPortrait(card, card.x < kPortraitStartX ? 440.0 : 840.0, kPortraitOffScreenY, kPortraitArc);
    }
    const TrainingSettings& s = menu.settings;
    // Scenario 2 uses the second player portrait; any other value uses the first.
    const int player = s.scenario == 2 ? kPortraitPlayer2 : kPortraitPlayer1;
    // The player moves left by dxPlayer, and the bosses move right by dxBoss.
    sendPortrait(menu.portraits[player], kPortraitPlayerX - dxPlayer, kPortraitY, kPortraitArc);
    for (const PortraitLayout& layout : kPortraitLayouts) {
        if (layout.scenario != s.scenario || layout.stage != s.stage) continue;
        for (int i = 0; i < layout.count; ++i) {
            const PortraitPlace& p = layout.places[i];
            sendPortrait(menu.portraits[p.portrait], dxBoss + p.dx, p.y, p.arc);
        }
    }
}

void stepTrainingMenuSlides(TrainingMenuScreen& menu, const ProcessEntryData* entry) {
    TrainingMenuSlides& s = menu.slides;
    const bool showing = pageShowing(entry);
    s.header.StepToward(showing ? kLayoutSlideTop : 0);
    // Grid and list modes hold the grid at 16, stats modes slide it out to 0, and the confirm
    // modes drive it to 32, its second half.
    if (menu.mode == kTrainingGrid || listModeOf(menu.mode)) {
        s.grid.StepToward(kLayoutSlideTop);
    } else if (statsModeOf(menu.mode)) {
        s.grid.StepToward(0);
    } else {
        s.grid.StepToward(2 * kLayoutSlideTop);
    }
    if (listModeOf(menu.mode)) {
        s.listPanel.StepToward(kLayoutSlideTop);
    } else if (menu.mode != kTrainingConfirmPrompt && menu.mode != kTrainingConfirmed) {
        s.listPanel.StepToward(0);
    }
    s.statsEditor.StepToward(statsModeOf(menu.mode) ? kLayoutSlideTop : 0);
    // Net +1 per frame while the page shows, and -1 otherwise.
    s.entry.Set(s.entry.Get() - 1 + (showing ? 2 : 0));
    // These counters advance every frame. The cursor frame's wobble, the list push and the
    // question's bounce read them.
    ++menu.pulse;
    ++menu.listHighlight;
    ++menu.frame;
}

void drawTrainingMenu(TrainingMenuScreen& menu, const ProcessEntryData* entry, DrawField* field) {
    if (field == nullptr) return;
    // The page alpha follows the header slide, from 0 to 1.
    const double pageAlpha = menu.slides.header.Get() / 16.0;
    if (!statsModeOf(menu.mode)) {
        // The cursor eases toward its row's label, which itself moves with the grid slide.
        const LabelSpot target = labelSpot(std::clamp(menu.cursor, 0, kTrainingRowCount - 1), menu.slides.grid.Get());
        menu.cursorX = lerpTowards(menu.cursorX, target.x, kCursorEase, kCursorSnap);
        menu.cursorY = lerpTowards(menu.cursorY, target.y, kCursorEase, kCursorSnap);
    } else {
        double x = 0.0, y = 0.0;
        // In stats modes it eases toward the stat row's label from the stats editor instead.
        trainingStatLabelSpot(std::clamp(menu.cursor, 0, kStatRowsScenario2 - 1), menu.slides.grid.Get(), &x, &y);
        menu.cursorX = lerpTowards(menu.cursorX, x, kCursorEase, kCursorSnap);
        menu.cursorY = lerpTowards(menu.cursorY, y, kCursorEase, kCursorSnap);
    }
    // The order matters for the hint line: every card draw places its bid before menu.hint.draw
    // reads the winner at the end.
    drawGridLabels(menu, field, pageAlpha);
    drawCursorFrame(menu, pageAlpha);
    drawRowCards(menu, field);
    drawTrainingStatsEditor(menu, field);
    drawTrainingTempoLine(menu, field, gridOffset(menu.slides.grid.Get()));
    drawTrainingMedalPanels(menu, field);
    drawListPanel(menu, field);
    drawHeaderBars(menu, field);
    const double half = drawQuestion(menu, field);
    drawEntryRings(menu, field);
    // While the question shows, the portraits part by its half width plus a margin.
    if (menu.slides.grid.Get() > kLayoutSlideTop) {
        TrainingMenu::placePortraits(menu, half + 20.0, half + 16.0);
    } else {
        TrainingMenu::placePortraits(menu, 0.0, 0.0);
    }
    // On deactivation, each portrait is passed to SlideCard::retarget with the arc after the
    // placement requests above.
    if (entry->usability == kPageDeactivating) {
        for (SlideCard& card : menu.portraits) SlideCard::retarget(card, kPortraitArc);
    }
    for (SlideCard& card : menu.portraits) SlideCard::draw(card, field, 0.0);
    menu.hint.draw(field);
}
