// A whole run of ombrelta-design on given descriptors, from the command line to the exit status,
// so that a test can run it in-process.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/output_file.h"
#include "cli/progress.h"
#include "cli/request.h"
#include "engine/ordered_pool.h"

namespace ombrelta::cli {

// The exit statuses, each one meaning, so that a script can tell them apart. When several
// apply, the first of 1, 5, 4 is the status: a failed check, then a file not made, then no design.
inline constexpr int kStatusSuccess = 0;
inline constexpr int kStatusCheckFailed = 1;  // with --check, a design failed a check
// The command line is wrong: nothing was written (a name of a further solution's file that is
// another file's is found once that design is solved, before the table is begun; run()).
inline constexpr int kStatusUsage = 2;
// The run could not be completed: standard output, or a file of --svg, --points, --stl, --obj or
// --rims, could not be written (a reader that left early included: then nothing is said), memory
// ran out, or any other failure of the system. Every file of the run is then left as it was
// (cli/output_file.h: only what is written straight, a device or a pipe, cannot be taken back).
inline constexpr int kStatusSystem = 3;
inline constexpr int kStatusNoDesign = 4;  // the complete solver found no design at any point
// The design whose --stl, --obj or --rims files, or whose --view 3d picture, were asked for
// cannot be meshed (mesh/mesh.h's MeshFault: not physical, the feed's rim rays missing the
// hyperboloid's branch, a tolerance asking for more rings than kMaxRings), or the row --row
// chose gives no design or is beyond the rows written, or the design's --svg picture cannot be
// drawn (a coordinate not finite): no file of it is written, and the rest of the run is.
inline constexpr int kStatusNoMesh = 5;
/// The largest status a run ends with.
inline constexpr int kStatusMost = kStatusNoMesh;

/// Where a run's progress line takes the time from, and whether standard error counts as a
/// terminal: by default the steady clock, and whether err_fd is one. A test gives its own.
struct ProgressSource {
  Progress::Now now = Progress::Clock::now;
  std::optional<bool> terminal;  // not set: whether err_fd is a terminal
};

/// What a run does with the system that a test may replace: how an --svg or --points file is
/// closed (empty: ::close) and how a thread is started; and what a test may watch: each point
/// (the sweep's point, from 1) as its solving begins, called on the thread that solves it (empty:
/// nothing).
struct RunSeams {
  CloseFile close_file;
  engine::StartThread start_thread = engine::start_thread;
  std::function<void(std::int64_t point)> point_solved;
};

/// Computes and writes the designs of `r`: data to `out_fd`, warnings and progress to `err_fd`.
/// Standard error is written as far as it can be: a full or closed one never ends the run. The
/// threads are started before anything is written; a run goes on with as many as could be
/// started and says so. Two names of one file for --svg, --points and the mesh files are a usage
/// error, and so are mesh files with a sweep and no row chosen (mesh_usage_error). The files of
/// --svg, --points, --stl, --obj and --rims are one set (cli/output_file.h), opened before
/// anything is computed, written once the designs are solved and committed together once every
/// one is written: one file (one set of mesh files) per solution of the single design, the first
/// under the names given, the others with -2, -3, ... before the extension (solution_file; none
/// for a name written straight, which takes solution 1's alone, as standard error then says);
/// with a sweep, the mesh files are of the design of the output's row --row, one set under the
/// names given. The names of the further solutions are checked against every other name of the
/// run as soon as the design is solved, before the table is begun: one file named twice is a
/// usage error, and a name that cannot be opened a failure (status 3), with nothing committed.
/// Once standard output cannot be written, every thread stops at its next point.
int run(const Request& r, int out_fd, int err_fd, const ProgressSource& source = {}, const RunSeams& seams = {});

/// The whole program on the arguments after its name: --help, --version, a usage error (what is
/// wrong, then the usage line, on `err_fd`) or a run.
int run_command(const std::vector<std::string>& arguments, int out_fd, int err_fd,
                const ProgressSource& source = {}, const RunSeams& seams = {});

}  // namespace ombrelta::cli
