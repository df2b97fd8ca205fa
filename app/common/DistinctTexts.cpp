/*
 * Keeps the distinct texts as 64-bit entries in texts_: a copied text holds its offset in bytes_,
 * the kCopied flag and its length, a kept text its own address and length, and a copied text of
 * kLongLength bytes or more has its full length stored just before its bytes. NumberOf finds or
 * adds a text through slots_, an open-addressing table of hash and number plus one, which Add and
 * AddKept drop and the next NumberOf rebuilds.
 */
#include "app/common/DistinctTexts.h"

#include <algorithm>
#include <functional>

namespace tavisto {

std::uint32_t TDistinctTexts::NumberOf(std::string_view text) {
    // The lookup was dropped by Add or AddKept: it is rebuilt from every text before use.
    if (slots_.empty()) RebuildLookup();
    const std::uint32_t hash = Hash(text);
    std::size_t slot = SlotOf(text, hash);
    if (slots_[slot] != 0) return NumberIn(slots_[slot]);
    const std::uint32_t number = AddCopy(text);
    // The hash in the high half lets probes skip most text comparisons and lets Grow reinsert
    // without hashing; number plus one keeps 0 for an empty slot.
    slots_[slot] = std::uint64_t{hash} << 32 | (number + 1);
    if (2 * Count() > slots_.size()) Grow();
    return number;
}

std::uint32_t TDistinctTexts::Add(std::string_view text) {
    DropLookup();
    return AddCopy(text);
}

std::uint32_t TDistinctTexts::AddKept(std::string_view text) {
    const auto address = reinterpret_cast<std::uintptr_t>(text.data());
    // Texts too long for the length field, or at addresses above what an entry can hold, are
    // copied instead.
    if (text.size() >= kLongLength || address > kWhere) return Add(text);
    DropLookup();
    MakeRoomFor(0);
    texts_.push_back(address | std::uint64_t{text.size()} << kLengthShift);
    return static_cast<std::uint32_t>(texts_.size() - 1);
}

std::uint32_t TDistinctTexts::AddCopy(std::string_view text) {
    const bool isLong = text.size() >= kLongLength;
    const std::size_t length = text.size();
    MakeRoomFor(length + (isLong ? sizeof length : 0));
    if (isLong) {
        const auto* lengthBytes = reinterpret_cast<const char*>(&length);
        bytes_.insert(bytes_.end(), lengthBytes, lengthBytes + sizeof length);
    }
    // A long text records kLongLength here; its real length is the prefix just written.
    texts_.push_back(bytes_.size() | kCopied |
                     std::min<std::uint64_t>(length, kLongLength) << kLengthShift);
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return static_cast<std::uint32_t>(texts_.size() - 1);
}

std::size_t TDistinctTexts::BytesOf(std::uint32_t first, std::uint32_t end) const {
    std::size_t bytes = 0;
    for (std::uint32_t number = first; number < end; ++number) bytes += Text(number).size();
    return bytes;
}

void TDistinctTexts::Reserve(std::size_t count, std::size_t bytes) {
    StopPopulating();
    texts_.reserve(texts_.size() + count);
    bytes_.reserve(bytes_.size() + bytes);
    populatingTexts_ = PopulateMeanwhile(
        texts_.data() + texts_.size(), (texts_.capacity() - texts_.size()) * sizeof(std::uint64_t));
    populatingBytes_ =
        PopulateMeanwhile(bytes_.data() + bytes_.size(), bytes_.capacity() - bytes_.size());
}

void TDistinctTexts::MakeRoomFor(std::size_t bytes) {
    // Growing moves the texts, and gives back the room that is being faulted in.
    if (bytes_.capacity() - bytes_.size() < bytes || texts_.capacity() == texts_.size()) {
        StopPopulating();
    }
}

void TDistinctTexts::StopPopulating() {
    populatingBytes_ = {};
    populatingTexts_ = {};
}

void TDistinctTexts::DropLookup() {
    slots_ = {};
}

void TDistinctTexts::Clear() {
    StopPopulating();
    *this = TDistinctTexts();
}

std::uint32_t TDistinctTexts::Hash(std::string_view text) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(text));
}

std::size_t TDistinctTexts::SlotOf(std::string_view text, std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t entry = slots_[slot];
        if (entry == 0) return slot;
        if (HashIn(entry) == hash && Text(NumberIn(entry)) == text) return slot;
    }
}

void TDistinctTexts::Grow() {
    std::vector<std::uint64_t> old(2 * slots_.size(), 0);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint64_t entry : old) {
        if (entry == 0) continue;
        // Reinserts from the stored hash, without reading any text.
        std::size_t slot = HashIn(entry) & mask;
        while (slots_[slot] != 0) slot = (slot + 1) & mask;
        slots_[slot] = entry;
    }
}

void TDistinctTexts::RebuildLookup() {
    std::size_t size = 16;
    while (size < 2 * (Count() + 1)) size *= 2;
    slots_.assign(size, 0);
    for (std::uint32_t number = 0; number < Count(); ++number) {
        const std::uint32_t hash = Hash(Text(number));
        slots_[SlotOf(Text(number), hash)] = std::uint64_t{hash} << 32 | (number + 1);
    }
}

}  // namespace tavisto
