#include <QApplication>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/common/MessageDialog.h"
#include "app/window/CommandLine.h"
#include "app/window/fLogfile.h"
#include "platform/CommandLine.h"

int main(int argc, char* argv[]) {
    // --help and --version answer before the application needs a display. The arguments come
    // through the platform layer: on Windows from the UTF-16 command line, so that the read
    // ahead finds a log named beyond the ANSI code page.
    QStringList arguments{QString::fromLocal8Bit(argv[0])};
    for (const std::string& argument : tavisto::ProgramArguments(argc, argv)) {
        arguments << QString::fromStdString(argument);
    }
    tavisto::TCommandLine commandLine = tavisto::ParseCommandLine(arguments);
    if (commandLine.Action == tavisto::TCommandLine::TAction::Help ||
        commandLine.Action == tavisto::TCommandLine::TAction::Version) {
        return tavisto::AnswerCommandLine(commandLine);
    }
    // The logs are read while the application and its window are built.
    std::vector<std::string> given = tavisto::LogFilePaths(commandLine);
    tavisto::TLogFiles logFiles;
    std::vector<std::unique_ptr<tavisto::TCsvReadAhead>> readAheads;
    if (commandLine.Action == tavisto::TCommandLine::TAction::Show) {
        logFiles = tavisto::FindLogFiles(given);
        readAheads = tavisto::TformLogfile::ReadLogsAhead(logFiles.files);
    }

    QApplication application(argc, argv);
    // The application name is the title: the task-bar text and the caption of error boxes. A
    // display name would be appended to every window caption, so none is set.
    QApplication::setApplicationName(tavisto::kApplicationTitle);
    // Names the installed desktop entry, whose icon Wayland task bars show for the window.
    QApplication::setDesktopFileName(QStringLiteral(TAVISTO_APP_ID));
    // Qt's own options (-platform, -style, ...) are gone from the arguments now.
    commandLine = tavisto::ParseCommandLine(QApplication::arguments());
    if (commandLine.Action != tavisto::TCommandLine::TAction::Show) {
        return tavisto::AnswerCommandLine(commandLine);
    }

    // The folders are searched again only when Qt's options were taken for files before.
    if (tavisto::LogFilePaths(commandLine) != given) {
        given = tavisto::LogFilePaths(commandLine);
        logFiles = tavisto::FindLogFiles(given);
    }
    tavisto::TformLogfile formLogfile;
    formLogfile.SetLogFiles(std::move(logFiles));
    formLogfile.UseReadAheads(std::move(readAheads));
    formLogfile.show();
    application.exec();
    return 0;
}
