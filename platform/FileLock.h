#pragma once

// Our own programs take turns at a file that they rewrite: each holds this lock from before it
// reads the file until its new contents are in place. Programs that do not ask for the lock are
// not held up by it: the suite that appends to its log never waits.

#include <chrono>
#include <string>
#include <vector>

namespace tavisto {

class TFileLock {
public:
    // Takes the lock on the file under name (links followed), waiting up to wait while another
    // of our programs holds it. Raises EInOutError "Cannot lock file "<name>". <reason>" when
    // the file cannot be opened or the wait ends first.
    TFileLock(const std::string& name, std::chrono::milliseconds wait);
    // Gives the lock back.
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

private:
    int descriptor_ = -1;
};

// The other programs that hold the file under name open for writing, each as
// "<program> (process <id>)", or as "another program" where the system tells only that there is
// one (Windows); empty when there is none.
std::vector<std::string> ProgramsWritingTo(const std::string& name);

}  // namespace tavisto
