/*
 * Maps error numbers to their dialog messages by a linear search of a fixed table; a number absent
 * from the table gets the fallback message.
 */
#include "common/runtime/errors.h"

#include <array>
#include <utility>

namespace topo {

namespace {

struct Entry {
    int number;
    std::string_view message;
};

constexpr std::array kMessages{
    Entry{err::kIllegalFunctionCall, "Illegal function call"},
    Entry{err::kOverflow, "Overflow"},
    Entry{err::kSubscriptOutOfRange, "Subscript out of range"},
    Entry{err::kBadFileNameOrNumber, "Bad file name or number"},
    Entry{err::kFileNotFound, "File not found"},
    Entry{err::kBadFileMode, "Bad file mode"},
    Entry{err::kFileAlreadyOpen, "File already open"},
    Entry{err::kInputPastEnd, "Input past end of file"},
    Entry{err::kDeviceUnavailable, "Device unavailable"},
    Entry{err::kPermissionDenied, "Permission denied"},
    Entry{err::kPathFileAccess, "Path/File access error"},
    Entry{err::kPathNotFound, "Path not found"},
};

}  // namespace

// Scans the twelve entries in order: 53 gives "File not found", while 0 or 99 fall through to
// "Unprintable error".
std::string_view errorMessage(int n) {
    for (const Entry& e : kMessages) {
        if (e.number == n) return e.message;
    }
    return "Unprintable error";
}

}  // namespace topo
