/*
 * Data-driven Qt test of ShortestSourceNames. Each row gives a list of log paths, the folder
 * delimiter and the names expected back. The single test method compares the call's result with
 * those names. The rows cover a lone path, distinct file names, and equal names told apart by one
 * folder or by a folder plus a marker for the equal middle folders. They also cover share paths
 * mixed with forward slashes, and one log sitting in another's folder.
 */
#include <QtTest>
#include <string>
#include <vector>

#include "app/sources/SourceNames.h"

using namespace tavisto;

using Names = std::vector<std::string>;

class tst_SourceNames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesEachLogByTheShortestTailThatTellsItApart_data();
    void namesEachLogByTheShortestTailThatTellsItApart();
};

void tst_SourceNames::namesEachLogByTheShortestTailThatTellsItApart_data() {
    QTest::addColumn<Names>("paths");
    QTest::addColumn<char>("delimiter");
    QTest::addColumn<Names>("names");
    // A single path needs nothing to tell it apart, so only the file name after the last delimiter
    // is expected.
    QTest::newRow("one log") << Names{"/home/anna/.config/Orlesk/Tavisto 2006/kalulog.csv"} << '/'
                             << Names{"kalulog.csv"};
    QTest::newRow("different names")
        << Names{"/srv/a/kalulog.csv", "/srv/b/alt.csv"} << '/'
        << Names{"kalulog.csv", "alt.csv"};
    QTest::newRow("same names in different folders")
        << Names{"/p/anna/kalulog.csv", "/p/bernd/kalulog.csv"} << '/'
        << Names{"anna/kalulog.csv", "bernd/kalulog.csv"};
    // The paths differ only in the user folder. The expected names keep that folder and the file
    // name, and put one fixed byte sequence where the equal folders between them were.
    QTest::newRow("roaming profiles")
        << Names{"/srv/profiles/anna/AppData/Roaming/Orlesk/Tavisto 2006/kalulog.csv",
                 "/srv/profiles/bernd/AppData/Roaming/Orlesk/Tavisto 2006/kalulog.csv"}
        << '/'
        << Names{"anna/\xE2\x80\xA6/kalulog.csv", "bernd/\xE2\x80\xA6/kalulog.csv"};
    // The delimiter is a backslash, yet the third path uses forward slashes. The expected third
    // name shows that both kinds are split, and that the result is joined with the given
    // delimiter.
    QTest::newRow("a share on Windows")
        << Names{"\\\\server\\profiles\\anna\\Orlesk\\Tavisto 2006\\kalulog.csv",
                 "\\\\server\\profiles\\bernd\\Orlesk\\Tavisto 2006\\kalulog.csv",
                 "C:/Users/carl/Orlesk/Tavisto 2006/kalulog.csv"}
        << '\\'
        << Names{"anna\\\xE2\x80\xA6\\kalulog.csv", "bernd\\\xE2\x80\xA6\\kalulog.csv",
                 "carl\\\xE2\x80\xA6\\kalulog.csv"};
    QTest::newRow("a name of its own among equal ones")
        << Names{"/x/anna/kalulog.csv", "/x/bernd/kalulog.csv", "/x/kalulog-alt.csv"} << '/'
        << Names{"anna/kalulog.csv", "bernd/kalulog.csv", "kalulog-alt.csv"};
    // Taking one folder leaves m and n twice each. Taking two folders gives four distinct tails
    // (x/m, x/n, y/m, y/n), so every name is two folders deep.
    QTest::newRow("short forms that would read alike")
        << Names{"/a/x/m/kalulog.csv", "/a/x/n/kalulog.csv", "/b/y/m/kalulog.csv",
                 "/c/y/n/kalulog.csv"}
        << '/'
        << Names{"x/m/kalulog.csv", "x/n/kalulog.csv", "y/m/kalulog.csv", "y/n/kalulog.csv"};
    // The expected names show that /p/kalulog.csv is named by its folder p, because its bare file
    // name equals the other log's.
    QTest::newRow("one log inside another's folder")
        << Names{"/p/kalulog.csv", "/p/anna/kalulog.csv"} << '/'
        << Names{"p/kalulog.csv", "anna/kalulog.csv"};
}

void tst_SourceNames::namesEachLogByTheShortestTailThatTellsItApart() {
    QFETCH(Names, paths);
    QFETCH(char, delimiter);
    QFETCH(Names, names);
    QCOMPARE(ShortestSourceNames(paths, delimiter), names);
}

QTEST_GUILESS_MAIN(tst_SourceNames)
#include "tst_SourceNames.moc"
