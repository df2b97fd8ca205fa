/*
 * A dialog asking for a date range in two text fields, each with a drop-down calendar, and free
 * functions that read dates typed in German or log form. InLogForm rewrites German input into the
 * log's "yyyy-mm-dd[ hh:nn:ss]" form so that HasDateForm and ParseDateTimeMSecs can parse it;
 * ParseLogDate and RangeEnd build on it. accept refuses a field that holds no date, or a range
 * whose end is not after its start, by marking the field and showing the reason until the user
 * edits a field.
 */
#include "app/filterbars/DateRangeDialog.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QWidgetAction>

#include "csv/CsvConvert.h"

namespace tavisto {

namespace {

// The earliest year a two-digit year stands for.
constexpr int kTwoDigitYearsFrom = 1930;

// A German date, "d.m.yy" to "dd.mm.yyyy", with an optional time "hh:nn" or "hh:nn:ss", in the
// log's form "yyyy-mm-dd[ hh:nn:ss]"; the text itself when it is none.
QString InLogForm(const QString& text) {
    // Day and month take one or two digits and the year two or four; the time is optional, and so
    // are its seconds.
    static const QRegularExpression german(QStringLiteral(
        R"(^(\d{1,2})\.(\d{1,2})\.(\d{2}|\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    // The log form with a time lacking seconds is accepted too and gets ":00".
    static const QRegularExpression shortTime(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2})\s+(\d{1,2}):(\d{2})$)"));
    const auto two = [](const QString& digits) {
        return digits.rightJustified(2, QLatin1Char('0'));
    };
    // Example: "2024-03-02 9:05" becomes "2024-03-02 09:05:00".
    if (const QRegularExpressionMatch match = shortTime.match(text); match.hasMatch()) {
        return match.captured(1) + QLatin1Char(' ') + two(match.captured(2)) + QLatin1Char(':') +
               match.captured(3) + QStringLiteral(":00");
    }
    const QRegularExpressionMatch match = german.match(text);
    // Any other text passes unchanged, so input already in full log form reaches HasDateForm as
    // typed.
    if (!match.hasMatch()) return text;
    int year = match.captured(3).toInt();
    // Two-digit years fall in 1930 to 2029: "30" gives 1930, while "29" gives 1929, which is below
    // 1930 and becomes 2029.
    if (match.captured(3).size() == 2) {
        year += kTwoDigitYearsFrom / 100 * 100;
        if (year < kTwoDigitYearsFrom) year += 100;
    }
    // The multi-argument arg fills %2 with the month and %3 with the day, so "2.3.24 10:15"
    // becomes "2024-03-02 10:15:00".
    QString result = QStringLiteral("%1-%2-%3")
                         .arg(year, 4, 10, QLatin1Char('0'))
                         .arg(two(match.captured(2)), two(match.captured(1)));
    if (match.hasCaptured(4)) {
        result += QLatin1Char(' ') + two(match.captured(4)) + QLatin1Char(':') + match.captured(5) +
                  QLatin1Char(':') +
                  (match.hasCaptured(6) ? match.captured(6) : QStringLiteral("00"));
    }
    return result;
}

}  // namespace

TDateRangeDialog::TDateRangeDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Zeitraum"));
    auto* form = new QFormLayout(this);
    // The dialog takes the height the reason's wrapped lines need; a label asks for one line only.
    form->setSizeConstraint(QLayout::SetFixedSize);
    const QString pattern = DateFormsText();
    // The fields are as wide as the placeholder that lists the date forms, with 16 pixels to
    // spare.
    const int width = fontMetrics().horizontalAdvance(pattern) + 16;
    const auto addField = [&](QLineEdit& field, const QString& name, const QString& label) {
        field.setPlaceholderText(pattern);
        field.setMinimumWidth(width);
        field.setObjectName(name);
        // The accessible name is the label without its mnemonic and trailing colon: "&Von:" gives
        // "Von".
        field.setAccessibleName(QString(label).remove(QLatin1Char('&')).chopped(1));
        // A range that ends before it begins is mended at either end.
        connect(&field, &QLineEdit::textEdited, this, [this, &field] {
            // When the reason shown is the reversed range, the mark is on toField, so editing
            // either field clears toField's mark; clearing a mark also hides the reason.
            MarkField(error_.text() == ReversedRangeText() ? toField : field, false);
        });
        auto* row = new QHBoxLayout;
        row->addWidget(&field, 1);
        row->addWidget(CalendarButton(field));
        auto* caption = new QLabel(label);
        caption->setBuddy(&field);
        form->addRow(caption, row);
    };
    addField(fromField, QStringLiteral("fromField"), QStringLiteral("&Von:"));
    addField(toField, QStringLiteral("toField"), QStringLiteral("&Bis:"));
    error_.setObjectName("errorText");
    error_.setWordWrap(true);
    error_.hide();
    form->addRow(&error_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// A button beside field that drops a calendar down; the day chosen goes into the field.
QWidget* TDateRangeDialog::CalendarButton(QLineEdit& field) {
    // The button, menu and calendar are owned through their parents: the dialog, the button and
    // the menu.
    auto* button = new QToolButton(this);
    button->setText(QStringLiteral("…"));
    button->setToolTip(QStringLiteral("Kalender"));
    button->setAccessibleName(field.accessibleName() + QStringLiteral(": Kalender"));
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    auto* calendar = new QCalendarWidget(menu);
    calendar->setObjectName(field.objectName() + QStringLiteral("Calendar"));
    calendar->setLocale(QLocale(QLocale::German, QLocale::Germany));
    calendar->setGridVisible(true);
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(calendar);
    menu->addAction(action);
    connect(menu, &QMenu::aboutToShow, this, [calendar, &field] {
        // The calendar opens on the field's date only when the field holds one; otherwise it keeps
        // the day it last selected.
        if (!ParseLogDate(field.text())) return;
        // Only the first ten characters, the date part of the log form, are read.
        calendar->setSelectedDate(QDate::fromString(InLogForm(field.text().trimmed()).left(10),
                                                    QStringLiteral("yyyy-MM-dd")));
    });
    connect(calendar, &QCalendarWidget::clicked, this, [this, menu, &field](QDate day) {
        // A day chosen replaces the whole field, so any time typed there is dropped.
        field.setText(day.toString(QStringLiteral("dd.MM.yyyy")));
        MarkField(field, false);
        menu->close();
    });
    button->setMenu(menu);
    return button;
}

void TDateRangeDialog::MarkField(QLineEdit& field, bool wrong) {
    // The mark is a frame and the reason in words, never colour alone.
    field.setStyleSheet(wrong ? QStringLiteral("QLineEdit { border: 2px solid #c00000; }")
                              : QString());
    if (!wrong) error_.hide();
}

void TDateRangeDialog::Refuse(QLineEdit& field, const QString& reason) {
    MarkField(field, true);
    error_.setText(reason);
    error_.show();
    field.setFocus();
    field.selectAll();
}

void TDateRangeDialog::accept() {
    // The fields are checked in order and only the first wrong one is refused; an empty field
    // passes and is then left out of the range check, because ParseLogDate gives nothing for it.
    for (QLineEdit* field : {&fromField, &toField}) {
        const QString text = field->text().trimmed();
        if (text.isEmpty() || ParseLogDate(text)) continue;
        Refuse(*field, NoDateText(text));
        return;
    }
    const std::optional<double> from = ParseLogDate(fromField.text());
    // The end is widened by RangeEnd, so "2.3.2024" to "2.3.2024" is a range of one day, not a
    // reversed one.
    const std::optional<double> end = RangeEnd(toField.text());
    if (from && end && *end <= *from) {
        Refuse(toField, ReversedRangeText());
        return;
    }
    // The text is cleared as well as hidden because the textEdited handler compares it with
    // ReversedRangeText.
    error_.clear();
    error_.hide();
    QDialog::accept();
}

std::optional<std::pair<QString, QString>> AskDateRange(QWidget* parent, const QString& from,
                                                        const QString& to) {
    TDateRangeDialog dialog(parent);
    dialog.fromField.setText(from);
    dialog.toField.setText(to);
    // Cancel gives nothing; otherwise both texts come back as typed, untrimmed and not in log
    // form.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return std::make_pair(dialog.fromField.text(), dialog.toField.text());
}

std::optional<double> ParseLogDate(const QString& text, bool* dayAlone) {
    // Surrounding blanks are dropped before the rewrite; the bytes passed on are UTF-8.
    const std::string bytes = InLogForm(text.trimmed()).toStdString();
    if (!HasDateForm(bytes)) return std::nullopt;
    // dayAlone is true when the text in log form is exactly as long as kCsvDateFormat.
    if (dayAlone != nullptr) *dayAlone = bytes.size() == kCsvDateFormat.size();
    return ParseDateTimeMSecs(bytes);
}

std::optional<double> RangeEnd(const QString& text) {
    bool dayAlone = false;
    const std::optional<double> end = ParseLogDate(text, &dayAlone);
    if (!end) return std::nullopt;
    // A day alone covers the whole day and a time its whole second: "2.3.2024" ends at the start
    // of 3.3.2024, and "2.3.2024 10:15" ends at 10:15:01.
    return *end + (dayAlone ? kDayMSecs : kSecondMSecs);
}

QString ReversedRangeText() {
    return QStringLiteral("Der Zeitraum endet vor seinem Beginn.");
}

QString DateFormsText() {
    return QStringLiteral("tt.mm.jjjj oder jjjj-mm-tt, mit Uhrzeit hh:mm");
}

QString NoDateText(const QString& text) {
    return QStringLiteral("„") + text +
           QStringLiteral("“ ist kein Datum wie 02.03.2024, 2024-03-02 oder 02.03.2024 10:15.");
}

}  // namespace tavisto
