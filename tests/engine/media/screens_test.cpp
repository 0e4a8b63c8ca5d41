/*
 * Tests GraphControl's screens against the kit's graphics layer. It covers registering, sizing and
 * lazily making off-screen draw targets, and selecting them as the draw target together with the
 * draw globals and the font's screen scale. It also covers the push/pop screen stack, rebuilding
 * screens after a change of internal scale, and per-frame clearing. A screen's graph size is the
 * logical size × internal scale × its own scale, and the work screens of a size are registered
 * with a screen but made only when first used. Each test works through the GraphControl and
 * AppClass singletons via the fixture's graphs() accessor and reads results back from the kit.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/string_code.h"
#include "engine/media/app_class.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "kit/graphics.h"
#include "kit/window.h"
#include "tests/support/fresh_graph_control.h"
#include "tests/support/kit_window.h"
#include "tests/support/log_capture.h"

namespace {

// The current draw target of the test's own engine.
DrawGlobals& DrawGlobalsNow() { return GraphControl::GetInstance().drawGlobals; }

// Copies the settings now applied so that only the internal resolution changes; screens created
// afterwards, and those rebuilt by RecreateScreens, take their size from this value.
void SetInternalScale(double scale) {
    DisplaySettings s = AppClass::GetInstance().GetAppliedDisplaySettings();
    s.internalResolution = scale;
    AppClass::GetInstance().SetDisplaySettings(s, true);
}

// Adds nothing to its base; the first test shows that GraphControl starts initialized, with
// "MainScreen" registered and selected.
class ScreensTest : public FreshGraphControl {};

TEST_F(ScreensTest, InitializeSizesWorkSpritesAndSelectsTheMainScreen) {
    const ScreenInfo* main = graphs().FindScreen(StrCode("MainScreen"));
    ASSERT_NE(main, nullptr);
    // MainScreen draws straight into the kit's back buffer and does not own it, which is why
    // GetScreenOrDefault passes it over in a later test.
    EXPECT_EQ(main->graphHandle, kit::kBackBuffer);
    EXPECT_TRUE(main->borrowedGraph);
    EXPECT_FALSE(main->keepsWorkScreens);
    EXPECT_FALSE(main->followsInternalScale);
    EXPECT_EQ(main->logicalWidth, 1280);
    EXPECT_EQ(main->logicalHeight, 720);
    EXPECT_EQ(graphs().currentScreen, main);
    EXPECT_EQ(kit::GetDrawScreen(), kit::kBackBuffer);
    // After initialization the sprite table holds a single entry whose graph is not made (-1).
    ASSERT_EQ(graphs().spriteInfoTable.size(), 1u);
    EXPECT_EQ(graphs().spriteInfoTable[0].graphHandle, -1);
    // No screen yet: each is made on the first use of its level, once.
    for (int i = 0; i < GraphControl::kWorkSpriteSlots; ++i) {
        EXPECT_EQ(graphs().workSprites[i].graphHandle, -1) << i;
        const SpriteInfo* work = graphs().UseWorkSprite(i);
        // Levels 0 to 5 are usable; any slot above that, and a negative level, gives null. Level i
        // is a square of 32 << i, so level 0 is 32×32 and level 5 is 1024×1024.
        if (i >= 6) {
            EXPECT_EQ(work, nullptr) << i;
            continue;
        }
        ASSERT_NE(work, nullptr) << i;
        int w = 0, h = 0;
        kit::GetImageSize(work->graphHandle, &w, &h);
        EXPECT_EQ(w, 32 << i);
        EXPECT_EQ(h, 32 << i);
        EXPECT_EQ(work->cellWidth, 32 << i);
        EXPECT_EQ(work->dotFlag, 1);
        EXPECT_EQ(work->scaleX, 1.0);
        // A second use returns the sprite already made rather than making a new graph.
        EXPECT_EQ(graphs().UseWorkSprite(i)->graphHandle, work->graphHandle) << i;
    }
    EXPECT_EQ(graphs().UseWorkSprite(-1), nullptr);
    // A second Initialize is refused with one logged warning that it ran more than once, and the
    // sprite table is left as it was.
    LogCapture log;
    graphs().Initialize();
    EXPECT_EQ(log.MessagesFrom("Initialize"),
              std::vector<std::string>{"GraphControl::Initialize() が複数回呼ばれています。"});
    EXPECT_EQ(graphs().spriteInfoTable.size(), 1u);
}

TEST_F(ScreensTest, CreateScreenSizesByTheInternalScaleAndRefusesTakenNames) {
    SetInternalScale(1.5);
    // With internal scale 1.5 and screen scale 0.5 the graph is 1280 × 1.5 × 0.5 = 960 wide and
    // 720 × 1.5 × 0.5 = 540 high. A taken name gives -1 whatever scale is asked for.
    EXPECT_EQ(graphs().CreateScreen("half", 0.5), 0);
    EXPECT_EQ(graphs().CreateScreen("half", 1.0), -1);
    const ScreenInfo* half = graphs().FindScreen(StrCode("half"));
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->graphWidth, 960);
    EXPECT_EQ(half->graphHeight, 540);
    EXPECT_EQ(half->scale, 0.5);
    int w = 0, h = 0;
    kit::GetImageSize(half->graphHandle, &w, &h);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 540);
    // The work screens of its size are known but made on first use only.
    const WorkScreens* work = graphs().GetWorkScreens(960, 540, false);
    ASSERT_NE(work, nullptr);
    // Registered but unmade: each handle is -1 until UseWorkScreens makes them at the registered
    // size.
    for (const int screen : work->screens) EXPECT_EQ(screen, -1);
    ASSERT_EQ(graphs().UseWorkScreens(960, 540), work);
    for (const int screen : work->screens) {
        kit::GetImageSize(screen, &w, &h);
        EXPECT_EQ(w, 960);
        EXPECT_EQ(h, 540);
    }
    // Only registered sizes are known; a size one pixel off gives null from both calls, and
    // UseWorkScreens does not register it.
    EXPECT_EQ(graphs().GetWorkScreens(961, 540, false), nullptr);
    EXPECT_EQ(graphs().UseWorkScreens(961, 540), nullptr);

    // A screen that does not follow the internal scale, without work screens.
    EXPECT_EQ(graphs().RegisterScreen("plain", StrCode("plain"), 960, false, false, 1.0), 0);
    const ScreenInfo* plain = graphs().FindScreen(StrCode("plain"));
    EXPECT_EQ(plain->graphWidth, 960);
    EXPECT_EQ(plain->graphHeight, 720);
    EXPECT_EQ(graphs().GetWorkScreens(960, 720, false), nullptr);
}

TEST_F(ScreensTest, SelectScreenSetsTheDrawGlobals) {
    SetInternalScale(2.0);
    // With internal scale 2.0 and screen scale 0.5 the graph is 1280×720; the draw area stays the
    // logical 1280×720 while drawScale is the screen's own 0.5 and its inverse 2.0.
    graphs().CreateScreen("big", 0.5);
    const ScreenInfo* big = graphs().FindScreen(StrCode("big"));
    ASSERT_EQ(graphs().SelectScreen(StrCode("big")), 0);
    EXPECT_EQ(kit::GetDrawScreen(), big->graphHandle);
    EXPECT_EQ(DrawGlobalsNow().drawAreaWidth, 1280);
    EXPECT_EQ(DrawGlobalsNow().drawAreaHeight, 720);
    EXPECT_EQ(DrawGlobalsNow().drawScale, 0.5);
    EXPECT_EQ(DrawGlobalsNow().inverseDrawScale, 2.0);
    EXPECT_EQ(FontControl::GetInstance().GetScreenScale(), 0.5);
    EXPECT_EQ(graphs().currentScreen, big);

    AppClass::GetInstance().SetScreenSize(1000, 600);
    // An unknown name returns -1 but still falls back to the back buffer with the application's
    // globals: the draw area becomes the screen size just set, 1000×600, and both scales 1.0.
    // currentScreen and the font's scale stay with the last screen found.
    EXPECT_EQ(graphs().SelectScreen(StrCode("nothing")), -1);
    EXPECT_EQ(kit::GetDrawScreen(), kit::kBackBuffer);
    EXPECT_EQ(DrawGlobalsNow().drawAreaWidth, 1000);
    EXPECT_EQ(DrawGlobalsNow().drawAreaHeight, 600);
    EXPECT_EQ(DrawGlobalsNow().drawScale, 1.0);
    EXPECT_EQ(DrawGlobalsNow().inverseDrawScale, 1.0);
    EXPECT_EQ(graphs().currentScreen, big);
    EXPECT_EQ(FontControl::GetInstance().GetScreenScale(), 0.5);
}

TEST_F(ScreensTest, RecreateScreensRebuildsGraphsAndFollowsBorrowers) {
    graphs().CreateScreen("one", 1.0);
    graphs().CreateScreen("two", 1.0);
    ScreenInfo* one = graphs().FindScreen(StrCode("one"));
    const int oldOne = one->graphHandle;
    // A screen that borrows another's graph.
    graphs().RegisterScreen("alias", StrCode("alias"), 1280, false, true, 1.0);
    ScreenInfo* alias = graphs().FindScreen(StrCode("alias"));
    // Turns alias into a borrower by hand: its own graph is deleted and replaced by one's handle,
    // marked borrowed so that a rebuild does not treat the graph as alias's own.
    kit::DeleteImage(alias->graphHandle);
    alias->graphHandle = oldOne;
    alias->borrowedGraph = true;
    // A blend at the old size made its work screens.
    ASSERT_NE(graphs().UseWorkScreens(1280, 720), nullptr);
    const int oldWork = graphs().GetWorkScreens(1280, 720, false)->screens[0];
    ASSERT_NE(oldWork, -1);

    SetInternalScale(1.5);
    // At internal scale 1.5 a scale-1.0 screen is rebuilt at 1280 × 1.5 = 1920 by 1080 and its old
    // graph deleted; the borrower is pointed at the new graph, MainScreen keeps the back buffer,
    // and work screens of the new size are registered.
    ASSERT_EQ(graphs().RecreateScreens(), 0);
    EXPECT_NE(one->graphHandle, oldOne);
    EXPECT_FALSE(kit::IsImageAlive(oldOne));
    EXPECT_EQ(one->graphWidth, 1920);
    EXPECT_EQ(one->graphHeight, 1080);
    EXPECT_EQ(alias->graphHandle, one->graphHandle);
    EXPECT_EQ(graphs().FindScreen(StrCode("MainScreen"))->graphHandle, kit::kBackBuffer);
    EXPECT_NE(graphs().GetWorkScreens(1920, 1080, false), nullptr);
    // The old size stays known, its screens given back until used again.
    ASSERT_NE(graphs().GetWorkScreens(1280, 720, false), nullptr);
    EXPECT_EQ(graphs().GetWorkScreens(1280, 720, false)->screens[0], -1);
    // The old work screen is deleted, and using that size again makes new ones.
    EXPECT_FALSE(kit::IsImageAlive(oldWork));
    EXPECT_NE(graphs().UseWorkScreens(1280, 720), nullptr);
}

// Pushing an unknown name returns -1 and leaves the stack untouched. Each pop selects the screen
// below with its draw scale; popping the last one returns to the back buffer and clears
// currentScreen.
TEST_F(ScreensTest, TheScreenStack) {
    graphs().CreateScreen("low", 1.0);
    graphs().CreateScreen("high", 2.0);
    EXPECT_EQ(graphs().PushScreen(StrCode("missing")), -1);
    EXPECT_TRUE(graphs().screenStack.empty());
    ASSERT_EQ(graphs().PushScreen(StrCode("low")), 0);
    ASSERT_EQ(graphs().PushScreen(StrCode("high")), 0);
    EXPECT_EQ(kit::GetDrawScreen(), graphs().FindScreen(StrCode("high"))->graphHandle);
    graphs().PopScreen();
    EXPECT_EQ(kit::GetDrawScreen(), graphs().FindScreen(StrCode("low"))->graphHandle);
    EXPECT_EQ(DrawGlobalsNow().drawScale, 1.0);
    graphs().PopScreen();
    EXPECT_EQ(kit::GetDrawScreen(), kit::kBackBuffer);
    EXPECT_EQ(graphs().currentScreen, nullptr);
    // Popping an empty stack also resets the text scale.
    graphs().SelectScreen(StrCode("high"));
    EXPECT_EQ(FontControl::GetInstance().GetScreenScale(), 2.0);
    // SelectScreen does not push, so the stack is empty here and the pop takes the reset path,
    // setting both the font's scale and the draw scale back to 1.0.
    graphs().PopScreen();
    EXPECT_EQ(FontControl::GetInstance().GetScreenScale(), 1.0);
    EXPECT_EQ(DrawGlobalsNow().drawScale, 1.0);
}

TEST_F(ScreensTest, NewScreensAreClearedAndTheDefaultIsTheFirstOwnGraph) {
    EXPECT_EQ(graphs().GetScreenOrDefault(0), nullptr);  // "MainScreen" borrows the back buffer
    graphs().CreateScreen("first", 1.0);
    graphs().CreateScreen("second", 1.0);
    const ScreenInfo* first = graphs().FindScreen(StrCode("first"));
    // An unknown code falls back to the first screen that owns its graph, in creation order; a
    // known code gives its own screen.
    EXPECT_EQ(graphs().GetScreenOrDefault(StrCode("unknown")), first);
    EXPECT_EQ(graphs().GetScreenOrDefault(StrCode("second")), graphs().FindScreen(StrCode("second")));
    const test_support::Pixels px = test_support::ReadBack(first->graphHandle);
    // A new screen starts fully transparent: alpha 0 at the centre pixel.
    EXPECT_EQ(px.at(640, 360)[3], 0);
}

// A screen made on first use costs nothing until it is selected as a draw
// target; then it is made at the size of the scale in force, cleared.
TEST_F(ScreensTest, AScreenOnFirstUseIsMadeWhenFirstSelected) {
    // Records the kit's screen memory so the test can show that registering a lazy screen
    // allocates nothing.
    const int64_t before = kit::GetImageMemory().screenBytes;
    ASSERT_EQ(graphs().CreateScreenOnFirstUse("lazy", 1.0), 0);
    // The first call takes the name, so a second lazy create and a plain create of it both give
    // -1.
    EXPECT_EQ(graphs().CreateScreenOnFirstUse("lazy", 1.0), -1);
    EXPECT_EQ(graphs().CreateScreen("lazy", 1.0), -1);
    ScreenInfo* lazy = graphs().FindScreen(StrCode("lazy"));
    ASSERT_NE(lazy, nullptr);
    EXPECT_EQ(lazy->graphHandle, -1);
    EXPECT_EQ(kit::GetImageMemory().screenBytes, before);
    // Nor are work screens registered yet for 1920×1080, the size the screen takes after the
    // rescale below.
    EXPECT_EQ(graphs().GetWorkScreens(1920, 1080, false), nullptr);

    // Rescaled while unused: still unmade, sized for the new scale.
    SetInternalScale(1.5);
    // The rebuild updates the recorded size of the unmade screen, 1280 × 1.5 = 1920, without
    // making it.
    ASSERT_EQ(graphs().RecreateScreens(), 0);
    EXPECT_EQ(lazy->graphHandle, -1);
    EXPECT_EQ(lazy->graphWidth, 1920);

    // Drawing into it in a shoot with jobs makes it.
    ASSERT_EQ(graphs().SelectScreen(StrCode("lazy")), 0);
    ASSERT_NE(lazy->graphHandle, -1);
    EXPECT_EQ(kit::GetDrawScreen(), lazy->graphHandle);
    int w = 0, h = 0;
    kit::GetImageSize(lazy->graphHandle, &w, &h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    EXPECT_TRUE(kit::IsScreenBlank(lazy->graphHandle));
    // The only new screen memory is this graph: 1920 × 1080 × 4 bytes = 8,294,400.
    EXPECT_EQ(kit::GetImageMemory().screenBytes, before + int64_t{1920} * 1080 * 4);
    // Its work screens are registered only now, when the screen itself is made.
    EXPECT_NE(graphs().GetWorkScreens(1920, 1080, false), nullptr);
}

// The frame's clearing: a screen is cleared only when something was written
// into it, and in every case it becomes the current screen with its globals.
TEST_F(ScreensTest, ClearScreenIfDrawnClearsOnlyWrittenScreens) {
    graphs().CreateScreen("half", 0.5);
    ScreenInfo* half = graphs().FindScreen(StrCode("half"));
    ASSERT_NE(half, nullptr);
    graphs().SelectScreen(0);  // the back buffer, draw globals of the application
    // Called on a screen nothing has written, the call still selects it, so drawScale and the
    // font's scale become its 0.5.
    ASSERT_EQ(graphs().ClearScreenIfDrawn(StrCode("half")), 0);
    EXPECT_EQ(graphs().currentScreen, half);
    EXPECT_EQ(DrawGlobalsNow().drawScale, 0.5);
    EXPECT_EQ(FontControl::GetInstance().GetScreenScale(), 0.5);

    test_support::FillScreen(half->graphHandle, 10, 20, 30, 255);
    EXPECT_FALSE(kit::IsScreenBlank(half->graphHandle));
    // After a fill, the same call clears the screen back to blank, alpha 0.
    ASSERT_EQ(graphs().ClearScreenIfDrawn(StrCode("half")), 0);
    EXPECT_TRUE(kit::IsScreenBlank(half->graphHandle));
    EXPECT_EQ(test_support::ReadBack(half->graphHandle).at(100, 100)[3], 0);

    // A screen made on first use and never selected stays unmade.
    graphs().CreateScreenOnFirstUse("never", 1.0);
    // On an unmade screen the call returns 0 without making it; an unknown name gives -1.
    ASSERT_EQ(graphs().ClearScreenIfDrawn(StrCode("never")), 0);
    EXPECT_EQ(graphs().FindScreen(StrCode("never"))->graphHandle, -1);
    EXPECT_EQ(graphs().ClearScreenIfDrawn(StrCode("missing")), -1);
    EXPECT_EQ(DrawGlobalsNow().drawScale, 1.0);
}

}  // namespace
