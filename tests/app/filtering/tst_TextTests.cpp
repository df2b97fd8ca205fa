/*
 * Checks that TShowsText and TShowsContaining, built from a QString and applied to a record's raw
 * bytes, answer as decoding the bytes with DecodeText and comparing would, whether the bytes are
 * UTF-8 or Windows-1252. TShowsText wants the whole text with case kept, while TShowsContaining
 * wants a part with case ignored. A last test checks that TShownDates and ShownDate turn parsed
 * milliseconds back into the same date text.
 */
#include <QtTest>
#include <string>

#include "app/filtering/RecordScan.h"
#include "csv/CsvConvert.h"

using namespace tavisto;

// The byte tests agree with what the grid shows: a text written as UTF-8 or as Windows-1252.
class TestTextTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsText_data();
    void showsText();
    void showsContaining_data();
    void showsContaining();
    void shownDatesOfManyDays();
};

void TestTextTests::showsText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shows");
    QTest::newRow("ascii") << QByteArray("weber") << QStringLiteral("weber") << true;
    // Whole text only: a difference in case alone, or a text that is just a prefix, does not
    // match.
    QTest::newRow("case counts") << QByteArray("Weber") << QStringLiteral("weber") << false;
    QTest::newRow("part is not whole") << QByteArray("weber") << QStringLiteral("web") << false;
    QTest::newRow("utf-8") << QByteArray("M\xC3\xBCller") << QStringLiteral("Müller") << true;
    // The same name with the umlaut as a single Windows-1252 byte matches just as its UTF-8 form
    // does.
    QTest::newRow("windows-1252") << QByteArray("M\xFCller") << QStringLiteral("Müller") << true;
    QTest::newRow("windows-1252 euro") << QByteArray("5 \x80") << QStringLiteral("5 €") << true;
    // These two bytes are valid UTF-8: the grid shows "ü", not "Ã¼".
    QTest::newRow("windows-1252 form that reads as utf-8")
        << QByteArray("\xC3\xBC") << QStringLiteral("Ã¼") << false;
    QTest::newRow("empty") << QByteArray() << QString() << true;
}

void TestTextTests::showsText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, shows);
    QCOMPARE(TShowsText(text)(bytes.toStdString()), shows);
    // The decoded text must give the same answer, so a filter judges bytes by the text the grid
    // shows.
    QCOMPARE(DecodeText(bytes.toStdString()) == text, shows);
}

void TestTextTests::showsContaining_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("contains");
    QTest::newRow("ascii, case ignored") << QByteArray("Auftrag 23278/12") << "AUFTRAG 2" << true;
    QTest::newRow("ascii, absent") << QByteArray("Auftrag 23278/12") << "23279" << false;
    QTest::newRow("umlaut in windows-1252, case ignored")
        << QByteArray("\xD6lm\xFChle Reuter") << QStringLiteral("ölmühle") << true;
    QTest::newRow("umlaut in utf-8")
        << QByteArray("\xC3\x96lm\xC3\xBChle") << QStringLiteral("Ölm") << true;
    // A needle with an umlaut does not match the spelled-out ASCII form of that letter.
    QTest::newRow("umlaut needle, ascii text")
        << QByteArray("Oelmuehle") << QStringLiteral("ö") << false;
    QTest::newRow("ascii needle beside an umlaut")
        << QByteArray("J\xE4ger") << QStringLiteral("GER") << true;
}

void TestTextTests::showsContaining() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, needle);
    QFETCH(bool, contains);
    QCOMPARE(TShowsContaining(needle)(bytes.toStdString()), contains);
    QCOMPARE(DecodeText(bytes.toStdString()).contains(needle, Qt::CaseInsensitive), contains);
}

void TestTextTests::shownDatesOfManyDays() {
    TShownDates dates;
    const auto msecs = [](const char* text) { return *ParseDateTimeMSecs(text); };
    // Dates over several days, out of order and including a leap day, pass in turn through one
    // TShownDates object.
    for (const char* text : {"2006-02-01 00:00:00", "2006-02-01 23:59:59", "2006-02-02 10:07:03",
                             "2006-02-01 09:00:00", "2024-02-29 12:34:56"}) {
        QCOMPARE(QString::fromStdString(dates.Of(msecs(text))), QString::fromLatin1(text));
        QCOMPARE(ShownDate(msecs(text)), QString::fromLatin1(text));
    }
}

QTEST_MAIN(TestTextTests)
#include "tst_TextTests.moc"
