#include <QtTest>
#include <cstdint>
#include <string>
#include <vector>

#include "app/common/DistinctTexts.h"

using namespace tavisto;

class TestDistinctTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numbersInTheOrderTextsWereFirstMet();
    void manyTextsAreFoundAgainAsTheTableGrows();
    void textsAreFoundAgainAfterTheLookupWasDropped();
    void addedTextsTakeNewNumbersEvenWhenTheyRepeat();
    void textsAddedWhileTheRoomIsFaultedInStayAsTheyWere();
    void keptTextsAreNotCopied();
};

namespace {

// Texts that differ late, in one byte, by a zero byte, or not at all but for their length.
std::vector<std::string> ManyTexts(int count) {
    std::vector<std::string> texts{"", std::string(1, '\0'), std::string("a\0", 2), "a"};
    for (int number = 0; static_cast<int>(texts.size()) < count; ++number) {
        texts.push_back("Kalkulation " + std::to_string(number) + "/54");
    }
    return texts;
}

}  // namespace

void TestDistinctTexts::numbersInTheOrderTextsWereFirstMet() {
    TDistinctTexts texts;
    std::vector<std::uint32_t> numbers;
    for (const char* text : {"weber", "becker", "weber", "", "Weber", "becker", ""}) {
        numbers.push_back(texts.NumberOf(text));
    }
    QCOMPARE(numbers, (std::vector<std::uint32_t>{0, 1, 0, 2, 3, 1, 2}));
    QCOMPARE(texts.Count(), std::size_t{4});
    QCOMPARE(texts.Text(3), std::string_view("Weber"));
    QCOMPARE(texts.BytesOf(0, 4), std::size_t{16});
    texts.Clear();
    QCOMPARE(texts.Count(), std::size_t{0});
    QCOMPARE(texts.NumberOf("becker"), std::uint32_t{0});
}

void TestDistinctTexts::manyTextsAreFoundAgainAsTheTableGrows() {
    const std::vector<std::string> many = ManyTexts(5000);
    TDistinctTexts texts;
    for (const std::string& text : many) texts.NumberOf(text);
    QCOMPARE(texts.Count(), many.size());
    for (std::uint32_t number = 0; number < many.size(); ++number) {
        QCOMPARE(texts.NumberOf(many[number]), number);
        QCOMPARE(texts.Text(number), std::string_view(many[number]));
    }
}

void TestDistinctTexts::textsAreFoundAgainAfterTheLookupWasDropped() {
    const std::vector<std::string> many = ManyTexts(300);
    TDistinctTexts texts;
    for (std::size_t text = 0; text < 200; ++text) texts.NumberOf(many[text]);
    texts.DropLookup();
    QCOMPARE(texts.Text(7), std::string_view(many[7]));
    for (std::uint32_t number = 0; number < many.size(); ++number) {
        QCOMPARE(texts.NumberOf(many[number]), number);
    }
    QCOMPARE(texts.Count(), many.size());
}

void TestDistinctTexts::addedTextsTakeNewNumbersEvenWhenTheyRepeat() {
    TDistinctTexts texts;
    QCOMPARE(texts.NumberOf("weber"), std::uint32_t{0});
    QCOMPARE(texts.Add("becker"), std::uint32_t{1});
    QCOMPARE(texts.Add("weber"), std::uint32_t{2});
    QCOMPARE(texts.Add("becker"), std::uint32_t{3});
    QCOMPARE(texts.Text(3), std::string_view("becker"));
    // Looking up again finds one of the copies, and adds only what is new.
    const std::uint32_t becker = texts.NumberOf("becker");
    QVERIFY(becker == 1 || becker == 3);
    QCOMPARE(texts.NumberOf("weber") % 2, std::uint32_t{0});
    QCOMPARE(texts.NumberOf("koch"), std::uint32_t{4});
    QCOMPARE(texts.Count(), std::size_t{5});
}

// The room that Reserve makes is faulted in on another thread while texts are written into it,
// and more are added than there was room for, so that the texts move meanwhile; a second
// reserve and a clear come while the first room may still be faulted in.
void TestDistinctTexts::textsAddedWhileTheRoomIsFaultedInStayAsTheyWere() {
    const std::vector<std::string> many = ManyTexts(300'000);
    TDistinctTexts texts;
    texts.Reserve(200'000, 200'000 * 16);
    for (std::size_t text = 0; text < many.size(); ++text) {
        QCOMPARE(texts.Add(many[text]), static_cast<std::uint32_t>(text));
        if (text == 250'000) texts.Reserve(100'000, 100'000 * 20);
    }
    for (std::uint32_t number = 0; number < many.size(); ++number) {
        if (texts.Text(number) != many[number]) QFAIL(qPrintable(QString::number(number)));
    }
    texts.Reserve(1'000'000, 16'000'000);
    texts.Clear();
    QCOMPARE(texts.Count(), std::size_t{0});
}

// Kept texts are read where they lie, among copies that move as the block grows; looking up
// finds either kind.
void TestDistinctTexts::keptTextsAreNotCopied() {
    const std::vector<std::string> many = ManyTexts(20'000);
    TDistinctTexts texts;
    for (std::size_t text = 0; text < many.size(); ++text) {
        const std::uint32_t number =
            text % 3 == 0 ? texts.Add(many[text]) : texts.AddKept(many[text]);
        QCOMPARE(number, static_cast<std::uint32_t>(text));
    }
    std::size_t bytes = 0;
    for (std::uint32_t number = 0; number < many.size(); ++number) {
        const std::string_view text = texts.Text(number);
        if (text != many[number]) QFAIL(qPrintable(QString::number(number)));
        QCOMPARE(text.data() == many[number].data(), number % 3 != 0);
        bytes += many[number].size();
    }
    QCOMPARE(texts.BytesOf(0, static_cast<std::uint32_t>(many.size())), bytes);
    QCOMPARE(texts.NumberOf(many[4]), std::uint32_t{4});
    QCOMPARE(texts.NumberOf(many[3]), std::uint32_t{3});
    QCOMPARE(texts.NumberOf("new"), static_cast<std::uint32_t>(many.size()));

    // Texts of 64 KiB and more, copied or to be kept, are copied whole.
    const std::string longText(70'000, 'x');
    const std::uint32_t copied = texts.Add(longText);
    const std::uint32_t kept = texts.AddKept(longText);
    for (const std::uint32_t number : {copied, kept}) {
        QCOMPARE(texts.Text(number), std::string_view(longText));
        QVERIFY(texts.Text(number).data() != longText.data());
    }
    QCOMPARE(texts.Text(0), std::string_view(many[0]));
}

QTEST_APPLESS_MAIN(TestDistinctTexts)
#include "tst_DistinctTexts.moc"
