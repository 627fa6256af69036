#include "cli/request.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <numeric>

#include "cli/parameters.h"
#include "cli/request_help.h"
#include "cli/request_sweep.h"
#include "cli/request_values.h"
#include "cli/sweep_series.h"
#include "complete/solve_any.h"

namespace ombrelta::cli {

namespace {

constexpr std::string_view kProgram = "ombrelta-design";
constexpr std::string_view kVersion = "ombrelta-design 1.0";

class Formatter : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App* /*app*/, std::string /*name*/) const override {
    return "\nUsage: " + std::string(kUsage) + "\n";
  }
};

std::string symbols(const std::vector<Param>& given) {
  std::string s;
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (i > 0) s += i + 1 == given.size() ? " and " : ", ";
    s += param_info(given[i]).symbol;
  }
  return s;
}

// The four parameters and their option, from what was given and swept. A swept parameter takes
// the place of a value given for it, which is dropped.
void pick_option(Request& r) {
  std::vector<Param> given;
  const auto add = [&](Param p, std::string_view how) {
    if (std::find(given.begin(), given.end(), p) != given.end()) {
      throw ArgumentError{std::string(param_info(p).symbol) + " is " + std::string(how)};
    }
    given.push_back(p);
  };
  if (r.sweeps.size() == 2 && r.sweeps[0].param == r.sweeps[1].param) {
    throw ArgumentError{std::string(param_info(r.sweeps[0].param).symbol) + " is swept twice"};
  }
  const auto swept = [&r](Param p) {
    return std::any_of(r.sweeps.begin(), r.sweeps.end(), [p](const SweepAxis& a) { return a.param == p; });
  };
  for (const GivenValue& f : r.fixed) {
    if (!swept(f.param)) add(f.param, "given twice");
  }
  std::erase_if(r.fixed, [&](const GivenValue& f) { return swept(f.param); });
  for (const SweepAxis& a : r.sweeps) add(a.param, "given twice");
  if (given.size() != 4) {
    throw ArgumentError{(given.empty() ? std::string("no parameter is given")
                                       : symbols(given) + (given.size() == 1 ? " is given" : " are given")) +
                        ": a design takes exactly four"};
  }
  r.option = option_prescribing(given);
  if (r.solver == Solver::kDialogue) {
    if (r.option == 0) {
      throw ArgumentError{"--solver dialogue solves the five options alone, and none prescribes " + symbols(given)};
    }
  } else if (const std::string why = why_not_fixed(given); !why.empty()) {
    throw ArgumentError{why, false};
  }
  if (r.option != 0) {
    r.params = option_spec(r.option).prescribed;
  } else {
    std::sort(given.begin(), given.end());
    std::copy(given.begin(), given.end(), r.params.begin());
  }
  // Counted in 64 bits: two sweeps of up to kMaxRows rows each multiply to at most 10^18.
  if (r.sweeps.size() == 2) {
    const std::int64_t rows = std::int64_t{r.sweeps[0].rows} * r.sweeps[1].rows;
    if (rows > kMaxRows) {
      throw ArgumentError{"the grid gives " + std::to_string(rows) + " rows (" + std::to_string(r.sweeps[0].rows) +
                              " by " + std::to_string(r.sweeps[1].rows) + "), more than the " +
                              std::to_string(kMaxRows) + " a run may have",
                          false};
    }
  }
}

// The options of the reflectors in three dimensions: --mesh-tolerance a positive length, --row a
// point of the sweep (1 to the points it gives), --view 3d or section; the files' names each
// their own, and those of a sweep's meshes with a row chosen (mesh_usage_error).
void mesh_and_view(const CLI::App& app, Request& r, const std::string& tolerance, const std::string& row,
             const std::string& view) {
  for (const auto& [flag, name] : {std::pair{"--stl", &r.mesh.stl}, {"--obj", &r.mesh.obj}, {"--rims", &r.mesh.rims}}) {
    if (name->empty() && app.count(flag) > 0) throw ArgumentError{std::string(flag) + " needs a file name", false};
  }
  if (app.count("--mesh-tolerance") > 0) {
    const std::string shown = "--mesh-tolerance " + tolerance;
    const double t = number(tolerance, shown, true).exact;
    if (!(t > 0)) throw ArgumentError{"\"" + shown + "\": a mesh tolerance is a length above 0", false};
    r.mesh_tolerance = t;
  }
  if (app.count("--row") > 0) {
    const std::string shown = "--row " + row;
    if (!r.mesh.any()) {
      throw ArgumentError{"\"" + shown + "\": --row chooses the design --stl, --obj and --rims mesh: give one of them",
                          false};
    }
    if (r.sweeps.empty()) throw ArgumentError{"\"" + shown + "\": --row chooses a point of a --sweep, and there is none", false};
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(row.data(), row.data() + row.size(), n);
    const std::int64_t points =
        std::accumulate(r.sweeps.begin(), r.sweeps.end(), std::int64_t{1},
                        [](std::int64_t product, const SweepAxis& a) { return product * a.rows; });
    if (ec != std::errc{} || end != row.data() + row.size() || n < 1 || n > points) {
      throw ArgumentError{"\"" + shown + "\": the sweep's points are numbered 1 to " + std::to_string(points), false};
    }
    r.mesh_row = n;
  }
  if (view == "3d") {
    r.view_3d = true;
  } else if (!view.empty() && view != "section") {
    throw ArgumentError{"--view " + view + ": the views are 3d and section (the default)", false};
  }
  if (r.view_3d && r.svg.empty()) throw ArgumentError{"--view 3d draws the --svg file: give --svg FILE", false};
  if (r.view_3d && !r.sweeps.empty()) {
    throw ArgumentError{"--view 3d draws one design: with --sweep, --svg plots the sweep", false};
  }
  const std::string why = mesh_usage_error(r.mesh, !r.sweeps.empty(), r.mesh_row != 0,
                                           {{"--svg", r.svg}, {"--points", r.points}});
  if (!why.empty()) throw ArgumentError{why, false};
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine result;
  Request& r = result.request;

  CLI::App app{"Designs a classical open (offset-fed) Cassegrain dual-reflector antenna, a paraboloidal\n"
               "main reflector fed through a hyperboloidal subreflector, from four of its six primary\n"
               "parameters; solves the rest and writes all 13 quantities of the design.",
               std::string(kProgram)};
  app.formatter(std::make_shared<Formatter>());
  app.get_formatter()->column_width(40);
  bool json = false;
  bool csv = false;
  std::vector<std::string> sweeps;
  std::vector<std::string> values;
  std::string solver = "complete";
  auto* json_flag = app.add_flag("--json", json, "one JSON object per design, one per line");
  auto* csv_flag = app.add_flag("--csv", csv,
                                "a header row, then one row per design; the column names never change, the "
                                "unit of lengths is in the length_unit column");
  json_flag->excludes(csv_flag);
  app.add_flag("--check", r.check,
               "trace rays through each design and report whether it is physically sound; "
               "exit status 1 when a design fails");
  app.add_option("--unit", r.unit, "the label of every length, e.g. m (the values are not converted)")
      ->type_name("NAME");
  app.add_option("--jobs", r.jobs, "threads for a sweep, 1 to 4096 (default: one per CPU the process may run on)")
      ->type_name("N")
      ->check(CLI::Range(1, 4096).description(""));
  app.add_option("--svg", r.svg,
                 "draw the design's cross-section to scale, or plot a sweep's solved quantities, as an SVG file")
      ->type_name("FILE");
  app.add_option("--points", r.points,
                 "write points along the main reflector's and the subreflector's sections, edge to edge, "
                 "as a CSV file (one design)")
      ->type_name("FILE");
  app.add_option("--stl", r.mesh.stl,
                 "write both reflectors as binary STL meshes, FILE with -main_reflector and -subreflector "
                 "before its extension (one design, or --row N of a sweep)")
      ->type_name("FILE");
  app.add_option("--obj", r.mesh.obj,
                 "write both reflectors as one Wavefront OBJ file, a group each, with the exact vertex normals")
      ->type_name("FILE");
  app.add_option("--rims", r.mesh.rims, "write the 3-D rim points of both reflectors as a CSV file")
      ->type_name("FILE");
  std::string tolerance;
  app.add_option("--mesh-tolerance", tolerance,
                 "the largest distance between a mesh triangle and its surface, a length (default Dm/10000)")
      ->type_name("T");
  std::string row;
  app.add_option("--row", row, "with --sweep: the point of the sweep whose meshes --stl, --obj and --rims write")
      ->type_name("N");
  std::string view;
  app.add_option("--view", view, "3d: the --svg file shows both reflectors in three dimensions; section (the "
                                 "default): the cross-section")
      ->type_name("3d|section");
  // Taken as text, so that a negative value (--feed-taper -10) is a value, never an option.
  std::array<std::string, kPerformanceOptions.size()> performance;
  for (std::size_t k = 0; k < kPerformanceOptions.size(); ++k) {
    const PerformanceOptionInfo& info = kPerformanceOptions[k];
    app.add_option(std::string(info.flag), performance[k], std::string(info.help))
        ->type_name(std::string(info.type_name));
  }
  app.add_option("--solver", solver,
                 "complete (the default): every design, in double; dialogue: the option's float solver, "
                 "the dialogue's values bit for bit (the five options alone)")
      ->type_name("NAME");
  app.add_option("--sweep", sweeps, "vary a prescribed parameter; twice for a grid, the first outermost")
      ->type_name("NAME=START:STOP:STEP")
      ->allow_extra_args(false);
  app.add_option("NAME=VALUE", values, "a prescribed parameter and its value")->type_name("");
  app.set_version_flag("--version", std::string(kVersion));
  app.footer(help_footer());

  std::vector<const char*> argv{kProgram.data()};
  std::transform(arguments.begin(), arguments.end(), std::back_inserter(argv),
                 [](const std::string& a) { return a.c_str(); });
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp&) {
    result.action = CommandLine::Action::kHelp;
    result.text = app.help();
    return result;
  } catch (const CLI::CallForVersion&) {
    result.action = CommandLine::Action::kVersion;
    result.text = std::string(kVersion) + "\n";
    return result;
  } catch (const CLI::ParseError& e) {
    result.action = CommandLine::Action::kUsageError;
    result.text = std::string(e.what()) + "\n";
    return result;
  }

  try {
    if (sweeps.size() > 2) throw ArgumentError{"at most two --sweep: one for a sweep, two for a grid", false};
    if (!r.points.empty() && !sweeps.empty()) {
      throw ArgumentError{"--points writes the sections of one design: it takes no --sweep", false};
    }
    if (r.svg.empty() && app.count("--svg") > 0) throw ArgumentError{"--svg needs a file name", false};
    if (r.points.empty() && app.count("--points") > 0) throw ArgumentError{"--points needs a file name", false};
    if (solver == "dialogue") {
      r.solver = Solver::kDialogue;
    } else if (solver != "complete") {
      throw ArgumentError{"--solver " + solver + ": the solvers are complete (the default) and dialogue", false};
    }
    bool margin_given = false;
    for (const std::string& v : values) {
      const auto parts = split_name(v);
      if (parts && is_margin(parts->first)) {
        if (margin_given) throw ArgumentError{"CLR is given twice", false};
        if (r.solver == Solver::kDialogue) {
          throw ArgumentError{"\"" + v + "\": --solver dialogue takes no clearance margin (its designs have CLR 0)",
                              false};
        }
        r.margin = number(parts->second, v, true).exact;
        margin_given = true;
        continue;
      }
      r.fixed.push_back(given_value(v, r.solver == Solver::kComplete));
    }
    for (const std::string& s : sweeps) r.sweeps.push_back(sweep(s));
    pick_option(r);
    for (std::size_t k = 0; k < kPerformanceOptions.size(); ++k) {
      const PerformanceOptionInfo& info = kPerformanceOptions[k];
      if (app.count(std::string(info.flag)) == 0) continue;
      const std::string why = set_performance_option(r.performance, info.option, performance[k]);
      if (!why.empty()) throw ArgumentError{why, false};
    }
    if (const std::string why = validate_performance_options(r.performance, r.unit); !why.empty()) {
      throw ArgumentError{why, false};
    }
    mesh_and_view(app, r, tolerance, row, view);
  } catch (const ArgumentError& e) {
    result.action = CommandLine::Action::kUsageError;
    result.text = e.what + "\n";
    if (e.sets) result.text += std::string(kSetsHeading) + valid_sets();
    return result;
  }
  r.format = json ? Format::kJson : csv ? Format::kCsv : Format::kText;
  return result;
}

}  // namespace ombrelta::cli
