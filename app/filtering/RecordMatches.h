#pragma once

#include <QString>
#include <vector>

namespace tavisto {

class TDataSet;
class TField;

// Which records of a table have a cell that contains a text, case ignored, as the grid shows
// it: what the find field looks for. The answer for a text is kept for the next search for it.
class TRecordMatches {
public:
    // One per record up to records, in table order: whether one of fields (null ones are
    // passed over) contains text. Raises the table's errors.
    const std::vector<bool>& Of(TDataSet& dataSet, const std::vector<const TField*>& fields,
                                int records, const QString& text);
    // The records may have changed: the next search reads them again.
    void Forget();

private:
    std::vector<bool> matches_;
    QString text_;
};

}  // namespace tavisto
