// What one step of a reader completes: a few items in order, kept in place without an
// allocation. Owns nothing but the items; the UTF-8 reader, the byte keys and the key decoder
// each say how many one step can complete.
#pragma once

#include <array>

namespace topo {

// At most N items, in the order they were added.
template <class T, int N>
struct Completed {
    std::array<T, N> items{};
    int count = 0;
    void add(const T& item) { items[count++] = item; }
    const T* begin() const { return items.data(); }
    const T* end() const { return items.data() + count; }
};

}  // namespace topo
