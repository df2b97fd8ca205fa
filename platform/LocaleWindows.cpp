/*
 * Asks the user's default locale for its decimal and time separators, reusing one small buffer; a
 * query that returns zero leaves that separator at its default.
 */
#include <windows.h>

#include "platform/Locale.h"

namespace tavisto {

TFormatSettings ReadSystemFormatSettings() {
    TFormatSettings settings;
    char buffer[8] = {};
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, sizeof buffer) > 0) {
        settings.DecimalSeparator = SingleByte(buffer, '.');
    }
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, buffer, sizeof buffer) > 0) {
        settings.TimeSeparator = SingleByte(buffer, ':');
    }
    return settings;
}

}  // namespace tavisto
