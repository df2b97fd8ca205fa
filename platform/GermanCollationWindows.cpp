// On Windows the German collation is the system's own, through its sort keys.

#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/GermanCollation.h"

namespace tavisto {

struct TGermanCollation::THostCollator {
    // Used again for every text.
    std::vector<BYTE> key = std::vector<BYTE>(256);
    // The whole key of the text KeyPart looks at.
    std::string whole;
};

namespace {

constexpr const wchar_t* kGerman = L"de-DE";
constexpr DWORD kCaseIgnored = LCMAP_SORTKEY | LINGUISTIC_IGNORECASE;

}  // namespace

TGermanCollation::TGermanCollation() : host_(std::make_unique<THostCollator>()) {
    if (IsValidLocaleName(kGerman) == 0) {
        throw std::runtime_error("No German collation to sort by");
    }
}

TGermanCollation::~TGermanCollation() = default;

void TGermanCollation::AppendKey(std::u16string_view text, std::string& keys) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    const auto* source = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    std::vector<BYTE>& key = host_->key;
    // An empty text has the key of nothing: the zero byte alone sorts first.
    if (length == 0) {
        keys.push_back('\0');
        return;
    }
    const int needed =
        LCMapStringEx(kGerman, kCaseIgnored, source, length, nullptr, 0, nullptr, nullptr, 0);
    if (needed <= 0) throw std::runtime_error("A text has no sort key");
    if (static_cast<std::size_t>(needed) > key.size()) key.resize(static_cast<std::size_t>(needed));
    const int made =
        LCMapStringEx(kGerman, kCaseIgnored, source, length, reinterpret_cast<LPWSTR>(key.data()),
                      needed, nullptr, nullptr, 0);
    if (made <= 0) throw std::runtime_error("A text has no sort key");
    // The key ends with its own zero byte.
    keys.append(reinterpret_cast<const char*>(key.data()), static_cast<std::size_t>(made));
}

std::uint64_t TGermanCollation::KeyPart(std::u16string_view text, std::size_t offset) {
    host_->whole.clear();
    AppendKey(text, host_->whole);
    return PartOf(host_->whole, offset);
}

// The system's keys are not made of weights per character that could be put together here.
const TGermanCollation::TAsciiPlaces& TGermanCollation::AsciiPlaces() const {
    static const TAsciiPlaces none;
    return none;
}

std::optional<std::uint64_t> TGermanCollation::AsciiKeyPart(std::string_view /*text*/,
                                                            std::size_t /*offset*/) {
    return std::nullopt;
}

}  // namespace tavisto
