/*
 * Applies the table file's path rules as pure string functions: resolving a "./" name against the
 * initial directory, taking a name's folder, composing backup names and picking backup ring slots.
 */
#include "csv/CsvDataPaths.h"

#include "platform/Paths.h"

namespace tavisto {

std::optional<std::string> FileNameInInitialDirectory(std::string_view fileName,
                                                      std::string_view initialDirectory,
                                                      char delimiter) {
    // A name of exactly "./" is too short and gives none.
    if (fileName.size() <= 2 || fileName[0] != '.' || fileName[1] != delimiter) return {};
    return IncludeTrailingDelimiter(initialDirectory, delimiter) + std::string(fileName);
}

std::string FolderOfFileName(std::string_view fileName, char delimiter) {
    // With a backslash delimiter either slash ends the folder, so "C:\a/b.csv" gives "C:\a/".
    const std::size_t last =
        delimiter == '\\' ? fileName.find_last_of("\\/") : fileName.rfind(delimiter);
    if (last != std::string_view::npos) return std::string(fileName.substr(0, last + 1));
    // A colon elsewhere than after a drive letter names a stream of a file, not a folder.
    if (delimiter == '\\' && fileName.size() >= 2 && fileName[1] == ':') {
        // "C:b.csv" gives "C:".
        return std::string(fileName.substr(0, 2));
    }
    return {};
}

std::string BackupFileName(std::string_view folder, std::string_view name, int n, char delimiter) {
    std::string result(folder);
    result += "Backup";
    result += delimiter;
    result += name;
    result += '.';
    result += std::to_string(n);
    result += ".bak";
    return result;
}

BackupSlots ChooseBackupSlots(int count, const std::function<bool(int)>& exists) {
    for (int n = 0; n < count; ++n) {
        // With count 10 and backups 0 to 3 present, the target is 4 and 5 is cleared; a free 9
        // clears 0.
        if (!exists(n)) return {n, (n + 1) % count};
    }
    // With count 10 and every slot taken, backup 1 is overwritten and 2 cleared.
    return {1 % count, 2 % count};
}

}  // namespace tavisto
