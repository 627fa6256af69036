// File names as both front ends show them in a message: readable whatever bytes they hold, and
// short enough for one line whatever their length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ombrelta {

/// A name of up to this many bytes is shown whole: the longest path the system takes (PATH_MAX).
inline constexpr std::size_t kNameShownWhole = 4096;

/// Of a longer name, about this many bytes of its start are shown (fewer, so as not to cut a
/// UTF-8 sequence).
inline constexpr std::size_t kNameShownStart = 256;

/// The name with every control character and DEL escaped, so that it cannot move the cursor or
/// change the terminal: \t, \n and \r, and \xNN (two lower-case hex digits) for the others;
/// every other byte as it is. A name longer than kNameShownWhole bytes is cut: its start, an
/// ellipsis and its length, "abcabc... (16777216 bytes)". Short names are never cut.
std::string shown_file_name(std::string_view name);

}  // namespace ombrelta
