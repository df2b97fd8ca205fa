// TCustomCsvDataSet: writing the table back to its file, and the numbered backup copies.
//
// The old file is never destroyed by a failed write: the rows go to new contents beside the file,
// which take its place only once every byte is on the disk (TReplacingFile).

#include <algorithm>
#include <new>

#include "csv/CsvData.h"
#include "csv/CsvDataPaths.h"
#include "csv/CsvErrors.h"
#include "csv/CsvParse.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/ReplacingFile.h"

namespace tavisto {
namespace {

// Fewer backup slots than this are raised to it at the first write.
constexpr int kMinBackupCount = 10;

[[noreturn]] void RaiseBackupError(const std::string& fileName, const std::string& reason) {
    throw ECsvDataSetError("Unable to back up csv file " + fileName + ": " + reason);
}

}  // namespace

void TCustomCsvDataSet::FlushToFile() {
    if (!changed_ || !savesChanges_) return;
    if (fileName_.empty()) throw ECsvDataSetError("TableName not specified");
    CheckRowsReadBack();
    // A table opened without loading has no resolved name; it is written where it would be read.
    const std::string target = resolvedFileName_.empty() ? GetFileName() : resolvedFileName_;
    TBackup backup;
    if (autoBackupCount_ > 0) {
        autoBackupCount_ = std::max(autoBackupCount_, kMinBackupCount);
        if (const std::string reason = BackupFile(target, autoBackupCount_, backup);
            !reason.empty()) {
            if (backupRequired_) RaiseBackupError(fileName_, reason);
            Warn("No backup of " + fileName_ + " was made: " + reason);
        }
    }
    WriteTableFile(target);
    changed_ = false;
    KeepBackup(backup);
}

TCustomCsvDataSet::TBackup TCustomCsvDataSet::BackupTableFile() {
    CheckActive();
    TBackup backup;
    if (autoBackupCount_ <= 0) return backup;
    autoBackupCount_ = std::max(autoBackupCount_, kMinBackupCount);
    const std::string target = resolvedFileName_.empty() ? GetFileName() : resolvedFileName_;
    if (const std::string reason = BackupFile(target, autoBackupCount_, backup); !reason.empty()) {
        RaiseBackupError(fileName_, reason);
    }
    return backup;
}

void TCustomCsvDataSet::KeepBackup(TBackup& backup) const {
    if (!backup.copy_) return;
    try {
        RemoveFile(backup.toClear_);
        backup.copy_->Commit();
        for (const std::string& warning : backup.copy_->Warnings()) {
            Warn("Backup " + backup.slot_ + " was made, but: " + warning);
        }
    } catch (const EInOutError& error) {
        Warn("No backup of " + fileName_ + " was made: " + error.Reason());
    }
    backup.copy_.reset();
}

void TCustomCsvDataSet::WriteTableFile(const std::string& target) {
    std::string reason;
    try {
        TCsvStream writer(target, TCsvStream::Mode::Write, *fileCalls_);
        // A last row read from a line that was still being written is no row of the new file:
        // its bytes come over with the rest of its line (TReplacingFile::CarryOverAppends).
        const std::string unfinished = UnfinishedLastLine(target);
        if (loadsFromFile_ && fileStamp_.Exists) {
            writer.CarryOverAppends(fileStamp_, fileBytesRead_, unfinished);
            if (writesOnlyUnchangedFile_) writer.RequireUnchanged(fileStamp_);
        }
        const int rowsWritten = rows_.Count() - (unfinished.empty() ? 0 : 1);
        if (hasHeaderRow_) writer.WriteLine(headerRow_);
        for (int i = 0; i < rowsWritten; ++i) writer.WriteLine(StripLineBreaks(RowTextAt(i)));
        const unsigned long long written = writer.BytesWritten();
        writer.Close();
        // Lines carried over stay beyond what the rows hold, to be carried over again; so does
        // the unfinished line, which the last row still holds. The file's bytes are new: a read
        // of what it gains starts from a fresh open.
        fileStamp_ = FileStampOf(target);
        fileBytesRead_ = written + unfinished.size();
        readEnd_.reset();
        for (const std::string& warning : writer.Warnings()) {
            Warn(fileName_ + " was written, but: " + warning);
        }
        return;
    } catch (const EInOutError& error) {
        reason = error.Reason();
    } catch (const std::bad_alloc&) {
        reason = "Not enough memory";
    }
    throw ECsvDataSetError("Unable to write to csv file " + fileName_ + ": " + reason);
}

// The text of the last row when the file read had it after its last line end, the line not yet
// ended: a logger may write one entry in more than one write. Empty when the read ended with a
// line end, or when the last row is no longer what the file holds there.
std::string TCustomCsvDataSet::UnfinishedLastLine(const std::string& target) const {
    if (!loadsFromFile_ || !fileStamp_.Exists || rows_.Count() == 0 ||
        (readEnd_ && !readEnd_->InsideLine)) {
        return {};
    }
    const std::string last = RowTextAt(rows_.Count() - 1);
    if (last.empty() || last.size() > fileBytesRead_) return {};
    // The line starts the file, or follows a line end.
    const unsigned long long start = fileBytesRead_ - last.size();
    const unsigned long long from = start == 0 ? 0 : start - 1;
    std::string found;
    try {
        TCsvStream reader(target, TCsvStream::Mode::Read);
        reader.StartAt(static_cast<std::int64_t>(from));
        while (found.size() < fileBytesRead_ - from) {
            const std::string_view block = reader.ReadBlock();
            if (block.empty()) return {};
            found +=
                block.substr(0, static_cast<std::size_t>(fileBytesRead_ - from) - found.size());
        }
    } catch (const std::exception&) {
        return {};
    }
    if (start > 0 && found.front() != '\n' && found.front() != '\r') return {};
    if (std::string_view(found).substr(static_cast<std::size_t>(start - from)) != last) return {};
    return last;
}

std::string TCustomCsvDataSet::BackupFile(const std::string& fileName, int count,
                                          TBackup& backup) const {
    if (!FileExists(fileName)) return {};
    try {
        std::string folder = FolderOfFileName(fileName, kPathDelimiter);
        std::string name = fileName.substr(folder.size());
        if (folder.empty() || name.empty() || !DirectoryExists(folder)) {
            folder = IncludeTrailingDelimiter(CurrentDirectory(), kPathDelimiter);
            name = fileName;
        }
        const std::string backups = folder + "Backup";
        if (!ForceDirectories(backups)) {
            return FileExists(backups) ? backups + " is a file, not a folder"
                                       : "Cannot create the folder " + backups;
        }
        // Copies of earlier changes that failed or were stopped.
        RemoveLeftoverTemporaries(backups, name + ".");
        const auto backupName = [&](int n) {
            return BackupFileName(folder, name, n, kPathDelimiter);
        };
        const BackupSlots slots =
            ChooseBackupSlots(count, [&](int n) { return FileExists(backupName(n)); });
        backup.copy_ = PrepareCopy(fileName, backupName(slots.Target), *fileCalls_);
        backup.slot_ = backupName(slots.Target);
        backup.toClear_ = backupName(slots.ToClear);
        return {};
    } catch (const EInOutError& error) {
        return error.Reason().empty() ? error.Message() : error.Reason();
    } catch (const std::exception& error) {
        return error.what();
    }
}

void TCustomCsvDataSet::Warn(const std::string& warning) const {
    if (OnWriteWarning) OnWriteWarning(warning);
}

}  // namespace tavisto
