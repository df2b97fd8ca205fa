// On POSIX hosts the German collation is ICU's.

#include <unicode/ucol.h>
#include <unicode/utypes.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "platform/GermanCollation.h"

namespace tavisto {

struct TGermanCollation::THostCollator {
    struct Close {
        void operator()(UCollator* collator) const { ucol_close(collator); }
    };
    std::unique_ptr<UCollator, Close> collator;
    // Used again for every text.
    std::vector<std::uint8_t> key = std::vector<std::uint8_t>(256);
};

TGermanCollation::TGermanCollation() : host_(std::make_unique<THostCollator>()) {
    UErrorCode status = U_ZERO_ERROR;
    host_->collator.reset(ucol_open("de_DE", &status));
    if (U_SUCCESS(status)) {
        ucol_setAttribute(host_->collator.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(host_->collator.get(), UCOL_STRENGTH, UCOL_SECONDARY, &status);
    }
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("No German collation to sort by: ") +
                                 u_errorName(status));
    }
}

TGermanCollation::~TGermanCollation() = default;

void TGermanCollation::AppendKey(std::u16string_view text, std::string& keys) {
    static_assert(sizeof(UChar) == sizeof(char16_t));
    const auto* source = reinterpret_cast<const UChar*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::vector<std::uint8_t>& key = host_->key;
    for (;;) {
        const std::int32_t needed =
            ucol_getSortKey(host_->collator.get(), source, length, key.data(),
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

}  // namespace tavisto
