#include "cli/request.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <optional>

#include "cli/request_help.h"
#include "complete/families.h"
#include "complete/solve_any.h"
#include "engine/parameters.h"
#include "engine/request_sweep.h"
#include "engine/request_values.h"
#include "engine/sweep_series.h"
#include "lexical/decimal.h"
#include "lexical/number_text.h"

namespace ombrelta::cli {

using namespace engine;  // NOLINT(google-build-using-namespace): the command line is the engine's front end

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
  if (r.solver == engine::Solver::kDialogue) {
    if (r.option == 0) {
      throw ArgumentError{"--solver dialogue solves the five options alone, and none prescribes " + symbols(given)};
    }
  } else if (r.family == Family::kClassicalCassegrain) {
    if (const std::string why = why_not_fixed(given); !why.empty()) throw ArgumentError{why, false};
  } else if (const std::string why = why_not_fixed(r.family, given); !why.empty()) {
    throw ArgumentError{why + " (" + std::string(family_name(r.family)) + ")", false};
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
// row of the output (from 1), --view 3d or section; the files' names each their own, and those
// of a sweep's meshes with a row chosen (mesh_usage_error). --mesh-tolerance and --row shape the
// --stl, --obj and --rims files alone: without one of them they would be silently idle, and are
// refused.
void mesh_and_view(const CLI::App& app, Request& r, const std::string& tolerance, const std::string& row,
                   const std::string& view) {
  if (app.count("--mesh-tolerance") > 0) {
    const std::string shown = "--mesh-tolerance " + tolerance;
    if (!r.mesh.any()) {
      throw ArgumentError{"\"" + shown + "\": --mesh-tolerance sets how fine the --stl, --obj and --rims meshes are: "
                          "give one of them",
                          false};
    }
    const double t = length_number(tolerance, shown, true, r.unit).exact;
    if (!(t > 0)) throw ArgumentError{"\"" + shown + "\": a mesh tolerance is a length above 0", false};
    r.mesh_tolerance = t;
  }
  if (app.count("--row") > 0) {
    const std::string shown = "--row " + row;
    if (!r.mesh.any() && !r.pattern.asked) {
      throw ArgumentError{
          "\"" + shown + "\": --row chooses the design --stl, --obj and --rims mesh, or the pattern's: give one of them",
          false};
    }
    if (r.sweeps.empty()) throw ArgumentError{"\"" + shown + "\": --row chooses a row of a --sweep, and there is none", false};
    const std::optional<std::int64_t> n = decimal_integer(row);
    if (!n || *n < 1) {
      throw ArgumentError{"\"" + shown + "\": the output's rows are numbered from 1, in decimal digits", false};
    }
    r.mesh_row = *n;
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

// The options whose value names something: a file, or --unit the label of every length.
constexpr std::array<std::string_view, 8> kNamingOptions{"--unit", "--svg",  "--points",  "--stl",
                                                         "--obj",  "--rims", "--pattern", "--pattern-svg"};

// What an option whose value is empty needs: "--svg needs a file name".
std::string needs_value(const std::string& flag) {
  const bool names = std::ranges::find(kNamingOptions, flag) != kNamingOptions.end();
  return flag + " needs " + (flag == "--unit" ? "a unit name" : names ? "a file name" : "a value");
}

// "--unit=" gives --unit an empty value; CLI11 would take the next argument for it instead
// (--unit= --csv took "--csv" for the unit). Nothing, or the usage error.
std::optional<std::string> empty_with_equals(const CLI::App& app, const std::vector<std::string>& arguments) {
  for (const std::string& a : arguments) {
    if (a == "--") break;  // what follows is NAME=VALUE, whatever it looks like
    if (!a.starts_with("--") || !a.ends_with('=') || a.find('=') + 1 != a.size()) continue;
    const std::string flag = a.substr(0, a.size() - 1);
    const CLI::Option* const option = app.get_option_no_throw(flag);
    if (option != nullptr && option->get_type_size() > 0) return needs_value(flag);
  }
  return std::nullopt;
}

// Every value given to an option: none empty (an empty value is a usage error, never "none");
// none of a naming option beginning with '-', which is an option taken in place of a forgotten
// value (--svg --json would write a file named --json). A number may begin with '-' (--feed-taper
// -10), and the other options' values are words the option knows.
void check_option_values(const CLI::App& app) {
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_type_size() == 0 || option->get_lnames().empty()) continue;  // a flag, or NAME=VALUE
    const std::string flag = "--" + option->get_lnames().front();
    const bool names = std::ranges::find(kNamingOptions, flag) != kNamingOptions.end();
    const bool unit = flag == "--unit";
    for (const std::string& v : option->results()) {
      if (v.empty()) throw ArgumentError{needs_value(flag), false};
      if (!names || v.front() != '-') continue;
      if (unit) {
        throw ArgumentError{"\"--unit " + v + "\": a unit name does not begin with '-': --unit's value is missing", false};
      }
      std::string why = "\"";
      why += flag;
      why += ' ';
      why += v;
      why += "\": a file name that begins with '-' is taken for an option in the place of a missing value: write ./";
      why += v;
      why += " for a file of that name";
      throw ArgumentError{why, false};
    }
  }
}

// --jobs N and --digits N: a whole number in decimal (010 is ten, never eight; 0x10 is refused)
// from `least` to `most`.
int whole_option(std::string_view flag, const std::string& text, int least, int most, std::string_view what) {
  const std::optional<std::int64_t> n = decimal_integer(text);
  if (!n || *n < least || *n > most) {
    throw ArgumentError{std::string(flag) + " " + text + ": " + std::string(what) + " are a whole number from " +
                            std::to_string(least) + " to " + std::to_string(most) + ", in decimal digits",
                        false};
  }
  return static_cast<int>(*n);
}

// A frequency's units and their size in GHz, the unit of a bare frequency.
struct FrequencyUnit {
  std::string_view name;
  double per_GHz;  // how many of the unit make a GHz: exact, so that the division rounds once
};
constexpr std::array<FrequencyUnit, 4> kFrequencyUnits{{{"Hz", 1e9}, {"kHz", 1e6}, {"MHz", 1e3}, {"GHz", 1}}};

// parse_performance_value on the number of `text`, its error naming the whole of `text`.
double checked_number(PerformanceOption option, std::string_view text, std::string_view digits) {
  OptionValue v = parse_performance_value(option, digits);
  if (v.ok()) return v.value;
  const std::string flag(performance_option_info(option).flag);
  throw ArgumentError{flag + " " + std::string(text) + v.error.substr(flag.size() + 1 + digits.size()), false};
}

// --frequency: GHz when bare, else in the unit it carries ("12GHz", "12e9Hz", "900MHz"). A bare
// value above kMostBareFrequency_GHz is taken for hertz written without a unit and refused.
void read_frequency(PerformanceOptions& options, const std::string& text) {
  for (const FrequencyUnit& u : kFrequencyUnits) {
    if (text.size() <= u.name.size() || !text.ends_with(u.name)) continue;
    const std::string_view digits = std::string_view(text).substr(0, text.size() - u.name.size());
    if (!parse_decimal(digits)) continue;
    options.frequency_GHz = checked_number(PerformanceOption::kFrequency, text, digits) / u.per_GHz;
    return;
  }
  const double GHz = checked_number(PerformanceOption::kFrequency, text, text);
  if (GHz > kMostBareFrequency_GHz) {
    throw ArgumentError{"--frequency " + text + ": " + shortest(GHz) + " GHz lies above " +
                            shortest(kMostBareFrequency_GHz) + " GHz, the most a bare frequency may be: for " + text +
                            " Hz write --frequency " + text + "Hz (the units are Hz, kHz, MHz and GHz)",
                        false};
  }
  options.frequency_GHz = GHz;
}

// --wavelength and --horn: a length in the run's unit, or in a unit of its own converted into it.
void read_length_option(PerformanceOptions& options, PerformanceOption option, const std::string& text,
                        std::string_view run_unit) {
  const std::optional<TypedLength> typed = split_length_unit(text);
  const PerformanceOptionInfo& info = performance_option_info(option);
  if (!typed) {
    if (const std::string why = set_performance_option(options, option, text); !why.empty()) {
      throw ArgumentError{why, false};
    }
    return;
  }
  const std::string shown = std::string(info.flag) + " " + text;
  const std::optional<double> to_metres = metres_per_unit(run_unit);
  if (!to_metres) throw ArgumentError{typed_unit_error(shown, typed->unit->name, run_unit), false};
  const double v = convert_length(checked_number(option, text, typed->number), *typed->unit, *to_metres);
  if (!std::isfinite(v)) throw ArgumentError{shown + ": beyond the largest number in " + std::string(run_unit), false};
  options.*info.field = v;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine result;
  Request& r = result.request;

  CLI::App app{"Designs an open (offset-fed) dual-reflector antenna, a paraboloidal main reflector fed\n"
               "through a hyperboloidal (Cassegrain) or ellipsoidal (Gregorian) subreflector, classical or\n"
               "compensated, from four of its six primary parameters; solves the rest and writes all 13\n"
               "quantities of the design.",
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
  std::string blockage;
  app.add_option("--blockage-tolerance", blockage,
                 "with --check and --horn: the share of the aperture, in percent, the horn's shadow may cover "
                 "before the feed_point check fails (default 1)")
      ->type_name("PERCENT");
  app.add_option("--unit", r.unit,
                 "the label of every length, e.g. m: a value is taken in it, and one given with a unit of its own "
                 "(20cm) is converted into it")
      ->type_name("NAME");
  std::string jobs;
  app.add_option("--jobs", jobs, "threads for a sweep, 1 to 4096 (default: one per CPU the process may run on)")
      ->type_name("N");
  std::string digits;
  app.add_option("--digits", digits,
                 "the table's significant digits, 1 to 17 (default 7); --json and --csv write every number "
                 "in full")
      ->type_name("N");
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
  app.add_option("--row", row,
                 "with --sweep: the row of the output (the CSV's and JSON's row) whose design --stl, --obj and "
                 "--rims mesh")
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
  std::string family = "cassegrain";
  bool compensated = false;
  app.add_option("--family", family,
                 "cassegrain (the default): a hyperboloidal subreflector between F1 and the main reflector; "
                 "gregorian: an ellipsoidal one beyond F1, the rays crossing there")
      ->type_name("cassegrain|gregorian");
  app.add_flag("--compensated", compensated,
               "tilt the subreflector and feed axes to the Mizuguchi condition: no geometrical-optics "
               "cross-polarisation, F2 clear of the beam");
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

  if (const std::optional<std::string> why = empty_with_equals(app, arguments)) {
    result.action = CommandLine::Action::kUsageError;
    result.text = *why + "\n";
    return result;
  }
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
    check_option_values(app);
    if (std::ranges::any_of(r.unit, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; })) {
      throw ArgumentError{"--unit: a unit name holds no control character (a line break, a tab...): it is written "
                          "into every output file",
                          false};
    }
    if (app.count("--jobs") > 0) r.jobs = whole_option("--jobs", jobs, 1, kMostJobs, "the threads");
    if (app.count("--digits") > 0) {
      if (json || csv) {
        throw ArgumentError{"--digits " + digits + ": --digits rounds the table, and --json and --csv write every "
                            "number in full",
                            false};
      }
      r.digits = whole_option("--digits", digits, 1, kMostDigits, "the table's digits");
    }
    if (sweeps.size() > 2) throw ArgumentError{"at most two --sweep: one for a sweep, two for a grid", false};
    if (!r.points.empty() && !sweeps.empty()) {
      throw ArgumentError{"--points writes the sections of one design: it takes no --sweep", false};
    }
    if (solver == "dialogue") {
      r.solver = engine::Solver::kDialogue;
    } else if (solver != "complete") {
      throw ArgumentError{"--solver " + solver + ": the solvers are complete (the default) and dialogue", false};
    }
    if (family != "cassegrain" && family != "gregorian") {
      throw ArgumentError{"--family " + family + ": the families are cassegrain (the default) and gregorian", false};
    }
    if (family == "gregorian") {
      r.family = compensated ? Family::kCompensatedGregorian : Family::kClassicalGregorian;
    } else if (compensated) {
      r.family = Family::kCompensatedCassegrain;
    }
    if (r.solver == engine::Solver::kDialogue && r.family != Family::kClassicalCassegrain) {
      throw ArgumentError{"--solver dialogue solves the classical Cassegrain alone, the dialogue's family: the " +
                              std::string(family_name(r.family)) + " is solved by the complete solver (the default)",
                          false};
    }
    bool& margin_given = r.margin_given;
    for (const std::string& v : values) {
      const auto parts = split_name(v);
      if (parts && is_margin(parts->first)) {
        if (margin_given) throw ArgumentError{"CLR is given twice", false};
        if (r.solver == engine::Solver::kDialogue) {
          throw ArgumentError{"\"" + v + "\": --solver dialogue takes no clearance margin (its designs have CLR 0)",
                              false};
        }
        r.margin = length_number(parts->second, v, true, r.unit).exact;
        margin_given = true;
        continue;
      }
      r.fixed.push_back(given_value(v, r.solver == engine::Solver::kComplete, r.unit));
    }
    for (const std::string& s : sweeps) r.sweeps.push_back(sweep(s, r.unit));
    pick_option(r);
    if (r.family == Family::kCompensatedGregorian && !margin_given) {
      throw ArgumentError{"the compensated Gregorian has nothing in the beam to fix its scale (its subreflector and F2 "
                          "both lie beyond the paraboloid axis): give its margin CLR=H, the subreflector's clearance "
                          "below the beam, above the main reflector's lower edge's height 2·F·tan((To − THS)/2)",
                          false};
    }
    for (std::size_t k = 0; k < kPerformanceOptions.size(); ++k) {
      const PerformanceOptionInfo& info = kPerformanceOptions[k];
      if (app.count(std::string(info.flag)) == 0) continue;
      if (info.option == PerformanceOption::kFrequency) {
        read_frequency(r.performance, performance[k]);
      } else if (info.option == PerformanceOption::kWavelength || info.option == PerformanceOption::kHorn) {
        read_length_option(r.performance, info.option, performance[k], r.unit);
      } else if (const std::string why = set_performance_option(r.performance, info.option, performance[k]);
                 !why.empty()) {
        throw ArgumentError{why, false};
      }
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
    if (app.count("--blockage-tolerance") > 0) {
      const std::string shown = "--blockage-tolerance " + blockage;
      if (!r.check || !r.performance.horn_diameter) {
        throw ArgumentError{"\"" + shown + "\": the blockage tolerance is the feed_point check's with a horn: give "
                            "--check and --horn",
                            false};
      }
      const std::optional<Decimal> decimal = parse_decimal(blockage);
      const double percent = decimal ? decimal_double(*decimal) : 0;
      if (!decimal || !(percent >= 0 && percent <= 100)) {
        throw ArgumentError{"\"" + shown + "\": the blockage tolerance is a percentage of the aperture, 0 to 100",
                            false};
      }
      r.blockage_tolerance = percent / 100;
    }
    mesh_and_view(app, r, tolerance, row, view);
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
