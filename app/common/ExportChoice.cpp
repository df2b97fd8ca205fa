/*
 * Runs the save dialog for an export and turns the filter the user left selected into a format;
 * WithCsvSuffix then settles the name and MayWrite asks about replacing only a file the dialog
 * itself did not ask about.
 */
#include "app/common/ExportChoice.h"

#include <QFileDialog>
#include <QFileInfo>

namespace tavisto {
namespace {

const QString kUtf8Export = QStringLiteral("UTF-8 (für Tabellenkalkulationen) (*.csv)");
const QString kAsInLogExport = QStringLiteral("unverändert wie im Logfile (*.csv)");

}  // namespace

std::optional<TExportChoice> AskExport(QWidget* parent, const TExportChoice& suggested) {
    // The filter passed in preselects the suggested format and comes back as the chosen one; the
    // two are told apart by their whole strings, so kUtf8Export and kAsInLogExport must stay
    // distinct.
    QString filter = suggested.format == TExportFormat::Utf8 ? kUtf8Export : kAsInLogExport;
    const QString name =
        QFileDialog::getSaveFileName(parent, QStringLiteral("Exportieren"), suggested.fileName,
                                     kUtf8Export + QStringLiteral(";;") + kAsInLogExport, &filter);
    // An empty name means the dialog was cancelled.
    if (name.isEmpty()) return std::nullopt;
    return TExportChoice{name,
                         filter == kAsInLogExport ? TExportFormat::AsInLog : TExportFormat::Utf8};
}

QString WithCsvSuffix(const QString& fileName) {
    // Only a missing suffix counts: "a.txt" stays as it is, "bericht" becomes "bericht.csv".
    return QFileInfo(fileName).suffix().isEmpty() ? fileName + QStringLiteral(".csv") : fileName;
}

bool MayWrite(const QString& chosen, const QString& fileName,
              const TMessageDlgFunction& messageDlg) {
    // An unchanged name was already asked about by the save dialog.
    if (fileName == chosen || !QFileInfo::exists(fileName)) return true;
    return messageDlg(QStringLiteral("„%1“ ist bereits vorhanden. Ersetzen?")
                          .arg(QFileInfo(fileName).fileName()),
                      TMsgDlgType::mtWarning, mbYes | mbNo, 0, mbNo) == mrYes;
}

}  // namespace tavisto
