// TCustomCsvDataSet: opening the table file, loading its rows, the header row, closing and
// emptying the table.

#include <utility>

#include "csv/CsvData.h"
#include "csv/CsvDataPaths.h"
#include "csv/CsvErrors.h"
#include "csv/CsvParse.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

namespace tavisto {
namespace {

constexpr auto kLongestLine = static_cast<std::size_t>(kMaxLineLength);

// Header item i of a header line cut into items, without blanks and line breaks around it.
std::string_view HeaderItem(std::string_view header, const ColumnStarts& items, int i) {
    const std::size_t first = items.Starts[i];
    const std::size_t end = i + 1 < items.Count ? items.Starts[i + 1] - 1u : header.size();
    return StripLineBreaks(TrimBlanks(header.substr(first, end - first)));
}

}  // namespace

std::string TCustomCsvDataSet::GetFileName() const {
    TAVISTO_ASSERT(!fileName_.empty(), "CsvData",
                   "TCustomCsvDataSet.GetFileName - TableName property is not set");
    if (!initialDirectory_.empty()) {
        if (auto name = FileNameInInitialDirectory(fileName_, initialDirectory_, kPathDelimiter)) {
            return *name;
        }
    }
    return ExpandFileName(fileName_);
}

bool TCustomCsvDataSet::OpenFileForReading() {
    if (fileName_.empty()) return false;
    // The file is looked for where it will be read, which for a "./name" is the initial
    // directory, not the working directory of this moment.
    const std::string name = resolvedFileName_.empty() ? GetFileName() : resolvedFileName_;
    if (!FileExists(name)) return false;
    if (fileOpened_) return true;
    fileOpened_ = true;
    if (!loadsFromFile_) return false;
    if (TakeReadAhead(name)) return true;
    reader_ = std::make_unique<TCsvStream>(name, TCsvStream::Mode::Read);
    fileHeaderLine_.clear();
    headerLineEnded_ = true;
    firstDataLine_ = 1;
    if (hasHeaderRow_) {
        try {
            TCsvHeaderLine header =
                ReadHeaderLine(*reader_, firstDataLine_, ReadSettings(), skippedLines_);
            fileHeaderLine_ = std::move(header.Text);
            headerLineEnded_ = header.Ended;
        } catch (...) {
            ReleaseReader();
            fileOpened_ = false;
            throw;
        }
    }
    return true;
}

bool TCustomCsvDataSet::TakeReadAhead(const std::string& name) {
    // Only an open takes the rows, and only one open tries.
    if (!openingTable_ || !readAhead_) return false;
    const std::unique_ptr<TCsvReadAhead> readAhead = std::move(readAhead_);
    if (readAhead->FileName() != name || readAhead->Settings() != ReadSettings()) return false;
    const std::unique_ptr<TCsvReadAhead::TRead> read = readAhead->Take(fileStamp_);
    if (!read) return false;
    fileHeaderLine_ = std::move(read->HeaderLine);
    fileBytesRead_ = static_cast<unsigned long long>(read->End.Bytes);
    rows_.TakeRowsOf(*read->Rows);
    skippedLines_ = read->Skipped;
    readEnd_ = read->End;
    rowsReadAhead_ = true;
    return true;
}

TCsvReadSettings TCustomCsvDataSet::ReadSettings() const {
    return {Separator(), EnquoteBackslash(), hasHeaderRow_, skipBadLines_};
}

void TCustomCsvDataSet::OpenTable() {
    if (tableOpen_) CloseTable();
    changed_ = false;
    skippedLines_ = {};
    readEnd_.reset();
    rowsReadAhead_ = false;
    if (loadsFromFile_) {
        if (fileName_.empty()) {
            RaiseTableError("TableName not specified",
                            "LoadFromFile = True, so a TableName is required");
        }
        resolvedFileName_ = GetFileName();
        // Taken before the read: a change made while the file is read counts too.
        fileStamp_ = FileStampOf(resolvedFileName_);
    } else {
        resolvedFileName_.clear();
        fileStamp_ = {};
    }
    fileBytesRead_ = 0;
    openingTable_ = true;
    bool loading = false;
    try {
        InternalInitFieldDefs();
        PrepareFields();
        const int columns = columns_.Count();
        emptyRowText_ =
            columns < 2 ? "" : std::string(static_cast<std::size_t>(columns - 1), Separator());
        currentRowIndex_ = -1;
        SetBookmarkSize(kBookmarkSize);
        loading = true;
        LoadFile();
    } catch (...) {
        // The next open starts afresh: no rows read so far, no reader, the file not yet opened.
        openingTable_ = false;
        if (loading || rowsReadAhead_) rows_.ClearRows();
        rowsReadAhead_ = false;
        ReleaseReader();
        fileOpened_ = false;
        resolvedFileName_.clear();
        if (fieldDefsFromFile_) ForgetDefinitionsFromFile();
        throw;
    }
    openingTable_ = false;
    tableOpen_ = true;
    ReleaseReader();
}

void TCustomCsvDataSet::LoadFile() {
    const bool fileRead = loadsFromFile_ && OpenFileForReading();
    if (hasHeaderRow_) {
        if (fileRead && !extendedHeaderInfo_ && !fileHeaderLine_.empty()) {
            headerRow_ = fileHeaderLine_;
        } else {
            headerRow_ = BuildHeaderLine();
            fileHeaderLine_ = headerRow_;
        }
        if (!headerRow_.empty()) {
            try {
                ProcessCsvHeaderRow();
            } catch (...) {
                headerRow_.clear();
                throw;
            }
        }
    }
    if (loadsFromFile_ && reader_) LoadRows();
}

void TCustomCsvDataSet::LoadRows() {
    readEnd_ = ReadCsvRows(*reader_, rows_, ReadSettings(), firstDataLine_, skippedLines_);
    readEnd_->InsideLine |= !headerLineEnded_;
    fileBytesRead_ = static_cast<unsigned long long>(readEnd_->Bytes);
}

int TCustomCsvDataSet::ReadAppendedRows() {
    if (!tableOpen_ || changed_ || !readEnd_ || readEnd_->InsideLine) return -1;
    // A file that was empty when it was read begins anew: its first line is the header row.
    if (hasHeaderRow_ && readEnd_->Bytes == 0) return -1;
    const TCsvReadEnd start = *std::exchange(readEnd_, std::nullopt);
    // Taken before the read, as at the open: a write-back refuses a file that changed since.
    const TFileStamp stamp = FileStampOf(resolvedFileName_);
    TCsvStream reader(resolvedFileName_, TCsvStream::Mode::Read);
    reader.StartAt(start.Bytes);
    const int before = rows_.Count();
    readEnd_ = ReadCsvRows(reader, rows_, ReadSettings(), start.NextLine, skippedLines_, before);
    fileStamp_ = stamp;
    fileBytesRead_ = static_cast<unsigned long long>(readEnd_->Bytes);
    return rows_.Count() - before;
}

void TCustomCsvDataSet::AddLineAsRow(std::string_view line, int rowIndex) {
    if (line.empty()) return;
    if (line.size() > kLongestLine) RaiseCsvLineTooLong(line);
    rows_.AddLine(line, rowIndex, rows_.EnquoteBackslash());
}

void TCustomCsvDataSet::ProcessCsvHeaderRow() {
    if (!validateHeaderRow_) {
        for (int k = 0; k < columns_.Count(); ++k) columns_[k].PhysicalIndex = k;
        return;
    }
    for (int k = 0; k < columns_.Count(); ++k) columns_[k].PhysicalIndex = -1;
    const ColumnStarts items = SplitLineIntoColumns(headerRow_, Separator(), false, false);
    for (int i = 0; i < items.Count; ++i) {
        std::string_view name = HeaderItem(headerRow_, items, i);
        name = name.substr(0, name.find(':'));
        if (name.empty()) RaiseError("Error processing first line of CSV file");
        CsvColumn* column = columns_.FindColumnByName(name);
        if (column == nullptr) {
            RaiseError("ProcessCsvHeaderRow: Field " + std::string(name) +
                       " found in file, but not in field definitions");
        }
        column->PhysicalIndex = i;
    }
    int nextPosition = items.Count;
    for (int k = 0; k < columns_.Count(); ++k) {
        CsvColumn& column = columns_[k];
        if (column.PhysicalIndex >= 0) continue;
        const std::string& name = column.FieldDef->Name();
        if (!hasHeaderRow_) RaiseError("Field " + name + " not found in the data file");
        column.PhysicalIndex = nextPosition++;
        headerRow_ += Separator();
        headerRow_ += name;
    }
}

void TCustomCsvDataSet::CloseTable() {
    if (!tableOpen_) return;
    FlushToFile();
    rows_.ClearRows();
    readEnd_.reset();
    tableOpen_ = false;
    currentRowIndex_ = -1;
    resolvedFileName_.clear();
    fileOpened_ = false;
    rows_.SetRowsInitialised(false);
    // Definitions taken from the file are taken from it again at the next open.
    if (fieldDefsFromFile_) ForgetDefinitionsFromFile();
}

bool TCustomCsvDataSet::DeleteAllRows() {
    CheckBrowseMode();
    rows_.ClearRows();
    readEnd_.reset();
    First();
    // As a write would, the deletion goes to the file that a link leads to.
    std::string file = resolvedFileName_;
    try {
        file = FollowLinks(resolvedFileName_);
    } catch (const EInOutError&) {
        // A loop of links leads to no file; the name itself is what there is to delete.
    }
    if (savesChanges_) return RemoveFile(file);
    return !FileExists(file);
}

void TCustomCsvDataSet::EnsureFileFolder(const std::string& fileName) const {
    if (!createFolderOnSave_) return;
    const std::string folder = FolderOfFileName(fileName, kPathDelimiter);
    // The write that follows could only tell that the folder is missing, not why.
    if (!folder.empty() && !DirectoryExists(folder)) CreateFolders(folder);
}

void TCustomCsvDataSet::ReleaseReader() noexcept {
    reader_.reset();
}

}  // namespace tavisto
