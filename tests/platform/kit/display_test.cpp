#include "kit/display.h"

#include <gtest/gtest.h>

namespace {

// The headless video driver: one display whose only listed mode has no size.
TEST(KitDisplay, HeadlessDisplay) {
    ASSERT_EQ(kit::GetDisplayNum(), 1);
    kit::DisplayInfo info;
    ASSERT_TRUE(kit::GetDisplayInfo(0, &info));
    EXPECT_GT(info.width, 0);
    EXPECT_GT(info.height, 0);
    EXPECT_TRUE(info.primary);
    EXPECT_TRUE(kit::GetDisplayModes(0).empty());
    EXPECT_FALSE(kit::GetDisplayInfo(1, &info));
    EXPECT_FALSE(kit::GetDisplayInfo(-1, &info));
    EXPECT_TRUE(kit::GetDisplayModes(1).empty());
}

}  // namespace
