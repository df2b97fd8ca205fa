/*
 * Stores the table's rows compactly and expands them back into record buffers. Each line or record
 * buffer becomes a CsvStoredRow in the arena, and rows_ holds one Ref per row, with live entries
 * starting at first_. A row whose column starts match what the list's cut gives keeps none (Cut),
 * or only byte starts when short (Bytes), and is cut again on reading; any other row keeps its
 * slots. cut_ is fixed by the first row stored into an empty list. rowIndexes_ stays empty until
 * some row's RowIndex differs from its index, and from then on holds one per entry.
 */
#include "csv/CsvRows.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <utility>

#include "csv/CsvErrors.h"
#include "platform/Exceptions.h"

namespace tavisto {

namespace {

using TStarts = CsvStoredRow::TStarts;

std::size_t ArenaSize(std::size_t size) {
    // Rounds up to kAlignment as the arena does, e.g. 13 bytes gives 14, so ReplaceRow can compare
    // a row's room with the arena's.
    return (size + CsvRowArena::kAlignment - 1) / CsvRowArena::kAlignment * CsvRowArena::kAlignment;
}

// How a row whose starts are the list's cut keeps them.
TStarts CutStartsOf(std::string_view text) {
    // Short texts keep their starts as bytes, which ColumnText reads without cutting again; longer
    // ones keep no starts.
    return text.size() < CsvStoredRow::kByteStartsBelow ? TStarts::Bytes : TStarts::Cut;
}

// Whether slots hold exactly the starts of cut for its columns: no more, no other, none marked
// changed.
bool SlotsAreCut(const std::byte* slots, int columnCount, const ColumnStarts& cut) {
    // A different column count can never be the cut's.
    if (columnCount != cut.Count) return false;
    for (int k = 0; k < columnCount; ++k) {
        if (LoadSlot(slots, k) != cut.Starts[k]) return false;
    }
    return true;
}

}  // namespace

void TCsvRows::InitRow(std::byte* block) {
    CsvRowHeader& header = RowHeader(block);
    header.RowMarker = kRowMarker;
    header.WordFieldsOffset = static_cast<std::int32_t>(kWordFieldsOffset);
    header.TextCapacity = kRowTextCapacity;
    header.BlockSize = static_cast<std::int32_t>(kCsvRowSize);
    header.Separator[0] = separator_;
    header.Separator[1] = '\0';
    std::memcpy(block + kWordFieldsOffset, &kWordFieldsMarker, sizeof kWordFieldsMarker);
    rowsInitialised_ = true;
}

std::unique_ptr<std::byte[]> TCsvRows::NewRow() {
    static_assert(kRowTextCapacity >= 10);
    // make_unique of an array value-initialises, so the block is all zero before InitRow stamps
    // its header.
    auto block = std::make_unique<std::byte[]>(kCsvRowSize);
    InitRow(block.get());
    return block;
}

int TCsvRows::AddLine(std::string_view line, int rowIndex, bool backslashEscapes) {
    const TCut cut{separator_, backslashEscapes};
    // SplitLineIntoColumns raises before anything is stored, so a refused line adds nothing.
    const ColumnStarts starts = SplitLineIntoColumns(line, separator_, true, backslashEscapes);
    Place(rows_.size(), Store(line, starts, cut), rowIndex);
    return Count() - 1;
}

int TCsvRows::AddCutLine(std::string_view line, const ColumnStarts& starts, int rowIndex) {
    // Recorded without backslash escapes: when the list's cut has them, these rows keep their
    // slots.
    Place(rows_.size(), Store(line, starts, TCut{separator_, false}), rowIndex);
    return Count() - 1;
}

CsvRowArena::Ref TCsvRows::Store(std::string_view text, const ColumnStarts& starts, TCut cut) {
    // Storing into an empty list fixes cut_. A later row cut another way keeps its slots, since
    // cutting it again with cut_ could give other starts.
    if (Count() == 0) cut_ = cut;
    return StoreAs(text, false, cut == cut_ ? CutStartsOf(text) : TStarts::Slots,
                   reinterpret_cast<const std::byte*>(starts.Starts.data()), starts.Count);
}

CsvRowArena::Ref TCsvRows::StoreAs(std::string_view text, bool rowChanged, TStarts starts,
                                   const std::byte* slots, int count) {
    const CsvRowArena::Ref ref =
        arena_->Allocate(ArenaSize(CsvStoredRow::SizeFor(text.size(), starts, count)));
    CsvStoredRow::Create(arena_->At(ref), text, rowChanged, starts, slots, count);
    return ref;
}

// Uses cut_, not the current separator_, so rows are cut again the way they were stored even after
// the separator changes.
ColumnStarts TCsvRows::Cut(std::string_view text) const {
    return SplitLineIntoColumns(text, cut_.separator, true, cut_.backslashEscapes);
}

// The starts of a record buffer are kept as they are unless the cut gives them.
TStarts TCsvRows::StartsOfRecord(const CsvRowView& view) const {
    // Cutting the text again decides whether the buffer's starts can be dropped.
    try {
        if (SlotsAreCut(view.Slots, view.ColumnCount, Cut(view.Text)))
            return CutStartsOf(view.Text);
    } catch (const ERangeError&) {
        // A text the cut refuses keeps its starts.
    }
    return TStarts::Slots;
}

CsvRowArena::Ref TCsvRows::StoreCopy(const std::byte* block) {
    const CsvRowView view = ViewOfRow(block);
    // A record buffer counts as cut with the current separator and backslash quoting.
    if (Count() == 0) cut_ = TCut{separator_, enquoteBackslash_};
    return StoreAs(view.Text, RowHeader(block).RowChanged != 0, StartsOfRecord(view), view.Slots,
                   view.ColumnCount);
}

void TCsvRows::SetPrepareAhead(std::size_t bytes, std::size_t rows) {
    arena_->SetPrepareAhead(bytes);
    if (rows == 0) {
        StopPreparingList();
        return;
    }
    // A list that grows a row at a time is copied at every doubling, and its fresh memory
    // is faulted in by the thread that loads: room for all the rows to come is made at once.
    const std::size_t wanted = rows_.size() + rows;
    // The room is already there: nothing to reserve or fault in.
    if (rows_.capacity() >= wanted) return;
    // reserve may move the list, so faulting in of the old room must finish first.
    StopPreparingList();
    try {
        // An eighth more, left untouched unless it is needed: the guess may be a little short.
        rows_.reserve(wanted + wanted / 8);
    } catch (const std::exception&) {
        // Room is only a guess: without it the list grows as the rows come.
        return;
    }
    // Only the entries of the announced rows are faulted in, from the current end on, not the
    // spare eighth.
    preparingList_ = PopulateMeanwhile(rows_.data() + rows_.size(), rows * sizeof(rows_[0]));
}

void TCsvRows::Place(std::size_t entry, CsvRowArena::Ref ref, int rowIndex) {
    // An insert into a full list reallocates it, so faulting in of its room is waited for first.
    if (rows_.size() == rows_.capacity()) StopPreparingList();
    // Before the insert, Count() is the index an appended row gets. Any other entry or RowIndex
    // switches to keeping indexes.
    if (entry != rows_.size() || rowIndex != Count()) KeepRowIndexes();
    if (rowIndexesKept_) {
        rowIndexes_.insert(rowIndexes_.begin() + static_cast<std::ptrdiff_t>(entry), rowIndex);
    }
    try {
        // If this raises, the index just inserted is removed, so both lists stay the same length.
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(entry), ref);
    } catch (...) {
        if (rowIndexesKept_) {
            rowIndexes_.erase(rowIndexes_.begin() + static_cast<std::ptrdiff_t>(entry));
        }
        throw;
    }
}

void TCsvRows::KeepRowIndexes() {
    if (rowIndexesKept_) return;
    rowIndexesKept_ = true;
    // Entries before first_ get a slot but no value. Each live entry gets its index from first_,
    // e.g. first_ 3 and entry 5 give 2.
    rowIndexes_.resize(rows_.size());
    for (std::size_t entry = first_; entry < rows_.size(); ++entry) {
        rowIndexes_[entry] = static_cast<std::int32_t>(entry - first_);
    }
}

int TCsvRows::AddRow(const std::byte* block) {
    const int rowIndex = RowHeader(block).RowIndex;
    Place(rows_.size(), StoreCopy(block), rowIndex);
    return Count() - 1;
}

void TCsvRows::InsertRow(int index, const std::byte* block) {
    // Count() itself is allowed, which appends.
    CheckListIndex(index, Count());
    const int rowIndex = RowHeader(block).RowIndex;
    Place(first_ + static_cast<std::size_t>(index), StoreCopy(block), rowIndex);
}

void TCsvRows::ReplaceRow(int index, const std::byte* block) {
    // GetRow raises for a bad index before anything is changed.
    const std::size_t oldSize = ArenaSize(GetRow(index).Size());
    const CsvRowView view = ViewOfRow(block);
    const CsvRowHeader& header = RowHeader(block);
    const TStarts starts = StartsOfRecord(view);
    const std::size_t entry = first_ + static_cast<std::size_t>(index);
    if (header.RowIndex != RowIndexOf(index)) {
        KeepRowIndexes();
        rowIndexes_[entry] = header.RowIndex;
    }
    // A row that does not grow is rewritten where it is, so repeated posts do not pile up.
    CsvRowArena::Ref& ref = rows_[entry];
    // Fresh room is taken only when the row needs more rounded room. The old room stays in the
    // arena until Clear.
    if (ArenaSize(CsvStoredRow::SizeFor(view.Text.size(), starts, view.ColumnCount)) > oldSize) {
        ref = StoreAs(view.Text, header.RowChanged != 0, starts, view.Slots, view.ColumnCount);
        return;
    }
    CsvStoredRow::Create(arena_->At(ref), view.Text, header.RowChanged != 0, starts, view.Slots,
                         view.ColumnCount);
}

void TCsvRows::FetchRow(int index, std::byte* block) const {
    ColumnStarts cut;
    const CsvRowView row = View(index, cut);
    std::byte* slots = WordFieldsArea(block);
    // The row's starts, then every further slot unset (0xFFFF is two 0xFF bytes).
    const auto present =
        static_cast<std::size_t>(std::clamp(row.SlotCount, 0, kLastWordFieldSlot + 1));
    if (present != 0) std::memcpy(slots, row.Slots, 2 * present);
    std::memset(slots + 2 * present, 0xFF, 2 * (kLastWordFieldSlot + 1 - present));
    char* text = reinterpret_cast<char*>(block + kRowTextOffset);
    std::memcpy(text, row.Text.data(), row.Text.size());
    text[row.Text.size()] = '\0';
    CsvRowHeader& header = RowHeader(block);
    header.TextLength = static_cast<std::int32_t>(row.Text.size());
    header.ColumnCount = row.ColumnCount;
    header.RowIndex = RowIndexOf(index);
    header.RowChanged = RowAt(index).RowChanged() ? 1 : 0;
}

CsvRowView TCsvRows::View(int index, ColumnStarts& cut) const {
    const CsvStoredRow& row = GetRow(index);
    const std::string_view text = row.Text();
    switch (row.Starts()) {
        case TStarts::Slots: {
            // Kept slots are handed out as they are, and cut is left untouched.
            const int count = std::min(row.KeptCount(), kMaxColumns);
            const auto* slots = reinterpret_cast<const std::byte*>(row.KeptStarts() + 1);
            return {text, slots, count, count};
        }
        case TStarts::Bytes: {
            const unsigned char* starts = row.KeptStarts();
            // Start 0 is implied. The kept byte starts are widened into cut.
            cut.Count = std::min(row.KeptCount(), kMaxColumns);
            cut.Starts[0] = 0;
            for (int k = 1; k < cut.Count; ++k) cut.Starts[k] = starts[k];
            break;
        }
        case TStarts::Cut:
            cut = Cut(text);
            break;
    }
    // The view points into cut, so it is valid only while the caller's cut lives.
    return {text, reinterpret_cast<const std::byte*>(cut.Starts.data()), cut.Count, cut.Count};
}

int TCsvRows::RowIndexOf(int index) const {
    // Called only for its range check.
    GetRow(index);
    return rowIndexesKept_ ? rowIndexes_[first_ + static_cast<std::size_t>(index)] : index;
}

const CsvStoredRow& TCsvRows::GetRow(int index) const {
    if (index < 0 || index >= Count()) throw ECsvDataSetError("No database record");
    return RowAt(index);
}

const CsvStoredRow& TCsvRows::RowAt(int index) const {
    return *reinterpret_cast<const CsvStoredRow*>(
        arena_->At(rows_[first_ + static_cast<std::size_t>(index)]));
}

std::string_view TCsvRows::ColumnText(int index, int k) const {
    if (k < 0 || k > kLastWordFieldSlot) return {};
    const CsvStoredRow& row = GetRow(index);
    const std::string_view text = row.Text();
    const TStarts starts = row.Starts();
    if (starts == TStarts::Bytes) {
        // Read straight from the kept starts; the text is shorter than any byte start can say.
        const int count = row.KeptCount();
        if (k >= count) return {};
        const unsigned char* kept = row.KeptStarts();
        const std::size_t start = k == 0 ? 0 : kept[k];
        // The end is the next start minus one, the separator before it. For "abc,defg,h" with
        // starts 0, 4, 9 and k 1, that gives 4 to 8, "defg".
        const std::size_t end = k + 1 < count ? kept[k + 1] - 1u : text.size();
        // A missing or out-of-range column gives an empty view.
        if (start >= end || end > text.size()) return {};
        return TrimBlanks(text.substr(start, end - start));
    }
    // Most long rows hold no quote before the column: it is found without cutting the rest.
    std::string_view column;
    // FindUnquotedColumn applies only to rows without kept starts, since others may have been cut
    // differently.
    if (starts == TStarts::Cut && FindUnquotedColumn(text, cut_.separator, k, column)) {
        return TrimBlanks(column);
    }
    ColumnStarts cut;
    return ColumnTextOf(View(index, cut), k);
}

int TCsvRows::IndexOfRow(const CsvStoredRow* row) const {
    // Linear search by address.
    for (int i = 0; i < Count(); ++i) {
        if (&RowAt(i) == row) return i;
    }
    return -1;
}

void TCsvRows::DeleteRow(int index) {
    CheckListIndex(index, Count() - 1);
    // Rows after a deleted one keep their RowIndex at their new index.
    if (index != Count() - 1) KeepRowIndexes();
    const auto entry = static_cast<std::ptrdiff_t>(first_) + index;
    // In the back half, erase shifts the entries after the deleted one.
    if (index >= Count() / 2) {
        rows_.erase(rows_.begin() + entry);
        if (rowIndexesKept_) rowIndexes_.erase(rowIndexes_.begin() + entry);
        return;
    }
    // The rows before move up by one and the list starts one entry later.
    const auto first = static_cast<std::ptrdiff_t>(first_);
    // For example, deleting index 2 moves the first two entries one later, then first_ skips the
    // freed entry.
    std::move_backward(rows_.begin() + first, rows_.begin() + entry, rows_.begin() + entry + 1);
    if (rowIndexesKept_) {
        std::move_backward(rowIndexes_.begin() + first, rowIndexes_.begin() + entry,
                           rowIndexes_.begin() + entry + 1);
    }
    ++first_;
    // Dead entries are dropped once they exceed half of rows_, and first_ returns to 0.
    if (first_ > rows_.size() / 2) {
        rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(first_));
        if (rowIndexesKept_) {
            rowIndexes_.erase(rowIndexes_.begin(),
                              rowIndexes_.begin() + static_cast<std::ptrdiff_t>(first_));
        }
        first_ = 0;
    }
}

void TCsvRows::ClearRows() {
    StopPreparingList();
    // Swapping with an empty list frees its room, which clear() would keep. This must come before
    // arena_->Clear: deallocate skips room the arena still Holds, and afterwards the room would no
    // longer be recognised as the arena's.
    decltype(rows_)(rows_.get_allocator()).swap(rows_);
    rowIndexes_ = {};
    rowIndexesKept_ = false;
    first_ = 0;
    arena_->Clear();
}

void TCsvRows::TakeRowsOf(TCsvRows& other) {
    ClearRows();
    // rows_ swaps its allocator with it, and that allocator names this arena, so the list and its
    // room stay together.
    arena_.swap(other.arena_);
    rows_.swap(other.rows_);
    rowIndexes_.swap(other.rowIndexes_);
    std::swap(rowIndexesKept_, other.rowIndexesKept_);
    std::swap(first_, other.first_);
    cut_ = other.cut_;
    // This also waits for any faulting in that other started on the room this list now holds.
    other.ClearRows();
}

void TCsvRows::CheckListIndex(int index, int last) const {
    // last is inclusive.
    if (index < 0 || index > last) {
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    }
}

int TCsvRows::UserTagOf(int rowIndex) const {
    // Keyed by RowIndex, not by list index.
    if (rowIndex < 0 || rowIndex >= static_cast<int>(userTags_.size())) return 0;
    return userTags_[rowIndex];
}

void* TCsvRows::UserDataOf(int rowIndex) const {
    if (rowIndex < 0 || rowIndex >= static_cast<int>(userData_.size())) return nullptr;
    return userData_[rowIndex];
}

void TCsvRows::SetUserTagOf(int rowIndex, int tag) {
    GrowUserLists(rowIndex);
    userTags_[rowIndex] = tag;
}

void TCsvRows::SetUserDataOf(int rowIndex, void* data) {
    GrowUserLists(rowIndex);
    userData_[rowIndex] = data;
}

void TCsvRows::GrowUserLists(int rowIndex) {
    // Rejects only negative indexes.
    CheckListIndex(rowIndex, rowIndex);
    const auto length = static_cast<std::size_t>(rowIndex) + 1;
    // Both lists always grow together, so one size check covers both.
    if (userTags_.size() < length) {
        userTags_.resize(length, 0);
        userData_.resize(length, nullptr);
    }
}

std::size_t TCsvRows::BytesHeld() const {
    // List room inside the arena is already counted in BytesReserved.
    const std::size_t list =
        arena_->Holds(rows_.data()) ? 0 : rows_.capacity() * sizeof(CsvRowArena::Ref);
    return arena_->BytesReserved() + list + rowIndexes_.capacity() * sizeof(std::int32_t);
}

}  // namespace tavisto
