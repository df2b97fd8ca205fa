/*
 * Tests the viewer's command line at two levels. ParseCommandLine is checked directly against
 * tables of arguments with the expected action, file list and error text. RunViewer starts the
 * built viewer as a child process and compares its exit code and both output streams exactly. The
 * remaining tests drive the log window through LogWindowFixture: SetLogFile is called before the
 * fixture shows the window, so the given path replaces the configured log. They then check the
 * grid, the file label, the followed path and what the delete button does for such files.
 */
#include <QDir>
#include <QProcess>
#include <QtTest>

#include "LogWindowFixture.h"
#include "app/window/CommandLine.h"

using namespace tavisto;
using tavisto::test::LogWindowFixture;

// Registers TAction with Qt's meta-type system, so QTest::addColumn and QFETCH can carry it as a
// column type in parse_data.
Q_DECLARE_METATYPE(tavisto::TCommandLine::TAction)

namespace {

// The viewer program run with arguments: without a display at all, or offscreen.
struct ProgramRun {
    // The child's exit code, or -1 when it did not finish within the wait or did not exit
    // normally.
    int exitCode;
    // The whole of standard output, decoded as UTF-8 and compared in full, trailing newlines
    // included.
    QString out;
    QString err;
};

// Starts TAVISTO_VIEWER with arguments, waits up to ten seconds and collects the exit code and
// output. Every display variable is removed first. With offscreen false the child has no platform
// to open a window on, so only code paths that answer before a GUI is needed can succeed. With
// offscreen true the offscreen platform lets the application object be built.
ProgramRun RunViewer(const QStringList& arguments, bool offscreen) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM is removed as well, so a value inherited from the test's own environment
    // cannot choose a platform for the child.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    // Qt would tell of a missing runtime folder on stderr.
    const QTemporaryDir runtime;
    // Owner-only permissions keep Qt from warning about the runtime folder's mode on stderr, which
    // would break the exact comparison of err.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    if (offscreen) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TAVISTO_VIEWER), arguments);
    // A hanging child is reported as -1 with empty output, which fails every row instead of
    // blocking the test run.
    if (!program.waitForFinished(10000)) return {-1, {}, {}};
    // A crash also maps to -1, so an expected 0 or 2 can only come from a normal exit of the
    // viewer.
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromUtf8(program.readAllStandardOutput()),
            QString::fromUtf8(program.readAllStandardError())};
}

}  // namespace

// TavistoLogFileViewer [FILE], --help and --version.
class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void program_data();
    void program();
    void windowShowsTheGivenFile();
    void givenFileMissing();
    void givenFileIsNamedAndDeletedOnlyWhenNoBackup();
};

// Help and version win over everything else, files included, and an unknown option becomes Error
// only when neither was asked for. Paths with blanks and folders pass through unchanged and in
// order.
void TestCommandLine::parse_data() {
    using TAction = TCommandLine::TAction;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<TAction>("action");
    QTest::addColumn<QStringList>("logFiles");
    QTest::addColumn<QString>("error");
    QTest::newRow("none") << QStringList{} << TAction::Show << QStringList{} << "";
    QTest::newRow("file") << QStringList{"kopie.csv"} << TAction::Show
                          << QStringList{"kopie.csv"} << "";
    QTest::newRow("file with blank")
        << QStringList{"/tmp/Log vom Server.csv"} << TAction::Show
        << QStringList{"/tmp/Log vom Server.csv"} << "";
    // Everything after -- is a file, so --help here is a file name and not the help option.
    QTest::newRow("file after --") << QStringList{"--", "--help"} << TAction::Show
                                   << QStringList{"--help"} << "";
    QTest::newRow("files and a folder")
        << QStringList{"a.csv", "/srv/profile", "b.csv"} << TAction::Show
        << QStringList{"a.csv", "/srv/profile", "b.csv"} << "";
    QTest::newRow("--help") << QStringList{"--help"} << TAction::Help << QStringList{} << "";
    QTest::newRow("-h with a file") << QStringList{"a.csv", "-h"} << TAction::Help
                                    << QStringList{} << "";
    QTest::newRow("--version") << QStringList{"--version"} << TAction::Version << QStringList{}
                               << "";
    QTest::newRow("-v") << QStringList{"-v"} << TAction::Version << QStringList{} << "";
    // The order --bunt --help still yields Help with an empty error, because help is decided
    // before unknown options are refused.
    QTest::newRow("help wins over a wrong option")
        << QStringList{"--bunt", "--help"} << TAction::Help << QStringList{} << "";
    // The error names the option without its leading dashes.
    QTest::newRow("unknown option") << QStringList{"--bunt"} << TAction::Error << QStringList{}
                                    << "Unbekannte Option: bunt";
}

void TestCommandLine::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(TCommandLine::TAction, action);
    QFETCH(QStringList, logFiles);
    QFETCH(QString, error);
    // The program name is put first, as in a real argument list, before the arguments of the row.
    const TCommandLine commandLine =
        ParseCommandLine(QStringList{QStringLiteral("TavistoLogFileViewer")} + arguments);
    QCOMPARE(commandLine.Action, action);
    QCOMPARE(commandLine.LogFiles, logFiles);
    QCOMPARE(commandLine.Error, error);
}

// Help and version answer without a display; a wrong command line is refused once the
// application has taken its own options.
void TestCommandLine::program_data() {
    // out and err are compared whole. Help and version go to stdout with exit code 0. A refused
    // command line writes its error line, an empty line and then the help to stderr, with exit
    // code 2.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("offscreen");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString version = QStringLiteral("Tavisto LogFileViewer " TAVISTO_VERSION "\n");
    const QString refused = QStringLiteral("TavistoLogFileViewer: Unbekannte Option: bunt\n\n");
    // Help and version rows run with offscreen false: the viewer must print and exit before it
    // needs a display.
    QTest::newRow("--help") << QStringList{"--help"} << false << 0 << CommandLineHelp() << "";
    QTest::newRow("--version") << QStringList{"--version"} << false << 0 << version << "";
    // -v after a file still only prints the version.
    QTest::newRow("-v and a file") << QStringList{"x.csv", "-v"} << false << 0 << version << "";
    QTest::newRow("unknown option")
        << QStringList{"--bunt"} << true << 2 << "" << refused + CommandLineHelp();
    // The application takes -style and its value out of the arguments, so the only complaint is
    // about --bunt and fusion is not read as a log file.
    QTest::newRow("Qt's own option is no file") << QStringList{"-style", "fusion", "--bunt"} << true
                                                << 2 << "" << refused + CommandLineHelp();
}

void TestCommandLine::program() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, offscreen);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const ProgramRun run = RunViewer(arguments, offscreen);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, out);
    QCOMPARE(run.err, err);
    // Pins the usage line inside the help text, so rows that compare against CommandLineHelp
    // cannot pass merely because both sides changed together.
    QVERIFY(CommandLineHelp().contains(QStringLiteral("TavistoLogFileViewer [DATEI...]")));
}

// The file of the command line, not the configured log, is shown and followed.
void TestCommandLine::windowShowsTheGivenFile() {
    LogWindowFixture fixture;
    // The configured log gets one row and the copy gets that row plus one more, so a count of 2
    // with Kopie in row 1 proves which file was loaded.
    fixture.WriteLog({"Konfiguriert;2006-02-01 10:00:00;App;weber"});
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath(QStringLiteral("Kopie vom Server.csv"));
    QVERIFY(QFile::copy(fixture.LogPath(), copy));
    {
        // Scoped so the QFile is closed, and the appended line is on disk, before the window reads
        // the copy.
        QFile file(copy);
        QVERIFY(file.open(QIODevice::Append));
        file.write("Kopie;2006-02-01 11:00:00;App;weber\r\n");
    }
    TformLogfile& window = fixture.Window();
    // SetLogFile takes a std::string in the local file-name encoding, hence QFile::encodeName. It
    // must come before Shown, which loads the log.
    window.SetLogFile(QFile::encodeName(copy).toStdString());
    fixture.Shown();
    QCOMPARE(window.LogPath(), QFile::encodeName(copy).toStdString());
    QCOMPARE(window.gridLog.model()->rowCount(), 2);
    QCOMPARE(window.gridLog.model()->data(window.gridLog.model()->index(1, 0)).toString(),
             QStringLiteral("Kopie"));
    QCOMPARE(window.Follower().Path(), copy);
    // No dialog at all, so the given file was found and no question was asked.
    QVERIFY(fixture.dialogs.empty());
    // The file is named under the grid, whole in the tooltip.
    QVERIFY(window.lblFile.isVisible());
    QCOMPARE(window.lblFile.toolTip(), copy);
    // The label sits below the grid: its top edge lies past the grid's bottom edge.
    QVERIFY(window.lblFile.geometry().top() > window.gridLog.geometry().bottom());
}

// The configured log needs no name; a backup is never deleted; another file is named when
// "Löschen" asks.
void TestCommandLine::givenFileIsNamedAndDeletedOnlyWhenNoBackup() {
    LogWindowFixture fixture;
    fixture.WriteLog({"Konfiguriert;2006-02-01 10:00:00;App;weber"});
    {
        // Without SetLogFile the window shows the configured log, so the file label stays hidden
        // and deleting is allowed. DropWindow ends this window, so the next Window call builds a
        // fresh one.
        TformLogfile& window = fixture.Shown();
        QVERIFY(window.lblFile.isHidden());
        QVERIFY(window.ElPopupButton1.isEnabled());
        fixture.DropWindow();
    }
    // The copy is placed in a Backup subfolder of the settings folder, where the window treats it
    // as a backup.
    QVERIFY(QDir().mkpath(fixture.SettingsFolder() + QStringLiteral("Backup")));
    const QString backup = fixture.SettingsFolder() + QStringLiteral("Backup/kalulog.csv.3.bak");
    QVERIFY(QFile::copy(fixture.LogPath(), backup));
    {
        TformLogfile& window = fixture.Window();
        window.SetLogFile(QFile::encodeName(backup).toStdString());
        fixture.Shown();
        QVERIFY(window.lblFile.isVisible());
        // For a backup the delete button is disabled, and its tooltip says why by mentioning
        // Backup.
        QVERIFY(!window.ElPopupButton1.isEnabled());
        QVERIFY(window.ElPopupButton1.toolTip().contains(QStringLiteral("Backup")));
        // Calling the handler directly gets past the disabled button. It still must ask nothing
        // and leave the file in place.
        window.ElPopupButton1Click();
        QVERIFY(fixture.dialogs.empty());
        QVERIFY(QFile::exists(backup));
        fixture.DropWindow();
    }
    const QString other = fixture.SettingsFolder() + QStringLiteral("alt.csv");
    QVERIFY(QFile::copy(fixture.LogPath(), other));
    TformLogfile& window = fixture.Window();
    window.SetLogFile(QFile::encodeName(other).toStdString());
    fixture.Shown();
    QVERIFY(window.ElPopupButton1.isEnabled());
    // One No is queued, so the question is recorded and the file is kept. Unlike the question for
    // the configured log, this one names the file.
    fixture.answers = {mrNo};
    window.ElPopupButton1Click();
    QCOMPARE(fixture.dialogs.size(), std::size_t{1});
    QCOMPARE(fixture.dialogs[0].text,
             QStringLiteral("Soll das Logfile '") + other + QStringLiteral("' gelöscht werden?"));
    QVERIFY(QFile::exists(other));
}

void TestCommandLine::givenFileMissing() {
    LogWindowFixture fixture;
    fixture.WriteLog({"Konfiguriert;2006-02-01 10:00:00;App;weber"});
    TformLogfile& window = fixture.Window();
    // A path that does not exist yields exactly one message naming it, and the table is left
    // inactive.
    window.SetLogFile("/nicht/da/kalulog.csv");
    fixture.Shown();
    QCOMPARE(fixture.dialogs.size(), std::size_t{1});
    QCOMPARE(fixture.dialogs[0].text,
             QStringLiteral("Das Logfile '/nicht/da/kalulog.csv' ist nicht vorhanden."));
    QVERIFY(!window.csvLogfile.Active());
}

QTEST_MAIN(TestCommandLine)
#include "tst_CommandLine.moc"
