#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace tavisto::test {

// While it lives, the file cannot be read by this process: it loses every permission, and
// root, whom permissions do not stop, acts as the unprivileged user "nobody" meanwhile (the
// folders on the way stay open to everyone, so that only the file is refused). Works() tells
// whether reading it really fails.
class UnreadableFile {
public:
    explicit UnreadableFile(const QString& path) : path_(QFile::encodeName(path)) {
        ::chmod(path_.constData(), 0);
        if (::geteuid() == 0) {
            for (QDir folder = QFileInfo(path).dir(); !folder.isRoot(); folder.cdUp()) {
                ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
                if (folder.path() == QDir::tempPath()) break;
            }
            dropped_ = ::seteuid(kNobody) == 0;
        }
        QFile file(path);
        works_ = !file.open(QIODevice::ReadOnly);
    }
    ~UnreadableFile() { MakeReadable(); }
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

    bool Works() const { return works_; }
    // As "chmod 644" makes it; its size and modification time stay.
    void MakeReadable() {
        if (dropped_ && ::seteuid(0) == 0) dropped_ = false;
        ::chmod(path_.constData(), 0644);
    }

private:
    static constexpr uid_t kNobody = 65534;
    QByteArray path_;
    bool dropped_ = false;
    bool works_ = false;
};

}  // namespace tavisto::test
