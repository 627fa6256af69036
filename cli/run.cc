#include "cli/run.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <new>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "cli/check.h"
#include "cli/mesh_output.h"
#include "cli/output.h"
#include "cli/picture.h"
#include "cli/plot.h"
#include "cli/points.h"
#include "cli/quantities.h"
#include "cli/study.h"
#include "cli/view3d.h"
#include "geometry/design.h"
#include "geometry/options.h"

namespace ombrelta::cli {

namespace {

// Standard error carries no data: a full or closed one is no reason to stop the run, as the
// progress line never was.
void write_quietly(int err_fd, std::string_view s) {
  try {
    write_all(err_fd, s, kStandardError);
  } catch (const WriteError&) {
  }
}

// A reader that has left (`… | head -1`): the run ends with status 3 and says nothing, as it
// would have said nothing had it died of SIGPIPE.
bool reader_left(const WriteError& e) { return e.error == EPIPE && e.where == kStandardOutput; }

// The threads of a run: those asked for, no more than the blocks or the window of blocks held.
std::int64_t threads_wanted(int jobs, std::int64_t rows) {
  const std::int64_t blocks = (rows + kBlockRows - 1) / kBlockRows;
  return std::min({std::int64_t{jobs}, blocks, kBlockWindow});
}

// The files of solution k (from 1) of the mesh files asked for: -k before each extension from
// the second on, as --svg's.
MeshPaths solution_paths(const MeshPaths& p, std::size_t k) {
  if (k == 1) return p;
  MeshPaths q;
  if (!p.stl.empty()) q.stl = solution_file(p.stl, k);
  if (!p.obj.empty()) q.obj = solution_file(p.obj, k);
  if (!p.rims.empty()) q.rims = solution_file(p.rims, k);
  return q;
}

// "": the design of a single solution; " (solution 2)" for one of several.
std::string which_solution(const Design& d) {
  return d.solutions > 1 ? " (solution " + std::to_string(d.solution) + ")" : std::string();
}

// The 3-D view's title: the prescribed values as typed, and the solution of several, in a line
// that fits the page: "Open Cassegrain antenna F 1 m, To 45°, Ds 0.2 m, Te 15°, in three dimensions".
std::string view_title(const Request& r, const Design& d) {
  std::string t = "Open Cassegrain antenna";
  bool first = true;
  for (const Param p : r.params) {
    const ParamInfo& info = param_info(p);
    const auto* q = std::find_if(kQuantities.begin(), kQuantities.end(),
                                 [&info](const QuantityInfo& k) { return k.field == info.field; });
    if (q == kQuantities.end()) continue;
    t += first ? " " : ", ";
    first = false;
    t += info.symbol;
    t += ' ';
    t += quantity_text(r, d, static_cast<std::size_t>(q - kQuantities.begin()));
    if (info.angle) {
      t += "°";
    } else if (!r.unit.empty()) {
      t += ' ';
      t += r.unit;
    }
  }
  if (d.solutions > 1) t += ", solution " + std::to_string(d.solution);
  return t + ", in three dimensions";
}

}  // namespace

std::string solution_file(const std::string& name, std::size_t k) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.find_last_of('.');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;  // a name's leading dot is no extension
  const bool extension = dot != std::string::npos && dot > base;
  const std::size_t at = extension ? dot : name.size();
  return name.substr(0, at) + "-" + std::to_string(k) + name.substr(at);
}

int default_jobs() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int cpus = CPU_COUNT(&allowed);
    if (cpus > 0) return cpus;
  }
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int run(const Request& r, int out_fd, int err_fd, const ProgressSource& source, const RunSeams& seams) {
  const std::string prefix(kMessagePrefix);
  if (!r.svg.empty() && !r.points.empty() && same_file(r.svg, r.points)) {
    write_quietly(err_fd, prefix + "--svg and --points name one file, " + quoted_name(r.points) +
                              ": give each its own\n");
    return kStatusUsage;
  }
  if (const std::string why =
          mesh_usage_error(r.mesh, !r.sweeps.empty(), r.mesh_row != 0, {{"--svg", r.svg}, {"--points", r.points}});
      !why.empty()) {
    write_quietly(err_fd, prefix + why + "\n");
    return kStatusUsage;
  }
  const std::unique_ptr<Writer> writer = make_writer(r);
  const std::int64_t rows = row_count(r);
  const int jobs = r.jobs > 0 ? r.jobs : default_jobs();
  Progress progress(rows, source.terminal.value_or(::isatty(err_fd) == 1),
                    [err_fd](std::string_view s) { write_quietly(err_fd, s); }, source.now);
  std::int64_t failed = 0;
  std::int64_t done = 0;
  std::int64_t written = 0;  // rows written
  std::int64_t made = 0;     // designs made
  bool unmeshed = false;     // a design to mesh or draw in 3-D could not be meshed
  try {
    // The files exist as temporary files from here on, and take their names only at the end.
    std::unique_ptr<OutputFile> svg_file;
    std::unique_ptr<OutputFile> points_file;
    if (!r.svg.empty()) svg_file = std::make_unique<OutputFile>(r.svg, seams.close_file);
    if (!r.points.empty()) points_file = std::make_unique<OutputFile>(r.points, seams.close_file);
    std::unique_ptr<MeshFiles> mesh_files;
    if (r.mesh.any()) mesh_files = std::make_unique<MeshFiles>(r.mesh, seams.close_file);
    // What the files need: the plots of a sweep collect their rows as they come; a single design
    // is kept whole.
    std::unique_ptr<SweepPlot> plot;
    if (svg_file && !r.sweeps.empty()) plot = std::make_unique<SweepPlot>(r);
    const bool keep_single = r.sweeps.empty() && (svg_file || points_file || mesh_files);
    std::vector<Design> single;
    // With a sweep, the design of the row --row chose, for the meshes: the output's row (a design,
    // or a point with none), known only once the rows are numbered, so every design of a block is
    // kept until then.
    const bool keep_rows = mesh_files && !r.sweeps.empty();
    std::vector<Design> row_designs;

    // The complete solver's designs are checked as designs made with no search: its double
    // design, rounded to the float record, lies far inside the tracer's tolerances.
    const int tolerances = r.solver == Solver::kComplete ? 0 : r.option;
    const auto compute = [&](Block& block) {
      CheckReport report;
      for (std::int64_t point = block.first; point < block.first + block.count; ++point) {
        for (Design& d : solve_point(r, point)) {
          d.row = point;  // the dialogue's rows are its points; the complete solver's are renumbered
          const bool checked = r.check && d.solutions > 0;
          if (checked) {
            check_design(d.g, tolerances, r.unit, report, d.complete() ? r.margin : 0, &d.performance,
                         r.blockage_tolerance);
            if (!report.pass()) ++block.failed;
          }
          block.starts.push_back(block.out.size());
          writer->row(d, checked ? &report : nullptr, block.out, block.err);
          if (d.solutions > 0) ++block.designs_made;
          if (keep_single || keep_rows || (plot && plot->wants(point))) block.designs.push_back(std::move(d));
        }
      }
    };
    // Called once the threads are started, before the first byte of data.
    const auto ready = [&](int started) {
      const std::int64_t wanted = threads_wanted(jobs, rows);
      if (wanted > 1 && started < wanted) {
        write_quietly(err_fd, prefix + "warning: " + std::to_string(started) + " of " + std::to_string(wanted) +
                                  " threads could be started; the run goes on with " +
                                  (started == 0 ? std::string("this thread alone") : std::to_string(started)) +
                                  "\n");
      }
      std::string head;
      writer->begin(head);
      write_all(out_fd, head, kStandardOutput);
      if (rows == 0) {
        write_quietly(err_fd, prefix + "the sweep gives no designs: its stop lies more than 0.4 step behind its start\n");
      }
    };
    const auto emit = [&](Block& block) {
      if (!block.err.empty()) {
        progress.clear();
        write_quietly(err_fd, block.err);
      }
      if (!block.out.empty()) {
        // Each design's row number in front of its text, counted across the blocks.
        std::string text;
        text.reserve(block.out.size() + block.starts.size() * 12);
        for (std::size_t k = 0; k < block.starts.size(); ++k) {
          const std::size_t end = k + 1 < block.starts.size() ? block.starts[k + 1] : block.out.size();
          writer->row_head(++written, text);
          text.append(block.out, block.starts[k], end - block.starts[k]);
        }
        progress.clear();
        write_all(out_fd, text, kStandardOutput);
      } else {
        written += static_cast<std::int64_t>(block.starts.size());
      }
      made += block.designs_made;
      // With keep_rows the block keeps every design, one for each row, the last numbered `written`.
      const std::int64_t block_rows_from = written - static_cast<std::int64_t>(block.starts.size()) + 1;
      if (keep_rows && r.mesh_row >= block_rows_from && r.mesh_row <= written) {
        row_designs.push_back(block.designs[static_cast<std::size_t>(r.mesh_row - block_rows_from)]);
      }
      for (Design& d : block.designs) {
        if (plot) {
          if (plot->wants(d.point)) plot->add(d);
        } else if (r.sweeps.empty()) {
          single.push_back(d);
        }
      }
      failed += block.failed;
      done += block.count;
      progress.update(done);
    };
    run_in_blocks(rows, jobs, kBlockRows, compute, emit, ready, seams.start_thread);
    progress.clear();
    std::string tail;
    writer->end(written, failed, tail);
    write_all(out_fd, tail, kStandardOutput);

    if (plot) svg_file->commit(plot->svg());
    // The meshes: one set of files per solution of the single design, as --svg writes one
    // picture per solution, or the one set of the sweep's row --row chose. A design that cannot
    // be meshed writes no file of its set and ends the run with kStatusNoMesh.
    const std::vector<Design>& meshed = r.sweeps.empty() ? single : row_designs;
    if (keep_rows && row_designs.empty()) {
      write_quietly(err_fd, prefix + "--row " + std::to_string(r.mesh_row) + ": the output has " +
                                std::to_string(written) + " rows: no --stl, --obj or --rims file written\n");
      unmeshed = true;
    } else if (mesh_files && !meshed.empty() && meshed.front().solutions == 0) {
      // A single design's point with none has said so, and ends with kStatusNoDesign.
      if (!r.sweeps.empty()) {
        write_quietly(err_fd, prefix + "--row " + std::to_string(r.mesh_row) +
                                  ": the row is a point with no design: no --stl, --obj or --rims file written\n");
        unmeshed = true;
      }
    } else if (mesh_files && !meshed.empty()) {
      std::vector<std::unique_ptr<MeshFiles>> more_mesh;
      for (std::size_t k = 1; k < meshed.size(); ++k) {
        more_mesh.push_back(std::make_unique<MeshFiles>(solution_paths(r.mesh, k + 1), seams.close_file));
      }
      for (std::size_t k = 0; k < meshed.size(); ++k) {
        MeshFiles& files = k == 0 ? *mesh_files : *more_mesh[k - 1];
        const MeshFault fault = files.write(meshed[k].wide(), r.mesh_tolerance, r.unit);
        if (fault == MeshFault::kNone) continue;
        write_quietly(err_fd, prefix + "the design" + which_solution(meshed[k]) + " cannot be meshed (" +
                                  std::string(mesh_fault_text(fault)) + "): no --stl, --obj or --rims file of it written\n");
        unmeshed = true;
      }
    }
    // One file per solution: the first under the name given, the others with -2, -3, ...
    // before the extension. A point with no design leaves the files as they were.
    if (!single.empty() && single.front().solutions > 0) {
      std::vector<std::unique_ptr<OutputFile>> more_svg;
      std::vector<std::unique_ptr<OutputFile>> more_points;
      for (std::size_t k = 1; k < single.size(); ++k) {
        if (svg_file) more_svg.push_back(std::make_unique<OutputFile>(solution_file(r.svg, k + 1), seams.close_file));
        if (points_file) {
          more_points.push_back(std::make_unique<OutputFile>(solution_file(r.points, k + 1), seams.close_file));
        }
      }
      for (std::size_t k = 0; k < single.size(); ++k) {
        // --view 3d: the reflectors in three dimensions instead of the section; a design that
        // cannot be meshed leaves its file as it was.
        if (svg_file && r.view_3d) {
          const std::string view =
              view_3d_svg(single[k].wide(), r.unit, view_title(r, single[k]));
          if (view.empty()) {
            write_quietly(err_fd, prefix + "--view 3d: the design" + which_solution(single[k]) +
                                      " cannot be meshed (" +
                                      std::string(mesh_fault_text(mesh_design_fault(single[k].wide()))) +
                                      "): its --svg file is not written\n");
            unmeshed = true;
          } else {
            (k == 0 ? *svg_file : *more_svg[k - 1]).commit(view);
          }
        } else if (svg_file) {
          (k == 0 ? *svg_file : *more_svg[k - 1]).commit(design_picture(r, single[k]));
        }
        if (points_file) {
          std::string note;
          (k == 0 ? *points_file : *more_points[k - 1]).commit(section_points(r, single[k], note));
          if (note.empty()) continue;
          std::string line = prefix;
          line += "--points: ";
          line += note;
          line += '\n';
          write_quietly(err_fd, line);
        }
      }
    }
  } catch (const WriteError& e) {
    progress.clear();
    if (!reader_left(e)) write_quietly(err_fd, write_error_line(e));
    return kStatusSystem;
  }
  // `failed` grows in `emit`, which cppcheck does not follow.
  // cppcheck-suppress knownConditionTrueFalse
  if (r.check && failed > 0) return kStatusCheckFailed;
  // `unmeshed` is set in the commits above, which cppcheck does not follow.
  // cppcheck-suppress knownConditionTrueFalse
  if (unmeshed) return kStatusNoMesh;
  // No design at all where the complete solver was asked for one.
  // `made` grows in `emit`, which cppcheck does not follow.
  // cppcheck-suppress knownConditionTrueFalse
  return r.solver == Solver::kComplete && rows > 0 && made == 0 ? kStatusNoDesign : kStatusSuccess;
}

int run_command(const std::vector<std::string>& arguments, int out_fd, int err_fd, const ProgressSource& source,
                const RunSeams& seams) {
  try {
    const CommandLine command = parse_command_line(arguments);
    switch (command.action) {
      case CommandLine::Action::kHelp:
      case CommandLine::Action::kVersion:
        write_all(out_fd, command.text, kStandardOutput);
        return kStatusSuccess;
      case CommandLine::Action::kUsageError:
        write_quietly(err_fd, std::string(kMessagePrefix) + command.text + "Usage: " + std::string(kUsage) +
                                  "\nRun 'ombrelta-design --help' for the parameters and the valid sets.\n");
        return kStatusUsage;
      case CommandLine::Action::kRun:
        break;
    }
    return run(command.request, out_fd, err_fd, source, seams);
  } catch (const WriteError& e) {
    if (!reader_left(e)) write_quietly(err_fd, write_error_line(e));
  } catch (const std::bad_alloc&) {
    write_quietly(err_fd, std::string(kMessagePrefix) + "out of memory\n");
  } catch (const std::exception& e) {
    // Any other failure of the system: the files are removed already.
    write_quietly(err_fd, std::string(kMessagePrefix) + e.what() + "\n");
  }
  return kStatusSystem;
}

}  // namespace ombrelta::cli
