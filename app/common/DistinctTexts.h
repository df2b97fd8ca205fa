#pragma once

#include <cstdint>
#include <cstring>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "csv/CsvRowArena.h"

namespace tavisto {

// The distinct texts of a column, numbered 0, 1, ... in the order they were first met. A text is
// copied into one block, so that a million texts cost no million allocations, or, where it is
// kept elsewhere for as long as it is needed here (AddKept), not copied at all.
class TDistinctTexts {
public:
    // The number of text; a text not met before is added. A text that Add added more than once
    // has the number of one of its copies.
    std::uint32_t NumberOf(std::string_view text);
    // Adds text under a number of its own without looking for it among the texts met, even
    // when it is one of them: for texts that rarely repeat, where looking costs more than a
    // repeat. Drops the lookup (DropLookup).
    std::uint32_t Add(std::string_view text);
    // As Add, without a copy: text stays where it is, unchanged, until Clear.
    std::uint32_t AddKept(std::string_view text);
    // Makes room for count more texts of about bytes together to be copied, so that adding
    // them moves none of the texts held. The room is faulted in on other threads while texts
    // are added.
    void Reserve(std::size_t count, std::size_t bytes);
    // Gives back the memory that finds a text's number, for a caller that from now on reads
    // texts by number only; NumberOf makes it again.
    void DropLookup();
    std::size_t Count() const { return texts_.size(); }
    std::string_view Text(std::uint32_t number) const {
        const std::uint64_t text = texts_[number];
        const std::uint64_t where = text & kWhere;
        const char* start =
            (text & kCopied) != 0 ? bytes_.data() + where : reinterpret_cast<const char*>(where);
        std::size_t length = text >> kLengthShift;
        if (length == kLongLength) std::memcpy(&length, start - sizeof length, sizeof length);
        return {start, length};
    }
    // Asks for the text of number to be fetched into the cache, for a caller that reads it a
    // little later; PrefetchWhere asks for where it lies, a little before that.
    void Prefetch(std::uint32_t number) const { __builtin_prefetch(Text(number).data()); }
    void PrefetchWhere(std::uint32_t number) const { __builtin_prefetch(texts_.data() + number); }
    // Bytes of the texts first to end - 1 together.
    std::size_t BytesOf(std::uint32_t first, std::uint32_t end) const;
    // Forgets every text and gives back their memory.
    void Clear();

private:
    static std::uint32_t Hash(std::string_view text);
    static std::uint32_t HashIn(std::uint64_t slot) {
        return static_cast<std::uint32_t>(slot >> 32);
    }
    static std::uint32_t NumberIn(std::uint64_t slot) {
        return static_cast<std::uint32_t>(slot) - 1;
    }
    // Waits for the room made by Reserve to be faulted in when adding bytes would move it.
    void MakeRoomFor(std::size_t bytes);
    // Waits until no thread faults in the room any more.
    void StopPopulating();
    // The slot that holds text, or the empty slot where it belongs.
    std::size_t SlotOf(std::string_view text, std::uint32_t hash) const;
    void Grow();
    void RebuildLookup();

    // A text in 8 bytes, not 16, for a million texts: its length above, kCopied, and where it
    // lies, as an address or, with kCopied, as its offset in bytes_. A copy of kLongLength bytes
    // or more has its length in the bytes right before it; a text to keep that does not fit (an
    // address beyond 47 bits) is copied.
    static constexpr int kLengthShift = 48;
    static constexpr std::uint64_t kLongLength = 0xFFFF;
    static constexpr std::uint64_t kCopied = std::uint64_t{1} << 47;
    static constexpr std::uint64_t kWhere = kCopied - 1;
    std::uint32_t AddCopy(std::string_view text);

    TLargeVector<char> bytes_;
    TLargeVector<std::uint64_t> texts_;
    // Open addressing, never more than half full: a text's hash above its number plus one, 0 for
    // an empty slot. The hash spares reading the texts of other slots, and hashing them again
    // when the table grows. Empty after DropLookup.
    std::vector<std::uint64_t> slots_ = std::vector<std::uint64_t>(16, 0);
    // Faulting in the room that Reserve made; declared last, so that it is waited for before the
    // room goes.
    std::future<void> populatingBytes_;
    std::future<void> populatingTexts_;
};

}  // namespace tavisto
