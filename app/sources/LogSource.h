#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <utility>
#include <string>

#include "app/common/WaitCursor.h"
#include "app/following/LogFollower.h"
#include "app/following/LogSignature.h"
#include "csv/CsvData.h"
#include "platform/FileSystem.h"

namespace tavisto {

// A log the window shows: its table, the file as it was when last read, and the watch that
// tells when the file changes. The table is the window's own or one the source owns.
class TLogSource : public QObject {
    Q_OBJECT

public:
    explicit TLogSource(TCsvDataSet& table, QObject* parent = nullptr);
    explicit TLogSource(std::unique_ptr<TCsvDataSet> table, QObject* parent = nullptr);

    TCsvDataSet& Table() const { return table_; }
    const std::string& Path() const { return path_; }
    TLogFollower& Follower() { return follower_; }

    // Shows the file at path from now on; it is watched from before the first read, so that
    // nothing written meanwhile is missed. Requires: the table closed.
    void Follow(std::string path);
    // Opens the table on the file; the lines it had to skip are news (NewSkippedLinesText)
    // unless the user was told of them already (sameEntries: the file only grew since). Raises
    // as the open does, and the next change the watch sees reads again.
    void Open(bool sameEntries, TWorkPace& pace, std::unique_ptr<TCsvReadAhead> readAhead = {});
    // The file is not as it was when last read (or the last read failed).
    bool Changed() const { return FileStampOf(path_) != readStamp_; }
    // The file still holds every line the table read, at the same places, perhaps with more.
    bool Continued() const;
    // Reads the entries appended since the last read: the rows added, or -1, reading nothing,
    // when the table cannot read on from where it stopped.
    int ReadAppended(TWorkPace& pace);
    // Closes the table; the next read is a whole one.
    void Close();

    // The warning about skipped and damaged lines, when more of them were met than the user
    // was told of; empty otherwise. Once asked, they count as told.
    QString NewSkippedLinesText();
    // Whether a failure to follow the file is news: the first since a read succeeded.
    bool FailureIsNews() { return !std::exchange(followFailed_, true); }
    void FollowSucceeded() { followFailed_ = false; }
    // The file holds another table than the other logs shown: it is closed and no longer read.
    void Refuse();
    bool Refused() const { return refused_; }

Q_SIGNALS:
    // The watch saw a change of the file.
    void changed();

private:
    std::unique_ptr<TCsvDataSet> ownTable_;
    TCsvDataSet& table_;
    std::string path_;
    TLogFollower follower_;
    // The file as it was when last read.
    TFileStamp readStamp_;
    TLogSignature readSignature_;
    // The skipped lines the user was told of, for the file's present contents.
    TCsvDataSet::TSkippedLines reportedSkips_;
    bool followFailed_ = false;
    bool refused_ = false;
};

}  // namespace tavisto
