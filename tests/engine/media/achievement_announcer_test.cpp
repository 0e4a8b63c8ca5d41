/*
 * Tests the game's achievement pop-up announcer against the shared achievement registry. The
 * fixture registers the achievements, then drives Update one frame at a time and inspects the draw
 * jobs left in a captured field of 33 priority lists. Pop-ups queue up and only the front one
 * ages. The front one is dropped on the update after it reaches age 510, and only then does the
 * next one start from age 0. The drawing checks trace the animation stage by stage: settled,
 * shaking, the lock replacing the locked icon from age 100, and the drop over ages 475 to 500.
 */
#include "engine/media/achievement_announcer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/random_generators.h"
#include "engine/media/achievement_registry.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "engine/media/text_bundle.h"
#include "kit/graphics.h"
#include "tests/support/fresh_graph_control.h"
#include "tests/support/generated_assets.h"
#include "tests/support/kit_window.h"
#include "tests/support/renew.h"
#include "tests/support/save_stores.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr StringCode kClear1 = StrCode("sc1-clear1");
constexpr StringCode kClear2 = StrCode("sc1-clear2");
// Screen size in draw-job units; every expected position below is an offset from the bottom-right
// corner (W, H).
constexpr double W = 1280.0, H = 720.0;

// The graph family of an achievement's small icon is its code with a prefix prepended; the locked
// icon differs only in that prefix.
uint64_t UnlockedIcon(StringCode code) { return PrependStrCode("achievement-icons-small.", code); }
uint64_t LockedIcon(StringCode code) { return PrependStrCode("achievement-icons-small.locked.", code); }

// The game announcer on a fresh registry, drawing into a captured field.
class GameAnnouncerTest : public FreshGraphControl {
protected:
    void SetUp() override {
        FreshGraphControl::SetUp();
        // Registering makes the game announcer the registry's announcer, which the first test
        // asserts; before registration the registry points at the dummy announcer.
        registerAchievements();
    }
    void TearDown() override {
        FreshGraphControl::TearDown();
    }

    GameAchievementAnnouncer& announcer() { return GetGameAnnouncer(); }

    // Updates until the first pop-up has the age; the jobs of the last update.
    void RunTo(int age) {
        // Every list is cleared before each update, so afterwards only the last update's jobs
        // remain. The loop stops at the first update that brings the front pop-up's age to at
        // least age. It needs a non-empty queue and an age the front pop-up reaches before it is
        // dropped.
        while (announcer().popups.front().age < age) {
            for (DrawJobList& l : field_.priorities) l.spriteJobs.clear();
            announcer().Update(&field_);
        }
    }
    // Text rows also travel as sprite jobs, so filtering them out leaves the boxes and icons in
    // the order they were queued.
    std::vector<DrawJob> Sprites(int priority) const {
        std::vector<DrawJob> out;
        for (const DrawJob& j : field_.priorities[priority].spriteJobs)
            if (j.family != DrawFamily::CompiledRow) out.push_back(j);
        return out;
    }
    // For a text-row job the id is an index into the font control's compiled rows, so the row is
    // looked up there; the pointers refer into the font control's own storage.
    std::vector<const FontControl::CompiledRow*> Rows(int priority) const {
        std::vector<const FontControl::CompiledRow*> out;
        for (const DrawJob& j : field_.priorities[priority].spriteJobs)
            if (j.family == DrawFamily::CompiledRow)
                out.push_back(&FontControl::GetInstance().GetCompiledRow(static_cast<int>(j.id)));
        return out;
    }

    FreshSaveStores stores_;
    // Thirty-three priority lists; kBoxPriority and kPopupPriority index into them.
    DrawField field_{33};
};

TEST_F(GameAnnouncerTest, RegistrationInstallsItAndPopupsShowOneAfterAnother) {
    ASSERT_EQ(AchievementRegistry::GetInstance().announcer, &announcer());
    AchievementRegistry::GetInstance().Unlock(kClear1, 0);
    AchievementRegistry::GetInstance().Unlock(kClear2, 0);
    // A second argument of 0 announces, so two pop-ups are queued at age 0; a null field lets
    // Update advance the timing with nothing to draw into.
    for (int i = 0; i < 510; ++i) announcer().Update(nullptr);
    ASSERT_EQ(announcer().popups.size(), 2u);
    EXPECT_EQ(announcer().popups.front().age, 510);
    EXPECT_EQ(announcer().popups.back().age, 0) << "only the first pop-up ages";
    // Age 510 is the last age kept: this update drops the first pop-up, and the second starts from
    // 0, so it needs 511 further updates to leave.
    announcer().Update(nullptr);
    ASSERT_EQ(announcer().popups.size(), 1u);
    EXPECT_EQ(announcer().popups.front().code, kClear2);
    for (int i = 0; i < 511; ++i) announcer().Update(nullptr);
    EXPECT_TRUE(announcer().popups.empty());
    announcer().Update(&field_);  // an empty queue draws nothing
    for (const DrawJobList& l : field_.priorities) EXPECT_TRUE(l.spriteJobs.empty());
}

TEST_F(GameAnnouncerTest, BoxesIconsAndTheLockAtTheirPlaces) {
    announcer().Announce(kClear1);

    // Risen and settled, before the shake: boxes behind, two icons.
    RunTo(40);
    // At age 40 there is one box per text line, at H-80 and H-50, anchored on its right edge
    // (origin 1, 0) at the screen's right side.
    const std::vector<DrawJob> boxes = Sprites(GameAchievementAnnouncer::kBoxPriority);
    ASSERT_EQ(boxes.size(), 2u);
    const double lineY[] = {H - 80, H - 50};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(boxes[i].family, GraphCtrl::family_PlainBox);
        EXPECT_EQ(boxes[i].id, 0u);
        EXPECT_EQ(boxes[i].x, W);
        EXPECT_EQ(boxes[i].y, lineY[i]);
        EXPECT_EQ(boxes[i].originX, 1.0);
        EXPECT_EQ(boxes[i].originY, 0.0);
        EXPECT_EQ(boxes[i].blendMode, 17);
        EXPECT_EQ(boxes[i].blendParam, 128);
        EXPECT_EQ(boxes[i].color, 0);
        EXPECT_EQ(boxes[i].scaleY, 8.0);
        // scaleX is (line width + 140) * 0.5 + 5; with no fonts loaded the width is 0, which gives
        // 75.
        EXPECT_DOUBLE_EQ(boxes[i].scaleX, 140 * 0.5 + 5) << "no fonts: the lines measure 0";
    }
    std::vector<DrawJob> icons = Sprites(GameAchievementAnnouncer::kPopupPriority);
    // The third job is drawn with the locked icon's family; at age 40 it has alpha 0 and colour
    // 0x1ffffff rather than the icons' 0xffffff.
    ASSERT_EQ(icons.size(), 3u);  // unlocked icon, locked icon, flash
    const struct {
        uint64_t family;
        int blend, alpha, colour;
    } at40[] = {{UnlockedIcon(kClear1), 17, 255, 0xffffff},
                {LockedIcon(kClear1), 1, 255, 0xffffff},
                {LockedIcon(kClear1), 1, 0, 0x1ffffff}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(icons[i].family, at40[i].family);
        EXPECT_EQ(icons[i].id, GraphCtrl::id_CurrentLanguage);
        EXPECT_EQ(icons[i].x, W - 120);
        EXPECT_EQ(icons[i].y, H - 120);
        EXPECT_EQ(icons[i].scaleX, 1.0);
        EXPECT_EQ(icons[i].originX, 0.0);
        EXPECT_EQ(icons[i].originY, 0.0);
        EXPECT_EQ(icons[i].blendMode, at40[i].blend);
        EXPECT_EQ(icons[i].blendParam, at40[i].alpha);
        EXPECT_EQ(icons[i].color, at40[i].colour);
    }

    // Shaking: within three times the shake amplitude j = 0.5 of the rest.
    RunTo(75);
    icons = Sprites(GameAchievementAnnouncer::kPopupPriority);
    ASSERT_EQ(icons.size(), 3u);
    // The shake keeps the icon within 1.5 of its rest position, and the EXPECT_NE shows it is
    // actually off rest at age 75.
    EXPECT_LE(std::abs(icons[0].x - (W - 120)), 1.5);
    EXPECT_LE(std::abs(icons[0].y - (H - 120)), 1.5);
    EXPECT_NE(icons[0].x, W - 120);

    // The lock takes the locked icon's place from age 100; the flash peaks.
    RunTo(100);
    icons = Sprites(GameAchievementAnnouncer::kPopupPriority);
    ASSERT_EQ(icons.size(), 3u);
    // From age 100 the second job uses the lock family with id 2 at double scale, and the third
    // job reaches full alpha.
    EXPECT_EQ(icons[1].family, GameAchievementAnnouncer::kLockFamily);
    EXPECT_EQ(icons[1].id, 2u);
    EXPECT_EQ(icons[1].scaleX, 2.0);
    EXPECT_EQ(icons[1].scaleY, 2.0);
    EXPECT_EQ(icons[1].originX, 0.5);
    EXPECT_EQ(icons[2].blendParam, 255);
    EXPECT_EQ(icons[2].color, 0x1ffffff);

    // Age 130: u = 1, g = 0.5, fall 0.25; the shake is over.
    RunTo(130);
    icons = Sprites(GameAchievementAnnouncer::kPopupPriority);
    EXPECT_EQ(icons[0].x, W - 120);
    // The lock has moved right by 100 and sits at H-120+55+7.5-30 = H-87.5, turned 90 degrees.
    EXPECT_DOUBLE_EQ(icons[1].x, W - 120 + 50 + 50);
    EXPECT_DOUBLE_EQ(icons[1].y, H - 120 + 55 + 120 * 0.0625 - 30);
    EXPECT_DOUBLE_EQ(icons[1].angle, 90.0);

    // Leaving: both lines and boxes drop by 120 x S over ages 475..500.
    RunTo(500);
    // Over ages 475 to 500 the drop completes: the first box moves from H-80 to H+40 and the first
    // icon from H-120 to H, both below the visible area.
    EXPECT_DOUBLE_EQ(Sprites(GameAchievementAnnouncer::kBoxPriority)[0].y, H - 80 + 120);
    EXPECT_DOUBLE_EQ(Sprites(GameAchievementAnnouncer::kPopupPriority)[0].y, H);
}

TEST_F(GameAnnouncerTest, BannerAndTitleSlideInOnTheirFonts) {
    TempDir dir;
    // The font file gives only a size; the edge font is built from the same file with different
    // creation arguments.
    dir.Write("tutorial.dft", "size=21\n");
    FontControl& fonts = FontControl::GetInstance();
    test_support::Renew(fonts);
    ASSERT_EQ(fonts.createFont(StrCode("tutorial"), (dir.path() / "tutorial.dft").c_str(), 0, 0, 0, 0), 0);
    ASSERT_EQ(fonts.createFont(StrCode("tutorial-edge"), (dir.path() / "tutorial.dft").c_str(), 2, -4, 0, 0), 0);
    // The banner text is keyed by a raw code and the title by the achievement's ACHIEVEMENT_NAME_
    // key.
    dir.Write("misc/texts.txt", "0x012501c89489ba4e, `Unlocked`\nACHIEVEMENT_NAME_sc1-clear1, `First clear`\n");
    const std::filesystem::path misc = dir.path() / "misc";
    ASSERT_EQ(SystemTextHolder::GetInstance().LoadRootDirectory(misc.c_str()), 0);

    announcer().Announce(kClear1);
    RunTo(6);  // t1 = 0, t2 = S(0.5) = 0.5
    std::vector<const FontControl::CompiledRow*> rows = Rows(GameAchievementAnnouncer::kPopupPriority);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->text, "Unlocked");
    // At age 6 the banner is still at its start, W+40, just off screen and anchored on its left
    // edge.
    EXPECT_EQ(rows[0]->x, W + 40);
    EXPECT_DOUBLE_EQ(rows[0]->y, H - 85);
    EXPECT_EQ(rows[0]->anchorX, 0.0);
    EXPECT_EQ(rows[0]->colour, 0xffffff);
    EXPECT_EQ(rows[0]->fontCode, StrCode("tutorial"));
    EXPECT_EQ(rows[0]->edgeFontCode, StrCode("tutorial-edge"));
    EXPECT_EQ(rows[1]->text, "First clear");
    // The title is halfway in: x = W+40-175*0.5 = 1232.5 with anchor 0.5. Each line slides left by
    // 175 while its anchor goes from 0 to 1, which is where the banner ends at age 30.
    EXPECT_DOUBLE_EQ(rows[1]->x, W + 40 - 175 * 0.5);
    EXPECT_DOUBLE_EQ(rows[1]->y, H - 55);
    EXPECT_DOUBLE_EQ(rows[1]->anchorX, 0.5);
    EXPECT_EQ(rows[1]->colour, 0xffff00);

    RunTo(30);  // both in
    rows = Rows(GameAchievementAnnouncer::kPopupPriority);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->x, W + 40 - 175);
    EXPECT_EQ(rows[0]->anchorX, 1.0);
    const std::vector<DrawJob> boxes = Sprites(GameAchievementAnnouncer::kBoxPriority);
    ASSERT_EQ(boxes.size(), 2u);
    const double w1 = fonts.getLineHeight(rows[0]), w2 = fonts.getLineHeight(rows[1]);
    EXPECT_GT(w1, 40);
    // With fonts loaded each box follows its measured row: scaleX = (w + 140) * 0.5 + 5, with w
    // taken from getLineHeight on that row.
    EXPECT_DOUBLE_EQ(boxes[0].scaleX, (w1 + 140) * 0.5 + 5);
    EXPECT_DOUBLE_EQ(boxes[1].scaleX, (w2 + 140) * 0.5 + 5);

    // The texts and fonts loaded here would otherwise carry over into later tests.
    SystemTextHolder::GetInstance().ClearResources();
    test_support::Renew(fonts);
}

#ifdef CM_BUILD_DIR
// The pop-up on the placeholder assets, shot onto a screen: the backing
// boxes darken the bottom right and the icon sits in the corner.
TEST_F(GameAnnouncerTest, ThePopupOnThePlaceholderAssets) {
    test_support::GeneratedAssets assets(CM_BUILD_DIR);
    ASSERT_TRUE(assets.loaded());
    announcer().Announce(kClear1);
    RunTo(60);
    // Backdrop colour is 90, 140, 200; pixels read back as RGB, so index 2 is blue.
    const test_support::Pixels px = test_support::ShootOnBackdrop(field_, 90, 140, 200, "achievement_popup");

    EXPECT_LT(px.at(960, 648)[2], 150) << "the backing box darkens the sky blue";
    EXPECT_EQ(px.at(300, 300)[2], 200) << "the rest is untouched";
    const uint8_t* icon = px.at(1200, 650);
    EXPECT_FALSE(icon[0] == 90 && icon[1] == 140 && icon[2] == 200) << "the icon covers the corner";
}
#endif

}  // namespace
