#pragma once

// A settings folder for the viewer's benchmarks: $XDG_CONFIG_HOME points at a folder of the
// process's own whose kalulog.csv is a generated log; the folder goes at exit.

#include <unistd.h>

#include <QByteArray>
#include <QtGlobal>
#include <string>
#include <system_error>

#include "GeneratedLogs.h"
#include "app/window/fLogfile.h"

namespace tavisto::bench {

class ViewerSettings {
public:
    // The settings of the log with this many entries; the first call decides.
    static ViewerSettings& Instance(long entries) {
        static ViewerSettings settings(entries);
        return settings;
    }
    const std::string& Log() const { return log_; }

    ViewerSettings(const ViewerSettings&) = delete;
    ViewerSettings& operator=(const ViewerSettings&) = delete;
    ~ViewerSettings() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

private:
    explicit ViewerSettings(long entries) : log_(GeneratedLogs::Instance().Log(entries)) {
        root_ = fs::temp_directory_path() / ("tavisto-gui-bench-" + std::to_string(getpid()));
        const fs::path folder = root_ / "Orlesk" / "Tavisto 2006";
        fs::create_directories(folder);
        fs::create_symlink(log_, folder / kLogFileName);
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(root_.string()));
    }

    fs::path root_;
    std::string log_;
};

}  // namespace tavisto::bench
