#include <cerrno>

#include "tests/FailingFileCalls.h"
#include "tests/HostErrors.h"

namespace tavisto {

const std::string kReasonNoSuchFolder = "No such file or directory";
const std::string kReasonFolderInTheWay = "Is a directory";

const std::vector<InjectedFailure> kFailuresBeforeTheRename = {
    {FailingFileCalls::Step::Create, EACCES, "Permission denied"},
    {FailingFileCalls::Step::Write, ENOSPC, "No space left on device"},
    {FailingFileCalls::Step::WriteNothing, 0, "No space left on device"},
    {FailingFileCalls::Step::Sync, EIO, "Input/output error"},
    {FailingFileCalls::Step::Rename, EXDEV, "Invalid cross-device link"},
};

const InjectedFailure kDiskFilledUp = {FailingFileCalls::Step::WriteHalf, ENOSPC,
                                       "No space left on device"};
const InjectedFailure kDeviceFailed = {FailingFileCalls::Step::Sync, EIO, "Input/output error"};

}  // namespace tavisto
