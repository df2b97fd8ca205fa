#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/TextDecoding.h"

namespace tavisto {

class TDataSet;
class TField;

// Whether a field's text passes, given as its bytes (the grid shows them decoded).
using TBytesTest = std::function<bool(std::string_view bytes)>;
// Whether a date-time passes, given as milliseconds since the start of year 1 (a date-time
// field's buffer form); none for an entry without one.
using TDateTest = std::function<bool(std::optional<double> msecs)>;

// The verdict of test on field's text for every record of dataSet, in table order: one per
// record up to records (those beyond are not asked; missing ones do not pass). One pass over
// the engine's storage where it offers one, else a walk of the cursor, which it leaves where it
// was. The tests look at bytes so that a million texts need not be decoded.
std::vector<bool> ScanTexts(TDataSet& dataSet, const TField& field, int records,
                            const TBytesTest& test);

// Whether bytes show exactly text, as DecodeText shows them.
class TShowsText {
public:
    explicit TShowsText(const QString& text);
    bool operator()(std::string_view bytes) const;

private:
    TTextBytes forms_;
};

// Whether bytes show a text that contains needle, case ignored, as DecodeText shows them.
class TShowsContaining {
public:
    explicit TShowsContaining(const QString& needle);
    bool operator()(std::string_view bytes) const;

private:
    QString needle_;
    // An ASCII needle is looked for in the bytes themselves: no other character holds ASCII.
    std::string asciiNeedle_;
    bool ascii_ = false;
};
// The same for a date-time field's values.
std::vector<bool> ScanDates(TDataSet& dataSet, const TField& field, int records,
                            const TDateTest& test);

// The value of a date-time field in the current record, as ScanDates gives it.
std::optional<double> CurrentDate(const TField& field);

// msecs (as ScanDates gives them) as the grid shows them: "yyyy-mm-dd hh:nn:ss".
QString ShownDate(double msecs);

// The same for many dates in a row: the day's text is made once per day.
class TShownDates {
public:
    const std::string& Of(double msecs);

private:
    double day_ = -1;
    std::string text_;
};

}  // namespace tavisto
