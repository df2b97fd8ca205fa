#pragma once

// Runs part of a test in a forked child, for what must not touch the test process itself: a
// limit on the size of files (a full disk), another user (permissions that root ignores), or
// another program at the same file.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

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

// Another program that holds a file open, with the flags of open(2), until this one ends.
class HeldOpenFile {
public:
    HeldOpenFile(const std::string& file, int flags) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        process_ = ::fork();
        if (process_ == 0) {
            const int descriptor = ::open(file.c_str(), flags);
            [[maybe_unused]] const auto written = ::write(ready[1], "x", 1);
            ::pause();
            ::close(descriptor);
            std::_Exit(0);
        }
        char signal = 0;
        if (process_ > 0 && ::read(ready[0], &signal, 1) != 1) process_ = -1;
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~HeldOpenFile() {
        if (process_ <= 0) return;
        ::kill(process_, SIGKILL);
        ::waitpid(process_, nullptr, 0);
    }
    HeldOpenFile(const HeldOpenFile&) = delete;
    HeldOpenFile& operator=(const HeldOpenFile&) = delete;

    // The holder's process id; -1 when it could not be started.
    pid_t Process() const { return process_; }

private:
    pid_t process_ = -1;
};

}  // namespace tavisto::childprocess
