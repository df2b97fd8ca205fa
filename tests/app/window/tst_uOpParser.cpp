/*
 * Tests how the settings folder and the log folder are built. ComposeSettingsFolder appends a
 * fixed two-level subfolder to a roaming folder, and ComposeLogFolder unquotes a configured value
 * and makes sure it ends in the delimiter. Both take the delimiter as a parameter, so the Windows
 * and POSIX rules are checked on any host. SettingsFolder and LogFolder draw on XDG_CONFIG_HOME,
 * HOME and a tavisto.ini in the settings folder. ScopedEnvironment sets these variables for one
 * test and restores them afterwards, so no data row leaks into the next.
 */
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/window/uOpParser.h"
#include "platform/SpecialFolders.h"

using namespace tavisto;

namespace {

// Only ever used as input text; nothing is read from this path.
const QString kRoaming = R"(E:\Users\u1\AppData\Roaming)";

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Sets an environment variable for one test function and restores it afterwards.
class ScopedEnvironment {
public:
    // The old state is recorded before Apply changes it; a nullopt value unsets the variable.
    ScopedEnvironment(const char* name, std::optional<QByteArray> value)
        : name_(name),
          old_(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                               : std::nullopt) {
        Apply(value);
    }
    ~ScopedEnvironment() { Apply(old_); }
    // Not copyable, so exactly one object restores each variable.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void Apply(const std::optional<QByteArray>& value) {
        if (value) {
            qputenv(name_, *value);
        } else {
            qunsetenv(name_);
        }
    }

    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* name_;
    std::optional<QByteArray> old_;
};

}  // namespace

class TestOpParser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void settingsFolderComposition_data();
    void settingsFolderComposition();
    void logFolderFromValue_data();
    void logFolderFromValue();
    void logFolderFromSettingsFile_data();
    void logFolderFromSettingsFile();
    void roamingFolderFromEnvironment_data();
    void roamingFolderFromEnvironment();
};

// Only the given delimiter counts as a trailing separator, so a single separator joins the parts;
// an empty roaming folder gives a path that starts with the delimiter.
void TestOpParser::settingsFolderComposition_data() {
    QTest::addColumn<QString>("roaming");
    QTest::addColumn<char>("delimiter");
    QTest::addColumn<QString>("expected");

    QTest::newRow("roaming folder") << kRoaming << '\\' << kRoaming + R"(\Orlesk\Tavisto 2006\)";
    QTest::newRow("roaming folder with delimiter")
        << kRoaming + "\\" << '\\' << kRoaming + R"(\Orlesk\Tavisto 2006\)";
    QTest::newRow("no roaming folder") << "" << '\\' << R"(\Orlesk\Tavisto 2006\)";
    // The trailing "/" is not the delimiter here, so a backslash is added after it, which gives
    // "/\".
    QTest::newRow("slash is no delimiter")
        << "E:/Roaming/" << '\\' << R"(E:/Roaming/\Orlesk\Tavisto 2006\)";
    QTest::newRow("posix") << "/home/u1/.config" << '/' << "/home/u1/.config/Orlesk/Tavisto 2006/";
    QTest::newRow("posix with delimiter") << "/srv/cfg/" << '/' << "/srv/cfg/Orlesk/Tavisto 2006/";
    QTest::newRow("posix no roaming folder") << "" << '/' << "/Orlesk/Tavisto 2006/";
    QTest::newRow("posix backslash is no delimiter")
        << R"(C:\cfg\)" << '/' << R"(C:\cfg\/Orlesk/Tavisto 2006/)";
}

void TestOpParser::settingsFolderComposition() {
    QFETCH(QString, roaming);
    QFETCH(char, delimiter);
    QFETCH(QString, expected);
    QCOMPARE(Text(ComposeSettingsFolder(roaming.toStdString(), delimiter)), expected);
}

void TestOpParser::logFolderFromValue_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<char>("delimiter");
    QTest::addColumn<QString>("expected");

    const QString settings = kRoaming + R"(\Orlesk\Tavisto 2006\)";
    // The log value is read like a quoted field when it starts with a double quote.
    QTest::newRow("default is the settings folder") << settings << '\\' << settings;
    QTest::newRow("delimiter appended") << R"(D:\Logs)" << '\\' << R"(D:\Logs\)";
    QTest::newRow("no second delimiter") << R"(D:\Logs\)" << '\\' << R"(D:\Logs\)";
    QTest::newRow("slash is no delimiter") << "D:/Logs/" << '\\' << R"(D:/Logs/\)";
    QTest::newRow("empty value") << "" << '\\' << R"(\)";
    QTest::newRow("quoted") << R"("D:\Logs")" << '\\' << R"(D:\Logs\)";
    // A doubled quote inside becomes one quote. In "D:\a""" the part after D:\a is a doubled quote
    // and then the closing quote, which gives D:\a".
    QTest::newRow("quoted with doubled quote")
        << R"("D:\Log""s 2006")" << '\\' << R"(D:\Log"s 2006\)";
    QTest::newRow("quoted ending in doubled quotes") << R"("D:\a""")" << '\\' << R"(D:\a"\)";
    // With no closing quote, the value is kept as written, quotes included, and only the delimiter
    // is added.
    QTest::newRow("never closed") << R"("D:\Logs)" << '\\' << R"("D:\Logs\)";
    // After D:\a the final pair is read as a doubled quote, so the field never closes and the
    // value stays raw.
    QTest::newRow("closing quote is a doubled one") << R"("D:\a"")" << '\\' << R"("D:\a""\)";
    QTest::newRow("text after closing quote dropped")
        << R"("D:\Logs" old)" << '\\' << R"(D:\Logs\)";
    // An empty quoted part followed by text keeps the value raw, while two quotes alone give an
    // empty folder.
    QTest::newRow("empty quoted part with text") << R"(""D:\Logs)" << '\\' << R"(""D:\Logs\)";
    QTest::newRow("two quotes alone") << R"("")" << '\\' << R"(\)";
    QTest::newRow("one quote alone") << R"(")" << '\\' << R"(\)";
    // The first pair yields one quote, the next quote closes the field, and " x" is dropped, which
    // leaves a lone quote.
    QTest::newRow("doubled quote then closing then text") << R"("""" x)" << '\\' << R"("\)";
    // Quotes only matter at the start; single quotes are never special.
    QTest::newRow("quote inside only") << R"(D:\"Logs")" << '\\' << R"(D:\"Logs"\)";
    QTest::newRow("single quotes stay") << R"('D:\Logs')" << '\\' << R"('D:\Logs'\)";
    QTest::newRow("posix folder") << "/var/log/tavisto" << '/' << "/var/log/tavisto/";
    QTest::newRow("posix with delimiter") << "/var/log/" << '/' << "/var/log/";
    QTest::newRow("posix empty value") << "" << '/' << "/";
    QTest::newRow("posix quoted") << R"("/var/log/my ""logs""")" << '/' << R"(/var/log/my "logs"/)";
    QTest::newRow("posix backslash is no delimiter") << R"(C:\Logs\)" << '/' << R"(C:\Logs\/)";
}

void TestOpParser::logFolderFromValue() {
    QFETCH(QString, value);
    QFETCH(char, delimiter);
    QFETCH(QString, expected);
    QCOMPARE(Text(ComposeLogFolder(value.toStdString(), delimiter)), expected);
}

void TestOpParser::logFolderFromSettingsFile_data() {
    QTest::addColumn<bool>("hasFile");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");

    const QByteArray longValue(3000, 'x');
    // "<settings>" stands for the settings folder, which depends on the temporary directory and is
    // substituted in the test function.
    QTest::newRow("no settings file") << false << QByteArray() << "<settings>";
    QTest::newRow("log path") << true << QByteArray("[Pfade]\r\nLogPath=/var/log/tavisto\r\n")
                              << "/var/log/tavisto/";
    // Section and key names match in any case, and the spaces around the value are trimmed;
    // otherwise "/var/log/ " would gain a second separator.
    QTest::newRow("names in other case")
        << true << QByteArray("[pfade]\nlogpath = /var/log/ \n") << "/var/log/";
    QTest::newRow("empty value") << true << QByteArray("[Pfade]\nLogPath=\n") << "/";
    QTest::newRow("section without key")
        << true << QByteArray("[Pfade]\nDataPath=/data\n") << "<settings>";
    QTest::newRow("key in other section")
        << true << QByteArray("[Daten]\nLogPath=/data\n") << "<settings>";
    QTest::newRow("quotes removed by the reader")
        << true << QByteArray("[Pfade]\nLogPath=\"/var/my logs\"\n") << "/var/my logs/";
    // The outer single quotes are gone before the value is composed, since composing alone keeps
    // single quotes; the inner doubled quote then becomes one quote.
    QTest::newRow("reader and parser quotes")
        << true << QByteArray("[Pfade]\nLogPath='\"/var/a\"\"b\"'\n") << "/var/a\"b/";
    // A value of "/" plus 3000 x is read as its first 2047 characters, "/" plus 2046 x, and then
    // the delimiter is appended.
    QTest::newRow("value cut at 2047") << true << "[Pfade]\nLogPath=/" + longValue + "\n"
                                       << QString("/" + longValue.left(2046) + "/");
}

void TestOpParser::logFolderFromSettingsFile() {
    QFETCH(bool, hasFile);
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);

    QTemporaryDir roaming;
    QVERIFY(roaming.isValid());
    // Points the roaming folder at the temporary directory, as the first compare confirms, so the
    // settings folder lies inside it.
    const ScopedEnvironment xdg("XDG_CONFIG_HOME", roaming.path().toUtf8());
    const QString settings = roaming.path() + "/Orlesk/Tavisto 2006/";
    if (hasFile) {
        std::filesystem::create_directories(settings.toStdString());
        // Written in binary mode, so the \r\n bytes reach the file exactly as given.
        std::ofstream(settings.toStdString() + "tavisto.ini", std::ios::binary)
            << content.toStdString();
    }
    // expected is a local copy from QFETCH, so the placeholder can be replaced here.
    if (expected == "<settings>") expected = settings;

    QCOMPARE(Text(SpecialFolderPath(kCsidlAppData)), roaming.path());
    QCOMPARE(Text(SettingsFolder()), settings);
    QCOMPARE(Text(LogFolder()), expected);
}

void TestOpParser::roamingFolderFromEnvironment_data() {
    QTest::addColumn<std::optional<QByteArray>>("xdgConfigHome");
    QTest::addColumn<std::optional<QByteArray>>("home");
    QTest::addColumn<QString>("settingsFolder");

    using Value = std::optional<QByteArray>;
    // An absolute XDG_CONFIG_HOME is used as it is; an unset or relative one falls back to
    // HOME/.config.
    QTest::newRow("xdg set") << Value("/srv/cfg") << Value("/home/u1")
                             << "/srv/cfg/Orlesk/Tavisto 2006/";
    QTest::newRow("xdg unset") << Value() << Value("/home/u1")
                               << "/home/u1/.config/Orlesk/Tavisto 2006/";
    QTest::newRow("xdg relative") << Value("cfg") << Value("/home/u1")
                                  << "/home/u1/.config/Orlesk/Tavisto 2006/";
    // With neither variable set the roaming folder is empty, so the result starts with "/".
    QTest::newRow("no roaming folder") << Value() << Value() << "/Orlesk/Tavisto 2006/";
}

void TestOpParser::roamingFolderFromEnvironment() {
    QFETCH(std::optional<QByteArray>, xdgConfigHome);
    QFETCH(std::optional<QByteArray>, home);
    QFETCH(QString, settingsFolder);

    // Both variables are set or unset for this row and restored when the test ends.
    const ScopedEnvironment xdg("XDG_CONFIG_HOME", xdgConfigHome);
    const ScopedEnvironment homeVariable("HOME", home);
    QCOMPARE(Text(SettingsFolder()), settingsFolder);
    // Nothing is written there, so no settings file is found and the settings folder is used.
    QCOMPARE(Text(LogFolder()), settingsFolder);
}

// No widgets are needed, so a guiless main is enough.
QTEST_GUILESS_MAIN(TestOpParser)
#include "tst_uOpParser.moc"
