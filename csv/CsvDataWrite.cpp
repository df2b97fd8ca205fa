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
    if (autoBackupCount_ > 0) {
        autoBackupCount_ = std::max(autoBackupCount_, kMinBackupCount);
        if (const std::string reason = BackupFile(target, autoBackupCount_); !reason.empty()) {
            if (backupRequired_) RaiseBackupError(fileName_, reason);
            Warn("No backup of " + fileName_ + " was made: " + reason);
        }
    }
    WriteTableFile(target);
    changed_ = false;
}

void TCustomCsvDataSet::BackupTableFile() {
    CheckActive();
    if (autoBackupCount_ <= 0) return;
    autoBackupCount_ = std::max(autoBackupCount_, kMinBackupCount);
    const std::string target = resolvedFileName_.empty() ? GetFileName() : resolvedFileName_;
    if (const std::string reason = BackupFile(target, autoBackupCount_); !reason.empty()) {
        RaiseBackupError(fileName_, reason);
    }
}

void TCustomCsvDataSet::WriteTableFile(const std::string& target) {
    std::string reason;
    try {
        TCsvStream writer(target, TCsvStream::Mode::Write, *fileCalls_);
        if (loadsFromFile_ && fileStamp_.Exists) {
            writer.CarryOverAppends(fileStamp_, fileBytesRead_);
            if (writesOnlyUnchangedFile_) writer.RequireUnchanged(fileStamp_);
        }
        if (hasHeaderRow_) writer.WriteLine(headerRow_);
        for (int i = 0; i < rows_.Count(); ++i) writer.WriteLine(StripLineBreaks(RowTextAt(i)));
        const unsigned long long written = writer.BytesWritten();
        writer.Close();
        // Lines carried over stay beyond what the rows hold, to be carried over again. The file's
        // bytes are new: a read of what it gains starts from a fresh open.
        fileStamp_ = FileStampOf(target);
        fileBytesRead_ = written;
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

std::string TCustomCsvDataSet::BackupFile(const std::string& fileName, int count) const {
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
        RemoveLeftoverTemporaries(backups, name + ".");
        const auto backupName = [&](int n) {
            return BackupFileName(folder, name, n, kPathDelimiter);
        };
        const BackupSlots slots =
            ChooseBackupSlots(count, [&](int n) { return FileExists(backupName(n)); });
        RemoveFile(backupName(slots.ToClear));
        for (const std::string& warning :
             CopyFileSafely(fileName, backupName(slots.Target), *fileCalls_)) {
            Warn("Backup " + backupName(slots.Target) + " was made, but: " + warning);
        }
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
