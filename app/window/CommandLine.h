#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace tavisto {

// What the command line asks of the viewer: TavistoLogFileViewer [--help] [--version] [FILE...].
struct TCommandLine {
    enum class TAction { Show, Help, Version, Error };
    TAction Action = TAction::Show;
    // The logs (or folders of logs) to show instead of the configured one, as given; none for
    // the configured log.
    QStringList LogFiles;
    // Why the command line cannot be followed (Error).
    QString Error;
};

// Reads the arguments, the program's name first. Asking for help or the version wins over
// anything else given with it, so that both answer before a display is needed.
TCommandLine ParseCommandLine(const QStringList& arguments);

// The files the command line names, as full paths in UTF-8 as the platform layer takes file
// names on every host; none for none.
std::vector<std::string> LogFilePaths(const TCommandLine& commandLine);

// The texts for --help and --version.
QString CommandLineHelp();
QString VersionText();

// Prints the answer to a command line that does not show the window (help and version on
// stdout, an error with the help on stderr) and returns the program's exit code: 0, or 2 for
// an error.
int AnswerCommandLine(const TCommandLine& commandLine);

}  // namespace tavisto
