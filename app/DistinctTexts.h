#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavisto {

// The distinct texts of a column, numbered 0, 1, ... in the order they were first met, kept in
// one block: a million texts cost no million allocations.
class TDistinctTexts {
public:
    // The number of text; a text not met before is added.
    std::uint32_t NumberOf(std::string_view text);
    std::size_t Count() const { return starts_.size() - 1; }
    std::string_view Text(std::uint32_t number) const {
        return std::string_view(bytes_).substr(starts_[number],
                                               starts_[number + 1] - starts_[number]);
    }
    void Clear();

private:
    static std::size_t Hash(std::string_view text);
    // The slot that holds text, or the empty slot where it belongs.
    std::size_t SlotOf(std::string_view text, std::size_t hash) const;
    void Grow();

    std::string bytes_;
    std::vector<std::size_t> starts_{0};
    // Open addressing: a text's number plus one, 0 for an empty slot; never more than half full.
    std::vector<std::uint32_t> slots_ = std::vector<std::uint32_t>(16, 0);
};

}  // namespace tavisto
