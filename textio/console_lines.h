// How the console sends a line: through its first-character line control, or as the line stands.
//
// The primary build takes the first character of every console line as its line control (see
// console.h) and ends a line with a CR whose LF goes out when the next line starts. The secondary
// build sends every line as it stands, its first character included, ended by CR LF; a line left
// open (a prompt) goes out as it stands with nothing after it. It keeps no line state, so it never
// sends a line feed of its own: not before a line, not before a read, not before the root
// finder's pause message, not at the end of the run.
#pragma once

#include "textio/variant.h"

namespace ombrelta {

enum class ConsoleLines { kLineControl, kAsTheyStand };

/// How this build sends console lines.
inline constexpr ConsoleLines kConsoleLines = kSecondaryVariant ? ConsoleLines::kAsTheyStand : ConsoleLines::kLineControl;

}  // namespace ombrelta
