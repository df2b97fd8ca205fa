// TDataSet: edit, insert, post, cancel, delete, calculated fields and locate.

#include <algorithm>

#include "db/DataSet.h"

namespace tavisto {
namespace {

// Sets a temporary state and buffer, restoring both when it ends.
class TemporaryState {
public:
    // The constructor saves the current state and buffer before overwriting them, and the
    // destructor writes them back. This restore also happens when the code in between throws.
    // Copying is deleted so that only one object restores the pair.
    TemporaryState(TDataSetState& state, TRecordBuffer& buffer, TDataSetState newState,
                   TRecordBuffer newBuffer)
        : state_(state), buffer_(buffer), oldState_(state), oldBuffer_(buffer) {
        state_ = newState;
        buffer_ = newBuffer;
    }
    TemporaryState(const TemporaryState&) = delete;
    TemporaryState& operator=(const TemporaryState&) = delete;
    ~TemporaryState() {
        state_ = oldState_;
        buffer_ = oldBuffer_;
    }

private:
    TDataSetState& state_;
    TRecordBuffer& buffer_;
    TDataSetState oldState_;
    TRecordBuffer oldBuffer_;
};

}  // namespace

void TDataSet::CheckCanModify() const {
    if (!CanModify()) DatabaseError(db_messages::kDataSetReadOnly, name_);
}

// Leaves edit or insert state before a browse-only step. A modified record is posted and an
// unmodified one is cancelled. In browse state only the active check runs.
void TDataSet::CheckBrowseMode() {
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert) return;
    if (modified_) {
        Post();
    } else {
        Cancel();
    }
}

void TDataSet::Edit() {
    if (state_ == dsEdit || state_ == dsInsert) return;
    CheckActive();
    // An empty data set has no record to edit, so Edit starts an insert instead.
    if (IsEmpty()) {
        Insert();
        return;
    }
    CheckCanModify();
    Fire(BeforeEdit);
    const bool done = RunGuarded(OnEditError, [this] {
        UpdateCursorPos();
        ComputeCalcFields(ActiveBuffer());
    });
    // When RunGuarded reports false, the state stays unchanged and neither the record-change event
    // nor AfterEdit fires.
    if (!done) return;
    SetState(dsEdit);
    SendEvent(TDataEvent::RecordChange);
    Fire(AfterEdit);
}

void TDataSet::Insert() {
    BeginInsertAppend(false);
}

void TDataSet::Append() {
    BeginInsertAppend(true);
}

void TDataSet::InitRecord(TRecordBuffer buffer) {
    InitRecordBuffer(buffer);
    ClearCalcArea(buffer);
    SetBookmarkFlagOf(buffer, bfInserted);
}

void TDataSet::BeginInsertAppend(bool append) {
    // A pending edit or insert is finished first, so a failing Post stops the new insert before
    // any Before event fires.
    CheckBrowseMode();
    CheckCanModify();
    Fire(BeforeInsert);
    Fire(BeforeScroll);
    try {
        if (append) {
            PrepareAppendBuffer();
        } else {
            PrepareInsertBuffer();
        }
    } catch (...) {
        RecoverWindow();
        throw;
    }
    bof_ = false;
    eof_ = false;
    SetState(dsInsert);
    SendEvent(TDataEvent::DataSetChange);
    Fire(AfterInsert);
    Fire(AfterScroll);
}

void TDataSet::PrepareInsertBuffer() {
    UpdateCursorPos();
    // The count and bookmark are taken before the rotate, because the rotate and the next line
    // change recordCount_ and the active buffer.
    const int oldRecordCount = recordCount_;
    TBookmark position(static_cast<std::size_t>(bookmarkSize_), '\0');
    if (oldRecordCount > 0) BookmarkOf(ActiveBuffer(), position.data());
    // The spare buffer goes in front of the active record; a full window drops its last.
    std::rotate(buffers_.begin() + activeRecord_, buffers_.begin() + recordCount_,
                buffers_.begin() + recordCount_ + 1);
    // The count grows by one until the window is full. With bufferCount_ 5, a count of 3 becomes
    // 4, while 5 stays 5.
    recordCount_ = std::min(recordCount_ + 1, bufferCount_);
    CursorPosChanged();
    const TRecordBuffer buffer = ActiveBuffer();
    InitRecord(buffer);
    // Posting puts the engine's cursor here: on the record the new one goes before, or before
    // the first record of an empty table.
    if (oldRecordCount == 0) {
        SetBookmarkFlagOf(buffer, bfBOF);
    } else {
        SetBookmarkOf(buffer, position.data());
    }
}

void TDataSet::PrepareAppendBuffer() {
    // Appending discards the window: the new record sits alone in buffer 0, flagged as past the
    // last record, until FetchPriors fills in front of it.
    ClearBuffers();
    InitRecord(buffers_[0]);
    SetBookmarkFlagOf(buffers_[0], bfEOF);
    recordCount_ = 1;
    // The last records of the table fill the window in front of the new one.
    FetchPriors();
}

// If Resync itself fails, the window is emptied instead, so no second exception escapes the catch
// block that called this.
void TDataSet::RecoverWindow() noexcept {
    try {
        Resync();
    } catch (...) {
        ClearBuffers();
    }
}

void TDataSet::Post() {
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert) return;
    Fire(BeforePost);
    try {
        UpdateCursorPos();
        // adding_ is set only by AddRecord. Records from Edit, Insert or Append go through
        // PostRecord.
        if (adding_ != AddMode::None) {
            InternalAddRecord(ActiveBuffer(), adding_ == AddMode::Append);
        } else {
            PostRecord();
        }
    } catch (...) {
        // State is not changed on failure, so the record stays in edit or insert and can be
        // corrected and posted again.
        CursorPosChanged();
        throw;
    }
    adding_ = AddMode::None;
    SetState(dsBrowse);
    Resync();
    Fire(AfterPost);
}

void TDataSet::Cancel() {
    if (state_ != dsEdit && state_ != dsInsert) return;
    const bool inserting = state_ == dsInsert;
    Fire(BeforeCancel);
    // Scroll events fire only when an insert is cancelled, since that record disappears and the
    // active record moves.
    if (inserting) Fire(BeforeScroll);
    UpdateCursorPos();
    adding_ = AddMode::None;
    SetState(dsBrowse);
    Resync();
    Fire(AfterCancel);
    if (inserting) Fire(AfterScroll);
}

void TDataSet::Delete() {
    CheckActive();
    // An inserted record that was never posted is removed by cancelling rather than deleting.
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    if (IsEmpty()) DatabaseError(db_messages::kDataSetEmpty, name_);
    CheckCanModify();
    Fire(BeforeDelete);
    Fire(BeforeScroll);
    const bool done = RunGuarded(OnDeleteError, [this] {
        UpdateCursorPos();
        DeleteRecord();
        CursorPosChanged();
    });
    if (!done) return;
    SetState(dsBrowse);
    Resync();
    Fire(AfterDelete);
    Fire(AfterScroll);
}

void TDataSet::InsertRecord(const std::vector<Variant>& values) {
    AddRecord(values, false);
}

void TDataSet::AppendRecord(const std::vector<Variant>& values) {
    AddRecord(values, true);
}

void TDataSet::AddRecord(const std::vector<Variant>& values, bool append) {
    CheckActive();
    // Too many values raise before any state change. Fewer values leave the remaining fields as
    // InitRecord set them.
    if (static_cast<int>(values.size()) > fields_.Count()) {
        DatabaseError(db_messages::kTooManyValues, name_);
    }
    BeginInsertAppend(append);
    // adding_ is set after BeginInsertAppend, because its CheckBrowseMode may Post or Cancel, and
    // both reset adding_.
    adding_ = append ? AddMode::Append : AddMode::Insert;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Empty entries skip a field, while Null ones reach SetValue and clear it. With {1, Empty,
        // "x"}, only fields 0 and 2 are written.
        if (!values[i].IsEmpty()) fields_[static_cast<int>(i)].SetValue(values[i]);
    }
    Post();
}

void TDataSet::ComputeCalcFields(TRecordBuffer buffer) {
    if (calcFieldsSize_ == 0 || buffer == nullptr) return;
    ClearCalcArea(buffer);
    // While OnCalcFields runs, the state is dsCalcFields and calcBuffer_ is the given buffer. Both
    // are restored afterwards.
    const TemporaryState calculating(state_, calcBuffer_, dsCalcFields, buffer);
    Fire(OnCalcFields);
}

void TDataSet::NotifyFieldChanged(TField& field) {
    // Writes made by calculated-field handlers neither mark the record modified nor trigger
    // another recalculation.
    if (state_ == dsCalcFields) return;
    if (field.FieldKind() == fkData) modified_ = true;
    if (autoCalcFields_ && (state_ == dsEdit || state_ == dsInsert)) {
        ComputeCalcFields(ActiveBuffer());
    }
    SendEvent(TDataEvent::FieldChange, &field);
}

bool TDataSet::Locate(const std::string& keyFields, const Variant& keyValues,
                      TLocateOptions options) {
    CheckBrowseMode();
    Fire(BeforeScroll);
    // AfterScroll fires only when a row was found, though BeforeScroll always fires.
    const bool found = LocateRow(keyFields, keyValues, options);
    if (found) Fire(AfterScroll);
    return found;
}

bool TDataSet::ReadFieldOfEveryRecord(const TField& field, const TFieldValueVisitor& visit) {
    const TField* const fields[] = {&field};
    return ReadFieldsOfEveryRecord(
        fields, [&visit](const char* bookmark, std::span<const void* const> values) {
            visit(bookmark, values[0]);
        });
}

bool TDataSet::ReadTextOfEveryRecord(const TField& field, const TFieldTextVisitor& visit) {
    // Any unsupported case returns false without visiting a row.
    if (field.DataType() != ftString || !Active() || state_ != dsBrowse) return false;
    if (field.Calculated() || field.DataSet() != this) return false;
    return ReadTextsOfAllRows(field, visit);
}

bool TDataSet::ReadTextsOfAllRows(const TField& field, const TFieldTextVisitor& visit) {
    const TField* const fields[] = {&field};
    return ReadFieldsOfAllRows(
        fields, [&visit](const char* bookmark, std::span<const void* const> values) {
            // A missing value is passed as an empty string, and the third argument is always false
            // here.
            visit(bookmark, values[0] != nullptr ? static_cast<const char*>(values[0]) : "", false);
        });
}

bool TDataSet::ReadFieldsOfEveryRecord(std::span<const TField* const> fields,
                                       const TFieldValuesVisitor& visit) {
    if (!Active() || state_ != dsBrowse) return false;
    for (const TField* field : fields) {
        // A single calculated or foreign field makes the whole call return false before any row is
        // read.
        if (field->Calculated() || field->DataSet() != this) return false;
    }
    return ReadFieldsOfAllRows(fields, visit);
}

}  // namespace tavisto
