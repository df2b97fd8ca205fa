/*
 * Builds one POSIX locale object per category from the environment, reads its separator, then
 * frees it; a locale that cannot be built leaves that separator at its default.
 */
#include <langinfo.h>
#include <locale.h>

#include "platform/Locale.h"

namespace tavisto {

TFormatSettings ReadSystemFormatSettings() {
    TFormatSettings settings;
    if (locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr))) {
        settings.DecimalSeparator = SingleByte(nl_langinfo_l(RADIXCHAR, numeric), '.');
        freelocale(numeric);
    }
    if (locale_t time = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr))) {
        const char* pattern = nl_langinfo_l(T_FMT, time);
        // A null pattern goes in as empty text, which has no separator after an hour and so yields
        // ':'.
        settings.TimeSeparator = TimeSeparatorOfPattern(pattern != nullptr ? pattern : "");
        freelocale(time);
    }
    return settings;
}

}  // namespace tavisto
