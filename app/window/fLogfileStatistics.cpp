// TformLogfile: the statistics of the entries it shows, in a window beside it.

#include <QMenu>

#include "app/window/fLogfile.h"
#include "platform/DateTime.h"

namespace tavisto {

namespace {

// A day's start in a date-time field's buffer form: milliseconds since the start of year 1.
double StartOfDay(const QDate& date) {
    return static_cast<double>(QDate(1899, 12, 30).daysTo(date) + kDateDelta) * kMSecsPerDay;
}

}  // namespace

void TformLogfile::SetUpStatistics() {
    connect(&statisticsAction_, &QAction::triggered, this,
            [this] { Guarded([this] { btnStatisticsClick(); }); });
    // After the filters' items, which the filtering adds as it hears of the menu first.
    connect(&gridLog, &TLogGrid::menuAboutToShow, this, [this](QMenu* menu, const QModelIndex&) {
        menu->addSeparator();
        menu->addAction(&statisticsAction_);
    });
}

std::vector<std::int32_t> TformLogfile::ShownOrdinals() const {
    std::vector<std::int32_t> ordinals;
    ordinals.reserve(gridModel_.rowCount());
    for (int row = 0; row < gridModel_.rowCount(); ++row) {
        ordinals.push_back(gridModel_.RecordOrdinal(row));
    }
    return ordinals;
}

void TformLogfile::btnStatisticsClick() {
    if (statistics_ == nullptr) {
        statistics_ = std::make_unique<TformStatistics>(
            ShownTable(), [this] { return ShownOrdinals(); }, this);
        statistics_->SetMessageDlg(messageDlg_);
        statistics_->setFont(font());
        // Rows made again (a filter, a new read), gained or lost are counted again; the
        // records themselves are read again when the log was (OpenLog, ReadAppendedEntries).
        const auto shownChanged = [this] { statistics_->ShownChanged(); };
        connect(&gridModel_, &QAbstractItemModel::modelReset, statistics_.get(), shownChanged);
        connect(&gridModel_, &QAbstractItemModel::rowsInserted, statistics_.get(), shownChanged);
        connect(&gridModel_, &QAbstractItemModel::rowsRemoved, statistics_.get(), shownChanged);
        connect(statistics_.get(), &TformStatistics::selectionRequested, this,
                [this](const TUsageSelection& selection) {
                    Guarded([this, &selection] { ShowSelection(selection); });
                });
    }
    statistics_->CountNow();
    statistics_->show();
    statistics_->raise();
    statistics_->activateWindow();
}

void TformLogfile::ShowSelection(const TUsageSelection& selection) {
    using TKind = TFilterCondition::TKind;
    const auto columnOf = [this](std::string_view fieldName) {
        for (int column = 0; column < gridModel_.columnCount(); ++column) {
            const TField* field = gridModel_.ColumnField(column);
            if (field != nullptr && field->FieldName() == fieldName) return column;
        }
        return -1;
    };
    std::vector<TFilterCondition> conditions;
    const int user = columnOf(selection.userField);
    const int application = columnOf("ANWENDUNG");
    const int datum = columnOf("DATUM");
    if (selection.user && user >= 0) {
        conditions.push_back(TFilterCondition::Text(TKind::Only, user, *selection.user));
    }
    if (selection.application && application >= 0) {
        conditions.push_back(
            TFilterCondition::Text(TKind::Only, application, *selection.application));
    }
    if ((selection.from || selection.before) && datum >= 0) {
        conditions.push_back(TFilterCondition::Dates(
            datum, selection.from ? std::optional(StartOfDay(*selection.from)) : std::nullopt,
            selection.before ? std::optional(StartOfDay(*selection.before)) : std::nullopt));
    }
    filtering_.Narrow(conditions);
    activateWindow();
    raise();
}

}  // namespace tavisto
