// The items of a report line as a computation lists them: tab n, zone, a value in a template,
// and text (literals and text values, written byte for byte). Only the items themselves live
// here; writing them to a file is the report writer's.
#pragma once

#include <string_view>

#include "common/files/picture.h"

namespace topo {

// tab(n): move to column n (n of 0 or less counts as 1); a column already passed starts a
// new line.
struct Tab {
    int column;
};

// zone(): at least one blank, up to the start of the next zone of 14 columns.
struct Zone {};

// A value through a picture template; a single-precision value widens exactly to double. The
// template's shape is worked out where the item is made, at compile time for a template
// written in the code.
struct Pic {
    double value;
    PictureLayout layout;
};

inline constexpr Tab tab(int n) {
    return Tab{n};
}
inline constexpr Zone zone() {
    return Zone{};
}
inline constexpr Pic pic(double value, std::string_view templ) {
    return Pic{value, pictureLayout(templ)};
}

}  // namespace topo
