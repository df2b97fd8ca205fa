#pragma once

#include <QDir>
#include <QHeaderView>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/window/fLogfile.h"

namespace tavisto::test {

// Entry i of a test log, as the suite writes it (Windows-1252): "Kalu 00000" and so on, one
// minute after entry i - 1 from 2006-02-01 00:00, by user.
inline QByteArray LogEntry(int i, const QString& user) {
    return QStringLiteral("Kalu %1;2006-02-%2 %3:%4:00;Kalkulation;%5")
        .arg(i, 5, 10, QChar('0'))
        .arg(1 + i / 1440, 2, 10, QChar('0'))
        .arg(i / 60 % 24, 2, 10, QChar('0'))
        .arg(i % 60, 2, 10, QChar('0'))
        .arg(user)
        .toLatin1();
}

// Entries first, first + 1, ... first + count - 1.
inline QList<QByteArray> LogEntries(int first, int count, const QString& user) {
    QList<QByteArray> entries;
    for (int i = first; i < first + count; ++i) entries.push_back(LogEntry(i, user));
    return entries;
}

// The text that grid row row shows in column column.
inline QString CellText(TformLogfile& window, int row, int column) {
    const QAbstractItemModel* model = window.gridLog.model();
    return model->data(model->index(row, column)).toString();
}

// Clicks the caption of column, which sorts by it (again: the other way round).
inline void ClickHeader(TformLogfile& window, int column) {
    QHeaderView* header = window.gridLog.horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// The Kalu of entry i.
inline QString LogKalu(int i) {
    return QStringLiteral("Kalu %1").arg(i, 5, 10, QChar('0'));
}

// One dialog a window asked for, as the replaced dialog function saw it.
struct AskedDialog {
    QString text;
    TMsgDlgType type;
    TMsgDlgButtons buttons;
    TMsgDlgButtons defaultButton;
    // The rows the grid had when the dialog was asked for.
    int gridRows;
};

// A settings folder of its own (XDG_CONFIG_HOME points into a temporary folder) and a log
// window whose dialogs are recorded and answered from a list instead of being shown.
class LogWindowFixture {
public:
    // configName names the folder that plays the roaming folder, so a path can hold a quote.
    explicit LogWindowFixture(const QString& configName = QStringLiteral("config"))
        : roaming_(root_.filePath(configName)) {
        QDir().mkpath(SettingsFolder());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(roaming_));
    }
    ~LogWindowFixture() { qunsetenv("XDG_CONFIG_HOME"); }
    LogWindowFixture(const LogWindowFixture&) = delete;
    LogWindowFixture& operator=(const LogWindowFixture&) = delete;

    QString SettingsFolder() const { return roaming_ + QStringLiteral("/Orlesk/Tavisto 2006/"); }
    QString LogPath() const { return SettingsFolder() + QStringLiteral("kalulog.csv"); }
    // The error the user gets when the log cannot be deleted; a quote in the path is doubled.
    QString UndeletableLogMessage() const {
        QString quotedPath = LogPath();
        quotedPath.replace("'", "''");
        return QStringLiteral("Das Logfile '") + quotedPath +
               QStringLiteral("' konnte nicht gelöscht werden.");
    }

    QString ViewerSettingsPath() const {
        return SettingsFolder() + QStringLiteral("TavistoLogFileViewer.ini");
    }

    // Writes the log with a header row and the given entry lines, each ended by CR LF. An
    // existing log is cut back and written anew in place, as a program that truncates it does.
    void WriteLog(const QList<QByteArray>& entries) const { WriteLogTo(LogPath(), entries); }
    // Adds entry lines at the end of the log, as the suite does.
    void AppendLog(const QList<QByteArray>& entries) const {
        QFile file(LogPath());
        QVERIFY(file.open(QIODevice::Append));
        for (const QByteArray& entry : entries) file.write(entry + "\r\n");
    }
    // Puts a new log in the old one's place (another file renamed over it), as a program that
    // rotates its log or saves it safely does.
    void ReplaceLog(const QList<QByteArray>& entries) const {
        const QString fresh = SettingsFolder() + QStringLiteral("kalulog.new");
        WriteLogTo(fresh, entries);
        QVERIFY(std::rename(QFile::encodeName(fresh).constData(),
                            QFile::encodeName(LogPath()).constData()) == 0);
    }

    // Makes the log a file that exists but fails at the first read: a link to the memory of the
    // reading process. False where there is no such file.
    bool MakeUnreadableLog() const {
        return QFile::exists(QStringLiteral("/proc/self/mem")) &&
               QFile::link(QStringLiteral("/proc/self/mem"), LogPath());
    }

    // A window that records its dialogs; answers are handed out in order, OK when none is
    // left.
    TformLogfile& Window() {
        if (!window_) {
            window_ = std::make_unique<TformLogfile>();
            window_->SetMessageDlg([this](const QString& text, TMsgDlgType type,
                                          TMsgDlgButtons buttons, int,
                                          TMsgDlgButtons defaultButton) {
                dialogs.push_back(
                    {text, type, buttons, defaultButton, window_->gridLog.model()->rowCount()});
                if (answers.empty()) return mrOk;
                const int answer = answers.front();
                answers.erase(answers.begin());
                return answer;
            });
            window_->SetErrorBox([this](const QString& text) { errorBoxes.push_back(text); });
        }
        return *window_;
    }

    // Closes and destroys the window, so that the next Window() is a new one over the same
    // settings folder.
    void DropWindow() {
        if (window_) window_->close();
        window_.reset();
    }

    // Shows the window, which runs FormShow.
    TformLogfile& Shown() {
        TformLogfile& window = Window();
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) qWarning("window not exposed");
        return window;
    }

    std::vector<AskedDialog> dialogs;
    std::vector<int> answers;
    QStringList errorBoxes;

private:
    static void WriteLogTo(const QString& path, const QList<QByteArray>& entries) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("KALU;DATUM;ANWENDUNG;BENUTZER\r\n");
        for (const QByteArray& entry : entries) file.write(entry + "\r\n");
    }

    QTemporaryDir root_;
    QString roaming_;
    std::unique_ptr<TformLogfile> window_;
};

}  // namespace tavisto::test
