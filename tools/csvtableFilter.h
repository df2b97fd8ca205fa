#pragma once

// The records that dump, count and lines show, as the command line chooses them.

#include <string>
#include <string_view>
#include <vector>

#include "csv/CsvData.h"
#include "tools/csvtableOptions.h"

namespace tavisto::csvtable {

// The field's text as dump prints it, in UTF-8; the empty text for no value.
std::string FieldText(const TField& field);

// utf8 with its capital letters made small, so that texts compare with case ignored: ASCII and
// the Latin letters of western and central Europe (Ä and ä, Ł and ł, ẞ and ß).
std::string FoldCase(std::string_view utf8);

class RecordFilter {
public:
    // The conditions of options on table's fields, and with options.Source those on QUELLE on
    // source, the text of QUELLE of every record of the table. Raises UsageError for a field the
    // table does not have, and for a date bound without a DATUM field. Requires: the table open.
    RecordFilter(TCsvDataSet& table, const Options& options, const std::string& source = {});

    // Whether the current record passes: for each field of the Where conditions it has one of
    // their values, it has none of the WhereNot values, its fields hold every Contains value,
    // and its DATUM lies in [From, Before), where a record without a date passes only when
    // neither bound is given.
    bool Passes() const;

    // Whether every record passes: no condition was given but on QUELLE, which source meets.
    bool ChoosesAll() const {
        return sourcePasses_ && where_.empty() && whereNot_.empty() && contains_.empty() &&
               datum_ == nullptr;
    }

private:
    struct Alternatives {
        const TField* Field;
        std::vector<std::string> Values;
    };
    struct Exclusion {
        const TField* Field;
        std::string Value;
    };

    std::vector<Alternatives> where_;
    std::vector<Exclusion> whereNot_;
    // Each value case-folded (FoldCase), as the field's text is before it is looked in.
    std::vector<Exclusion> contains_;
    const TField* datum_ = nullptr;
    // Whether the source meets the conditions on QUELLE.
    bool sourcePasses_ = true;
    TDateTime from_ = 0;
    TDateTime before_ = 0;
};

}  // namespace tavisto::csvtable
