/*
 * Builds the two-field "Zeitraum" dialog, runs it modally to get a from and an up-to text, and
 * turns a typed date into milliseconds. AskDateRange prefills both fields, shows the dialog and
 * returns the two texts only when OK closed it. ParseLogDate is a separate step that checks one
 * text against the log's date form before converting it.
 */
#include "app/filtering/DateRangeDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

#include "csv/CsvConvert.h"

namespace tavisto {

TDateRangeDialog::TDateRangeDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Zeitraum"));
    auto* form = new QFormLayout(this);
    const QString pattern = QStringLiteral("yyyy-mm-dd oder yyyy-mm-dd hh:nn:ss");
    fromField.setPlaceholderText(pattern);
    toField.setPlaceholderText(pattern);
    // The pattern's pixel width plus a 16-pixel margin, so the whole placeholder stays visible in
    // an empty field.
    const int width = fontMetrics().horizontalAdvance(pattern) + 16;
    fromField.setMinimumWidth(width);
    toField.setMinimumWidth(width);
    // Object names let QObject::findChild reach each field by name.
    fromField.setObjectName("fromField");
    toField.setObjectName("toField");
    form->addRow(QStringLiteral("Von:"), &fromField);
    form->addRow(QStringLiteral("Bis:"), &toField);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::optional<std::pair<QString, QString>> AskDateRange(QWidget* parent, const QString& from,
                                                        const QString& to) {
    TDateRangeDialog dialog(parent);
    dialog.fromField.setText(from);
    dialog.toField.setText(to);
    // exec blocks until the dialog closes; Cancel, Escape or closing the window all give something
    // other than Accepted, hence none.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return std::make_pair(dialog.fromField.text(), dialog.toField.text());
}

std::optional<double> ParseLogDate(const QString& text, bool* dayAlone) {
    // Surrounding spaces are trimmed so they cannot fail the form check.
    const std::string bytes = text.trimmed().toStdString();
    if (!HasDateForm(bytes)) return std::nullopt;
    // A text exactly as long as kCsvDateFormat holds only the day; a longer one that passed
    // HasDateForm also carries a time.
    if (dayAlone != nullptr) *dayAlone = bytes.size() == kCsvDateFormat.size();
    return ParseDateTimeMSecs(bytes);
}

}  // namespace tavisto
