/*
 * Decides which records the filtering commands show. FieldText renders a field's value as text and
 * FoldCase lowers capital letters so that texts compare with case ignored. RecordFilter resolves
 * the command-line conditions to field pointers once per table, so Passes only reads the current
 * record's fields. With --source, SourcePasses judges the conditions on QUELLE once per file,
 * since every record of a table has the same source. An unknown field raises UsageError at
 * construction, before any record is read.
 */
#include "tools/csvtableFilter.h"

#include <algorithm>
#include <cmath>

#include "csv/CsvConvert.h"
#include "db/NameMatch.h"
#include "db/Utf16.h"
#include "tools/csvtableJson.h"

namespace tavisto::csvtable {
namespace {

// Turns a missing field into UsageError, so every field pointer the constructor stores is
// non-null.
const TField& FieldNamed(TCsvDataSet& table, const std::string& name) {
    const TField* field = table.FindField(name);
    if (field == nullptr) throw UsageError("unknown field: " + name);
    return *field;
}

std::string NumberText(double value) {
    // Non-finite values become the JSON literal null. Finite ones always use '.' as decimal
    // separator, so the text is the same whether it is printed or compared with a condition.
    if (!std::isfinite(value)) return "null";
    TFormatSettings settings;
    settings.DecimalSeparator = '.';
    return FloatToStr(value, settings);
}

// The small letter of a capital among the Latin letters, or c itself.
char32_t SmallLetterOf(char32_t c) {
    // Only ASCII A to Z and the Latin-1 capitals lie exactly 0x20 below their small letters; 0xD7,
    // the multiplication sign, is skipped.
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    // Latin Extended-A pairs each capital with the small letter after it, in runs whose
    // capitals are even and runs whose capitals are odd.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1;
    // In these runs capitals sit at odd code points: 0x139 becomes 0x13A, and an even code point,
    // already small, is returned unchanged.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) != 0 ? c + 1 : c;
    if (c == 0x178) return 0xFF;
    if (c == 0x1E9E) return 0xDF;
    return c;
}

}  // namespace

std::string FoldCase(std::string_view utf8) {
    std::u16string text = Utf8ToUtf16(utf8);
    // Works on each UTF-16 code unit. Surrogate halves fall outside every range of SmallLetterOf
    // and stay as they are, and each result is below 0x10000, so the cast loses nothing.
    for (char16_t& c : text) c = static_cast<char16_t>(SmallLetterOf(c));
    return Utf16ToUtf8(text);
}

// A null value gives the empty text, so a condition FIELD= matches records in which that field has
// no value.
std::string FieldText(const TField& field) {
    const Variant value = field.Value();
    if (value.IsNull()) return {};
    switch (field.DataType()) {
        case ftBoolean:
            return value.AsBoolean() ? "true" : "false";
        case ftSmallint:
        case ftInteger:
        case ftWord:
            return std::to_string(value.AsInt64());
        case ftFloat:
        case ftCurrency:
            return NumberText(value.AsFloat());
        case ftDateTime:
            return FormatCsvDateTime(value.AsDateTime());
        case ftDate:
            return FormatCsvDate(value.AsDateTime());
        case ftTime:
            return FormatCsvTime(value.AsDateTime());
        // Wide-string values are returned as they are; any type not listed goes through
        // DisplayUtf8.
        case ftWideString:
            return value.AsString();
        default:
            return DisplayUtf8(value.AsString());
    }
}

namespace {

// Whether source meets the conditions of options on QUELLE.
bool SourcePasses(const Options& options, const std::string& source) {
    // named notes whether any Where condition is on QUELLE. Only then must one of those values
    // equal source. Several values are alternatives: QUELLE=a.csv and QUELLE=b.csv both given let
    // b.csv pass.
    bool named = false;
    bool passes = false;
    for (const FieldCondition& condition : options.Where) {
        if (!SameName(condition.Field, kSourceField)) continue;
        named = true;
        passes = passes || condition.Value == source;
    }
    if (named && !passes) return false;
    for (const FieldCondition& condition : options.WhereNot) {
        if (SameName(condition.Field, kSourceField) && condition.Value == source) return false;
    }
    for (const FieldCondition& condition : options.Contains) {
        // Both sides are folded, so the test ignores case like the one on table fields.
        if (SameName(condition.Field, kSourceField) &&
            FoldCase(source).find(FoldCase(condition.Value)) == std::string::npos) {
            return false;
        }
    }
    return true;
}

}  // namespace

RecordFilter::RecordFilter(TCsvDataSet& table, const Options& options, const std::string& source)
    : from_(options.From), before_(options.Before) {
    // Without --source, a condition on QUELLE refers to a real table field and is resolved like
    // any other. With it, SourcePasses has already judged it, and it is skipped here.
    const auto onTable = [&options](const FieldCondition& condition) {
        return !options.Source || !SameName(condition.Field, kSourceField);
    };
    if (options.Source) sourcePasses_ = SourcePasses(options, source);
    for (const FieldCondition& condition : options.Where) {
        if (!onTable(condition)) continue;
        const TField* field = &FieldNamed(table, condition.Field);
        // Where conditions are merged by field pointer: repeated --where on one field means any of
        // its values, while conditions on different fields must all hold.
        const auto same = [field](const Alternatives& a) { return a.Field == field; };
        if (const auto found = std::find_if(where_.begin(), where_.end(), same);
            found != where_.end()) {
            found->Values.push_back(condition.Value);
        } else {
            where_.push_back({field, {condition.Value}});
        }
    }
    for (const FieldCondition& condition : options.WhereNot) {
        if (!onTable(condition)) continue;
        whereNot_.push_back({&FieldNamed(table, condition.Field), condition.Value});
    }
    for (const FieldCondition& condition : options.Contains) {
        if (!onTable(condition)) continue;
        // Contains values are folded once here, so Passes only has to fold the field text.
        contains_.push_back({&FieldNamed(table, condition.Field), FoldCase(condition.Value)});
    }
    // DATUM is looked up only when a bound is set, so a table without DATUM can still be filtered
    // when no date bound is given.
    if (from_ != 0 || before_ != 0) datum_ = &FieldNamed(table, "DATUM");
}

bool RecordFilter::Passes() const {
    // The verdict on the source is fixed at construction, so a failing file rejects each of its
    // records before any field is read.
    if (!sourcePasses_) return false;
    for (const Alternatives& alternatives : where_) {
        const std::string text = FieldText(*alternatives.Field);
        if (std::find(alternatives.Values.begin(), alternatives.Values.end(), text) ==
            alternatives.Values.end()) {
            return false;
        }
    }
    for (const Exclusion& exclusion : whereNot_) {
        if (FieldText(*exclusion.Field) == exclusion.Value) return false;
    }
    for (const Exclusion& part : contains_) {
        if (FoldCase(FieldText(*part.Field)).find(part.Value) == std::string::npos) return false;
    }
    if (datum_ == nullptr) return true;
    const Variant value = datum_->Value();
    // With a bound set, a record without a date fails. A bound of 0 means none, and the range is
    // half open: a DATUM equal to from_ passes, one equal to before_ fails.
    if (value.IsNull()) return false;
    const TDateTime date = value.AsDateTime();
    return (from_ == 0 || date >= from_) && (before_ == 0 || date < before_);
}

}  // namespace tavisto::csvtable
