// The held-item panel: what it shows for each kind of item, its bounce, the
// contract line and the flower character's layout.
#include "game/hud/held_item_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/hud/hud_state.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/held_item.h"
#include "tests/game/hud/hud_fixture.h"

namespace {

// At scale 1 and HUD level 1: the item's line and the icon's centre.
constexpr double kItemX = 730.0;
constexpr double kItemY = 560.0;
// The icon's centre lies 75 below the item line.
constexpr double kIconY = kItemY + 75.0;

struct ItemCase {
    const char* name;
    StringCode code;
    // Hold stores cooldownAtTurnStart in the item's useCount.
    int cooldown, cooldownAtTurnStart, cooldownLength;
    int usesLeft, maxUses;
    bool ring;
    // The expected cases show 0x999999 for an item cooling or out of uses, and white otherwise.
    int iconColour;
    const char* tag;     // null: none
    const char* marker;  // null: none
    // The expected number of use marks with id 13 (uses left) and with id 15 (uses spent).
    int usesShown, usesSpent;
};

class HeldItemPanelTest : public HudFixture {
protected:
    // Writes straight into the player's held item, so each case fully overwrites the one before.
    void Hold(StringCode code, int cooldown, int atTurnStart, int length, int usesLeft, int maxUses) {
        HeldItem& h = Player().heldItem;
        h.code = code;
        h.cooldown = cooldown;
        h.useCount = atTurnStart;
        h.cooldownLength = length;
        h.usesLeft = usesLeft;
        h.maxUses = maxUses;
    }
    CapturedJob Icon() const {
        std::vector<CapturedJob> icons;
        for (const CapturedJob& j : Of("hud-item-icons"))
            if (j.id != StrCode("power-pip") && j.id != StrCode("power-pip-empty")) icons.push_back(j);
        EXPECT_EQ(icons.size(), 1u);
        return icons.empty() ? CapturedJob{} : icons[0];
    }
    int CountOf(const char* family) const { return static_cast<int>(Of(family).size()); }
    int Marks(uint64_t id) const {
        int n = 0;
        for (const CapturedJob& j : Of("hud-marks")) n += j.id == id;
        return n;
    }
    // The circular jobs of the cooldown ring (the glow's discs are not).
    int Rings() const {
        int n = 0;
        // Only priority 8 is searched, and only circular discs count.
        for (const DrawJob& j : field_.priorities[8].spriteJobs) n += j.family == StrCode("hud-disc") && j.circular;
        return n;
    }
};

TEST_F(HeldItemPanelTest, EachKindOfItemShowsItsTagsMarksAndIcon) {
    const ItemCase cases[] = {
        {"1up", StrCode("1up"), 0, 0, -1, -1, -1, false, 0xffffff, "hud-passive-tag", nullptr, 0, 0},
        {"glove in cooldown", StrCode("glove"), 3, 4, 10, -1, -1, true, 0x999999, "hud-passive-tag", nullptr, 0, 0},
        {"magnet", StrCode("magnet"), 0, 0, -1, 0, 1, false, 0x999999, "hud-passive-tag", nullptr, 0, 1},
        {"charm", kCharmItemCode, 0, 0, -1, -1, -1, false, 0xffffff, "hud-passive-tag", nullptr, 0, 0},
        {"bomb spent", StrCode("bomb"), 0, 0, -1, 0, 2, false, 0x999999, "hud-spent-tag", "hud-wait-mark", 0, 2},
        {"mallet cooling", StrCode("mallet"), 5, 6, 10, 2, 3, true, 0x999999, nullptr, "hud-wait-mark", 2, 1},
        {"parasol ready", StrCode("parasol"), 0, 0, -1, -1, -1, false, 0xffffff, nullptr, "hud-ready-mark", 0, 0},
        {"doll ready", StrCode("orsoline"), 0, 0, 120, 1, 1, false, 0xffffff, nullptr, "hud-ready-mark", 1, 0},
        {"spent doll", StrCode("orsoline0"), 0, 0, -1, -1, -1, false, 0xffffff, nullptr, nullptr, 0, 0},
        {"no item", 0, 0, 0, -1, -1, -1, false, 0xffffff, nullptr, nullptr, 0, 0},
    };
    const char* families[] = {"hud-passive-tag", "hud-spent-tag", "hud-ready-mark", "hud-wait-mark"};
    for (const ItemCase& c : cases) {
        Clear();
        Hold(c.code, c.cooldown, c.cooldownAtTurnStart, c.cooldownLength, c.usesLeft, c.maxUses);
        Panel();
        const CapturedJob icon = Icon();
        EXPECT_EQ(icon.id, c.code) << c.name;
        EXPECT_EQ(icon.color, c.iconColour) << c.name;
        EXPECT_DOUBLE_EQ(icon.x, kItemX) << c.name;
        EXPECT_DOUBLE_EQ(icon.y, kIconY) << c.name;
        for (const char* family : families) {
            // A family should appear exactly once when it is the case's tag or marker, and never
            // otherwise.
            const bool shown = (c.tag && std::string(c.tag) == family) || (c.marker && std::string(c.marker) == family);
            EXPECT_EQ(CountOf(family), shown ? 1 : 0) << c.name << ": " << family;
        }
        // A cooling item draws two rings, the backing and the fill.
        EXPECT_EQ(Rings(), c.ring ? 2 : 0) << c.name;
        EXPECT_EQ(HasText("hud-glyphs", "Cooldown"), c.ring) << c.name;
        EXPECT_EQ(Marks(13), c.usesShown) << c.name;
        EXPECT_EQ(Marks(15), c.usesSpent) << c.name;
    }
}

TEST_F(HeldItemPanelTest, TheCooldownRingGlidesToTheTurnsShareWithItsCount) {
    Hold(StrCode("mallet"), 5, 6, 10, 2, 3);
    // With length 10, the share goes from 1 − 6/10 = 40 percent at the turn's start to 1 − 5/10 =
    // 50 percent. It is eased, not linear: frame 10 gives 47.5, three quarters of the way, and it
    // holds at 50 from frame 20.
    const std::pair<int, double> cases[] = {{0, 40.0}, {10, 47.5}, {20, 50.0}, {40, 50.0}};
    for (auto [frame, percent] : cases) {
        Clear();
        game().framesSinceTurn = frame;
        Panel();
        std::vector<DrawJob> rings;
        for (const DrawJob& j : field_.priorities[8].spriteJobs)
            if (j.circular) rings.push_back(j);
        ASSERT_EQ(rings.size(), 2u);
        EXPECT_DOUBLE_EQ(rings[0].gaugePercentage, 100.0) << "the backing";
        EXPECT_EQ(rings[0].blendMode, 19);
        EXPECT_DOUBLE_EQ(rings[0].scaleX, 0.75);
        EXPECT_DOUBLE_EQ(rings[1].gaugePercentage, percent) << "frame " << frame;
        EXPECT_EQ(rings[1].blendMode, 18);
        EXPECT_EQ(rings[1].blendParam, 160);
    }
    // The count over nine black copies.
    int black = 0;
    // Texts left by the last call, on frame 40. The cooldown 5 is padded to three characters.
    for (const QueuedText& t : Texts("hud-glyphs"))
        if (t.text == "  5") {
            black += t.colour == 0x000000;
            if (t.colour != 0) {
                EXPECT_EQ(t.colour, 0xcccccc);
                EXPECT_DOUBLE_EQ(t.x, kItemX + 10);
                EXPECT_DOUBLE_EQ(t.scaleX, 3.0);
            }
        }
    EXPECT_EQ(black, 9);
    const auto marks = Of("hud-marks");
    // One mark per maximum use, 3 here. The first sits 30 above the icon centre and the third
    // level with it.
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_DOUBLE_EQ(marks[0].x, kItemX + 50);
    EXPECT_DOUBLE_EQ(marks[0].y, kIconY + 30);
    EXPECT_DOUBLE_EQ(marks[2].y, kIconY);
}

TEST_F(HeldItemPanelTest, ANewItemRestartsTheBounceAndNoItemRestsAtTwiceTheScale) {
    Panel();
    // With no item, the icon rests at scale 2 and the shown-frames counter reads 161.
    EXPECT_DOUBLE_EQ(Icon().scaleX, 2.0) << "no item: no bounce";
    EXPECT_EQ(hudState().heldItemShownFrames, 161);

    Hold(StrCode("bomb"), 0, 0, -1, 1, 1);
    std::vector<double> scales;
    for (int frame = 0; frame < 40; ++frame) {
        Clear();
        Panel();
        scales.push_back(Icon().scaleX);
    }
    // The panel remembers the shown item as its code modulo 10^9.
    EXPECT_EQ(hudState().heldItemShown, static_cast<int>(StrCode("bomb") % 1000000000ULL));
    // About 2 × (1 + 0.969 × cos 29.0°) ≈ 3.69 on the item's first frame.
    EXPECT_NEAR(scales[0], 2.0 * (1.0 + (31.0 / 32.0) * std::cos((900.0 / 32 + 900.0 / 1024) * std::numbers::pi / 180.0)),
                1e-9);
    EXPECT_GT(*std::max_element(scales.begin(), scales.end()), 3.0) << "it swells";
    EXPECT_DOUBLE_EQ(scales[31], 2.0) << "settled after 32 frames";
    EXPECT_DOUBLE_EQ(scales[39], 2.0);

    // Another item starts over; the same item does not.
    Hold(StrCode("meat"), 0, 0, -1, 1, 1);
    Clear();
    Panel();
    EXPECT_DOUBLE_EQ(Icon().scaleX, scales[0]);
    Clear();
    Panel();
    EXPECT_DOUBLE_EQ(Icon().scaleX, scales[1]);

    hudState().resetForGame();
    EXPECT_EQ(hudState().heldItemShown, 0);
    EXPECT_EQ(hudState().heldItemShownFrames, 0);
}

TEST_F(HeldItemPanelTest, TheContractTellsWhatUsingItWouldDo) {
    // Cooldown length 25 is what the contract line shows, as " 25".
    Hold(StrCode("thepact"), 0, 0, 25, -1, -1);
    Player().heldItem.tally = 5;
    Panel();
    EXPECT_TRUE(HasText("hud-glyphs", "Contract:"));
    EXPECT_TRUE(HasText("hud-glyphs", " 25"));
    for (const QueuedText& t : Texts("hud-glyphs"))
        if (t.text == " 25") {
            EXPECT_EQ(t.colour, 0x990000);
            EXPECT_DOUBLE_EQ(t.scaleX, 3.0);
        }

    // A running contract that can still be extended.
    Entity* running = createParticle(StrCode("apItem_thepact_exec"));
    ASSERT_NE(running, nullptr);
    running->movementKey = StrCode("mpItem_thepact_exec");
    // A running contract particle with moveWork[5] at 0 replaces the contract line with a 15-frame
    // extension.
    running->moveWork[5] = 0;
    Clear();
    Panel();
    EXPECT_TRUE(HasText("hud-glyphs", "Time Extend:"));
    EXPECT_TRUE(HasText("hud-glyphs", "+15"));
    EXPECT_FALSE(HasText("hud-glyphs", "Contract:"));

    // At −1 the running contract can no longer be extended, and the plain contract line returns.
    running->moveWork[5] = -1;
    Clear();
    Panel();
    EXPECT_TRUE(HasText("hud-glyphs", "Contract:")) << "past extending: a new contract";

    // Its own cooldown: no line at all.
    for (auto [cooldown, atTurnStart] : {std::pair{3, 4}, std::pair{0, 1}}) {
        Player().heldItem.cooldown = cooldown;
        Player().heldItem.useCount = atTurnStart;
        Clear();
        Panel();
        EXPECT_FALSE(HasText("hud-glyphs", "Contract:"));
        EXPECT_FALSE(HasText("hud-glyphs", "Time Extend:"));
    }
}

TEST_F(HeldItemPanelTest, TheFlowerKindMovesThePanelAndDropsLabelTagsAndMarkers) {
    Player().characterKind = kCharacterFlower;
    Hold(StrCode("bomb"), 0, 0, -1, 0, 2);
    Panel();
    const CapturedJob icon = Icon();
    EXPECT_DOUBLE_EQ(icon.x, kItemX - 50);
    // The net shift is 10 up and 50 left.
    EXPECT_DOUBLE_EQ(icon.y, kIconY - 20 + 10) << "the flower bar line is 20 higher; the panel 10 lower";
    EXPECT_TRUE(Of("hud-item-label").empty());
    EXPECT_TRUE(Of("hud-spent-tag").empty());
    EXPECT_TRUE(Of("hud-wait-mark").empty());
    // Spent-use marks stay even though label, tag and marker are dropped.
    EXPECT_EQ(Marks(15), 2) << "uses still show";
}

TEST_F(HeldItemPanelTest, TheGlowCirclesTheIconOnceEvery360Frames) {
    Hold(StrCode("bomb"), 0, 0, -1, 1, 1);
    // The offset is 8 × cos(frame in degrees). Frame 450 is 90 degrees, giving 0.
    const std::pair<int, double> cases[] = {{0, 8.0}, {450, 0.0}};  // 450 mod 360 = 90 degrees
    for (auto [frame, dx] : cases) {
        Clear();
        game().ingameFrame = frame;
        Panel();
        std::vector<CapturedJob> glow;
        for (const CapturedJob& j : Of("hud-disc")) glow.push_back(j);
        ASSERT_EQ(glow.size(), 2u);
        EXPECT_NEAR(glow[0].x, kItemX + dx, 1e-9);
        // The second disc mirrors the first about the item's x.
        EXPECT_NEAR(glow[1].x, kItemX - dx, 1e-9);
        EXPECT_EQ(glow[0].blendMode, 2);
        EXPECT_EQ(glow[1].blendMode, 3);
        EXPECT_EQ(glow[1].color, 0x2020ff);
    }
}

TEST(HeldItemClassTest, ItemsFallIntoTheirClasses) {
    EXPECT_EQ(heldItemClassOf(StrCode("magnet")), HeldItemClass::kPassive);
    EXPECT_EQ(heldItemClassOf(kCharmItemCode), HeldItemClass::kPassive);
    EXPECT_EQ(heldItemClassOf(StrCode("belt3")), HeldItemClass::kActive);
    EXPECT_EQ(heldItemClassOf(StrCode("thepact")), HeldItemClass::kActive);
    // Both the spent doll and an empty slot fall into the other class.
    EXPECT_EQ(heldItemClassOf(StrCode("orsoline0")), HeldItemClass::kOther);
    EXPECT_EQ(heldItemClassOf(0), HeldItemClass::kOther);
}

}  // namespace
