#include <windows.h>

#include "tests/FailingFileCalls.h"
#include "tests/HostErrors.h"

namespace tavisto {

const std::string kReasonNoSuchFolder = SystemErrorText(ERROR_PATH_NOT_FOUND);
const std::string kReasonFolderInTheWay = SystemErrorText(ERROR_ACCESS_DENIED);

// The reasons are the system's own texts, whose wording differs between Windows and Wine.
const std::vector<InjectedFailure> kFailuresBeforeTheRename = {
    {FailingFileCalls::Step::Create, ERROR_ACCESS_DENIED, SystemErrorText(ERROR_ACCESS_DENIED)},
    {FailingFileCalls::Step::Write, ERROR_DISK_FULL, SystemErrorText(ERROR_DISK_FULL)},
    {FailingFileCalls::Step::WriteNothing, 0, SystemErrorText(ERROR_DISK_FULL)},
    {FailingFileCalls::Step::Sync, ERROR_IO_DEVICE, SystemErrorText(ERROR_IO_DEVICE)},
    {FailingFileCalls::Step::Rename, ERROR_NOT_SAME_DEVICE, SystemErrorText(ERROR_NOT_SAME_DEVICE)},
};

const InjectedFailure kDiskFilledUp = {FailingFileCalls::Step::WriteHalf, ERROR_DISK_FULL,
                                       SystemErrorText(ERROR_DISK_FULL)};
const InjectedFailure kDeviceFailed = {FailingFileCalls::Step::Sync, ERROR_IO_DEVICE,
                                       SystemErrorText(ERROR_IO_DEVICE)};

}  // namespace tavisto
