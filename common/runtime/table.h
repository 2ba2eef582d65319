// Tables of fixed bounds (entries 0 to Upper) reached through the subscript check.
// Owns the entries; the runtime owns the error that a failed check raises.
#pragma once

#include <array>
#include <cmath>

#include "common/runtime/errors.h"
#include "common/runtime/runtime.h"

namespace topo {

// The subscript check of every table access: the index value taken to the nearest whole number,
// ties to even (2.5 gives 2, 3.5 gives 4, -0.5 gives 0); the entry number, or -1 when it lies
// outside 0..upper.
inline int entryOf(double index, int upper) {
    const double whole = std::nearbyint(index);
    if (!(whole >= 0.0 && whole <= upper)) return -1;
    return static_cast<int>(whole);
}

template <class T, int Upper>
class Table {
public:
    static constexpr int kUpper = Upper;

    explicit Table(Runtime& run) : run_(run) {}

    // The entry an index names, or nullptr after raising error 9. A field read into an entry
    // goes through here first, so a failed check leaves the field unread.
    T* slot(double index) {
        const int e = entryOf(index, Upper);
        if (e < 0) {
            run_.raise(err::kSubscriptOutOfRange);
            return nullptr;
        }
        return &entries_[e];
    }

    // A read: a failed check gives entry 0's value and the step goes on.
    T get(double index) {
        T* p = slot(index);
        return p ? *p : entries_[0];
    }
    T operator[](double index) { return get(index); }

    // A store: the index is checked before the value is worked out; after a failed check the
    // value is not worked out and nothing is stored.
    template <class Value>
    void set(double index, Value&& value) {
        if (T* p = slot(index)) *p = value();
    }

private:
    Runtime& run_;
    std::array<T, Upper + 1> entries_{};
};

}  // namespace topo
