/*
 * Presents several CSV logs with the same columns as one read-only dataset whose records run in
 * date order. OpenTable builds the fields from the first active source, makes one row reader per
 * field and source, reads every source's dates and merges them into order_, the (source, row)
 * entry of each record. places_ maps each entry back to its record. A bookmark is the entry
 * itself, so it still finds its record after TakeAppendedRows inserts rows read later. Every write
 * is refused.
 */
#include "app/sources/MergedLog.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <future>
#include <limits>
#include <utility>

#include "db/DateTimeFields.h"
#include "db/StringFields.h"

namespace tavisto {

namespace {

[[noreturn]] void RefuseChange() {
    throw EDatabaseError("Cannot modify a read-only dataset");
}

// The bookmark's bytes are copied out rather than read through a cast, since a char pointer need
// not be aligned for a TSourceRow.
TSourceRow EntryOfBookmark(const char* bookmark) {
    TSourceRow entry;
    std::memcpy(&entry, bookmark, sizeof entry);
    return entry;
}

// A text field's value in buffer form: at most what the field holds, then a NUL.
void CopyText(const TField& field, const std::string& text, void* buffer) {
    // One byte of DataSize is kept for the NUL, and max with 1 stops a zero DataSize from wrapping
    // round; a DataSize of 21 keeps at most 20 bytes.
    const std::size_t room = static_cast<std::size_t>(std::max(field.DataSize(), 1)) - 1;
    const std::string_view kept = TextOfFieldSize(text, field.Size()).substr(0, room);
    std::memcpy(buffer, kept.data(), kept.size());
    static_cast<char*>(buffer)[kept.size()] = '\0';
}

// The names of the columns of table's header, without quotes and blanks, in capitals, sorted.
std::vector<std::string> ColumnNames(const TCsvDataSet& table) {
    std::vector<std::string> names;
    const std::string& header = table.HeaderRow();
    std::size_t start = 0;
    // The test is <=, so a header ending in a separator yields a last empty name, and an empty
    // header yields one empty name.
    while (start <= header.size()) {
        std::size_t end = header.find(table.Separator(), start);
        if (end == std::string::npos) end = header.size();
        std::string name = header.substr(start, end - start);
        std::erase_if(name, [](char c) { return c == '"' || c == ' ' || c == '\t'; });
        for (char& c : name) {
            // Only ASCII letters are raised, so names that differ in the case of other letters
            // stay different.
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        names.push_back(std::move(name));
        start = end + 1;
    }
    // Sorting makes the comparison ignore column order: the headers "b;A" and "A;B" give the same
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// The characters of a UTF-8 text: its bytes but those that continue a character.
int Characters(std::string_view text) {
    // Continuation bytes have the form 10xxxxxx, so "ä" (two bytes) and "…" (three bytes) each
    // count as one character.
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace

TMergedLog::~TMergedLog() {
    CloseForDestruction();
}

void TMergedLog::SetSources(std::vector<TCsvDataSet*> sources, std::vector<std::string> names) {
    // Sources can change only while closed; names_ is padded or cut to one name per source, empty
    // where none was given.
    CheckInactive();
    sources_ = std::move(sources);
    names_ = std::move(names);
    names_.resize(sources_.size());
}

// Only the header's column names are compared, in any order and with quotes, blanks and case
// ignored; types and sizes are not.
bool TMergedLog::HoldsTableOf(const TCsvDataSet& table, const TCsvDataSet& model) {
    return ColumnNames(table) == ColumnNames(model);
}

int TMergedLog::RecordOf(TSourceRow entry) const {
    // Entries outside the present sources and rows give -1 instead of an index past the end.
    if (entry.Source < 0 || entry.Source >= SourceCount()) return -1;
    const TLargeVector<std::int32_t>& places = places_[static_cast<std::size_t>(entry.Source)];
    if (entry.Row < 0 || static_cast<std::size_t>(entry.Row) >= places.size()) return -1;
    return places[static_cast<std::size_t>(entry.Row)];
}

// ---- Opening and closing

TCsvDataSet* TMergedLog::Model() const {
    // The first active source models the fields; inactive sources get no readers and no rows.
    for (TCsvDataSet* source : sources_) {
        if (source->Active()) return source;
    }
    return nullptr;
}

void TMergedLog::InternalInitFieldDefs() {
    FieldDefs().Clear();
    if (Model() == nullptr) return;
    // The model's fields as its users set them up (sizes of persistent fields).
    const TFields& model = Model()->Fields();
    for (int i = 0; i < model.Count(); ++i) {
        const TField& field = model[i];
        // The model's calculated fields are not copied; the merged log has no values for them.
        if (!field.Calculated()) FieldDefs().Add(field.FieldName(), field.DataType(), field.Size());
    }
    std::size_t longest = 1;
    for (const std::string& name : names_) longest = std::max(longest, name.size());
    // The source column is as many bytes wide as the longest name, at least 1, so CopyText keeps
    // whole names.
    FieldDefs().Add(kSourceField, ftString, static_cast<int>(longest));
}

void TMergedLog::OpenTable() {
    if (Model() == nullptr) throw EDatabaseError("No log to show is open");
    InternalInitFieldDefs();
    // A bookmark is a whole TSourceRow, which BookmarkOf and EntryOfBookmark copy in and out.
    SetBookmarkSize(sizeof(TSourceRow));
    PrepareFields();
    TakeFieldLooks();
    TField& sourceField = *FindField(kSourceField);
    sourceFieldNo_ = sourceField.FieldNo();
    // As wide as the longest name, in characters ("…" takes three bytes).
    int widest = 1;
    for (const std::string& name : names_) widest = std::max(widest, Characters(name));
    sourceField.SetDisplayWidth(widest);
    // readers_ has one slot per field, indexed by FieldNo - 1; MakeReaders sizes each slot to hold
    // one optional reader per source.
    readers_.assign(static_cast<std::size_t>(Fields().Count()), {});
    times_.assign(sources_.size(), {});
    for (int source = 0; source < SourceCount(); ++source) MakeReaders(source);
    // Dates are counted before Merge, which takes times_ over for the merge and hands it back.
    CountAllTimes();
    Merge();
    // The cursor starts before the first record, so the first gmNext fetch lands on record 0.
    cursor_ = kBeforeFirst;
    open_ = true;
}

void TMergedLog::CloseTable() {
    open_ = false;
    readers_.clear();
    order_ = {};
    places_.clear();
    times_.clear();
}

void TMergedLog::TakeFieldLooks() {
    const TFields& model = Model()->Fields();
    for (int i = 0; i < Fields().Count(); ++i) {
        TField& field = Fields()[i];
        const TField* like = model.FindField(field.FieldName());
        if (like == nullptr) continue;
        field.SetDisplayLabel(like->DisplayLabel());
        field.SetDisplayWidth(like->DisplayWidth());
        const auto* date = dynamic_cast<const TDateTimeField*>(like);
        // The date format is copied only when both fields are date-times.
        if (auto* ownDate = dynamic_cast<TDateTimeField*>(&field); date && ownDate) {
            ownDate->SetDisplayFormat(date->DisplayFormat());
        }
    }
}

void TMergedLog::MakeReaders(int source) {
    TCsvDataSet& table = Source(source);
    for (int i = 0; i < Fields().Count(); ++i) {
        const TField& field = Fields()[i];
        std::vector<std::optional<TCustomCsvDataSet::TRowReader>>& readers =
            readers_[static_cast<std::size_t>(field.FieldNo() - 1)];
        readers.resize(sources_.size());
        // The source field has no column in any table, so it never gets a reader; ReadValue fills
        // it from names_.
        const TField* own = IsSourceField(field) ? nullptr : table.FindField(field.FieldName());
        readers[static_cast<std::size_t>(source)].reset();
        // A source whose column is missing or of another type than the merged field gets no
        // reader, and its rows read as null in that field.
        if (table.Active() && own != nullptr && own->DataType() == field.DataType()) {
            if (auto reader = table.RowReaderOf(*own)) {
                readers[static_cast<std::size_t>(source)].emplace(std::move(*reader));
            }
        }
    }
}

// ---- Merging

void TMergedLog::CountTimes(int source, std::size_t first) {
    TCsvDataSet& table = Source(source);
    TLargeVector<double>& times = times_[static_cast<std::size_t>(source)];
    const auto count =
        table.Active() ? static_cast<std::size_t>(std::max(table.RecordCount(), 0)) : 0;
    // Dates from first on are read again and those before it are kept; with first equal to the old
    // size, only rows appended since are read.
    times.resize(std::min(first, times.size()));
    times.reserve(count);
    const TField* datum = FindField(kDateField);
    TCustomCsvDataSet::TRowReader* reader =
        datum != nullptr && datum->DataType() == ftDateTime ? ReaderOf(*datum, source) : nullptr;
    for (std::size_t row = times.size(); row < count; ++row) {
        // A row without a readable date keeps kNoDate.
        double milliseconds = TCsvSourceMerge::kNoDate;
        if (reader != nullptr && !reader->Value(static_cast<int>(row), &milliseconds)) {
            milliseconds = TCsvSourceMerge::kNoDate;
        }
        times.push_back(milliseconds);
    }
    // CountUndated gets the dates from first on together with the last date before them, or minus
    // infinity when first is 0.
    const double before = first == 0 ? -std::numeric_limits<double>::infinity() : times[first - 1];
    TCsvSourceMerge::CountUndated(times, first, before);
}

void TMergedLog::CountAllTimes() {
    // The logs' dates are read side by side, half of the logs on a thread of its own: they are
    // most of what showing several logs costs more than showing one.
    const int half = SourceCount() / 2;
    std::future<void> firstHalf;
    if (half > 0) {
        firstHalf = std::async(std::launch::async, [this, half] {
            for (int source = 0; source < half; ++source) CountTimes(source, 0);
        });
    }
    // A failure here is held until the thread has finished, so the thread never outlives the
    // times_ it writes; get rethrows the thread's own failure first.
    std::exception_ptr failed;
    try {
        for (int source = half; source < SourceCount(); ++source) CountTimes(source, 0);
    } catch (...) {
        failed = std::current_exception();
    }
    if (firstHalf.valid()) firstHalf.get();
    if (failed) std::rethrow_exception(failed);
}

void TMergedLog::Merge() {
    std::size_t total = 0;
    for (const TLargeVector<double>& times : times_) total += times.size();
    // Records are numbered as int32 in places_, so no more entries than its maximum can be shown.
    if (total > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw EDatabaseError("Too many log entries to show at once");
    }
    // times_ is moved into the merge and taken back after the last entry.
    TCsvSourceMerge merge(std::move(times_));
    order_.clear();
    order_.reserve(total);
    for (TSourceRow entry; merge.Next(entry);) order_.push_back(entry);
    times_ = std::move(merge).TakeTimes();
    // places_ is the inverse of order_: for each source and row, the record it became.
    places_.assign(sources_.size(), {});
    for (std::size_t source = 0; source < sources_.size(); ++source) {
        places_[source].resize(times_[source].size());
    }
    PlaceFrom(0);
}

void TMergedLog::PlaceFrom(std::size_t first) {
    for (std::size_t record = first; record < order_.size(); ++record) {
        const TSourceRow entry = order_[record];
        places_[static_cast<std::size_t>(entry.Source)][static_cast<std::size_t>(entry.Row)] =
            static_cast<std::int32_t>(record);
    }
}

std::vector<int> TMergedLog::TakeAppendedRows(int source) {
    const auto index = static_cast<std::size_t>(source);
    const std::size_t old = times_[index].size();
    CountTimes(source, old);
    const TLargeVector<double>& times = times_[index];
    const std::size_t added = times.size() - old;
    if (added == 0) return {};
    // The merge went as before up to this source's last entry; from there its new entries are
    // merged with the entries of the others that followed it.
    std::vector<std::size_t> before(added);
    // The search starts just after the record of this source's last old entry, or at 0 when there
    // was none; entries before that keep their places.
    std::size_t next = old == 0 ? 0 : static_cast<std::size_t>(places_[index][old - 1]) + 1;
    for (std::size_t i = 0; i < added; ++i) {
        // next is not reset between new entries, so before never decreases, which the spreading
        // below relies on.
        while (next < order_.size()) {
            const TSourceRow other = order_[next];
            const double otherTime =
                times_[static_cast<std::size_t>(other.Source)][static_cast<std::size_t>(other.Row)];
            // An old entry stays ahead while it comes before the new one, as ComesBefore decides
            // from their dates and sources.
            if (!TCsvSourceMerge::ComesBefore(otherTime, other.Source, times[old + i], source)) {
                break;
            }
            ++next;
        }
        before[i] = next;
    }
    // Spread the entries out from the back, each new one in front of the entry it precedes.
    const std::size_t oldCount = order_.size();
    order_.resize(oldCount + added);
    std::size_t from = oldCount;
    std::size_t to = order_.size();
    for (std::size_t i = added; i-- > 0;) {
        while (from > before[i]) order_[--to] = order_[--from];
        order_[--to] = {source, static_cast<int>(old + i)};
    }
    places_[index].resize(times.size());
    // Only records from the first new entry on have shifted, so only their places are rewritten.
    PlaceFrom(before.front());
    std::vector<int> records(added);
    for (std::size_t i = 0; i < added; ++i) {
        // The i-th new entry lands at before[i] + i, because i new entries went in ahead of it; in
        // the example above, at 1 and 4.
        records[i] = static_cast<int>(before[i] + i);
    }
    return records;
}

// ---- Record buffers and the cursor

TRecordBuffer TMergedLog::NewRecordBuffer() {
    // Each buffer is a TBuffer owned by buffers_; the dataset sees only its address.
    buffers_.push_back(std::make_unique<TBuffer>());
    return reinterpret_cast<TRecordBuffer>(buffers_.back().get());
}

void TMergedLog::DisposeRecordBuffer(TRecordBuffer& buffer) {
    // A buffer that is not found is ignored, and the caller's handle is set to null either way.
    std::erase_if(buffers_, [buffer](const std::unique_ptr<TBuffer>& owned) {
        return reinterpret_cast<TRecordBuffer>(owned.get()) == buffer;
    });
    buffer = nullptr;
}

void TMergedLog::InitRecordBuffer(TRecordBuffer buffer) {
    AsBuffer(buffer) = TBuffer{};
}

// gmCurrent only checks the cursor; gmNext steps forward and stays after the last record once
// there; any other mode steps back, going from after the last record to the last one, and from the
// first to BOF.
TGetResult TMergedLog::FetchRecord(TRecordBuffer buffer, TGetMode mode, bool check) {
    const int count = RecordCount();
    if (count == 0) return grEOF;
    TGetResult result = grOK;
    if (mode == gmCurrent) {
        if (cursor_ < 0 || cursor_ >= count) result = grError;
    } else if (mode == gmNext) {
        cursor_ = cursor_ == kAfterLast || cursor_ + 1 >= count ? kAfterLast : cursor_ + 1;
        if (cursor_ == kAfterLast) result = grEOF;
    } else if (cursor_ == kBeforeFirst || cursor_ == 0) {
        cursor_ = kBeforeFirst;
        result = grBOF;
    } else {
        cursor_ = cursor_ == kAfterLast ? count - 1 : cursor_ - 1;
    }
    // Only a successful fetch fills the buffer, with the entry that serves as its bookmark.
    if (result == grOK) AsBuffer(buffer) = TBuffer{EntryAt(cursor_), bfCurrent};
    if (result == grError && check) throw EDatabaseError("No database record");
    return result;
}

void TMergedLog::PositionAtRecord(TRecordBuffer buffer) {
    const int record = RecordOf(AsBuffer(buffer).entry);
    // An entry that maps to no record puts the cursor after the last record.
    cursor_ = record < 0 ? kAfterLast : record;
}

void TMergedLog::PositionAtBookmark(const char* bookmark) {
    const int record = RecordOf(EntryOfBookmark(bookmark));
    cursor_ = record < 0 ? kAfterLast : record;
}

void TMergedLog::BookmarkOf(TRecordBuffer buffer, char* bookmark) const {
    std::memcpy(bookmark, &AsBuffer(buffer).entry, sizeof(TSourceRow));
}

void TMergedLog::SetBookmarkOf(TRecordBuffer buffer, const char* bookmark) {
    AsBuffer(buffer).entry = EntryOfBookmark(bookmark);
}

TBookmarkFlag TMergedLog::BookmarkFlagOf(TRecordBuffer buffer) const {
    return AsBuffer(buffer).flag;
}

void TMergedLog::SetBookmarkFlagOf(TRecordBuffer buffer, TBookmarkFlag flag) {
    AsBuffer(buffer).flag = flag;
}

bool TMergedLog::IsValidBookmark(const char* bookmark) const {
    return bookmark != nullptr && open_ && RecordOf(EntryOfBookmark(bookmark)) >= 0;
}

int TMergedLog::CompareBookmarkPositions(const char* left, const char* right) const {
    const int leftRecord = left == nullptr ? -1 : RecordOf(EntryOfBookmark(left));
    const int rightRecord = right == nullptr ? -1 : RecordOf(EntryOfBookmark(right));
    // Gives -1, 0 or 1; a null or unknown bookmark counts as record -1 and so comes first.
    return (leftRecord > rightRecord) - (leftRecord < rightRecord);
}

int TMergedLog::RecordNumber() const {
    const TRecordBuffer buffer = ActiveBuffer();
    return buffer == nullptr ? -1 : RecordOf(AsBuffer(buffer).entry);
}

void TMergedLog::SetRecordNumber(int recordNumber) {
    // Numbers out of range are ignored and leave the cursor where it was.
    if (recordNumber < 0 || recordNumber >= RecordCount()) return;
    cursor_ = recordNumber;
    Resync();
}

// ---- Field values

TCustomCsvDataSet::TRowReader* TMergedLog::ReaderOf(const TField& field, int source) {
    const auto fieldIndex = static_cast<std::size_t>(field.FieldNo() - 1);
    // A field number beyond the readers' slots has no reader, and the field reads as null.
    if (fieldIndex >= readers_.size()) return nullptr;
    std::optional<TCustomCsvDataSet::TRowReader>& reader =
        readers_[fieldIndex][static_cast<std::size_t>(source)];
    return reader ? &*reader : nullptr;
}

bool TMergedLog::ReadValue(const TField& field, TSourceRow entry, void* buffer) {
    if (IsSourceField(field)) {
        if (buffer != nullptr) CopyText(field, SourceName(entry.Source), buffer);
        // A source without a name still has its empty text copied, but the field counts as null.
        return !SourceName(entry.Source).empty();
    }
    TCustomCsvDataSet::TRowReader* reader = ReaderOf(field, entry.Source);
    return reader != nullptr && reader->Value(entry.Row, buffer);
}

bool TMergedLog::ReadFieldValue(const TField& field, void* buffer) {
    const TRecordBuffer active = ActiveBuffer();
    if (!open_ || active == nullptr || field.Calculated()) return false;
    const TSourceRow entry = AsBuffer(active).entry;
    // An entry that maps to no record raises an error rather than reading as null.
    if (RecordOf(entry) < 0) throw EDatabaseError("No database record");
    return ReadValue(field, entry, buffer);
}

bool TMergedLog::ReadFieldsOfAllRows(std::span<const TField* const> fields,
                                     const TFieldValuesVisitor& visit) {
    if (!open_) return false;
    std::vector<std::vector<std::byte>> buffers;
    buffers.reserve(fields.size());
    for (const TField* field : fields) {
        // Each buffer holds at least a double's size even where DataSize is 0 or less.
        buffers.emplace_back(static_cast<std::size_t>(std::max(field->DataSize(), 0)) +
                             sizeof(double));
    }
    std::vector<const void*> values(fields.size());
    // Rows are visited in merged order, each with its entry's bytes as bookmark; the value buffers
    // are reused for every row, so a visitor must copy what it keeps.
    for (const TSourceRow entry : order_) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            values[i] =
                ReadValue(*fields[i], entry, buffers[i].data()) ? buffers[i].data() : nullptr;
        }
        char bookmark[sizeof entry];
        std::memcpy(bookmark, &entry, sizeof entry);
        visit(bookmark, values);
    }
    return true;
}

bool TMergedLog::ReadTextsOfAllRows(const TField& field, const TFieldTextVisitor& visit) {
    // Only string fields are read as texts; false tells the caller to read them some other way.
    if (!open_ || field.DataType() != ftString) return false;
    for (const TSourceRow entry : order_) {
        char bookmark[sizeof entry];
        std::memcpy(bookmark, &entry, sizeof entry);
        if (IsSourceField(field)) {
            const std::string& name = SourceName(entry.Source);
            // names_ does not change during the pass, so the name's bytes are passed as kept.
            visit(bookmark, TextOfFieldSize(name, field.Size()), true);
            continue;
        }
        TCustomCsvDataSet::TRowReader* reader = ReaderOf(field, entry.Source);
        // A source without a reader gives an empty text; kept starts true, and the reader may set
        // it to false for a text that will not stay.
        bool kept = true;
        const std::string_view text =
            reader == nullptr ? std::string_view() : reader->Text(entry.Row, kept);
        visit(bookmark, text, kept);
    }
    return true;
}

// ---- Changes, which a merged log refuses

void TMergedLog::SetFieldData(TField& /*field*/, const void* /*buffer*/) {
    // Each change is refused with the error a read-only dataset raises.
    RefuseChange();
}
void TMergedLog::InternalAddRecord(TRecordBuffer /*buffer*/, bool /*append*/) {
    RefuseChange();
}
void TMergedLog::PostRecord() {
    RefuseChange();
}
void TMergedLog::DeleteRecord() {
    RefuseChange();
}

}  // namespace tavisto
