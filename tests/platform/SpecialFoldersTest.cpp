/*
 * Table-driven checks of how the roaming config folder is derived from XDG_CONFIG_HOME and HOME
 * values passed in directly, without touching the process environment. Each EnvironmentCase holds
 * a label, the two inputs (null meaning unset) and the expected folder.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/SpecialFolders.h"

namespace tavisto {
namespace {

struct EnvironmentCase {
    const char* name;
    const char* xdgConfigHome;
    const char* home;
    std::string expected;

    // Prints only the label, so a failing case is named in the output instead of dumped.
    friend void PrintTo(const EnvironmentCase& c, std::ostream* os) { *os << c.name; }
};

class RoamingFolderTest : public testing::TestWithParam<EnvironmentCase> {};

TEST_P(RoamingFolderTest, FollowsTheXdgRules) {
    const EnvironmentCase& c = GetParam();
    EXPECT_EQ(RoamingFolderFromEnvironment(c.xdgConfigHome, c.home), c.expected);
}

// An absolute XDG value is taken as written, trailing slash included. A relative or empty XDG
// value falls back to HOME plus "/.config" with no doubled slash, so "/home/u1/" gives
// "/home/u1/.config" and "/" gives "/.config". With no usable HOME the result is "". The labels
// double as test-name suffixes.
INSTANTIATE_TEST_SUITE_P(
    Environment, RoamingFolderTest,
    testing::Values(
        EnvironmentCase{"XdgAbsolute", "/srv/cfg", "/home/u1", "/srv/cfg"},
        EnvironmentCase{"XdgKeepsItsTrailingSlash", "/srv/cfg/", "/home/u1", "/srv/cfg/"},
        EnvironmentCase{"XdgRelativeIsIgnored", "cfg", "/home/u1", "/home/u1/.config"},
        EnvironmentCase{"XdgEmptyIsIgnored", "", "/home/u1", "/home/u1/.config"},
        EnvironmentCase{"XdgUnset", nullptr, "/home/u1", "/home/u1/.config"},
        EnvironmentCase{"HomeWithTrailingSlash", nullptr, "/home/u1/", "/home/u1/.config"},
        EnvironmentCase{"HomeRoot", nullptr, "/", "/.config"},
        EnvironmentCase{"NothingSet", nullptr, nullptr, ""},
        EnvironmentCase{"HomeEmpty", nullptr, "", ""},
        EnvironmentCase{"OnlyRelativeXdg", "cfg", nullptr, ""}),
    [](const testing::TestParamInfo<EnvironmentCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tavisto
