// The input configurator's binding menus on the game's registration (two
// columns of 12 and 6 inputs): layout, cursor rules, capture of keys, mouse
// buttons and pad buttons through the real input update (and scripted
// pressed lists where the kit cannot produce one), assign all, delete mode,
// the conflict check, saving and the saved bindings read back from a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "engine/media/game_input.h"
#include "engine/shell/config/input_configurator.h"
#include "tests/support/captured_jobs.h"
#include "tests/support/input_configurator_fixture.h"
#include "tests/support/renew.h"
#include "tests/support/temp_dir.h"

namespace {

using C = InputConfigurator;
using Sounds = std::vector<StringCode>;
// The sound codes that TakeSounds and LastSounds are compared against.
constexpr StringCode kDecideSE = GameConfiguratorBase::kMenuDecideSE;
constexpr StringCode kCancelSE = GameConfiguratorBase::kMenuCancelSE;
// Heard after the decide sound when saving is refused (see the save tests below).
constexpr StringCode kExtraSE = GameConfiguratorBase::kPauseSE;
// Menu indices passed to EnterBindingMenu, H and Row.
constexpr int kKeyboard = C::kKeyboardMenu;
constexpr int kPad = C::kPadMenu;
// Rows with the game's registration: R = 12.
constexpr int kRevertRow = 13;
// Row 0 is assign-all and rows 1 to 12 hold inputs; 13 is the discard row, which the cursor
// reaches only with pending edits; 14 restores the defaults and 15 saves.
constexpr int kDefaultsRow = 14;
constexpr int kSaveRow = 15;
// Screen centre.
constexpr double kCx = 640, kCy = 360;

class BindingMenuTest : public InputConfiguratorFixture {
protected:
    // h counts across both columns: 0 to 3 are the slots of column 0 and 4 is its delete button; 5
    // to 8 are the slots of column 1 and 9 is its delete button.
    void Put(int menu, int h, int row) {
        H(menu) = h;
        Row(menu) = row;
    }
    // Back to browsing after the frame that the tapped key acted on.
    int State() const { return conf->transitionState; }
    // Recomputes the conflicts of the edit copies on the next frame.
    void Recheck() {
        // Clearing the flag makes the next frame rebuild conflictTable, conflictFound and
        // saveBlocker from the edit copies.
        conf->conflictTableValid = false;
        Step();
    }
    // Draw jobs of one sprite family captured from the field, in the order they were drawn.
    std::vector<CapturedJob> Jobs(StringCode family) { return CaptureJobs(field, family); }
};

// ---- layout ----

TEST_F(BindingMenuTest, LayoutOfTheGamesRegistration) {
    EnterBindingMenu(kKeyboard);
    Put(kKeyboard, 1, 3);  // column 0, slot 1, row 3 (ingame-left)
    // Jobs are kept and the list is cleared, so only the next frame's draws are inspected.
    keepJobs = true;
    ClearJobs(field);
    Step();
    // The panel is 660 high: the first job of the plain box.
    const std::vector<CapturedJob> boxes = Jobs(0x000000000b87633aULL);
    ASSERT_FALSE(boxes.empty());
    // scaleY is half the box height: 330 * 2 = 660.
    EXPECT_EQ(boxes[0].scaleY, 330.0);
    // Delete buttons at column x + 215 on every input row: 12 + 6 of them,
    // rows 30 apart from -250, those under row 3 of column 0 18 lower.
    const std::vector<CapturedJob> deletes = Jobs(C::kDeleteButtonSprite);
    ASSERT_EQ(deletes.size(), 18u);
    for (int r = 1; r <= 12; ++r) {
        EXPECT_EQ(deletes[r - 1].x, kCx - 275 + 215) << r;
        // For example, row 5 sits at 360 - 250 + 150 + 18 = 278, because the 18-pixel gap opens
        // below the cursor row 3.
        EXPECT_EQ(deletes[r - 1].y, kCy - 250 + 30 * r + (r > 3 ? 18 : 0)) << r;
    }
    for (int r = 1; r <= 6; ++r) {
        EXPECT_EQ(deletes[11 + r].x, kCx + 275 + 215) << r;
        EXPECT_EQ(deletes[11 + r].y, kCy - 250 + 30 * r) << "the other column keeps its rows " << r;
    }
    // The highlight: a 30-pixel square around slot 1 of row 3.
    const GameConfiguratorBase::Rect& t = conf->highlightTarget;
    // Column 0 is at x -275, slot 0 is 35 to the right of it, and slots are 45 apart, so slot 1 is
    // centred at -195 and its square spans -210 to -180.
    EXPECT_EQ(t.left, -275 + 35 + 45 - 15);
    EXPECT_EQ(t.right, -275 + 35 + 45 + 15);
    // Row 3 is centred at -250 + 90 = -160, and half a row of 15 gives -175 to -145.
    EXPECT_EQ(t.top, -250 + 30 * 2.5);
    EXPECT_EQ(t.bottom, -250 + 30 * 3.5);
    // The key icons of row 1 (ingame-up: Up in slot 0) at column x + 35.
    const std::vector<CapturedJob> keyIcons = Jobs(InputControl::kIconFamilyKeyboard);
    ASSERT_FALSE(keyIcons.empty());
    EXPECT_EQ(keyIcons[0].id, 200u);
    EXPECT_EQ(keyIcons[0].x, kCx - 275 + 35);
    EXPECT_EQ(keyIcons[0].y, kCy - 250 + 30);
}

TEST_F(BindingMenuTest, HighlightOfTheAssignAllAndTheLowerRows) {
    EnterBindingMenu(kKeyboard);
    struct Case {
        int row;
        double top;
    };
    // These rows span the full width at -250 to 250 and are 30 high. Row 0 sits above the first
    // input row at -275, defaults starts at -250 + 405 + 28 = 183, and save starts 30 lower at
    // 213.
    for (const Case& c : {Case{0, -250 - 15 - 10}, Case{kDefaultsRow, -250 + 30 * 13.5 + 28},
                          Case{kSaveRow, -250 + 30 * 14.5 + 28}}) {
        Put(kKeyboard, 0, c.row);
        Step();
        EXPECT_EQ(conf->highlightTarget.left, -250) << c.row;
        EXPECT_EQ(conf->highlightTarget.right, 250) << c.row;
        EXPECT_EQ(conf->highlightTarget.top, c.top) << c.row;
        EXPECT_EQ(conf->highlightTarget.bottom, c.top + 30) << c.row;
    }
}

// ---- cursor ----

TEST_F(BindingMenuTest, CursorMovesAndSettles) {
    struct Case {
        const char* what;
        int h, row;
        int key;
        bool pending;
        int wantH, wantRow;
    };
    // Each case places the cursor and taps one key. The cursor skips delete buttons on row 0,
    // skips rows that the shorter column lacks, skips the discard row unless edits are pending,
    // and wraps at both ends in both directions.
    const Case cases[] = {
        {"left from slot 0 of column 0 lands on the last delete button", 0, 1, kLeft, false, 9, 1},
        {"... and past the shorter column's end moves down", 0, 8, kLeft, false, 9, kDefaultsRow},
        {"row 0 skips the delete button going right", 3, 0, kRight, false, 5, 0},
        {"row 0 skips the delete button going left", 5, 0, kLeft, false, 3, 0},
        {"row 0 wraps left onto the last slot", 0, 0, kLeft, false, 8, 0},
        {"down in the shorter column skips its empty rows and the discard row", 5, 6, kDown, false, 5,
         kDefaultsRow},
        {"up from there skips them again", 5, kDefaultsRow, kUp, false, 5, 6},
        {"the discard row is reached with pending edits", 0, 12, kDown, true, 0, kRevertRow},
        {"down from save wraps to row 0", 0, kSaveRow, kDown, false, 0, 0},
        {"up from row 0 wraps to save", 0, 0, kUp, false, 0, kSaveRow},
        {"right from the last delete button wraps to slot 0", 9, 2, kRight, false, 0, 2},
    };
    EnterBindingMenu(kKeyboard);
    for (const Case& c : cases) {
        // Fresh edit copies undo the previous case's pending edit.
        for (GameInput* g : control().gameInputOrder) g->BeginEdit();
        if (c.pending) Input("up-left").edit.keyIds[0] = kKeyA;
        // One frame lets the menu see whether edits are pending before the cursor is placed.
        Step();
        Put(kKeyboard, c.h, c.row);
        Tap(c.key);
        EXPECT_EQ(H(kKeyboard), c.wantH) << c.what;
        EXPECT_EQ(Row(kKeyboard), c.wantRow) << c.what;
    }
}

TEST_F(BindingMenuTest, DeleteModeKeepsTheCursorOnInputRows) {
    EnterBindingMenu(kKeyboard);
    struct Case {
        int h, row, key;
        int wantRow;
    };
    // In delete mode the cursor wraps within the input rows of its own column: down from 12 or 6
    // goes to 1, and up from 1 goes to 12 or 6.
    for (const Case& c : {Case{0, 12, kDown, 1}, Case{5, 6, kDown, 1}, Case{0, 1, kUp, 12}, Case{5, 1, kUp, 6}}) {
        conf->transitionState = C::kDeleteMode;
        Put(kKeyboard, c.h, c.row);
        Tap(c.key);
        EXPECT_EQ(Row(kKeyboard), c.wantRow) << c.h << "," << c.row;
        EXPECT_EQ(State(), C::kDeleteMode);
    }
}

// ---- capture ----

TEST_F(BindingMenuTest, OkOnASlotWaitsAndTheNextKeyFillsIt) {
    EnterBindingMenu(kKeyboard);
    Put(kKeyboard, 1, 5);  // charge, slot 1
    Tap(kOk);
    ASSERT_EQ(State(), C::kWaiting);
    EXPECT_EQ(TakeSounds(), Sounds{kDecideSE});
    // Only newly pressed ids count, so the ok key still held from the tap binds nothing.
    Steps(3);
    EXPECT_EQ(State(), C::kWaiting) << "the held ok was not taken";
    Key(kKeyA, true);
    Step();
    EXPECT_EQ(Input("charge").edit.keyIds[1], kKeyA);
    // Capture writes only the edit copy; current changes when the menu saves.
    EXPECT_EQ(Input("charge").current.keyIds[1], -1) << "live bindings change only on saving";
    EXPECT_EQ(State(), GameConfiguratorBase::kShown);
    EXPECT_EQ(LastSounds(), Sounds{kDecideSE});
    EXPECT_EQ(log.MessagesFrom("DisplayConfigMenu"),
              std::vector<std::string>{"inputids_pressed[0] was 30 - this is a valid input"});
}

TEST_F(BindingMenuTest, TheMenuInputsAreBoundLikeAnyKeyWhileWaiting) {
    EnterBindingMenu(kKeyboard);
    Put(kKeyboard, 1, 5);
    Tap(kOk);
    Tap(kCancel);
    // While waiting, cancel is just another key: it is bound and does not move the cursor.
    EXPECT_EQ(Input("charge").edit.keyIds[1], kCancel);
    EXPECT_EQ(Row(kKeyboard), 5) << "cancel did not move the cursor";
}

TEST_F(BindingMenuTest, MouseButtonsCountAsKeyboardAndPadButtonsAreIgnored) {
    const int pad = AttachController("Virtual Pad");
    EnterBindingMenu(kKeyboard);
    Put(kKeyboard, 2, 5);
    Tap(kOk);
    Button(pad, 0, true);
    Step();
    Button(pad, 0, false);
    Step();
    // The keyboard menu ignores pad buttons and keeps waiting.
    EXPECT_EQ(State(), C::kWaiting) << "a pad button in the keyboard menu";
    Mouse(1, true);
    Step();
    Mouse(1, false);
    // Mouse button 1 is bound into the key slots as 1001.
    EXPECT_EQ(Input("charge").edit.keyIds[2], 1001);
    EXPECT_EQ(State(), GameConfiguratorBase::kShown);
}

TEST_F(BindingMenuTest, PadButtonsAreBoundAsTheAnyPadOfTheirCode) {
    const int pad = AttachController("Virtual Pad");
    EnterBindingMenu(kPad);
    Put(kPad, 1, 5);
    Tap(kOk);
    Tap(kKeyA);
    // The pad menu ignores keyboard keys.
    EXPECT_EQ(State(), C::kWaiting) << "a key in the pad menu";
    Button(pad, 1, true);
    Step();
    Button(pad, 1, false);
    const int32_t padButton = control().newInputIds[0];
    ASSERT_GE(padButton, 100000) << "the kit reported the button";
    // The kit reports pad buttons as 100000 or more, and the binding keeps the remainder past
    // 1700000, so 100001 becomes 1700001.
    EXPECT_EQ(Input("charge").edit.padIds[1], 1700000 + padButton % 100000);
}

TEST_F(BindingMenuTest, ScriptedPressedLists) {
    struct Case {
        const char* what;
        int menu;
        std::vector<int32_t> okFrame;  // the list on the frame before the wait
        std::vector<int32_t> next;     // the list of the frame after
        int32_t bound;                 // -1: still waiting
    };
    // Only ids that were not pressed on the previous frame are taken, only the first of them is
    // bound, and ids from the other menu's class are passed over.
    const std::vector<Case> cases = {
        {"pad id 100005 is the any-pad's 1700005", kPad, {}, {100005}, 1700005},
        {"a key down on the previous frame is not bound", kKeyboard, {kOk}, {kOk, kKeyA}, kKeyA},
        {"a stick held since the ok frame is not bound", kPad, {110012}, {110012}, -1},
        {"of two new keys only the first", kKeyboard, {}, {kKeyS, kKeyA}, kKeyS},
        {"the other class is passed over", kKeyboard, {}, {110000, 1003}, 1003},
    };
    for (const Case& c : cases) {
        EnterBindingMenu(c.menu);
        Put(c.menu, 1, 6);  // item, slot 1
        std::vector<int32_t> okFrame = c.okFrame;
        // Pressed lists have two entries, with unused ones padded with -1.
        okFrame.resize(2, -1);
        StepWith({okFrame[0], okFrame[1]});
        // As ok leaves it on its frame.
        conf->transitionState = C::kWaiting;
        conf->frameCounter = 0;
        std::vector<int32_t> next = c.next;
        next.resize(2, -1);
        StepWith({next[0], next[1]});
        const GameInput& item = Input("item");
        EXPECT_EQ(c.menu == kPad ? item.edit.padIds[1] : item.edit.keyIds[1], c.bound) << c.what;
        EXPECT_EQ(State(), c.bound == -1 ? C::kWaiting : GameConfiguratorBase::kShown) << c.what;
        // Closing the configurator lets the next case's EnterBindingMenu start from a closed menu.
        conf->open = false;
    }
}

TEST_F(BindingMenuTest, WaitsEndSilentlyOnceTheCounterPassesTheirLength) {
    struct Case {
        int32_t state;
        int frames;
    };
    EnterBindingMenu(kKeyboard);
    for (const Case& c : {Case{C::kWaiting, 360}, Case{C::kAssigningAll, 420}}) {
        Put(kKeyboard, 1, 5);
        conf->transitionState = c.state;
        conf->frameCounter = 0;
        // The wait survives exactly its length in frames (360 for one slot, 420 for assign-all);
        // the next frame ends it with no binding and no sound.
        Steps(c.frames);
        EXPECT_EQ(State(), c.state) << c.frames;
        Step();
        EXPECT_EQ(State(), GameConfiguratorBase::kShown) << c.frames;
        EXPECT_EQ(Input("charge").edit.keyIds[1], -1);
        EXPECT_EQ(LastSounds(), Sounds{});
    }
}

TEST_F(BindingMenuTest, AssignAllFillsTheChosenSlotDownEachColumn) {
    EnterBindingMenu(kKeyboard);
    Put(kKeyboard, 2, 0);
    // ok on row 0 starts assign-all at row 1, keeping the chosen slot 2.
    Tap(kOk);
    ASSERT_EQ(State(), C::kAssigningAll);
    EXPECT_EQ(Row(kKeyboard), 1);
    EXPECT_EQ(H(kKeyboard), 2);
    // Keys 2 to 19 (the number row and the row below) one after another.
    for (int key = 2; key < 20; ++key) Tap(key);
    EXPECT_EQ(State(), GameConfiguratorBase::kShown);
    EXPECT_EQ(Row(kKeyboard), 0);
    EXPECT_EQ(H(kKeyboard), 2);
    // Keys fill column 0 first and then column 1 in registration order: 2 to 13 go down column 0,
    // and 14 to 19 go down column 1. The cursor then returns to row 0.
    int key = 2;
    for (uint8_t column = 0; column < 2; ++column)
        for (const ConfigRow& row : (*control().GetConfigState(0))[column])
            EXPECT_EQ(control().FindGameInput(row.code)->edit.keyIds[2], key++) << row.code;
}

TEST_F(BindingMenuTest, ATimeOutInsideAssignAllEndsItKeepingWhatWasBound) {
    EnterBindingMenu(kKeyboard);
    Put(kKeyboard, 1, 0);
    Tap(kOk);
    Tap(kKeyA);
    Tap(kKeyS);
    // Two keys bound rows 1 and 2, so the cursor waits on row 3.
    ASSERT_EQ(Row(kKeyboard), 3);
    // 421 frames pass the 420-frame limit, which ends assign-all; bindings made before the timeout
    // stay, and row 3 stays empty.
    Steps(421);
    EXPECT_EQ(State(), GameConfiguratorBase::kShown);
    EXPECT_EQ(Input("ingame-up").edit.keyIds[1], kKeyA);
    EXPECT_EQ(Input("ingame-down").edit.keyIds[1], kKeyS);
    EXPECT_EQ(Input("ingame-left").edit.keyIds[1], -1);
}

// ---- delete mode ----

TEST_F(BindingMenuTest, DeletingTheOnlyBindingOfARequiredInputBlocksSaving) {
    EnterBindingMenu(kKeyboard);
    Put(kKeyboard, 4, 1);  // ingame-up's delete button
    Tap(kOk);
    ASSERT_EQ(State(), C::kDeleteMode);
    // ok on the delete button entered delete mode; right and left then move the cursor from there.
    Tap(kRight);  // wraps to slot 0 of column 1 ...
    Tap(kLeft);   // ... and back onto the delete button
    for (int i = 0; i < 4; ++i) Tap(kLeft);
    ASSERT_EQ(H(kKeyboard), 0);
    TakeSounds();
    Tap(kOk);
    EXPECT_EQ(Input("ingame-up").edit.keyIds[0], -1);
    EXPECT_EQ(TakeSounds(), Sounds{kDecideSE});
    // Removing the only key of a required input blocks saving at once, without a recheck.
    EXPECT_EQ(conf->saveBlocker, C::kBlockedByMissing) << "shown at once";
    Tap(kOk);  // an empty slot again: still a decide sound
    EXPECT_EQ(TakeSounds(), Sounds{kDecideSE});
    Tap(kCancel);
    EXPECT_EQ(State(), GameConfiguratorBase::kShown);
    EXPECT_EQ(TakeSounds(), Sounds{kCancelSE});
    Put(kKeyboard, 0, kSaveRow);
    Tap(kOk);
    // A refused save plays decide and then the extra sound, and the live binding 200 is kept.
    EXPECT_EQ(TakeSounds(), (Sounds{kDecideSE, kExtraSE}));
    EXPECT_EQ(conf->transitionState, GameConfiguratorBase::kShown) << "saving refused";
    EXPECT_EQ(Input("ingame-up").current.keyIds[0], 200);
}

TEST_F(BindingMenuTest, OkOnTheDeleteButtonEndsDeleteMode) {
    EnterBindingMenu(kKeyboard);
    Put(kKeyboard, 9, 2);
    Tap(kOk);
    ASSERT_EQ(State(), C::kDeleteMode);
    TakeSounds();
    Tap(kOk);
    EXPECT_EQ(State(), GameConfiguratorBase::kShown);
    // ok on a delete button leaves delete mode with decide and then cancel sounds, and deletes
    // nothing.
    EXPECT_EQ(TakeSounds(), (Sounds{kDecideSE, kCancelSE}));
    EXPECT_EQ(Input("menu-down").edit.keyIds[0], 208);
}

// ---- conflicts ----

TEST_F(BindingMenuTest, ConflictsFollowTheGroups) {
    struct Edit {
        const char* input;
        int slot;
        int32_t id;
    };
    struct Case {
        const char* what;
        std::vector<Edit> edits;
        bool conflict;
    };
    // Keys are compared only between inputs that share a conflict group, and only in slots 0 to 3.
    // A key repeated within one input, or shared by inputs that are not in a group, is not a
    // conflict.
    const std::vector<Case> cases = {
        {"charge takes item's key", {{"charge", 1, kCancel}}, true},
        {"charge takes pause's key", {{"charge", 1, kEsc}}, true},
        {"ok takes pause's key", {{"ok", 1, kEsc}}, true},
        {"ingame-up and menu-up share a new key", {{"ingame-up", 1, kKeyA}, {"menu-up", 2, kKeyA}}, false},
        {"one key in two slots of one input", {{"charge", 1, kOk}}, false},
        {"a fifth slot is not compared", {{"charge", 4, kCancel}}, false},
    };
    EnterBindingMenu(kKeyboard);
    Recheck();
    EXPECT_FALSE(conf->conflictFound) << "the defaults";
    for (const Case& c : cases) {
        for (GameInput* g : control().gameInputOrder) g->BeginEdit();
        for (const Edit& e : c.edits) Input(e.input).edit.keyIds[e.slot] = e.id;
        Recheck();
        EXPECT_EQ(conf->conflictFound, c.conflict) << c.what;
        EXPECT_EQ(conf->saveBlocker, c.conflict ? C::kBlockedByConflict : C::kNoBlocker) << c.what;
    }
}

TEST_F(BindingMenuTest, ASharedKeyMarksBothSlotsAndBothRowsAndRefusesSaving) {
    EnterBindingMenu(kKeyboard);
    Put(kKeyboard, 1, 5);
    Tap(kOk);
    Tap(kCancel);  // item's key into charge's slot 1
    Step();
    ASSERT_TRUE(conf->conflictFound);
    // The table is indexed by column, row minus one, and slot, and holds the code of the other
    // input that shares the key. Charge is row 5, so index 4 slot 1 names item, item's row 6 slot
    // 0 names charge, and charge's slot 0 stays empty.
    EXPECT_EQ(conf->conflictTable[0][4][1], StrCode("item"));
    EXPECT_EQ(conf->conflictTable[0][5][0], StrCode("charge"));
    EXPECT_EQ(conf->conflictTable[0][4][0], 0u);
    keepJobs = true;
    ClearJobs(field);
    Step();
    // Slot badges at (slot x - 13, y - 13) and the two rows' warnings at
    // (column x - 248, y - 16), one priority above the menu.
    std::vector<std::pair<double, double>> warnings;
    for (const CapturedJob& j : Jobs(C::kWarningSprite)) {
        EXPECT_EQ(j.priority, 21);
        warnings.push_back({j.x - kCx, j.y - kCy});
    }
    // These are -100 and -52.
    const double chargeY = -250 + 150, itemY = -250 + 180 + 18;  // item stands under the cursor row
    const std::vector<std::pair<double, double>> expected = {
        {-275 + 35 + 45 - 13, chargeY - 13}, {-275 - 248, chargeY - 16}, {-275 + 35 - 13, itemY - 13},
        {-275 - 248, itemY - 16}};
    EXPECT_EQ(warnings, expected);
    int magenta = 0;
    for (const CapturedJob& j : Jobs(0x000000000b87633aULL)) magenta += (j.color & 0xFFFFFF) == 0xFF00FF;
    EXPECT_EQ(magenta, 2);
    keepJobs = false;
    Put(kKeyboard, 0, kSaveRow);
    TakeSounds();
    Tap(kOk);
    EXPECT_EQ(TakeSounds(), (Sounds{kDecideSE, kExtraSE}));
    EXPECT_EQ(State(), GameConfiguratorBase::kShown);
}

TEST_F(BindingMenuTest, TheLastWarnedRowPicksTheSaveRowsDescription) {
    EnterBindingMenu(kKeyboard);
    // A conflict in column 0 and a missing binding in column 1: drawn later.
    Input("charge").edit.keyIds[1] = kCancel;
    Input("ok").edit.keyIds[0] = -1;
    Recheck();
    EXPECT_EQ(conf->saveBlocker, C::kBlockedByMissing);
    // The other way round: the conflict drawn last.
    for (GameInput* g : control().gameInputOrder) g->BeginEdit();
    Input("ingame-up").edit.keyIds[0] = -1;
    Input("ok").edit.keyIds[1] = kEsc;
    Recheck();
    EXPECT_EQ(conf->saveBlocker, C::kBlockedByConflict);
}

TEST_F(BindingMenuTest, AColumnLongerThanTheTableIsMarkedOnlyWithinIt) {
    // 60 more inputs in column 0: 72 rows, the last one sharing charge's key.
    control().configGroup = 0;
    std::string name;
    for (int i = 0; i < 60; ++i) {
        name = "extra-" + std::to_string(i);
        GameInput* g = control().GetGameInput(name.c_str());
        control().AddToConfigGroup(name.c_str());
        // Joining charge's group makes a shared key with charge a conflict.
        g->conflicts.insert(StrCode("charge"));
    }
    EnterBindingMenu(kKeyboard);
    // kOk is charge's slot-0 key, so the 72nd row now shares it.
    Input(name.c_str()).edit.keyIds[0] = kOk;
    Recheck();
    Recheck();
    EXPECT_TRUE(conf->conflictFound);
    // The table holds fewer rows than the column does, so only charge's side of the pair is
    // marked.
    EXPECT_EQ(conf->conflictTable[0][4][0], StrCode(name.c_str()));
    EXPECT_EQ(log.Count("configuration column 0 holds 72 inputs"), 1) << "logged once";
}

// ---- save, discard, defaults ----

TEST_F(BindingMenuTest, SavingAppliesAndStoresEveryInputAndReadsBackFromTheFile) {
    EnterBindingMenu(kKeyboard);
    Put(kKeyboard, 1, 5);
    Tap(kOk);
    Tap(kKeyA);
    Put(kKeyboard, 0, kSaveRow);
    TakeSounds();
    Tap(kOk);
    // Saving plays decide and then cancel, and applies the edits to the live bindings.
    EXPECT_EQ(TakeSounds(), (Sounds{kDecideSE, kCancelSE}));
    EXPECT_EQ(Input("charge").current.keyIds[1], kKeyA);
    ASSERT_TRUE(RunUntilShown(C::kRootMenu));
    // Every input is stored under "keyconfig_" + its name.
    TempDir dir;
    const std::string file = (dir.path() / "settings.dat").string();
    SettingsStore().Serialize();
    ASSERT_TRUE(SettingsStore().WriteToFile(file.c_str()));
    SaveFileHandler reread;
    ASSERT_TRUE(reread.LoadFromFile(file.c_str()));
    // Each slot is stored as inputid-k or inputid-p followed by its index, with -1 for an empty
    // slot; slot 9 is stored too.
    EXPECT_EQ(reread.GetInt(StrCode("keyconfig_charge"), StrCode("inputid-k1")), kKeyA);
    EXPECT_EQ(reread.GetInt(StrCode("keyconfig_charge"), StrCode("inputid-k0")), kOk);
    EXPECT_EQ(reread.GetInt(StrCode("keyconfig_charge"), StrCode("inputid-p0")), 1710009);
    EXPECT_EQ(reread.GetInt(StrCode("keyconfig_cancel"), StrCode("inputid-k9")), -1);
    // A fresh start on that file binds A to charge.
    SettingsStore().Clear();
    ASSERT_TRUE(SettingsStore().LoadFromFile(file.c_str()));
    // A renewed control with the defaults registered again takes its bindings from the loaded
    // settings in Initialize.
    test_support::Renew(control());
    registerDefaultInputs();
    control().Initialize();
    EXPECT_EQ(Input("charge").current.keyIds[1], kKeyA);
    EXPECT_EQ(Input("charge").current.keyIds[0], kOk);
}

TEST_F(BindingMenuTest, DefaultsSavedInTheKeyboardMenuRestoreThePadsToo) {
    Input("ok").current.padIds[0] = 1710005;
    Input("charge").current.keyIds[0] = kKeyA;
    EnterBindingMenu(kKeyboard);
    Put(kKeyboard, 0, kDefaultsRow);
    Tap(kOk);
    // Defaults restore both classes, so the pad binding 1710005 goes back to 1710012 even in the
    // keyboard menu.
    EXPECT_EQ(Input("ok").edit.padIds[0], 1710012);
    Step();
    EXPECT_TRUE(conf->pendingEdits);
    Put(kKeyboard, 0, kSaveRow);
    Tap(kOk);
    EXPECT_EQ(Input("ok").current.padIds[0], 1710012);
    EXPECT_EQ(Input("charge").current.keyIds[0], kOk);
}

TEST_F(BindingMenuTest, RestoredDefaultsArePendingOnlyWhereTheyDifferFromTheLiveBindings) {
    EnterBindingMenu(kPad);
    Put(kPad, 0, kDefaultsRow);
    Tap(kOk);
    // Restored defaults that match the live bindings leave nothing pending.
    EXPECT_FALSE(conf->pendingEdits) << "the live bindings are the defaults";
    Input("pause").current.padIds[0] = 1710006;
    Tap(kOk);
    EXPECT_TRUE(conf->pendingEdits);
    // Only the slot whose live binding differs from its default counts as edited.
    EXPECT_FALSE(Input("pause").IsEdited(1, 1));
    EXPECT_TRUE(Input("pause").IsEdited(1, 0));
}

TEST_F(BindingMenuTest, CancelWithPendingEditsDiscardsThenLeavesWithoutSaving) {
    EnterBindingMenu(kPad);
    Input("item").edit.padIds[1] = 1710001;
    Put(kPad, 2, 3);
    Tap(kCancel);
    // With pending edits, cancel first jumps to the discard row, a second cancel reverts the edits
    // and moves to save, and a third leaves for the root menu with cancel and then decide sounds.
    EXPECT_EQ(Row(kPad), kRevertRow);
    Tap(kCancel);
    EXPECT_EQ(Row(kPad), kSaveRow);
    EXPECT_FALSE(Input("item").IsEdited(1, -1));
    EXPECT_NE(State(), GameConfiguratorBase::kLeaving);
    TakeSounds();
    Tap(kCancel);
    EXPECT_EQ(TakeSounds(), (Sounds{kCancelSE, kDecideSE}));
    EXPECT_EQ(conf->nextMenuIndex, C::kRootMenu);
    EXPECT_EQ(Input("item").current.padIds[1], -1) << "nothing applied";
}

TEST_F(BindingMenuTest, WithoutPendingEditsCancelGoesToSaveAndSaveStillStores) {
    EnterBindingMenu(kKeyboard);
    Put(kKeyboard, 0, 2);
    Tap(kCancel);
    EXPECT_EQ(Row(kKeyboard), kSaveRow);
    // The store is emptied so the values read below come from this save, which writes every input,
    // including unbound slots as -1.
    SettingsStore().Clear();
    Tap(kOk);
    EXPECT_EQ(conf->nextMenuIndex, C::kRootMenu);
    EXPECT_EQ(SettingsStore().GetInt(StrCode("keyconfig_diagonal1"), StrCode("inputid-k0")), -1);
    EXPECT_EQ(SettingsStore().GetInt(StrCode("keyconfig_pause"), StrCode("inputid-p0")), 1710004);
}

TEST_F(BindingMenuTest, TheMenuIsDrivenByTheLiveBindings) {
    EnterBindingMenu(kKeyboard);
    Input("ok").edit.keyIds[0] = kKeyA;  // edited, not saved
    Put(kKeyboard, 0, 1);
    // Navigation reads the live bindings: A, edited into ok, does nothing, and the live ok key
    // still starts a wait.
    Tap(kKeyA);
    EXPECT_EQ(State(), GameConfiguratorBase::kShown);
    Tap(kOk);
    EXPECT_EQ(State(), C::kWaiting);
}

}  // namespace
