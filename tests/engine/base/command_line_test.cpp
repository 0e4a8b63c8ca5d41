#include "engine/base/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tokens = std::vector<std::string>;

TEST(CommandLine, SplitsAtSpacesOutsideQuotes) {
    struct Case {
        const char* line;
        Tokens expected;
    };
    const Case cases[] = {
        {"-economy \"--a b\" c --", {"-economy", "--a b", "c", "--"}},
        {"a  b", {"a", "", "b"}},          // two spaces give an empty token
        {"a ", {"a"}},                     // an empty last token does not count
        {" a", {"", "a"}},
        {"x\"y z\"w", {"xy zw"}},          // quotes toggle anywhere and are dropped
        {"\"\" a", {"", "a"}},
        {"\"open quote", {"open quote"}},  // an unclosed quote runs to the end
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.expected) << c.line;
}

TEST(CommandLine, JoinQuotesArgumentsHoldingSpaces) {
    const char* argv[] = {"/usr/bin/cobalt-marchers", "-economy", "--a b", "c", "--"};
    const std::string line = JoinCommandLine(5, argv);
    EXPECT_EQ(line, "-economy \"--a b\" c --");
    EXPECT_EQ(SplitCommandLine(line), (Tokens{"-economy", "--a b", "c", "--"}));
    const char* alone[] = {"prog"};
    EXPECT_EQ(JoinCommandLine(1, alone), "");
}

}  // namespace
