#include "engine/media/button_prompt.h"

#include <gtest/gtest.h>

namespace {

TEST(ButtonPrompt, SamePairIsRefreshedOtherPairsAppended) {
    auto& prompts = ButtonPromptList::GetInstance().prompts;
    prompts.clear();
    ButtonPrompt::Request(7, 1);
    ButtonPrompt::Request(7, 2);
    prompts[0].life = 1;
    prompts[0].fresh = 0;
    ButtonPrompt::Request(7, 1);
    ButtonPrompt::Request(8, 1);
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_EQ(prompts[0].labelCode, 7u);
    EXPECT_EQ(prompts[0].inputCode, 1u);
    EXPECT_EQ(prompts[0].life, 2);
    EXPECT_EQ(prompts[0].fresh, 1);
    EXPECT_EQ(prompts[1].inputCode, 2u);
    EXPECT_EQ(prompts[2].labelCode, 8u);
    prompts.clear();
}

}  // namespace
