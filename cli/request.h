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
// sweep a run cannot make (engine/sweep_series.h: a step that does not move the value, more than
// kMaxRows rows, values beyond the float range) are usage errors that say so.
//
// The antenna figures' options (engine/performance.h) are read as text, so that a negative value
// (--feed-taper -10) is taken as the value it is, then checked one by one and together with
// --unit; what is wrong is a usage error. The reflectors in three dimensions: --stl, --obj and
// --rims name their files (cli/mesh_output.h), each its own and none that of --svg or --points;
// --mesh-tolerance T is a length above 0; --row N, with a sweep and one of those files, is the
// output's row N (the `row` of the CSV and JSON, from 1: a design, or a point with none; not the
// sweep's `point`), and a sweep with those files needs it; both are refused without one of those
// files, where they would do nothing. --view 3d needs --svg and a single design. The pattern's
// options (engine/pattern_output.h) are read as the figures' are; with a sweep, the pattern is of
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
#include "engine/request.h"

namespace ombrelta::cli {

/// --digits: the table's significant digits by default and at most (17 tell every double apart).
inline constexpr int kDefaultDigits = 7;
inline constexpr int kMostDigits = 17;

/// What the command line asks for: the engine's request, and where its outputs go.
struct Request : engine::Request {
  std::string svg;     // a picture of the design, or the plots of a sweep, to this file; empty: none
  std::string points;  // points along both sections of the design to this CSV file; empty: none
  MeshPaths mesh;      // --stl, --obj, --rims
  int digits = kDefaultDigits;  // --digits: the table's significant digits (JSON and CSV in full)
};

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

/// --serve: where the page is served, and the threads that answer it.
struct ServeRequest {
  std::string address = "127.0.0.1";  // --address: this machine alone by default
  int port = 8080;                     // --port: 0 takes any free port
  int jobs = 0;                        // --jobs: 0, one per CPU
};

/// The usage line of --serve.
inline constexpr std::string_view kServeUsage = "ombrelta-design --serve [--address ADDRESS] [--port N] [--jobs N]";

struct CommandLine {
  enum class Action { kRun, kServe, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  Request request;     // for kRun
  ServeRequest serve;  // for kServe
  std::string text;  // the help, the version line, or what is wrong (one or more lines)
};

/// Reads the arguments after the program name.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

}  // namespace ombrelta::cli
