#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace tavisto {

// Watches one log file and the folder it is in, and tells once when the file may have changed:
// written to, cut back, replaced, removed or created again. A burst of changes is told once,
// kDelayMs after its first change, so that a log written line by line is told at most that
// often and never later. The host's notifications do not come for every change (one made by
// another machine on a network share never does): the file's size and time are also looked at
// every kPollMs.
class TLogFollower : public QObject {
    Q_OBJECT

public:
    static constexpr int kDelayMs = 300;
    static constexpr int kPollMs = 2000;

    // Whether the host's notifications are heard; without them only the looks tell.
    enum class TNotifications { Heard, Withheld };

    explicit TLogFollower(QObject* parent = nullptr,
                          TNotifications notifications = TNotifications::Heard);
    // How often the file is looked at.
    void SetPollInterval(int ms) { poll_.setInterval(ms); }

    // Follows the file at path from now on; an empty path follows nothing.
    void Follow(const QString& path);
    const QString& Path() const { return path_; }
    // Watches the file and its folder again where they are there but not watched (a file that
    // was replaced or removed drops out of the watch).
    void WatchAgain();
    // A change is waiting to be told.
    bool Pending() const { return delay_.isActive(); }
    // Tells of the change again after the delay, for one that could not be taken up yet.
    void Remind() { delay_.start(); }

Q_SIGNALS:
    void logChanged();

private:
    void OnChange();
    void Look();
    // What tells a change by looking: whether the file is there, its size and its time.
    struct TLook {
        bool exists = false;
        qint64 size = 0;
        qint64 modifiedMs = 0;
        bool operator==(const TLook&) const = default;
    };
    TLook LookNow() const;

    QString path_;
    QString folder_;
    QFileSystemWatcher watcher_;
    QTimer delay_;
    QTimer poll_;
    TLook lastLook_;
};

}  // namespace tavisto
