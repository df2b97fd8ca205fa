#include "app/following/LogFollower.h"

#include <QFileInfo>

namespace tavisto {

TLogFollower::TLogFollower(QObject* parent) : QObject(parent) {
    delay_.setSingleShot(true);
    delay_.setInterval(kDelayMs);
    connect(&delay_, &QTimer::timeout, this, &TLogFollower::logChanged);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &TLogFollower::OnChange);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &TLogFollower::OnChange);
}

void TLogFollower::Follow(const QString& path) {
    const QStringList watched = watcher_.files() + watcher_.directories();
    if (!watched.isEmpty()) watcher_.removePaths(watched);
    delay_.stop();
    path_ = path;
    folder_ = path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
    WatchAgain();
}

void TLogFollower::WatchAgain() {
    if (path_.isEmpty()) return;
    if (!watcher_.directories().contains(folder_) && QFileInfo(folder_).isDir()) {
        watcher_.addPath(folder_);
    }
    if (!watcher_.files().contains(path_) && QFileInfo(path_).isFile()) watcher_.addPath(path_);
}

void TLogFollower::OnChange() {
    WatchAgain();
    if (!delay_.isActive()) delay_.start();
}

}  // namespace tavisto
