#pragma once

// Where and how an export of the viewer's windows is saved: the save dialog, with the two
// formats a user chooses between.

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace tavisto {

// How exported texts are written: in UTF-8 with its byte order mark (what spreadsheets read
// right), or as the log holds them.
enum class TExportFormat { Utf8, AsInLog };

struct TExportChoice {
    QString fileName;
    TExportFormat format = TExportFormat::Utf8;
};

// The user's choice, suggested; none when cancelled. Tests put their own in place.
using TExportAsker =
    std::function<std::optional<TExportChoice>(QWidget* parent, const TExportChoice& suggested)>;

// The save dialog "Exportieren" with the formats "UTF-8 (für Tabellenkalkulationen)" and
// "unverändert wie im Logfile".
std::optional<TExportChoice> AskExport(QWidget* parent, const TExportChoice& suggested);

// A name without an extension is a CSV file's: it gets ".csv".
QString WithCsvSuffix(const QString& fileName);

}  // namespace tavisto
