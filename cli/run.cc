#include "cli/run.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "cli/check.h"
#include "cli/output.h"
#include "cli/picture.h"
#include "cli/plot.h"
#include "cli/points.h"
#include "cli/study.h"

namespace ombrelta::cli {

namespace {

struct WriteError {
  int error;
  std::string file;  // the file named on the command line, or empty for standard output
};

void write_all(int fd, std::string_view bytes, const std::string& file = {}) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw WriteError{errno, file};
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// A file name in a message, quoted, its control characters escaped so that it cannot move the
// cursor or change the terminal.
std::string quoted(std::string_view name) {
  std::string s = "\"";
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      constexpr char kHex[] = "0123456789abcdef";
      s += "\\x";
      s += kHex[u >> 4];
      s += kHex[u & 0xF];
    } else {
      s += c;
    }
  }
  return s + "\"";
}

std::string write_error_line(const WriteError& e) {
  return std::string(kMessagePrefix) + "cannot write " + (e.file.empty() ? std::string("the output") : quoted(e.file)) +
         ": " + std::strerror(e.error) + "\n";
}

// A file named on the command line (--svg, --points), created or emptied when the run starts so
// that a name that cannot be written stops the run before anything is computed.
class OutputFile {
 public:
  explicit OutputFile(std::string name) : name_(std::move(name)) {
    fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) throw WriteError{errno, name_};
  }
  ~OutputFile() {
    if (fd_ >= 0) (void)::close(fd_);
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  OutputFile(OutputFile&&) = delete;
  OutputFile& operator=(OutputFile&&) = delete;

  // Writes the whole content and closes the file; a failure that the system reports only at
  // the close (a full disk on a network file system) is a failure too.
  void write_and_close(std::string_view bytes) {
    write_all(fd_, bytes, name_);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) throw WriteError{errno, name_};
  }

 private:
  std::string name_;
  int fd_ = -1;
};

// Rows per block: enough that a block's work outweighs handing it over, few enough that every
// thread gets many blocks of a sweep of some thousand rows.
constexpr std::int64_t kBlockRows = 64;

}  // namespace

int default_jobs() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int cpus = CPU_COUNT(&allowed);
    if (cpus > 0) return cpus;
  }
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int run(const Request& r, int out_fd, int err_fd, const ProgressSource& source) {
  const std::unique_ptr<Writer> writer = make_writer(r);
  const std::int64_t rows = row_count(r);
  const int jobs = r.jobs > 0 ? r.jobs : default_jobs();
  // The progress line is no data: a terminal that refuses it is no reason to stop the run.
  const auto write_quietly = [err_fd](std::string_view s) {
    try {
      write_all(err_fd, s);
    } catch (const WriteError&) {
    }
  };
  Progress progress(rows, source.terminal.value_or(::isatty(err_fd) == 1), write_quietly, source.now);
  std::int64_t failed = 0;
  std::int64_t done = 0;
  try {
    std::unique_ptr<OutputFile> svg_file;
    std::unique_ptr<OutputFile> points_file;
    if (!r.svg.empty()) svg_file = std::make_unique<OutputFile>(r.svg);
    if (!r.points.empty()) points_file = std::make_unique<OutputFile>(r.points);
    // What the files need: the plots of a sweep collect their rows as they come; a single design
    // is kept whole.
    std::unique_ptr<SweepPlot> plot;
    if (svg_file && !r.sweeps.empty()) plot = std::make_unique<SweepPlot>(r);
    const bool keep_single = r.sweeps.empty() && (svg_file || points_file);
    std::vector<Design> single;

    std::string head;
    writer->begin(head);
    write_all(out_fd, head);
    if (rows == 0) {
      write_all(err_fd, std::string(kMessagePrefix) + "the sweep gives no designs: its stop lies more than 0.4 step behind its start\n");
    }
    const auto compute = [&](Block& block) {
      CheckReport report;
      for (std::int64_t row = block.first; row < block.first + block.count; ++row) {
        const Design d = solve_row(r, row);
        if (r.check) {
          check_design(d.g, r.option, r.unit, report);
          if (!report.pass()) ++block.failed;
        }
        writer->row(d, r.check ? &report : nullptr, block.out, block.err);
        if (keep_single || (plot && plot->wants(row))) block.designs.push_back(d);
      }
    };
    const auto emit = [&](Block& block) {
      if (!block.err.empty()) {
        progress.clear();
        write_all(err_fd, block.err);
      }
      if (!block.out.empty()) {
        progress.clear();
        write_all(out_fd, block.out);
      }
      for (const Design& d : block.designs) {
        if (plot) {
          plot->add(d);
        } else {
          single.push_back(d);
        }
      }
      failed += block.failed;
      done += block.count;
      progress.update(done);
    };
    run_in_blocks(rows, jobs, kBlockRows, compute, emit);
    progress.clear();
    std::string tail;
    writer->end(rows, failed, tail);
    write_all(out_fd, tail);

    if (plot) svg_file->write_and_close(plot->svg());
    if (!single.empty()) {
      if (svg_file) svg_file->write_and_close(design_picture(r, single.front()));
      if (points_file) {
        std::string note;
        points_file->write_and_close(section_points(r, single.front(), note));
        if (!note.empty()) write_all(err_fd, std::string(kMessagePrefix) + "--points: " + note + "\n");
      }
    }
  } catch (const WriteError& e) {
    progress.clear();
    const std::string line = write_error_line(e);
    (void)::write(err_fd, line.data(), line.size());
    return kStatusSystem;
  }
  return r.check && failed > 0 ? kStatusCheckFailed : kStatusSuccess;
}

int run_command(const std::vector<std::string>& arguments, int out_fd, int err_fd, const ProgressSource& source) {
  try {
    const CommandLine command = parse_command_line(arguments);
    switch (command.action) {
      case CommandLine::Action::kHelp:
      case CommandLine::Action::kVersion:
        write_all(out_fd, command.text);
        return kStatusSuccess;
      case CommandLine::Action::kUsageError:
        write_all(err_fd, std::string(kMessagePrefix) + command.text + "Usage: " + std::string(kUsage) +
                              "\nRun 'ombrelta-design --help' for the parameters and the valid sets.\n");
        return kStatusUsage;
      case CommandLine::Action::kRun:
        break;
    }
    return run(command.request, out_fd, err_fd, source);
  } catch (const WriteError& e) {
    const std::string line = write_error_line(e);
    (void)::write(err_fd, line.data(), line.size());
  } catch (const std::exception& e) {
    const std::string line = std::string(kMessagePrefix) + e.what() + "\n";
    (void)::write(err_fd, line.data(), line.size());
  }
  return kStatusSystem;
}

}  // namespace ombrelta::cli
