#pragma once

// The one way the system writes a file over another: the new contents go to a temporary file
// beside the old one, which takes the old one's place by a rename only once every byte is on the
// disk. A failure at any step leaves the old file as it was and no temporary file behind.
//
// The new file keeps the old one's permission bits, and its owner and group where the process
// may set them. A symbolic link stays a link: the file it leads to is replaced. Other hard links
// to the old file keep the old contents, and so do programs that hold it open, until they open
// the name again.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"

namespace tavisto {

// The system calls whose failure a replacement must survive. Each returns what its POSIX
// namesake returns and leaves errno set when it fails; tests put failing ones in their place.
// On Windows a descriptor holds a handle (a 64-bit Windows keeps only its low 32 bits
// significant) and the error is the one GetLastError tells (LastSystemError).
class TFileCalls {
public:
    virtual ~TFileCalls() = default;
    // open(name, O_WRONLY | O_CREAT | O_EXCL) with the given permission bits.
    virtual int CreateExclusive(const std::string& name, unsigned mode) const;
    virtual long Write(int descriptor, const char* data, std::size_t size) const;
    // fsync of an open file.
    virtual int Sync(int descriptor) const;
    virtual int Rename(const std::string& from, const std::string& to) const;
    // fsync of the folder, so that a rename in it is on the disk.
    virtual int SyncFolder(const std::string& folder) const;
};

// The host's own calls.
const TFileCalls& SystemFileCalls();

class TReplacingFile {
public:
    // Prepares to replace name, or to create it when there is no such file. Raises EInOutError
    // when the file is there but may not be written, is no regular file, or when the temporary
    // file cannot be created.
    explicit TReplacingFile(const std::string& name, const TFileCalls& calls = SystemFileCalls());
    // Without a successful Commit, the temporary file is removed and the old file stays.
    ~TReplacingFile();
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    // The file that is replaced: name, or the file a symbolic link under name leads to.
    const std::string& Target() const { return target_; }

    // Commit refuses, leaving the file as it is, when the target's stamp differs from stamp at
    // the moment it would be replaced: another program changed it since it was read.
    void RequireUnchanged(const TFileStamp& stamp) { expected_ = stamp; }

    // The permission bits the new file gets instead of the old one's.
    void SetMode(unsigned mode) { mode_ = mode & 07777; }

    // Adds bytes to the new contents. Raises EInOutError when the disk refuses them.
    void Write(std::string_view bytes);

    // Writes what is buffered, gives the file the old one's mode and owner, has it stored on the
    // disk, renames it over the target and stores the folder too. Raises EInOutError when a step
    // fails or the target changed against RequireUnchanged; until the rename, the old file is
    // untouched. Requires: not committed yet.
    void Commit();

private:
    [[noreturn]] void Fail(int error) const;
    void Flush();
    void TakeOverOwnerAndMode();
    void CloseTemporary();

    const TFileCalls& calls_;
    std::string target_;
    std::string temporary_;
    std::string buffer_;
    std::optional<TFileStamp> expected_;
    bool replacesFile_ = false;
    unsigned mode_ = 0;
    unsigned owner_ = 0;
    unsigned group_ = 0;
    int descriptor_ = -1;
    bool committed_ = false;
};

// Copies the file source over target (or to a new target) the same safe way; the copy has the
// source's permission bits, so that it shows no more than the source does. Raises EInOutError
// when source cannot be read or target cannot be replaced.
void CopyFileSafely(const std::string& source, const std::string& target,
                    const TFileCalls& calls = SystemFileCalls());

}  // namespace tavisto
