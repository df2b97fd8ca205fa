// TformLogfile: the statistics of the entries it shows, in a window beside it.

#include "app/window/fLogfile.h"

namespace tavisto {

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
            csvLogfile, [this] { return ShownOrdinals(); }, this);
        statistics_->SetMessageDlg(messageDlg_);
        statistics_->setFont(font());
        // The log read again or grown, and other rows shown, are counted again.
        const auto logChanged = [this] { statistics_->LogChanged(); };
        connect(&gridModel_, &QAbstractItemModel::modelReset, statistics_.get(), logChanged);
        connect(&gridModel_, &QAbstractItemModel::rowsInserted, statistics_.get(), logChanged);
        connect(&gridModel_, &QAbstractItemModel::rowsRemoved, statistics_.get(), logChanged);
    }
    statistics_->CountNow();
    statistics_->show();
    statistics_->raise();
    statistics_->activateWindow();
}

}  // namespace tavisto
