/*
 * Checks that the POSIX lookup of the app-data folder reads the environment as it is at each call,
 * and that ids it does not know give empty text. ScopedEnvironment sets or removes one variable
 * for a scope and, when the scope ends, restores the earlier value or its absence.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/SpecialFolders.h"

namespace tavisto {
namespace {

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnvironment {
public:
    // The old value is copied into a string because later setenv calls may change the memory that
    // getenv pointed to. A null value removes the variable, and name_ keeps the caller's pointer,
    // which must outlive the object.
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SpecialFolderLocation, AppDataReadsTheEnvironmentOfTheMoment) {
    // Objects are destroyed in reverse order: the inner xdg restores the original XDG_CONFIG_HOME,
    // the outer xdg restores it again at the end, and HOME is restored last.
    const ScopedEnvironment home("HOME", "/home/u1");
    {
        const ScopedEnvironment xdg("XDG_CONFIG_HOME", "/srv/cfg");
        EXPECT_EQ(SpecialFolderLocation(kCsidlAppData), "/srv/cfg");
    }
    const ScopedEnvironment xdg("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(SpecialFolderLocation(kCsidlAppData), "/home/u1/.config");
}

TEST(SpecialFolderLocation, UnknownFolderIdGivesEmptyText) {
    // With a valid XDG_CONFIG_HOME set, an empty result for 5 and -1 can come only from the id
    // itself.
    const ScopedEnvironment xdg("XDG_CONFIG_HOME", "/srv/cfg");
    EXPECT_EQ(SpecialFolderLocation(5), "");
    EXPECT_EQ(SpecialFolderLocation(-1), "");
}

}  // namespace
}  // namespace tavisto
