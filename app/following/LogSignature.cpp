#include "app/following/LogSignature.h"

#include <QFile>
#include <algorithm>
#include <optional>

namespace tavisto {

namespace {

// The bytes from offset on, as many as asked for; none when the file cannot give them all.
std::optional<QByteArray> BytesAt(QFile& file, qint64 offset, qint64 count) {
    if (!file.seek(offset)) return std::nullopt;
    QByteArray bytes = file.read(count);
    if (bytes.size() != count) return std::nullopt;
    return bytes;
}

}  // namespace

TLogSignature TLogSignature::Of(const QString& path) {
    TLogSignature signature;
    // Opened for reading only and closed again at once: the suite may write meanwhile.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return signature;
    const qint64 size = file.size();
    const qint64 ends = std::min(size, kEndBytes);
    const auto head = BytesAt(file, 0, ends);
    const auto tail = BytesAt(file, size - ends, ends);
    if (!head || !tail) return signature;
    signature.isFile_ = true;
    signature.size_ = size;
    signature.head_ = *head;
    signature.tail_ = *tail;
    return signature;
}

bool TLogSignature::ContinuedBy(const QString& path) const {
    if (!isFile_) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.size() < size_) {
        return false;
    }
    return BytesAt(file, 0, head_.size()) == head_ &&
           BytesAt(file, size_ - tail_.size(), tail_.size()) == tail_;
}

}  // namespace tavisto
