#pragma once

#include <QDate>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/common/ExportChoice.h"
#include "app/common/MessageDialog.h"
#include "app/common/WaitCursor.h"
#include "app/statistics/FrozenColumnTable.h"
#include "app/statistics/UsageChart.h"
#include "app/statistics/UsageRankingModel.h"
#include "app/statistics/UsageRows.h"
#include "app/statistics/UsageTableModel.h"
#include "app/usage/UsageCounts.h"
#include "app/usage/UsageRecords.h"

namespace tavisto {

class TDataSet;

// The entries a click in the statistics asks the log window to show: those of a user (or of
// whatever userField the rows count by), of an application, from a day on and before another,
// or of all that are given together.
struct TUsageSelection {
    std::optional<QString> user;
    const char* userField = kUsageByUser.fieldName;
    std::optional<QString> application;
    std::optional<QDate> from;
    std::optional<QDate> before;
};

// A chart saved under a name without an extension is a PNG file: the name gets ".png".
QString WithImageSuffix(const QString& fileName);

// The save dialog "Diagramm speichern" for a PNG image; empty when cancelled.
QString AskChartFile(QWidget* parent);

// "Auswertung": the log window's shown entries counted by Benutzer × Anwendung, as a bar chart
// per month or day stacked by Anwendung, and as Benutzer and Anwendung ranked by count. With
// several logs shown as one, "Zählen nach" counts by Quelle instead of Benutzer. It stays open
// beside the log window and counts again when the log or the shown entries change.
class TformStatistics : public QDialog {
    Q_OBJECT

public:
    // The ordinals (places in table order) of the entries the log window shows.
    using TShownOrdinals = std::function<std::vector<std::int32_t>()>;

    TformStatistics(TDataSet& dataSet, TShownOrdinals shownOrdinals, QWidget* parent = nullptr);

    // The log was read again or has grown: its records are read afresh, soon after the
    // changes stop, or when the hidden window is shown again.
    void LogChanged();
    // The log window shows other entries: they are counted afresh, as for LogChanged.
    void ShownChanged();
    // Counts now what is due.
    void CountNow();

    const TUsageCounts& Counts() const { return counts_; }
    QTableView& Table() { return table_; }
    TUsageChart& Chart() { return chart_; }
    QString Summary() const { return summary_.text(); }
    // "Zählen nach": Benutzer or Quelle, offered while the log has a QUELLE field.
    QComboBox& RowKindChoice() { return rowKindChoice_; }
    // Saves the chart as a PNG image; false when the file cannot be written.
    bool SaveChart(const QString& fileName);
    // Replaces the window's message dialog, for tests.
    void SetMessageDlg(TMessageDlgFunction messageDlg) { messageDlg_ = std::move(messageDlg); }
    // Replaces the save dialog of "Tabelle exportieren…", for tests.
    void SetExportAsker(TExportAsker asker) { askExport_ = std::move(asker); }
    // Replaces the save dialog of "Diagramm speichern…", for tests.
    void SetChartFileAsker(std::function<QString(QWidget* parent)> asker) {
        askChartFile_ = std::move(asker);
    }
    QPushButton& ExportTableButton() { return btnExportTable_; }
    QPushButton& SaveChartButton() { return btnSaveChart_; }

Q_SIGNALS:
    void selectionRequested(const TUsageSelection& selection);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetUpControls();
    // Offers "Zählen nach" while the log has a QUELLE field, and goes back to the users when it
    // has none.
    void OfferRowKinds();
    const TUsageRowKind& RowKind() const;
    void SetUpLayout();
    void Recount();
    void ShowSummary();
    void AddViewActions(QTableView& view, std::function<void(const QModelIndex&)> showInLog);
    // Ctrl+C: the selected cells of view, tab-separated; without a selection, the whole table.
    void CopyCells(const QTableView& view);
    void AskAndSaveChart();
    void AskAndExportTable();
    void TableActivated(const QModelIndex& index);
    void RankingActivated(const TUsageRankingModel& model, const QModelIndex& index);
    void ChartActivated(int period, int series);

    TDataSet& dataSet_;
    TShownOrdinals shownOrdinals_;
    TUsageRecords records_;
    bool recordsStale_ = true;
    bool countsStale_ = true;
    TUsageCounts counts_;
    QLabel summary_;
    QLabel rowKindLabel_{QStringLiteral("&Zählen nach:")};
    QComboBox rowKindChoice_;
    TUsageTableModel tableModel_;
    // Its first column, Benutzer, stays in place while the applications scroll.
    TFrozenColumnTable table_;
    TUsageRankingModel userRanking_{TUsageRankingModel::TKind::Users};
    TUsageRankingModel applicationRanking_{TUsageRankingModel::TKind::Applications};
    QTableView userView_;
    QTableView applicationView_;
    TUsageChart chart_;
    QPushButton btnSaveChart_{QStringLiteral("Diagramm speichern…")};
    QPushButton btnExportTable_{QStringLiteral("Tabelle exportieren…")};
    QPushButton btnClose_{QStringLiteral("Schließen")};
    // Many changes in a row (a busy logger) make one count.
    QTimer recountTimer_;
    TMessageDlgFunction messageDlg_ = MessageDlg;
    TExportAsker askExport_ = AskExport;
    std::function<QString(QWidget*)> askChartFile_ = AskChartFile;
    TExportChoice lastExport_;
    // Milliseconds per record of reading and counting, learnt from each count.
    TWorkPace countPace_{2e-4};
};

}  // namespace tavisto
