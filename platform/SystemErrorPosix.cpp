/*
 * The POSIX form of the system error calls: the code is errno, and its text is the generic
 * category's message.
 */
#include <cerrno>
#include <system_error>

#include "platform/SystemError.h"

namespace tavisto {

int LastSystemError() {
    return errno;
}

void SetLastSystemError(int error) {
    errno = error;
}

std::string SystemErrorText(int error) {
    return std::generic_category().message(error);
}

}  // namespace tavisto
