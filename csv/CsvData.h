#pragma once

// TCustomCsvDataSet: one delimited text file as a table of the data-set framework. The whole file
// is read when the table opens and lives in memory as compact stored rows (TCsvRows); the
// framework's record buffers are full CsvRow blocks into which a fetch expands one stored row.
// Closing writes the file back only when rows were changed and SavesChanges is set.
//
// The behaviour is spread over several files by concern:
//   CsvDataSet.cpp      construction, destruction, configuration, errors
//   CsvDataDefs.cpp     field definitions, columns and key columns
//   CsvDataOpen.cpp     opening, loading the file, the header row, closing, emptying
//   CsvDataFields.cpp   field values in and out of record buffers, the field events
//   CsvDataCursor.cpp   record buffers, fetching, positioning, bookmarks, record number
//   CsvDataLocate.cpp   locate and the comparison of rows by their key columns
//   CsvDataEdit.cpp     adding, posting and deleting records
//   CsvDataWrite.cpp    writing the file back, backups
//   CsvDataLines.cpp    rows to and from line lists, saving under another name, row texts
//   CsvDataReadBack.cpp whether the rows written would read back as they are
// with the loader's one-pass scan in CsvDataScan.h and the path rules in CsvDataPaths.h.
//
// TCsvDataSet publishes the configuration; a value equal to a property's kDefault... constant is
// its stored default.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "csv/CsvColumns.h"
#include "csv/CsvFileRead.h"
#include "csv/CsvRowView.h"
#include "csv/CsvRows.h"
#include "csv/CsvStream.h"
#include "db/DataSet.h"
#include "platform/Locale.h"
#include "platform/StringList.h"

namespace tavisto {

class TCustomCsvDataSet : public TDataSet {
public:
    using TGetFieldDataEvent =
        std::function<void(TCustomCsvDataSet& sender, int userTag, void* userData,
                           const std::string& fieldName, std::string& value)>;
    using TSetFieldDataEvent =
        std::function<void(TCustomCsvDataSet& sender, int userTag, void* userData,
                           const std::string& fieldName, const std::string& value)>;
    using TSpecialDataEvent =
        std::function<void(TCustomCsvDataSet& sender, int index, const std::string& nonCsvData)>;
    using TExceptionHandler = std::function<void(std::exception_ptr error)>;

    // Bytes of a bookmark: the 0-based row index.
    static constexpr int kBookmarkSize = 4;

    TCustomCsvDataSet();
    // Closes an open table first (writing pending changes back). When that close fails, its
    // error is discarded together with the pending changes: the file stays as it was.
    ~TCustomCsvDataSet() override;

    // The framework opens or closes first; then Changed becomes false and, with
    // UseSystemDecimalSeparator, the decimal separator is taken from the system again.
    void SetActive(bool value) override;

    // ---- Public operations

    // Empties the open table and deletes its file when SavesChanges is set; the cursor goes to
    // the first position. Changed is left alone, so closing does not create the file again.
    // Returns whether no file is left under ResolvedFileName (false when it could not be deleted,
    // and with SavesChanges off while the file is there). Requires: active.
    bool DeleteAllRows();

    // Writes the header row and every row back to the file when Changed and SavesChanges are
    // both set, through new contents beside the file that replace it only once they are
    // completely on the disk (TReplacingFile: mode, owner and a symbolic link are kept, a file
    // that may not be written is not replaced); backups (AutoBackupCount) are copies made before
    // that. Afterwards Changed is false. A failure raises "Unable to write to csv file
    // <FileName>: <the system's reason>", removes the new contents and leaves the file, the rows
    // and Changed as they were.
    virtual void FlushToFile();

    // Reads the lines the table file gained at its end since it was read, as the open would
    // have read them (lines it skips counted on in SkippedLines), and adds them as rows after
    // the others; the cursor and the framework's records stay as they were. Returns the rows
    // added, or -1, adding none, when the file cannot be read on: the table is closed, changed,
    // was not read from its file, or its read ended inside a line, which the new bytes may
    // finish, or it read nothing of a file whose first line is to be the header row.
    // Requires: the file still holds the bytes that were read (the caller checks).
    // Raises as the open does; the next call then returns -1.
    int ReadAppendedRows();

    // ---- Rows to and from lists of lines, and the raw texts of rows

    // Closes the table (writing pending changes back), takes line 0 as HeaderRow when there is
    // a header row, and parses the other lines into rows. The table stays closed; an open
    // without loading makes them its rows, an open that loads adds the file's rows after them.
    // With a header row, an empty list raises EListError (after the close).
    virtual void LoadRowsFromLines(const TStringList& lines);
    // Takes line 0 as the new HeaderRow (column positions follow it when next looked up) and
    // appends the other lines as rows; an open table then goes to its last row.
    virtual void AppendRowsFromLines(const TStringList& lines);
    // Appends every line (from line 1 when there is a header row) with AddLineAsRow, RowIndex
    // counting from 0 in each call; an empty line adds no row but is counted. An open table
    // goes to its first row. Nothing happens for no list. An error of AddLineAsRow ends it; the
    // rows added before stay. Changed is not set.
    virtual void ParseLinesIntoRows(const TStringList* lines);
    // Replaces the list's lines by the header line (the CsvFieldDef text with
    // ExtendedHeaderInfo, else BuildHeaderLine) when there is a header row, then every row's text.
    virtual void WriteRowsToLines(TStringList& lines);
    // Writes the lines of WriteRowsToLines to fileName, each ending in CR LF, creating missing
    // folders with CreateFolderOnSave; the file is replaced as FlushToFile replaces it. Changed,
    // FileName and ResolvedFileName stay; SavesChanges is not asked. Raises EInOutError.
    virtual void SaveTableAs(const std::string& fileName);
    // The line of row rowIndex exactly as in the file (quotes kept, no line end); a negative
    // index names the last row. Raises "No database record" for no such row.
    virtual std::string RowText(int rowIndex) const;
    // RowText(rowIndex); writing back takes every row's text through it.
    virtual std::string RowTextAt(int rowIndex) const;
    // RowText(RecordNumber()).
    virtual std::string CurrentRowText() const;
    // The raw text of column (0 to 120, in file order) of row rowIndex, quotes kept, blanks
    // trimmed; "<ERROR>" for another column. Rows are named and refused as by RowText.
    virtual std::string RowItemText(int rowIndex, int column) const;
    // The whole text of field in row rowIndex as the file holds it, dequoted for a text field
    // but not cut to the field's size: what a cut text really says. Empty when the field has no
    // column in the file. Rows are named and refused as by RowText.
    std::string FieldTextOfRow(int rowIndex, const TField& field);
    // A field of stored rows read by row index without the cursor, as the one-pass reads read
    // it, for a caller that visits the rows in an order of its own (several tables shown as
    // one). Row indexes are below RecordCount(); the table stays open and unchanged meanwhile.
    class TRowReader {
    public:
        // Whether the field has a value in row rowIndex; the value in buffer form goes to
        // buffer, which has room for the field's DataSize() and a double.
        bool Value(int rowIndex, void* buffer);
        // The text of a text field in row rowIndex as ReadTextOfEveryRecord hands it out: up
        // to a zero byte, at most the field's size; kept as there.
        std::string_view Text(int rowIndex, bool& kept);

    private:
        friend class TCustomCsvDataSet;
        TRowReader(TCustomCsvDataSet& table, const TField& field, CsvColumn& column,
                   int position)
            : table_(&table), field_(&field), column_(&column), position_(position) {}

        TCustomCsvDataSet* table_;
        const TField* field_;
        CsvColumn* column_;
        int position_;
        std::string owned_;
    };
    // None when field cannot be read so: the table is closed, OnGetFieldData is set, or field
    // has no column in the file.
    std::optional<TRowReader> RowReaderOf(const TField& field);
    // The field-definition names joined by the separator, unquoted; empty without columns.
    virtual std::string BuildHeaderLine() const;

    // True in edit or insert state when another row already has the key (CsvKeyDef) of the
    // record being edited or inserted. The post rule of CsvUniqueKeys lets a record appended
    // after the last row through all the same; a caller that wants no duplicate asks this.
    bool IsKeyTaken() const;

    int RecordCount() const override;
    bool IsValidBookmark(const char* bookmark) const override;
    int CompareBookmarkPositions(const char* left, const char* right) const override;

    // The stored-test of FieldDefs: StoreDefs is set and there is at least one definition.
    virtual bool FieldDefsAreStored() const;

    // ---- State that is not published

    // Full path of the table file, fixed when the table opens; empty while closed.
    const std::string& ResolvedFileName() const { return resolvedFileName_; }
    // Base folder of a FileName beginning with "." and the path delimiter; the working directory
    // when the table was created.
    const std::string& InitialDirectory() const { return initialDirectory_; }
    void SetInitialDirectory(std::string folder) { initialDirectory_ = std::move(folder); }
    // Lines that other programs append to the file after the open read it (the suite logs all
    // day) are carried over by every write-back, to the end of the file written. With this on,
    // writing back also refuses, with "Unable to write to csv file <FileName>: The file was
    // changed by another program since it was read", when the file was changed otherwise (put
    // in another's place, cut, or rewritten) since the open found it. Off by default.
    bool WritesOnlyUnchangedFile() const { return writesOnlyUnchangedFile_; }
    void SetWritesOnlyUnchangedFile(bool value) { writesOnlyUnchangedFile_ = value; }
    // The system calls by which the table's files are written; tests put failing ones here.
    void SetFileCalls(const TFileCalls& calls) { fileCalls_ = &calls; }
    // Told what went wrong without stopping a write: a backup that could not be made (unless
    // BackupRequired), or a step after the new file took the old one's place
    // (TReplacingFile::Warnings). Without it, nobody is told.
    std::function<void(const std::string& warning)> OnWriteWarning;
    // Whether a write-back that cannot make its backup (AutoBackupCount) refuses to write, with
    // "Unable to back up csv file <FileName>: <reason>". Off by default: the file is written and
    // OnWriteWarning told.
    bool BackupRequired() const { return backupRequired_; }
    void SetBackupRequired(bool value) { backupRequired_ = value; }
    // A copy of the table file made before a change, which takes its numbered slot in the ring
    // (AutoBackupCount) only once the change is made (KeepBackup): a change that fails, or a
    // program stopped before it, uses up no slot. Until then the copy is a temporary file beside
    // the backups, removed when the backup goes or, after a stop, by the next backup.
    class TBackup {
    private:
        friend class TCustomCsvDataSet;
        std::unique_ptr<TReplacingFile> copy_;
        std::string slot_;
        std::string toClear_;
    };
    // Copies the table file for its next numbered backup now, as a write-back does before it
    // writes (AutoBackupCount slots; an empty backup with none or without a file). Raises
    // ECsvDataSetError "Unable to back up csv file <FileName>: <reason>". Requires: active.
    TBackup BackupTableFile();
    // Puts the copy in its slot once the change it was made for is made; what goes wrong is
    // told by OnWriteWarning.
    void KeepBackup(TBackup& backup) const;
    // Missing folders of a file's path are created before the file is saved under another name.
    bool CreateFolderOnSave() const { return createFolderOnSave_; }
    void SetCreateFolderOnSave(bool value) { createFolderOnSave_ = value; }
    // The system's number and date formats, read when the table was created.
    const TFormatSettings& LocaleFormats() const { return localeFormats_; }
    // 0-based index of the current row; -1 before the first row, -2 after the last.
    int CurrentRowIndex() const { return currentRowIndex_; }
    bool TableOpen() const { return tableOpen_; }
    // The separator of the decimal part of float texts ('.' at first).
    char DecimalSeparatorChar() const { return rows_.DecimalSeparatorChar(); }
    void SetDecimalSeparatorChar(char separator) { rows_.SetDecimalSeparatorChar(separator); }
    // Sum of the definition entries' amounts, as checked against the record text capacity.
    int RecordTextBudget() const { return recordTextBudget_; }
    // The data lines the last open skipped (SkipBadLines), as TCsvSkippedLines tells them.
    using TSkippedLines = TCsvSkippedLines;
    const TSkippedLines& SkippedLines() const { return skippedLines_; }
    // How the table's lines become rows, from its settings.
    TCsvReadSettings ReadSettings() const;
    // Gives the next open a read of the table file begun earlier, so that a program can build
    // its windows while a big file is read. The open takes the read's rows when the read-ahead
    // read the file the open reads, with the open's ReadSettings, and the file's stamp is the one
    // the read began with; otherwise, or when the read failed, the open reads the file itself and
    // reports what it finds. Serves one open; null gives none.
    void UseReadAhead(std::unique_ptr<TCsvReadAhead> readAhead) {
        readAhead_ = std::move(readAhead);
    }
    // Whether the rows of the last open came from a read-ahead.
    bool RowsReadAhead() const { return rowsReadAhead_; }
    // Receives the error of a failed open while the component is being loaded; without it the
    // error is raised again.
    TExceptionHandler ApplicationExceptionHandler;

    // ---- Configuration (published by TCsvDataSet)
protected:
    static constexpr bool kDefaultReadOnly = false;
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }

    // Rows were changed since the table was opened.
    static constexpr bool kDefaultChanged = false;
    bool Changed() const { return changed_; }
    void SetChanged(bool value) { changed_ = value; }

    // The table file's name (no stored default). Requires: closed.
    const std::string& FileName() const { return fileName_; }
    virtual void SetFileName(std::string name);

    // The field-definition text, as "KALU:$255;DATUM:@" (no stored default). A different text
    // drops definitions, columns, rows and HeaderRow. Requires: closed.
    const std::string& CsvFieldDef() const { return csvFieldDef_; }
    void SetCsvFieldDef(std::string text);

    // The key fields, separated by the separator (no stored default).
    const std::string& CsvKeyDef() const { return csvKeyDef_; }
    void SetCsvKeyDef(std::string text) { csvKeyDef_ = std::move(text); }

    static constexpr bool kDefaultCsvUniqueKeys = false;
    bool CsvUniqueKeys() const { return csvUniqueKeys_; }
    void SetCsvUniqueKeys(bool value) { csvUniqueKeys_ = value; }

    static constexpr bool kDefaultHasHeaderRow = true;
    bool HasHeaderRow() const { return hasHeaderRow_; }
    void SetHasHeaderRow(bool value) { hasHeaderRow_ = value; }

    static constexpr bool kDefaultValidateHeaderRow = true;
    bool ValidateHeaderRow() const { return validateHeaderRow_; }
    void SetValidateHeaderRow(bool value) { validateHeaderRow_ = value; }

    static constexpr bool kDefaultExtendedHeaderInfo = false;
    bool ExtendedHeaderInfo() const { return extendedHeaderInfo_; }
    void SetExtendedHeaderInfo(bool value) { extendedHeaderInfo_ = value; }

    static constexpr bool kDefaultCaseInsensitive = false;
    bool CaseInsensitive() const { return caseInsensitive_; }
    void SetCaseInsensitive(bool value) { caseInsensitive_ = value; }

    // Raises ECsvDataSetError "Invalid separator character (c)" for a refused character (a code
    // below 32 shown as "#nn") and keeps the old separator.
    static constexpr char kDefaultSeparator = ',';
    char Separator() const { return rows_.Separator(); }
    void SetSeparator(char separator);

    static constexpr bool kDefaultLoadsFromFile = true;
    bool LoadsFromFile() const { return loadsFromFile_; }
    void SetLoadsFromFile(bool value) { loadsFromFile_ = value; }

    static constexpr bool kDefaultSavesChanges = true;
    bool SavesChanges() const { return savesChanges_; }
    void SetSavesChanges(bool value) { savesChanges_ = value; }

    // Backup slots kept when the file is written (no stored default; 0 makes no backups, other
    // values below 10 become 10 at the first write).
    int AutoBackupCount() const { return autoBackupCount_; }
    void SetAutoBackupCount(int count) { autoBackupCount_ = count; }

    // Set by every change of the field definitions.
    static constexpr bool kDefaultStoreDefs = false;
    bool StoreDefs() const { return storeDefs_; }
    void SetStoreDefs(bool value) { storeDefs_ = value; }

    // Seconds added when a zoned hexadecimal time stamp is read, subtracted when one is written.
    static constexpr int kDefaultTimeZoneCorrection = 0;
    int TimeZoneCorrection() const { return timeZoneCorrection_; }
    void SetTimeZoneCorrection(int seconds) { timeZoneCorrection_ = seconds; }

    // A data line longer than kMaxLineLength or with more than kMaxColumns columns is skipped
    // and counted in SkippedLines, instead of failing the open.
    static constexpr bool kDefaultSkipBadLines = false;
    bool SkipBadLines() const { return skipBadLines_; }
    void SetSkipBadLines(bool value) { skipBadLines_ = value; }

    static constexpr bool kDefaultEnquoteBackslash = false;
    bool EnquoteBackslash() const { return rows_.EnquoteBackslash(); }
    void SetEnquoteBackslash(bool value) { rows_.SetEnquoteBackslash(value); }

    // The header line in use: the file's first line, or the field names joined by the separator.
    const std::string& HeaderRow() const { return headerRow_; }

    static constexpr bool kDefaultAlwaysEnquoteStrings = false;
    bool AlwaysEnquoteStrings() const { return alwaysEnquoteStrings_; }
    void SetAlwaysEnquoteStrings(bool value) { alwaysEnquoteStrings_ = value; }

    static constexpr bool kDefaultAlwaysEnquoteFloats = false;
    bool AlwaysEnquoteFloats() const { return alwaysEnquoteFloats_; }
    void SetAlwaysEnquoteFloats(bool value) { alwaysEnquoteFloats_ = value; }

    static constexpr bool kDefaultUseSystemDecimalSeparator = false;
    bool UseSystemDecimalSeparator() const { return useSystemDecimalSeparator_; }
    void SetUseSystemDecimalSeparator(bool value) { useSystemDecimalSeparator_ = value; }

    // Kept with the component; nothing reads it.
    static constexpr bool kDefaultAppendOnly = false;
    bool AppendOnly() const { return appendOnly_; }
    void SetAppendOnly(bool value) { appendOnly_ = value; }

    TSpecialDataEvent OnSpecialData;
    // Called when a field of a loaded row is read, with the column text (quotes removed for
    // text fields); a changed value replaces the column text in the record, without Changed.
    TGetFieldDataEvent OnGetFieldData;
    // Called after a field of a loaded row was written, with the text as stored.
    TSetFieldDataEvent OnSetFieldData;

    // ---- The engine's operations for the framework

    void OpenTable() override;
    void CloseTable() override;
    bool IsTableOpen() const override { return tableOpen_; }
    void InternalInitFieldDefs() override;
    void FieldDefsChanged(TFieldDefs& sender) override;
    bool CanModifyTable() const override { return !readOnly_; }
    void HandleOpenError() override;

    TRecordBuffer NewRecordBuffer() override;
    void DisposeRecordBuffer(TRecordBuffer& buffer) override;
    int RecordBufferSize() const override;
    void InitRecordBuffer(TRecordBuffer buffer) override;
    void ClearCalcArea(TRecordBuffer buffer) override;

    TGetResult FetchRecord(TRecordBuffer buffer, TGetMode mode, bool check) override;
    void MoveBeforeFirst() override { currentRowIndex_ = -1; }
    void MoveAfterLast() override { currentRowIndex_ = -2; }
    void PositionAtRecord(TRecordBuffer buffer) override;
    void PositionAtBookmark(const char* bookmark) override;
    void BookmarkOf(TRecordBuffer buffer, char* bookmark) const override;
    void SetBookmarkOf(TRecordBuffer buffer, const char* bookmark) override;
    TBookmarkFlag BookmarkFlagOf(TRecordBuffer buffer) const override;
    void SetBookmarkFlagOf(TRecordBuffer buffer, TBookmarkFlag flag) override;
    int RecordNumber() const override;
    void SetRecordNumber(int recordNumber) override;
    bool LocateRow(const std::string& keyFields, const Variant& keyValues,
                   TLocateOptions options) override;

    bool ReadFieldValue(const TField& field, void* buffer) override;
    bool ReadFieldsOfAllRows(std::span<const TField* const> fields,
                             const TFieldValuesVisitor& visit) override;
    // Texts that need no unquoting are handed out where the rows keep them.
    bool ReadTextsOfAllRows(const TField& field, const TFieldTextVisitor& visit) override;
    void SetFieldData(TField& field, const void* buffer) override;

    void InternalAddRecord(TRecordBuffer buffer, bool append) override;
    void PostRecord() override;
    void DeleteRecord() override;

    // ---- Operations the table adds

    // The record the field operations work on in the current state; null when there is none.
    virtual TRecordBuffer RecordBufferForState() const;
    virtual std::string EnquoteText(std::string_view text);
    virtual std::string DequoteText(std::string_view text) const;

    // The full name of the table file: a FileName of "." and the path delimiter followed by a
    // name is taken from InitialDirectory, any other name from the working directory as it is
    // now. Requires: FileName is set.
    std::string GetFileName() const;
    // Opens the reader and reads the header line once per open; false when there is no file to
    // read (no name, no file, or LoadsFromFile off). Raises EInOutError when the file exists but
    // cannot be opened, and "CSV string is too long: ..." (closing the file again) for a header
    // line longer than the loader's line limit.
    bool OpenFileForReading();
    // Gives every column its position in a line, from HeaderRow.
    void ProcessCsvHeaderRow();
    // Appends line as a row with RowIndex rowIndex; empty lines are passed over.
    void AddLineAsRow(std::string_view line, int rowIndex);
    // Creates the missing folders of fileName's path when CreateFolderOnSave is set. Raises
    // EInOutError, with the system's reason, when one cannot be created.
    void EnsureFileFolder(const std::string& fileName) const;

    // Where a data field stands in a line: its column descriptor (null when there is none) and
    // its position (-1 when unknown). Processes a pending header row first.
    struct FieldColumn {
        CsvColumn* Column = nullptr;
        int Position = -1;
    };
    FieldColumn ColumnForField(const TField& field);

    // The value of column's field in the stored row rowIndex, as a variant of the field's type;
    // Empty when the text does not convert.
    Variant ColumnValueAsVariant(CsvColumn* column, const TField& field, int rowIndex);
    // Compares one key column of two rows: numbers within 0.02 are equal (text that is no number
    // counts as -99999.9); other kinds compare as text, the sign of the result telling the order.
    int CompareRowField(const CsvColumn& column, const CsvRowView& left,
                        const CsvRowView& right) const;
    // Compares two rows by the key columns in order; 0 when all are equal or there are none.
    // Raises "InternalCompare. Nil value detected" for an absent row or column.
    int InternalCompare(const std::vector<CsvColumn*>& keyColumns, int keyColumnCount,
                        const CsvRowView* left, const CsvRowView* right,
                        const std::vector<bool>& ascending) const;
    // Index of the first row whose key equals the key of buffer; -1 when none does.
    int FindRowWithKey(TRecordBuffer buffer) const;

    // Raise ECsvDataSetError "<FileName>: <text>" and "<FileName>: <text> (<number>)".
    [[noreturn]] void RaiseError(std::string_view text) const;
    [[noreturn]] void RaiseErrorCode(std::string_view text, int number) const;

    TCsvRows& Rows() { return rows_; }
    const TCsvRows& Rows() const { return rows_; }
    const TCsvColumns& Columns() const { return columns_; }
    const std::vector<CsvColumn*>& KeyColumns() const { return keyColumns_; }
    int KeyColumnCount() const { return static_cast<int>(keyColumns_.size()); }
    const std::vector<bool>& KeyAscending() const { return keyAscending_; }
    const std::string& EmptyRowText() const { return emptyRowText_; }
    bool FieldDefsFromFile() const { return fieldDefsFromFile_; }

private:
    std::byte* Block(TRecordBuffer buffer) const { return reinterpret_cast<std::byte*>(buffer); }
    void LoadFile();
    void LoadRows();
    // Takes the rows of the read-ahead, if it read the file being opened and the file is unchanged
    // since; true when it did.
    bool TakeReadAhead(const std::string& name);
    void ReleaseReader() noexcept;
    void ForgetDefinitionsFromFile();
    TGetResult MoveForFetch(TGetMode mode);
    void FillRecordBuffer(TRecordBuffer buffer);
    // A field's text as stored in a row, dequoted for a text field; owned keeps a changed text.
    std::string_view StoredFieldText(const TField& field, std::string_view text,
                                     std::string& owned) const;
    // Whether field has a value in text, and the value in buffer form when buffer is not null.
    bool ValueOfText(const TField& field, const CsvColumn& column, std::string_view text,
                     void* buffer) const;
    bool ConvertFieldValue(const TField& field, const CsvColumn& column, std::string_view text,
                           void* buffer) const;
    std::string FieldTextOf(const TField& field, const CsvColumn& column, const void* buffer);
    std::string_view RunGetFieldData(const TField& field, std::byte* record, int position,
                                     std::string_view text, std::string& replaced);
    bool ReadCalculatedField(const TField& field, const std::byte* record, void* buffer) const;
    void WriteCalculatedField(const TField& field, std::byte* record, const void* buffer) const;
    // Raises "Cannot write row <n>: <reason>" when a file written from the rows would not read
    // back as them (see CsvDataReadBack.cpp).
    void CheckRowsReadBack() const;
    void WriteTableFile(const std::string& target);
    std::string UnfinishedLastLine(const std::string& target) const;
    // The reason the backup of fileName could not be made, and backup left empty; empty when it
    // was made.
    std::string BackupFile(const std::string& fileName, int count, TBackup& backup) const;
    void Warn(const std::string& warning) const;

    // The row list exists before the separator is assigned in the constructor.
    TCsvRows rows_;
    TFormatSettings localeFormats_;
    std::string initialDirectory_;
    TCsvColumns columns_;
    std::unique_ptr<TCsvStream> reader_;
    const TFileCalls* fileCalls_ = &SystemFileCalls();
    // The table file as the open found it, and as the last write-back left it; how much of it
    // the rows came from (what lies beyond was appended by others since).
    TFileStamp fileStamp_;
    unsigned long long fileBytesRead_ = 0;
    // The number of the file's line after the header row, as TCsvSkippedLines counts lines.
    std::int64_t firstDataLine_ = 1;
    std::vector<std::unique_ptr<std::byte[]>> recordBuffers_;

    std::string fileName_;
    std::string resolvedFileName_;
    std::string csvFieldDef_;
    std::string csvKeyDef_;
    std::string headerRow_;
    std::string fileHeaderLine_;
    // The header line read had its line end (see TCsvHeaderLine).
    bool headerLineEnded_ = true;
    std::string emptyRowText_;
    std::vector<CsvColumn*> keyColumns_;
    std::vector<bool> keyAscending_;
    int recordTextBudget_ = 0;
    int currentRowIndex_ = -1;
    int autoBackupCount_ = 0;
    int timeZoneCorrection_ = kDefaultTimeZoneCorrection;
    bool tableOpen_ = false;
    bool fileOpened_ = false;
    bool openingTable_ = false;
    bool fieldDefsFromFile_ = false;
    bool headerRowPending_ = false;
    bool createFolderOnSave_ = true;
    bool writesOnlyUnchangedFile_ = false;
    bool backupRequired_ = false;
    bool insertBlocked_ = false;
    bool postBlocked_ = false;
    bool readOnly_ = kDefaultReadOnly;
    bool changed_ = kDefaultChanged;
    bool csvUniqueKeys_ = kDefaultCsvUniqueKeys;
    bool hasHeaderRow_ = kDefaultHasHeaderRow;
    bool validateHeaderRow_ = kDefaultValidateHeaderRow;
    bool extendedHeaderInfo_ = kDefaultExtendedHeaderInfo;
    bool caseInsensitive_ = kDefaultCaseInsensitive;
    bool loadsFromFile_ = kDefaultLoadsFromFile;
    bool savesChanges_ = kDefaultSavesChanges;
    bool storeDefs_ = kDefaultStoreDefs;
    bool alwaysEnquoteStrings_ = kDefaultAlwaysEnquoteStrings;
    bool alwaysEnquoteFloats_ = kDefaultAlwaysEnquoteFloats;
    bool useSystemDecimalSeparator_ = kDefaultUseSystemDecimalSeparator;
    bool appendOnly_ = kDefaultAppendOnly;
    bool skipBadLines_ = kDefaultSkipBadLines;
    TSkippedLines skippedLines_;
    // Where the last read of the file ended; unknown (no read to go on with) when not set.
    std::optional<TCsvReadEnd> readEnd_;
    std::unique_ptr<TCsvReadAhead> readAhead_;
    bool rowsReadAhead_ = false;
};

// The table component with its configuration published: each property with its stored default
// (properties without one are always stored). FieldDefs is stored when FieldDefsAreStored();
// Active and AutoCalcFields are the framework's.
class TCsvDataSet : public TCustomCsvDataSet {
public:
    TCsvDataSet() = default;

    using TCustomCsvDataSet::FileName;
    using TCustomCsvDataSet::SetFileName;

    using TCustomCsvDataSet::kDefaultReadOnly;
    using TCustomCsvDataSet::ReadOnly;
    using TCustomCsvDataSet::SetReadOnly;

    using TCustomCsvDataSet::Changed;
    using TCustomCsvDataSet::kDefaultChanged;
    using TCustomCsvDataSet::SetChanged;

    using TCustomCsvDataSet::CsvFieldDef;
    using TCustomCsvDataSet::SetCsvFieldDef;

    using TCustomCsvDataSet::CsvKeyDef;
    using TCustomCsvDataSet::SetCsvKeyDef;

    using TCustomCsvDataSet::CsvUniqueKeys;
    using TCustomCsvDataSet::kDefaultCsvUniqueKeys;
    using TCustomCsvDataSet::SetCsvUniqueKeys;

    using TCustomCsvDataSet::HasHeaderRow;
    using TCustomCsvDataSet::kDefaultHasHeaderRow;
    using TCustomCsvDataSet::SetHasHeaderRow;

    using TCustomCsvDataSet::kDefaultValidateHeaderRow;
    using TCustomCsvDataSet::SetValidateHeaderRow;
    using TCustomCsvDataSet::ValidateHeaderRow;

    using TCustomCsvDataSet::ExtendedHeaderInfo;
    using TCustomCsvDataSet::kDefaultExtendedHeaderInfo;
    using TCustomCsvDataSet::SetExtendedHeaderInfo;

    using TCustomCsvDataSet::CaseInsensitive;
    using TCustomCsvDataSet::kDefaultCaseInsensitive;
    using TCustomCsvDataSet::SetCaseInsensitive;

    using TCustomCsvDataSet::kDefaultSeparator;
    using TCustomCsvDataSet::Separator;
    using TCustomCsvDataSet::SetSeparator;

    using TCustomCsvDataSet::kDefaultLoadsFromFile;
    using TCustomCsvDataSet::LoadsFromFile;
    using TCustomCsvDataSet::SetLoadsFromFile;

    using TCustomCsvDataSet::kDefaultSavesChanges;
    using TCustomCsvDataSet::SavesChanges;
    using TCustomCsvDataSet::SetSavesChanges;

    using TCustomCsvDataSet::AutoBackupCount;
    using TCustomCsvDataSet::SetAutoBackupCount;

    using TCustomCsvDataSet::kDefaultStoreDefs;
    using TCustomCsvDataSet::SetStoreDefs;
    using TCustomCsvDataSet::StoreDefs;

    using TCustomCsvDataSet::kDefaultTimeZoneCorrection;
    using TCustomCsvDataSet::SetTimeZoneCorrection;
    using TCustomCsvDataSet::TimeZoneCorrection;

    using TCustomCsvDataSet::EnquoteBackslash;
    using TCustomCsvDataSet::kDefaultEnquoteBackslash;
    using TCustomCsvDataSet::SetEnquoteBackslash;

    using TCustomCsvDataSet::kDefaultSkipBadLines;
    using TCustomCsvDataSet::SetSkipBadLines;
    using TCustomCsvDataSet::SkipBadLines;

    using TCustomCsvDataSet::HeaderRow;

    using TCustomCsvDataSet::AlwaysEnquoteStrings;
    using TCustomCsvDataSet::kDefaultAlwaysEnquoteStrings;
    using TCustomCsvDataSet::SetAlwaysEnquoteStrings;

    using TCustomCsvDataSet::AlwaysEnquoteFloats;
    using TCustomCsvDataSet::kDefaultAlwaysEnquoteFloats;
    using TCustomCsvDataSet::SetAlwaysEnquoteFloats;

    using TCustomCsvDataSet::kDefaultUseSystemDecimalSeparator;
    using TCustomCsvDataSet::SetUseSystemDecimalSeparator;
    using TCustomCsvDataSet::UseSystemDecimalSeparator;

    using TCustomCsvDataSet::AppendOnly;
    using TCustomCsvDataSet::kDefaultAppendOnly;
    using TCustomCsvDataSet::SetAppendOnly;

    using TCustomCsvDataSet::OnGetFieldData;
    using TCustomCsvDataSet::OnSetFieldData;
    using TCustomCsvDataSet::OnSpecialData;
};

}  // namespace tavisto
