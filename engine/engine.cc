/*
 * Solves a request's points in blocks and turns the results into rows, notes, CSV, pictures,
 * meshes and patterns. solve_rows drives the work: its compute step solves and writes a block, and
 * its emit step numbers the rows and hands them to a callback. solve gathers those rows into a
 * Results, from which csv_text and sweep_plot_svg work, while the remaining functions take a
 * single Design. A branch number is known only after a row's text is written, so the text is kept
 * with the place where the number goes.
 */
#include "engine/engine.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/branches.h"
#include "engine/design_words.h"
#include "engine/mesh_formats.h"
#include "engine/parameters.h"
#include "engine/pattern_plot.h"
#include "engine/picture.h"
#include "engine/plot.h"
#include "engine/points.h"
#include "engine/quantities.h"
#include "engine/view3d.h"
#include "engine/writer.h"
#include "mesh/mesh.h"
#include "pattern/pattern.h"

namespace ombrelta::engine {

// Gives for example "Open Cassegrain antenna Dm 1 m, F 3 m, Te 10°": a space before the first
// parameter, a comma before the others, then the solution's number if the point has several, and
// the caller's ending.
std::string view_title(const Request& r, const Design& d, std::string_view end) {
  std::string t = "Open Cassegrain antenna";
  if (r.family != Family::kClassicalCassegrain) {
    t = std::string(family_name(r.family));
    t.front() = static_cast<char>(t.front() - 'a' + 'A');
    t += " antenna";
  }
  bool first = true;
  for (const Param p : r.params) {
    const ParamInfo& info = param_info(p);
    const auto* q = std::find_if(kQuantities.begin(), kQuantities.end(),
                                 [&info](const QuantityInfo& k) { return k.field == info.field; });
    // A parameter with no matching quantity is left out; without this test the index computed
    // below would lie past the end of kQuantities.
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
  t += end;
  return t;
}

// With json false no writer is made and each row arrives with its json text empty. The callback
// takes ownership of the row.
void solve_rows(const Request& r, int jobs, bool json, const std::function<void(Row&&)>& each,
                const std::atomic<bool>* stop) {
  const std::unique_ptr<Writer> writer = json ? make_json_writer(r) : nullptr;
  BranchNumbering numbering(r);
  std::int64_t written = 0;
  // Works on its own block and reads the shared request and writer. The row count and the branch
  // numbering belong to emit, which has to see the blocks one at a time in the order of their
  // points.
  const auto compute = [&](Block& block) {
    for (std::int64_t point = block.first; point < block.first + block.count; ++point) {
      // Relaxed order is enough, as the flag guards no other data. A block cut short here is not
      // handed over, because emit tests the same flag; that holds as long as nobody clears it
      // during the run.
      if (stop != nullptr && stop->load(std::memory_order_relaxed)) break;
      for (Design& d : solve_point(r, point)) {
        // The point stands in for the row number, which is unknown here because earlier points may
        // give several rows each. emit replaces it.
        d.row = point;
        const bool checked = r.check && d.solutions > 0;
        CheckReport report;
        if (checked) check_row(r, d, report);
        if (checked && !report.pass()) ++block.failed;
        block.starts.push_back(block.out.size());
        const std::size_t branch_at =
            writer ? writer->row(d, checked ? &report : nullptr, block.out, block.remarks) : Writer::kNoBranch;
        if (d.solutions > 0) ++block.designs_made;
        // Read from d before the next line moves it away. starts, found, designs and checks each
        // gain one entry per design, and emit relies on their sharing the index k.
        block.found.push_back({point, d.solutions, branch_key(d.wide()), true, branch_at});
        block.designs.push_back(std::move(d));
        block.checks.push_back(checked ? std::optional<CheckReport>(report) : std::nullopt);
      }
    }
  };
  // Thrown from `emit` once `stop` is set, so that the blocks not begun are never begun.
  struct Stopped {};
  const auto emit = [&](Block& block) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) throw Stopped{};
    const std::vector<int> branches = number_branches(numbering, block.found);
    for (std::size_t k = 0; k < block.designs.size(); ++k) {
      Row row;
      row.design = std::move(block.designs[k]);
      row.design.branch = branches[k];
      // Rows count from 1 across the whole run, in the order in which they are handed over.
      row.design.row = ++written;
      row.check = std::move(block.checks[k]);
      if (writer) {
        const std::size_t start = block.starts[k];
        const std::size_t end = k + 1 < block.starts.size() ? block.starts[k + 1] : block.out.size();
        // Splits the row's text at the branch's place. With starts 0 and 50 and branch_at 40, the
        // first row is characters 0 to 39, the branch, then 40 to 49. A branch_at at or past end
        // is cut to end, so the text is copied whole and no branch is written.
        const std::size_t at = std::min(block.found[k].branch_at, end);
        writer->row_head(row.design.row, row.json);
        row.json.append(block.out, start, at - start);
        if (at < end) writer->branch_text(branches[k], row.json);
        row.json.append(block.out, at, end - at);
        while (!row.json.empty() && row.json.back() == '\n') row.json.pop_back();
      }
      each(std::move(row));
    }
  };
  // A stop looks to the caller like a normal return with fewer rows. Stopped is local to this
  // function, and other exceptions are not caught here.
  try {
    // A jobs value of 0 or less means default_jobs().
    run_in_blocks(row_count(r), jobs > 0 ? jobs : default_jobs(), kBlockRows, compute, emit);
  } catch (const Stopped&) {
    // The rows handed over so far are all there are.
  }
}

Results solve(const Request& r, int jobs) {
  Results results;
  RemarkCounter counter;
  solve_rows(r, jobs, true, [&](Row&& row) {
    if (row.design.solutions > 0) ++results.designs;
    if (row.check && !row.check->pass()) ++results.failed;
    results.rows.push_back(std::move(row));
  });
  // What standard error says of the rows: the table's remarks, a sweep's each kind once.
  const std::unique_ptr<Writer> table = make_json_writer(r);
  // The rows are written a second time only for their remarks, since a Row does not carry those of
  // the first pass; the text itself is dropped.
  for (const Row& row : results.rows) {
    std::vector<Remark> remarks;
    std::string ignored;
    table->row(row.design, row.check ? &*row.check : nullptr, ignored, remarks);
    for (Remark& remark : remarks) {
      remark.kind = remark_kind(remark);
      // Without a sweep each remark becomes a note and the counter is not told of it. In a sweep
      // the counter decides, and it needs the kind set just above.
      if (r.sweeps.empty() || counter.say(remark)) {
        std::string line = remark_line(remark);
        while (!line.empty() && line.back() == '\n') line.pop_back();
        results.notes.push_back(std::move(line));
      }
    }
  }
  // Splits the summary into one note per line. A note is stored when its newline is reached, so
  // the summary has to end with one: "a\nb\n" gives two notes.
  if (const std::string summary = counter.summary(); !summary.empty()) {
    std::string line;
    for (const char c : summary) {
      if (c != '\n') {
        line += c;
      } else {
        results.notes.push_back(std::move(line));
        // A moved-from string has unspecified contents, so it is cleared before the next line is
        // gathered.
        line.clear();
      }
    }
  }
  return results;
}

// Each row goes into a string of its own first, so the offset that row returns counts from the
// start of that text and not of the whole file. The branch is then put in at that place.
std::string csv_text(const Request& r, const Results& results) {
  const std::unique_ptr<Writer> writer = make_csv_writer(r);
  std::string out;
  writer->begin(out);
  std::vector<Remark> remarks;
  for (const Row& row : results.rows) {
    writer->row_head(row.design.row, out);
    std::string text;
    const std::size_t at = writer->row(row.design, row.check ? &*row.check : nullptr, text, remarks);
    const std::size_t split = std::min(at, text.size());
    out.append(text, 0, split);
    if (at != Writer::kNoBranch) writer->branch_text(row.design.branch, out);
    out.append(text, split);
  }
  writer->end(results.designs, results.failed, out);
  return out;
}

// A point with no design gives an empty string, not an error.
std::string picture_svg(const Request& r, const Design& d, bool three_d) {
  if (d.solutions == 0) return {};
  if (d.family) {
    return three_d ? view_3d_svg(*d.family, r.unit, view_title(r, d), r.performance.horn_diameter)
                   : design_picture(r, d, *d.family);
  }
  return three_d ? view_3d_svg(d.wide(), r.unit, view_title(r, d), r.performance.horn_diameter)
                 : design_picture(r, d);
}

std::string sweep_plot_svg(const Request& r, const Results& results) {
  if (r.sweeps.empty()) return {};
  SweepPlot plot(r);
  for (const Row& row : results.rows) {
    // The plot chooses by point, so the several designs of a chosen point are offered to it
    // together.
    if (plot.wants(row.design.point)) plot.add(row.design);
  }
  return plot.svg();
}

std::string section_points_csv(const Request& r, const Design& d) {
  std::string note;
  if (d.solutions == 0) return {};
  return d.family ? section_points(r, *d.family, note) : section_points(r, d, note);
}

namespace {

MeshArrays arrays_of(const Mesh& m) {
  MeshArrays a;
  a.vertices.reserve(m.vertices.size());
  for (const Vec3& v : m.vertices) a.vertices.push_back({v.x, v.y, v.z});
  a.faces = m.triangles;
  return a;
}

// Throws MeshError for a point with no design and for a mesh with a fault, so a caller that gets a
// result has one marked kNone. The default tolerance is computed even when one is given, as
// value_or evaluates its argument first.
AntennaMesh antenna_mesh(const Design& d, std::optional<double> tolerance, std::string_view unit) {
  if (d.solutions == 0) throw MeshError("a point with no design has no mesh");
  AntennaMesh a = d.family ? mesh_antenna(*d.family, tolerance.value_or(default_mesh_tolerance(*d.family)), unit)
                           : mesh_antenna(d.wide(), tolerance.value_or(default_mesh_tolerance(d.wide())), unit);
  if (a.fault != MeshFault::kNone) {
    throw MeshError("the design cannot be meshed (" + std::string(mesh_fault_text(a.fault)) + ")");
  }
  return a;
}

}  // namespace

DesignMesh design_mesh(const Design& d, std::optional<double> tolerance) {
  const AntennaMesh a = antenna_mesh(d, tolerance, {});
  return {arrays_of(a.main_reflector), arrays_of(a.subreflector)};
}

std::string mesh_file(const Request& r, const Design& d, const std::string& format, std::optional<double> tolerance) {
  // Tested before meshing, so a wrong name fails without that work. The last return below takes
  // what is left as "rims", so a new format needs both this test and a branch of its own.
  if (format != "stl-main" && format != "stl-sub" && format != "obj" && format != "rims") {
    throw std::invalid_argument("the mesh formats are stl-main, stl-sub, obj and rims, not \"" + format + "\"");
  }
  const AntennaMesh a = antenna_mesh(d, tolerance, r.unit);
  if (format == "stl-main") return mesh_stl(a, Reflector::kMain);
  if (format == "stl-sub") return mesh_stl(a, Reflector::kSub);
  if (format == "obj") return mesh_obj(a);
  return mesh_rims_csv(a);
}

std::shared_ptr<const DesignPattern> design_pattern(const Request& r, const Design& d, int jobs) {
  // Works on a copy, so the caller's request keeps its own pattern and jobs settings.
  Request asked = r;
  asked.pattern.asked = true;
  asked.jobs = jobs;
  if (const std::string why = validate_pattern_options(asked.pattern, asked.performance); !why.empty()) {
    throw UsageError(why, false);
  }
  std::string notes;
  try {
    // Only one design is passed, so the front entry is its pattern. If that is missing, the notes
    // gathered by compute_patterns become the error's text.
    std::vector<std::shared_ptr<const DesignPattern>> patterns = compute_patterns(asked, {d}, {}, notes);
    if (patterns.empty() || !patterns.front()) {
      throw UsageError(notes.empty() ? std::string("the design has no pattern") : notes, false);
    }
    return patterns.front();
  } catch (const pattern::PatternError& e) {
    throw UsageError("--pattern: " + std::string(e.what()), false);
  }
}

}  // namespace ombrelta::engine
