/*
 * Turns host file notifications and periodic size and time checks into one delayed logChanged
 * signal. Follow resets the watch, records the file's present state and starts polling. OnChange
 * watches dropped paths again, takes the present state as seen and starts the single-shot delay if
 * it is not already running. Look, on each poll, calls OnChange only when the state differs from
 * the last one seen.
 */
#include "app/following/LogFollower.h"

#include <QDateTime>
#include <QFileInfo>

namespace tavisto {

TLogFollower::TLogFollower(QObject* parent, TNotifications notifications) : QObject(parent) {
    delay_.setSingleShot(true);
    delay_.setInterval(kDelayMs);
    connect(&delay_, &QTimer::timeout, this, &TLogFollower::logChanged);
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &TLogFollower::Look);
    if (notifications == TNotifications::Heard) {
        connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &TLogFollower::OnChange);
        // Folder changes are heard too, since a replaced or newly created file shows up there
        // after its own watch has dropped.
        connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &TLogFollower::OnChange);
    }
}

void TLogFollower::Follow(const QString& path) {
    const QStringList watched = watcher_.files() + watcher_.directories();
    if (!watched.isEmpty()) watcher_.removePaths(watched);
    delay_.stop();
    path_ = path;
    folder_ = path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
    WatchAgain();
    // The present state is the baseline, so the first poll does not report the file as changed.
    lastLook_ = LookNow();
    if (path_.isEmpty()) {
        poll_.stop();
    } else {
        poll_.start();
    }
}

void TLogFollower::WatchAgain() {
    if (path_.isEmpty()) return;
    // Paths are added only if they exist and are not watched yet; a missing file is left to folder
    // notices and polls.
    if (!watcher_.directories().contains(folder_) && QFileInfo(folder_).isDir()) {
        watcher_.addPath(folder_);
    }
    if (!watcher_.files().contains(path_) && QFileInfo(path_).isFile()) watcher_.addPath(path_);
}

void TLogFollower::OnChange() {
    WatchAgain();
    // What a notification told is no news to the next look.
    lastLook_ = LookNow();
    // A running delay is not restarted, so a burst is told kDelayMs after its first change.
    if (!delay_.isActive()) delay_.start();
}

void TLogFollower::Look() {
    if (path_.isEmpty() || LookNow() == lastLook_) return;
    OnChange();
}

TLogFollower::TLook TLogFollower::LookNow() const {
    if (path_.isEmpty()) return {};
    const QFileInfo file(path_);
    // A missing file gives the default look, which differs from that of any existing file, so
    // removal and re-creation both count as changes.
    if (!file.exists()) return {};
    return {true, file.size(), file.lastModified().toMSecsSinceEpoch()};
}

}  // namespace tavisto
