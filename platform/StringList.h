#pragma once

// The host's ordered list of texts: lines as bytes, exactly as they stand.

#include <string>
#include <vector>

#include "platform/ReplacingFile.h"

namespace tavisto {

class TStringList {
public:
    void Add(std::string text) { items_.push_back(std::move(text)); }
    void Clear() { items_.clear(); }
    int Count() const { return static_cast<int>(items_.size()); }
    // Raises EListError "List index out of bounds (<index>)" outside 0 to Count() - 1.
    const std::string& operator[](int index) const;

    // Brackets a run of changes; nested brackets count. Nothing here waits for the last end,
    // but a list that others watch would tell them only then.
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate() { --updateCount_; }
    int UpdateCount() const { return updateCount_; }

    // Writes every text followed by CR LF to the file name, which it creates or replaces
    // (TReplacingFile). Raises EInOutError, with the system's reason, when that fails; the old
    // file then stays as it was.
    void SaveToFile(const std::string& name, const TFileCalls& calls = SystemFileCalls()) const;

private:
    std::vector<std::string> items_;
    int updateCount_ = 0;
};

}  // namespace tavisto
