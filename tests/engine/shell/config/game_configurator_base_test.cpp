// The configurator frame with a small probe configurator: opening, the timed
// switch between menus, closing, the eased highlight, the input repeat rule
// and the default sounds.
#include "engine/shell/config/game_configurator_base.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/media/app_class.h"
#include "engine/media/draw_field.h"
#include "engine/media/sound_control.h"
#include "tests/support/captured_jobs.h"
#include "tests/support/renew.h"

namespace {

// ProbeConfigurator counts how often the base calls its open, close and draw hooks, and records
// the menu each draw was given, so the tests can watch the frame from outside. Its
// using-declarations make three protected helpers public for the tests.
class ProbeConfigurator final : public GameConfiguratorBase {
public:
    int opens = 0;
    int closes = 0;
    int draws = 0;
    int lastMenu = -1;
    // Runs inside the menu's drawing, as a menu's own input would.
    std::function<void(ProbeConfigurator&)> onDraw;

    using GameConfiguratorBase::LeaveTo;
    using GameConfiguratorBase::MenuOpacity;
    using GameConfiguratorBase::PlaySound;

protected:
    void OnOpen() override { ++opens; }
    void OnClose() override { ++closes; }
    // Returns 0 on every draw. While the configurator is open, Update is seen returning 0, and it
    // returns 1 once closed.
    int DisplayCurrentMenu(int menu, DrawField*, int) override {
        ++draws;
        lastMenu = menu;
        if (onDraw) onDraw(*this);
        return 0;
    }
};

class ConfiguratorFrameTest : public ::testing::Test {
protected:
    // The panel-width test changes the screen size on the shared AppClass. Restoring 1280x720
    // before and after each test keeps that change from reaching other tests.
    void SetUp() override { AppClass::GetInstance().SetScreenSize(1280, 720); }
    void TearDown() override { AppClass::GetInstance().SetScreenSize(1280, 720); }

    ProbeConfigurator probe;
    DrawField field{33};
};

// With preset -1, the width follows the screen: 1280 and 1920 both give 1200, 1040 gives 1000, and
// 800 and 640 both give 800. A preset of 900 is left as set.
TEST_F(ConfiguratorFrameTest, PanelWidthFollowsTheInternalScreenUnlessSet) {
    struct Case {
        int screenWidth;
        int preset;
        int expected;
    };
    const Case cases[] = {
        {1280, -1, 1200}, {800, -1, 800},   {640, -1, 800},
        {1040, -1, 1000}, {1920, -1, 1200}, {1280, 900, 900},
    };
    for (const Case& c : cases) {
        AppClass::GetInstance().SetScreenSize(c.screenWidth, 720);
        // Each case needs a fresh probe, because a second Open on an already open configurator
        // does nothing and so would not size the panel again.
        ProbeConfigurator p;
        p.panelWidth = c.preset;
        p.Open();
        EXPECT_EQ(p.panelWidth, c.expected) << c.screenWidth << " preset " << c.preset;
    }
}

TEST_F(ConfiguratorFrameTest, OpenResetsTheMenusOnceAndNotAgainWhileOpen) {
    // Dirty values are planted first, so the test can show which of them Open clears.
    probe.menuRecords[5].values[2] = 7;
    probe.menuTimers[0] = 3;
    probe.nextMenuIndex = 4;
    probe.Open();
    EXPECT_EQ(probe.opens, 1);
    EXPECT_TRUE(probe.IsOpen());
    EXPECT_EQ(probe.menuRecords[5].values[2], 0);
    // The timers and the next index are the menus' own to reset.
    EXPECT_EQ(probe.menuTimers[0], 3);
    EXPECT_EQ(probe.nextMenuIndex, 4);

    // These are changed after the first Open, to show that a second Open leaves the records and
    // the menu index alone and does not call OnOpen again.
    probe.menuRecords[0].values[1] = 2;
    probe.menuIndex = 1;
    probe.Open();
    EXPECT_EQ(probe.opens, 1);
    EXPECT_EQ(probe.menuRecords[0].values[1], 2);
    EXPECT_EQ(probe.menuIndex, 1);
}

// While closed, Update returns 1 at once. It draws nothing, queues no draw jobs and leaves the
// frame counter at 0.
TEST_F(ConfiguratorFrameTest, UpdateWhileClosedReturnsOneAndDrawsNothing) {
    EXPECT_EQ(probe.Update(&field), 1);
    EXPECT_EQ(probe.draws, 0);
    EXPECT_EQ(probe.frameCounter, 0);
    EXPECT_TRUE(CaptureJobs(field).empty());
}

TEST_F(ConfiguratorFrameTest, SwitchHappensOnTheEleventhFrameAndKeepsTheNextIndex) {
    probe.Open();
    // The guard on the leaving state makes LeaveTo(3) run only on the first drawn frame. It is
    // called from inside the draw, as a menu's own input would call it.
    probe.onDraw = [](ProbeConfigurator& p) {
        if (p.menuIndex == 0 && p.transitionState != GameConfiguratorBase::kLeaving) p.LeaveTo(3);
    };
    EXPECT_EQ(probe.Update(&field), 0);  // leaves on this frame, counter 0
    // Frames with counter 1 to 10 still show menu 0. The eleventh update after LeaveTo switches to
    // menu 3, enters it with the counter at 0, and does not clear nextMenuIndex.
    for (int frame = 1; frame <= 10; ++frame) {
        EXPECT_EQ(probe.Update(&field), 0);
        EXPECT_EQ(probe.menuIndex, 0) << "counter " << probe.frameCounter;
    }
    EXPECT_EQ(probe.Update(&field), 0);
    EXPECT_EQ(probe.menuIndex, 3);
    EXPECT_EQ(probe.transitionState, GameConfiguratorBase::kEntering);
    EXPECT_EQ(probe.frameCounter, 0);
    EXPECT_EQ(probe.nextMenuIndex, 3);
    // The first draw after the switch is given menu 3.
    probe.Update(&field);
    EXPECT_EQ(probe.lastMenu, 3);
}

// Leaving with kNoNextMenu never finishes. After 40 updates that all return 0, the configurator is
// still on menu 0 and still leaving.
TEST_F(ConfiguratorFrameTest, LeavingWithoutANextMenuNeverSwitches) {
    probe.Open();
    probe.nextMenuIndex = GameConfiguratorBase::kNoNextMenu;
    probe.transitionState = GameConfiguratorBase::kLeaving;
    for (int frame = 0; frame < 40; ++frame)
        EXPECT_EQ(probe.Update(&field), 0);
    EXPECT_EQ(probe.menuIndex, 0);
    EXPECT_EQ(probe.transitionState, GameConfiguratorBase::kLeaving);
}

TEST_F(ConfiguratorFrameTest, ClosingCallsOnCloseOnceAndReportsIt) {
    probe.Open();
    probe.LeaveTo(GameConfiguratorBase::kCloseConfigurator);
    int frames = 0;
    // Ten updates return 0 and the eleventh closes. The ASSERT bound turns a configurator that
    // never closes into a failure instead of an endless loop.
    while (probe.Update(&field) == 0)
        ASSERT_LT(++frames, 20);
    EXPECT_EQ(frames, 10);  // the eleventh update closes
    EXPECT_FALSE(probe.IsOpen());
    EXPECT_EQ(probe.closes, 1);
    const int draws = probe.draws;
    // Once closed, further updates return 1 without drawing and without another OnClose.
    EXPECT_EQ(probe.Update(&field), 1);
    EXPECT_EQ(probe.closes, 1);
    EXPECT_EQ(probe.draws, draws);
}

TEST_F(ConfiguratorFrameTest, HighlightClosesPartOfTheDistanceAndSnaps) {
    probe.Open();
    // Each update moves an edge 0.45 of the way to its target: from 0 to 10 gives 4.5, and from 0
    // to 100 gives 45. Bottom, only 0.2 away, is within 0.25 and jumps straight to its target.
    probe.highlightTarget = {10.0, -10.0, 100.0, 0.2};
    probe.Update(&field);
    EXPECT_DOUBLE_EQ(probe.highlight.left, 4.5);
    EXPECT_DOUBLE_EQ(probe.highlight.top, -4.5);
    EXPECT_DOUBLE_EQ(probe.highlight.right, 45.0);
    EXPECT_DOUBLE_EQ(probe.highlight.bottom, 0.2);  // within 0.25: snapped
    for (int i = 0; i < 40; ++i)
        probe.Update(&field);
    // Exact equality after 40 more updates shows that the snap ends the easing instead of leaving
    // it to approach forever.
    EXPECT_EQ(probe.highlight.left, 10.0);
    EXPECT_EQ(probe.highlight.right, 100.0);

    // A distance of exactly 0.25 still snaps. At 0.3 it eases instead: 9.7 + 0.135 = 9.835.
    EXPECT_EQ(GameConfiguratorBase::EaseHighlightValue(9.75, 10.0), 10.0);
    EXPECT_DOUBLE_EQ(GameConfiguratorBase::EaseHighlightValue(9.7, 10.0), 9.7 + 0.3 * 0.45);
}

TEST_F(ConfiguratorFrameTest, MenuInputsAreKeptWhileOpen) {
    // Inputs set before Open are kept; the call made while open changes nothing.
    probe.SetMenuInputs(1, 2, 3, 4, 5, 6);
    probe.Open();
    probe.SetMenuInputs(11, 12, 13, 14, 15, 16);
    const StringCode expected[] = {1, 2, 3, 4, 5, 6};
    for (int i = 0; i < GameConfiguratorBase::kMenuInputCount; ++i)
        EXPECT_EQ(probe.menuInputs[i], expected[i]);
}

TEST_F(ConfiguratorFrameTest, DirectionsRepeatFromFortyOneEveryFourthFrame) {
    struct Case {
        int held;
        bool press;
        bool repeat;
    };
    // A press acts only when held is 1. Repeats act at 1, then at 41 and every fourth count after
    // it (45, 49 ... 101), with nothing from 2 to 40.
    const Case cases[] = {{0, false, false},  {1, true, true},   {2, false, false},  {5, false, false},
                          {40, false, false}, {41, false, true}, {42, false, false}, {44, false, false},
                          {45, false, true},  {49, false, true}, {101, false, true}, {102, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(GameConfiguratorBase::ActsOnPress(c.held), c.press) << c.held;
        EXPECT_EQ(GameConfiguratorBase::ActsOnRepeat(c.held), c.repeat) << c.held;
    }
}

// MenuOpacity also moves the state on. While entering it is counter/10, so 5 gives 0.5 and 10
// gives 1.0. At 11 it gives 1.0, switches to shown and resets the counter. While leaving, counter
// 3 gives 0.7.
TEST_F(ConfiguratorFrameTest, OpacityFadesInThenHoldsThenFadesOut) {
    probe.Open();
    probe.frameCounter = 5;
    EXPECT_DOUBLE_EQ(probe.MenuOpacity(), 0.5);
    EXPECT_EQ(probe.transitionState, GameConfiguratorBase::kEntering);
    probe.frameCounter = 10;
    EXPECT_DOUBLE_EQ(probe.MenuOpacity(), 1.0);
    EXPECT_EQ(probe.transitionState, GameConfiguratorBase::kEntering);
    probe.frameCounter = 11;
    EXPECT_DOUBLE_EQ(probe.MenuOpacity(), 1.0);
    EXPECT_EQ(probe.transitionState, GameConfiguratorBase::kShown);
    EXPECT_EQ(probe.frameCounter, 0);
    probe.LeaveTo(2);
    probe.frameCounter = 3;
    EXPECT_DOUBLE_EQ(probe.MenuOpacity(), 0.7);
}

TEST_F(ConfiguratorFrameTest, DefaultSoundSlotsPlayOncePerFrameAtFullVolume) {
    SoundControl& sound = SoundControl::GetInstance();
    // SoundControl is shared, so it is renewed before and after the test. That way only this
    // test's requests are counted, and none of them leak into later tests.
    test_support::Renew(sound);
    const StringCode expected[] = {GameConfiguratorBase::kMenuCursorSE, GameConfiguratorBase::kMenuDecideSE,
                                   GameConfiguratorBase::kMenuCancelSE, GameConfiguratorBase::kPauseSE};
    // Each slot, played in order, queues one request with its default code, a per-frame limit of
    // 1, no delay, and volume and rate 1.0. The size check needs exactly four slots.
    for (int slot = 0; slot < GameConfiguratorBase::kSoundSlotCount; ++slot) {
        probe.PlaySound(static_cast<GameConfiguratorBase::SoundSlot>(slot));
    }
    ASSERT_EQ(sound.requestQueue.size(), 4u);
    for (int slot = 0; slot < 4; ++slot) {
        const SoundRequest& r = sound.requestQueue[slot];
        EXPECT_EQ(r.key, expected[slot]);
        EXPECT_EQ(r.perFrameLimit, 1);
        EXPECT_EQ(r.delay, 0);
        EXPECT_EQ(r.volume, 1.0);
        EXPECT_EQ(r.playRate, 1.0);
    }
    test_support::Renew(sound);
}

}  // namespace
