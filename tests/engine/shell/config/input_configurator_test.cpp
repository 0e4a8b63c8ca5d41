// The input configurator's root menu on the game's registered inputs: its
// rows and highlight, wrapping, cancel to Close and closing, re-detection,
// the way into the binding menus, the Steam Input variant through the Steam
// stand-in, and what it ignores while it fades out.
#include "engine/shell/config/input_configurator.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/media/button_prompt.h"
#include "engine/shell/engine.h"
#include "tests/support/input_configurator_fixture.h"

namespace {

using Sounds = std::vector<StringCode>;
// Short names for the base's default sound codes, which each tap's queued sounds are compared
// against.
constexpr StringCode kCursorSE = GameConfiguratorBase::kMenuCursorSE;
constexpr StringCode kDecideSE = GameConfiguratorBase::kMenuDecideSE;
constexpr StringCode kCancelSE = GameConfiguratorBase::kMenuCancelSE;

class InputConfiguratorRootTest : public InputConfiguratorFixture {};

// The rows stand at -120, -80, -40 and +40, and the highlight target reaches 200 either side and
// 16 above and below. Down from Close wraps to row 1 and up from row 1 wraps to Close. The four
// downs and one up make five cursor sounds, all played on press frames.
TEST_F(InputConfiguratorRootTest, RowsAreHighlightedAtTheirHeightsAndWrapBothWays) {
    OpenShown();
    // The rows stand at -120, -80, -40 and +40; the highlight reaches 200
    // either side and 16 above and below.
    const double rowY[] = {-120, -80, -40, 40};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(conf->RootCursor(), row);
        const GameConfiguratorBase::Rect& t = conf->highlightTarget;
        EXPECT_EQ(t.left, -200);
        EXPECT_EQ(t.right, 200);
        EXPECT_EQ(t.top, rowY[row] - 16) << row;
        EXPECT_EQ(t.bottom, rowY[row] + 16) << row;
        Tap(kDown);
        EXPECT_EQ(LastSounds(), Sounds{}) << "the release frame plays nothing";
    }
    EXPECT_EQ(conf->RootCursor(), InputConfigurator::kRootRow1) << "down from Close gives the first row";
    Tap(kUp);
    EXPECT_EQ(conf->RootCursor(), InputConfigurator::kRootRowClose) << "up from the first row gives Close";
    EXPECT_EQ(TakeSounds(), Sounds(5, kCursorSE));
}

// Cancel away from Close only moves the cursor to Close, with the cancel sound, and the
// configurator stays open and not leaving. Cancel on Close queues cancel then decide, and sets the
// next menu to close, which finishes within 20 steps.
TEST_F(InputConfiguratorRootTest, CancelGoesToCloseThenCloses) {
    OpenShown();
    conf->RootCursor() = InputConfigurator::kRootRow2;
    Tap(kCancel);
    EXPECT_EQ(conf->RootCursor(), InputConfigurator::kRootRowClose);
    EXPECT_TRUE(conf->IsOpen());
    EXPECT_NE(conf->transitionState, GameConfiguratorBase::kLeaving);
    EXPECT_EQ(TakeSounds(), Sounds{kCancelSE});
    Tap(kCancel);
    EXPECT_EQ(TakeSounds(), (Sounds{kCancelSE, kDecideSE}));
    EXPECT_EQ(conf->nextMenuIndex, GameConfiguratorBase::kCloseConfigurator);
    int frames = 0;
    while (Step() == 0) ASSERT_LT(++frames, 20);
    EXPECT_FALSE(conf->IsOpen());
}

// OK on Close queues the same two sounds as cancel on Close, but in the reverse order: decide,
// then cancel.
TEST_F(InputConfiguratorRootTest, OkOnCloseClosesWithTheDecideAndCancelSounds) {
    OpenShown();
    conf->RootCursor() = InputConfigurator::kRootRowClose;
    Tap(kOk);
    EXPECT_EQ(TakeSounds(), (Sounds{kDecideSE, kCancelSE}));
    EXPECT_EQ(conf->nextMenuIndex, GameConfiguratorBase::kCloseConfigurator);
}

TEST_F(InputConfiguratorRootTest, RedetectCountsThePadsAgainAndFadesInFromHalfway) {
    AttachController("Virtual Pad");
    OpenShown();
    // Setting the count to 0 lets the test see that the press frame really counts the pads again,
    // instead of keeping the old count.
    control().padCount = 0;  // as if the pad came after the last look
    Key(kOk, true);
    Step();
    EXPECT_EQ(control().padCount, 1);
    EXPECT_EQ(conf->transitionState, GameConfiguratorBase::kEntering);
    EXPECT_EQ(conf->frameCounter, 5);
    EXPECT_EQ(conf->RootCursor(), InputConfigurator::kRootRow1);
    EXPECT_EQ(conf->menuIndex, InputConfigurator::kRootMenu);
    // It takes input again at once, during the half fade.
    Key(kOk, false);
    Step();
    Tap(kDown);
    EXPECT_EQ(conf->RootCursor(), InputConfigurator::kRootRow2);
    EXPECT_EQ(conf->transitionState, GameConfiguratorBase::kEntering);
}

TEST_F(InputConfiguratorRootTest, BindingRowsCopyEveryLiveBindingIntoTheEditCopyFirst) {
    struct Case {
        int row;
        int menu;
    };
    for (const Case& c : {Case{InputConfigurator::kRootRow2, InputConfigurator::kKeyboardMenu},
                          Case{InputConfigurator::kRootRow3, InputConfigurator::kPadMenu}}) {
        // Planted values in every input's edit copy must be gone right after the OK press. That
        // shows the live bindings are copied into the edit copy on the press frame, before the
        // fade.
        for (GameInput* g : control().gameInputOrder) {
            g->edit.keyIds[2] = 77;
            g->edit.padIds[3] = 1710007;
        }
        conf->Open();
        ASSERT_TRUE(RunUntilShown(InputConfigurator::kRootMenu));
        conf->RootCursor() = c.row;
        Tap(kOk);
        for (GameInput* g : control().gameInputOrder) {
            EXPECT_FALSE(g->IsEdited(0, -1)) << g->name;
            EXPECT_FALSE(g->IsEdited(1, -1)) << g->name;
        }
        EXPECT_EQ(conf->nextMenuIndex, c.menu);
        EXPECT_TRUE(RunUntilShown(c.menu));
        // Open is cleared directly because a second Open on an open configurator does nothing, and
        // the next case needs a fresh one.
        conf->open = false;  // the next case opens it afresh
    }
}

// While leaving, Down and Cancel move no cursor and play no sound. The chosen next menu is kept.
TEST_F(InputConfiguratorRootTest, KeysDuringTheFadeOutDoNothing) {
    OpenShown();
    conf->RootCursor() = InputConfigurator::kRootRow2;
    Tap(kOk);
    TakeSounds();
    ASSERT_EQ(conf->transitionState, GameConfiguratorBase::kLeaving);
    Tap(kDown);
    Tap(kCancel);
    EXPECT_EQ(conf->RootCursor(), InputConfigurator::kRootRow2);
    EXPECT_EQ(TakeSounds(), Sounds{});
    EXPECT_EQ(conf->nextMenuIndex, InputConfigurator::kKeyboardMenu);
}

TEST_F(InputConfiguratorRootTest, RowActionsOfThePlainAndTheSteamInputVariant) {
    using C = InputConfigurator;
    // In the Steam Input variant, row 2 becomes the binding panel and the keyboard bindings move
    // to row 3, so the pad bindings have no row.
    const C::RootAction plain[] = {C::kRedetect, C::kKeyboardBindings, C::kPadBindings, C::kCloseAction};
    const C::RootAction steam[] = {C::kRedetect, C::kBindingPanel, C::kKeyboardBindings, C::kCloseAction};
    for (int row = 0; row < C::kRootRowCount; ++row) {
        EXPECT_EQ(C::RootRowAction(row, false), plain[row]) << row;
        EXPECT_EQ(C::RootRowAction(row, true), steam[row]) << row;
    }
}

TEST_F(InputConfiguratorRootTest, SteamInputControllerTurnsRowTwoIntoTheRefusedBindingPanel) {
    OpenShown();
    conf->RootCursor() = InputConfigurator::kRootRow2;
    StartSteam(1);
    control().ReloadInputDevices();
    ASSERT_EQ(control().steamControllerCount, 1);
    ASSERT_TRUE(InputConfigurator::SteamInputVariant());
    Tap(kOk);
    EXPECT_TRUE(log.Contains("[2/ERROR: DisplayRootMenu()]: FAILED to open sInput binding panel"));
    EXPECT_EQ(conf->menuIndex, InputConfigurator::kRootMenu);
    EXPECT_NE(conf->transitionState, GameConfiguratorBase::kLeaving) << "the menu stays";
    EXPECT_EQ(conf->RootCursor(), InputConfigurator::kRootRow2);
    // Row 3 now leads to the keyboard bindings; the pads' menu is out of reach.
    Tap(kDown);
    Tap(kOk);
    EXPECT_EQ(conf->nextMenuIndex, InputConfigurator::kKeyboardMenu);
}

TEST_F(InputConfiguratorRootTest, PromptsAskedEveryShownFrameWhileAPromptListIsSet) {
    OpenShown();
    ButtonPromptList& list = ButtonPromptList::GetInstance();
    // The list is cleared first, so the three prompts counted come from this one shown frame:
    // select on up and on down, and decide on ok.
    list.prompts.clear();
    conf->prompts = &list;
    Step();
    auto has = [&](const char* label, const char* input) {
        return std::any_of(list.prompts.begin(), list.prompts.end(), [&](const ButtonPrompt& p) {
            return p.labelCode == StrCode(label) && p.inputCode == StrCode(input);
        });
    };
    EXPECT_EQ(list.prompts.size(), 3u);
    EXPECT_TRUE(has("CORELIB_PADCONF_PROMPT_SELECT", "menu-up"));
    EXPECT_TRUE(has("CORELIB_PADCONF_PROMPT_SELECT", "menu-down"));
    EXPECT_TRUE(has("CORELIB_PADCONF_PROMPT_DECIDE", "ok"));
}

// GetInstance always gives the engine's own inputConfigurator. It starts closed, with the pause
// sound in its extra slot, no valid conflict table and every previously pressed id at -1.
TEST(InputConfiguratorInstance, OneConfiguratorPerOwnerClosedWithTheDefaultSounds) {
    InputConfigurator& conf = InputConfigurator::GetInstance();
    EXPECT_EQ(&InputConfigurator::GetInstance(), &conf);
    EXPECT_EQ(&Engine::Current().inputConfigurator, &conf);
    EXPECT_FALSE(conf.IsOpen());
    EXPECT_EQ(conf.sounds[GameConfiguratorBase::kExtraSound].code, GameConfiguratorBase::kPauseSE);
    EXPECT_FALSE(conf.conflictTableValid);
    for (int32_t id : conf.previousPressed) EXPECT_EQ(id, -1);
}

}  // namespace
