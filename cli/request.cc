#include "cli/request.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <numeric>
#include <cctype>
#include <charconv>
#include <iterator>
#include <optional>

#include "cli/parameters.h"
#include "cli/quantities.h"
#include "cli/sweep_series.h"
#include "complete/solve_any.h"
#include "geometry/arith.h"
#include "lexical/number_text.h"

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

std::string pad(std::string_view s, std::size_t width) {
  std::string out(s);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

// What --help shows after the options, from the engine's tables and the texts beside them.
std::string help_footer() {
  std::string s;
  s += "Parameters (NAME as the option menu shows it or as the design record names it, in any case;\n"
       "lengths in any one unit, angles in degrees):\n";
  for (const ParamInfo& p : kParams) {
    const QuantityWords& words = parameter_words(p.param);
    s += "  " + pad(p.symbol, 4) + pad(p.name, 7) + pad(p.angle ? "angle" : "length", 8) + std::string(words.parameter) +
         ": " + std::string(words.meaning) + "\n";
  }
  s += "\nAny four of the six fix a design but Dm F To Ds (Dm, F and To fix Ds): fourteen sets.\n"
       "The complete solver (the default) finds every physical design of the four values: Dm, F,\n"
       "Ds, A, C and Lm positive, ECC above 1, 0 < Te < THS < To, To + THS below 180 degrees. It\n"
       "reads each value as a double (angles times pi/180) and writes each number as the shortest\n"
       "decimal that reads back to the same double (a prescribed value as typed). Several designs\n"
       "are written one after the other, ascending THS, each with its solution number; when there\n"
       "is none, it says which condition fails first and, for each prescribed value, where that\n"
       "value gives a design with the other three held (\"no design: Ds must lie in 0.31..0.52\n"
       "(Dm=1, F=3, Te=10 held)\"), status 1. CLR=H asks for a clearance margin: the\n"
       "subreflector's edge H clear of the beam from the main reflector's lower edge (any finite\n"
       "length, negative too; default 0; not swept).\n"
       "\n--solver dialogue solves as the dialogue does, its five options alone (the set picks the\n"
       "option), values rounded once to float, every number the shortest decimal of its float:\n" +
       valid_sets();
  s += "\nOutput: the 13 quantities of each design, prescribed or solved, lengths in the --unit label,\n"
       "angles in degrees:\n";
  for (std::size_t i = 0; i < kQuantities.size(); ++i) {
    s += "  " + pad(kQuantities[i].name, 7) + pad(kQuantityWords[i].label, 32) + std::string(kQuantityWords[i].meaning) +
         "\n";
  }
  s += "\nA prescribed length must be above 0, Te strictly between 0 and 90 degrees, To strictly\n"
       "between 0 and 180 degrees.\n"
       "\nA sweep varies one of the four parameters from START by STEP while the value lies up to\n"
       "0.4 STEP beyond STOP (the rows the dialogue's sweep gives); two sweeps give a grid, the\n"
       "first outermost. A sweep takes the place of a value given for the same parameter\n"
       "(F=1 To=45 Ds=0.2 Te=15 --sweep To=40:50:5 sweeps To). A run makes at most " + std::to_string(kMaxRows) + "\n"
       "rows; a step too small to move the value at float precision, or a series that leaves the\n"
       "float range, is refused; a stop behind the start gives no rows, and says so.\n"
       "\nEvery design is marked: ok, or warning (the root search was unhappy), unsound (a condition\n"
       "of a physical design fails: Dm, F, Ds, A, C, Lm positive, ECC above 1, 0 < Te < THS < To,\n"
       "To + THS below 180 degrees), not finite (a quantity is not a number); the reasons are among\n"
       "its warnings. --check traces the feed's rays through each design and tells whether it is\n"
       "physically sound.\n"
       "\n--svg draws the design's cross-section to scale from the traced surfaces and rays (with\n"
       "--sweep: plots each solved quantity against the swept parameter); --points writes 301\n"
       "points along each reflector's section, edge to edge, as CSV; --json gives each design's\n"
       "traced geometry. All three use one frame, the plane of symmetry: the origin at F1, the\n"
       "paraboloid's focus; x along the paraboloid axis from its vertex towards the aperture; y\n"
       "across it, towards the main reflector's offset.\n"
       "\nA sweep's point may give no design, one or several: each design is a row (numbered in\n"
       "the order written) naming its point and solution; a point with none is a row of status\n"
       "no design. --svg and --points write one file per solution: the first under the name\n"
       "given, the others with -2, -3, ... before the extension.\n"
       "\nExit status: 0 success, 1 a checked design failed a check, 2 a usage error,\n"
       "1 also when the complete solver found no design at any point, or the design to mesh (or\n"
       "draw with --view 3d) cannot be meshed,\n"
       "3 the run could not be completed: an output or a file of --svg, --points, --stl, --obj or\n"
       "--rims could not be written (a reader that leaves early included), or memory ran out. A\n"
       "file of --svg or --points is written whole or not at all; the mesh files as one set.\n"
       "\n--stl, --obj and --rims write the two reflectors as meshes and their rims in 3-D, for CAD and\n"
       "electromagnetic solvers, in one frame: z along the outgoing beam (the paraboloid axis), y in\n"
       "the plane of symmetry towards the offset, x = y cross z, the origin on the axis of the main\n"
       "reflector's rim cylinder in the paraboloid's vertex plane (the JSON's geometry.frame_3d).\n"
       "--stl F.stl writes F-main_reflector.stl and F-subreflector.stl. A single design's files are\n"
       "written for each solution (-2, -3, ... before the extension, as --svg); with --sweep, --row N\n"
       "chooses the point meshed. A design that cannot be meshed writes none of them, status 1.\n"
       "--view 3d draws both reflectors in three dimensions in the --svg file instead of the section.\n"
       "\nThe antenna figures: --frequency (with --unit naming a length unit) or --wavelength give the\n"
       "sizes in wavelengths and the gain; --horn the blockage of the feed horn; --feed-taper or\n"
       "--feed-q the feed pattern cos^q for the efficiencies.\n"
       "\nThe radiation pattern by physical optics (PO, two steps: feed to subreflector to main reflector,\n"
       "to the far field; no edge currents, no multiple reflections): --pattern FILE writes its cuts as CSV,\n"
       "--pattern-svg FILE plots them, and either (or --phi, --theta-max, --theta-step, --uv,\n"
       "--polarisation) adds its figures to the table and a pattern object to the JSON: the gain at the\n"
       "beam's peak, the directivity from the sphere's integral, the PO gain less the GO gain, each cut's\n"
       "half-power beamwidth and first sidelobe, the cross-polar peak within -3 dB, the squint of a\n"
       "circular polarisation and the spillover past each reflector. It needs --wavelength or --frequency\n"
       "and --feed-taper or --feed-q; with --sweep, --row N chooses the point. Cuts in the plane at\n"
       "azimuth phi about the beam axis, phi 0 in the plane of symmetry towards the offset, theta signed\n"
       "(Ludwig's third definition; levels in dBi, phases in degrees).\n";
  return s;
}

// The error of one argument; with `sets`, the sets that fix a design follow.
struct ArgumentError {
  std::string what;
  bool sets = true;
};

// "NAME=..." split at its first '='.
std::optional<std::pair<std::string_view, std::string_view>> split_name(std::string_view argument) {
  const auto eq = argument.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return std::pair{argument.substr(0, eq), argument.substr(eq + 1)};
}

Param named(std::string_view name, std::string_view argument) {
  if (const auto p = find_param(name)) return *p;
  throw ArgumentError{"unknown parameter \"" + std::string(name) + "\" in \"" + std::string(argument) +
                      "\": the parameters are Dm F To Ds Te Lm (or DM F THO DS THE DISTM)"};
}

TypedNumber number(std::string_view text, std::string_view argument, bool beyond_float = false) {
  std::string why;
  if (const auto v = read_typed(text, why, beyond_float)) return *v;
  throw ArgumentError{"\"" + std::string(text) + "\" in \"" + std::string(argument) + "\" " + why};
}

// A whole number of rows as digits, however large.
std::string whole(double count) {
  return count < 9e18 ? std::to_string(static_cast<std::int64_t>(count)) : shortest(count);
}

// "Te 90°" or "F -1": a prescribed value as a message names it.
std::string named_value(Param p, double value) {
  const ParamInfo& info = param_info(p);
  // A float (the dialogue's value) as its shortest float decimal, a double as its own.
  const auto f = static_cast<float>(value);
  const std::string text = static_cast<double>(f) == value ? shortest_float(f) : shortest(value);
  return std::string(info.symbol) + " " + text + (info.angle ? "°" : "");
}

// Nothing for a value a design may prescribe, else why not: a length must be positive, the feed's
// half angle Te lie strictly between 0° and 90° (the subreflector in front of the feed), the
// offset angle To strictly between 0° and 180° (the main reflector in front of F1). A value
// that is not finite never gets here: the reader refuses it.
std::optional<std::string> outside_domain(Param p, double value) {
  const ParamInfo& info = param_info(p);
  if (!info.angle) {
    if (value > 0) return std::nullopt;
    return named_value(p, value) + " is not positive: a prescribed length must be above 0";
  }
  const double limit = p == Param::kTHE ? 90 : 180;
  if (value > 0 && value < limit) return std::nullopt;
  return named_value(p, value) + " does not lie strictly between 0° and " + shortest(limit) + "°";
}

// A given value: read as a double for the complete solver (a value beyond the float range too),
// as the dialogue reads it for its solver.
Prescription prescription(std::string_view argument, bool complete) {
  const auto parts = split_name(argument);
  if (!parts) throw ArgumentError{"\"" + std::string(argument) + "\" is not NAME=VALUE"};
  const Param param = named(parts->first, argument);
  const TypedNumber typed = number(parts->second, argument, complete);
  const Prescription given{param, typed.value, typed.exact};
  if (const auto why = outside_domain(given.param, complete ? given.exact : static_cast<double>(given.value))) {
    throw ArgumentError{"\"" + std::string(argument) + "\": " + *why, false};
  }
  return given;
}

// CLR=H names the clearance margin, in any case.
bool is_margin(std::string_view name) {
  return name.size() == 3 && std::toupper(static_cast<unsigned char>(name[0])) == 'C' &&
         std::toupper(static_cast<unsigned char>(name[1])) == 'L' && std::toupper(static_cast<unsigned char>(name[2])) == 'R';
}

SweepAxis sweep(std::string_view argument) {
  const auto parts = split_name(argument);
  const std::string shown = "--sweep " + std::string(argument);
  if (!parts) throw ArgumentError{"\"" + shown + "\" is not --sweep NAME=START:STOP:STEP", false};
  if (is_margin(parts->first)) throw ArgumentError{"\"" + shown + "\": the clearance margin CLR is not swept", false};
  const Param p = named(parts->first, shown);
  std::string_view rest = parts->second;
  float values[3] = {};
  double exact[3] = {};
  for (int k = 0; k < 3; ++k) {
    const auto colon = rest.find(':');
    if ((k < 2) != (colon != std::string_view::npos)) {
      throw ArgumentError{"\"" + shown + "\" is not --sweep NAME=START:STOP:STEP", false};
    }
    const TypedNumber typed = number(rest.substr(0, colon), shown);
    values[k] = typed.value;
    exact[k] = typed.exact;
    rest = k < 2 ? rest.substr(colon + 1) : std::string_view{};
  }
  const auto [start, stop, step] = values;
  const auto refused = [&](const std::string& why) { return ArgumentError{"\"" + shown + "\": " + why, false}; };
  if (step == 0.0f) throw refused("the step is zero");
  const bool angle = param_info(p).angle;
  const std::string symbol(param_info(p).symbol);
  const SweepSeries series = sweep_series(start, stop, step, angle);
  switch (series.fault) {
    case SweepFault::kNone:
      break;
    case SweepFault::kStepTooSmall:
      throw refused("a step of " + shortest_float(step) + " does not move " + symbol + " from " +
                    shortest_float(static_cast<float>(series.stalls_at)) +
             " at float precision");
    case SweepFault::kTooManyRows:
      throw refused("it gives " + whole(series.count) + " rows, more than the " + std::to_string(kMaxRows) +
             " a run may have");
    case SweepFault::kBeyondFloat:
      throw refused("its last value, " + significant(series.last, 6) + ", lies beyond the largest float");
  }
  if (series.count > 0) {
    // The series runs from its first value to its last: both must lie where a design may.
    if (const auto why = outside_domain(p, static_cast<double>(start))) throw refused(*why);
    if (const auto why = outside_domain(p, series.last)) throw refused(*why);
  }
  return SweepAxis{p, start, stop, step, static_cast<std::int32_t>(series.count), exact[0], exact[2]};
}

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
  for (const Prescription& f : r.fixed) {
    if (!swept(f.param)) add(f.param, "given twice");
  }
  std::erase_if(r.fixed, [&](const Prescription& f) { return swept(f.param); });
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
void three_d(const CLI::App& app, Request& r, const std::string& tolerance, const std::string& row,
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
    if (!r.mesh.any() && !r.pattern.asked) {
      throw ArgumentError{"\"" + shown + "\": --row chooses the design --stl, --obj and --rims mesh, or the pattern's: give one of them",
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
  // The radiation pattern's, as text too (--phi -45,45).
  std::array<std::string, kPatternOptions.size()> pattern;
  for (std::size_t k = 0; k < kPatternOptions.size(); ++k) {
    const PatternOptionInfo& info = kPatternOptions[k];
    app.add_option(std::string(info.flag), pattern[k], std::string(info.help))->type_name(std::string(info.type_name));
  }
  app.add_flag(std::string(kPatternCutsFlag), r.pattern.json_cuts, std::string(kPatternCutsHelp));
  bool no_directivity = false;
  app.add_flag(std::string(kNoDirectivityFlag), no_directivity, std::string(kNoDirectivityHelp));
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
      r.fixed.push_back(prescription(v, r.solver == Solver::kComplete));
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
    for (std::size_t k = 0; k < kPatternOptions.size(); ++k) {
      const std::string flag(kPatternOptions[k].flag);
      if (app.count(flag) == 0) continue;
      const std::string why = set_pattern_option(r.pattern, flag, pattern[k]);
      if (!why.empty()) throw ArgumentError{why, false};
    }
    if (r.pattern.json_cuts && !json) throw ArgumentError{"--pattern-cuts puts the cuts in the JSON: give --json", false};
    r.pattern.directivity = !no_directivity;
    r.pattern.asked = r.pattern.asked || r.pattern.json_cuts || no_directivity;
    if (const std::string why = validate_pattern_options(r.pattern, r.performance); !why.empty()) {
      throw ArgumentError{why, false};
    }
    three_d(app, r, tolerance, row, view);
    if (r.pattern.asked && !r.sweeps.empty() && r.mesh_row == 0) {
      throw ArgumentError{"the radiation pattern is of one design: with --sweep, choose its row with --row N", false};
    }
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
