#pragma once

#include <Qt>

namespace tavisto {

// One column of a sort, with its direction.
struct TSortKey {
    int column;
    Qt::SortOrder order;
    bool operator==(const TSortKey&) const = default;
};

}  // namespace tavisto
