/*
 * Checks TLogSignature: Of signs the file at a path, and ContinuedBy later answers whether the
 * file now there only grew from what was signed. Appended lines, a completed last line and content
 * written to an empty file count as continued. A shortened, emptied or changed file, a longer file
 * of other lines, and a missing file on either side do not, nor does a default-constructed
 * signature.
 */
#include <QtTest>

#include "app/following/LogSignature.h"

using namespace tavisto;

namespace {

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Lines enough for the file's ends to be far apart.
QByteArray Lines(int count, const QByteArray& word) {
    QByteArray bytes;
    // Each line is the word, its index and a fixed tail, so Lines(2, "Kalu ") gives "Kalu
    // 0;2006;App;m\r\nKalu 1;2006;App;m\r\n".
    for (int i = 0; i < count; ++i) bytes += word + QByteArray::number(i) + ";2006;App;m\r\n";
    return bytes;
}

}  // namespace

// Whether a log file only grew since it was read.
class TestLogSignature : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void continuedBy_data();
    void continuedBy();
    void noFileContinuesNothing();
};

void TestLogSignature::continuedBy_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("continued");
    const QByteArray log = Lines(1000, "Kalu ");
    QByteArray firstChanged = log;
    // Index 6 is the ';' after "Kalu 0", so only the first line changes and the size stays the
    // same.
    firstChanged[6] = 'x';
    QByteArray lastChanged = log;
    // Five bytes from the end is the 'p' of "App" in the last line; again the size stays the same.
    lastChanged[log.size() - 5] = 'x';
    QTest::newRow("unchanged") << log << log << true;
    QTest::newRow("lines appended") << log << log + Lines(3, "Neu ") << true;
    QTest::newRow("last line completed") << log + "Kalu;20" << log + "Kalu;2006;App;m\r\n" << true;
    QTest::newRow("empty, then written") << QByteArray() << log << true;
    QTest::newRow("short log appended")
        << QByteArray("K;D\r\n") << QByteArray("K;D\r\nx\r\n") << true;
    QTest::newRow("cut back") << log << log.left(log.size() - 100) << false;
    QTest::newRow("emptied") << log << QByteArray() << false;
    QTest::newRow("first entry differs") << log << firstChanged << false;
    QTest::newRow("last entry differs") << log << lastChanged << false;
    // Longer than before, yet its first line reads "Rest 0", so growth alone is not enough to
    // count as continued.
    QTest::newRow("rotated, longer") << log << Lines(1500, "Rest ") << false;
}

void TestLogSignature::continuedBy() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, continued);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kalulog.csv"));
    Write(path, before);
    const TLogSignature signature = TLogSignature::Of(path);
    Write(path, after);
    QCOMPARE(signature.ContinuedBy(path), continued);
}

void TestLogSignature::noFileContinuesNothing() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kalulog.csv"));
    const TLogSignature missing = TLogSignature::Of(path);
    Write(path, "K;D\r\n");
    QVERIFY(!missing.ContinuedBy(path));
    QVERIFY(!TLogSignature().ContinuedBy(path));
    const TLogSignature present = TLogSignature::Of(path);
    QVERIFY(QFile::remove(path));
    QVERIFY(!present.ContinuedBy(path));
}

QTEST_MAIN(TestLogSignature)
#include "tst_LogSignature.moc"
