#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/Exceptions.h"

namespace tavisto {

// A file-system operation that could not be carried out.
class EInOutError : public Exception {
public:
    explicit EInOutError(const std::string& message, std::string reason = {})
        : Exception(message), reason_(std::move(reason)) {}
    // The system's reason alone, as "No space left on device"; empty when it gave none.
    const std::string& Reason() const { return reason_; }

private:
    std::string reason_;
};

// True when name is a regular file (links followed). Folders, devices and pipes are not files;
// an empty name, a name holding a zero byte or one the host cannot use is simply not there.
bool FileExists(const std::string& name);

// True when name is a folder (links followed); same rules for unusable names as FileExists.
bool DirectoryExists(const std::string& name);

// True when name is a device (links followed): on Windows also a reserved name such as NUL or
// AUX.csv, which names the device in every folder.
bool DeviceExists(const std::string& name);

// The process's current working directory, without a trailing delimiter (except for a root).
// Raises EInOutError when the host cannot tell it (for example, the folder was removed).
std::string CurrentDirectory();

// The absolute, normalised path of name; a relative name is taken from the current working
// directory at this moment. An empty name gives the empty text. Raises EInOutError like
// CurrentDirectory when a relative name needs a working directory that cannot be told.
std::string ExpandFileName(const std::string& name);

// What tells whether a file changed: whether it is there, which file it is (a file put in its
// place under the same name is another), its size and its modification time.
struct TFileStamp {
    bool Exists = false;
    unsigned long long Size = 0;
    long long ModifiedNs = 0;
    unsigned long long Device = 0;
    unsigned long long Inode = 0;
    bool operator==(const TFileStamp&) const = default;
    bool SameFileAs(const TFileStamp& other) const {
        return Exists && other.Exists && Device == other.Device && Inode == other.Inode;
    }
};

// The stamp of the file under name (links followed); one that is not there when it cannot be
// told.
TFileStamp FileStampOf(const std::string& name);

// The file that a chain of symbolic links under name leads to; name itself when it is no link.
// A link to a missing file leads to that file's name. Raises EInOutError for a loop of links or
// a link that cannot be read.
std::string FollowLinks(const std::string& name);

// Deletes the file name. Returns true when no file is under name afterwards (also when there
// was none); a folder under name is left alone. Never raises.
bool RemoveFile(const std::string& name);

// Creates the folder name together with every missing parent folder. Returns true when the
// folder exists afterwards. Never raises.
bool ForceDirectories(const std::string& name);

// As ForceDirectories, but a folder that is not there afterwards raises EInOutError "Cannot
// create the folder "name". " and the system's reason, such as "Permission denied".
void CreateFolders(const std::string& name);

// Whether two names of files in one folder name the same file there: equal names on POSIX, and
// names equal with case ignored on Windows.
bool SameFileName(const std::string& left, const std::string& right);

// The regular files (links followed) called fileName in folder and in the folders below it, down
// to depth levels, sorted by path; each as folder joined with its path from there. Folders that
// cannot be listed are skipped, and links to folders are not followed. Never raises.
std::vector<std::string> FindFilesNamed(const std::string& folder, const std::string& fileName,
                                        int depth);

}  // namespace tavisto
