#include "cli/run.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "cli/mesh_output.h"
#include "cli/pattern_files.h"
#include "cli/serve.h"
#include "cli/table.h"
#include "engine/engine.h"
#include "drawing/svg.h"
#include "engine/check.h"
#include "engine/pattern_output.h"
#include "engine/pattern_plot.h"
#include "engine/picture.h"
#include "engine/plot.h"
#include "engine/points.h"
#include "engine/quantities.h"
#include "engine/study.h"
#include "engine/view3d.h"
#include "engine/writer.h"
#include "geometry/design.h"
#include "geometry/options.h"

namespace ombrelta::cli {

using namespace engine;  // NOLINT(google-build-using-namespace): the command line is the engine's front end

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

// A name of a further solution's file that is the name of another file of the run: a usage error
// found once the design is solved.
struct NamesClash {
  std::string why;
};

// "": the design of a single solution; " (solution 2)" for one of several.
std::string which_solution(const Design& d) {
  return d.solutions > 1 ? " (solution " + std::to_string(d.solution) + ")" : std::string();
}


// The files of --svg, --points and the meshes, each with its option, and with `pattern` the
// pattern's of solution 1.
std::vector<std::pair<std::string, std::string>> run_files(const Request& r, bool pattern = true) {
  std::vector<std::pair<std::string, std::string>> names = {{"--svg", r.svg}, {"--points", r.points}};
  std::ranges::copy(mesh_files_by_option(r.mesh), std::back_inserter(names));
  if (pattern) std::ranges::copy(pattern_files_by_option(r.pattern, 1), std::back_inserter(names));
  return names;
}

}  // namespace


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
  if (const std::string why = pattern_names_error(r.pattern, run_files(r, false)); !why.empty()) {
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
  bool unmeshed = false;     // a design to mesh or draw could not be meshed or drawn
  BranchNumbering numbering(r);
  RemarkCounter remarks;
  // Set once standard output cannot be written (its reader has left): the blocks being computed
  // stop at their next point, so that the run ends within a point's time, not a block's per thread.
  std::atomic<bool> abandoned{false};
  try {
    // The files exist as temporary files from here on, and take their names together at the end,
    // once every one of them is written.
    OutputSet files(seams.close_file);
    OutputFile* svg_file = r.svg.empty() ? nullptr : &files.open(r.svg);
    OutputFile* points_file = r.points.empty() ? nullptr : &files.open(r.points);
    std::unique_ptr<MeshFiles> mesh_files;
    if (r.mesh.any()) mesh_files = std::make_unique<MeshFiles>(r.mesh, files);
    // What the files need: the plots of a sweep collect their rows as they come; a single design
    // is kept whole.
    std::unique_ptr<SweepPlot> plot;
    if (svg_file != nullptr && !r.sweeps.empty()) plot = std::make_unique<SweepPlot>(r);
    // The pattern's files of each solution, solution 1's opened here (engine/pattern_output.h).
    std::vector<std::pair<OutputFile*, OutputFile*>> pattern_files;
    const auto open_pattern = [&](std::size_t k) {
      std::pair<OutputFile*, OutputFile*> set{nullptr, nullptr};
      for (const auto& [option, name] : pattern_files_by_option(r.pattern, k)) {
        (option.starts_with("--pattern-svg") ? set.second : set.first) = &files.open(name);
      }
      pattern_files.push_back(set);
    };
    if (r.pattern.asked) open_pattern(1);
    const bool keep_single =
        r.sweeps.empty() && (svg_file != nullptr || points_file != nullptr || mesh_files || r.pattern.asked);
    std::vector<Design> single;
    // With a sweep, the design of the row --row chose, for the meshes: the output's row (a design,
    // or a point with none), known only once the rows are numbered, so every design of a block is
    // kept until then.
    const bool keep_rows = mesh_files && !r.sweeps.empty();
    std::vector<Design> row_designs;
    // The files of solutions 2, 3, ... of the design written, opened as soon as it is solved.
    std::vector<OutputFile*> more_svg;
    std::vector<OutputFile*> more_points;
    std::vector<std::unique_ptr<MeshFiles>> more_mesh;
    // A sweep's --row is one design, whose set takes the names given: only a single design has
    // files of further solutions.
    bool solutions_opened = !keep_single;
    bool head_written = false;

    const auto to_output = [&](const std::string& text) {
      try {
        write_all(out_fd, text, kStandardOutput);
      } catch (const WriteError&) {
        abandoned = true;
        throw;
      }
    };
    const auto write_head = [&] {
      if (head_written) return;
      head_written = true;
      std::string head;
      writer->begin(head);
      to_output(head);
    };
    // Every name of every solution's files, each checked against every other, then all opened.
    const auto open_solutions = [&](const std::vector<Design>& designs) {
      std::size_t n_single = 0;
      std::size_t n_meshed = 0;
      std::size_t n_pattern = 0;
      for (const Design& d : designs) {
        if (d.solutions == 0) continue;
        if (r.sweeps.empty()) ++n_single;
        if (mesh_files && r.sweeps.empty()) ++n_meshed;
        if (r.pattern.asked && r.sweeps.empty()) ++n_pattern;
      }
      std::vector<std::pair<std::string, std::string>> names = run_files(r);
      const std::size_t given = names.size();
      const auto solution_of = [](const std::string& option, std::size_t k) {
        return option + " (solution " + std::to_string(k) + ")";
      };
      std::vector<std::string> skipped;  // the options written straight, which get no -k files
      for (std::size_t k = 2; k <= n_single; ++k) {
        for (const auto& [option, file] : {std::pair{"--svg", svg_file}, std::pair{"--points", points_file}}) {
          if (file == nullptr) continue;
          if (file->straight()) {
            if (k == 2) skipped.emplace_back(option);
            continue;
          }
          names.emplace_back(solution_of(option, k), solution_file(file->name(), k));
        }
      }
      for (std::size_t k = 2; k <= n_meshed; ++k) {
        for (const auto& [option, name] : mesh_files_by_option(solution_paths(r.mesh, k))) {
          names.emplace_back(solution_of(option, k), name);
        }
      }
      for (std::size_t k = 2; k <= n_pattern; ++k) {
        std::ranges::copy(pattern_files_by_option(r.pattern, k), std::back_inserter(names));
      }
      for (std::size_t i = given; i < names.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
          if (names[j].second.empty() || !same_file(names[i].second, names[j].second)) continue;
          if (names[i].first.starts_with("--stl") && names[i].first == names[j].first) continue;
          throw NamesClash{names[j].first + " and " + names[i].first + " name one file, " +
                           quoted_name(names[i].second) + ": give each its own"};
        }
      }
      for (std::size_t k = 2; k <= n_single; ++k) {
        if (svg_file != nullptr && !svg_file->straight()) more_svg.push_back(&files.open(solution_file(r.svg, k)));
        if (points_file != nullptr && !points_file->straight()) more_points.push_back(&files.open(solution_file(r.points, k)));
      }
      for (std::size_t k = 2; k <= n_meshed; ++k) {
        more_mesh.push_back(std::make_unique<MeshFiles>(solution_paths(r.mesh, k), files));
      }
      for (std::size_t k = 2; k <= n_pattern; ++k) open_pattern(k);
      for (const std::string& option : skipped) {
        write_quietly(err_fd, prefix + option + ": " + quoted_name(option == "--svg" ? r.svg : r.points) +
                                  " is written straight (a device or a pipe): it takes solution 1 of " +
                                  std::to_string(n_single) + ", and no -2 file is made\n");
      }
    };

    // The pattern, of the single design (each solution) or of the sweep's row --row chose (found
    // by solving the points in order up to it), computed here on this thread before the table: a
    // design too many wavelengths across to sample is a usage error with nothing written, and the
    // progress line has the terminal to itself. None for a design that is not physical.
    std::vector<Design> chosen;
    std::vector<std::shared_ptr<const DesignPattern>> patterns;
    if (r.pattern.asked) {
      std::string notes;
      chosen = pattern_designs(r, notes);
      if (r.sweeps.empty()) {
        solutions_opened = true;
        open_solutions(chosen);
      }
      PatternProgress line(source.terminal.value_or(::isatty(err_fd) == 1),
                           [err_fd](std::string_view s) { write_quietly(err_fd, s); }, source.now);
      try {
        patterns = compute_patterns(r, chosen, line.callback(), notes);
      } catch (const pattern::PatternError& e) {
        line.clear();
        throw NamesClash{"--pattern: " + std::string(e.what())};
      }
      line.clear();
      write_quietly(err_fd, notes);
    }
    const auto pattern_of = [&](const Design& d) {
      std::shared_ptr<const DesignPattern> p;
      for (std::size_t k = 0; k < chosen.size() && k < patterns.size(); ++k) {
        if (chosen[k].point == d.point && chosen[k].solution == d.solution && d.solutions > 0) p = patterns[k];
      }
      return p;
    };
    const auto compute = [&](Block& block) {
      CheckReport report;
      for (std::int64_t point = block.first; point < block.first + block.count; ++point) {
        if (abandoned.load(std::memory_order_relaxed)) break;
        if (seams.point_solved) seams.point_solved(point);
        for (Design& d : solve_point(r, point)) {
          d.row = point;  // the dialogue's rows are its points; the complete solver's are renumbered
          if (!chosen.empty()) d.pattern = pattern_of(d);
          const bool checked = r.check && d.solutions > 0;
          if (checked) {
            check_row(r, d, report);
            if (!report.pass()) ++block.failed;
          }
          block.starts.push_back(block.out.size());
          const std::size_t said = block.remarks.size();
          const std::size_t branch_at = writer->row(d, checked ? &report : nullptr, block.out, block.remarks);
          // A sweep's remarks are counted by kind as the rows are written: the kind found here,
          // on the block's own thread.
          if (!r.sweeps.empty()) {
            for (std::size_t k = said; k < block.remarks.size(); ++k) block.remarks[k].kind = remark_kind(block.remarks[k]);
          }
          if (d.solutions > 0) ++block.designs_made;
          const bool kept = keep_single || keep_rows || (plot && plot->wants(point));
          block.found.push_back({point, d.solutions, branch_key(d.wide()), kept, branch_at});
          if (kept) block.designs.push_back(std::move(d));
        }
      }
    };
    // Called once the threads are started, before the first byte of data; a single design with
    // files waits for its names to be checked.
    const auto ready = [&](int started) {
      const std::int64_t wanted = threads_wanted(jobs, rows);
      if (wanted > 1 && started < wanted) {
        write_quietly(err_fd, prefix + "warning: " + std::to_string(started) + " of " + std::to_string(wanted) +
                                  " threads could be started; the run goes on with " +
                                  (started == 0 ? std::string("this thread alone") : std::to_string(started)) +
                                  "\n");
      }
      if (!keep_single) write_head();
      if (rows == 0) {
        write_quietly(err_fd, prefix + "the sweep gives no designs: its stop lies more than 0.4 step behind its start\n");
      }
    };
    const auto emit = [&](Block& block) {
      if (!solutions_opened) {
        solutions_opened = true;
        open_solutions(block.designs);
      }
      write_head();
      // What standard error says of the block's designs: a sweep's by the rule of engine/remarks.h.
      std::string said;
      for (const Remark& remark : block.remarks) {
        if (r.sweeps.empty() || remarks.say(remark)) said += remark_line(remark);
      }
      if (!said.empty()) {
        progress.clear();
        write_quietly(err_fd, said);
      }
      // Each design's branch, numbered point by point in row order.
      const std::vector<int> branches = number_branches(numbering, block.found);
      std::size_t kept = 0;
      for (std::size_t k = 0; k < block.found.size(); ++k) {
        if (block.found[k].kept) block.designs[kept++].branch = branches[k];
      }
      if (!block.out.empty()) {
        // Each design's row number and branch in front of its text, counted across the blocks.
        std::string text;
        text.reserve(block.out.size() + block.starts.size() * 16);
        for (std::size_t k = 0; k < block.starts.size(); ++k) {
          const std::size_t start = block.starts[k];
          const std::size_t end = k + 1 < block.starts.size() ? block.starts[k + 1] : block.out.size();
          const std::size_t at = std::min(block.found[k].branch_at, end);
          writer->row_head(++written, text);
          text.append(block.out, start, at - start);
          if (at < end) writer->branch_text(branches[k], text);
          text.append(block.out, at, end - at);
        }
        progress.clear();
        to_output(text);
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
    write_head();
    progress.clear();
    std::string tail;
    writer->end(made, failed, tail);
    to_output(tail);
    write_quietly(err_fd, remarks.summary());

    // Every file's bytes, to its temporary file; the names are taken together at the end.
    if (plot) svg_file->write(plot->svg());
    // The meshes: one set of files per solution of the single design, as --svg writes one
    // picture per solution, or the one set of the sweep's row --row chose. A design that cannot
    // be meshed writes no file of its set and ends the run with kStatusNoMesh.
    const std::vector<Design>& meshed = r.sweeps.empty() ? single : row_designs;
    if (keep_rows && row_designs.empty()) {
      write_quietly(err_fd, prefix + "--row " + std::to_string(r.mesh_row) + ": the output has " +
                                std::to_string(written) + " rows: no --stl, --obj or --rims file written\n");
      mesh_files->discard();
      unmeshed = true;
    } else if (mesh_files && !meshed.empty() && meshed.front().solutions == 0) {
      // A single design's point with none has said so, and ends with kStatusNoDesign.
      if (!r.sweeps.empty()) {
        write_quietly(err_fd, prefix + "--row " + std::to_string(r.mesh_row) +
                                  ": the row is a point with no design: no --stl, --obj or --rims file written\n");
        unmeshed = true;
      }
      mesh_files->discard();
    } else if (mesh_files && !meshed.empty()) {
      for (std::size_t k = 0; k < meshed.size(); ++k) {
        MeshFiles& set = k == 0 ? *mesh_files : *more_mesh[k - 1];
        const MeshFault fault = meshed[k].family ? set.write(*meshed[k].family, r.mesh_tolerance, r.unit)
                                                 : set.write(meshed[k].wide(), r.mesh_tolerance, r.unit);
        if (fault == MeshFault::kNone) continue;
        write_quietly(err_fd, prefix + "the design" + which_solution(meshed[k]) + " cannot be meshed (" +
                                  std::string(mesh_fault_text(fault)) + "): no --stl, --obj or --rims file of it written\n");
        unmeshed = true;
      }
    }
    // One file per solution: the first under the name given, the others with -2, -3, ...
    // before the extension. A point with no design leaves the files as they were.
    if (!single.empty() && single.front().solutions > 0) {
      for (std::size_t k = 0; k < single.size(); ++k) {
        OutputFile* svg = k == 0 ? svg_file : k - 1 < more_svg.size() ? more_svg[k - 1] : nullptr;
        OutputFile* points = k == 0 ? points_file : k - 1 < more_points.size() ? more_points[k - 1] : nullptr;
        // --view 3d: the reflectors in three dimensions instead of the section. A design that
        // cannot be meshed, or drawn, leaves its file as it was.
        if (svg != nullptr) {
          const Design& one = single[k];
          std::string picture;
          if (one.family) {
            picture = r.view_3d ? view_3d_svg(*one.family, r.unit, view_title(r, one), r.performance.horn_diameter)
                                : design_picture(r, one, *one.family);
          } else {
            picture = r.view_3d ? view_3d_svg(one.wide(), r.unit, view_title(r, one), r.performance.horn_diameter)
                                : design_picture(r, one);
          }
          if (picture.empty()) {
            MeshFault fault = MeshFault::kNone;
            if (r.view_3d) fault = one.family ? mesh_design_fault(*one.family) : mesh_design_fault(one.wide());
            std::string line = prefix;
            line += r.view_3d ? "--view 3d" : "--svg";
            line += ": the design" + which_solution(single[k]);
            line += fault != MeshFault::kNone ? " cannot be meshed (" : " cannot be drawn (";
            line += fault != MeshFault::kNone ? mesh_fault_text(fault) : svg::kNotFinite;
            line += "): its --svg file is not written\n";
            write_quietly(err_fd, line);
            svg->discard();
            unmeshed = true;
          } else {
            svg->write(picture);
          }
        }
        if (points != nullptr) {
          std::string note;
          points->write(single[k].family ? section_points(r, *single[k].family, note)
                                         : section_points(r, single[k], note));
          if (note.empty()) continue;
          std::string line = prefix;
          line += "--points: ";
          line += note;
          line += '\n';
          write_quietly(err_fd, line);
        }
      }
    }
    // The pattern's files, one set per solution; a design with no pattern leaves its set as it was.
    for (std::size_t k = 0; k < pattern_files.size(); ++k) {
      const auto [csv, plot_file] = pattern_files[k];
      const DesignPattern* p = k < patterns.size() ? patterns[k].get() : nullptr;
      std::string picture;
      if (p != nullptr && plot_file != nullptr && k < chosen.size()) {
        picture = pattern_plot(*p, view_title(r, chosen[k], ": radiation pattern by physical optics"),
                               pattern_subtitle(r, *p, k + 1, patterns.size()), r.unit);
      }
      if (p == nullptr || (plot_file != nullptr && picture.empty())) {
        if (p != nullptr) {
          write_quietly(err_fd, prefix + "--pattern-svg: the pattern cannot be drawn (" + std::string(svg::kNotFinite) +
                                    "): its --pattern and --pattern-svg files are not written\n");
        }
        if (csv != nullptr) csv->discard();
        if (plot_file != nullptr) plot_file->discard();
        // A single design's point with none ends with kStatusNoDesign, as it has said.
        if (!r.sweeps.empty() || k >= chosen.size() || chosen[k].solutions > 0) unmeshed = true;
        continue;
      }
      if (csv != nullptr) csv->write(pattern_csv(*p));
      if (plot_file != nullptr) plot_file->write(picture);
    }
    files.commit();
  } catch (const NamesClash& e) {
    progress.clear();
    write_quietly(err_fd, prefix + e.why + "\n");
    return kStatusUsage;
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
  return r.solver == engine::Solver::kComplete && rows > 0 && made == 0 ? kStatusNoDesign : kStatusSuccess;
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
      case CommandLine::Action::kServe:
        return serve_page(command.serve, err_fd);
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
