// On POSIX hosts the German collation is ICU's.

#include <dlfcn.h>
#include <unicode/ucol.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/GermanCollation.h"

namespace tavisto {

namespace {

// The name ICU's header gives a call: its own with the library's version appended.
#define TAVISTO_ICU_NAME_OF(call) #call
#define TAVISTO_ICU_NAME(call) TAVISTO_ICU_NAME_OF(call)

// ICU is loaded when the first text is collated, not when the program starts: loading it made
// csvtable start in 6.0 ms instead of 4.2, and most of its commands never collate. It stays
// loaded.
struct TIcuCalls {
    decltype(&ucol_open) open = nullptr;
    decltype(&ucol_close) close = nullptr;
    decltype(&ucol_setAttribute) setAttribute = nullptr;
    decltype(&ucol_getSortKey) getSortKey = nullptr;
    decltype(&u_errorName) errorName = nullptr;
};

TIcuCalls LoadIcu() {
    void* library = dlopen(TAVISTO_ICU_I18N_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        throw std::runtime_error(std::string("No German collation to sort by: ") + dlerror());
    }
    TIcuCalls calls;
    const auto find = [library](auto& call, const char* name) {
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, name));
        if (call == nullptr) {
            throw std::runtime_error(std::string("No German collation to sort by: ") + name +
                                     " is not in " TAVISTO_ICU_I18N_LIBRARY);
        }
    };
    find(calls.open, TAVISTO_ICU_NAME(ucol_open));
    find(calls.close, TAVISTO_ICU_NAME(ucol_close));
    find(calls.setAttribute, TAVISTO_ICU_NAME(ucol_setAttribute));
    find(calls.getSortKey, TAVISTO_ICU_NAME(ucol_getSortKey));
    find(calls.errorName, TAVISTO_ICU_NAME(u_errorName));
    return calls;
}

// Raises when ICU cannot be loaded; the next call tries again.
const TIcuCalls& Icu() {
    static const TIcuCalls calls = LoadIcu();
    return calls;
}

// The primary weights of the ASCII characters whose keys, alone and next to any other of them,
// are just their primary weights put together (no contraction, no compression), followed by
// what follows those of as many letters "a": the key of a text of such characters needs the
// collator only for that rest, once per length. Found from the collator itself, so that it holds
// for the host's version of it.
struct TPrimaryTable {
    // Up to two bytes a character, the first above, and their number: 0 for a character that is
    // not in the table.
    std::array<std::uint16_t, 128> weight{};
    std::array<std::uint8_t, 128> length{};
};

std::string WholeKey(UCollator* collator, std::u16string_view text) {
    std::vector<std::uint8_t> key(64);
    const auto* source = reinterpret_cast<const UChar*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t needed = Icu().getSortKey(collator, source, length, key.data(), 64);
    if (needed > 64) {
        key.resize(static_cast<std::size_t>(needed));
        needed = Icu().getSortKey(collator, source, length, key.data(), needed);
    }
    return needed <= 0 ? std::string() : std::string(key.begin(), key.begin() + needed);
}

TPrimaryTable MakePrimaryTable(UCollator* collator) {
    TPrimaryTable table;
    std::string primaries[128];
    for (char16_t c = 0x20; c < 0x7F; ++c) {
        const std::string key = WholeKey(collator, std::u16string(1, c));
        // One or two primary bytes, then the common secondary weight alone.
        const std::size_t end = key.find('\x01');
        if (end < 1 || end > 2 || key.substr(end) != std::string("\x01\x05\x00", 3)) continue;
        primaries[c] = key.substr(0, end);
    }
    // What follows the primary weights of two such characters: that of any two of them.
    const std::string afterTwo = WholeKey(collator, u"aa").substr(2);
    for (char16_t a = 0x20; a < 0x7F; ++a) {
        for (char16_t b = 0x20; b < 0x7F && !primaries[a].empty(); ++b) {
            if (primaries[b].empty()) continue;
            const std::string joined = primaries[a] + primaries[b] + afterTwo;
            if (WholeKey(collator, std::u16string{a, b}) != joined) {
                primaries[a].clear();
                primaries[b].clear();
            }
        }
    }
    for (char16_t c = 0x20; c < 0x7F; ++c) {
        const std::string& primary = primaries[c];
        table.length[c] = static_cast<std::uint8_t>(primary.size());
        for (const char byte : primary) {
            table.weight[c] =
                static_cast<std::uint16_t>(table.weight[c] << 8 | static_cast<unsigned char>(byte));
        }
    }
    return table;
}

// The places of the table's characters whose weights no other's begin and come after the byte
// that follows the primary weights in a key: texts of those compare as their places do.
TGermanCollation::TAsciiPlaces MakeAsciiPlaces(const TPrimaryTable& table, UCollator* collator) {
    TGermanCollation::TAsciiPlaces places;
    const auto* first = std::find_if(table.length.begin(), table.length.end(),
                                     [](std::uint8_t length) { return length > 0; });
    if (first == table.length.end()) return places;
    const auto sample = static_cast<char16_t>(first - table.length.begin());
    const std::string key = WholeKey(collator, std::u16string(1, sample));
    if (key.size() <= *first) return places;
    const auto afterPrimaries = static_cast<unsigned char>(key[*first]);
    // Weights as bytes, the first above, a single byte followed by a zero one.
    std::array<std::uint16_t, 128> aligned{};
    std::array<bool, 128> kept{};
    for (std::size_t c = 0; c < 128; ++c) {
        aligned[c] = static_cast<std::uint16_t>(table.weight[c] << (table.length[c] == 1 ? 8 : 0));
        kept[c] = table.length[c] > 0 && (aligned[c] >> 8) > afterPrimaries;
    }
    // A single byte that begins the weights of another: only the shorter has to go.
    for (std::size_t a = 0; a < 128; ++a) {
        for (std::size_t b = 0; b < 128; ++b) {
            if (table.length[a] == 1 && table.length[b] == 2 && kept[b] &&
                (aligned[a] >> 8) == (aligned[b] >> 8)) {
                kept[a] = false;
            }
        }
    }
    std::vector<std::uint16_t> weights;
    for (std::size_t c = 0; c < 128; ++c) {
        if (kept[c]) weights.push_back(aligned[c]);
    }
    std::sort(weights.begin(), weights.end());
    weights.erase(std::unique(weights.begin(), weights.end()), weights.end());
    for (std::size_t c = 0; c < 128; ++c) {
        if (!kept[c]) continue;
        const auto at = std::lower_bound(weights.begin(), weights.end(), aligned[c]);
        places.place[c] = static_cast<std::uint8_t>(at - weights.begin() + 1);
        places.keyBytes[c] = table.length[c];
    }
    return places;
}

}  // namespace

struct TGermanCollation::THostCollator {
    struct Close {
        void operator()(UCollator* collator) const { Icu().close(collator); }
    };
    std::unique_ptr<UCollator, Close> collator;
    // Used again for every text.
    std::vector<std::uint8_t> key = std::vector<std::uint8_t>(256);
    std::string whole;
    const TPrimaryTable* primaries = nullptr;
    const TAsciiPlaces* places = nullptr;
    // By length n: what follows the primary weights in the key of n letters "a"; made when needed.
    std::vector<std::string> restOfLength;
};

TGermanCollation::TGermanCollation() : host_(std::make_unique<THostCollator>()) {
    UErrorCode status = U_ZERO_ERROR;
    const TIcuCalls& icu = Icu();
    host_->collator.reset(icu.open("de_DE", &status));
    if (U_SUCCESS(status)) {
        icu.setAttribute(host_->collator.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        icu.setAttribute(host_->collator.get(), UCOL_STRENGTH, UCOL_SECONDARY, &status);
    }
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("No German collation to sort by: ") +
                                 icu.errorName(status));
    }
    static const TPrimaryTable table = MakePrimaryTable(host_->collator.get());
    host_->primaries = &table;
    static const TAsciiPlaces places = MakeAsciiPlaces(table, host_->collator.get());
    host_->places = &places;
}

const TGermanCollation::TAsciiPlaces& TGermanCollation::AsciiPlaces() const {
    return *host_->places;
}

TGermanCollation::~TGermanCollation() = default;

void TGermanCollation::AppendKey(std::u16string_view text, std::string& keys) {
    static_assert(sizeof(UChar) == sizeof(char16_t));
    const auto* source = reinterpret_cast<const UChar*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::vector<std::uint8_t>& key = host_->key;
    for (;;) {
        const std::int32_t needed =
            Icu().getSortKey(host_->collator.get(), source, length, key.data(),
                             static_cast<std::int32_t>(key.size()));
        if (needed <= 0) throw std::runtime_error("A text has no sort key");
        if (static_cast<std::size_t>(needed) <= key.size()) {
            keys.append(reinterpret_cast<const char*>(key.data()),
                        static_cast<std::size_t>(needed));
            return;
        }
        key.resize(static_cast<std::size_t>(needed));
    }
}

namespace {

// The part of the key of text from offset on as KeyPart gives it, for a text whose characters up
// to the part's end are in table; none for another text. rests holds what follows the primary
// weights of n table characters, by n, and gets what is missing.
template <typename Char>
std::optional<std::uint64_t> TablePart(std::basic_string_view<Char> text, std::size_t offset,
                                       const TPrimaryTable& table, UCollator* collator,
                                       std::vector<std::string>& rests) {
    const std::size_t end = offset + 8;
    std::uint64_t part = 0;
    std::size_t made = 0;
    const auto add = [&](unsigned byte) {
        if (made++ >= offset) part = part << 8 | byte;
        return made == end;
    };
    for (const Char c : text) {
        const auto code = static_cast<std::make_unsigned_t<Char>>(c);
        const unsigned length = code < 128 ? table.length[code] : 0;
        if (length == 0) return std::nullopt;
        for (unsigned byte = length; byte-- > 0;) {
            if (add(table.weight[code] >> (8 * byte) & 0xFFu)) return part;
        }
    }
    if (rests.size() <= text.size()) rests.resize(text.size() + 1);
    std::string& rest = rests[text.size()];
    if (rest.empty()) {
        rest = WholeKey(collator, std::u16string(text.size(), u'a')).substr(text.size());
    }
    for (const char byte : rest) {
        if (add(static_cast<unsigned char>(byte))) return part;
    }
    while (made < end) add(0);
    return part;
}

}  // namespace

std::uint64_t TGermanCollation::KeyPart(std::u16string_view text, std::size_t offset) {
    if (const auto part = TablePart(text, offset, *host_->primaries, host_->collator.get(),
                                    host_->restOfLength)) {
        return *part;
    }
    // A character of another kind before the part is made: the collator makes the whole key.
    host_->whole.clear();
    AppendKey(text, host_->whole);
    return PartOf(host_->whole, offset);
}

std::optional<std::uint64_t> TGermanCollation::AsciiKeyPart(std::string_view text,
                                                            std::size_t offset) {
    return TablePart(text, offset, *host_->primaries, host_->collator.get(), host_->restOfLength);
}

}  // namespace tavisto
