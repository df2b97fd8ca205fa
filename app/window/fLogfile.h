#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <memory>
#include <string>

#include "app/common/MessageDialog.h"
#include "app/common/WaitCursor.h"
#include "app/filterbars/LogFiltering.h"
#include "app/sources/LogFiles.h"
#include "app/sources/LogSource.h"
#include "app/sources/MergedLog.h"
#include "app/grid/GridNavigator.h"
#include "app/grid/LogGrid.h"
#include "app/model/LogGridModel.h"
#include "app/statistics/fStatistics.h"
#include "app/window/AnchorSet.h"
#include "app/window/XPManifest.h"
#include "csv/CsvData.h"
#include "db/DataSource.h"
#include "db/DateTimeFields.h"
#include "db/StringFields.h"
#include "platform/FileSystem.h"

namespace tavisto {

// The viewer's only window: the Tavisto usage log in a grid, a navigator, "Löschen" to clear
// the log and "Schließen" to end the program. It follows the log while the suite writes it, and
// keeps its place, size and column widths for the next start. Given several logs (every
// workstation's), it shows their entries as one, merged by date, with a column "Quelle" that
// names each entry's log.
class TformLogfile : public QDialog {
    Q_OBJECT

public:
    static constexpr int kClientWidth = 581;
    static constexpr int kClientHeight = 362;
    // The smallest size of the whole window, frame included.
    static constexpr int kMinimumOuterSize = 320;

    explicit TformLogfile(QWidget* parent = nullptr);

    // The dialogs the window shows; tests put their own in place.
    void SetMessageDlg(TMessageDlgFunction messageDlg) {
        filtering_.SetMessageDlg(messageDlg);
        if (statistics_ != nullptr) statistics_->SetMessageDlg(messageDlg);
        messageDlg_ = std::move(messageDlg);
    }
    void SetErrorBox(TErrorBoxFunction errorBox) { errorBox_ = std::move(errorBox); }
    // Shows this log instead of the configured one (from the command line); set before showing.
    void SetLogFile(std::string path) {
        logFiles_ = {};
        if (!path.empty()) logFiles_.files.push_back(std::move(path));
    }
    // Shows these logs as one (FindLogFiles: the files and the logs below the folders given);
    // none shows the configured log. Folders without logs are told of when the window shows.
    // Set before showing.
    void SetLogFiles(TLogFiles logFiles) { logFiles_ = std::move(logFiles); }
    // Starts reading the logs a window will show, each on a thread of its own, so that big
    // logs are read while the program builds the window: logFiles as found for SetLogFiles,
    // none for the configured log. Give the result to the window with UseReadAheads before
    // showing it.
    static std::vector<std::unique_ptr<TCsvReadAhead>> ReadLogsAhead(
        const std::vector<std::string>& logFiles);
    // The first open of each log takes its rows from the read ahead of it, when the log is
    // unchanged since; otherwise the open reads the log itself.
    void UseReadAheads(std::vector<std::unique_ptr<TCsvReadAhead>> readAheads) {
        readAheads_ = std::move(readAheads);
    }

    // The log this window shows: the command line's file, else kalulog.csv in the LogFolder;
    // fixed when the window is shown, empty before. With several, the first of them.
    const std::string& LogPath() const { return sources_.front()->Path(); }
    // The logs shown, in the order given; one but for several given.
    int SourceCount() const { return static_cast<int>(sources_.size()); }
    TLogSource& Source(int source) { return *sources_[static_cast<std::size_t>(source)]; }
    // The table the grid shows: csvLogfile, or with several logs the one they are merged into.
    TDataSet& ShownTable();
    // F5 and "Aktualisieren": reads the whole log again, keeping the sort, the current entry
    // and, when entries were only appended, the view (a log cut back or replaced starts again at
    // the first row). A log that is not there leaves the grid as it is. The file is only read.
    void RefreshLog();
    // The watch saw a change: reads each log again whose file is not as it was last read (or
    // whose last read failed). When entries were only appended, only they are read and put
    // into the grid's order. While a dialog is open it waits. An error is shown once until a
    // read succeeds again.
    void FollowLog();
    TLogFollower& Follower() { return sources_.front()->Follower(); }
    // How long opening a log takes per byte; it decides on the wait cursor.
    TWorkPace& OpenPace() { return openPace_; }

    // Locates and opens the log, reports a missing one, fits the grid's columns.
    void FormShow();
    // One notch of the wheel: a click on btnPrior (up) or btnNext (down).
    void FormMouseWheelUp();
    void FormMouseWheelDown();
    void btnCloseClick();
    // Asks (the default answer is No), then empties the table and deletes the log file; a log
    // that could not be opened is deleted too. A log that cannot be deleted is reported and
    // shown again.
    void ElPopupButton1Click();
    // "Auswertung…": opens the statistics of the shown entries beside the log, or brings them
    // to the front.
    void btnStatisticsClick();
    // Shows these logs besides those shown (files dropped on the window, or chosen in the
    // dialog of "Logdateien hinzufügen…"); a folder stands for the logs below it.
    void AddLogs(const std::vector<std::string>& files);
    // "Quelle schließen": shows the others without log source. Requires: several shown.
    void CloseLog(int source);

    // The statistics window once opened; null before.
    TformStatistics* Statistics() { return statistics_.get(); }

    // The non-visual components come first, so that they outlive the controls. The table
    // owns its fields.
    TCsvDataSet csvLogfile;
    TStringField& csvLogfileKALU;
    TDateTimeField& csvLogfileDATUM;
    TStringField& csvLogfileANWENDUNG;
    TStringField& csvLogfileBENUTZER;

private:
    // The logs shown, the first on csvLogfile; before the data source, which they outlive.
    std::vector<std::unique_ptr<TLogSource>> sources_;
    TMergedLog mergedLog_;

public:
    TDataSource dsRelLogFile;
    TXPManifest XPManifest1{"XPManifest1"};

private:
    // The grid's rows; declared before the controls so that the grid goes first.
    TLogGridModel gridModel_;

public:
    TLogGrid gridLog{this};
    QPushButton btnClose{QStringLiteral("Schließen"), this};
    TGridNavigator ElDBTreeNavigator1{this};
    TNavigatorButton& btnFirst = ElDBTreeNavigator1.btnFirst;
    TNavigatorButton& btnPrior = ElDBTreeNavigator1.btnPrior;
    TNavigatorButton& btnNext = ElDBTreeNavigator1.btnNext;
    TNavigatorButton& btnLast = ElDBTreeNavigator1.btnLast;
    QPushButton ElPopupButton1{QStringLiteral("Löschen"), this};
    QPushButton btnStatistics{QStringLiteral("Auswertung…"), this};
    // The file shown, named under the grid when it is not the configured log (a file given on
    // the command line).
    QLabel lblFile{this};

    // Filters, the find field, going to a date and saving the shown entries.
    TLogFiltering& Filtering() { return filtering_; }

protected:
    void showEvent(QShowEvent* event) override;
    // Keeps the window's place and the column widths for the next start.
    void closeEvent(QCloseEvent* event) override;
    // The window icon takes the colours of the palette in use.
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Files dropped on the window are shown besides the logs shown.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool ShowsSeveral() const { return sources_.size() > 1; }
    // Shows the logs of paths from now on (MakeSources), reads them and fits the columns. A
    // single log that is not there is reported.
    void ShowLogs(const std::vector<std::string>& paths,
                  std::vector<std::unique_ptr<TCsvReadAhead>> readAheads = {});
    // The read ahead of source's log among readAheads, taken from there; null for none.
    std::unique_ptr<TCsvReadAhead> ReadAheadOf(
        int source, std::vector<std::unique_ptr<TCsvReadAhead>>& readAheads) const;
    // Drops, "Logdateien hinzufügen…" and the context menu's items for the logs.
    void SetUpSources();
    void AddSourceActions(QMenu* menu, const QModelIndex& cell);
    void AskForLogs();
    // How the window's tables read a log, and the fields they show it in.
    static void SetUpLogTable(TCsvDataSet& table);
    static void AddLogFields(TCsvDataSet& table);
    // The grid's columns: the log's fields, after "Quelle" with several logs.
    std::vector<TLogGridModel::TColumn> GridColumns() const;
    // A path as the user is shown it, in single quotes.
    static QString QuotedPath(const std::string& path);
    int IndexOf(const TLogSource* source) const;
    // The logs set to be shown; the configured log when none are. Folders without logs are
    // reported.
    std::vector<std::string> LogPaths();
    // Tells of each folder that holds no log.
    void ReportEmptyFolders(const std::vector<std::string>& folders);
    // Makes the sources for paths: csvLogfile reads the first, a table of its own each other.
    void MakeSources(const std::vector<std::string>& paths);
    // Opens log source; lines it had to skip are reported once the grid has painted the others,
    // unless the user was told of them already (sameEntries: the file only grew since).
    void OpenLog(int source, bool sameEntries, std::unique_ptr<TCsvReadAhead> readAhead = {});
    // Opens every log given: one that is missing or cannot be read is reported and shown once
    // it can be; one that holds another table is reported and refused.
    void OpenSeveralLogs(std::vector<std::unique_ptr<TCsvReadAhead>> readAheads);
    // Shows the open logs merged into one; a log that holds another table than the first is
    // refused. What the user is to be told afterwards goes to warnings.
    void OpenMergedLog(QStringList& warnings);
    void ShowWarnings(const QStringList& warnings);
    void ReportNewSkippedLines(int source);
    void ReportSkippedLines();
    // Reads all logs again, the whole of them (F5).
    void ReadLogsAgain();
    // Reads log source again: the whole of it, or, when whole is false and entries were only
    // appended, the new entries alone.
    void ReadLogAgain(int source, bool whole);
    void FollowSource(int source);
    // Reads the entries appended to log source since the last read; false, reading nothing,
    // when the table cannot read on from where it stopped.
    bool ReadAppendedEntries(int source);
    // What the user is told of log source: its QUELLE in quotes, before a text about it.
    QString AboutSource(int source) const;
    // The view of several logs, kept by its entries while the merged records are renumbered.
    class TMergedView {
    public:
        explicit TMergedView(TformLogfile& window);
        // Gives the grid the view again, on the same entries; those of log readAgain (read
        // again, not only grown) are gone.
        void Restore(int readAgain) const;

    private:
        TSourceRow EntryOf(int record) const;
        TformLogfile& window_;
        TLogGrid::TViewState view_;
        TSourceRow current_;
        TSourceRow top_;
    };
    void RestorePlace();
    void SavePlace();
    // Moves the whole window onto the screen it is most on, made smaller where it does not fit.
    void KeepOnScreen();
    void SetUpWindow();
    void SetUpTable();
    void SetUpControls();
    // "Auswertung…" in the rows' context menu, and what the statistics ask of the rows.
    void SetUpStatistics();
    // Shows the entries a click in the statistics asked for: the filter is narrowed to them.
    void ShowSelection(const TUsageSelection& selection);
    void WatchWheel();
    void HandleWheel(int angleDelta);
    // Qt limits the client area, so the frame is taken off once the host has drawn it.
    void ApplyMinimumOuterSize();
    // Runs a handler the way the application object does: an error that escapes it is shown
    // in the error box and the window carries on.
    template <typename Handler>
    void Guarded(Handler handler) {
        try {
            handler();
        } catch (const std::exception& error) {
            errorBox_(HandlerErrorText(error));
        }
    }
    // The text the error box shows for an error that escaped a handler: a log the engine refuses
    // for its encoding in the viewer's words, any other error in its own.
    static QString HandlerErrorText(const std::exception& error);

    // Places the controls for the window's size, the grid making room for the filter line and
    // the find field.
    void PlaceControls();
    // Names the file shown under the grid when it is not the configured log, and keeps
    // "Löschen" from backups.
    void ShowWhichFile();
    // Whether the file shown lies in a folder of backups: such a file is never deleted.
    bool ShowsBackup() const;

    // The logs shown as an export reads them.
    class TShownLog final : public TExportedLog {
    public:
        explicit TShownLog(TformLogfile& window) : window_(window) {}
        const TCsvDataSet& Format() const override { return window_.csvLogfile; }
        int RecordCount() const override;
        std::string RowText(int ordinal) const override;
        std::vector<std::string> Files() const override;

    private:
        TformLogfile& window_;
    };
    TShownLog shownLog_{*this};
    TLogFiltering filtering_{*this, gridLog, gridModel_, shownLog_};
    TAnchorSet anchors_{QSize(kClientWidth, kClientHeight)};
    TMessageDlgFunction messageDlg_ = MessageDlg;
    TErrorBoxFunction errorBox_ = ShowErrorBox;
    // The warnings about skipped lines, until the grid has been painted.
    QStringList skippedLinesTexts_;
    TLogFiles logFiles_;
    std::vector<std::unique_ptr<TCsvReadAhead>> readAheads_;
    // About 1.2 ns per byte here, with room for slower machines until one open is timed.
    TWorkPace openPace_{2e-6};
    // How long after it is shown the window is kept on the screen while the host places it,
    // looking at its frame this often.
    static constexpr int kPlacingMs = 1000;
    static constexpr int kPlacingStepMs = 50;
    // Column widths kept from last time, and the width of the rows' area they were for, until
    // the window is shown.
    std::vector<int> keptColumnWidths_;
    int keptGridWidth_ = 0;
    bool placingOnScreen_ = false;
    QTimer placing_;
    QElapsedTimer sinceShown_;
    bool shown_ = false;
    int wheelDelta_ = 0;
    bool forwardingWheel_ = false;
    bool forwardingKey_ = false;
    // The ordinals of the records the grid shows, in its order.
    std::vector<std::int32_t> ShownOrdinals() const;
    QAction statisticsAction_{QStringLiteral("Auswertung…")};
    QAction addLogsAction_{QStringLiteral("Logdateien hinzufügen…")};
    // Declared last: it reads the table, so it goes first.
    std::unique_ptr<TformStatistics> statistics_;
};

}  // namespace tavisto
