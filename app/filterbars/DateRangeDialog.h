#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace tavisto {

// "Zeitraum…": two dates, from and up to (both may be a day alone), typed in German or in the
// log's own form, or chosen from a calendar. OK keeps the dialog open while a field holds no
// date, or "Bis" ends before "Von": the field is marked and the reason shown below the fields.
class TDateRangeDialog : public QDialog {
    Q_OBJECT

public:
    explicit TDateRangeDialog(QWidget* parent = nullptr);

    void accept() override;
    // The reason OK was refused; empty while there is none.
    QString ErrorText() const { return error_.text(); }

    QLineEdit fromField;
    QLineEdit toField;

private:
    QWidget* CalendarButton(QLineEdit& field);
    void MarkField(QLineEdit& field, bool wrong);
    void Refuse(QLineEdit& field, const QString& reason);

    QLabel error_;
};

// The texts of "Von" and "Bis" the user confirmed, prefilled with from and to; none when the
// dialog was cancelled.
using TDateRangeAsker = std::function<std::optional<std::pair<QString, QString>>(
    QWidget* parent, const QString& from, const QString& to)>;
std::optional<std::pair<QString, QString>> AskDateRange(QWidget* parent, const QString& from,
                                                        const QString& to);

// A date typed by the user as milliseconds since the start of year 1 (a date-time field's
// buffer form); none for any other text. Taken are "yyyy-mm-dd" and German "dd.mm.yyyy" (the
// day and month also with one digit, the year also with two: 30 to 99 are 1930 to 1999, the
// others 2000 to 2029), each alone or followed by a time "hh:nn" or "hh:nn:ss". dayAlone tells
// whether the text named a day without a time.
std::optional<double> ParseLogDate(const QString& text, bool* dayAlone = nullptr);

// The forms ParseLogDate takes, as a hint to the user: "tt.mm.jjjj oder jjjj-mm-tt, mit Uhrzeit
// hh:mm".
QString DateFormsText();

// "„text“ ist kein Datum …": why text was refused as a date.
QString NoDateText(const QString& text);

inline constexpr double kDayMSecs = 86'400'000;
inline constexpr double kSecondMSecs = 1000;

// The moment a range up to text ends before, as ParseLogDate counts: "Bis" includes its day, or
// its second. None when text is no date.
std::optional<double> RangeEnd(const QString& text);

// "Der Zeitraum endet vor seinem Beginn.": why a range was refused whose end is not after its
// start.
QString ReversedRangeText();

}  // namespace tavisto
