// TCustomCsvDataSet: the rows to and from lists of text lines, saving under another name, and the
// raw text of a row or of one of its columns.

#include "csv/CsvData.h"
#include "csv/CsvRowView.h"

namespace tavisto {
namespace {

// Ends a list's update also when a step between fails.
class ListUpdate {
public:
    explicit ListUpdate(TStringList& lines) : lines_(lines) { lines_.BeginUpdate(); }
    ~ListUpdate() { lines_.EndUpdate(); }
    ListUpdate(const ListUpdate&) = delete;
    ListUpdate& operator=(const ListUpdate&) = delete;

private:
    TStringList& lines_;
};

}  // namespace

void TCustomCsvDataSet::LoadRowsFromLines(const TStringList& lines) {
    SetActive(false);
    if (hasHeaderRow_) headerRow_ = lines[0];
    ParseLinesIntoRows(&lines);
}

void TCustomCsvDataSet::AppendRowsFromLines(const TStringList& lines) {
    if (hasHeaderRow_) {
        headerRow_ = lines[0];
        headerRowPending_ = true;
    }
    ParseLinesIntoRows(&lines);
    // A closed table has no window to rebuild; its rows wait for the next open.
    if (!Active()) return;
    Resync();
    Last();
}

void TCustomCsvDataSet::ParseLinesIntoRows(const TStringList* lines) {
    if (lines == nullptr) return;
    // Rows not from the file: its lines can no longer be read on from where its read ended.
    readEnd_.reset();
    int rowIndex = 0;
    for (int i = hasHeaderRow_ ? 1 : 0; i < lines->Count(); ++i) {
        AddLineAsRow((*lines)[i], rowIndex++);
    }
    if (Active()) First();
}

void TCustomCsvDataSet::WriteRowsToLines(TStringList& lines) {
    const ListUpdate update(lines);
    lines.Clear();
    if (hasHeaderRow_) lines.Add(extendedHeaderInfo_ ? csvFieldDef_ : BuildHeaderLine());
    for (int i = 0; i < rows_.Count(); ++i) lines.Add(std::string(rows_.RowText(i)));
}

void TCustomCsvDataSet::SaveTableAs(const std::string& fileName) {
    TStringList lines;
    WriteRowsToLines(lines);
    EnsureFileFolder(fileName);
    lines.SaveToFile(fileName, *fileCalls_);
}

std::string TCustomCsvDataSet::RowText(int rowIndex) const {
    if (rowIndex < 0) rowIndex = rows_.Count() - 1;
    return std::string(rows_.RowText(rowIndex));
}

std::string TCustomCsvDataSet::RowTextAt(int rowIndex) const {
    return RowText(rowIndex);
}

std::string TCustomCsvDataSet::CurrentRowText() const {
    return RowText(RecordNumber());
}

std::string TCustomCsvDataSet::RowItemText(int rowIndex, int column) const {
    if (rowIndex < 0) rowIndex = rows_.Count() - 1;
    ColumnStarts cut;
    const CsvRowView row = rows_.View(rowIndex, cut);
    if (column < 0 || column > kLastWordFieldSlot) return "<ERROR>";
    return std::string(ColumnTextOf(row, column));
}

std::string TCustomCsvDataSet::FieldTextOfRow(int rowIndex, const TField& field) {
    if (rowIndex < 0) rowIndex = rows_.Count() - 1;
    ColumnStarts cut;
    const CsvRowView row = rows_.View(rowIndex, cut);
    const FieldColumn found = ColumnForField(field);
    if (found.Column == nullptr || found.Position < 0) return {};
    std::string owned;
    return std::string(StoredFieldText(field, ColumnTextOf(row, found.Position), owned));
}

}  // namespace tavisto
