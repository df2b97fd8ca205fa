/*
 * Turns the program's arguments into a TCommandLine and answers the ones that do not open the
 * window. ParseCommandLine decides the action: help or version first, then an unknown option as an
 * error, otherwise the positional file names. AnswerCommandLine prints the help or version text,
 * or the error followed by the help, and gives the exit code. LogFilePaths turns the names given
 * into absolute UTF-8 paths for the window to open.
 */
#include "app/window/CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>

#include "app/common/MessageDialog.h"

namespace tavisto {

namespace {

// The text is German and holds non-ASCII letters, which is why CommandLineHelp decodes it as
// UTF-8.
const char* const kHelp =
    "Aufruf: TavistoLogFileViewer [DATEI...]\n"
    "        TavistoLogFileViewer --help | --version\n"
    "\n"
    "Zeigt das Nutzungsprotokoll der Tavisto-Programme an: ohne DATEI das Logfile kalulog.csv\n"
    "aus dem Ordner, den tavisto.ini im Einstellungsordner \"Orlesk/Tavisto 2006\" nennt\n"
    "(Abschnitt Pfade, Schlüssel LogPath; ohne Eintrag der Einstellungsordner selbst).\n"
    "\n"
    "  DATEI           zeigt diese Datei statt des eingestellten Logfiles, etwa die Kopie\n"
    "                  eines Logfiles von einem anderen Rechner. Mehrere Dateien werden als\n"
    "                  ein Protokoll gezeigt, nach Datum gemischt, mit einer Spalte Quelle.\n"
    "                  Ein Ordner steht für jede kalulog.csv darin und bis zu 8 Ebenen\n"
    "                  darunter, etwa der Ordner der servergespeicherten Profile.\n"
    "  -h, --help      zeigt diese Hilfe\n"
    "  -v, --version   zeigt die Version\n"
    "\n"
    "Das Fenster folgt dem Logfile, während die Programme hineinschreiben; F5 liest es neu.\n"
    "Das Kontextmenü der Zeilen filtert nach der Zelle unter der Maus; Strg+F sucht, F3 sucht\n"
    "weiter, Strg+G geht zu einem Datum.\n";

}  // namespace

TCommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // A single dash followed by a word is read as a long option, so -help means --help and not -h
    // -e -l -p.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    // The parse result is only checked after help and version, so a command line with both --help
    // and an unknown option still gets the help.
    const bool parsed = parser.parse(arguments);
    TCommandLine commandLine;
    if (parser.isSet(help)) {
        commandLine.Action = TCommandLine::TAction::Help;
    } else if (parser.isSet(version)) {
        commandLine.Action = TCommandLine::TAction::Version;
    } else if (!parsed) {
        commandLine.Action = TCommandLine::TAction::Error;
        // Every unknown option name is listed after the prefix, separated by commas.
        commandLine.Error = QStringLiteral("Unbekannte Option: ") +
                            parser.unknownOptionNames().join(QStringLiteral(", "));
    } else {
        // The positional arguments leave out the program's name. An empty list means the
        // configured log.
        commandLine.LogFiles = parser.positionalArguments();
    }
    return commandLine;
}

QString CommandLineHelp() {
    return QString::fromUtf8(kHelp);
}

QString VersionText() {
    // The title and version are taken as Latin-1, and the line ends with a newline as printed
    // output expects.
    return QLatin1String(kApplicationTitle) + QLatin1Char(' ') + QLatin1String(TAVISTO_VERSION) +
           QLatin1Char('\n');
}

int AnswerCommandLine(const TCommandLine& commandLine) {
    switch (commandLine.Action) {
        case TCommandLine::TAction::Help:
            std::fputs(CommandLineHelp().toUtf8().constData(), stdout);
            return 0;
        case TCommandLine::TAction::Version:
            std::fputs(VersionText().toUtf8().constData(), stdout);
            return 0;
        default:
            // The error line comes first, then a blank line and the whole help, all on stderr.
            std::fputs(("TavistoLogFileViewer: " + commandLine.Error + "\n\n" + CommandLineHelp())
                           .toUtf8()
                           .constData(),
                       stderr);
            // Exit code 2 marks a command line that could not be followed.
            return 2;
    }
}

std::vector<std::string> LogFilePaths(const TCommandLine& commandLine) {
    std::vector<std::string> paths;
    for (const QString& file : commandLine.LogFiles) {
        // A relative name is resolved against the current working directory. toStdString yields
        // UTF-8.
        paths.push_back(QFileInfo(file).absoluteFilePath().toStdString());
    }
    return paths;
}

}  // namespace tavisto
