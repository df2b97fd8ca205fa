#pragma once

#include <QByteArray>
#include <QString>

namespace tavisto {

// Enough of a log file to tell, later, whether the file then only has more lines at its end:
// its size and its first and last few kilobytes. A log that was cut back, rotated or written
// anew differs in its size or in those bytes.
class TLogSignature {
public:
    // Bytes kept of each end.
    static constexpr qint64 kEndBytes = 4096;

    // No file: nothing continues it.
    TLogSignature() = default;
    // The file as it is now; no file when it cannot be read.
    static TLogSignature Of(const QString& path);

    // Whether the file at path still holds everything this one held, at the same places (and
    // perhaps more after it).
    bool ContinuedBy(const QString& path) const;

private:
    bool isFile_ = false;
    qint64 size_ = 0;
    QByteArray head_;
    QByteArray tail_;
};

}  // namespace tavisto
