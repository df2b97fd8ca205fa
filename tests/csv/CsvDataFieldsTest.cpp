// Field values: column texts read as typed values and typed values written as column texts,
// through the framework's fields; calculated fields; the field events.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "CsvDataTestSupport.h"
#include "csv/CsvErrors.h"
#include "db/NumericFields.h"

namespace tavisto {
namespace {

using csvtest::ConfigureLogTable;
using csvtest::TempFolder;
using csvtest::TestTable;

// One column of every type and kind.
constexpr const char* kAllTypes = "S:$20;W:~20;I:%;B:!;F:&;DT:@;H:#;Z:-;D:/;T:*";
// The column names of kAllTypes in the same order; OpenRows writes the header and every row in
// this order, so the two lists must agree.
constexpr const char* kColumns[] = {"S", "W", "I", "B", "F", "DT", "H", "Z", "D", "T"};

// Whole days from the date plus the fraction of the time, with zero milliseconds.
TDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return EncodeDate(year, month, day) + EncodeTime(hour, minute, second, 0);
}

class AllTypesTable : public testing::Test {
protected:
    using RowTexts = std::map<std::string, std::string>;

    // Opens a table of one row whose columns hold the given texts (others empty).
    void OpenRow(const RowTexts& texts, char decimalSeparator = '.') {
        OpenRows({texts}, decimalSeparator);
    }

    // Builds the header and one CRLF line per map, empty where a column has no text: {{"I", "5"}}
    // gives ";;5;;;;;;;". The decimal separator and a time zone correction of 3600 seconds are set
    // before Open.
    void OpenRows(const std::vector<RowTexts>& rows, char decimalSeparator = '.') {
        std::string lines;
        for (const char* column : kColumns) {
            lines += lines.empty() ? column : std::string(";") + column;
        }
        lines += "\r\n";
        for (const RowTexts& texts : rows) {
            for (const char* column : kColumns) {
                // Compares pointers, which works because the loop walks the array's own elements:
                // only the first column gets no leading separator.
                if (column != kColumns[0]) lines += ';';
                const auto found = texts.find(column);
                if (found != texts.end()) lines += found->second;
            }
            lines += "\r\n";
        }
        table_.SetCsvFieldDef(kAllTypes);
        table_.SetSeparator(';');
        table_.SetDecimalSeparatorChar(decimalSeparator);
        // This correction is why the Z column reads one hour later than the H column for the same
        // text (18:09:20 against 17:09:20).
        table_.SetTimeZoneCorrection(3600);
        table_.SetFileName(folder_.Write("all.csv", lines));
        table_.Open();
    }

    // The raw text of a column of the stored row.
    std::string StoredText(const char* column) {
        // FieldNo counts from 1 while ColumnText takes a 0-based column; the row is always row 0.
        return std::string(table_.Rows().ColumnText(0, table_.FieldByName(column).FieldNo() - 1));
    }

    TempFolder folder_;
    TestTable table_;
};

struct ReadCase {
    const char* name;
    const char* column;
    const char* text;
    // Leaving decimalSeparator out keeps '.', as in most cases below.
    Variant expected;  // Null: the field reads as null
    char decimalSeparator = '.';
};

class ReadValueTest : public AllTypesTable, public testing::WithParamInterface<ReadCase> {};

TEST_P(ReadValueTest, ColumnTextReadsAsValue) {
    const ReadCase& c = GetParam();
    OpenRow({{c.column, c.text}}, c.decimalSeparator);
    const TField& field = table_.FieldByName(c.column);
    const Variant value = field.Value();
    // A null expectation is checked through both Value and IsNull; date-time values are compared
    // within 1e-9 days because they are doubles built from date and time parts.
    if (c.expected.IsNull()) {
        EXPECT_TRUE(value.IsNull()) << value.AsString();
        EXPECT_TRUE(field.IsNull());
    } else if (c.expected.Type() == TVarType::DateTime) {
        ASSERT_EQ(value.Type(), TVarType::DateTime);
        EXPECT_NEAR(value.AsDateTime(), c.expected.AsDateTime(), 1e-9) << value.AsString();
    } else {
        EXPECT_EQ(value, c.expected) << value.AsString();
    }
}

// Wraps the value as a DateTime variant so that Type() checks in the test see a date-time.
Variant Date(TDateTime value) {
    return Variant::FromDateTime(value);
}

// By these cases a date-time needs zero-padded yyyy-mm-dd, allows other separators, no seconds or
// one trailing character, and refuses dd.mm.yyyy, "T", years before 1900, days that do not exist,
// zone names and quotes; a comma with '.' as decimal separator is dropped ("3,25" reads 325); H
// reads all ones or a non-number as 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadValueTest,
    testing::Values(
        ReadCase{"DateTime", "DT", "2011-01-05 13:45:10", Date(At(2011, 1, 5, 13, 45, 10))},
        ReadCase{"DateTimeOtherSeparators", "DT", "2011/01/05 13-45-10",
                 Date(At(2011, 1, 5, 13, 45, 10))},
        ReadCase{"DateTimeDateOnly", "DT", "2011-01-05", Date(At(2011, 1, 5))},
        ReadCase{"DateTimeWithoutSeconds", "DT", "2011-01-05 13:45", Date(At(2011, 1, 5, 13, 45))},
        ReadCase{"DateTimeOneTrailingCharacter", "DT", "2011-01-05 13:45:10Z",
                 Date(At(2011, 1, 5, 13, 45, 10))},
        ReadCase{"DateTimeGermanLayout", "DT", "05.01.2011 13:45", Variant::Null()},
        ReadCase{"DateTimeWithoutLeadingZeros", "DT", "2011-1-5", Variant::Null()},
        ReadCase{"DateTimeIso", "DT", "2011-01-05T13:45:10", Variant::Null()},
        ReadCase{"DateTimeBefore1900", "DT", "1899-12-31 10:00:00", Variant::Null()},
        ReadCase{"DateTimeNoSuchDay", "DT", "2011-02-30 10:00:00", Variant::Null()},
        ReadCase{"DateTimeZoneName", "DT", "2011-01-05 13:45:10 UTC", Variant::Null()},
        ReadCase{"DateTimeEmpty", "DT", "", Variant::Null()},
        ReadCase{"DateTimeQuoted", "DT", "\"2011-01-05 13:45:10\"", Variant::Null()},
        ReadCase{"TextQuoted", "S", "\"a;b\"", Variant("a;b")},
        ReadCase{"TextDoubledQuote", "S", "\"say \"\"hi\"\"\"", Variant("say \"hi\"")},
        ReadCase{"TextBlanksAround", "S", "  abc\t", Variant("abc")},
        ReadCase{"TextCutToSize", "S", "abcdefghijklmnopqrstuvwxyz",
                 Variant("abcdefghijklmnopqrst")},
        ReadCase{"TextEmpty", "S", "", Variant("")}, ReadCase{"Integer", "I", "42", Variant(42)},
        ReadCase{"IntegerNegative", "I", "-7", Variant(-7)},
        ReadCase{"IntegerHex", "I", "$1F", Variant(31)},
        ReadCase{"IntegerFraction", "I", "4.0", Variant::Null()},
        ReadCase{"IntegerLetter", "I", "x", Variant::Null()},
        ReadCase{"BooleanOne", "B", "1", Variant(true)},
        ReadCase{"BooleanMinusOne", "B", "-1", Variant(true)},
        ReadCase{"BooleanZero", "B", "0", Variant(false)},
        ReadCase{"BooleanWord", "B", "yes", Variant(false)},
        ReadCase{"Float", "F", "3.25", Variant(3.25)},
        ReadCase{"FloatThousands", "F", "1,234.5", Variant(1234.5)},
        ReadCase{"FloatCommaWithFullStopSeparator", "F", "3,25", Variant(325.0)},
        ReadCase{"FloatMinus", "F", "-", Variant(0.0)},
        ReadCase{"FloatTrailingSeparator", "F", "5.", Variant(5.0)},
        ReadCase{"FloatLetters", "F", "abc", Variant::Null()},
        ReadCase{"FloatComma", "F", "3,25", Variant(3.25), ','},
        ReadCase{"FloatFullStopWithCommaSeparator", "F", "3.25", Variant(3.25), ','},
        ReadCase{"FloatQuoted", "F", "\"3,25\"", Variant(3.25), ','},
        ReadCase{"HexTimeStamp", "H", "4D24A5C0", Date(At(2011, 1, 5, 17, 9, 20))},
        ReadCase{"HexTimeStampAllOnes", "H", "FFFFFFFF", Date(0)},
        ReadCase{"HexTimeStampNoNumber", "H", "zz", Date(0)},
        ReadCase{"ZonedTimeStamp", "Z", "4D24A5C0", Date(At(2011, 1, 5, 18, 9, 20))},
        ReadCase{"Date", "D", "2011-01-05", Date(At(2011, 1, 5))},
        ReadCase{"DateShortDay", "D", "2011-01-5", Date(At(2011, 1, 5))},
        ReadCase{"DateNoDate", "D", "x", Variant::Null()},
        ReadCase{"Time", "T", "13:45:10", Date(EncodeTime(13, 45, 10, 0))},
        ReadCase{"TimeWithoutSeconds", "T", "13:45", Date(EncodeTime(13, 45, 0, 0))},
        ReadCase{"TimeMidnight", "T", "00:00:00", Date(0)},
        ReadCase{"TimeNoTime", "T", "25:00", Variant::Null()},
        ReadCase{"Utf8Quoted", "W",
                 "\"Gr\xC3\xBC\xC3\x9F"
                 "e\"",
                 Variant("Gr\xC3\xBC\xC3\x9F"
                         "e")},
        ReadCase{"Utf8Unquoted", "W",
                 "Gr\xC3\xBC\xC3\x9F"
                 "e",
                 Variant("Gr\xC3\xBC\xC3\x9F"
                         "e")}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty text column is null by IsNull, yet Value is an empty string, not null, and AsString
// gives "".
TEST_F(AllTypesTable, EmptyTextFieldIsNullOnlyWithoutABuffer) {
    OpenRow({});
    const TField& field = table_.FieldByName("S");
    EXPECT_TRUE(field.IsNull());
    EXPECT_FALSE(field.Value().IsNull());
    EXPECT_EQ(field.AsString(), "");
}

struct WriteCase {
    const char* name;
    const char* column;
    Variant value;
    const char* stored;
    bool alwaysEnquoteStrings = false;
};

class WriteValueTest : public AllTypesTable, public testing::WithParamInterface<WriteCase> {};

// Column S starts as "old" so there is a row to edit; every non-null value must read back within
// 1e-9 through AsFloat.
TEST_P(WriteValueTest, ValueIsStoredAsColumnText) {
    const WriteCase& c = GetParam();
    OpenRow({{"S", "old"}});
    table_.SetAlwaysEnquoteStrings(c.alwaysEnquoteStrings);
    table_.Edit();
    table_.FieldByName(c.column).SetValue(c.value);
    table_.Post();
    EXPECT_EQ(StoredText(c.column), c.stored);
    EXPECT_TRUE(table_.Changed());
    if (!c.value.IsNull()) {
        EXPECT_NEAR(table_.FieldByName(c.column).Value().AsFloat(), c.value.AsFloat(), 1e-9)
            << "reads back";
    }
}

// Date-times are written as "yyyy-mm-dd hh:mm:ss", booleans as 1 and 0, a null as an empty column;
// H and Z store the same text for times an hour apart.
INSTANTIATE_TEST_SUITE_P(
    Values, WriteValueTest,
    testing::Values(WriteCase{"DateTime", "DT", Date(At(2011, 1, 5, 13, 45, 10)),
                              "2011-01-05 13:45:10"},
                    WriteCase{"HexTimeStamp", "H", Date(At(2011, 1, 5, 17, 9, 20)), "4D24A5C0"},
                    WriteCase{"ZonedTimeStamp", "Z", Date(At(2011, 1, 5, 18, 9, 20)), "4D24A5C0"},
                    WriteCase{"Date", "D", Date(At(2011, 1, 5)), "2011-01-05"},
                    WriteCase{"Time", "T", Date(EncodeTime(13, 45, 10, 0)), "13:45:10"},
                    WriteCase{"Integer", "I", Variant(-7), "-7"},
                    WriteCase{"BooleanTrue", "B", Variant(true), "1"},
                    WriteCase{"BooleanFalse", "B", Variant(false), "0"},
                    WriteCase{"Float", "F", Variant(3.25), "3.25"},
                    WriteCase{"Null", "I", Variant::Null(), ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct TextWriteCase {
    const char* name;
    const char* column;
    const char* value;
    const char* stored;
    bool alwaysEnquoteStrings = false;
};

class TextWriteTest : public AllTypesTable, public testing::WithParamInterface<TextWriteCase> {};

// Texts are quoted only with a separator, a quote (then doubled) or a line break, or with
// AlwaysEnquoteStrings; the W case is quoted with the option off. Every text must read back
// unchanged.
TEST_P(TextWriteTest, TextIsQuotedWhenItMustBe) {
    const TextWriteCase& c = GetParam();
    OpenRow({});
    table_.SetAlwaysEnquoteStrings(c.alwaysEnquoteStrings);
    table_.Edit();
    table_.FieldByName(c.column).SetAsString(c.value);
    table_.Post();
    EXPECT_EQ(StoredText(c.column), c.stored);
    EXPECT_EQ(table_.FieldByName(c.column).AsString(), c.value) << "reads back";
}

INSTANTIATE_TEST_SUITE_P(Texts, TextWriteTest,
                         testing::Values(TextWriteCase{"Plain", "S", "ab", "ab"},
                                         TextWriteCase{"AlwaysQuoted", "S", "ab", "\"ab\"", true},
                                         TextWriteCase{"Separator", "S", "a;b", "\"a;b\""},
                                         TextWriteCase{"Quote", "S", "say \"hi\"",
                                                       "\"say \"\"hi\"\"\""},
                                         TextWriteCase{"LineBreak", "S", "a\r\nb", "\"a\r\nb\""},
                                         TextWriteCase{"Utf8", "W",
                                                       "Gr\xC3\xBC\xC3\x9F"
                                                       "e",
                                                       "\"Gr\xC3\xBC\xC3\x9F"
                                                       "e\""}),
                         [](const auto& info) { return std::string(info.param.name); });

// This table sets no separator and its file separates by commas: with ',' as decimal separator
// 3.25 is stored quoted; AlwaysEnquoteFloats quotes 1.5 even with '.'.
TEST_F(AllTypesTable, FloatIsQuotedWhenSeparatorAndDecimalSeparatorAgree) {
    TempFolder folder;
    TestTable table;
    table.SetCsvFieldDef("N:$5,F:&");
    table.SetDecimalSeparatorChar(',');
    table.SetFileName(folder.Write("f.csv", "N,F\r\nx,1\r\n"));
    table.Open();
    table.Edit();
    table.FieldByName("F").SetAsFloat(3.25);
    table.Post();
    EXPECT_EQ(table.Rows().ColumnText(0, 1), "\"3,25\"");
    EXPECT_DOUBLE_EQ(table.FieldByName("F").AsFloat(), 3.25);
    table.SetAlwaysEnquoteFloats(true);
    table.SetDecimalSeparatorChar('.');
    table.Edit();
    table.FieldByName("F").SetAsFloat(1.5);
    table.Post();
    EXPECT_EQ(table.Rows().ColumnText(0, 1), "\"1.5\"");
}

// The text repeated the given number of times, empty for zero or fewer.
std::string Repeated(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

// KALU is read through a field of 80 characters: of a UTF-8 log the first 80 characters, cut
// between two, as the grid and the sort read them; of a Windows-1252 log the first 80 bytes.
TEST(CsvDataFields, LogFieldOfSmallerSizeCutsTheTextBetweenCharacters) {
    // Four cuts: 100 plain bytes keep 80; 79 plus a two-byte sequence keep that sequence whole;
    // 100 quoted two-byte sequences keep 80 after unquoting; 79 plus one high byte keep 80 bytes.
    const std::string ae = "\xC3\xA4";
    const std::vector<std::pair<std::string, std::string>> cuts = {
        {std::string(100, 'k'), std::string(80, 'k')},
        {std::string(79, 'k') + ae + "xyz", std::string(79, 'k') + ae},
        {"\"" + Repeated(ae, 100) + "\"", Repeated(ae, 80)},
        {std::string(79, 'k') + "\xE4xyz", std::string(79, 'k') + "\xE4"},
    };
    for (const auto& [column, kept] : cuts) {
        TempFolder folder;
        TestTable table;
        csvtest::ConfigureLogTable(table, folder.Write("log.csv", std::string(csvtest::kLogHeader) +
                                                                      "\r\n" + column + ";;;\r\n"));
        table.Open();
        EXPECT_EQ(table.FieldByName("KALU").AsString(), kept) << column;
        std::string sortKey;
        // The one-pass read must cut each text the same way as the field does.
        table.ReadFieldOfEveryRecord(
            table.FieldByName("KALU"),
            [&](const char*, const void* value) { sortKey = static_cast<const char*>(value); });
        EXPECT_EQ(sortKey, kept) << "the one-pass read cuts alike";
    }
}

// The fields added here replace the types from the definition; reading them raises with the file
// name and the field type's number in parentheses.
TEST(CsvDataFields, FieldTypesOutsideTheTableAreRefusedWithTheirNumber) {
    TempFolder folder;
    TestTable table;
    table.SetCsvFieldDef("I:%,F:&");
    table.SetFileName(folder.Write("t.csv", "I,F\r\n1,2\r\n"));
    table.Fields().Add<TSmallintField>("I");
    table.Fields().Add<TCurrencyField>("F");
    table.Open();
    const std::string prefix = table.FileName() + ": SetFieldData Error - Field type not handled";
    try {
        (void)table.FieldByName("I").Value();
        FAIL();
    } catch (const ECsvDataSetError& error) {
        EXPECT_EQ(error.Message(), prefix + " (2)");
    }
    try {
        (void)table.FieldByName("F").Value();
        FAIL();
    } catch (const ECsvDataSetError& error) {
        EXPECT_EQ(error.Message(), prefix + " (7)");
    }
}

// Before OnCalcFields the calculated slot is cleared, so it reads null while the handler assigns
// nothing; after Resync the handler's value shows, and Changed stays false.
TEST_F(AllTypesTable, CalculatedFieldKeepsItsValueInTheCalculatedArea) {
    table_.Fields().Add<TStringField>("S").SetSize(20);
    table_.Fields().Add<TStringField>("SHOUT", fkCalculated).SetSize(30);
    bool assign = false;
    table_.OnCalcFields = [&](TDataSet& dataSet) {
        if (assign) {
            dataSet.FieldByName("SHOUT").SetAsString(dataSet.FieldByName("S").AsString() + "!");
        }
    };
    OpenRow({{"S", "hey"}});
    EXPECT_TRUE(table_.FieldByName("SHOUT").IsNull()) << "a cleared slot reads as null";
    assign = true;
    table_.Resync();
    EXPECT_EQ(table_.FieldByName("SHOUT").AsString(), "hey!");
    EXPECT_FALSE(table_.Changed()) << "calculated values never reach the rows";
}

// Tag and data are attached to row 0 before Open; the handler receives the column text unquoted,
// and its replacement goes only into the record, not the stored row.
TEST_F(AllTypesTable, GetFieldDataHandlerReplacesTheColumnTextWithoutChangingTheTable) {
    std::vector<std::string> seen;
    table_.OnGetFieldData = [&](TCustomCsvDataSet&, int tag, void* data, const std::string& name,
                                std::string& value) {
        seen.push_back(name + "=" + value + "/" + std::to_string(tag) +
                       (data != nullptr ? "+data" : ""));
        if (name == "S") value = "swapped";
    };
    int userData = 0;
    table_.Rows().SetUserTagOf(0, 7);
    table_.Rows().SetUserDataOf(0, &userData);
    OpenRow({{"S", "\"orig\""}, {"I", "5"}});
    EXPECT_EQ(table_.FieldByName("S").AsString(), "swapped");
    EXPECT_EQ(StoredText("S"), "\"orig\"") << "the stored row keeps its text";
    table_.OnGetFieldData = nullptr;
    // The record buffer keeps the replaced text until it is fetched again, so removing the handler
    // does not bring "orig" back.
    EXPECT_EQ(table_.FieldByName("S").AsString(), "swapped") << "the record's text was replaced";
    EXPECT_EQ(table_.FieldByName("I").AsInteger(), 5);
    EXPECT_FALSE(table_.Changed());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "S=orig/7+data") << "text fields come dequoted, with tag and data";
}

// The handler receives the text as it will be stored, already quoted because it holds the
// separator.
TEST_F(AllTypesTable, SetFieldDataHandlerSeesTheStoredText) {
    std::string stored;
    table_.OnSetFieldData = [&](TCustomCsvDataSet&, int, void*, const std::string& name,
                                const std::string& value) { stored = name + "=" + value; };
    OpenRow({});
    table_.Edit();
    table_.FieldByName("S").SetAsString("a;b");
    EXPECT_EQ(stored, "S=\"a;b\"");
}

// An appended blank record has RowIndex -1, and for such a record the handler is not called.
TEST_F(AllTypesTable, HandlerIsNotCalledForARecordBeingInserted) {
    int calls = 0;
    table_.OnSetFieldData = [&](TCustomCsvDataSet&, int, void*, const std::string&,
                                const std::string&) { ++calls; };
    OpenRow({});
    table_.Append();
    table_.FieldByName("S").SetAsString("new");
    EXPECT_EQ(calls, 0) << "a blank record has RowIndex -1";
    table_.Cancel();
}

// The bytes of a value in buffer form that mean something: a text up to its NUL.
std::string MeaningfulBytes(const TField& field, const void* value) {
    if (value == nullptr) return "(null)";
    const auto* bytes = static_cast<const char*>(value);
    if (field.DataType() == ftString) return bytes;
    if (field.DataType() == ftWideString) {
        std::size_t length = 0;
        while (bytes[length] != 0 || bytes[length + 1] != 0) length += 2;
        return std::string(bytes, length);
    }
    return std::string(bytes, static_cast<std::size_t>(field.DataSize()));
}

using ColumnRead = std::vector<std::pair<TBookmark, std::string>>;

// The buffer has two bytes beyond DataSize so that a wide string's terminator fits; the walk
// leaves the cursor at Eof.
ColumnRead ReadThroughTheCursor(TDataSet& table, const TField& field) {
    ColumnRead read;
    std::vector<char> value(static_cast<std::size_t>(field.DataSize()) + 2);
    for (table.First(); !table.Eof(); table.Next()) {
        const bool present = field.GetData(value.data());
        read.emplace_back(table.GetBookmark(),
                          MeaningfulBytes(field, present ? value.data() : nullptr));
    }
    return read;
}

// Returns nullopt when the table refuses the one-pass read, and checks that the callback was then
// never called.
std::optional<ColumnRead> ReadInOnePass(TDataSet& table, const TField& field) {
    ColumnRead read;
    const bool done =
        table.ReadFieldOfEveryRecord(field, [&](const char* bookmark, const void* value) {
            // The callback's bookmark is a raw pointer, so BookmarkSize bytes are copied to keep
            // it beyond the call.
            read.emplace_back(TBookmark(bookmark, static_cast<std::size_t>(table.BookmarkSize())),
                              MeaningfulBytes(field, value));
        });
    if (!done) {
        EXPECT_TRUE(read.empty()) << "a refused read calls nothing";
        return std::nullopt;
    }
    return read;
}

TEST_F(AllTypesTable, EveryRecordReadsInOnePassAsTheCursorReadsIt) {
    // Four rows: one with every column readable, one empty, one with texts no type accepts, and
    // one mixed, so bulk and cursor reads are compared on values, nulls and failures alike.
    OpenRows({
        {{"S", "\"a;b\""},
         {"W", "\"Grüße\""},
         {"I", "12"},
         {"B", "T"},
         {"F", "1.5"},
         {"DT", "2006-03-04 05:06:07"},
         {"H", "44100000"},
         {"Z", "44100000"},
         {"D", "2006-03-04"},
         {"T", "05:06:07"}},
        {},
        {{"S", "plain"},
         {"W", "unquoted"},
         {"I", "x"},
         {"B", "F"},
         {"F", "EUR 3"},
         {"DT", "not a date"},
         {"H", "zz"},
         {"D", "2006-13-40"},
         {"T", "25:99"}},
        {{"S", "\"\""}, {"I", "-7"}, {"F", "\"2.25\""}, {"DT", "1999-12-31 23:59:59"}},
    });
    // The cursor is put on row 2 to check that the pass does not move it; the cursor read ends at
    // Eof, so it is put back before the next column.
    table_.MoveBy(2);
    for (const char* column : kColumns) {
        SCOPED_TRACE(column);
        const TField& field = table_.FieldByName(column);
        const std::optional<ColumnRead> bulk = ReadInOnePass(table_, field);
        ASSERT_TRUE(bulk.has_value());
        EXPECT_EQ(table_.RecNo(), 2) << "the cursor stays";
        EXPECT_EQ(*bulk, ReadThroughTheCursor(table_, field));
        table_.First();
        table_.MoveBy(2);
    }

    // All fields in the same pass, in an order of their own and one of them twice.
    std::vector<const TField*> fields;
    // Inserting at the front reverses the column order, and the first field is then added a second
    // time at the end.
    for (const char* column : kColumns) fields.insert(fields.begin(), &table_.FieldByName(column));
    fields.push_back(fields.front());
    std::vector<ColumnRead> together(fields.size());
    ASSERT_TRUE(table_.ReadFieldsOfEveryRecord(
        fields, [&](const char* bookmark, std::span<const void* const> values) {
            // The values span holds one entry per requested field, in the order the fields were
            // passed.
            ASSERT_EQ(values.size(), fields.size());
            for (std::size_t i = 0; i < fields.size(); ++i) {
                together[i].emplace_back(
                    TBookmark(bookmark, static_cast<std::size_t>(table_.BookmarkSize())),
                    MeaningfulBytes(*fields[i], values[i]));
            }
        }));
    EXPECT_EQ(table_.RecNo(), 2) << "the cursor stays";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(fields[i]->FieldName());
        EXPECT_EQ(together[i], ReadThroughTheCursor(table_, *fields[i]));
    }
}

// Refused: a calculated field, any set holding one (with no visit at all), another table's field,
// a table in edit, a table with OnGetFieldData set and a closed table; removing the handler allows
// the read again.
TEST_F(AllTypesTable, OnePassReadIsRefusedWhereOnlyTheCursorReadsRight) {
    table_.Fields().Add<TStringField>("S").SetSize(20);
    table_.Fields().Add<TStringField>("SHOUT", fkCalculated).SetSize(30);
    OpenRows({{{"S", "a"}}, {{"S", "b"}}});
    EXPECT_FALSE(ReadInOnePass(table_, table_.FieldByName("SHOUT"))) << "calculated";
    const TField* const withCalculated[] = {&table_.FieldByName("S"), &table_.FieldByName("SHOUT")};
    int visits = 0;
    EXPECT_FALSE(table_.ReadFieldsOfEveryRecord(
        withCalculated, [&visits](const char*, std::span<const void* const>) { ++visits; }))
        << "one field that cannot be read so refuses them all";
    EXPECT_EQ(visits, 0);

    TestTable other;
    ConfigureLogTable(other,
                      folder_.Write("log.csv", "KALU;DATUM;ANWENDUNG;BENUTZER\r\nk;;a;b\r\n"));
    other.Open();
    EXPECT_FALSE(ReadInOnePass(table_, other.FieldByName("KALU"))) << "another table's field";

    table_.Edit();
    table_.FieldByName("S").SetAsString("edited");
    EXPECT_FALSE(ReadInOnePass(table_, table_.FieldByName("S"))) << "editing";
    table_.Cancel();

    table_.OnGetFieldData = [](TCustomCsvDataSet&, int, void*, const std::string&,
                               std::string& value) { value += "!"; };
    EXPECT_FALSE(ReadInOnePass(table_, table_.FieldByName("S"))) << "the event changes texts";
    table_.OnGetFieldData = nullptr;
    EXPECT_TRUE(ReadInOnePass(table_, table_.FieldByName("S")));

    const TField& field = table_.FieldByName("S");
    table_.Close();
    EXPECT_FALSE(ReadInOnePass(table_, field)) << "closed";
}

// Texts read in one pass are the values the cursor reads; those that needed no unquoting are
// handed out where the rows keep them, and still read the same after the pass.
TEST_F(AllTypesTable, TextsReadInOnePassAreKeptWhereTheRowsKeepThem) {
    // Seven rows of S: quoted with a separator, plain, blanks around, over 20 characters, empty,
    // quoted empty and with doubled quotes.
    OpenRows({{{"S", "\"a;b\""}},
              {{"S", "plain"}},
              {{"S", "  abc\t"}},
              {{"S", "abcdefghijklmnopqrstuvwxyz"}},
              {},
              {{"S", "\"\""}},
              {{"S", "\"say \"\"hi\"\"\""}}});
    const TField& field = table_.FieldByName("S");
    std::vector<std::pair<std::string_view, bool>> texts;
    ASSERT_TRUE(
        table_.ReadTextOfEveryRecord(field, [&](const char*, std::string_view text, bool kept) {
            // Only kept texts are stored past the callback; for the others an empty view stands
            // in.
            texts.emplace_back(kept ? text : std::string_view(), kept);
        }));
    // Kept means the text needed no unquoting: trimmed and cut texts and the empty column are
    // kept, while all three quoted texts are not.
    const std::vector<std::pair<std::string_view, bool>> expected = {
        {"", false}, {"plain", true}, {"abc", true}, {"abcdefghijklmnopqrst", true},
        {"", true},  {"", false},     {"", false}};
    EXPECT_EQ(texts, expected);

    std::vector<std::string> values;
    ASSERT_TRUE(table_.ReadTextOfEveryRecord(
        field, [&](const char*, std::string_view text, bool) { values.emplace_back(text); }));
    std::vector<std::string> cursor;
    for (table_.First(); !table_.Eof(); table_.Next()) cursor.push_back(field.AsString());
    EXPECT_EQ(values, cursor);

    // The integer column is refused as not a text field, and a handler that alters texts refuses
    // the read as well.
    EXPECT_FALSE(table_.ReadTextOfEveryRecord(table_.FieldByName("I"), [](const char*,
                                                                          std::string_view, bool) {
    })) << "not a text field";
    table_.OnGetFieldData = [](TCustomCsvDataSet&, int, void*, const std::string&,
                               std::string& value) { value += "!"; };
    EXPECT_FALSE(table_.ReadTextOfEveryRecord(field, [](const char*, std::string_view, bool) {}))
        << "the event changes texts";
}

}  // namespace
}  // namespace tavisto
