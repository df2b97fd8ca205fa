/*
 * Starts a program directly from a command line of quoted wide-character words. Its standard
 * output and error go to newly created files whose handles the child inherits. The function waits
 * for the child and returns its exit code, or -1 when it could not be started or the code could
 * not be read.
 */
#include <windows.h>

#include "RunProgram.h"
#include "platform/WideText.h"

namespace tavisto {

namespace {

// A word as the C runtime's command-line parser splits it back: quoted, with the backslashes
// before a quote doubled.
std::wstring Quoted(const std::wstring& word) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, n pending backslashes become 2n+1, so the parser reads n literal ones
        // and an escaped quote; before any other character they stay as they are.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // Trailing backslashes are doubled so that they do not escape the closing quote.
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

HANDLE InheritableFile(const std::string& name) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(WideFileName(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& out, const std::string& err) {
    std::wstring commandLine = Quoted(WideFromUtf8(program));
    for (const std::string& argument : arguments)
        commandLine += L" " + Quoted(WideFromUtf8(argument));
    const HANDLE output = InheritableFile(out);
    const HANDLE errors = InheritableFile(err);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = output;
    startup.hStdError = errors;
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    // The parent's copies are closed whether or not the child started; a started child holds its
    // own inherited handles.
    CloseHandle(output);
    CloseHandle(errors);
    if (!started) return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    const bool told = GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return told ? static_cast<int>(code) : -1;
}

}  // namespace tavisto
