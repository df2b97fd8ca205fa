#include "app/window/fLogfile.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

#include "app/common/TextDecoding.h"
#include "app/grid/Glyphs.h"
#include "app/window/uOpParser.h"
#include "csv/CsvDataPaths.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

namespace tavisto {

namespace {

// One notch of a mouse wheel, in the units of QWheelEvent::angleDelta.
constexpr int kWheelNotch = 120;

// How the log's lines become rows, for the table and for a read ahead of the log alike. One bad
// line must not hide the rest of the log: it is skipped, and the user is told.
constexpr TCsvReadSettings kLogReadSettings{';', false, true, true};

// The log a window shows: logFile, or kalulog.csv in the LogFolder when logFile is empty.
std::string LogPathOf(const std::string& logFile) {
    return logFile.empty() ? LogFolder() + kLogFileName : logFile;
}

TStringField& AddTextField(TDataSet& table, const char* name, const char* fieldName, int size,
                           const char* label, int width) {
    auto& field = table.Fields().Add<TStringField>(fieldName);
    field.SetName(name);
    field.SetSize(size);
    field.SetDisplayLabel(label);
    field.SetDisplayWidth(width);
    return field;
}

TDateTimeField& AddDateTimeField(TDataSet& table, const char* name, const char* fieldName,
                                 const char* format, const char* label, int width) {
    auto& field = table.Fields().Add<TDateTimeField>(fieldName);
    field.SetName(name);
    field.SetDisplayFormat(format);
    field.SetDisplayLabel(label);
    field.SetDisplayWidth(width);
    return field;
}

// text as a literal in single quotes, a single quote inside doubled.
QString QuotedStr(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The keys that move the grid's current row.
bool IsGridMove(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier && modifiers != Qt::ControlModifier) return false;
    switch (event.key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return false;
    }
}

}  // namespace

QString TformLogfile::QuotedPath(const std::string& path) {
    return QuotedStr(DecodeText(path));
}

namespace {

QString NotDeletedText(const std::string& path) {
    return QStringLiteral("Das Logfile ") + QuotedStr(DecodeText(path)) +
           QStringLiteral(" konnte nicht gelöscht werden.");
}

}  // namespace

TformLogfile::TformLogfile(QWidget* parent)
    : QDialog(parent),
      csvLogfileKALU(AddTextField(csvLogfile, "csvLogfileKALU", "KALU", 80, "Kalu", 14)),
      csvLogfileDATUM(AddDateTimeField(csvLogfile, "csvLogfileDATUM", "DATUM",
                                       "yyyy-mm-dd hh:nn:ss", "Datum", 26)),
      csvLogfileANWENDUNG(
          AddTextField(csvLogfile, "csvLogfileANWENDUNG", "ANWENDUNG", 255, "Anwendung", 24)),
      csvLogfileBENUTZER(
          AddTextField(csvLogfile, "csvLogfileBENUTZER", "BENUTZER", 255, "Benutzer", 24)) {
    SetUpWindow();
    SetUpTable();
    SetUpControls();
    SetUpSources();
    SetUpStatistics();
    WatchWheel();
    placing_.setInterval(kPlacingStepMs);
    connect(&placing_, &QTimer::timeout, this, [this] {
        if (placingOnScreen_ && sinceShown_.elapsed() < kPlacingMs) {
            KeepOnScreen();
        } else {
            placingOnScreen_ = false;
        }
        if (!placingOnScreen_) placing_.stop();
    });
    // A top-level dialog without a parent is centred on the screen when first shown, unless it
    // was placed before.
    resize(kClientWidth, kClientHeight);
    ApplyMinimumOuterSize();
    RestorePlace();
}

void TformLogfile::SetUpWindow() {
    setObjectName("formLogfile");
    setWindowTitle("Tavisto Logile");
    setWindowIcon(LogfileIcon(palette()));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    QFont windowFont(QStringLiteral("Tahoma"));
    windowFont.setStyleHint(QFont::SansSerif);
    windowFont.setPixelSize(11);
    setFont(windowFont);
    // The button face, of whatever palette is in use.
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
}

void TformLogfile::SetUpLogTable(TCsvDataSet& table) {
    table.SetCsvFieldDef("KALU:$255;DATUM:@;ANWENDUNG:$255;BENUTZER:$255");
    table.SetSeparator(kLogReadSettings.Separator);
    table.SetEnquoteBackslash(kLogReadSettings.EnquoteBackslash);
    table.SetHasHeaderRow(kLogReadSettings.HasHeaderRow);
    table.SetReadOnly(true);
    table.SetValidateHeaderRow(false);
    table.SetAutoBackupCount(0);
    table.SetStoreDefs(true);
    table.SetSkipBadLines(kLogReadSettings.SkipBadLines);
}

void TformLogfile::AddLogFields(TCsvDataSet& table) {
    AddTextField(table, "KALU", "KALU", 80, "Kalu", 14);
    AddDateTimeField(table, "DATUM", "DATUM", "yyyy-mm-dd hh:nn:ss", "Datum", 26);
    AddTextField(table, "ANWENDUNG", "ANWENDUNG", 255, "Anwendung", 24);
    AddTextField(table, "BENUTZER", "BENUTZER", 255, "Benutzer", 24);
}

void TformLogfile::SetUpTable() {
    csvLogfile.SetName("csvLogfile");
    SetUpLogTable(csvLogfile);
    dsRelLogFile.SetDataSet(&csvLogfile);
    sources_.push_back(std::make_unique<TLogSource>(csvLogfile));
    connect(sources_.front().get(), &TLogSource::changed, this, [this] { FollowSource(0); });
}

std::vector<TLogGridModel::TColumn> TformLogfile::GridColumns() const {
    std::vector<TLogGridModel::TColumn> columns;
    if (ShowsSeveral()) columns.push_back({QStringLiteral("Quelle"), TMergedLog::kSourceField});
    columns.push_back({QStringLiteral("Kalu"), "KALU"});
    columns.push_back({QStringLiteral("Datum"), "DATUM"});
    columns.push_back({QStringLiteral("Anwendung"), "ANWENDUNG"});
    columns.push_back({QStringLiteral("Benutzer"), "BENUTZER"});
    return columns;
}

void TformLogfile::SetUpControls() {
    gridLog.setObjectName("gridLog");
    btnClose.setObjectName("btnClose");
    ElDBTreeNavigator1.setObjectName("ElDBTreeNavigator1");
    ElPopupButton1.setObjectName("ElPopupButton1");
    anchors_.Add(&gridLog, QRect(8, 8, 565, 315), akLeft | akTop | akRight | akBottom);
    anchors_.Add(&btnClose, QRect(498, 329, 75, 25), akRight | akBottom);
    anchors_.Add(&ElDBTreeNavigator1, QRect(8, 329, 112, 25), akLeft | akBottom);
    anchors_.Add(&ElPopupButton1, QRect(126, 329, 75, 25), akLeft | akBottom);
    btnStatistics.setObjectName("btnStatistics");
    lblFile.setObjectName("lblFile");
    lblFile.hide();
    // As wide as "Löschen", or as its caption needs in the font the host gives.
    anchors_.Add(&btnStatistics,
                 QRect(207, 329, std::max(75, btnStatistics.sizeHint().width()), 25),
                 akLeft | akBottom);
    connect(&filtering_, &TLogFiltering::barsChanged, this, &TformLogfile::PlaceControls);
    // Enter always means "Schließen": "Löschen" never becomes the default, not even while it
    // has the focus.
    btnClose.setDefault(true);
    btnClose.setAutoDefault(true);
    ElPopupButton1.setAutoDefault(false);
    btnStatistics.setAutoDefault(false);
    gridModel_.SetColumns(GridColumns(), "KALU");
    gridModel_.SetDataSource(&dsRelLogFile);
    // The error box waits until the read that failed (inside a paint, say) is over.
    connect(
        &gridModel_, &TLogGridModel::readFailed, this,
        [this](const QString& text) { errorBox_(text); }, Qt::QueuedConnection);
    gridModel_.SetFullTextReader([this](const TField& field) -> std::optional<std::string> {
        if (!ShowsSeveral()) {
            if (field.DataType() != ftString) return std::nullopt;
            return csvLogfile.FieldTextOfRow(csvLogfile.RecNo(), field);
        }
        // The whole path of an entry's log; the whole text of a cut field from its log.
        const TSourceRow entry = mergedLog_.EntryAt(mergedLog_.RecNo());
        if (field.FieldName() == TMergedLog::kSourceField) return Source(entry.Source).Path();
        TCsvDataSet& table = Source(entry.Source).Table();
        const TField* own = table.FindField(field.FieldName());
        if (own == nullptr || own->DataType() != ftString) return std::nullopt;
        return table.FieldTextOfRow(entry.Row, *own);
    });
    gridLog.SetLogModel(&gridModel_);
    connect(&gridLog, &TLogGrid::refreshRequested, this, &TformLogfile::RefreshLog);
    ElDBTreeNavigator1.SetGrid(&gridLog);
    connect(&btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(&ElPopupButton1, &QPushButton::clicked, this,
            [this] { Guarded([this] { ElPopupButton1Click(); }); });
    connect(&btnStatistics, &QPushButton::clicked, this,
            [this] { Guarded([this] { btnStatisticsClick(); }); });
    // Tab order: btnClose, the navigator (its buttons never take the focus), gridLog,
    // ElPopupButton1, btnStatistics.
    setTabOrder(&btnClose, &gridLog);
    setTabOrder(&gridLog, &ElPopupButton1);
    setTabOrder(&ElPopupButton1, &btnStatistics);
    btnClose.setFocus();
}

// The window hears every wheel notch over any of its controls before the control does.
void TformLogfile::WatchWheel() {
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

std::vector<std::unique_ptr<TCsvReadAhead>> TformLogfile::ReadLogsAhead(
    const std::vector<std::string>& logFiles) {
    std::vector<std::unique_ptr<TCsvReadAhead>> readAheads;
    for (const std::string& file : logFiles.empty() ? std::vector{LogPathOf({})} : logFiles) {
        try {
            readAheads.push_back(std::make_unique<TCsvReadAhead>(file, kLogReadSettings));
        } catch (const std::exception&) {
            // Without a read ahead the window's open reads the log and reports what goes wrong.
        }
    }
    return readAheads;
}

std::unique_ptr<TCsvReadAhead> TformLogfile::ReadAheadOf(
    int source, std::vector<std::unique_ptr<TCsvReadAhead>>& readAheads) const {
    const std::string& path = sources_[static_cast<std::size_t>(source)]->Path();
    for (std::unique_ptr<TCsvReadAhead>& readAhead : readAheads) {
        if (readAhead != nullptr && SameFileName(readAhead->FileName(), path)) {
            return std::move(readAhead);
        }
    }
    return nullptr;
}

void TformLogfile::FormShow() {
    // Used by this open or by none.
    ShowLogs(LogPaths(), std::move(readAheads_));
}

void TformLogfile::ReportSkippedLines() {
    if (skippedLinesTexts_.isEmpty()) return;
    // After the paint that shows the rows that were read.
    QTimer::singleShot(0, this, [this, texts = std::exchange(skippedLinesTexts_, {})] {
        for (const QString& text : texts) {
            messageDlg_(text, TMsgDlgType::mtWarning, mbOK, 0, 0);
        }
    });
}

void TformLogfile::FormMouseWheelUp() {
    btnPrior.click();
}

void TformLogfile::FormMouseWheelDown() {
    btnNext.click();
}

void TformLogfile::btnCloseClick() {
    close();
}

void TformLogfile::ShowWhichFile() {
    const std::string configured = LogPathOf({});
    const std::string& path = LogPath();
    const bool other = !ShowsSeveral() && ExpandFileName(path) != ExpandFileName(configured) &&
                       !FileStampOf(path).SameFileAs(FileStampOf(configured));
    lblFile.setVisible(other);
    lblFile.setToolTip(DecodeText(path));
    lblFile.setAccessibleName(QStringLiteral("Angezeigte Datei: ") + DecodeText(path));
    const bool backup = ShowsBackup();
    ElPopupButton1.setEnabled(!backup && !ShowsSeveral());
    ElPopupButton1.setToolTip(
        ShowsSeveral()
            ? QStringLiteral("Gelöscht werden kann nur ein Logfile, das allein gezeigt wird.")
        : backup ? QStringLiteral("Eine Sicherungskopie im Ordner „Backup“ wird nicht gelöscht.")
                 : QString());
    PlaceControls();
}

bool TformLogfile::ShowsBackup() const {
    std::string folder = FolderOfFileName(ExpandFileName(LogPath()), kPathDelimiter);
    if (folder.empty()) return false;
    folder.pop_back();
    const std::string name = folder.substr(FolderOfFileName(folder, kPathDelimiter).size());
    return QString::fromStdString(name).compare(QStringLiteral("Backup"), Qt::CaseInsensitive) == 0;
}

void TformLogfile::ElPopupButton1Click() {
    if (ShowsBackup() || ShowsSeveral()) return;
    // The question names a file that is not the configured log, and with a filter on, what
    // goes: every entry, the hidden ones too.
    const QString file =
        lblFile.isHidden() ? QString() : QuotedPath(LogPath()) + QLatin1Char(' ');
    const QString question =
        gridModel_.Filter().Active()
            ? QStringLiteral(
                  "Das Logfile %1mit allen %2 Einträgen löschen, auch den "
                  "ausgeblendeten?")
                  .arg(
                      file,
                      QLocale(QLocale::German, QLocale::Germany).toString(csvLogfile.RecordCount()))
            : QStringLiteral("Soll das Logfile %1gelöscht werden?").arg(file);
    const int answer =
        messageDlg_(question, TMsgDlgType::mtWarning, mbYes | mbNo | mbCancel, 0, mbNo);
    if (answer != mrYes) return;
    const std::string path = csvLogfile.FileName();
    if (csvLogfile.Active()) {
        if (csvLogfile.DeleteAllRows()) {
            // What the suite writes next is a new log: no filter of the old one hides it.
            filtering_.ShowAll();
            return;
        }
        messageDlg_(NotDeletedText(path), TMsgDlgType::mtError, mbOK, 0, 0);
        // The rows went, the file stayed: the grid shows again what is on disk.
        csvLogfile.Close();
        OpenLog(0, true);
    } else if (!path.empty() && !RemoveFile(path)) {
        // The log could not be read; it can still be cleared.
        messageDlg_(NotDeletedText(path), TMsgDlgType::mtError, mbOK, 0, 0);
    }
}

void TformLogfile::RefreshLog() {
    ReadLogsAgain();
}

void TformLogfile::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ApplyMinimumOuterSize();
    if (event->spontaneous()) return;
    Guarded([this] { FormShow(); });
    // The widths of last time replace those FormShow fitted.
    gridLog.SetColumnWidths(std::exchange(keptColumnWidths_, {}), keptGridWidth_);
    shown_ = true;
    // The window manager may still frame, place and size the window; until it has, the whole
    // window is kept on the screen. Its frame becomes known without an event of the window's.
    placingOnScreen_ = true;
    sinceShown_.start();
    KeepOnScreen();
    placing_.start();
}

void TformLogfile::closeEvent(QCloseEvent* event) {
    if (shown_) SavePlace();
    QDialog::closeEvent(event);
}

void TformLogfile::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) setWindowIcon(LogfileIcon(palette()));
}

void TformLogfile::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    ApplyMinimumOuterSize();
    if (placingOnScreen_) KeepOnScreen();
}

void TformLogfile::PlaceControls() {
    anchors_.Apply(size());
    if (!lblFile.isHidden()) {
        QRect rows = gridLog.geometry();
        const int height = lblFile.fontMetrics().height() + 2;
        lblFile.setGeometry(rows.left(), rows.bottom() + 1 - height, rows.width(), height);
        lblFile.setText(
            lblFile.fontMetrics().elidedText(lblFile.toolTip(), Qt::ElideMiddle, rows.width()));
        rows.setBottom(rows.bottom() - height - 2);
        gridLog.setGeometry(rows);
    }
    filtering_.Place(gridLog.geometry());
}

void TformLogfile::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceControls();
    if (placingOnScreen_) KeepOnScreen();
}

void TformLogfile::keyPressEvent(QKeyEvent* event) {
    // Esc clicks the cancel button, as Enter clicks the default button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btnClose.click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TformLogfile::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && watched == gridLog.viewport()) ReportSkippedLines();
    // The grid's moves reach it from the buttons too, as the navigator's do: the current row
    // is always in sight. Up and Down no longer move the focus from button to button.
    if (event->type() == QEvent::KeyPress && watched != &gridLog && !forwardingKey_ &&
        IsGridMove(*static_cast<QKeyEvent*>(event))) {
        // A key the grid does not take comes back up to the window: it goes no further.
        forwardingKey_ = true;
        QCoreApplication::sendEvent(&gridLog, event);
        forwardingKey_ = false;
        return true;
    }
    if (event->type() != QEvent::Wheel || forwardingWheel_) {
        return QDialog::eventFilter(watched, event);
    }
    HandleWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
    // The control under the mouse still gets the wheel (the grid scrolls), but the event
    // goes no further up, so the window counts each notch once.
    forwardingWheel_ = true;
    QCoreApplication::sendEvent(watched, event);
    forwardingWheel_ = false;
    event->accept();
    return true;
}

void TformLogfile::HandleWheel(int angleDelta) {
    wheelDelta_ += angleDelta;
    while (wheelDelta_ >= kWheelNotch) {
        wheelDelta_ -= kWheelNotch;
        FormMouseWheelUp();
    }
    while (wheelDelta_ <= -kWheelNotch) {
        wheelDelta_ += kWheelNotch;
        FormMouseWheelDown();
    }
}

}  // namespace tavisto
