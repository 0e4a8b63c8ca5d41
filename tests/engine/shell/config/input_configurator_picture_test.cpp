// The input configurator drawn on the placeholder assets by the GL ES
// renderer, set up as its hosting page sets it up: the root menu, and the
// keyboard binding menu with a shared key while it waits for the next key,
// read back as pictures (kept under CM_TEST_SHOTS for a person).
#include <gtest/gtest.h>

#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "engine/media/text_bundle.h"
#include "engine/shell/config/input_configurator.h"
#include "kit/time.h"
#include "tests/support/captured_jobs.h"
#include "tests/support/generated_assets.h"
#include "tests/support/input_configurator_fixture.h"
#include "tests/support/renew.h"

#ifdef CM_BUILD_DIR
namespace {

class InputConfiguratorPictureTest : public InputConfiguratorFixture {
protected:
    void SetUp() override {
        InputConfiguratorFixture::SetUp();
        // The plain box is the first sprite of the dictionary: it needs the
        // manager's reserved slot before it.
        GraphControl::GetInstance().Initialize();
        conf->rowFont = StrCode("system-text-small");
        conf->rowEdgeFont = StrCode("system-text-small-edge");
        conf->smallFont = StrCode("system-text-smaller");
        conf->smallEdgeFont = StrCode("system-text-smaller-edge");
        conf->texts = &SystemTextHolder::GetInstance();
        conf->textColor = 0x000000;
        conf->textEdgeColor = 0xEEEEEE;
        conf->selectedColor = 0x222200;
        conf->selectedEdgeColor = 0xFFFF99;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            FontControl::GetInstance().AgeCompiledRows();
            Step();
        }
    }
};

// Whether some pixel of row y between x0 and x1 is dark: glyphs of the
// black text on the light panel.
bool DarkOnRow(const test_support::Pixels& px, int y, int x0, int x1) {
    for (int x = x0; x <= x1; ++x) {
        const uint8_t* p = px.at(x, y);
        if (p[0] + p[1] + p[2] < 150) return true;
    }
    return false;
}

TEST_F(InputConfiguratorPictureTest, RootAndKeyboardMenuOnThePlaceholderAssets) {
    test_support::Renew(FontControl::GetInstance());
    test_support::GeneratedAssets assets(CM_BUILD_DIR);
    ASSERT_TRUE(assets.loaded());
    OpenShown();
    keepJobs = true;
    ClearJobs(field);
    Run(1);
    const test_support::Pixels root = test_support::ShootOnBackdrop(field, 40, 40, 60, "input_configurator_root");
    // The 480-pixel panel, the title at -160, the rows at -120, -80, -40 and
    // +40 (none at 0) and the description at +160.
    EXPECT_GT(root.at(60, 360)[0], 190);
    EXPECT_EQ(root.at(640, 110)[0], 40) << "backdrop above the panel";
    EXPECT_TRUE(DarkOnRow(root, 200, 540, 740)) << "title";
    for (int y : {240, 280, 320, 400}) EXPECT_TRUE(DarkOnRow(root, y, 540, 740)) << "row at " << y;
    EXPECT_FALSE(DarkOnRow(root, 360, 300, 980)) << "the empty space at 0";
    EXPECT_TRUE(DarkOnRow(root, 520, 300, 980)) << "description";
    keepJobs = false;

    conf->RootCursor() = InputConfigurator::kRootRow2;
    Tap(kOk);
    ASSERT_TRUE(RunUntilShown(InputConfigurator::kKeyboardMenu));
    // Item's key into charge's second slot, then wait on its third.
    conf->CursorH(1) = 1;
    conf->CursorRow(1) = 5;
    Tap(kOk);
    Tap(kCancel);
    conf->CursorH(1) = 2;
    Tap(kOk);
    Run(20);
    keepJobs = true;
    ClearJobs(field);
    Run(1);
    const test_support::Pixels menu =
        test_support::ShootOnBackdrop(field, 40, 40, 60, "input_configurator_keyboard_waiting");
    // The 660-pixel panel from y 30 to 690.
    EXPECT_GT(menu.at(60, 40)[0], 190);
    EXPECT_EQ(menu.at(640, 20)[0], 40) << "backdrop above the panel";
    // Charge (row 5, y 260) and item (row 6, y 308 under the caption room)
    // labelled in magenta from x 125.
    auto magentaOnRow = [&](int y) {
        for (int x = 125; x < 330; ++x) {
            const uint8_t* p = menu.at(x, y);
            if (p[0] > 180 && p[1] < 90 && p[2] > 180) return true;
        }
        return false;
    };
    EXPECT_TRUE(magentaOnRow(260)) << "charge";
    EXPECT_TRUE(magentaOnRow(308)) << "item";
    EXPECT_FALSE(magentaOnRow(230)) << "item-left has no warning";
    // The waiting slot: charge's third slot at x 640 - 275 + 125, a bright
    // box over the highlight where the other empty slots sit on it dark.
    EXPECT_GT(menu.at(479, 250)[0], 180) << "the waiting box";
    EXPECT_GT(menu.at(479, 250)[0], menu.at(524, 250)[0] + 20) << "the next slot, on the cursor bar";
    EXPECT_TRUE(DarkOnRow(menu, 640, 300, 980)) << "the wait text at y 280";
}

}  // namespace
#endif
