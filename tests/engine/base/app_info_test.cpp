/*
 * Checks the shared AppInfo instance. Its build id reads "not-set" and its version text is empty
 * until SetVersionText runs. After that the id equals ThisBuildId in date-hash form, and stored
 * text keeps at most 1023 characters.
 */
#include "engine/base/app_info.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

TEST(AppInfo, StartsUnsetThenTakesTheBuildIdAndVersion) {
    AppInfo& info = AppInfo::GetInstance();
    EXPECT_STREQ(info.GetBuildId(), "not-set");
    EXPECT_STREQ(info.GetVersionText(), "");

    info.SetVersionText("version 1.2.3 (steam)");
    EXPECT_STREQ(info.GetVersionText(), "version 1.2.3 (steam)");
    EXPECT_STREQ(info.GetBuildId(), AppInfo::ThisBuildId());
    EXPECT_TRUE(std::regex_match(std::string(info.GetBuildId()), std::regex("[0-9]{8}-[0-9a-f]{6}")))
        << info.GetBuildId();

    const std::string longText(3000, 'v');
    info.SetVersionText(longText.c_str());
    EXPECT_EQ(std::string(info.GetVersionText()), longText.substr(0, 1023));
}

}  // namespace
