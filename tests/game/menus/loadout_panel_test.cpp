// What the loadout panels share: the availability of list entries with
// their texts and card colours, the detail text's arguments, and the
// keyframe timelines the panels slide by.
#include "game/menus/loadout_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <variant>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "engine/media/app_class.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/text_bundle.h"
#include "game/menus/flower_panel.h"
#include "game/menus/held_item_panel.h"
#include "game/world/progress/unlock_registry.h"
#include "tests/support/captured_jobs.h"
#include "tests/support/fresh_graph_control.h"
#include "tests/support/generated_assets.h"
#include "tests/support/small_texts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/world_fixture.h"

namespace {

// Adds nothing to WorldFixture; the cases below write unlock state through GameStore before asking
// for availability.
class LoadoutPanelTest : public WorldFixture {};

// Item codes fed to the availability functions; kThePact is the only one whose unlock flag the
// cases change.
constexpr uint64_t kNoItem = 0x000000000002b595ull;
constexpr uint64_t kPudding = 0x0000d09cac214ea0ull;
constexpr uint64_t kThePact = 0x0000d09f5f225abaull;

// An available entry takes its per-item ITEMNAME_ and ITEMDESC_ texts. A locked entry takes the
// fixed LOADOUT_ texts. A hidden entry takes the fixed name and short text but its own
// ITEMDESC_LOCKED_ detail. Only available entries get the 0x004466 shadow and the 0xffffff card;
// locked and hidden differ in their card value.
TEST_F(LoadoutPanelTest, AvailabilityPicksTheTextsAndColoursOfAnEntry) {
    const struct {
        const char* name;
        uint64_t code;
        bool unlocked;
        LoadoutAvailability want;
        StringCode nameText, shortText, detailText;
        int shadow, card;
    } cases[] = {
        {"no item", kNoItem, false, kLoadoutAvailable, PrependStrCode("ITEMNAME_", kNoItem),
         PrependStrCode("ITEMDESC_MENU_", kNoItem), PrependStrCode("ITEMDESC_DETAIL_", kNoItem), 0x004466, 0xffffff},
        {"never obtained", kPudding, false, kLoadoutLocked, StrCode("LOADOUT_NAME_UNKNOWN"),
         StrCode("LOADOUT_DESC_LOCKED"), StrCode("LOADOUT_DETAIL_LOCKED"), 0x000000, 0x01002222},
        {"unlock still secret", kThePact, false, kLoadoutHidden, StrCode("LOADOUT_NAME_UNKNOWN"),
         StrCode("LOADOUT_DESC_HIDDEN"), PrependStrCode("ITEMDESC_LOCKED_", kThePact), 0x000000, 0x01220022},
        {"unlocked", kThePact, true, kLoadoutAvailable, PrependStrCode("ITEMNAME_", kThePact),
         PrependStrCode("ITEMDESC_MENU_", kThePact), PrependStrCode("ITEMDESC_DETAIL_", kThePact), 0x004466,
         0xffffff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the pact's flag is written, so the first three cases run with it false and only the
        // last with it true.
        GameStore().GetInt(UnlockStateCategory, UnlockItemThepact) = c.unlocked;
        const LoadoutAvailability a = loadoutAvailability(c.code);
        EXPECT_EQ(a, c.want);
        const LoadoutEntryTexts texts = loadoutEntryTexts(c.code, a);
        EXPECT_EQ(texts.name, c.nameText);
        EXPECT_EQ(texts.shortDescription, c.shortText);
        EXPECT_EQ(texts.detail, c.detailText);
        EXPECT_EQ(loadoutCardColours(a).shadow, c.shadow);
        EXPECT_EQ(loadoutCardColours(a).card, c.card);
    }
}

// The detail text over a sprite manager that knows the ten inline sprites.
class LoadoutDetailTest : public FreshGraphControl {
protected:
    static constexpr uint64_t kMarks = 0xbf676df42e1dbe78ull;
    static constexpr uint64_t kPickups = 0xeba6c5930b19d5c7ull;
    void SetUp() override {
        FreshGraphControl::SetUp();
        AssetGroupSet groups;
        // The sprites are registered in group 4.
        groups.Set(4);
        // Exactly the ten family and id pairs the detail text expects are registered;
        // RegisterSprite returns 1 for each success.
        for (const auto& [family, id] : {std::pair{kMarks, 0}, {kMarks, 1}, {kMarks, 2}, {kMarks, 3}, {kMarks, 4},
                                         {kMarks, 6}, {kPickups, 1}, {kPickups, 14}, {kPickups, 9}, {kPickups, 16}}) {
            ASSERT_EQ(graphs().RegisterSprite(family, id, "img/x.png", 0, 0, 24, 24, 0, 0, 0, 0, 1, 1, 0, groups, 0, 0,
                                              -1, -1),
                      1);
        }
    }
};

TEST_F(LoadoutDetailTest, TheDetailTextGetsItsColourPairsAndSpritesInOrder) {
    // The text names parameters 1 to 15 in order, so its sprites and colour changes must come out
    // in parameter order.
    SmallTexts texts{"DETAIL_ALL,`$1_a$a$2_a$b$3_a$c$4_i$$5_i$$6_i$$7_i$$8_i$$9_i$d$10_a$e$11_a$f$12_i$$13_i$$14_i$$15_i$`"};
    TempDir dir{true};
    const auto font = dir.Write("tutorial.dft", "size=16\n");
    FontControl& fonts = FontControl::GetInstance();
    for (const char* name : {"tutorial", "tutorial-edge"}) {
        ASSERT_NE(fonts.createFont(StrCode(name), font.c_str(), 0, 0, 0, 0), -1);
    }
    DrawField field(32);
    drawLoadoutDetail(&field, StrCode("DETAIL_ALL"), 400, 450);
    int priority = -1;
    // The compiled row: base colour 0x220000 with a white edge, at the requested 400 and 450, at
    // priority 21.
    const FontControl::CompiledRow* row = SmallTexts::QueuedRow(field, &priority);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(priority, 21);
    EXPECT_EQ(row->colour, 0x220000);
    EXPECT_EQ(row->edgeColour, 0xffffff);
    EXPECT_DOUBLE_EQ(row->x, 400);
    EXPECT_DOUBLE_EQ(row->y, 450);
    std::vector<std::pair<uint64_t, uint64_t>> images;
    for (const auto& image : row->images) images.emplace_back(image.family, image.id);
    const uint64_t marks = kMarks, pickups = kPickups;
    EXPECT_EQ(images, (std::vector<std::pair<uint64_t, uint64_t>>{{marks, 0},
                                                                  {marks, 1},
                                                                  {marks, 2},
                                                                  {marks, 3},
                                                                  {marks, 4},
                                                                  {marks, 6},
                                                                  {pickups, 1},
                                                                  {pickups, 14},
                                                                  {pickups, 9},
                                                                  {pickups, 16}}));
    std::vector<int> colours;  // each colour once, in order (the sprites split runs)
    for (const auto& run : row->runs) {
        if (colours.empty() || colours.back() != run.colour) colours.push_back(run.colour);
    }
    // Consecutive repeats are collapsed, so a colour split by a sprite shows once, and five
    // distinct values remain in order.
    EXPECT_EQ(colours, (std::vector<int>{-1, 0x005500, 0x550000, 0x444400, 0x440044}));

    ClearJobs(field);
    // A code with no text behind it draws nothing.
    drawLoadoutDetail(&field, StrCode("NO_SUCH_TEXT"), 400, 450);
    EXPECT_TRUE(CaptureJobs(field).empty());
}

// The generated detail texts of every list entry, in both languages, with
// the loadout's arguments: each colour change and sprite gets the argument of
// its own number. A text takes one argument per parameter number it names, so
// a detail that skipped a number would hand its later colours and sprites the
// wrong arguments (a sprite given a colour pair is not drawn).
// The meat's detail shows its green HP and both its sprites: the heal mark
// and the heart pickup.
TEST_F(FreshGraphControl, EveryGeneratedDetailTextGetsTheArgumentsItNames) {
    // Generated assets are loaded from the directory above CM_ASSET_DIR.
    const test_support::GeneratedAssets assets(std::filesystem::path(CM_ASSET_DIR).parent_path());
    ASSERT_TRUE(assets.loaded());
    constexpr uint64_t kMarks = 0xbf676df42e1dbe78ull, kPickups = 0xeba6c5930b19d5c7ull;
    // One argument table serves every detail text, indexed by each inline object's zero-based
    // paramIndex; the failure message adds 1 to show the text's own number.
    const std::span<const tt::FormatArg> arguments = loadoutDetailArguments();
    // The language is a global setting, so it is saved here and set back after both passes.
    const StringCode previous = AppClass::GetInstance().GetLanguage();
    DrawField field(32);
    for (const StringCode language : {StrCode("english"), StrCode("japanese")}) {
        AppClass::GetInstance().SetLanguage(language);
        std::vector<StringCode> details;
        // Each row of both lists gives two texts, its normal detail and its locked detail.
        for (const auto& rows :
             {std::span<const LoadoutListRow>(kHeldItemRows), std::span<const LoadoutListRow>(kFlowerRows)}) {
            for (const LoadoutListRow& row : rows) {
                details.push_back(PrependStrCode("ITEMDESC_DETAIL_", row.code));
                details.push_back(PrependStrCode("ITEMDESC_LOCKED_", row.code));
            }
        }
        for (const StringCode detail : details) {
            const auto* text =
                static_cast<const tt::textframe*>(SystemTextHolder::GetInstance().GetText(detail));
            ASSERT_NE(text, nullptr) << std::hex << detail;
            SCOPED_TRACE(text->source());
            ClearJobs(field);
            drawLoadoutDetail(&field, detail, 400, 450);
            int images = 0;
            // Every inline object must get the argument of its own number. The images counted here
            // must then equal the sprite jobs of both families actually drawn, so a sprite handed
            // a colour pair shows up as a missing job.
            for (const tt::InlineObject& object : text->inlineObjects()) {
                ASSERT_LT(object.paramIndex, static_cast<int>(arguments.size()));
                EXPECT_EQ(object.data, arguments[object.paramIndex]) << "parameter " << object.paramIndex + 1;
                images += object.kind == tt::kInlineImage;
            }
            EXPECT_EQ(
                static_cast<int>(CaptureJobs(field, kMarks).size() + CaptureJobs(field, kPickups).size()),
                images);
        }
        ClearJobs(field);
        // The meat row's detail is looked up by the code of its name.
        drawLoadoutDetail(&field, PrependStrCode("ITEMDESC_DETAIL_", StrCode("meat")), 400, 450);
        const FontControl::CompiledRow* row = SmallTexts::QueuedRow(field);
        ASSERT_NE(row, nullptr);
        std::vector<std::pair<uint64_t, uint64_t>> images;
        for (const auto& image : row->images)
            images.emplace_back(image.family, image.id);
        EXPECT_EQ(images, (std::vector<std::pair<uint64_t, uint64_t>>{{kMarks, 6}, {kPickups, 9}}));
        std::vector<int> colours;
        for (const auto& run : row->runs)
            colours.push_back(run.colour);
        EXPECT_NE(std::find(colours.begin(), colours.end(), 0x005500), colours.end()) << "the green HP";
    }
    AppClass::GetInstance().SetLanguage(previous);
}

TEST_F(LoadoutPanelTest, TimelinesHoldTheirEndsAndEaseBetweenKeys) {
    const struct {
        double at;
        double want;
    } cases[] = {
        {-20, 360}, {-12, 360}, {0, 360}, {6, 360 + 140 * 0.5}, {12, 500}, {30, 500},
    };
    for (const auto& c : cases) {
        // Before the first key the value holds at 360, and after the last key it holds at 500. At
        // 6, halfway from 0 to 12, the eased fraction is 0.5, giving 360 + 140·0.5 = 430.
        EXPECT_DOUBLE_EQ(SlideTimeline(c.at).Key(-12, 360).Key(0, 360).Key(12, 500).Value(), c.want) << c.at;
    }
    // A hold keeps its value over its span; linear segments.
    EXPECT_DOUBLE_EQ(SlideTimeline(15).Key(0, 1).Hold(12, 0.86, 12).Key(24, 1).Value(), 0.86 + 0.14 * 0.15625);
    EXPECT_DOUBLE_EQ(SlideTimeline(12).Key(0, 1).Hold(12, 0.86, 12).Key(24, 1).Value(), 0.86);
    // At the midpoint a linear and an eased segment both give 60.
    EXPECT_DOUBLE_EQ(SlideTimeline(6, true).Key(0, 0).Key(12, 120).Value(), 60);
    EXPECT_DOUBLE_EQ(SlideTimeline(40).Key(24, 7).Value(), 7) << "one key, queried after it";
}

}  // namespace
