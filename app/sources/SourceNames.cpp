#include "app/sources/SourceNames.h"

#include <algorithm>
#include <map>

namespace tavisto {

namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";

// The parts of path from its end: the name first, then its folders upwards.
std::vector<std::string> PartsFromEnd(const std::string& path, char delimiter) {
    std::vector<std::string> parts;
    std::string part;
    for (const char c : path) {
        if (c == delimiter || c == '/') {
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    std::reverse(parts.begin(), parts.end());
    return parts;
}

// The last count parts, in path order.
std::string Tail(const std::vector<std::string>& parts, std::size_t count, char delimiter) {
    std::string tail;
    for (std::size_t i = std::min(count, parts.size()); i-- > 0;) {
        tail += parts[i];
        if (i > 0) tail += delimiter;
    }
    return tail;
}

// The tail of count parts shown short: its first folder, "…" for those between, the name.
std::string ShortTail(const std::vector<std::string>& parts, std::size_t count, char delimiter) {
    count = std::min(count, parts.size());
    if (count <= 2) return Tail(parts, count, delimiter);
    return parts[count - 1] + delimiter + kEllipsis + delimiter + parts.front();
}

}  // namespace

std::vector<std::string> ShortestSourceNames(const std::vector<std::string>& paths,
                                             char delimiter) {
    std::vector<std::vector<std::string>> parts;
    std::size_t deepest = 1;
    for (const std::string& path : paths) {
        parts.push_back(PartsFromEnd(path, delimiter));
        deepest = std::max(deepest, parts.back().size());
    }
    // Each path takes the fewest parts from its end that no other path ends in.
    std::vector<std::size_t> counts(paths.size(), deepest);
    for (std::size_t count = deepest; count >= 1; --count) {
        std::map<std::string, int> uses;
        for (const auto& path : parts) ++uses[Tail(path, count, delimiter)];
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (uses[Tail(parts[i], count, delimiter)] == 1) counts[i] = count;
        }
    }
    std::vector<std::string> names;
    std::map<std::string, int> uses;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        names.push_back(ShortTail(parts[i], counts[i], delimiter));
        ++uses[names.back()];
    }
    // Two short forms that read alike name their whole tails.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (uses[names[i]] > 1) names[i] = Tail(parts[i], counts[i], delimiter);
    }
    return names;
}

}  // namespace tavisto
