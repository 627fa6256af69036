// How a run ends: normally after the option menu, or on a run-time error.
#pragma once

#include "textio/run_error.h"

namespace ombrelta {

class Console;
class ReportFile;

inline constexpr std::string_view kStopLine = " Stop - Program terminated.";

// The normal end: the stop line on the console (its blank is the line control; the secondary
// build writes none), the console's due line feed, the report file closed. Returns the exit
// status 0. A refused write, and a failure that the system reports only when the report file is
// closed, are error 38, thrown like any other: the stop line is then on the console, and the
// error line follows it.
int endrun(Console& console, ReportFile* report);

// The end on a run-time error: its one line on `error_fd`, then the console's due line feed and
// the report file closed, whatever fails on the way. Needs no memory from the heap unless the
// line names a long file. Returns the exit status.
int error_end(const RunError& error, int error_fd, Console& console, ReportFile* report);

}  // namespace ombrelta
