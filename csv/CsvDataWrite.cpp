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

namespace tavisto {
namespace {

// Fewer backup slots than this are raised to it at the first write.
constexpr int kMinBackupCount = 10;

}  // namespace

void TCustomCsvDataSet::FlushToFile() {
    if (!changed_ || !savesChanges_) return;
    if (fileName_.empty()) throw ECsvDataSetError("TableName not specified");
    CheckRowsReadBack();
    // A table opened without loading has no resolved name; it is written where it would be read.
    const std::string target = resolvedFileName_.empty() ? GetFileName() : resolvedFileName_;
    if (autoBackupCount_ > 0) {
        autoBackupCount_ = std::max(autoBackupCount_, kMinBackupCount);
        BackupFile(target, autoBackupCount_);
    }
    WriteTableFile(target);
    changed_ = false;
}

void TCustomCsvDataSet::WriteTableFile(const std::string& target) {
    std::string reason;
    try {
        TCsvStream writer(target, TCsvStream::Mode::Write, *fileCalls_);
        if (writesOnlyUnchangedFile_ && loadsFromFile_) writer.RequireUnchanged(fileStamp_);
        if (hasHeaderRow_) writer.WriteLine(headerRow_);
        for (int i = 0; i < rows_.Count(); ++i) writer.WriteLine(StripLineBreaks(RowTextAt(i)));
        writer.Close();
        fileStamp_ = FileStampOf(target);
        return;
    } catch (const EInOutError& error) {
        reason = error.Reason();
    } catch (const std::bad_alloc&) {
        reason = "Not enough memory";
    }
    throw ECsvDataSetError("Unable to write to csv file " + fileName_ + ": " + reason);
}

void TCustomCsvDataSet::BackupFile(const std::string& fileName, int count) const {
    if (!FileExists(fileName)) return;
    try {
        std::string folder = FolderOfFileName(fileName, kPathDelimiter);
        std::string name = fileName.substr(folder.size());
        if (folder.empty() || name.empty() || !DirectoryExists(folder)) {
            folder = IncludeTrailingDelimiter(CurrentDirectory(), kPathDelimiter);
            name = fileName;
        }
        ForceDirectories(folder + "Backup");
        const auto backupName = [&](int n) {
            return BackupFileName(folder, name, n, kPathDelimiter);
        };
        const BackupSlots slots =
            ChooseBackupSlots(count, [&](int n) { return FileExists(backupName(n)); });
        RemoveFile(backupName(slots.ToClear));
        CopyFileSafely(fileName, backupName(slots.Target), *fileCalls_);
    } catch (const std::exception&) {
        // A backup that cannot be made does not hold the write back.
    }
}

}  // namespace tavisto
