#include <QCollator>
#include <QLocale>
#include <QtTest>
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/common/TextDecoding.h"
#include "app/sorting/SortKeys.h"

using namespace tavisto;

namespace {

using TKind = TSortKeys::TKind;

// The rows in sorted order; records is the number of rows when recordOfRow is empty.
std::vector<int> OrderOf(TSortKeys& keys, std::span<const int> recordOfRow,
                         const std::vector<Qt::SortOrder>& orders, int records = 0) {
    std::vector<int> order;
    if (!keys.SortedOrder(recordOfRow, orders, order)) {
        // Rows already in order stay where they are.
        order.resize(recordOfRow.empty() ? static_cast<std::size_t>(records) : recordOfRow.size());
        std::iota(order.begin(), order.end(), 0);
    }
    return order;
}

std::string Utf8(std::u8string_view text) {
    return {text.begin(), text.end()};
}

// The rows in the order a plain stable sort gives, comparing the texts with the collation.
std::vector<int> ReferenceOrder(const std::vector<std::string>& texts,
                                const std::vector<int>& recordOfRow, Qt::SortOrder order) {
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<int> rows(recordOfRow.size());
    std::iota(rows.begin(), rows.end(), 0);
    std::stable_sort(rows.begin(), rows.end(), [&](int left, int right) {
        const int compared = collator.compare(DecodeText(texts[recordOfRow[left]]),
                                              DecodeText(texts[recordOfRow[right]]));
        return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
    });
    return rows;
}

}  // namespace

class TestSortKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void germanDictionaryOrder();
    void textsOrderAsTheCollationComparesThem();
    void numbersOrderAfterNone();
    void laterKeysDecideTies();
    void numbersOrderAsAStableSortOrdersThem();
    void manyDistinctTextsOrderAsTheCollationComparesThem();
    void textsThatPartLateOrderAsTheCollationComparesThem();
    void repeatsOfAColumnOfDistinctTextsRankEqual();
    void rowsInOrderAlreadyLeaveTheOrderAlone();
    void cellsTakeTheBytesTheirValuesNeed();
};

// "ä" with "a" and "ß" with "ss" (each right after the plain letters), case ignored, in UTF-8
// and in Windows-1252; names that differ only in case keep their order.
void TestSortKeys::germanDictionaryOrder() {
    const std::vector<std::string> names{"schmidt", "Weber",         Utf8(u8"schäfer"), "mueller",
                                         "Strauss", "M\xFCller",     Utf8(u8"Strauß"),  "becker",
                                         "MUELLER", Utf8(u8"müller")};
    TSortKeys keys(static_cast<int>(names.size()), {TKind::Text});
    for (const std::string& name : names) keys.AppendText(0, name);
    const std::vector<int> rows{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QCOMPARE(OrderOf(keys, rows, {Qt::AscendingOrder}),
             (std::vector<int>{7, 3, 8, 5, 9, 2, 0, 4, 6, 1}));
    QCOMPARE(OrderOf(keys, rows, {Qt::DescendingOrder}),
             (std::vector<int>{1, 6, 4, 0, 2, 5, 9, 3, 8, 7}));
}

// Short texts of letters that collate alike or apart, so that many are equal: each distinct
// text is ranked once, and the ranks order the rows as comparing the texts themselves would.
void TestSortKeys::textsOrderAsTheCollationComparesThem() {
    const std::vector<std::string> pieces{"a",  "A", Utf8(u8"ä"), "\xC4", "b", Utf8(u8"ß"),
                                          "ss", "S", " ",         "1",    "-"};
    std::mt19937 random(20261211);
    for (int round = 0; round < 100; ++round) {
        const int records = 1 + static_cast<int>(random() % 80);
        std::vector<std::string> texts;
        TSortKeys keys(records, {TKind::Text});
        for (int record = 0; record < records; ++record) {
            std::string text;
            for (int length = static_cast<int>(random() % 4); length > 0; --length) {
                text += pieces[random() % pieces.size()];
            }
            keys.AppendText(0, text);
            texts.push_back(text);
        }
        // The rows show the records in an order of their own, as after an earlier sort.
        std::vector<int> recordOfRow(records);
        std::iota(recordOfRow.begin(), recordOfRow.end(), 0);
        std::shuffle(recordOfRow.begin(), recordOfRow.end(), random);
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            QCOMPARE(OrderOf(keys, recordOfRow, {order}),
                     ReferenceOrder(texts, recordOfRow, order));
        }
    }
}

void TestSortKeys::numbersOrderAfterNone() {
    TSortKeys keys(4, {TKind::Number});
    keys.AppendNumber(0, 7);
    keys.AppendNumber(0, std::nullopt);
    keys.AppendNumber(0, 0);
    keys.AppendNumber(0, 7);
    const std::vector<int> rows{0, 1, 2, 3};
    QCOMPARE(OrderOf(keys, rows, {Qt::AscendingOrder}), (std::vector<int>{1, 2, 0, 3}));
    QCOMPARE(OrderOf(keys, rows, {Qt::DescendingOrder}), (std::vector<int>{0, 3, 2, 1}));
}

void TestSortKeys::laterKeysDecideTies() {
    TSortKeys keys(4, {TKind::Text, TKind::Number});
    for (const auto& [text, number] : std::vector<std::pair<const char*, int>>{
             {"Weber", 3}, {"becker", 9}, {"weber", 1}, {"Becker", 9}}) {
        keys.AppendText(0, text);
        keys.AppendNumber(1, number);
    }
    const std::vector<int> rows{0, 1, 2, 3};
    QCOMPARE(OrderOf(keys, rows, {Qt::AscendingOrder, Qt::DescendingOrder}),
             (std::vector<int>{1, 3, 0, 2}));
    QCOMPARE(OrderOf(keys, rows, {Qt::DescendingOrder, Qt::AscendingOrder}),
             (std::vector<int>{2, 0, 1, 3}));
}

// Two number keys over many records, against a plain stable sort: values with many ties, values
// spread over 40 bits (several bytes to sort by), and values so far apart that key and row no
// longer fit one word together. The rows show the records in table order (no recordOfRow) or in
// an order of their own.
void TestSortKeys::numbersOrderAsAStableSortOrdersThem() {
    struct TCase {
        const char* name;
        int records;
        std::uint64_t firstKeyValues;
    };
    const std::vector<TCase> cases{{"many ties", 3000, 40},
                                   {"spread over 40 bits", 3000, std::uint64_t{1} << 40},
                                   {"too far apart for one word", 300, std::uint64_t{1} << 62}};
    std::mt19937_64 random(20261212);
    for (const TCase& test : cases) {
        TSortKeys keys(test.records, {TKind::Number, TKind::Number});
        std::vector<std::pair<std::uint64_t, std::uint64_t>> cells;
        for (int record = 0; record < test.records; ++record) {
            const std::uint64_t first = random() % test.firstKeyValues;
            const std::uint64_t second = random() % 3;
            keys.AppendNumber(0, first);
            keys.AppendNumber(1, second);
            cells.emplace_back(first, second);
        }
        std::vector<int> shuffled(test.records);
        std::iota(shuffled.begin(), shuffled.end(), 0);
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        for (const std::vector<int>& recordOfRow : {std::vector<int>{}, shuffled}) {
            for (const auto& orders : std::vector<std::vector<Qt::SortOrder>>{
                     {Qt::AscendingOrder, Qt::AscendingOrder},
                     {Qt::DescendingOrder, Qt::AscendingOrder},
                     {Qt::AscendingOrder, Qt::DescendingOrder}}) {
                const auto recordOf = [&](int row) {
                    return recordOfRow.empty() ? row : recordOfRow[row];
                };
                const auto before = [&](int left, int right) {
                    const auto& a = cells[recordOf(left)];
                    const auto& b = cells[recordOf(right)];
                    if (a.first != b.first) {
                        return (a.first < b.first) == (orders[0] == Qt::AscendingOrder);
                    }
                    return a.second != b.second &&
                           (a.second < b.second) == (orders[1] == Qt::AscendingOrder);
                };
                std::vector<int> expected(test.records);
                std::iota(expected.begin(), expected.end(), 0);
                std::stable_sort(expected.begin(), expected.end(), before);
                QVERIFY2(OrderOf(keys, recordOfRow, orders, test.records) == expected, test.name);
            }
        }
    }
}

// Enough distinct texts for their keys to be made in two halves on two threads and merged; texts
// that collate equal ("a" and "A", "ß" and "ss") fall into both halves and must share a rank.
void TestSortKeys::manyDistinctTextsOrderAsTheCollationComparesThem() {
    const std::vector<std::string> pieces{"a",  "A", Utf8(u8"ä"), "b", Utf8(u8"ß"),
                                          "ss", " ", "1",         "-", "Z"};
    std::mt19937 random(20261212);
    const int records = 60'000;
    std::vector<std::string> texts;
    TSortKeys keys(records, {TKind::Text});
    for (int record = 0; record < records; ++record) {
        std::string text;
        for (int length = 1 + static_cast<int>(random() % 7); length > 0; --length) {
            text += pieces[random() % pieces.size()];
        }
        keys.AppendText(0, text);
        texts.push_back(text);
    }
    QVERIFY(std::set<std::string>(texts.begin(), texts.end()).size() > 30'000);
    std::vector<int> recordOfRow(records);
    std::iota(recordOfRow.begin(), recordOfRow.end(), 0);
    QCOMPARE(OrderOf(keys, {}, {Qt::AscendingOrder}, records),
             ReferenceOrder(texts, recordOfRow, Qt::AscendingOrder));
}

// Log texts share long beginnings, so their keys agree over many bytes and part late, by a
// letter, an accent alone ("Ö" against "O") or not at all (case, "ß" against "ss"). Among them:
// the empty text, texts nearly as long as a line may be (their keys agree over thousands of
// bytes), a character beyond 16 bits, a zero byte (never alone: the collation ignores it, yet
// the comparison puts the empty text first) and Windows-1252. Enough distinct texts for two
// threads, some used more than once.
void TestSortKeys::textsThatPartLateOrderAsTheCollationComparesThem() {
    const std::vector<std::string> beginnings{"Kalkulation 50612/54 ", "kalkulation 50612/54 ",
                                              "Kalkulation 50612/5", "Auftrag 1/1 ", ""};
    const std::vector<std::string> pieces{
        Utf8(u8"Ö"), "O", Utf8(u8"ö"), "o",    "l", Utf8(u8"ß"), "ss",
        "SS",        " ", "5",         "\xD6", "/", Utf8(u8"😀"), std::string("\0l", 2)};
    std::mt19937 random(20261213);
    const int records = 36'000;
    std::vector<std::string> texts;
    std::vector<std::string> used;
    TSortKeys keys(records, {TKind::Text});
    for (int record = 0; record < records; ++record) {
        std::string text;
        if (!used.empty() && random() % 4 == 0) {
            text = used[random() % used.size()];
        } else {
            text = beginnings[random() % beginnings.size()];
            for (int length = static_cast<int>(random() % 12); length > 0; --length) {
                text += pieces[random() % pieces.size()];
            }
            if (random() % 500 == 0) text += std::string(16'000, 'x');
            used.push_back(text);
        }
        keys.AppendText(0, text);
        texts.push_back(text);
    }
    QVERIFY(std::set<std::string>(texts.begin(), texts.end()).size() > 20'000);
    std::vector<int> recordOfRow(records);
    std::iota(recordOfRow.begin(), recordOfRow.end(), 0);
    std::shuffle(recordOfRow.begin(), recordOfRow.end(), random);
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        QCOMPARE(OrderOf(keys, recordOfRow, {order}), ReferenceOrder(texts, recordOfRow, order));
    }
}

// A column whose first texts are all distinct is no longer searched for repeats: texts that
// come again after that, as they are or in another case or spelling ("ß" for "ss"), still rank
// with the first of them.
void TestSortKeys::repeatsOfAColumnOfDistinctTextsRankEqual() {
    const int distinct = static_cast<int>(TSortKeys::kTextsToJudgeRepeats) + 1000;
    const int records = distinct + 15'000;
    std::mt19937 random(20261214);
    std::vector<std::string> texts;
    for (int record = 0; record < distinct; ++record) {
        texts.push_back((record % 2 == 0 ? "Strasse " : "Kalu ") + std::to_string(record));
    }
    for (int record = distinct; record < records; ++record) {
        std::string text = texts[random() % texts.size()];
        if (random() % 3 == 0 && text.rfind("Strasse", 0) == 0) {
            text = Utf8(u8"STRAßE") + text.substr(7);
        }
        texts.push_back(text);
    }
    TSortKeys keys(records, {TKind::Text});
    for (const std::string& text : texts) keys.AppendText(0, text);
    std::vector<int> recordOfRow(records);
    std::iota(recordOfRow.begin(), recordOfRow.end(), 0);
    QCOMPARE(OrderOf(keys, {}, {Qt::AscendingOrder}, records),
             ReferenceOrder(texts, recordOfRow, Qt::AscendingOrder));

    // The same texts, most of them kept where they are, as the table's one-pass read hands them
    // out, rank as the copied ones do.
    TSortKeys kept(records, {TKind::Text});
    for (std::size_t record = 0; record < texts.size(); ++record) {
        kept.AppendText(0, texts[record], record % 5 != 0);
    }
    QCOMPARE(OrderOf(kept, {}, {Qt::AscendingOrder}, records),
             ReferenceOrder(texts, recordOfRow, Qt::AscendingOrder));
}

// Rows in order already are left where they are: the order buffer is not touched, so a sort
// that moves nothing costs no list of the rows.
void TestSortKeys::rowsInOrderAlreadyLeaveTheOrderAlone() {
    TSortKeys keys(5, {TKind::Number});
    for (const int number : {1, 2, 2, 5, 9}) keys.AppendNumber(0, number);
    std::vector<int> order{7, 7};
    QVERIFY(!keys.SortedOrder({}, {Qt::AscendingOrder}, order));
    QCOMPARE(order, (std::vector<int>{7, 7}));
    QVERIFY(keys.SortedOrder({}, {Qt::DescendingOrder}, order));
    QCOMPARE(order, (std::vector<int>{4, 3, 1, 2, 0}));
    const std::vector<int> reversed{4, 3, 2, 1, 0};
    QVERIFY(!keys.SortedOrder(reversed, {Qt::DescendingOrder}, order));
    QCOMPARE(order, (std::vector<int>{4, 3, 1, 2, 0}));
}

// A column of a few names keeps a byte per record, one of dates four (their seconds lie close
// together, far from 0); numbers that come later far below or above the first ones widen the
// cells, and the rows order as a plain stable sort orders them, with none first.
void TestSortKeys::cellsTakeTheBytesTheirValuesNeed() {
    const int records = 5000;
    std::mt19937_64 random(20261215);
    TSortKeys names(records, {TKind::Text});
    for (int record = 0; record < records; ++record) {
        names.AppendText(0, "Benutzer " + std::to_string(random() % 12));
    }
    QCOMPARE(names.CellBytes(), static_cast<std::size_t>(records));

    const std::uint64_t firstSecond = 63'300'000'000;
    const auto orderOf = [&](const std::vector<std::optional<std::uint64_t>>& numbers,
                             std::size_t cellBytes) {
        TSortKeys dates(records, {TKind::Number});
        for (const auto& number : numbers) dates.AppendNumber(0, number);
        QCOMPARE(dates.CellBytes(), cellBytes);
        const auto key = [](const std::optional<std::uint64_t>& number) {
            return number ? *number + 1 : 0;
        };
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            std::vector<int> expected(records);
            std::iota(expected.begin(), expected.end(), 0);
            std::stable_sort(expected.begin(), expected.end(), [&](int left, int right) {
                return order == Qt::AscendingOrder ? key(numbers[left]) < key(numbers[right])
                                                   : key(numbers[left]) > key(numbers[right]);
            });
            QCOMPARE(OrderOf(dates, {}, {order}, records), expected);
        }
    };
    std::vector<std::optional<std::uint64_t>> numbers;
    for (int record = 0; record < records; ++record) {
        if (random() % 50 == 0) {
            numbers.push_back(std::nullopt);
        } else {
            numbers.push_back(firstSecond + random() % 40'000'000);
        }
    }
    orderOf(numbers, 4 * static_cast<std::size_t>(records));
    // Beyond what four bytes hold together with the others, before and after them.
    numbers[records / 2] = firstSecond - (std::uint64_t{1} << 33);
    orderOf(numbers, 8 * static_cast<std::size_t>(records));
    numbers[records / 2] = firstSecond + (std::uint64_t{1} << 33);
    orderOf(numbers, 8 * static_cast<std::size_t>(records));
    // Below what the four bytes held, yet close enough to the others for four bytes.
    numbers[records / 2] = firstSecond - 3'000'000'000;
    orderOf(numbers, 4 * static_cast<std::size_t>(records));
}
QTEST_APPLESS_MAIN(TestSortKeys)
#include "tst_SortKeys.moc"
