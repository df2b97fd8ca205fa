#pragma once

// Runs part of a test in a forked child, for what must not touch the test process itself: a
// limit on the size of files (a full disk), or another user (permissions that root ignores).

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace tavisto::childprocess {

// Exit codes of a child whose body did not return.
inline constexpr int kRaised = 98;
inline constexpr int kDidNotEnd = -1;

// Runs body in a child process and returns the number it returned (0 to 97), kRaised when it
// raised, or kDidNotEnd when the child was killed.
inline int RunInChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        int code = kRaised;
        try {
            code = body();
        } catch (...) {
        }
        // No exit handlers: the test framework's belong to the parent.
        std::_Exit(code);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return kDidNotEnd;
    return WIFEXITED(status) ? WEXITSTATUS(status) : kDidNotEnd;
}

// Files written from now on may hold at most bytes bytes; a longer write fails with EFBIG, as a
// write to a full disk fails with ENOSPC. For a child only.
inline void LimitFileSize(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// The unprivileged user that a root process drops to.
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNoGroup = 65534;

// Makes the process an ordinary user: root drops to nobody, anyone else stays who they are.
// False when root could not drop. For a child only.
inline bool BecomeOrdinaryUser() {
    if (::geteuid() != 0) return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNoGroup) == 0 && ::setuid(kNobody) == 0;
}

}  // namespace tavisto::childprocess
