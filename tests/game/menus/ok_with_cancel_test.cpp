// What every page between the title and a run ignores: "ok" and "cancel"
// first pressed in one frame, and every key while an unlock notice shows.
#include <functional>

#include <gtest/gtest.h>

#include "game/menus/loadout_page.h"
#include "game/menus/menu_state.h"
#include "game/world/progress/unlock_registry.h"
#include "tests/game/menus/menu_flow_fixture.h"

namespace {

// The helpers are made public because the lambdas in the case tables are not members of the
// fixture and reach them only through the test reference they are given.
class OkWithCancelTest : public MenuFlowFixture {
public:
    using MenuFlowFixture::Frame;
    using MenuFlowFixture::menus;
    using MenuFlowFixture::Frames;
    using MenuFlowFixture::OpenLoadout;
    using MenuFlowFixture::OpenPractice;
    using MenuFlowFixture::OpenScenarioSelect;
};

TEST_F(OkWithCancelTest, DoesNothingOnAnyPage) {
    // Each case gives a way to reach a page, the page that must then be active, and the loadout
    // step that must stay unchanged after the combined key frame.
    const struct {
        const char* name;
        std::function<void(OkWithCancelTest&)> open;
        MenuPage page;
        int step;  // the loadout's step, where it matters
    } cases[] = {
        {"scenario select", [](OkWithCancelTest& t) { t.OpenScenarioSelect(); }, scenarioSelectPage, 0},
        {"practice", [](OkWithCancelTest& t) { t.OpenPractice(); }, practicePage, 0},
        {"tutorials",
         [](OkWithCancelTest& t) {
             // From practice, one step down and ok opens the tutorials page; the 18 frames let
             // that switch finish before the assertion.
             t.OpenPractice();
             t.Frame({kDown});
             t.Frame({kZ});
             t.Frames(18);
         },
         tutorialsPage, 0},
        {"difficulty", [](OkWithCancelTest& t) { t.OpenLoadout(); }, loadoutPage, 0},
        {"confirmation",
         [](OkWithCancelTest& t) {
             // The first ok on the difficulty step, with the frames after it, moves the loadout to
             // step 2, the confirmation the case expects.
             t.OpenLoadout();
             t.Frame({kZ});
             t.Frames(2);
             t.Frame({kZ});
             t.Frames(14);
         },
         loadoutPage, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Menu state is cleared before each case and the page manager is reset after it, so no
        // page or cursor carries over to the next case.
        menuScreens() = MenuScreens{};
        c.open(*this);
        ASSERT_TRUE(pages().IsActivated(c.page));
        // An empty frame first, so that in the next frame both ok and cancel are newly pressed
        // together rather than one of them being held over.
        Frame();
        Frame({kZ, kX});
        EXPECT_TRUE(SoundsOf(kMenuDecideSE).empty());
        EXPECT_TRUE(SoundsOf(kMenuCancelSE).empty());
        EXPECT_FALSE(pages().HasValue(kMenuResultKey));
        EXPECT_EQ(menus().loadout.loadoutStep, c.step);
        // Twenty-five frames more must all report Stay, so the ignored keys did not start any page
        // change late.
        EXPECT_EQ(Frames(25), SceneTransition::Stay);
        EXPECT_TRUE(pages().IsActivated(c.page));
        ProcessManager::GetInstance().Reset();
    }
}

TEST_F(OkWithCancelTest, UnderAnUnlockNoticeNoPageMovesOrPrompts) {
    const struct {
        const char* name;
        std::function<void(OkWithCancelTest&)> open;
        std::function<int(OkWithCancelTest&)> cursor;
    } cases[] = {
        {"scenario select", [](OkWithCancelTest& t) { t.OpenScenarioSelect(); },
         [](OkWithCancelTest& t) { return t.menus().scenarioSelect.cursor; }},
        {"practice", [](OkWithCancelTest& t) { t.OpenPractice(); },
         [](OkWithCancelTest& t) { return t.menus().practice.cursor; }},
        {"difficulty", [](OkWithCancelTest& t) { t.OpenLoadout(); },
         [](OkWithCancelTest& t) { return t.menus().loadout.difficulty.cursor; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        menuScreens() = MenuScreens{};
        c.open(*this);
        // The notice is queued after the page is live, and three frames are enough for it to be
        // showing, as the assertion checks.
        queueUnlockNotice(UnlockScenario2);
        Frames(3);
        ASSERT_TRUE(menus().unlockNoticeShowing);
        // The cursor is read through the case's accessor because each page keeps its cursor in a
        // different field of the menu state.
        const int before = c.cursor(*this);
        Frame({kDown, kRight});
        EXPECT_EQ(c.cursor(*this), before);
        EXPECT_TRUE(SoundsOf(kMenuCursorSE).empty());
        // While the notice shows, no button prompts for ok or the directions are offered either.
        EXPECT_TRUE(PromptLabels("ok").empty());
        EXPECT_TRUE(PromptLabels("menu-down").empty());
        EXPECT_TRUE(PromptLabels("menu-right").empty());
        // The notice takes keys only after a wait, so it is given 60 frames before ok closes it
        // and 80 more for it to finish going away.
        Frames(60);
        Frame({kZ});  // closes the notice once it takes keys
        Frames(80);
        ASSERT_FALSE(menus().unlockNoticeShowing);
        ProcessManager::GetInstance().Reset();
    }
}

}  // namespace
