// The numbered errors of the program and the message the error dialog shows for each.
// Owns only the catalogue; raising and reporting errors is the runtime's business.
#pragma once

#include <string_view>

namespace topo {

// Error numbers, grouped as the dialog shows them.
namespace err {
inline constexpr int kIllegalFunctionCall = 5;  ///< negative square root, non-finite field, no date
inline constexpr int kOverflow = 6;             ///< number field too large for its target
inline constexpr int kSubscriptOutOfRange = 9;  ///< table index outside the table's bounds
inline constexpr int kBadFileNameOrNumber = 52;  ///< file number not open
inline constexpr int kFileNotFound = 53;         ///< the system cannot open the name
inline constexpr int kBadFileMode = 54;          ///< file used against its mode
inline constexpr int kFileAlreadyOpen = 55;      ///< number in use, or the same file open already
inline constexpr int kInputPastEnd = 62;       ///< a field was asked for after the end of the file
inline constexpr int kDeviceUnavailable = 68;  ///< drive or device not ready
inline constexpr int kPermissionDenied = 70;   ///< the system refused access
inline constexpr int kPathFileAccess = 75;     ///< any other failing read or write
inline constexpr int kPathNotFound = 76;       ///< the folder of a name does not exist
}  // namespace err

// The message of error n; "Unprintable error" for a number without a message of its own.
std::string_view errorMessage(int n);

}  // namespace topo
