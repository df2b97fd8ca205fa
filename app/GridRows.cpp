/*
 * Tracks the grid's rows: each record ordinal owns one bookmark-sized slot in a single byte string
 * and a flag telling whether that bookmark was stored, and order_ maps each grid row to its
 * ordinal. An empty order_ means table order, where row n is ordinal n; Reorder and RemoveRow
 * switch to an explicit list, and a removed row's ordinal keeps its slot.
 */
#include "app/GridRows.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

namespace tavisto {

void TGridRows::Reset(int count, int bookmarkSize) {
    count_ = count;
    bookmarkSize_ = bookmarkSize;
    // Fresh containers, so that the rows of a big table that went away free their memory.
    bookmarks_ = std::string(static_cast<std::size_t>(count) * bookmarkSize, '\0');
    read_ = std::vector<bool>(count, false);
    order_ = {};
}

TBookmark TGridRows::Bookmark(int ordinal) const {
    // An ordinal whose bookmark was never stored gives an empty bookmark, not its zero bytes.
    if (!read_[ordinal]) return {};
    return bookmarks_.substr(static_cast<std::size_t>(ordinal) * bookmarkSize_, bookmarkSize_);
}

int TGridRows::RowOf(int ordinal) const {
    // With an explicit order the search is linear; -1 when the ordinal's row was removed.
    if (order_.empty()) return ordinal >= 0 && ordinal < count_ ? ordinal : -1;
    const auto found = std::find(order_.begin(), order_.end(), ordinal);
    return found != order_.end() ? static_cast<int>(found - order_.begin()) : -1;
}

void TGridRows::SetBookmark(int ordinal, const TBookmark& bookmark) {
    if (bookmark.size() != static_cast<std::size_t>(bookmarkSize_)) return;
    SetBookmark(ordinal, bookmark.data());
}

void TGridRows::SetBookmark(int ordinal, const char* bookmark) {
    if (bookmarkSize_ == 0) return;
    std::memcpy(bookmarks_.data() + static_cast<std::size_t>(ordinal) * bookmarkSize_, bookmark,
                bookmarkSize_);
    read_[ordinal] = true;
}

bool TGridRows::AgreesWith(int ordinal, const char* bookmark) const {
    // An ordinal not read yet agrees with any bookmark, so the one-pass key read can store
    // bookmarks it meets for the first time.
    return !read_[ordinal] ||
           std::memcmp(bookmarks_.data() + static_cast<std::size_t>(ordinal) * bookmarkSize_,
                       bookmark, bookmarkSize_) == 0;
}

void TGridRows::Append(int count) {
    const int first = Ordinals();
    bookmarks_.resize(bookmarks_.size() + static_cast<std::size_t>(count) * bookmarkSize_, '\0');
    read_.resize(read_.size() + count, false);
    if (!order_.empty()) {
        order_.resize(order_.size() + count);
        std::iota(order_.end() - count, order_.end(), first);
    }
    count_ += count;
}

void TGridRows::Reorder(std::vector<std::int32_t> order) {
    // In table order a grid row is its ordinal; otherwise each old row names its ordinal.
    if (!order_.empty()) {
        // Example: order_ {2,0,1} and order {1,2,0} give {0,1,2}: new row 0 was old row 1, which
        // held ordinal 0.
        for (std::int32_t& row : order) row = order_[row];
    }
    order_ = std::move(order);
}

void TGridRows::RemoveRow(int row) {
    if (order_.empty()) {
        order_.resize(count_);
        std::iota(order_.begin(), order_.end(), 0);
    }
    order_.erase(order_.begin() + row);
    --count_;
}

}  // namespace tavisto
