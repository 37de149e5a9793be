#pragma once

#include <cstddef>
#include <utility>

namespace zz {

// Moves the item at index from so that it ends directly before (or after) the item at
// index to; nothing moves when the indexes are equal or out of range.
template <typename List> void MoveInList(List& list, size_t from, size_t to, bool before) {
    if (from == to || from >= list.size() || to >= list.size())
        return;
    size_t destination;
    if (to <= from)
        destination = before ? to : to + 1;
    else
        destination = before ? to - 1 : to;
    auto item = std::move(list[from]);
    list.erase(list.begin() + std::ptrdiff_t(from));
    list.insert(list.begin() + std::ptrdiff_t(destination), std::move(item));
}

} // namespace zz
