/*
 * Tests the on-screen debug message list through its shared instance, which is reset before each
 * test. Posts go through the static Print, and each test then reads the fixed message slots
 * directly. A post takes the first slot whose remaining count is zero, and its text is prefixed
 * with the frame counter. Once every slot is in use, further posts are dropped.
 */
#include "engine/core/on_screen_dbg.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

class OnScreenDbgTest : public ::testing::Test {
protected:
    // The instance is shared by every test, so its slots would still hold earlier posts without
    // this reset.
    void SetUp() override { dbg().ResetForTesting(); }
    static OnScreenDbg& dbg() { return OnScreenDbg::GetInstance(); }
};

TEST_F(OnScreenDbgTest, PrintPostsIntoTheFirstFreeEntry) {
    dbg().frameCounter = 42;
    OnScreenDbg::Print(0xFF0000, 99, "value %d", 7);
    const auto& m = dbg().messages[0];
    // The frame counter is padded to ten columns, so 42 gets eight leading spaces, and " - "
    // separates it from the formatted text.
    EXPECT_STREQ(m.text, "        42 - value 7");
    EXPECT_EQ(m.colour, 0xFF0000);
    EXPECT_EQ(m.remaining, 99);
    EXPECT_EQ(m.lifetime, 99);
    EXPECT_EQ(m.stamp, 42u);

    dbg().messages[0].remaining = 0;  // expired entries are reused
    OnScreenDbg::Print(0x00FF00, 5, "next");
    EXPECT_STREQ(dbg().messages[0].text, "        42 - next");
    // Slot 0 is live again after "next" (remaining 5), so the third post falls through to slot 1.
    OnScreenDbg::Print(0x00FF00, 5, "third");
    EXPECT_STREQ(dbg().messages[1].text, "        42 - third");
}

TEST_F(OnScreenDbgTest, FullListDropsAndLongTextsAreCut) {
    for (int i = 0; i < OnScreenDbg::kMessageCount; ++i) OnScreenDbg::Print(0, 10, "m%d", i);
    OnScreenDbg::Print(0, 10, "dropped");
    for (const auto& m : dbg().messages) EXPECT_EQ(std::string(m.text).find("dropped"), std::string::npos);

    dbg().ResetForTesting();
    const std::string longText(3000, 'a');
    OnScreenDbg::Print(0, 10, "%s", longText.c_str());
    // The 3000 characters plus the prefix are cut to 1023 characters.
    EXPECT_EQ(std::strlen(dbg().messages[0].text), 1023u);
}

}  // namespace
