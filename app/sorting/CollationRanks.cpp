#include "app/sorting/CollationRanks.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <future>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "app/common/TextDecoding.h"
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

using TAsciiPlaces = TGermanCollation::TAsciiPlaces;

// In a lead of places: a character without a place, and every one after it.
constexpr std::uint64_t kNoPlace = 0xFF;

// The places of the eight characters of text from depth on, one a byte and the first above, 0
// after the text's end.
std::uint64_t PlacesAt(std::string_view text, std::size_t depth, const TAsciiPlaces& places) {
    std::uint64_t lead = 0;
    bool placed = true;
    for (std::size_t at = depth; at < depth + 8; ++at) {
        std::uint64_t place = 0;
        if (at < text.size()) {
            const auto c = static_cast<unsigned char>(text[at]);
            place = c < 128 ? places.place[c] : 0;
        }
        placed = placed && (place != 0 || at >= text.size());
        lead = lead << 8 | (placed ? place : kNoPlace);
    }
    return lead;
}

// The number of the first bytes of lead that hold places: 8 when all do.
int PlacedBytes(std::uint64_t lead) {
    int bytes = 0;
    while (bytes < 8 && (lead >> (56 - 8 * bytes) & 0xFF) != kNoPlace) ++bytes;
    return bytes;
}

// The top bytes of a lead, the others zero.
std::uint64_t TopBytes(std::uint64_t lead, int bytes) {
    return bytes == 0 ? 0 : lead & ~std::uint64_t{0} << (64 - 8 * bytes);
}

// The key bytes of the first chars characters of text, all with places.
std::size_t KeyBytesOf(std::string_view text, std::size_t chars, const TAsciiPlaces& places) {
    std::size_t bytes = 0;
    for (std::size_t at = 0; at < chars; ++at) {
        bytes += places.keyBytes[static_cast<unsigned char>(text[at])];
    }
    return bytes;
}

bool HasPlace(char c, const TAsciiPlaces& places) {
    const auto code = static_cast<unsigned char>(c);
    return code < 128 && places.place[code] != 0;
}

// As many first characters of text as have places, up to most.
std::size_t PlacedCharacters(std::string_view text, std::size_t most, const TAsciiPlaces& places) {
    std::size_t at = 0;
    while (at < most && at < text.size() && HasPlace(text[at], places)) ++at;
    return at;
}

// The first characters of text that have places and whose key bytes lie within the first
// keyBytes.
std::size_t PlacedCharactersWithin(std::string_view text, std::size_t keyBytes,
                                   const TAsciiPlaces& places) {
    std::size_t chars = 0;
    for (std::size_t bytes = 0; chars < text.size() && HasPlace(text[chars], places); ++chars) {
        bytes += places.keyBytes[static_cast<unsigned char>(text[chars])];
        if (bytes > keyBytes) break;
    }
    return chars;
}

// Sets the lead of each of run to leadOf(its text). Texts lie all over memory: those a few
// places ahead are asked for early, so that their fetching overlaps.
template <typename LeadOf>
void SetLeads(std::span<TKeyed> run, const TDistinctTexts& texts, LeadOf leadOf) {
    constexpr std::size_t kAhead = 8;
    for (std::size_t at = 0; at < run.size(); ++at) {
        if (at + 2 * kAhead < run.size()) texts.PrefetchWhere(run[at + 2 * kAhead].Text());
        if (at + kAhead < run.size()) texts.Prefetch(run[at + kAhead].Text());
        run[at].SetLead(leadOf(texts.Text(run[at].Text())));
    }
}

// The characters of text from from on, up to most, that have the places of those of first.
std::size_t SamePlaces(std::string_view text, std::string_view first, std::size_t from,
                       std::size_t most, const TAsciiPlaces& places) {
    std::size_t at = from;
    while (at < most && at < text.size() && at < first.size() && HasPlace(text[at], places) &&
           places.place[static_cast<unsigned char>(text[at])] ==
               places.place[static_cast<unsigned char>(first[at])]) {
        ++at;
    }
    return at - from;
}

// Sets the leads of run, whose keys agree in their first keyBytes, to the places of their texts
// from the first characters they share on, all with places, and returns that many characters:
// 0 when their key bytes would not reach beyond minKeyBytes. Texts that share a key's bytes share
// their characters; those that share more (all calculations of one kind) are found from three
// of them and checked on all, which spares a pass over the texts for every eight characters.
std::size_t SetLeadsAfterSharedPlaces(std::span<TKeyed> run, const TDistinctTexts& texts,
                                      const TAsciiPlaces& places, std::size_t keyBytes,
                                      std::size_t minKeyBytes) {
    const std::string_view first = texts.Text(run[0].Text());
    std::size_t shared = PlacedCharactersWithin(first, keyBytes, places);
    std::size_t beyond = std::numeric_limits<std::size_t>::max();
    for (const TKeyed& sample : {run[run.size() / 2], run.back()}) {
        beyond = std::min(
            beyond, SamePlaces(texts.Text(sample.Text()), first, shared, first.size(), places));
    }
    while (KeyBytesOf(first, shared, places) > minKeyBytes) {
        std::size_t placedInAll = shared;
        std::size_t beyondInAll = beyond;
        SetLeads(run, texts, [&](std::string_view text) {
            placedInAll = PlacedCharacters(text, placedInAll, places);
            beyondInAll = SamePlaces(text, first, shared, shared + beyondInAll, places);
            return PlacesAt(text, shared + beyond, places);
        });
        if (placedInAll == shared && beyondInAll == beyond) return shared + beyond;
        // Every text shares what all of them were found to share.
        if (placedInAll == shared) {
            beyond = beyondInAll;
        } else {
            shared = placedInAll;
            beyond = 0;
        }
    }
    return 0;
}

void SortByPlaces(std::span<TKeyed> keyed, TGermanCollator& collator, const TDistinctTexts& texts,
                  std::size_t depth);

// Sorts keyed by their keys, whose first depth bytes they share and whose next eight are in
// their leads: by the leads, then each run of equal leads by what follows, until the keys part
// or end. A run whose texts share their first characters, all with places, goes on by the
// places of the characters after those.
void SortByKeys(std::span<TKeyed> keyed, TGermanCollator& collator, const TDistinctTexts& texts,
                std::size_t depth) {
    SortByNumberBytes(keyed.data(), keyed.data() + keyed.size(), 56,
                      [](const TKeyed& element) { return element.Lead(); });
    const TAsciiPlaces& places = collator.Places();
    for (std::size_t begin = 0; begin < keyed.size();) {
        std::size_t end = begin + 1;
        const std::uint64_t lead = keyed[begin].Lead();
        while (end < keyed.size() && keyed[end].Lead() == lead) ++end;
        keyed[begin].SetSameAsBefore(false);
        const std::span<TKeyed> run = keyed.subspan(begin, end - begin);
        // Keys hold no zero byte before their closing one.
        const bool keysEnded = (lead & 0xFF) == 0;
        if (keysEnded) {
            for (TKeyed& same : run.subspan(1)) same.SetSameAsBefore(true);
        } else if (run.size() > 1) {
            if (const std::size_t shared =
                    SetLeadsAfterSharedPlaces(run, texts, places, depth + 8, depth)) {
                SortByPlaces(run, collator, texts, shared);
            } else {
                SetLeads(run, texts,
                         [&](std::string_view text) { return collator.KeyPart(text, depth + 8); });
                SortByKeys(run, collator, texts, depth + 8);
            }
        }
        begin = end;
    }
}

// Sorts keyed by the places of their texts' characters, whose first depth they share and whose
// next eight are in their leads: by the leads, then each run of equal leads by the eight after,
// until the texts part or end. Texts with a character without a place, and all that share the
// places before it, are sorted by their keys from there on.
void SortByPlaces(std::span<TKeyed> keyed, TGermanCollator& collator, const TDistinctTexts& texts,
                  std::size_t depth) {
    SortByNumberBytes(keyed.data(), keyed.data() + keyed.size(), 56,
                      [](const TKeyed& element) { return element.Lead(); });
    const TAsciiPlaces& places = collator.Places();
    // From the last: a character without a place sorts after every place, so the texts that
    // share the places before it come right before it.
    for (std::size_t end = keyed.size(); end > 0;) {
        const std::uint64_t lead = keyed[end - 1].Lead();
        const int placed = PlacedBytes(lead);
        const std::uint64_t sharedPlaces = TopBytes(lead, placed);
        std::size_t begin = end - 1;
        while (begin > 0 && TopBytes(keyed[begin - 1].Lead(), placed) == sharedPlaces) --begin;
        const std::span<TKeyed> run = keyed.subspan(begin, end - begin);
        if (run.size() == 1) {
            // A text alone is in order, and its key differs from the one before: no key needed.
            run[0].SetSameAsBefore(false);
        } else if (placed < 8) {
            const std::size_t keyBytes = KeyBytesOf(
                texts.Text(run[0].Text()), depth + static_cast<std::size_t>(placed), places);
            SetLeads(run, texts,
                     [&](std::string_view text) { return collator.KeyPart(text, keyBytes); });
            SortByKeys(run, collator, texts, keyBytes);
        } else {
            run[0].SetSameAsBefore(false);
            // Places are never 0: a 0 is past the text's end.
            if ((lead & 0xFF) == 0) {
                for (TKeyed& same : run.subspan(1)) same.SetSameAsBefore(true);
            } else {
                SetLeads(run, texts,
                         [&](std::string_view text) { return PlacesAt(text, depth + 8, places); });
                SortByPlaces(run, collator, texts, depth + 8);
            }
        }
        end = begin;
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
