#pragma once

#include <QString>

namespace tavisto {

// What the rows of the statistics count the entries by: their users, or, with several logs
// shown as one, their logs. The field, its caption, the caption of the totals row, and the
// forms a count of them takes ("von 3 Benutzern", "von 1 Quelle").
struct TUsageRowKind {
    const char* fieldName;
    QString caption;
    QString all;
    QString countOne;
    QString countMany;
};

inline const TUsageRowKind kUsageByUser{"BENUTZER", QStringLiteral("Benutzer"),
                                        QStringLiteral("Alle Benutzer"),
                                        QStringLiteral("Benutzer"), QStringLiteral("Benutzern")};
inline const TUsageRowKind kUsageBySource{"QUELLE", QStringLiteral("Quelle"),
                                          QStringLiteral("Alle Quellen"),
                                          QStringLiteral("Quelle"), QStringLiteral("Quellen")};

}  // namespace tavisto
