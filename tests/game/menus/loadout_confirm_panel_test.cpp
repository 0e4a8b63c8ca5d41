// The loadout confirmation panel on the live loadout page: the bouncing line
// between the character's icons as two queued text jobs, its inputs and its
// silence to the notices.
#include "game/menus/loadout_confirm_panel.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/media/font_control.h"
#include "game/menus/loadout_page.h"
#include "game/menus/menu_state.h"
#include "game/menus/prompt_labels.h"
#include "tests/game/menus/menu_flow_fixture.h"
#include "tests/support/small_texts.h"
#include "tests/support/temp_dir.h"

namespace {

// Both fonts the panel draws with are registered from one temporary font file, and texts_ supplies
// the confirmation line, so the panel has a string to measure and fonts to draw it with.
class LoadoutConfirmPanelTest : public MenuFlowFixture {
protected:
    void SetUp() override {
        MenuFlowFixture::SetUp();
        fontFile_ = dir_.Write("talk.dft", "size=16\n");
        FontControl& fonts = FontControl::GetInstance();
        for (const char* font : {"talk-text", "talk-text-edge"}) {
            // createFont returns -1 when it fails; streaming the name shows which of the two fonts
            // failed, and the ASSERT ends SetUp at once.
            ASSERT_NE(fonts.createFont(StrCode(font), fontFile_.c_str(), 0, 0, 0, 0), -1) << font;
        }
    }
    // To the confirmation panel of the scenario's character, at rest.
    void OpenConfirmation(int scenario) {
        // Each Z confirms one panel, taking loadoutStep from 0 to 2; the 30 frames let
        // loadoutSlide climb one unit a frame to 24. An ASSERT here returns only from this helper,
        // so a caller keeps running after a failure.
        OpenLoadout(scenario);
        Frame({kZ});
        Frames(2);
        Frame({kZ});
        Frames(30);
        ASSERT_EQ(menus().loadout.loadoutStep, 2);
        ASSERT_EQ(menus().loadout.loadoutSlide, 24);
    }
    // Only text jobs at priority 21 are kept, and each captured id is turned back into
    // FontControl's job. When nothing matches, *priority keeps the caller's value.
    std::vector<FontControl::TextJob> TextJobs(int* priority) {
        std::vector<FontControl::TextJob> jobs;
        for (const CapturedJob& j : CaptureJobs(field_, DrawFamily::TextJob)) {
            if (j.priority != 21) continue;  // the title's version text
            jobs.push_back(FontControl::GetInstance().GetTextJob(static_cast<int>(j.id)));
            *priority = j.priority;
        }
        return jobs;
    }

    // The one string the panel shows; its measured width places both the text and the icons.
    SmallTexts texts_{"LOADOUT_CONFIRM,`Start the run?`"};
    TempDir dir_{true};
    std::filesystem::path fontFile_;
};

// The expected place is computed here. x centres the measured width on 640. y is 160 −
// 8·|sin(callCount·10°)|, so at callCount 9 the line is 8 above 160 and at 18 it is back on 160.
// The left icon sits 60 left of x and 10 below y, and the right icon 56 past the text's right end.
TEST_F(LoadoutConfirmPanelTest, TheLineBouncesBetweenTheCharactersIcons) {
    const struct {
        int scenario;
        uint64_t left, right;
        uint64_t leftId;
    } cases[] = {
        {1, 0x000000310a22a207ull, 0xcb6cb0f13634f8e3ull, 522},
        {2, 0x000000310a2440edull, 0x2270b8f56bba7200ull, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        // Fresh screens for each scenario; the ProcessManager reset at the end of the loop body
        // clears the pages the previous case opened.
        menuScreens() = MenuScreens{};
        OpenConfirmation(c.scenario);
        EXPECT_EQ(PromptLabels("ok"), std::vector<uint64_t>{kPromptStartLabel});
        EXPECT_EQ(PromptLabels("cancel"), std::vector<uint64_t>{kPromptBackLabel});
        const int w = FontControl::GetInstance().getTextWidth(StrCode("talk-text"), "%s", "Start the run?");
        ASSERT_GT(w, 0);
        const int calls = pages().GetEntry(loadoutPage)->callCount;
        const double x = 640 - w / 2.0;
        const double y = 160 - 8 * std::fabs(std::sin(calls * 10 * std::numbers::pi / 180));

        // Each icon is looked up by its own draw code and must appear exactly once.
        const auto left = CaptureJobs(field_, c.left);
        const auto right = CaptureJobs(field_, c.right);
        ASSERT_EQ(left.size(), 1u);
        ASSERT_EQ(right.size(), 1u);
        EXPECT_EQ(left[0].id, c.leftId);
        EXPECT_DOUBLE_EQ(left[0].x, x - 60);
        EXPECT_DOUBLE_EQ(left[0].y, y + 10);
        EXPECT_DOUBLE_EQ(right[0].x, 640 + w / 2.0 + 56);
        EXPECT_EQ(left[0].priority, 21);

        int priority = -1;
        const auto jobs = TextJobs(&priority);
        ASSERT_EQ(jobs.size(), 2u);
        EXPECT_EQ(priority, 21);
        // The first job is the white edge copy in the edge font, drawn 2 up and 2 left. The second
        // is the main text with a white edge. The int casts match the panel truncating the
        // fractional position.
        EXPECT_EQ(jobs[0].x, static_cast<int>(x - 2));
        EXPECT_EQ(jobs[0].y, static_cast<int>(y - 2));
        EXPECT_EQ(jobs[0].colour, 0xffffff);
        EXPECT_EQ(jobs[0].fontHandle, FontControl::GetInstance().GetFontInfo(StrCode("talk-text-edge"))->handle);
        EXPECT_EQ(jobs[1].x, static_cast<int>(x));
        EXPECT_EQ(jobs[1].y, static_cast<int>(y));
        EXPECT_EQ(jobs[1].colour, 0x330011);
        EXPECT_EQ(jobs[1].edgeColour, 0xffffff);
        EXPECT_EQ(jobs[1].lineAdvance, 25);
        EXPECT_EQ(jobs[1].text, "Start the run?");
        // After the frame, no text is left queued in FontControl itself.
        EXPECT_FALSE(FontControl::GetInstance().IsQueuedText());
        ProcessManager::GetInstance().Reset();
    }
}

// One frame after the second confirmation the slide is only 13 of its 24, and the line is still
// well above the screen top.
TEST_F(LoadoutConfirmPanelTest, TheLineDropsInFromAbove) {
    OpenLoadout();
    Frame({kZ});
    Frames(2);
    Frame({kZ});
    Frame();  // slide 13
    int priority = 0;
    const auto jobs = TextJobs(&priority);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_LT(jobs[1].y, -150);
}

// Cancel on the confirmation plays the cancel sound once and returns to panel 1 while the page
// stays activated.
TEST_F(LoadoutConfirmPanelTest, CancelReturnsToTheItemPanel) {
    OpenConfirmation(1);
    Frame({kX});
    EXPECT_EQ(SoundsOf(kMenuCancelSE).size(), 1u);
    EXPECT_EQ(menus().loadout.loadoutStep, 1);
    EXPECT_TRUE(pages().IsActivated(loadoutPage));
}

// Each notice is passed as both step and index. ClearJobs runs first, so an empty capture shows
// these calls queued nothing at all.
TEST_F(LoadoutConfirmPanelTest, NoticesAreAnsweredWithNothing) {
    OpenLoadout();
    ProcessEntryData* entry = pages().GetEntry(loadoutPage);
    ClearJobs(field_);
    for (int notice : {kLoadoutBackedOut, kLoadoutConfirmed}) {
        EXPECT_EQ(loadoutConfirmPanel(entry, &field_, loadoutPage, notice, notice), 0);
    }
    EXPECT_TRUE(CaptureJobs(field_).empty());
}

}  // namespace
