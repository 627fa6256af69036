// The command line of ombrelta-design: what a run is asked to compute and how to write it.
//
//   ombrelta-design [--json | --csv] [--check] [--blockage-tolerance PERCENT] [--unit NAME]
//                   [--jobs N] [--digits N] [--svg FILE]
//                   [--points FILE] [--stl FILE] [--obj FILE] [--rims FILE] [--mesh-tolerance T]
//                   [--row N] [--view 3d|section] [--frequency GHZ | --wavelength L] [--horn D]
//                   [--feed-taper DB | --feed-q Q] [--family cassegrain|gregorian] [--compensated]
//                   [--pattern FILE] [--pattern-svg FILE] [--pattern-cuts] [--no-directivity]
//                   [--phi LIST] [--theta-max DEG] [--theta-step DEG] [--uv N]
//                   [--polarisation x|y|rhcp|lhcp]
//                   [--solver complete|dialogue]
//                   [--sweep NAME=START:STOP:STEP]... NAME=VALUE... [CLR=H]
//
// Exactly four primary parameters, each given a value or swept, that fix a design (any four of
// the six but Dm F To Ds, complete/solve_any.h); a sweep takes the place of a value given for the
// same parameter. The complete solver (the default) reads each value as a double (lexical/
// decimal.h, angles in degrees times π/180 in double) and finds every physical design; CLR=H
// prescribes its clearance margin, any finite length (default 0). With --solver dialogue the
// set must be one of the five options, and the values are read as the dialogue reads a typed
// value (one rounding to float), so a design there is the dialogue's design for the same typed
// numbers. A set that fixes no design is a usage error with its reason. A value no design may prescribe (a length not
// above 0, Te outside 0° to 90° or To outside 0° to 180°, ends excluded), given or swept, and a
// sweep a run cannot make (cli/sweep_series.h: a step that does not move the value, more than
// kMaxRows rows, values beyond the float range) are usage errors that say so.
//
// The antenna figures' options (cli/performance.h) are read as text, so that a negative value
// (--feed-taper -10) is taken as the value it is, then checked one by one and together with
// --unit; what is wrong is a usage error. The reflectors in three dimensions: --stl, --obj and
// --rims name their files (cli/mesh_output.h), each its own and none that of --svg or --points;
// --mesh-tolerance T is a length above 0; --row N, with a sweep and one of those files, is the
// output's row N (the `row` of the CSV and JSON, from 1: a design, or a point with none; not the
// sweep's `point`), and a sweep with those files needs it; both are refused without one of those
// files, where they would do nothing. --view 3d needs --svg and a single design. The pattern's
// options (cli/pattern_output.h) are read as the figures' are; with a sweep, the pattern is of
// the row --row chooses, and needs it.
//
// The rules every option's value keeps: an empty value (--unit= or --unit "") is a usage error;
// a value of --unit or of a file option that begins with '-' is the next option taken in the
// place of a forgotten value, and refused (./-name names such a file); a number may be negative.
// A whole number (--jobs, --digits, --row) is decimal digits alone (std::from_chars: 010 is ten,
// 0x10 refused). --unit holds no control character: it is written into every output. A length
// may carry a unit of its own (request_values.h, length_number), a frequency Hz, kHz, MHz or GHz;
// a bare frequency is in GHz, and one above kMostBareFrequency_GHz is refused. --digits and
// --blockage-tolerance, too, are refused where they would do nothing (--digits with --json or
// --csv, --blockage-tolerance without --check and --horn).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/mesh_output.h"
#include "cli/pattern_output.h"
#include "cli/performance.h"
#include "geometry/family.h"
#include "geometry/options.h"

namespace ombrelta::cli {

enum class Format { kText, kJson, kCsv };

/// --jobs: the most threads a run may ask for.
inline constexpr int kMostJobs = 4096;

/// --digits: the table's significant digits by default and at most (17 tell every double apart).
inline constexpr int kDefaultDigits = 7;
inline constexpr int kMostDigits = 17;

/// --blockage-tolerance: the share of the aperture the horn's shadow may cover by default, 1%: a
/// 7 cm horn in a metre's aperture (0.24%) is no fault, and the gain it costs, the blockage
/// efficiency, is in the figures. The check's own default, where what 1% costs is derived.
inline constexpr double kDefaultBlockageTolerance = kBlockageTolerance;

/// --frequency: the most a frequency given without a unit may be, in GHz. Far above any reflector
/// antenna's band (sub-millimetre waves end near 3 THz), so that a value in hertz written without
/// its unit (12e9) is refused, not taken for 12·10^9 GHz.
inline constexpr double kMostBareFrequency_GHz = 3000;

/// A parameter given one value, as typed (an angle in degrees): rounded once to float (the
/// dialogue's value) and once to double (the complete solver's).
struct GivenValue {
  Param param;
  float value;
  double exact = 0;
};

/// A swept parameter: start, stop and step as typed (degrees for an angle), and the row count
/// of that series (sweep_rows).
struct SweepAxis {
  Param param;
  float start;
  float stop;
  float step;
  std::int32_t rows;
  double exact_start = 0;  // start and step as doubles, for the complete solver
  double exact_step = 0;
};

/// Which solver closes the designs: the complete solver (complete/solve_any.h), in double, every
/// solution; or the option's float solver, the dialogue's.
enum class Solver { kComplete, kDialogue };

struct Request {
  Format format = Format::kText;
  bool check = false;
  std::string unit;    // the label of every length; empty when none was given
  int jobs = 0;        // threads for a sweep; 0: one per CPU the process may run on
  std::string svg;     // a picture of the design, or the plots of a sweep, to this file; empty: none
  std::string points;  // points along both sections of the design to this CSV file; empty: none
  Solver solver = Solver::kComplete;
  double margin = 0;   // CLR=H: the clearance margin of the complete solver's designs
  bool margin_given = false;  // CLR=H was given (the compensated Gregorian's scale needs it)
  // --family and --compensated: the family of every design (geometry/family.h). The classical
  // Cassegrain is the dialogue's, solved by today's complete solver; the others by solve_family.
  Family family = Family::kClassicalCassegrain;
  int option = 0;      // 1 to 5 when the four parameters are an option's, else 0
  std::array<Param, 4> params{};  // the four prescribed parameters: an option's in its order, else
                                  // in the order Dm F To Ds Te Lm
  std::vector<GivenValue> fixed;  // in the order given
  std::vector<SweepAxis> sweeps;    // none, one or two; the first outermost
  // The antenna figures' inputs: --frequency, --wavelength, --horn, --feed-taper, --feed-q.
  PerformanceOptions performance;
  // The reflectors in three dimensions: --stl, --obj, --rims files, --mesh-tolerance (a length;
  // not set: the mesher's default), --row (the sweep row whose design they are made of, from 1;
  // 0: none chosen) and --view 3d (the --svg file shows the 3-D view instead of the section).
  MeshPaths mesh;
  std::optional<double> mesh_tolerance;
  std::int64_t mesh_row = 0;
  bool view_3d = false;
  int digits = kDefaultDigits;  // --digits: the table's significant digits (JSON and CSV in full)
  // --blockage-tolerance: the share of the aperture (a fraction, 0 to 1) the horn's shadow may
  // cover before --check's feed_point check fails.
  double blockage_tolerance = kDefaultBlockageTolerance;
  // The radiation pattern by physical optics (cli/pattern_output.h): of the single design, or of
  // the sweep's row --row chose.
  PatternOptions pattern;
};

/// What every message of the command on standard error starts with.
inline constexpr std::string_view kMessagePrefix = "ombrelta-design: ";

/// What a usage error about the parameters says before the five options' sets.
inline constexpr std::string_view kSetsHeading =
    "Any four of Dm F To Ds Te Lm fix a design but Dm F To Ds; --solver dialogue takes the five sets of its "
    "options:\n";

/// The usage line.
inline constexpr std::string_view kUsage =
    "ombrelta-design [--json | --csv] [--check] [--blockage-tolerance PERCENT] [--unit NAME] [--jobs N] "
    "[--digits N] [--svg FILE] [--points FILE] "
    "[--stl FILE] [--obj FILE] [--rims FILE] [--mesh-tolerance T] [--row N] [--view 3d|section] "
    "[--frequency GHZ | --wavelength L] [--horn D] [--feed-taper DB | --feed-q Q] "
    "[--family cassegrain|gregorian] [--compensated] "
    "[--pattern FILE] [--pattern-svg FILE] [--pattern-cuts] [--no-directivity] [--phi LIST] [--theta-max DEG] "
    "[--theta-step DEG] [--uv N] [--polarisation x|y|rhcp|lhcp] [--solver complete|dialogue] "
    "[--sweep NAME=START:STOP:STEP]... NAME=VALUE... [CLR=H]";

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  Request request;   // for kRun
  std::string text;  // the help, the version line, or what is wrong (one or more lines)
};

/// Reads the arguments after the program name.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

}  // namespace ombrelta::cli
