/*
 * Tests the Profiler singleton, driven by its static calls under the kit's virtual clock, so waits
 * give exact microsecond totals. Each frame is bracketed by BeginFrame and EndFrame. Named
 * sections inside a frame add up a count and a total, and nested sections gain depth.
 * ComposeOverlay turns the record into text lines: a title line for the whole frame, then one line
 * per section. Each line's x comes from its depth, its y from its row, and its colour from whether
 * the section ran this frame. Running statistics come from a ring of samples: the minimum reads -1
 * until the ring is full.
 */
#include "engine/base/profiler.h"

#include <string>

#include <gtest/gtest.h>

#include "kit/font.h"
#include "kit/time.h"
#include "tests/support/kit_window.h"
#include "tests/support/renew.h"

namespace {

// The kit's clocks are virtual under the tests: waits advance them exactly.
class ProfilerTest : public ::testing::Test {
protected:
    // Every test starts from the same titled, switched-on profiler with a font handle of size 12,
    // which sets the 12-pixel row step seen in the y checks.
    void SetUp() override {
        ASSERT_TRUE(kit::IsVirtualTime());
        Profiler::SetTitle("coreLib Profiler");
        Profiler::SetFontHandle(-1, 12);
        Profiler::SwitchOn();
    }
    static Profiler& prof() { return Profiler::GetInstance(); }
    static void Timed(const char* name, int us) {
        Profiler::BeginSection(name);
        kit::WaitUs(us);
        Profiler::EndSection(name);
    }
};

TEST_F(ProfilerTest, ASectionRunTwiceInAFrameShowsTheSumAndCountTwo) {
    Profiler::BeginFrame();
    Timed("Main Menu", 100);
    Timed("Main Menu", 50);
    kit::WaitUs(7);
    Profiler::EndFrame();
    const ProfilerSection& s = prof().GetSection(prof().FindSection("Main Menu"));
    EXPECT_EQ(s.count, 2);
    EXPECT_EQ(s.total, 150);
    EXPECT_EQ(prof().GetFrameRecord().count, 1);
    EXPECT_EQ(prof().GetFrameRecord().total, 157);

    const std::vector<ProfilerLine> lines = prof().ComposeOverlay();
    ASSERT_EQ(lines.size(), 2u);
    // The frame total is 157 = 100 + 50 + the 7 microseconds outside any section. The minimum is
    // -1 because the ring holds one sample.
    EXPECT_EQ(lines[0].text, "coreLib Profiler: 157 us (avg. 157.0 us, MAX. 157 us, min. -1 us)");
    // The title line sits at depth 0: (0 + 51) * 16 = 816.
    EXPECT_EQ(lines[0].x, 816);
    EXPECT_EQ(lines[0].y, 15);
    EXPECT_EQ(lines[0].colour, 0xffffffu);
    EXPECT_EQ(lines[1].text, "Main Menu: 150 us (avg. 150.0 us, MAX. 150 us, min. -1 us)");
    // A top-level section is depth 1: (1 + 51) * 16 = 832, one row (12 pixels) below the title.
    EXPECT_EQ(lines[1].x, (1 + 51) * 16);
    EXPECT_EQ(lines[1].y, 15 + 12);
    EXPECT_EQ(lines[1].colour, 0xffffffu);
}

TEST_F(ProfilerTest, MinimumReadsMinusOneUntilTheRingIsFull) {
    std::string last;
    for (int frame = 0; frame < 120; ++frame) {
        Profiler::BeginFrame();
        Timed("Sound", 300 - frame);
        Profiler::EndFrame();
        // Element 1 is the "Sound" line, the only section after the title.
        last = prof().ComposeOverlay()[1].text;
        // Frame 118 is the 119th sample, one short of a full ring of 120, so the minimum still
        // reads -1.
        if (frame == 118) {
            EXPECT_NE(last.find("min. -1 us"), std::string::npos) << last;
        }
    }
    // Samples 300 down to 181: mean 240.5.
    EXPECT_EQ(last, "Sound: 181 us (avg. 240.5 us, MAX. 300 us, min. 181 us)");
    // The 121st sample replaces the oldest.
    Profiler::BeginFrame();
    Timed("Sound", 10);
    Profiler::EndFrame();
    // The 10 replaces 300: (28860 - 300 + 10) / 120 = 238.08, shown as 238.1. The maximum falls to
    // 299.
    EXPECT_EQ(prof().ComposeOverlay()[1].text, "Sound: 10 us (avg. 238.1 us, MAX. 299 us, min. 10 us)");
}

TEST_F(ProfilerTest, SectionsAreListedInFirstSeenOrderByDepth) {
    Profiler::BeginFrame();
    Profiler::BeginSection("Drawfield Shoots");
    Timed("BG Layer", 5);
    Profiler::EndSection("Drawfield Shoots");
    Timed("Screen Draws", 5);
    Profiler::EndFrame();
    prof().ComposeOverlay();

    // Next frame a new section appears between known ones, and one is skipped.
    Profiler::BeginFrame();
    // InputControl is new in this frame, and Screen Draws will not run; the table below shows
    // where each lands.
    Timed("InputControl", 5);
    Profiler::BeginSection("Drawfield Shoots");
    Timed("BG Layer", 5);
    Timed("FG Layer", 5);
    Profiler::EndSection("Drawfield Shoots");
    Profiler::EndFrame();
    const std::vector<ProfilerLine> lines = prof().ComposeOverlay();
    ASSERT_EQ(lines.size(), 6u);
    const struct {
        const char* name;
        int depth;
        unsigned colour;
    } expected[] = {{"InputControl", 1, 0xffffff}, {"Drawfield Shoots", 1, 0xffffff}, {"BG Layer", 2, 0xffffff},
                    {"FG Layer", 2, 0xffffff},     {"Screen Draws", 1, 0x808080}};
    // The expected rows follow the order in which the sections ran in the second frame, with FG
    // Layer under its parent. The skipped Screen Draws comes last in grey 0x808080.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const ProfilerLine& line = lines[i + 1];
        EXPECT_EQ(line.text.rfind(expected[i].name + std::string(": "), 0), 0u) << line.text;
        EXPECT_EQ(line.x, (expected[i].depth + 51) * 16);
        EXPECT_EQ(line.y, 15 + 12 * (i + 1));
        EXPECT_EQ(line.colour, expected[i].colour);
    }
}

TEST_F(ProfilerTest, TheSixtyFifthNameIsNotRecorded) {
    Profiler::BeginFrame();
    // These kSections names fill every slot. FindSection returns 1 to 64 for recorded names and 0
    // for unknown ones.
    for (int i = 0; i < Profiler::kSections; ++i) Timed(("section " + std::to_string(i)).c_str(), 1);
    Profiler::BeginSection("one too many");
    Timed("section 0", 3);  // still inside the unrecorded one: depth 2
    Profiler::EndSection("one too many");
    Profiler::EndFrame();
    // The extra name finds no slot and gets no index, yet its Begin and End still move the depth.
    EXPECT_EQ(prof().FindSection("one too many"), 0);
    EXPECT_EQ(prof().FindSection("section 63"), 64);
    // 65 lines: the title plus one per recorded section.
    EXPECT_EQ(prof().ComposeOverlay().size(), 65u);
    // The depth came back: a new frame's first section is at depth 1 again.
    Profiler::BeginFrame();
    Timed("section 5", 1);
    Profiler::EndFrame();
    // Element 6 is "section 5" (title, then sections 0 to 5). Its x is back at depth 1, so ending
    // the unrecorded section restored the depth.
    EXPECT_EQ(prof().ComposeOverlay()[6].x, (1 + 51) * 16);
}

TEST_F(ProfilerTest, LongNamesAreCutAndDepthLimitsTheTable) {
    const std::string longName(200, 'n');
    Profiler::BeginFrame();
    Profiler::BeginSection(longName.c_str());
    Timed("inner", 1);
    Profiler::EndSection(longName.c_str());
    Profiler::EndFrame();
    const ProfilerSection& s = prof().GetSection(prof().FindSection(longName.c_str()));
    // Names are stored in a kNameSize buffer with a terminator, keeping kNameSize - 1 characters.
    // Looking up the full-length name still finds the entry.
    EXPECT_EQ(std::string(s.name), longName.substr(0, ProfilerSection::kNameSize - 1));
    // Three lines: the title, the long-named section and "inner".
    EXPECT_EQ(prof().ComposeOverlay().size(), 3u);

    // Before the debug switch no section is deep enough to be shown.
    test_support::Renew(prof());
    // After Renew, SetEnabled alone without SwitchOn: sections are timed, but the overlay shows
    // only the title line.
    Profiler::SetEnabled(true);
    Profiler::BeginFrame();
    Timed("a", 1);
    Profiler::EndFrame();
    EXPECT_EQ(prof().ComposeOverlay().size(), 1u);
}

TEST_F(ProfilerTest, AScopedSectionClosesOnEveryWayOutAndNestsWhatItHolds) {
    const auto work = [](bool leaveEarly) {
        // ProfilerScope begins its section on construction and ends it on destruction, so the
        // early return below still closes it.
        ProfilerScope outer("Outer");
        kit::WaitUs(10);
        if (leaveEarly) return;
        ProfilerScope inner("Inner");
        kit::WaitUs(5);
    };
    Profiler::BeginFrame();
    work(true);
    work(false);
    Profiler::EndFrame();

    const ProfilerSection& outer = prof().GetSection(prof().FindSection("Outer"));
    const ProfilerSection& inner = prof().GetSection(prof().FindSection("Inner"));
    EXPECT_FALSE(outer.active) << "the early return closed it";
    EXPECT_FALSE(inner.active);
    EXPECT_EQ(outer.count, 2);
    // Outer's total is 25: 10 from the early-return call plus 10 + 5 from the full call, since
    // Inner runs inside it.
    EXPECT_EQ(outer.total, 25);
    EXPECT_EQ(inner.count, 1);
    EXPECT_EQ(inner.total, 5);
    // The inner section's line sits one column right of the outer one's.
    const std::vector<ProfilerLine> lines = prof().ComposeOverlay();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].text.rfind("Outer:", 0), 0u) << lines[1].text;
    EXPECT_EQ(lines[2].text.rfind("Inner:", 0), 0u) << lines[2].text;
    EXPECT_EQ(lines[2].x, lines[1].x + 16);
}

TEST_F(ProfilerTest, DisabledRecordsNothing) {
    Profiler::SetEnabled(false);
    Profiler::BeginFrame();
    Timed("quiet", 10);
    Profiler::EndFrame();
    EXPECT_EQ(prof().FindSection("quiet"), 0);
    // A start of -1 means no frame was begun while disabled.
    EXPECT_EQ(prof().GetFrameRecord().start, -1);
}

TEST_F(ProfilerTest, SwitchOnWithoutFontDrawsWithTheDefaultFontAtSizeTen) {
    test_support::EnsureKitWindow();
    const int sizeBefore = kit::GetFontSize(-1);
    test_support::Renew(prof());
    // SwitchOn without SetFontHandle: drawing then falls back to the kit's default font at size 10
    // with edge 1.
    Profiler::SwitchOn();
    Profiler::BeginFrame();
    Profiler::EndFrame();
    Profiler::DrawOverlay(1.0);
    EXPECT_EQ(kit::GetFontSize(-1), 10);
    EXPECT_EQ(kit::GetFontEdgeSize(-1), 1);
    // Restores the default font, because DrawOverlay changed the kit's shared font state.
    kit::SetDefaultFont(nullptr, sizeBefore, 3, kit::kFontTypeAntialias);
}

}  // namespace
