/*
 * Numbers texts in first-seen order: NumberOf probes an open-addressing table with linear probing
 * and, for a new text, appends its bytes to one string and its end to starts_, so text n spans
 * starts_[n] to starts_[n+1]. The table size stays a power of two, so a mask picks the slot.
 */
#include "app/DistinctTexts.h"

#include <functional>

namespace tavisto {

std::uint32_t TDistinctTexts::NumberOf(std::string_view text) {
    std::size_t slot = SlotOf(text, Hash(text));
    if (slots_[slot] != 0) return slots_[slot] - 1;
    const auto number = static_cast<std::uint32_t>(Count());
    bytes_ += text;
    starts_.push_back(bytes_.size());
    slots_[slot] = number + 1;
    // Checked after the insert: 8 texts in 16 slots keep the table, and the ninth (18 > 16)
    // doubles it to 32.
    if (2 * Count() > slots_.size()) Grow();
    return number;
}

void TDistinctTexts::Clear() {
    bytes_.clear();
    starts_.assign(1, 0);
    slots_.assign(16, 0);
}

std::size_t TDistinctTexts::Hash(std::string_view text) {
    return std::hash<std::string_view>{}(text);
}

std::size_t TDistinctTexts::SlotOf(std::string_view text, std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        if (slots_[slot] == 0 || Text(slots_[slot] - 1) == text) return slot;
    }
}

void TDistinctTexts::Grow() {
    std::vector<std::uint32_t> old(2 * slots_.size(), 0);
    old.swap(slots_);
    for (const std::uint32_t entry : old) {
        if (entry != 0) slots_[SlotOf(Text(entry - 1), Hash(Text(entry - 1)))] = entry;
    }
}

}  // namespace tavisto
