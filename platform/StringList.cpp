/*
 * Gives bounds-checked access to the list's texts and saves them through a TReplacingFile, which
 * puts the new file in place only at Commit.
 */
#include "platform/StringList.h"

namespace tavisto {

const std::string& TStringList::operator[](int index) const {
    // Negative and too-large indexes alike raise EListError naming the index.
    if (index < 0 || index >= Count()) {
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    }
    return items_[static_cast<std::size_t>(index)];
}

void TStringList::SaveToFile(const std::string& name, const TFileCalls& calls) const {
    TReplacingFile file(name, calls);
    for (const std::string& text : items_) {
        file.Write(text);
        // Every text, the last one included, ends with CR LF.
        file.Write("\r\n");
    }
    file.Commit();
}

}  // namespace tavisto
