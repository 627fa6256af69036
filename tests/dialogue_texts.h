// The program's fixed texts as the console and the report file receive them, for the tests that
// run the whole program. Console lines go out as their text (without the first character) and a
// CR; with standard input redirected, each line's LF goes out when the next line starts.
#pragma once

#include <string>

namespace ombrelta::testing {

/// The banner and the name prompt, left open.
inline const std::string kBannerConsole =
    "Designing Classical Open-Cassegrain Dual-Reflector\r"
    "\nAntennas from Combinations of Prescribed Parameters\r"
    "\nTarsel Review  2012\r"
    "\nEquations by Anselm Brovik; Code: E.R. Dunmore\r"
    "\nEnter output file ";

/// The option menu after a line left open, its own last line left open.
inline const std::string kMenuConsole =
    "\nOpen Cassegrain Design Options:\r"
    "\n    Main  Focal  Offset  Subr  Feed    Feed\r"
    "\nNo. Dia.   Lth   Angle   Dia.  Subt/2  to Main\r"
    "\n 1          F     To      Ds    Te\r"
    "\n 2   Dm     F             Ds    Te\r"
    "\n 3   Dm     F     To            Te\r"
    "\n 4   Dm           To      Ds            Lm\r"
    "\n 5   Dm                   Ds    Te      Lm\r"
    "\nEnter option ";

/// The stop line after a line left open, and the final line feed.
inline const std::string kStopConsole = "\nStop - Program terminated.\r\n";

/// The banner as the report file holds it.
inline const std::string kBannerReport =
    " Designing Classical Open-Cassegrain Dual-Reflector\r\n"
    " Antennas from Combinations of Prescribed Parameters\r\n"
    " Tarsel Review  2012\r\n"
    " Equations by Anselm Brovik; Code: E.R. Dunmore\r\n";

inline const std::string kEndOfFileLine = "severe (24): end of file during read, unit 5, file stdin\r\n";

}  // namespace ombrelta::testing
