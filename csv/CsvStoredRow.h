#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "csv/CsvParse.h"
#include "csv/CsvRowView.h"

namespace tavisto {

// A row as the row list stores it: its text and the least that lets every access detect damage
// and gives back what the text cannot. In memory: a 16-bit marker, 16 bits of text length and
// flags, the text's bytes, and then the column starts where the row keeps them:
//   Cut     none: the starts are what the list's cut of the text gives (long rows);
//   Bytes   a row shorter than 256 bytes whose starts are the cut's: a byte of column count
//           (with kByteStarts), then the starts of columns 1 to count - 1, a byte each, so that
//           reading a column needs no cut;
//   Slots   starts that the cut does not give (set by hand in a record, marked changed, cut
//           another way): a byte of column count, then count 16-bit slots.
// RowIndex is kept by the list, not by the row.
// Every access verifies the marker. Stored rows live in their list's arena; a reference to one
// stays valid until the row is replaced or deleted or the list is cleared.
struct CsvStoredRow {
    static constexpr std::uint16_t kMarker = 0x9823;
    static constexpr std::uint16_t kChangedFlag = 0x8000;
    static constexpr std::uint16_t kStartsFlag = 0x4000;
    static constexpr std::uint16_t kLengthMask = 0x3FFF;
    static constexpr std::uint8_t kByteStarts = 0x80;
    static constexpr std::size_t kByteStartsBelow = 256;
    static_assert(kCutPositionLimit - 1 <= kLengthMask, "a row's length fits its 14 bits");
    static_assert(kMaxColumns < kByteStarts, "a column count leaves the kind bit free");

    enum class TStarts { Cut, Bytes, Slots };

    std::uint16_t Marker;
    std::uint16_t LengthAndFlags;

    // Bytes a stored row takes, header included, for starts of count columns kept as starts says.
    static constexpr std::size_t SizeFor(std::size_t textLength, TStarts starts, int count) {
        const auto columns = static_cast<std::size_t>(count);
        switch (starts) {
            case TStarts::Bytes:
                return sizeof(CsvStoredRow) + textLength + columns;
            case TStarts::Slots:
                return sizeof(CsvStoredRow) + textLength + 1 + 2 * columns;
            case TStarts::Cut:
                break;
        }
        return sizeof(CsvStoredRow) + textLength;
    }

    // Writes a stored row into memory of SizeFor bytes. slots holds count (1 to kMaxColumns for
    // Bytes, 0 to kMaxColumns for Slots) 16-bit starts at any alignment; Bytes requires a text
    // shorter than kByteStartsBelow. Inline: loading a file calls it once per line.
    static CsvStoredRow* Create(std::byte* memory, std::string_view text, bool rowChanged,
                                TStarts starts, const std::byte* slots, int count) {
        auto flags = static_cast<std::uint16_t>(text.size());
        if (rowChanged) flags |= kChangedFlag;
        if (starts != TStarts::Cut) flags |= kStartsFlag;
        auto* row = new (memory) CsvStoredRow{kMarker, flags};
        std::byte* body = memory + sizeof(CsvStoredRow);
        if (!text.empty()) std::memcpy(body, text.data(), text.size());
        std::byte* kept = body + text.size();
        if (starts == TStarts::Bytes) {
            kept[0] = static_cast<std::byte>(count | kByteStarts);
            for (int k = 1; k < count; ++k) kept[k] = static_cast<std::byte>(LoadSlot(slots, k));
        } else if (starts == TStarts::Slots) {
            kept[0] = static_cast<std::byte>(count);
            if (count > 0) std::memcpy(kept + 1, slots, 2 * static_cast<std::size_t>(count));
        }
        return row;
    }

    // The text, after verifying the marker. Raises ECsvDataSetError "Internal error. Memory
    // corruption suspected in CsvRow memory area".
    std::string_view Text() const {
        if (Marker != kMarker) RaiseDamaged();
        return {reinterpret_cast<const char*>(this) + sizeof(CsvStoredRow),
                static_cast<std::size_t>(LengthAndFlags & kLengthMask)};
    }
    bool RowChanged() const { return (LengthAndFlags & kChangedFlag) != 0; }
    // How the row keeps its starts; requires a verified marker.
    TStarts Starts() const {
        if ((LengthAndFlags & kStartsFlag) == 0) return TStarts::Cut;
        return (KeptStarts()[0] & kByteStarts) != 0 ? TStarts::Bytes : TStarts::Slots;
    }
    // The number of columns whose starts the row keeps; requires Starts() other than Cut.
    int KeptCount() const { return KeptStarts()[0] & ~kByteStarts & 0xFF; }
    // The kept starts after the count: bytes or 16-bit slots, as Starts() says.
    const unsigned char* KeptStarts() const {
        return reinterpret_cast<const unsigned char*>(this) + sizeof(CsvStoredRow) +
               (LengthAndFlags & kLengthMask);
    }
    // Bytes the row takes, header included. Raises as Text.
    std::size_t Size() const {
        const std::size_t length = Text().size();
        const TStarts starts = Starts();
        return SizeFor(length, starts, starts == TStarts::Cut ? 0 : KeptCount());
    }

    [[noreturn]] static void RaiseDamaged();
};

}  // namespace tavisto
