// The error a report file open ends with when the system refuses every access mode.
//
// The primary build sorts the system's refusal of the read-write attempt into the program's own
// open errors: 602 file not found, 600 access not allowed, 603 too many open files, 43, 42 and
// 30. The secondary build shows the system's own error number (errno) of that attempt and the
// system's message for it (strerror), with the stream number and the file name, and exits with
// that number: a directory is 21 on Linux (EISDIR), "Is a directory". In both builds the checks
// the program makes itself stay as they are: a name over 256 characters or holding a NUL byte is
// error 43, and a file opened for reading only fails at its first write with error 47.
#pragma once

#include "textio/variant.h"

namespace ombrelta {

enum class OpenErrors { kProgramNumbers, kSystemNumbers };

/// Which numbers this build shows for a refused open.
inline constexpr OpenErrors kOpenErrors = kSecondaryVariant ? OpenErrors::kSystemNumbers : OpenErrors::kProgramNumbers;

}  // namespace ombrelta
