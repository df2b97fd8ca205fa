/*
 * Tests the field classes of an in-memory data set with one column of each type, a first row of
 * sample texts and a second of empty ones. The fixture opens the table, so each test starts on the
 * sample row; Next moves to the empty row, and Edit, setters and Post or Cancel change the stored
 * texts that Stored reads back. The tests cover field classes and buffer sizes, raw buffer values,
 * typed reads, display text and widths, null handling, conversions on write, refusals, and the
 * cutting of text to the field size in characters, as well as the UTF-8 and UTF-16 conversions.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "DbTestSupport.h"
#include "db/DateTimeFields.h"
#include "db/NumericFields.h"
#include "db/StringFields.h"
#include "db/Utf16.h"

namespace tavisto::testing {
namespace {

// S holds 8 characters and W holds 5; the other types ignore the size.
std::vector<Column> EveryType() {
    return {{"S", ftString, 8},    {"W", ftWideString, 5}, {"I", ftInteger, 0},
            {"SM", ftSmallint, 0}, {"B", ftBoolean, 0},    {"F", ftFloat, 0},
            {"D", ftDate, 0},      {"T", ftTime, 0},       {"DT", ftDateTime, 0}};
}

// S is longer than its 8 characters and W longer than its 5, so reads show the cut.
const Row kSample = {"abcdefghijk", "Grüße!",   "42",
                     "-7",          "1",        "3.25",
                     "2011-01-05",  "13:45:10", "2011-01-05 13:45:10"};
// Nine empty texts, one per column, read back as nulls.
const Row kEmpty(9);

class Fields : public ::testing::Test {
protected:
    TMemoryDataSet table{EveryType(), {kSample, kEmpty}};
    void SetUp() override { table.Open(); }
    TField& Field(const char* name) { return table.FieldByName(name); }
    const Row& Stored() { return table.Rows()[0]; }
};

TEST_F(Fields, DefaultFieldsHaveTheClassAndBufferSizeOfTheirType) {
    EXPECT_NE(dynamic_cast<TWideStringField*>(&Field("W")), nullptr);
    EXPECT_NE(dynamic_cast<TSmallintField*>(&Field("SM")), nullptr);
    EXPECT_NE(dynamic_cast<TBooleanField*>(&Field("B")), nullptr);
    EXPECT_NE(dynamic_cast<TFloatField*>(&Field("F")), nullptr);
    EXPECT_NE(dynamic_cast<TDateField*>(&Field("D")), nullptr);
    EXPECT_NE(dynamic_cast<TTimeField*>(&Field("T")), nullptr);
    EXPECT_NE(dynamic_cast<TDateTimeField*>(&Field("DT")), nullptr);
    // A text field of 8 characters holds up to 8 UTF-8 characters of 4 bytes and a NUL.
    const std::vector<int> sizes = {33, 12, 4, 2, 2, 8, 4, 4, 8};
    for (int i = 0; i < table.Fields().Count(); ++i) {
        EXPECT_EQ(table.Fields()[i].DataSize(), sizes[static_cast<std::size_t>(i)]) << i;
    }
}

TEST_F(Fields, ValuesArriveInTheBufferFormsOfTheirTypes) {
    // The date buffer holds this day number, and the time buffer holds milliseconds since
    // midnight: 13:45:10 is 49,510 seconds, so 49,510,000.
    const std::int32_t dayNumber = 40548 + 693594;
    std::int32_t date = 0;
    std::int32_t time = 0;
    double stamp = 0;
    std::int16_t flag = 0;
    ASSERT_TRUE(Field("D").GetData(&date));
    ASSERT_TRUE(Field("T").GetData(&time));
    ASSERT_TRUE(Field("DT").GetData(&stamp));
    ASSERT_TRUE(Field("B").GetData(&flag));
    EXPECT_EQ(date, dayNumber);
    EXPECT_EQ(time, 49'510'000);
    // The stamp combines both as milliseconds: days times 86,400,000 plus the time of day.
    EXPECT_EQ(stamp, dayNumber * 86'400'000.0 + 49'510'000.0);
    EXPECT_NE(flag, 0);
}

TEST_F(Fields, ValuesReadAsTheirTypes) {
    // Reads return the stored texts cut to the field size: 8 of the 11 letters, and "Grüße"
    // without the "!".
    EXPECT_EQ(Field("S").AsString(), "abcdefgh");
    EXPECT_EQ(Field("W").AsString(), "Grüße");
    EXPECT_EQ(static_cast<TWideStringField&>(Field("W")).AsWideString(), u"Grüße");
    EXPECT_EQ(Field("I").AsInteger(), 42);
    EXPECT_EQ(Field("I").AsString(), "42");
    EXPECT_EQ(Field("SM").Value(), Variant(-7));
    EXPECT_TRUE(Field("B").AsBoolean());
    EXPECT_EQ(Field("B").DisplayText(), "True");
    EXPECT_DOUBLE_EQ(Field("F").AsFloat(), 3.25);
    // The float text follows the default format settings, so its decimal separator is not fixed.
    EXPECT_EQ(Field("F").AsString(), FloatToStr(3.25, DefaultFormatSettings()));
    EXPECT_EQ(Field("D").AsDateTime(), EncodeDate(2011, 1, 5));
    EXPECT_EQ(Field("D").AsString(), "2011-01-05");
    EXPECT_EQ(Field("T").AsDateTime(), EncodeTime(13, 45, 10, 0));
    EXPECT_EQ(Field("DT").Value().Type(), TVarType::DateTime);
    EXPECT_EQ(Field("DT").AsDateTime(), EncodeDate(2011, 1, 5) + EncodeTime(13, 45, 10, 0));
    EXPECT_EQ(Field("DT").AsString(),
              FormatDateTime("yyyy-mm-dd hh:nn:ss", Field("DT").AsDateTime()));
}

TEST_F(Fields, DisplayFormatShapesTheDisplayTextOfDateTimes) {
    auto& stamp = static_cast<TDateTimeField&>(Field("DT"));
    stamp.SetDisplayFormat("dd.mm.yyyy hh:nn");
    const char separator = DefaultFormatSettings().TimeSeparator;
    // "nn" gives minutes, and the ":" of the format is printed as the default time separator.
    EXPECT_EQ(stamp.DisplayText(), std::string("05.01.2011 13") + separator + "45");
    table.Next();
    // On the empty row the formatted display is empty too.
    EXPECT_EQ(stamp.DisplayText(), "");
}

TEST_F(Fields, EmptyTextsAreNull) {
    table.Next();
    for (int i = 0; i < table.Fields().Count(); ++i) {
        const TField& field = table.Fields()[i];
        EXPECT_TRUE(field.IsNull()) << field.FieldName();
        EXPECT_EQ(field.AsString(), "") << field.FieldName();
        EXPECT_EQ(field.AsInteger(), 0) << field.FieldName();
        EXPECT_EQ(field.DisplayText(), "") << field.FieldName();
    }
    EXPECT_TRUE(Field("I").Value().IsNull());
    EXPECT_TRUE(Field("DT").Value().IsNull());
    // Unlike the other types, the string field's Value is an empty string rather than null.
    EXPECT_EQ(Field("S").Value(), Variant(""));
}

TEST_F(Fields, WritesStoreTheConvertedValue) {
    table.Edit();
    Field("S").SetAsString("xyz0123456789");
    Field("W").SetAsString("€uro-Zeichen");
    Field("I").SetAsString("12");
    Field("SM").SetValue(Variant("300"));
    Field("B").SetAsBoolean(true);
    Field("F").SetAsFloat(2.5);
    // The date field keeps only the day of the 0.75 day stamp, and the time field only the time of
    // day.
    Field("D").SetAsDateTime(EncodeDate(2012, 2, 29) + 0.75);
    Field("T").SetAsDateTime(EncodeDate(2012, 2, 29) + EncodeTime(6, 30, 0, 0));
    Field("DT").SetValue(Variant("2011-01-05 12:00"));
    table.Post();
    // The writes are cut to 8 and 5 characters, "300" fits the smallint, and "12:00" is stored
    // with its seconds.
    EXPECT_EQ(Stored(), (Row{"xyz01234", "€uro-", "12", "300", "1", "2.5", "2012-02-29", "06:30:00",
                             "2011-01-05 12:00:00"}));
}

TEST_F(Fields, EmptyTextsAndNullClearNonTextFields) {
    table.Edit();
    Field("I").SetAsString("");
    Field("DT").SetValue(Variant::Null());
    Field("S").SetAsString("");
    table.Post();
    EXPECT_EQ(Stored()[2], "");
    EXPECT_EQ(Stored()[8], "");
    EXPECT_EQ(Stored()[0], "");
}

TEST_F(Fields, ValuesThatDoNotConvertAreRefusedWithTheFieldsName) {
    table.Edit();
    try {
        Field("I").SetAsString("abc");
        FAIL() << "abc was taken as an integer";
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.Message().rfind("Invalid value for field 'I': ", 0), 0u);
    }
    // 40000 lies above the smallint range of -32768 to 32767.
    EXPECT_THROW(Field("SM").SetAsInteger(40000), EDatabaseError);
    EXPECT_THROW(Field("D").SetValue(Variant("someday")), EDatabaseError);
    EXPECT_THROW(Field("DT").SetAsFloat(1e9), EDatabaseError);
    // Reading fails as well: "abcdefgh" is no integer.
    EXPECT_THROW(static_cast<void>(Field("S").AsInteger()), EDatabaseError);
    table.Cancel();
    // Cancel drops the edit, so the stored row is the sample again.
    EXPECT_EQ(Stored(), kSample);
}

TEST_F(Fields, WideTextIsNeverCutBetweenTheHalvesOfASurrogatePair) {
    table.Edit();
    // The emoji needs two UTF-16 units but only one of the 5 is left after "abcd", so the whole
    // pair is dropped.
    static_cast<TWideStringField&>(Field("W")).SetAsWideString(u"abcd\U0001F600");
    table.Post();
    EXPECT_EQ(Stored()[1], "abcd");
}

// Copies the char8_t text byte by byte into a std::string.
std::string Utf8(std::u8string_view text) {
    return {text.begin(), text.end()};
}

// Size counts characters where the text is UTF-8, bytes (Windows-1252 characters) elsewhere.
TEST_F(Fields, TextIsCutAfterItsSizeInCharacters) {
    // Each case keeps 8 characters: "€€😀😀€€€€" keeps 8 characters in 26 bytes, the Windows-1252
    // text keeps 8 bytes, and the bytes that are not valid UTF-8 keep G, r, three lone bytes, e,
    // space and a.
    const std::vector<std::pair<std::string, std::string>> cuts = {
        {"abcdefghijk", "abcdefgh"},
        {Utf8(u8"Grüße aus Köln"), Utf8(u8"Grüße au")},
        {Utf8(u8"€€😀😀€€€€!"), Utf8(u8"€€😀😀€€€€")},
        {"Gr\xFC\xDF"
         "e aus K\xF6ln",
         "Gr\xFC\xDF"
         "e au"},
        // Not UTF-8 after all: cut as bytes.
        {"Gr\xC3\xBC\xC3"
         "e aus K\xC3\xB6ln",
         "Gr\xC3\xBC\xC3"
         "e a"},
    };
    for (const auto& [text, kept] : cuts) {
        EXPECT_EQ(TextOfFieldSize(text, 8), kept) << text;
        table.Edit();
        Field("S").SetAsString(text);
        EXPECT_EQ(Field("S").AsString(), kept) << text;
        table.Post();
        EXPECT_EQ(Stored()[0], kept) << text;
    }
    // Size 0 keeps nothing.
    EXPECT_EQ(TextOfFieldSize("abc", 0), "");
}

TEST_F(Fields, PresentationDefaults) {
    // Text fields are as wide as their size; I's 11 fits -2147483648, SM's 6 fits -32768, B's 5
    // fits "False", and D's 10 and DT's 19 fit their yyyy-mm-dd texts.
    const std::vector<int> widths = {8, 5, 11, 6, 5, 10, 10, 8, 19};
    for (int i = 0; i < table.Fields().Count(); ++i) {
        EXPECT_EQ(table.Fields()[i].DisplayWidth(), widths[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_EQ(Field("DT").DisplayLabel(), "DT");
    Field("DT").SetDisplayLabel("Datum");
    Field("DT").SetDisplayWidth(26);
    EXPECT_EQ(Field("DT").DisplayLabel(), "Datum");
    EXPECT_EQ(Field("DT").DisplayWidth(), 26);
    // Width 0 goes back to the type's default of 19.
    Field("DT").SetDisplayWidth(0);
    EXPECT_EQ(Field("DT").DisplayWidth(), 19);
}

TEST(Utf16, ConvertsAndReplacesMalformedInput) {
    EXPECT_EQ(Utf8ToUtf16("Grüße \xF0\x9F\x98\x80"), u"Grüße \U0001F600");
    EXPECT_EQ(Utf16ToUtf8(u"Grüße \U0001F600"), "Grüße \xF0\x9F\x98\x80");
    // A lone Windows-1252 byte becomes one U+FFFD.
    EXPECT_EQ(Utf8ToUtf16("a\xFC"
                          "b"),
              u"a\uFFFDb");
    // An overlong form gives a U+FFFD for each of its bytes, as does the encoded surrogate and the
    // sequence that ends early.
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), u"\uFFFD\uFFFD");
    // A lone high surrogate becomes the UTF-8 form of U+FFFD.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_TRUE(IsValidUtf8("Grüße"));
    EXPECT_FALSE(
        IsValidUtf8("Gr\xFC\xDF"
                    "e"));
    // This sequence decodes above U+10FFFF, so it is not valid UTF-8.
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));
}

}  // namespace
}  // namespace tavisto::testing
