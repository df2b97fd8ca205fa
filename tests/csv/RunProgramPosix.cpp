/*
 * Runs a program through the shell, each word single-quoted and both outputs redirected to files;
 * the exit code comes from the wait status, or is -1 when the program did not exit normally.
 */
#include <sys/wait.h>

#include <cstdlib>

#include "RunProgram.h"

namespace tavisto {

namespace {

std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    // Inside single quotes nothing is special, so a quote closes the quoting, adds an escaped
    // quote and reopens it.
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& out, const std::string& err) {
    std::string command = Quoted(program);
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    command += " >" + Quoted(out) + " 2>" + Quoted(err);
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tavisto
