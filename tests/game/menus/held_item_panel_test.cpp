// The held-item panel on the live loadout page: its item table, the cursor's
// wrapping and keeping, availability from the save store, refusing locked
// items, the loadout written on confirmation, and the slide timelines.
#include "game/menus/held_item_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "game/menus/loadout_page.h"
#include "game/menus/prompt_labels.h"
#include "game/world/entities/held_item.h"
#include "tests/game/menus/menu_flow_fixture.h"

namespace {

// Each test drives the menus one Frame at a time with the keys held in that frame. It then reads
// the live panel state, the draw jobs captured on field_, the sounds played and the prompt labels.
class HeldItemPanelTest : public MenuFlowFixture {
protected:
    // This is a reference into the live menu state, so a test that assigns the cursor here changes
    // what the next Frame reads and draws.
    HeldItemPanelState& panel() { return menus().loadout.heldItem; }
    // The loadout live on its item panel (EASY confirmed).
    void OpenItems() {
        // Z confirms the first loadout step, and the 20 frames let the slide finish before the
        // step is checked.
        OpenLoadout();
        Frame({kZ});
        Frames(20);
        ASSERT_EQ(menus().loadout.loadoutStep, 1);
    }
    // The shadow and the card of a row, in that order.
    std::vector<CapturedJob> CardJobs(int row) {
        std::vector<CapturedJob> jobs;
        // Capture order is kept, so callers can index [0] as the shadow and [1] as the card.
        for (const CapturedJob& j : CaptureJobs(field_, kLoadoutItemIconFamily)) {
            if (j.id == kHeldItemRows[row].cardId) jobs.push_back(j);
        }
        return jobs;
    }
    LoadoutListView View() {
        HeldItemPanelState& h = panel();
        // The view points at the panel's own cursor, cards, availability and view position, so
        // activateLoadoutList writes its results straight back into panel().
        return {kHeldItemRows, h.cursor, h.cards, h.availability, h.spritesSet, h.viewX, h.viewY};
    }
};

TEST_F(HeldItemPanelTest, TheTableListsTheFourteenItemsInRowOrder) {
    const struct {
        uint64_t code;
        const char* label;
    } want[kHeldItemRowCount] = {
        {0x000000000002B595ull, "TYPE : N/A"},     {0x00000652452B7AD7ull, "TYPE : PASSIVE"},
        {0x000000017C73A0F8ull, "TYPE : ACTIVE"},  {0x000000017C705567ull, "TYPE : ACTIVE"},
        {0x0000D09CAC214EA0ull, "TYPE : ACTIVE/PASSIVE"}, {0x00000652682452F8ull, "TYPE : ACTIVE"},
        {0x00000652682790F1ull, "TYPE : PASSIVE"}, {0x001ae3f90611b8aaull, "TYPE : ACTIVE"},
        {0x000000017C73CE3Aull, "TYPE : ACTIVE/PASSIVE"}, {0x0000003109E09192ull, "TYPE : PASSIVE"},
        {0x0000D09CEEBC1237ull, "TYPE : ACTIVE"},  {0x000000000B877031ull, "TYPE : PASSIVE"},
        {0x0000D09F5F225ABAull, "TYPE : ACTIVE"},  {0x037773758DB4A81Eull, "TYPE : PASSIVE"},
    };
    // Each row's code is also its card id, and every row is shown; streaming i names the failing
    // row.
    for (int i = 0; i < kHeldItemRowCount; ++i) {
        EXPECT_EQ(kHeldItemRows[i].code, want[i].code) << i;
        EXPECT_EQ(kHeldItemRows[i].cardId, want[i].code) << i;
        EXPECT_EQ(std::string(kHeldItemRows[i].typeLabel), want[i].label) << i;
        EXPECT_TRUE(kHeldItemRows[i].shown) << i;
    }
}

// Up from row 0 wraps to row 13 and down from row 13 wraps to row 0. Left and right step by one as
// well, and each key pressed in a frame plays one cursor sound, so up+down on row 5 ends on row 5
// with two sounds.
TEST_F(HeldItemPanelTest, TheCursorStartsOnTheCharmWrapsAndStaysBetweenVisits) {
    OpenItems();
    EXPECT_EQ(panel().cursor, 1);
    const struct {
        int from;
        std::initializer_list<int> keys;
        int want;
        size_t sounds;
    } cases[] = {
        {0, {kUp}, 13, 1},   {13, {kDown}, 0, 1},       {5, {kLeft}, 4, 1},
        {5, {kRight}, 6, 1}, {5, {kUp, kDown}, 5, 2},   {0, {kLeft, kRight}, 0, 2},
    };
    for (const auto& c : cases) {
        panel().cursor = c.from;
        Frame(c.keys);
        EXPECT_EQ(panel().cursor, c.want) << c.from;
        EXPECT_EQ(SoundsOf(kMenuCursorSE).size(), c.sounds) << c.from;
        // An empty frame releases the keys before the next case sets its row.
        Frame();
    }
    panel().cursor = 4;
    // X goes back to step 0 and Z reopens the panel; the cursor was left on row 4, so row 4 must
    // still be there afterwards.
    Frame({kX});
    Frames(20);
    ASSERT_EQ(menus().loadout.loadoutStep, 0);
    Frame({kZ});
    Frames(20);
    EXPECT_EQ(panel().cursor, 4) << "the row is kept when the panel comes back";
}

TEST_F(HeldItemPanelTest, AvailabilityFollowsTheItemAndSpecialUnlockQueries) {
    // These are row indices into kHeldItemRows.
    const int kOrsoline = 7, kMallet = 5;
    const struct {
        int row;
        bool obtained;
        bool unlocked;
        // Rows 0 and 2 are available whatever the store holds. The mallet is locked until its
        // obtained count is 1. The orsoline stays hidden until the special unlock entry is 1, even
        // with no obtained count.
        LoadoutAvailability want;
    } cases[] = {
        {0, false, false, kLoadoutAvailable},  // no item: always there
        {2, false, false, kLoadoutAvailable},  // meat: always there
        {kMallet, false, false, kLoadoutLocked},
        {kMallet, true, false, kLoadoutAvailable},
        {kOrsoline, false, false, kLoadoutHidden},
        {kOrsoline, false, true, kLoadoutAvailable},
    };
    for (const auto& c : cases) {
        const uint64_t code = kHeldItemRows[c.row].code;
        GameStore().GetInt(ObtainedItemCategory, code) = c.obtained ? 1 : 0;
        GameStore().GetInt(UnlockStateCategory, UnlockItemOrsoline) = c.unlocked ? 1 : 0;
        // Availability is recomputed here from the store alone, with no frame in between.
        activateLoadoutList(View());
        EXPECT_EQ(panel().availability[c.row], c.want) << c.row << " " << c.obtained << c.unlocked;
    }
}

TEST_F(HeldItemPanelTest, TheOpenCardIsColouredByAvailabilityOverItsShadow) {
    OpenItems();
    const struct {
        int row;
        int shadow, card;
    } cases[] = {
        {2, 0x004466, 0xffffff},   // meat, available
        {5, 0x000000, 0x1002222},  // mallet, locked
        {7, 0x000000, 0x1220022},  // orsoline, hidden
    };
    for (const auto& c : cases) {
        // Starting one row above and pressing down moves the cursor onto the row, and 20 frames
        // let its card open.
        panel().cursor = c.row - 1;
        Frame({kDown});
        Frames(20);
        const auto jobs = CardJobs(c.row);
        ASSERT_EQ(jobs.size(), 2u) << c.row;
        EXPECT_EQ(jobs[0].color, c.shadow) << c.row;
        EXPECT_EQ(jobs[1].color, c.card) << c.row;
        // The shadow sits 6 right of and 6 below the card at the same priority. An available row
        // gives the shadow 0x004466 and a white card, while the locked and hidden rows share a
        // black shadow and differ in card colour.
        EXPECT_DOUBLE_EQ(jobs[0].x, jobs[1].x + 6) << c.row;
        EXPECT_DOUBLE_EQ(jobs[0].y, jobs[1].y + 6) << c.row;
        EXPECT_DOUBLE_EQ(jobs[1].scaleX, 3.0) << c.row;
        EXPECT_EQ(jobs[0].priority, jobs[1].priority) << c.row;
    }
}

TEST_F(HeldItemPanelTest, TheShadowDoesNotSpeedUpTheCardsAnimation) {
    OpenItems();
    // Each card is drawn twice per frame, as its shadow and as the card itself, yet its entry
    // counter must advance by exactly 1 per frame.
    const int before = panel().cards[3].entry.counter;
    Frame();
    EXPECT_EQ(panel().cards[3].entry.counter - before, 1);
}

TEST_F(HeldItemPanelTest, OkOnALockedRowDoesNothingButCancelStillGoesBack) {
    OpenItems();
    panel().cursor = 5;  // mallet, locked in a fresh save
    Frame();
    // With the cursor on a locked row, no ok prompt is offered, but the back prompt stays.
    EXPECT_TRUE(PromptLabels("ok").empty());
    EXPECT_EQ(PromptLabels("cancel"), std::vector<uint64_t>{kPromptBackLabel});
    Frame({kZ});
    EXPECT_TRUE(SoundsOf(kMenuDecideSE).empty());
    EXPECT_EQ(menus().loadout.loadoutStep, 1);
    // This empty frame releases Z so that the X in the next frame counts as a fresh press.
    Frame();
    Frame({kX});
    EXPECT_EQ(SoundsOf(kMenuCancelSE).size(), 1u);
    EXPECT_EQ(menus().loadout.loadoutStep, 0);
}

TEST_F(HeldItemPanelTest, TheConfirmedLoadoutWritesTheCursorRowsCodeLowHalfFirst) {
    OpenItems();
    EXPECT_EQ(PromptLabels("ok"), std::vector<uint64_t>{kPromptConfirmLabel});
    EXPECT_EQ(PromptLabels("menu-up"), std::vector<uint64_t>{kPromptMoveLabel});
    EXPECT_EQ(PromptLabels("menu-down"), std::vector<uint64_t>{kPromptMoveLabel});
    Frame({kZ});  // the charm, row 1
    Frames(20);
    int low = 0, high = 0;
    // The first Z on row 1 writes nothing. The pair appears only after the second Z, following the
    // 20-frame wait.
    EXPECT_FALSE(pages().GetPair(kLoadoutKey, &low, &high));
    Frame({kZ});
    ASSERT_TRUE(pages().GetPair(kLoadoutKey, &low, &high));
    EXPECT_EQ(static_cast<uint32_t>(low), 0x452b7ad7u);
    EXPECT_EQ(static_cast<uint32_t>(high), 0x652u);
    // The low half 0x452b7ad7 and the high half 0x652 recombine as (0x652 << 32) | 0x452b7ad7 =
    // 0x00000652452B7AD7, which is row 1's code in the table.
    EXPECT_EQ(static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 | static_cast<uint32_t>(low), kCharmItemCode);
}

TEST_F(HeldItemPanelTest, CardsAndLabelFollowTheSlideTimelines) {
    OpenItems();
    Frames(40);  // the view settled on the cursor card
    LoadoutPageState& s = menus().loadout;
    ProcessEntryData entry;
    entry.usability = kPageActivated;
    const struct {
        int slide;
        double cursorX, cursorY, otherX, otherY;
        double labelY;
    } cases[] = {
        {0, 1600, 360, 1600, 360, 1020},
        {12, 300, 250, 300, 250, 272},
        {24, 640, 490, -1000, 250, 1020},
    };
    for (const auto& c : cases) {
        s.loadoutSlide = c.slide;
        ClearJobs(field_);
        // Calling the panel directly with an activated entry and a set loadoutSlide isolates the
        // slide timeline from frame timing.
        heldItemPanel(&entry, &field_, nullptr, 5, 1);  // drawn, not the active step
        const auto cursor = CardJobs(1);
        const auto other = CardJobs(2);
        ASSERT_EQ(cursor.size(), 2u);
        ASSERT_EQ(other.size(), 2u);
        EXPECT_NEAR(cursor[1].x, c.cursorX, 1e-9) << c.slide;
        EXPECT_NEAR(cursor[1].y, c.cursorY, 1e-9) << c.slide;
        // The other card is drawn 15 right of and 150 below its timeline point. At slide 24 the
        // cursor card reaches (640, 490) while the other card has moved off to x -1000.
        EXPECT_NEAR(other[1].x, c.otherX + 15, 1e-9) << c.slide;
        EXPECT_NEAR(other[1].y, c.otherY + 150, 1e-9) << c.slide;
        int black = 0, white = 0;
        for (const CapturedJob& j : CaptureJobs(field_, kSpriteGlyphFont)) {
            if (j.color == 0xffffff) {
                ++white;
                // The label is off screen at y 1020 at slides 0 and 24, and sits at y 272 halfway
                // through, at slide 12.
                EXPECT_NEAR(j.y, c.labelY, 1e-9) << c.slide;
            } else {
                ++black;
            }
        }
        // There is one white glyph per character of row 1's label, 14 in all, and sixteen black
        // glyph jobs for each white one.
        EXPECT_EQ(white, static_cast<int>(std::string("TYPE : PASSIVE").size())) << c.slide;
        EXPECT_EQ(black, 16 * white) << c.slide;
    }
}

}  // namespace
