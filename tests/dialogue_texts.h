// The program's fixed texts as the console and the report file receive them, for the tests that
// run the whole program. The primary build sends each console line as its text (without the first
// character) and a CR; with standard input redirected, each line's LF goes out when the next line
// starts. The secondary build sends each line as it stands, first character included, then CR LF,
// and a prompt as it stands; it adds no line feed anywhere and writes no stop line.
#pragma once

#include <string>

#include "test_support.h"

namespace ombrelta::testing {

/// The banner and the name prompt, left open.
inline const std::string kBannerConsole = by_variant(
    "Designing Classical Open-Cassegrain Dual-Reflector\r"
    "\nAntennas from Combinations of Prescribed Parameters\r"
    "\nTarsel Review  2012\r"
    "\nEquations by Anselm Brovik; Code: E.R. Dunmore\r"
    "\nEnter output file ",
    " Designing Classical Open-Cassegrain Dual-Reflector\r\n"
    " Antennas from Combinations of Prescribed Parameters\r\n"
    " Tarsel Review  2012\r\n"
    " Equations by Anselm Brovik; Code: E.R. Dunmore\r\n"
    " Enter output file ");

/// The option menu after a line left open, its own last line left open.
inline const std::string kMenuConsole = by_variant(
    "\nOpen Cassegrain Design Options:\r"
    "\n    Main  Focal  Offset  Subr  Feed    Feed\r"
    "\nNo. Dia.   Lth   Angle   Dia.  Subt/2  to Main\r"
    "\n 1          F     To      Ds    Te\r"
    "\n 2   Dm     F             Ds    Te\r"
    "\n 3   Dm     F     To            Te\r"
    "\n 4   Dm           To      Ds            Lm\r"
    "\n 5   Dm                   Ds    Te      Lm\r"
    "\nEnter option ",
    " Open Cassegrain Design Options:\r\n"
    "     Main  Focal  Offset  Subr  Feed    Feed\r\n"
    " No. Dia.   Lth   Angle   Dia.  Subt/2  to Main\r\n"
    "  1          F     To      Ds    Te\r\n"
    "  2   Dm     F             Ds    Te\r\n"
    "  3   Dm     F     To            Te\r\n"
    "  4   Dm           To      Ds            Lm\r\n"
    "  5   Dm                   Ds    Te      Lm\r\n"
    " Enter option ");

/// The normal end after a line left open: the stop line and the final line feed, or nothing.
inline const std::string kStopConsole = by_variant("\nStop - Program terminated.\r\n", "");

/// How the console of a run that ended normally ends: the option menu, then the normal end.
inline const std::string kNormalEndConsole = kMenuConsole + kStopConsole;

/// What the end of a run on a run-time error sends after a line left open: the due line feed, or
/// nothing.
inline const std::string kErrorEndConsole = by_variant("\n", "");

/// The banner as the report file holds it.
inline const std::string kBannerReport =
    " Designing Classical Open-Cassegrain Dual-Reflector\r\n"
    " Antennas from Combinations of Prescribed Parameters\r\n"
    " Tarsel Review  2012\r\n"
    " Equations by Anselm Brovik; Code: E.R. Dunmore\r\n";

inline const std::string kEndOfFileLine = "severe (24): end of file during read, unit 5, file stdin\r\n";

}  // namespace ombrelta::testing
