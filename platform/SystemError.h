#pragma once

#include <string>

namespace tavisto {

// The code the host's calls leave when they fail: errno on POSIX, GetLastError() on Windows.
int LastSystemError();
void SetLastSystemError(int error);

// The system's own text for such a code, as EInOutError::Reason gives it: "No space left on
// device" on POSIX; on Windows the system's message in English where it has one, without the
// period and line break at its end.
std::string SystemErrorText(int error);

}  // namespace tavisto
