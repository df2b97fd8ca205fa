/*
 * Derives the roaming settings folder from two environment values, or gives an empty string when
 * neither yields one.
 */
#include "platform/SpecialFolders.h"

#include "platform/Paths.h"

namespace tavisto {

std::string RoamingFolderFromEnvironment(const char* xdgConfigHome, const char* home) {
    // Only an absolute path is taken; a relative or empty one falls back to home.
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') return xdgConfigHome;
    if (home != nullptr && home[0] != '\0') {
        return IncludeTrailingDelimiter(home, '/') + ".config";
    }
    return {};
}

}  // namespace tavisto
