#pragma once

// System calls of a file replacement of which one fails, as a full disk, a failing device or a
// folder without permission makes it fail.

#include <string>
#include <vector>

#include "platform/ReplacingFile.h"
#include "platform/SystemError.h"

namespace tavisto {

class FailingFileCalls : public TFileCalls {
public:
    // WriteNothing: a write that stores no byte and reports no error. WriteHalf: the first
    // write stores half of its bytes, as a disk that fills up does, and the next one fails.
    enum class Step { Create, Write, WriteNothing, WriteHalf, Sync, Rename, SyncFolder, Truncate };

    FailingFileCalls(Step step, int error) : step_(step), error_(error) {}

    int CreateExclusive(const std::string& name, unsigned mode) const override {
        return Fails(Step::Create) ? -1 : TFileCalls::CreateExclusive(name, mode);
    }
    long Write(int descriptor, const char* data, std::size_t size) const override {
        if (step_ == Step::WriteNothing) return 0;
        if (step_ == Step::WriteHalf && !halfWritten_) {
            halfWritten_ = true;
            return TFileCalls::Write(descriptor, data, size / 2);
        }
        return Fails(Step::Write) || Fails(Step::WriteHalf)
                   ? -1
                   : TFileCalls::Write(descriptor, data, size);
    }
    int Sync(int descriptor) const override {
        return Fails(Step::Sync) ? -1 : TFileCalls::Sync(descriptor);
    }
    int Rename(const std::string& from, const std::string& to) const override {
        return Fails(Step::Rename) ? -1 : TFileCalls::Rename(from, to);
    }
    int SyncFolder(const std::string& folder) const override {
        return Fails(Step::SyncFolder) ? -1 : TFileCalls::SyncFolder(folder);
    }
    int Truncate(const std::string& name, unsigned long long size) const override {
        return Fails(Step::Truncate) ? -1 : TFileCalls::Truncate(name, size);
    }

private:
    bool Fails(Step step) const {
        if (step != step_) return false;
        SetLastSystemError(error_);
        return true;
    }

    Step step_;
    int error_;
    mutable bool halfWritten_ = false;
};

// A failure of each step before the new contents take the old file's place, with the reason the
// system gives for it; each host has its own codes (tests/HostErrorsPosix.cpp,
// tests/HostErrorsWindows.cpp).
struct InjectedFailure {
    FailingFileCalls::Step Step;
    int Error;
    std::string Reason;
};
extern const std::vector<InjectedFailure> kFailuresBeforeTheRename;
// A disk that fills up in the middle of a write (Step::WriteHalf), and a device that fails to
// store what was written (Step::Sync).
extern const InjectedFailure kDiskFilledUp;
extern const InjectedFailure kDeviceFailed;

}  // namespace tavisto
