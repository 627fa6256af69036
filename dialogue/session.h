// The dialogue of one run, from the banner to the end: its state and its entry point.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "geometry/design.h"
#include "textio/console.h"
#include "textio/input.h"
#include "textio/layout.h"
#include "textio/report_file.h"

namespace ombrelta {

/// A sweep's start, stop and step, as typed (degrees for an angle).
struct SweepRange {
  float start = 0;
  float stop = 0;
  float step = 0;
};

// Everything the dialogue keeps for the whole run: created at start, never reset. The input
// reader and the pause hold on to the console and the input of the session they were made in, so
// a session stays where it was built: it can be neither copied nor moved.
struct Session {
  Session(int input_fd, int output_fd, std::vector<std::string> arguments);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  Session(Session&&) = delete;
  Session& operator=(Session&&) = delete;
  ~Session() = default;

  Console console;
  Input input;
  NameSources names;
  std::optional<ReportFile> report;
  Pause pause;  // the root finder's pause, on the console
  Lines lines;  // the lines that go to the console and then to the report file

  DesignGeometry design;      // the run's one design record, shared by all option dialogues
  std::int32_t option = 0;    // the last option number read
  std::int32_t vary = 0;      // the last vary choice read
  SweepRange length_range;    // sweeps of DM, DS and DISTM
  SweepRange focal_range;     // sweeps of F
  SweepRange angle_range;     // sweeps of THO and THE, in degrees
};

// Runs the whole dialogue on the given descriptors: banner, report file, option menu, option
// dialogues, until an option number outside 1 to 5 or a run-time error ends it. `arguments` are
// the command-line arguments after the program name (names for a blank report file name).
// Returns the exit status: 0 at the normal end, else the run-time error's status; running out
// of memory is run-time error 41.
int run_session(int input_fd, int output_fd, int error_fd, std::vector<std::string> arguments);

/// The same, on a session built by the caller (who may, for one, give it another pause); the
/// error line goes to `error_fd`.
int run_session(Session& s, int error_fd);

}  // namespace ombrelta
