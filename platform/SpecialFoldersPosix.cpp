/*
 * Resolves only the application-data folder, from XDG_CONFIG_HOME or HOME; any other csidl gives
 * an empty string.
 */
#include <cstdlib>

#include "platform/SpecialFolders.h"

namespace tavisto {

std::string SpecialFolderLocation(int csidl) {
    if (csidl != kCsidlAppData) return {};
    return RoamingFolderFromEnvironment(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

}  // namespace tavisto
