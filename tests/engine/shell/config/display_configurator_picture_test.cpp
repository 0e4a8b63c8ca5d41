// The display configurator drawn on the placeholder assets by the GL ES
// renderer, set up as its hosting page sets it up: the root menu, an open
// editor and the change confirmation, read back as pictures (kept under
// CM_TEST_SHOTS for a person).
#include <gtest/gtest.h>

#include <vector>

#include "engine/media/app_class.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "engine/media/text_bundle.h"
#include "engine/shell/config/display_configurator.h"
#include "kit/time.h"
#include "tests/support/captured_jobs.h"
#include "tests/support/generated_assets.h"
#include "tests/support/input_fixture.h"
#include "tests/support/renew.h"

#ifdef CM_BUILD_DIR
namespace {

constexpr int kUp = 200;
constexpr int kDown = 208;
constexpr int kOk = 44;

std::vector<ConfiguratorDisplay> OneDisplay() {
    ConfiguratorDisplay primary{
        0, 0, 1920, 1080, true, {{1920, 1080, 32, 60}, {1280, 720, 32, 60}}, {1920, 1080, 32, 60}};
    return {primary};
}

class DisplayConfiguratorPictureTest : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        test_support::EnsureKitWindow();
        registerDefaultInputs();
        control().Initialize();
        AppClass& app = AppClass::GetInstance();
        app.SetScreenSize(1280, 720);
        app.SetDisplaySettings(Windowed(), true);
        // The plain box is the first sprite of the dictionary: it needs the
        // manager's reserved slot before it.
        GraphControl::GetInstance().Initialize();
    }

    // The confirmation applied a smaller window: the next test gets the
    // whole one back.
    void TearDown() override {
        AppClass& app = AppClass::GetInstance();
        app.SetDisplaySettings(Windowed(), true);
        app.UpdateWindowSizes();
        InputFixture::TearDown();
    }

    static DisplaySettings Windowed() {
        DisplaySettings s;
        s.internalResolution = 1.0;
        s.windowWidth = 1280;
        s.windowHeight = 720;
        return s;
    }

    // As the hosting page does before opening.
    void SetUpAsHosted(DisplayConfigurator& conf) {
        conf.rowFont = StrCode("system-text-small");
        conf.rowEdgeFont = StrCode("system-text-small-edge");
        conf.smallFont = StrCode("system-text-smaller");
        conf.smallEdgeFont = StrCode("system-text-smaller-edge");
        conf.texts = &SystemTextHolder::GetInstance();
        conf.SetMenuInputs(StrCode("menu-up"), StrCode("menu-down"), StrCode("menu-left"),
                           StrCode("menu-right"), StrCode("ok"), StrCode("cancel"));
        conf.textColor = 0x000000;
        conf.textEdgeColor = 0xEEEEEE;
        conf.selectedColor = 0x222200;
        conf.selectedEdgeColor = 0xFFFF99;
        conf.displaySource = OneDisplay;
    }

    // Frames of input and drawing, each started as the frame steps start it;
    // the last frame's jobs stay queued.
    void Run(DisplayConfigurator& conf, int frames) {
        for (int i = 0; i < frames; ++i) {
            ClearJobs(field);
            FontControl::GetInstance().AgeCompiledRows();
            Frame();
            conf.Update(&field);
            kit::WaitMs(16);
        }
    }
    void Tap(DisplayConfigurator& conf, int key) {
        Key(key, true);
        Run(conf, 1);
        Key(key, false);
        Run(conf, 1);
    }

    DrawField field{33};
};

// Whether some pixel of row y between x0 and x1 is dark: glyphs of the
// black text on the light panel.
bool TextOnRow(const test_support::Pixels& px, int y, int x0, int x1) {
    for (int x = x0; x <= x1; ++x) {
        const uint8_t* p = px.at(x, y);
        if (p[0] + p[1] + p[2] < 150) return true;
    }
    return false;
}

TEST_F(DisplayConfiguratorPictureTest, RootMenuSizeEditorAndConfirmationOnThePlaceholderAssets) {
    test_support::Renew(FontControl::GetInstance());
    test_support::GeneratedAssets assets(CM_BUILD_DIR);
    ASSERT_TRUE(assets.loaded());
    DisplayConfigurator& conf = DisplayConfigurator::GetInstance();
    SetUpAsHosted(conf);
    conf.Open();
    Run(conf, 30);
    const test_support::Pixels root =
        test_support::ShootOnBackdrop(field, 40, 40, 60, "display_configurator_root");
    // The panel: 1200 x 480 around the centre, white at 0.8 over the backdrop.
    EXPECT_GT(root.at(60, 360)[0], 190);
    EXPECT_EQ(root.at(30, 360)[0], 40) << "backdrop left of the panel";
    EXPECT_EQ(root.at(640, 110)[0], 40) << "backdrop above the panel";
    // The heading and all six rows, 35 pixels apart from 240; the grey
    // highlight behind row 0, 720 pixels wide.
    EXPECT_TRUE(TextOnRow(root, 170, 560, 720)) << "heading";
    for (int row = 0; row < 6; ++row) {
        if (row == 4) continue;  // "Discard changes" is grey while nothing changed
        EXPECT_TRUE(TextOnRow(root, 240 + 35 * row, 480, 800)) << "row " << row;
    }
    EXPECT_FALSE(TextOnRow(root, 240 + 35 * 4, 480, 800)) << "row 4 in grey";
    const uint8_t* highlight = root.at(290, 240);
    EXPECT_LT(highlight[0], 170);
    EXPECT_GT(highlight[0], 120);
    EXPECT_TRUE(TextOnRow(root, 520, 560, 720)) << "the help of row 0";

    Tap(conf, kDown);
    Tap(conf, kOk);  // the window-size editor
    Run(conf, 30);
    const test_support::Pixels editor =
        test_support::ShootOnBackdrop(field, 40, 40, 60, "display_configurator_size_editor");
    // The row slid left to x 340 on row 0's line; the options from x 415,
    // 30 pixels apart, the fourth (1280 x 720) highlighted at the centre.
    EXPECT_TRUE(TextOnRow(editor, 240, 340, 400)) << "the edited row, moved left";
    EXPECT_FALSE(TextOnRow(editor, 240, 560, 900)) << "nothing of the row left at the centre";
    EXPECT_FALSE(TextOnRow(editor, 310, 860, 1000)) << "the other rows faded";
    for (int option = 0; option < 7; ++option)
        EXPECT_TRUE(TextOnRow(editor, 270 + 30 * option, 415, 470)) << "option " << option;
    EXPECT_FALSE(TextOnRow(editor, 270, 330, 405)) << "options start at x 415";
    EXPECT_LT(editor.at(330, 360)[0], 170) << "the highlight, 640 wide";
    EXPECT_GT(editor.at(310, 360)[0], 190) << "the panel beside it";

    // 960 x 540, then down to "Done": the change is applied and waits for
    // confirmation, with "revert" chosen.
    for (int i = 0; i < 3; ++i)
        Tap(conf, kUp);
    Tap(conf, kOk);
    Run(conf, 12);
    for (int i = 0; i < 4; ++i)
        Tap(conf, kDown);
    ASSERT_EQ(conf.RootRow(), DisplayConfigurator::kRowDone);
    Tap(conf, kOk);
    Run(conf, 30);
    ASSERT_EQ(conf.menuIndex, DisplayConfigurator::kConfirmMenu);
    const test_support::Pixels confirm =
        test_support::ShootOnBackdrop(field, 40, 40, 60, "display_configurator_confirm");
    // A 160-pixel panel; the message 50 above the centre, the two choices 30
    // below it at -100 and +100, "revert" under the dark highlight.
    EXPECT_GT(confirm.at(60, 300)[0], 190);
    EXPECT_EQ(confirm.at(60, 270)[0], 40) << "above the shorter panel";
    EXPECT_TRUE(TextOnRow(confirm, 325, 400, 880)) << "message";
    EXPECT_TRUE(TextOnRow(confirm, 390, 500, 580)) << "keep";
    EXPECT_TRUE(TextOnRow(confirm, 390, 700, 780)) << "revert";
    EXPECT_LT(confirm.at(670, 375)[0], confirm.at(610, 375)[0]) << "the highlight on revert";
}

}  // namespace
#endif
