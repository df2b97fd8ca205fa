/*
 * Writes a table of texts as a semicolon-separated file. Each cell is quoted only where it must
 * be, then turned into bytes of the chosen format. The bytes go line by line into a
 * TReplacingFile, which is committed once the last line is written.
 */
#include "app/statistics/CountsExport.h"

#include "app/common/TextDecoding.h"
#include "csv/CsvStream.h"
#include "platform/ReplacingFile.h"

namespace tavisto {
namespace {

// Returns the cell unchanged unless it holds a separator, a quote or a line break; otherwise each
// quote is doubled and the whole is wrapped in quotes, so a;"b becomes "a;""b".
QString Quoted(const QString& cell) {
    if (!cell.contains(QLatin1Char(';')) && !cell.contains(QLatin1Char('"')) &&
        !cell.contains(QLatin1Char('\r')) && !cell.contains(QLatin1Char('\n'))) {
        return cell;
    }
    QString quoted = cell;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

std::string BytesOf(const QString& text, TExportFormat format) {
    if (format == TExportFormat::Utf8) return text.toUtf8().toStdString();
    // Outside UTF-8 export, a text takes its Windows-1252 bytes where it has that form and its
    // UTF-8 bytes otherwise.
    TTextBytes bytes = BytesShowing(text);
    return bytes.hasWindows1252 ? std::move(bytes.windows1252) : std::move(bytes.utf8);
}

}  // namespace

void ExportCells(const QList<QStringList>& cells, const std::string& fileName,
                 TExportFormat format) {
    TReplacingFile file(fileName);
    // The byte order mark comes once, before any line, and only for UTF-8.
    if (format == TExportFormat::Utf8) file.Write(kUtf8ByteOrderMark);
    for (const QStringList& line : cells) {
        for (qsizetype k = 0; k < line.size(); ++k) {
            if (k > 0) file.Write(";");
            file.Write(BytesOf(Quoted(line[k]), format));
        }
        file.Write("\r\n");
    }
    // If a Write throws, this line is not reached, so Commit runs only after every line was
    // written.
    file.Commit();
}

}  // namespace tavisto
