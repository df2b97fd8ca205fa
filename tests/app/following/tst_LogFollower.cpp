#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "app/following/LogFollower.h"

using namespace tavisto;

namespace {

void Append(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write(bytes);
}

}  // namespace

// Following a log whose changes the host does not announce, as on a network share written by
// another machine: looking at the file tells them.
class TestLogFollower : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void changesWithoutNotificationsAreSeenByLooking() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("kalulog.csv"));
        Append(path, "KALU;DATUM;ANWENDUNG;BENUTZER\r\n");
        TLogFollower follower(nullptr, TLogFollower::TNotifications::Withheld);
        follower.SetPollInterval(50);
        QSignalSpy told(&follower, &TLogFollower::logChanged);
        follower.Follow(path);
        QTest::qWait(4 * TLogFollower::kDelayMs);
        QCOMPARE(told.count(), 0);

        Append(path, "Los 1;2006-02-01 10:00:00;Kalkulation;weber\r\n");
        QTRY_COMPARE(told.count(), 1);
        // Each burst is told once.
        QTest::qWait(4 * TLogFollower::kDelayMs);
        QCOMPARE(told.count(), 1);

        QVERIFY(QFile::remove(path));
        QTRY_COMPARE(told.count(), 2);
        Append(path, "KALU;DATUM;ANWENDUNG;BENUTZER\r\n");
        QTRY_COMPARE(told.count(), 3);
    }
};

QTEST_MAIN(TestLogFollower)
#include "tst_LogFollower.moc"
