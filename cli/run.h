// A whole run of ombrelta-design on given descriptors, from the command line to the exit status,
// so that a test can run it in-process.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/progress.h"
#include "cli/request.h"

namespace ombrelta::cli {

inline constexpr int kStatusSuccess = 0;
inline constexpr int kStatusCheckFailed = 1;  // with --check, a design failed a check
inline constexpr int kStatusUsage = 2;        // the command line is wrong: nothing was computed
inline constexpr int kStatusSystem = 3;       // the output could not be written, or no thread started

/// Where a run's progress line takes the time from, and whether standard error counts as a
/// terminal: by default the steady clock, and whether err_fd is one. A test gives its own.
struct ProgressSource {
  Progress::Now now = Progress::Clock::now;
  std::optional<bool> terminal;  // not set: whether err_fd is a terminal
};

/// The threads of a sweep when --jobs is not given: one for each CPU the process may run on (its
/// affinity mask, which taskset and cpusets narrow), else one per core the system has; at least 1.
int default_jobs();

/// Computes and writes the designs of `r`: data to `out_fd`, warnings and progress to `err_fd`.
int run(const Request& r, int out_fd, int err_fd, const ProgressSource& source = {});

/// The whole program on the arguments after its name: --help, --version, a usage error (what is
/// wrong, then the usage line, on `err_fd`) or a run.
int run_command(const std::vector<std::string>& arguments, int out_fd, int err_fd,
                const ProgressSource& source = {});

}  // namespace ombrelta::cli
