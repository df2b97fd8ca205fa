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

#include "app/sorting/RadixSort.h"
#include "app/grid/TextDecoding.h"

namespace tavisto {

void TGermanCollator::AppendKey(std::string_view bytes, std::string& keys) {
    DecodeTextInto(bytes, text_);
    const auto* source = reinterpret_cast<const char16_t*>(text_.utf16());
    collation_.AppendKey(std::u16string_view(source, static_cast<std::size_t>(text_.size())), keys);
}

namespace {

// Texts whose keys make one block: the share of work the threads that make keys take in turn.
constexpr std::uint32_t kTextsPerBlock = 1 << 15;

// The sort keys of the kTextsPerBlock texts from a multiple of it, one after another.
struct TKeyBlock {
    std::string bytes;
    std::vector<std::size_t> starts;  // one per text, and the end
};

// A text, and eight bytes of its sort key read as a big-endian number (zeros after the key's
// end): most texts are ordered by the first eight alone.
struct TKeyed {
    std::uint64_t lead;
    std::uint32_t text;
    // Set by SortByKeys: the key is the same as that of the text before.
    bool sameAsBefore;
};

// Sort keys hold no zero byte before their closing one.
std::uint64_t LeadOf(const char* key) {
    std::uint64_t lead = 0;
    bool ended = false;
    for (int at = 0; at < 8; ++at) {
        ended = ended || key[at] == 0;
        lead = lead << 8 | (ended ? 0 : static_cast<unsigned char>(key[at]));
    }
    return lead;
}

// The keys of every text, block by block.
class TKeys {
public:
    explicit TKeys(const std::vector<TKeyBlock>& blocks) : blocks_(blocks) {}

    const char* KeyOf(std::uint32_t text) const {
        const TKeyBlock& block = blocks_[text / kTextsPerBlock];
        return block.bytes.data() + block.starts[text % kTextsPerBlock];
    }

private:
    const std::vector<TKeyBlock>& blocks_;
};

// Sorts keyed by their keys, whose first depth bytes they share and whose next eight are in
// their leads: by the leads, then each run of equal leads by the eight bytes after, until the
// keys part or end. Each key is read once per eight bytes it shares with others, not once per
// comparison.
void SortByKeys(std::span<TKeyed> keyed, const TKeys& keys, std::size_t depth) {
    SortByNumberBytes(keyed.data(), keyed.data() + keyed.size(), 56,
                      [](const TKeyed& element) { return element.lead; });
    for (std::size_t begin = 0; begin < keyed.size();) {
        std::size_t end = begin + 1;
        while (end < keyed.size() && keyed[end].lead == keyed[begin].lead) ++end;
        keyed[begin].sameAsBefore = false;
        const bool keysEnded = (keyed[begin].lead & 0xFF) == 0;
        if (keysEnded) {
            for (std::size_t same = begin + 1; same < end; ++same) keyed[same].sameAsBefore = true;
        } else if (end - begin > 1) {
            for (std::size_t next = begin; next < end; ++next) {
                keyed[next].lead = LeadOf(keys.KeyOf(keyed[next].text) + depth + 8);
            }
            SortByKeys(keyed.subspan(begin, end - begin), keys, depth + 8);
        }
        begin = end;
    }
}

// As SortByKeys, on two threads when there are enough texts to be worth it: the texts whose keys
// begin below the lead of a middle one on this thread, the others on another, so that the two
// parts need no merging.
void SortByKeysOnTwoThreads(std::span<TKeyed> keyed, const TKeys& keys) {
    constexpr std::size_t kTextsWorthAThread = 20'000;
    constexpr std::size_t kSamples = 255;
    if (keyed.size() < kTextsWorthAThread) {
        SortByKeys(keyed, keys, 0);
        return;
    }
    std::vector<std::uint64_t> leads;
    for (std::size_t sample = 0; sample < kSamples; ++sample) {
        leads.push_back(keyed[sample * keyed.size() / kSamples].lead);
    }
    std::nth_element(leads.begin(), leads.begin() + kSamples / 2, leads.end());
    const std::uint64_t middle = leads[kSamples / 2];
    const auto lower = static_cast<std::size_t>(
        std::partition(keyed.begin(), keyed.end(),
                       [middle](const TKeyed& text) { return text.lead < middle; }) -
        keyed.begin());
    std::future<void> upperPart;
    try {
        upperPart = std::async(std::launch::async, SortByKeys, keyed.subspan(lower),
                               std::cref(keys), std::size_t{0});
    } catch (const std::system_error&) {
        SortByKeys(keyed.subspan(lower), keys, 0);
    }
    SortByKeys(keyed.first(lower), keys, 0);
    if (upperPart.valid()) upperPart.get();
}

// Makes the keys of the texts keyed.size() from first into block, and their leads.
void MakeBlock(TGermanCollator& collator, const TDistinctTexts& texts, std::uint32_t first,
               std::span<TKeyed> keyed, TKeyBlock& block) {
    const auto end = first + static_cast<std::uint32_t>(keyed.size());
    block.starts.reserve(keyed.size() + 1);
    // Keys of Latin texts take about a byte per letter and a few more.
    block.bytes.reserve(texts.BytesOf(first, end) + 8 * keyed.size());
    for (std::uint32_t text = first; text < end; ++text) {
        block.starts.push_back(block.bytes.size());
        collator.AppendKey(texts.Text(text), block.bytes);
    }
    block.starts.push_back(block.bytes.size());
    for (std::size_t index = 0; index < keyed.size(); ++index) {
        keyed[index] = {LeadOf(block.bytes.data() + block.starts[index]),
                        first + static_cast<std::uint32_t>(index), false};
    }
}

// The keys of every text, and their leads in keyed, made block by block on as many threads as
// the machine has cores for (each with a collator of its own): a thread that is slowed down
// holds up no more than one block.
std::vector<TKeyBlock> MakeKeys(const TDistinctTexts& texts, std::span<TKeyed> keyed) {
    constexpr unsigned kMostThreads = 8;
    const std::size_t blockCount = (keyed.size() + kTextsPerBlock - 1) / kTextsPerBlock;
    std::vector<TKeyBlock> blocks(blockCount);
    std::atomic<std::size_t> nextBlock{0};
    const auto makeBlocks = [&] {
        TGermanCollator collator;
        for (std::size_t block = nextBlock++; block < blockCount; block = nextBlock++) {
            const std::size_t first = block * kTextsPerBlock;
            MakeBlock(
                collator, texts, static_cast<std::uint32_t>(first),
                keyed.subspan(first, std::min<std::size_t>(kTextsPerBlock, keyed.size() - first)),
                blocks[block]);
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
    return blocks;
}

}  // namespace

// A column of nearly distinct texts has as many keys as records, which take most of a sort to
// make: they are made on every core.
std::vector<std::uint64_t> CollationRanks(TDistinctTexts texts) {
    texts.DropLookup();
    const auto count = static_cast<std::uint32_t>(texts.Count());
    std::vector<TKeyed> keyed(count);
    const std::vector<TKeyBlock> blocks = MakeKeys(texts, keyed);
    texts.Clear();
    SortByKeysOnTwoThreads(keyed, TKeys(blocks));
    std::vector<std::uint64_t> rankOfText(count);
    std::uint64_t rank = 0;
    for (std::size_t place = 0; place < keyed.size(); ++place) {
        if (place > 0 && !keyed[place].sameAsBefore) ++rank;
        rankOfText[keyed[place].text] = rank;
    }
    return rankOfText;
}

}  // namespace tavisto
