#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace tavisto {

class TDataSet;
class TField;

// Whether a text shown in the grid passes: asked once per distinct text of a column.
using TShownTextTest = std::function<bool(const QString& shown)>;
// Whether a date-time passes, given as milliseconds since the start of year 1 (a date-time
// field's buffer form); none for an entry without one.
using TDateTest = std::function<bool(std::optional<double> msecs)>;

// The verdict of test on field's shown text for every record of dataSet, in table order: one
// per record up to records (those beyond are not asked; missing ones do not pass). One pass over
// the engine's storage where it offers one, else a walk of the cursor, which it leaves where it
// was. Many records share a text, so each distinct text is decoded and tested once.
std::vector<bool> ScanTexts(TDataSet& dataSet, const TField& field, int records,
                            const TShownTextTest& test);
// The same for a date-time field's values.
std::vector<bool> ScanDates(TDataSet& dataSet, const TField& field, int records,
                            const TDateTest& test);

// The value of a date-time field in the current record, as ScanDates gives it.
std::optional<double> CurrentDate(const TField& field);

// msecs (as ScanDates gives them) as the grid shows them: "yyyy-mm-dd hh:nn:ss".
QString ShownDate(double msecs);

}  // namespace tavisto
