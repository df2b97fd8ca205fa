#pragma once

// The one way the system writes a file over another: the new contents go to a temporary file
// beside the old one, which takes the old one's place by a rename only once every byte is on the
// disk. A failure at any step before the rename leaves the old file as it was and no temporary
// file behind.
//
// The new file keeps the old one's permission bits, and its owner and group where the process
// may set them. A symbolic link stays a link: the file it leads to is replaced. Other hard links
// to the old file keep the old contents.
//
// Other programs may append to the old file meanwhile (the suite logs all day): with
// CarryOverAppends, what they append is carried over to the new file, also what reaches the old
// file after the rename from a program that opened it just before.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"

namespace tavisto {

// The system calls whose failure a replacement must survive. Each returns what its POSIX
// namesake returns and leaves errno set when it fails; tests put failing ones in their place, or
// ones that let another program act at that moment. On Windows a descriptor holds a handle (a
// 64-bit Windows keeps only its low 32 bits significant) and the error is the one GetLastError
// tells (LastSystemError).
class TFileCalls {
public:
    virtual ~TFileCalls() = default;
    // open(name, O_WRONLY | O_APPEND | O_CREAT | O_EXCL) with the given permission bits.
    virtual int CreateExclusive(const std::string& name, unsigned mode) const;
    // open(name, O_WRONLY | O_APPEND) of an existing file.
    virtual int OpenForAppending(const std::string& name) const;
    virtual long Write(int descriptor, const char* data, std::size_t size) const;
    // fsync of an open file.
    virtual int Sync(int descriptor) const;
    virtual int Rename(const std::string& from, const std::string& to) const;
    // fsync of the folder, so that a rename in it is on the disk.
    virtual int SyncFolder(const std::string& folder) const;
    // truncate(name, size): takes back what a failed append wrote.
    virtual int Truncate(const std::string& name, unsigned long long size) const;
    // Sleeps for pause, while another program may act.
    virtual void Pause(std::chrono::milliseconds pause) const;
};

// The host's own calls.
const TFileCalls& SystemFileCalls();

class TReplacingFile {
public:
    // The new contents go to the disk in writes of this size.
    static constexpr std::size_t kBufferSize = 64 * 1024;

    // Prepares to replace name, or to create it when there is no such file, and removes the
    // temporary files that earlier writers of name left behind when they were stopped. Raises
    // EInOutError when the file is there but may not be written, is no regular file, or when the
    // temporary file cannot be created.
    explicit TReplacingFile(const std::string& name, const TFileCalls& calls = SystemFileCalls());
    // Without a successful Commit, the temporary file is removed and the old file stays.
    ~TReplacingFile();
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    // The file that is replaced: name, or the file a symbolic link under name leads to.
    const std::string& Target() const { return target_; }

    // Commit refuses, leaving the file as it is, when the target changed since stamp was taken:
    // another program changed it since it was read. With CarryOverAppends, lines appended to it
    // do not count as a change.
    void RequireUnchanged(const TFileStamp& stamp) { expected_ = stamp; }

    // The old file was read up to byte readEnd, its stamp taken before the read. Whatever other
    // programs append to it after that goes to the end of the new contents, up to the moment the
    // new file has taken its place and no more arrives. Nothing is carried over from a file that
    // was changed otherwise (put in another's place, cut, or rewritten).
    //
    // unfinishedLine is what the read found after the file's last line end: a line whose end was
    // not written yet, for a logger may write one entry in more than one write. It is carried
    // over from the old file as it stands there, with no line end added, so that the rest of the
    // entry joins it; from a file that cannot be carried over, it is written as it was read.
    void CarryOverAppends(const TFileStamp& stampBeforeRead, unsigned long long readEnd,
                          std::string_view unfinishedLine = {}) {
        readStamp_ = stampBeforeRead;
        readEnd_ = readEnd;
        unfinishedLine_ = unfinishedLine.size() <= readEnd ? unfinishedLine : std::string_view{};
    }

    // The permission bits the new file gets instead of the old one's.
    void SetMode(unsigned mode) { mode_ = mode & 07777; }
    // The owner and group the new file gets instead of the old one's (or the writer's), where
    // the process may set them.
    void SetOwner(unsigned owner, unsigned group) {
        owner_ = owner;
        group_ = group;
        ownerGiven_ = true;
    }

    // Adds bytes to the new contents. Raises EInOutError when the disk refuses them.
    void Write(std::string_view bytes);

    // Writes what is buffered, carries appended lines over, gives the file the old one's mode
    // and owner, has it stored on the disk, renames it over the target and stores the folder
    // too. Raises EInOutError when a step up to the rename fails or the target changed against
    // RequireUnchanged; the old file is then untouched. What fails after the rename does not
    // undo it: it is told by Warnings. Requires: not committed yet.
    void Commit();

    // What went wrong after the new file took the old one's place: the disk may not hold the
    // rename yet, or lines appended meanwhile could not be carried over. Empty when all went
    // well.
    const std::vector<std::string>& Warnings() const { return warnings_; }

private:
    [[noreturn]] void Fail(int error) const;
    void CreateTemporary();
    void Flush();
    int OpenAppendedFile();
    unsigned long long StartCarryingOver(bool carried);
    unsigned long long CarryOver(int from, unsigned long long position);
    void CarryOverAfterRename(int from, unsigned long long position);
    void TakeOverOwnerAndMode();
    void CloseTemporary();

    const TFileCalls& calls_;
    std::string target_;
    std::string temporary_;
    std::string buffer_;
    std::optional<TFileStamp> expected_;
    std::optional<TFileStamp> readStamp_;
    unsigned long long readEnd_ = 0;
    std::string unfinishedLine_;
    std::vector<std::string> warnings_;
    bool replacesFile_ = false;
    bool ownerGiven_ = false;
    unsigned mode_ = 0;
    unsigned owner_ = 0;
    unsigned group_ = 0;
    int descriptor_ = -1;
    bool committed_ = false;
};

// The copy of the file source that is to replace target (or to become a new target) the same
// safe way, with source's permission bits, owner and group, so that it shows no more than the
// source does. It takes target's place only at its Commit; without one, nothing of it stays.
// Raises EInOutError when source cannot be read or the copy cannot be written.
std::unique_ptr<TReplacingFile> PrepareCopy(const std::string& source, const std::string& target,
                                            const TFileCalls& calls = SystemFileCalls());

// Copies the file source over target at once (PrepareCopy, then Commit). Returns the warnings of
// the commit. Raises EInOutError when source cannot be read or target cannot be replaced.
std::vector<std::string> CopyFileSafely(const std::string& source, const std::string& target,
                                        const TFileCalls& calls = SystemFileCalls());

// Adds bytes at the end of the file name (links followed) as a logger does: in one write in
// append mode, then stored on the disk. The file is never rewritten. A last line that has no line
// end yet may still be being written: it is given a moment to end, and when it does not, bytes
// start after lineEnd. Raises EInOutError when the file cannot be opened or written; what a
// failed append wrote is taken back, and where that fails too, the error says that the file now
// ends in a cut-off entry.
void AppendToFile(const std::string& name, std::string_view bytes, std::string_view lineEnd,
                  const TFileCalls& calls = SystemFileCalls());

// Removes the temporary files of this kind in folder that belong to files whose names begin with
// stem and whose writers are gone; a running writer's file is left alone.
void RemoveLeftoverTemporaries(const std::string& folder, const std::string& stem);

}  // namespace tavisto
