#pragma once

#include <QLocale>
#include <QString>

namespace tavisto {

// A count as the statistics write it: "1.000.000".
inline QString GermanNumber(long long number) {
    return QLocale(QLocale::German).toString(number);
}

// A count with its noun: "1 Eintrag", "2 Einträge".
inline QString GermanCount(long long number, const QString& one, const QString& many) {
    return GermanNumber(number) + QLatin1Char(' ') + (number == 1 ? one : many);
}

}  // namespace tavisto
