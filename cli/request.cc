/*
 * Turns the arguments into a CommandLine: an action with the request it needs, or a text to show.
 * parse_command_line binds each option to a local or a request field, refuses "--name=" before
 * CLI11 can misread it, and lets CLI11 fill the bindings. The given values are then checked for
 * emptiness and forgotten values, and control splits: --serve, --port or --address lead to
 * serve_options, anything else is copied as text into a RequestText for read_request, with
 * view_and_files last. The helpers report by throwing ArgumentError, which parse_command_line
 * turns into the usage-error action.
 */
#include "cli/request.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <optional>

#include "cli/request_help.h"
#include "engine/engine.h"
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

// Also handed to CLI11 as argv[0] through data(), so it must stay a view of a whole string
// literal: data() is then terminated by a null character.
constexpr std::string_view kProgram = "ombrelta-design";
constexpr std::string_view kVersion = "ombrelta-design 1.0";

// Replaces CLI11's generated usage line with the two written in request.h; the rest of the help
// keeps CLI11's layout. The seven spaces before the second line are the width of "Usage: ", so
// both commands start in the same column.
class Formatter : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App* /*app*/, std::string /*name*/) const override {
    return "\nUsage: " + std::string(kUsage) + "\n       " + std::string(kServeUsage) + "\n";
  }
};

// --view 3d or section, and the files' names each their own (mesh_usage_error): what the
// command line alone knows of, its files.
void view_and_files(Request& r, const std::string& view) {
  // Runs after read_request, because view_3d, sweeps and mesh_row lie in the engine's part of the
  // request, which read_request's result overwrites. An empty view means that the option was not
  // given and, like "section", changes nothing.
  if (view == "3d") {
    r.view_3d = true;
  } else if (!view.empty() && view != "section") {
    // The false is ArgumentError's sets: true would add the list of valid parameter sets below the
    // message, which is no help with a wrong view.
    throw ArgumentError{"--view " + view + ": the views are 3d and section (the default)", false};
  }
  if (r.view_3d && r.svg.empty()) throw ArgumentError{"--view 3d draws the --svg file: give --svg FILE", false};
  if (r.view_3d && !r.sweeps.empty()) {
    throw ArgumentError{"--view 3d draws one design: with --sweep, --svg plots the sweep", false};
  }
  // An empty answer means nothing is wrong. Rows count from 1, so mesh_row 0 stands for no --row.
  // The last argument gives the other output files with their flags, so that two outputs under one
  // name can be refused by flag.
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
  // --unit is tested first because it is in kNamingOptions too and would otherwise be told that it
  // needs a file name. An option outside that list, such as --horn, "needs a value".
  return flag + " needs " + (flag == "--unit" ? "a unit name" : names ? "a file name" : "a value");
}

// "--unit=" gives --unit an empty value; CLI11 would take the next argument for it instead
// (--unit= --csv took "--csv" for the unit). Nothing, or the usage error.
std::optional<std::string> empty_with_equals(const CLI::App& app, const std::vector<std::string>& arguments) {
  for (const std::string& a : arguments) {
    if (a == "--") break;  // what follows is NAME=VALUE, whatever it looks like
    // Takes only an argument whose first '=' is also its last character. "--unit=" has it at index
    // 6 and a size of 7, so it matches; "--sweep=F=" has its first '=' at 7 and a size of 10, so
    // it is left to the later checks.
    if (!a.starts_with("--") || !a.ends_with('=') || a.find('=') + 1 != a.size()) continue;
    const std::string flag = a.substr(0, a.size() - 1);
    const CLI::Option* const option = app.get_option_no_throw(flag);
    // An unknown name gives null, and a flag has type size 0; both are left for CLI11 to judge,
    // since neither would swallow the next argument as a value.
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
    // CLI11 keeps long names without their dashes, while kNamingOptions has them, so they are put
    // back before the lookup.
    const std::string flag = "--" + option->get_lnames().front();
    const bool names = std::ranges::find(kNamingOptions, flag) != kNamingOptions.end();
    const bool unit = flag == "--unit";
    // An option that was not given has no results and passes. One given as "" has a single empty
    // result, which is how the two are told apart here.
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
  // The range is tested on the 64-bit value, before the cast to int: 4294967297 would otherwise
  // wrap to 1 and pass for one thread. Text that is not a decimal integer gives no value and gets
  // the same message, so --digits 18 and --digits x both read "the table's digits are a whole
  // number from 1 to 17".
  const std::optional<std::int64_t> n = decimal_integer(text);
  if (!n || *n < least || *n > most) {
    throw ArgumentError{std::string(flag) + " " + text + ": " + std::string(what) + " are a whole number from " +
                            std::to_string(least) + " to " + std::to_string(most) + ", in decimal digits",
                        false};
  }
  return static_cast<int>(*n);
}

// --serve, --port and --address: the page is served alone, and asks for its designs itself.
void serve_options(const CLI::App& app, bool serve, const std::string& port, const std::string& address,
                   CommandLine& result) {
  // Reached without --serve when --port or --address was given alone; the message names --port if
  // it is there, otherwise --address must be the one.
  if (!serve) {
    throw ArgumentError{std::string(port.empty() ? "--address" : "--port") + " is where --serve serves the page: give "
                        "--serve",
                        false};
  }
  // Goes by what was given, not by value, so an option repeating its default is refused too. The
  // positional has no long name and is reported as NAME=VALUE: "--serve Dm=1" stops here. A new
  // option that the server should accept must be added to the list below.
  for (const CLI::Option* option : app.get_options()) {
    if (option->count() == 0) continue;
    const std::string flag = option->get_lnames().empty() ? "NAME=VALUE" : "--" + option->get_lnames().front();
    if (flag == "--serve" || flag == "--port" || flag == "--address" || flag == "--jobs") continue;
    throw ArgumentError{"--serve takes no " + flag + ": the page asks for its designs itself", false};
  }
  // Empty can only mean not given, since check_option_values has already refused --port "". The
  // default port in ServeRequest then stands. Port 0 is let through: it asks for any free port.
  if (!port.empty()) {
    const std::optional<std::int64_t> n = decimal_integer(port);
    if (!n || *n < 0 || *n > 65535) {
      throw ArgumentError{"--port " + port + ": a port is a whole number from 0 to 65535, in decimal digits", false};
    }
    result.serve.port = static_cast<int>(*n);
  }
  if (!address.empty()) result.serve.address = address;
  result.action = CommandLine::Action::kServe;
}

}  // namespace

// Returns every usage error in the result, as kUsageError with a text ending in a newline. The
// order matters: declare the options, look for empty "--name=", parse, check the values, then
// build the request. CLI11 writes through references to the locals below, so they must live until
// the parse is over.
CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine result;
  Request& r = result.request;

  CLI::App app{"Designs an open (offset-fed) dual-reflector antenna, a paraboloidal main reflector fed\n"
               "through a hyperboloidal (Cassegrain) or ellipsoidal (Gregorian) subreflector, classical or\n"
               "compensated, from four of its six primary parameters; solves the rest and writes all 13\n"
               "quantities of the design.",
               std::string(kProgram)};
  app.formatter(std::make_shared<Formatter>());
  // Must follow formatter(): the width belongs to the formatter object, and setting it earlier
  // would change the one just replaced.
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
  // CLI11 refuses the two together, whichever comes first, so the choice of format at the end
  // never meets both.
  json_flag->excludes(csv_flag);
  app.add_flag("--check", r.check,
               "trace rays through each design and report whether it is physically sound; "
               "exit status 1 when a design fails");
  // Numbers are bound as strings here and below, so that CLI11 converts none of them:
  // whole_option, serve_options and read_request apply the program's own rules. Whether one was
  // given is mostly asked of app.count, not of the string.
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
  // One string per row of the engine's table, at the same index k; the loop after the parse reads
  // them back by that k. The array must not move in between, as CLI11 holds references into it.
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
  bool pattern_cuts = false;
  app.add_flag(std::string(kPatternCutsFlag), pattern_cuts, std::string(kPatternCutsHelp));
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
  // An option bound to a vector would take all the plain arguments after it.
  // allow_extra_args(false) limits each --sweep to one, so in "--sweep To=40:50:5 F=1" the F=1
  // still goes to the positional values, and a second sweep needs its own --sweep.
  app.add_option("--sweep", sweeps,
                 "vary a prescribed parameter or the margin CLR; twice for a grid, the first outermost")
      ->type_name("NAME=START:STOP:STEP")
      ->allow_extra_args(false);
  // A name without dashes makes this a positional: it collects the arguments that belong to no
  // option.
  app.add_option("NAME=VALUE", values, "a prescribed parameter and its value")->type_name("");
  bool serve = false;
  std::string port;
  std::string address;
  app.add_flag("--serve", serve,
               "serve the page that redesigns as you type, on http://127.0.0.1:8080/ (this machine alone), until "
               "interrupted");
  app.add_option("--port", port, "with --serve: the port, 0 to 65535 (default 8080; 0: any free one)")
      ->type_name("N");
  app.add_option("--address", address,
                 "with --serve: the address to listen on (default 127.0.0.1, this machine alone; another address "
                 "opens the page to the network)")
      ->type_name("ADDRESS");
  app.set_version_flag("--version", std::string(kVersion));
  // Built on each call, whether or not help is asked for, because CLI11 may need it as soon as it
  // parses.
  app.footer(help_footer());

  // Needs the options declared, to tell a flag from an option with a value, and must come before
  // the parse, which would already have taken the next argument.
  if (const std::optional<std::string> why = empty_with_equals(app, arguments)) {
    result.action = CommandLine::Action::kUsageError;
    result.text = *why + "\n";
    return result;
  }
  std::vector<const char*> argv{kProgram.data()};
  // The lambda takes its string by reference: a copy would die at once and leave c_str() dangling.
  // The pointers are good as long as the caller's arguments are.
  std::transform(arguments.begin(), arguments.end(), std::back_inserter(argv),
                 [](const std::string& a) { return a.c_str(); });
  // CLI11 signals help and version by exceptions that derive from ParseError, so their handlers
  // must stand before the general one, or --help would end as a usage error.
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
    // First, because the tests below take an empty port or address for one not given. Were it
    // later, --port "" would pass unnoticed.
    check_option_values(app);
    // Read before the split, since both the server and a sweep use the threads. Without --jobs the
    // request's default stays.
    if (app.count("--jobs") > 0) r.jobs = whole_option("--jobs", jobs, 1, kMostJobs, "the threads");
    if (serve || !port.empty() || !address.empty()) {
      serve_options(app, serve, port, address, result);
      result.serve.jobs = r.jobs;
      return result;
    }
    if (app.count("--digits") > 0) {
      if (json || csv) {
        throw ArgumentError{"--digits " + digits + ": --digits rounds the table, and --json and --csv write every "
                            "number in full",
                            false};
      }
      r.digits = whole_option("--digits", digits, 1, kMostDigits, "the table's digits");
    }
    // Looks at the local sweeps: r.sweeps is not filled until read_request has run.
    if (!r.points.empty() && !sweeps.empty()) {
      throw ArgumentError{"--points writes the sections of one design: it takes no --sweep", false};
    }
    // The engine gets everything as text and does the reading. r.unit and r.check must be copied
    // now, as the assignment below replaces them in r. Optional values are copied only when given,
    // so an absent option leaves its field at the default.
    RequestText text;
    text.family = family;
    text.compensated = compensated;
    text.values = values;
    text.sweeps = sweeps;
    text.unit = r.unit;
    text.solver = solver;
    text.check = r.check;
    if (app.count("--blockage-tolerance") > 0) text.blockage_tolerance = blockage;
    for (std::size_t k = 0; k < kPerformanceOptions.size(); ++k) {
      if (app.count(std::string(kPerformanceOptions[k].flag)) == 0) continue;
      // The order of these pointers must match the numeric values of the option enum, which is
      // what indexes them, not the table's row k. For a sixth kind at() would throw
      // std::out_of_range, which the handlers below do not catch: extend the list along with the
      // enum.
      const std::array<std::string*, 5> field{&text.frequency, &text.wavelength, &text.horn, &text.feed_taper,
                                              &text.feed_q};
      *field.at(static_cast<std::size_t>(kPerformanceOptions[k].option)) = performance[k];
    }
    for (std::size_t k = 0; k < kPatternOptions.size(); ++k) {
      const std::string flag(kPatternOptions[k].flag);
      // Collected as flag and value pairs in the table's order, not in that of the command line.
      if (app.count(flag) > 0) text.pattern.emplace_back(flag, pattern[k]);
    }
    text.pattern_cuts = pattern_cuts;
    text.no_directivity = no_directivity;
    text.mesh = r.mesh.any();
    if (app.count("--mesh-tolerance") > 0) text.mesh_tolerance = tolerance;
    if (app.count("--row") > 0) text.row = row;
    text.json = json;
    const int jobs_given = r.jobs;
    // Assigns the engine's base part alone, so svg, points, mesh and digits, which belong to the
    // derived Request, survive. jobs is in the base and is not passed in the text, so it is saved
    // before and restored after.
    static_cast<engine::Request&>(r) = read_request(text);
    r.jobs = jobs_given;
    view_and_files(r, view);
  } catch (const UsageError& e) {
    result.action = CommandLine::Action::kUsageError;
    result.text = std::string(e.what()) + "\n";
    // Set by the thrower when the list of valid parameter sets helps; it goes below the message.
    if (e.sets) result.text += valid_sets_text();
    return result;
  } catch (const ArgumentError& e) {
    result.action = CommandLine::Action::kUsageError;
    result.text = e.what + "\n";
    if (e.sets) result.text += valid_sets_text();
    return result;
  }
  // Set after read_request, whose result would overwrite it. The action is still the default kRun
  // here.
  r.format = json ? Format::kJson : csv ? Format::kCsv : Format::kText;
  return result;
}

}  // namespace ombrelta::cli
