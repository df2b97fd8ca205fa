// The settings of the C library's locale, which the environment names.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/Locale.h"

namespace tavisto {
namespace {

// Runs body with LC_ALL set to value, restoring the previous environment afterwards.
template <class Body>
void WithLocaleEnvironment(const char* value, Body body) {
    const char* previous = std::getenv("LC_ALL");
    const std::optional<std::string> saved =
        previous != nullptr ? std::optional<std::string>(previous) : std::nullopt;
    setenv("LC_ALL", value, 1);
    body();
    if (saved) {
        setenv("LC_ALL", saved->c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
}

TEST(Locale, TheCLocaleAndUnknownLocalesGiveTheDefaults) {
    WithLocaleEnvironment("C", [] {
        const TFormatSettings settings = ReadSystemFormatSettings();
        EXPECT_EQ(settings.DecimalSeparator, '.');
        EXPECT_EQ(settings.TimeSeparator, ':');
    });
    WithLocaleEnvironment("xx_NOWHERE.UTF-8", [] {
        const TFormatSettings settings = ReadSystemFormatSettings();
        EXPECT_EQ(settings.DecimalSeparator, '.');
        EXPECT_EQ(settings.TimeSeparator, ':');
    });
}

}  // namespace
}  // namespace tavisto
