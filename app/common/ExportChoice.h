#pragma once

// Where and how an export of the viewer's windows is saved: the save dialog, with the two
// formats a user chooses between.

#include <QString>
#include <functional>
#include <optional>

#include "app/common/MessageDialog.h"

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

// Whether fileName, the name chosen in a save dialog with its extension added, may be written.
// The dialog asked about replacing the name as chosen only: when the extension was added and
// that file exists, the user is asked through messageDlg, with Nein as default.
bool MayWrite(const QString& chosen, const QString& fileName,
              const TMessageDlgFunction& messageDlg);

}  // namespace tavisto
