#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <optional>
#include <utility>

class QWidget;

namespace tavisto {

// "Zeitraum…": two dates in the log's own format, from and up to (both may be a day alone).
class TDateRangeDialog : public QDialog {
    Q_OBJECT

public:
    explicit TDateRangeDialog(QWidget* parent = nullptr);

    QLineEdit fromField;
    QLineEdit toField;
};

// The texts of "Von" and "Bis" the user confirmed, prefilled with from and to; none when the
// dialog was cancelled.
using TDateRangeAsker = std::function<std::optional<std::pair<QString, QString>>(
    QWidget* parent, const QString& from, const QString& to)>;
std::optional<std::pair<QString, QString>> AskDateRange(QWidget* parent, const QString& from,
                                                        const QString& to);

// A date typed by the user: "yyyy-mm-dd" or "yyyy-mm-dd hh:nn:ss" as milliseconds since the start
// of year 1 (a date-time field's buffer form); none for any other text. dayAlone tells whether
// the text named a day without a time.
std::optional<double> ParseLogDate(const QString& text, bool* dayAlone = nullptr);

}  // namespace tavisto
