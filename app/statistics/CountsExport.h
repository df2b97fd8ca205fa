#pragma once

#include <QList>
#include <QStringList>
#include <string>

#include "app/common/ExportChoice.h"

namespace tavisto {

// Saves cells, a line each, separated by semicolons as the log is, each line ending in CR LF,
// to fileName: in UTF-8 with its byte order mark, or as the log holds such texts (Windows-1252
// where a text has that form). A cell that holds a semicolon, a quote or a line break is quoted.
// Written through the engine's safe replacement; raises its errors.
void ExportCells(const QList<QStringList>& cells, const std::string& fileName,
                 TExportFormat format);

}  // namespace tavisto
