#include "app/sorting/CollationRanks.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <future>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "app/grid/TextDecoding.h"
#include "app/sorting/RadixSort.h"

namespace tavisto {

std::u16string_view TGermanCollator::Decoded(std::string_view bytes) {
    // ASCII, the most of a log's texts, reads the same in every encoding.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; })) {
        ascii_.assign(bytes.begin(), bytes.end());
        return ascii_;
    }
    DecodeTextInto(bytes, text_);
    return {reinterpret_cast<const char16_t*>(text_.utf16()),
            static_cast<std::size_t>(text_.size())};
}

void TGermanCollator::AppendKey(std::string_view bytes, std::string& keys) {
    collation_.AppendKey(Decoded(bytes), keys);
}

std::uint64_t TGermanCollator::KeyPart(std::string_view bytes, std::size_t offset) {
    // The part of a text that begins in ASCII mostly needs neither decoding nor the collator.
    if (const auto part = collation_.AsciiKeyPart(bytes, offset)) return *part;
    return collation_.KeyPart(Decoded(bytes), offset);
}

namespace {

// Texts whose leads make one block: the share of work the threads that make leads take in turn.
constexpr std::uint32_t kTextsPerBlock = 1 << 15;

// A text, and eight bytes of its sort key (its part at the depth sorted by).
struct TKeyed {
    // 12 bytes, not 16: a million of them are moved about at every byte the sort looks at.
    std::uint32_t leadHigh;
    std::uint32_t leadLow;
    // The text's number, and above it whether the key is the same as that of the text before
    // (set by SortByKeys).
    std::uint32_t textAndSame;

    static constexpr std::uint32_t kSame = 0x80000000;

    TKeyed() = default;
    TKeyed(std::uint64_t lead, std::uint32_t text)
        : leadHigh(static_cast<std::uint32_t>(lead >> 32)),
          leadLow(static_cast<std::uint32_t>(lead)),
          textAndSame(text) {}
    std::uint64_t Lead() const { return std::uint64_t{leadHigh} << 32 | leadLow; }
    void SetLead(std::uint64_t lead) { *this = TKeyed(lead, textAndSame); }
    std::uint32_t Text() const { return textAndSame & ~kSame; }
    bool SameAsBefore() const { return (textAndSame & kSame) != 0; }
    void SetSameAsBefore(bool same) { textAndSame = same ? textAndSame | kSame : Text(); }
};

// Sorts keyed by their keys, whose first depth bytes they share and whose next eight are in
// their leads: by the leads, then each run of equal leads by the eight bytes after, until the
// keys part or end. Only texts that share all bytes so far are collated again.
void SortByKeys(std::span<TKeyed> keyed, TGermanCollator& collator, const TDistinctTexts& texts,
                std::size_t depth) {
    SortByNumberBytes(keyed.data(), keyed.data() + keyed.size(), 56,
                      [](const TKeyed& element) { return element.Lead(); });
    for (std::size_t begin = 0; begin < keyed.size();) {
        std::size_t end = begin + 1;
        const std::uint64_t lead = keyed[begin].Lead();
        while (end < keyed.size() && keyed[end].Lead() == lead) ++end;
        keyed[begin].SetSameAsBefore(false);
        // Keys hold no zero byte before their closing one.
        const bool keysEnded = (lead & 0xFF) == 0;
        if (keysEnded) {
            for (std::size_t same = begin + 1; same < end; ++same)
                keyed[same].SetSameAsBefore(true);
        } else if (end - begin > 1) {
            for (std::size_t next = begin; next < end; ++next) {
                keyed[next].SetLead(collator.KeyPart(texts.Text(keyed[next].Text()), depth + 8));
            }
            SortByKeys(keyed.subspan(begin, end - begin), collator, texts, depth + 8);
        }
        begin = end;
    }
}

// As SortByKeys from the first byte, on two threads when there are enough texts to be worth it
// (each with a collator of its own): the texts whose keys begin below the lead of a middle one
// on this thread, the others on another, so that the two parts need no merging.
void SortByKeysOnTwoThreads(std::span<TKeyed> keyed, const TDistinctTexts& texts) {
    constexpr std::size_t kTextsWorthAThread = 20'000;
    constexpr std::size_t kSamples = 255;
    const auto sortPart = [&texts](std::span<TKeyed> part) {
        TGermanCollator collator;
        SortByKeys(part, collator, texts, 0);
    };
    if (keyed.size() < kTextsWorthAThread) {
        sortPart(keyed);
        return;
    }
    std::vector<std::uint64_t> leads;
    for (std::size_t sample = 0; sample < kSamples; ++sample) {
        leads.push_back(keyed[sample * keyed.size() / kSamples].Lead());
    }
    std::nth_element(leads.begin(), leads.begin() + kSamples / 2, leads.end());
    const std::uint64_t middle = leads[kSamples / 2];
    const auto lower = static_cast<std::size_t>(
        std::partition(keyed.begin(), keyed.end(),
                       [middle](const TKeyed& text) { return text.Lead() < middle; }) -
        keyed.begin());
    std::future<void> upperPart;
    try {
        upperPart = std::async(std::launch::async, sortPart, keyed.subspan(lower));
    } catch (const std::system_error&) {
        sortPart(keyed.subspan(lower));
    }
    sortPart(keyed.first(lower));
    if (upperPart.valid()) upperPart.get();
}

// The first eight bytes of every text's key into keyed, block by block on as many threads as the
// machine has cores for (each with a collator of its own): a thread that is slowed down holds
// up no more than one block.
void MakeLeads(const TDistinctTexts& texts, std::span<TKeyed> keyed) {
    constexpr unsigned kMostThreads = 8;
    const std::size_t blockCount = (keyed.size() + kTextsPerBlock - 1) / kTextsPerBlock;
    std::atomic<std::size_t> nextBlock{0};
    const auto makeBlocks = [&] {
        TGermanCollator collator;
        for (std::size_t block = nextBlock++; block < blockCount; block = nextBlock++) {
            const std::size_t first = block * kTextsPerBlock;
            const std::size_t end = std::min<std::size_t>(first + kTextsPerBlock, keyed.size());
            for (std::size_t text = first; text < end; ++text) {
                const auto number = static_cast<std::uint32_t>(text);
                keyed[text] = TKeyed(collator.KeyPart(texts.Text(number), 0), number);
            }
        }
    };
    const std::size_t threads =
        std::min<std::size_t>({std::max(std::thread::hardware_concurrency(), 1U), kMostThreads,
                               std::max<std::size_t>(blockCount, 1)});
    // Declared after what they work on, so that leaving early waits for them before those go.
    std::vector<std::future<void>> helpers;
    for (std::size_t helper = 1; helper < threads; ++helper) {
        try {
            helpers.push_back(std::async(std::launch::async, makeBlocks));
        } catch (const std::system_error&) {
            // Fewer threads: the others take its blocks.
            break;
        }
    }
    makeBlocks();
    for (std::future<void>& helper : helpers) helper.get();
}

}  // namespace

TLargeVector<std::uint64_t> CollationRanks(TDistinctTexts texts) {
    texts.DropLookup();
    const auto count = static_cast<std::uint32_t>(texts.Count());
    TLargeVector<TKeyed> keyed(count);
    MakeLeads(texts, keyed);
    SortByKeysOnTwoThreads(keyed, texts);
    texts.Clear();
    TLargeVector<std::uint64_t> rankOfText(count);
    std::uint64_t rank = 0;
    for (std::size_t place = 0; place < keyed.size(); ++place) {
        if (place > 0 && !keyed[place].SameAsBefore()) ++rank;
        rankOfText[keyed[place].Text()] = rank;
    }
    return rankOfText;
}

}  // namespace tavisto
