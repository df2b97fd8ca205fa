/*
 * Keeps the grid's rows as record ordinals, with one bookmark slot and one read flag per ordinal.
 * While the rows are all the records in table order, no list is kept and a row is its own ordinal.
 * The first sort, filter, removal, insertion or placed append lists the rows in order_, and from
 * then on OrdinalAt and RowOf go through that list. Append and Insert grow the bookmark and flag
 * arrays with spare room from WithRoom; Insert also shifts the bookmarks already held and
 * renumbers the listed ordinals.
 */
#include "app/model/GridRows.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

namespace tavisto {

void TGridRows::Reset(int count, int bookmarkSize) {
    count_ = count;
    bookmarkSize_ = bookmarkSize;
    // Fresh containers, so that the rows of a big table that went away free their memory.
    const auto size = static_cast<std::size_t>(count);
    bookmarks_ = {};
    // Reserving first leaves room for appended records without reallocating the whole array.
    bookmarks_.reserve(WithRoom(size) * bookmarkSize);
    bookmarks_.resize(size * bookmarkSize, '\0');
    read_ = {};
    read_.reserve(WithRoom(size));
    read_.resize(size, false);
    order_ = {};
    listed_ = false;
    filtered_ = false;
}

TBookmark TGridRows::Bookmark(int ordinal) const {
    // An unread ordinal yields an empty bookmark.
    if (!read_[ordinal]) return {};
    return {bookmarks_.data() + static_cast<std::size_t>(ordinal) * bookmarkSize_,
            static_cast<std::size_t>(bookmarkSize_)};
}

int TGridRows::RowOf(int ordinal) const {
    // Unlisted, the row is the ordinal itself; listed, it is found by a linear search of order_.
    if (!listed_) return ordinal >= 0 && ordinal < count_ ? ordinal : -1;
    const auto found = std::find(order_.begin(), order_.end(), ordinal);
    return found != order_.end() ? static_cast<int>(found - order_.begin()) : -1;
}

void TGridRows::SetBookmark(int ordinal, const TBookmark& bookmark) {
    if (bookmark.size() != static_cast<std::size_t>(bookmarkSize_)) return;
    SetBookmark(ordinal, bookmark.data());
}

void TGridRows::SetBookmark(int ordinal, const char* bookmark) {
    // With no bookmark size nothing is copied and the ordinal stays unread.
    if (bookmarkSize_ == 0) return;
    std::memcpy(bookmarks_.data() + static_cast<std::size_t>(ordinal) * bookmarkSize_, bookmark,
                bookmarkSize_);
    read_[ordinal] = true;
}

bool TGridRows::AgreesWith(int ordinal, const char* bookmark) const {
    // An unread ordinal agrees with any bookmark.
    return !read_[ordinal] ||
           std::memcmp(bookmarks_.data() + static_cast<std::size_t>(ordinal) * bookmarkSize_,
                       bookmark, bookmarkSize_) == 0;
}

void TGridRows::Append(int count, const std::vector<bool>& passes) {
    const int first = Ordinals();
    const auto ordinals = static_cast<std::size_t>(first + count);
    if (read_.capacity() < ordinals) {
        bookmarks_.reserve(WithRoom(ordinals) * bookmarkSize_);
        read_.reserve(WithRoom(ordinals));
    }
    bookmarks_.resize(ordinals * bookmarkSize_, '\0');
    read_.resize(ordinals, false);
    // Unlisted and unfiltered, the new records become rows just by raising the count.
    if (!listed_ && passes.empty()) {
        count_ += count;
        return;
    }
    // Listing here, before count_ changes, covers only the old rows; the new ones are added below.
    if (!listed_) ListTableOrder();
    for (int j = 0; j < count; ++j) {
        if (!passes.empty() && !passes[j]) continue;
        if (order_.capacity() == order_.size()) order_.reserve(WithRoom(order_.size() + 1));
        order_.push_back(first + j);
    }
    count_ = static_cast<int>(order_.size());
}

void TGridRows::Insert(const std::vector<int>& ordinals, const std::vector<bool>& passes) {
    if (ordinals.empty()) return;
    const std::size_t before = read_.size();
    const std::size_t total = before + ordinals.size();
    if (read_.capacity() < total) {
        bookmarks_.reserve(WithRoom(total) * bookmarkSize_);
        read_.reserve(WithRoom(total));
    }
    bookmarks_.resize(total * bookmarkSize_, '\0');
    read_.resize(total, false);
    // From the back, each old ordinal's bookmark moves once, past the new ones after it.
    const auto size = static_cast<std::size_t>(bookmarkSize_);
    std::size_t to = total;
    std::size_t from = before;
    for (std::size_t j = ordinals.size(); j-- > 0;) {
        const auto ordinal = static_cast<std::size_t>(ordinals[j]);
        // Example: three old ordinals and new ones {1, 3}, total 5. At j = 1 one bookmark moves
        // from slot 2 to 4, and at j = 0 one moves from slot 1 to 2. Old 0, 1, 2 now sit at 0, 2,
        // 4, and slots 1 and 3 are unread.
        const std::size_t moved = to - ordinal - 1;
        if (moved > 0) {
            std::memmove(bookmarks_.data() + (to - moved) * size,
                         bookmarks_.data() + (from - moved) * size, moved * size);
            for (std::size_t k = 0; k < moved; ++k) read_[to - 1 - k] = read_[from - 1 - k];
        }
        to = ordinal;
        from -= moved;
        read_[ordinal] = false;
    }
    // order_ must hold the old ordinals before they are renumbered below.
    if (!listed_) ListTableOrder();
    // An old ordinal o is now o plus the new ones that came in before it: those whose place
    // among the old ones, ordinals[j] - j, is at most o.
    std::vector<int> placeAmongOld(ordinals.size());
    for (std::size_t j = 0; j < ordinals.size(); ++j) {
        placeAmongOld[j] = ordinals[j] - static_cast<int>(j);
    }
    // With new ones {1, 3}, placeAmongOld is {1, 2}: old 0 stays 0, old 1 becomes 2, and old 2
    // becomes 4.
    for (std::int32_t& ordinal : order_) {
        ordinal += static_cast<std::int32_t>(
            std::upper_bound(placeAmongOld.begin(), placeAmongOld.end(), ordinal) -
            placeAmongOld.begin());
    }
    for (std::size_t j = 0; j < ordinals.size(); ++j) {
        if (!passes.empty() && !passes[j]) continue;
        if (order_.capacity() == order_.size()) order_.reserve(WithRoom(order_.size() + 1));
        order_.push_back(ordinals[j]);
    }
    count_ = static_cast<int>(order_.size());
}

void TGridRows::Show(std::vector<std::int32_t> ordinals) {
    order_ = std::move(ordinals);
    order_.shrink_to_fit();
    listed_ = true;
    // Asks to drop spare room, so a filter's list stays near 4 bytes per shown row.
    filtered_ = true;
    count_ = static_cast<int>(order_.size());
}

void TGridRows::ShowAll() {
    order_ = {};
    listed_ = false;
    filtered_ = false;
    // Rows removed earlier come back, since every counted ordinal is shown again.
    count_ = Ordinals();
}

void TGridRows::ListTableOrder() {
    order_.reserve(WithRoom(count_));
    order_.resize(count_);
    std::iota(order_.begin(), order_.end(), 0);
    listed_ = true;
}

void TGridRows::PlaceAppendedRows(const std::vector<int>& newRows, const std::vector<int>& places) {
    if (!listed_) ListTableOrder();
    std::vector<std::int32_t> ordinals;
    // The new rows' ordinals are copied first, because the moves below overwrite their slots.
    for (const int row : newRows) ordinals.push_back(order_[row]);
    // From the back, each row moves once: the rows before that go after a new row, then it.
    int write = count_ - 1;
    int old = count_ - static_cast<int>(newRows.size()) - 1;
    // Example: count_ 5, newRows {4, 3}, places {0, 2}. Old row 2 moves to slot 4 and row 3's
    // record goes to slot 3; old rows 1 and 0 move to slots 2 and 1, and row 4's record goes to
    // slot 0.
    for (int j = static_cast<int>(newRows.size()) - 1; j >= 0; --j) {
        while (old >= places[j]) order_[write--] = order_[old--];
        order_[write--] = ordinals[j];
    }
}

void TGridRows::Reorder(std::vector<std::int32_t>& order) {
    // In table order a grid row is its ordinal; otherwise each old row names its ordinal.
    if (listed_) {
        for (std::int32_t& row : order) row = order_[row];
    }
    order_.swap(order);
    listed_ = true;
    // A filter's list has room only once entries are appended to it.
    if (filtered_) {
        order_.shrink_to_fit();
    } else if (order_.capacity() < WithRoom(order_.size())) {
        order_.reserve(WithRoom(order_.size()));
    }
}

void TGridRows::RemoveRow(int row) {
    if (!listed_) ListTableOrder();
    // Any removal lists the rows first, so afterwards the removed ordinal appears in no row.
    order_.erase(order_.begin() + row);
    --count_;
}

}  // namespace tavisto
