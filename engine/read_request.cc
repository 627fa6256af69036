/*
 * Turns the text of the command's options into a checked Request, or throws a UsageError naming
 * the first thing wrong. read_request hands the text to read, which fills one Request from top to
 * bottom; the checks on the way throw ArgumentError, and read_request alone turns that into the
 * UsageError callers see. The order of the steps matters beyond the messages: the unit, solver and
 * family are settled first because the reading of lengths and parameters depends on them.
 * pick_option then needs all values and sweeps collected, and the pattern, blockage and row checks
 * look at antenna inputs and wishes stored before them.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include "complete/families.h"
#include "complete/solve_any.h"
#include "engine/engine.h"
#include "engine/parameters.h"
#include "engine/request_sweep.h"
#include "engine/request_values.h"
#include "engine/sweep_series.h"
#include "lexical/decimal.h"
#include "lexical/number_text.h"

namespace ombrelta::engine {

namespace {

// Joins the symbols for a message, with "and" before the last: one gives "Dm", two "Dm and F",
// three "Dm, F and To". An empty list gives an empty string, so pick_option words that case
// itself.
std::string symbols(const std::vector<Param>& given) {
  std::string s;
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (i > 0) s += i + 1 == given.size() ? " and " : ", ";
    s += param_info(given[i]).symbol;
  }
  return s;
}

// The four parameters and their option, from what was given and swept. A swept parameter takes
// the place of a value given for it, which is dropped; a swept margin CLR is none of the four.
void pick_option(Request& r) {
  std::vector<Param> given;
  // Collects the values first and then the sweeps, which is also the order in which the messages
  // list the symbols.
  const auto add = [&](Param p, std::string_view how) {
    if (std::find(given.begin(), given.end(), p) != given.end()) {
      throw ArgumentError{std::string(param_info(p).symbol) + " is " + std::string(how)};
    }
    given.push_back(p);
  };
  // For a margin axis `param` means nothing, so parameters are compared only when neither axis is
  // the margin. A sweep of CLR beside a sweep of a parameter passes.
  if (r.sweeps.size() == 2 && r.sweeps[0].margin == r.sweeps[1].margin &&
      (r.sweeps[0].margin || r.sweeps[0].param == r.sweeps[1].param)) {
    throw ArgumentError{std::string(axis_symbol(r.sweeps[0])) + " is swept twice", !r.sweeps[0].margin};
  }
  // Leaves margin axes out, since their `param` could match a parameter by accident and drop its
  // value.
  const auto swept = [&r](Param p) {
    return std::any_of(r.sweeps.begin(), r.sweeps.end(), [p](const SweepAxis& a) { return !a.margin && a.param == p; });
  };
  // Skipping swept parameters keeps a value and a sweep of the same parameter from counting as
  // given twice: with F both given and swept, F enters `given` once, from the sweep.
  for (const GivenValue& f : r.fixed) {
    if (!swept(f.param)) add(f.param, "given twice");
  }
  std::erase_if(r.fixed, [&](const GivenValue& f) { return swept(f.param); });
  for (const SweepAxis& a : r.sweeps) {
    if (!a.margin) add(a.param, "given twice");
  }
  // Values and swept parameters count together, so three values and one sweep make four. CLR never
  // counts, whether given or swept.
  if (given.size() != 4) {
    throw ArgumentError{(given.empty() ? std::string("no parameter is given")
                                       : symbols(given) + (given.size() == 1 ? " is given" : " are given")) +
                        ": a design takes exactly four"};
  }
  // Option 0 means that no option prescribes these four. That stops the dialogue solver, while the
  // complete solver goes on and asks why_not_fixed, where an empty answer means that the four do
  // fix a design.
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
  // `params` must not depend on the order of typing: it follows the option's own order, or else
  // the order of the Param enumeration. The copy fits the array because `given` was checked to
  // hold exactly four.
  if (r.option != 0) {
    r.params = option_spec(r.option).prescribed;
  } else {
    std::sort(given.begin(), given.end());
    std::copy(given.begin(), given.end(), r.params.begin());
  }
  // Counted in 64 bits: two sweeps of up to kMaxRows rows each multiply to at most 10^18.
  if (r.sweeps.size() == 2) {
    const std::int64_t rows = std::int64_t{r.sweeps[0].rows} * r.sweeps[1].rows;
    // A grid of exactly kMaxRows rows still passes.
    if (rows > kMaxRows) {
      throw ArgumentError{"the grid gives " + std::to_string(rows) + " rows (" + std::to_string(r.sweeps[0].rows) +
                              " by " + std::to_string(r.sweeps[1].rows) + "), more than the " +
                              std::to_string(kMaxRows) + " a run may have",
                          false};
    }
  }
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
  // Cuts the flag, one space and the digits off the front of the error and puts the full text
  // there instead. For "--frequency" and the digits "12" that is 11 + 1 + 2 = 14 characters, so
  // "12GHz" is named whole. This relies on parse_performance_value starting its errors in just
  // that form.
  throw ArgumentError{flag + " " + std::string(text) + v.error.substr(flag.size() + 1 + digits.size()), false};
}

// --frequency: GHz when bare, else in the unit it carries ("12GHz", "12e9Hz", "900MHz"). A bare
// value above kMostBareFrequency_GHz is taken for hertz written without a unit and refused.
void read_frequency(PerformanceOptions& options, const std::string& text) {
  // "12GHz" also ends in "Hz", but that leaves "12G", which is no decimal, so the loop goes on
  // until GHz leaves "12". "900MHz" gives 900 / 1000 = 0.9 GHz. The limit on bare frequencies does
  // not apply here: "4000GHz" gets past it, where "4000" is refused.
  for (const FrequencyUnit& u : kFrequencyUnits) {
    if (text.size() <= u.name.size() || !text.ends_with(u.name)) continue;
    const std::string_view digits = std::string_view(text).substr(0, text.size() - u.name.size());
    if (!parse_decimal(digits)) continue;
    options.frequency_GHz = checked_number(PerformanceOption::kFrequency, text, digits) / u.per_GHz;
    return;
  }
  // Also reached by a text whose unit is not in the table, which then goes to the parser whole.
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
  // Without a unit of its own the number is already in the run's unit and is stored unconverted,
  // so the run's unit may then be any label.
  if (!typed) {
    if (const std::string why = set_performance_option(options, option, text); !why.empty()) {
      throw ArgumentError{why, false};
    }
    return;
  }
  const std::string shown = std::string(info.flag) + " " + text;
  // Conversion needs the run's unit to have a known size in metres; without one, a length typed in
  // a unit of its own is refused.
  const std::optional<double> to_metres = metres_per_unit(run_unit);
  if (!to_metres) throw ArgumentError{typed_unit_error(shown, typed->unit->name, run_unit), false};
  const double v = convert_length(checked_number(option, text, typed->number), *typed->unit, *to_metres);
  // A finite number can overflow in the conversion: 1e308 m in a run in mm would be 1e311, beyond
  // the largest double.
  if (!std::isfinite(v)) throw ArgumentError{shown + ": beyond the largest number in " + std::string(run_unit), false};
  options.*info.field = v;
}

// The text of a performance option in `t`: empty when not given.
const std::string& performance_text(const RequestText& t, PerformanceOption option) {
  switch (option) {
    case PerformanceOption::kFrequency:
      return t.frequency;
    case PerformanceOption::kWavelength:
      return t.wavelength;
    case PerformanceOption::kHorn:
      return t.horn;
    case PerformanceOption::kFeedTaper:
      return t.feed_taper;
    case PerformanceOption::kFeedQ:
      break;
  }
  return t.feed_q;
}

// The values read in the order a usage error names the first thing wrong: the unit, the sweeps'
// count, the solver and family, the parameters and the margin, the antenna inputs, the pattern,
// the blockage tolerance, the meshes' tolerance and row.
Request read(const RequestText& t) {
  Request r;
  r.unit = t.unit;
  r.check = t.check;
  r.mesh_wanted = t.mesh;
  // The cast keeps bytes from 0x80 up from comparing as negative where char is signed, so a unit
  // in UTF-8 such as "µm" is accepted.
  if (std::ranges::any_of(r.unit, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; })) {
    throw ArgumentError{"--unit: a unit name holds no control character (a line break, a tab...): it is written "
                        "into every output file",
                        false};
  }
  if (t.sweeps.size() > 2) throw ArgumentError{"at most two --sweep: one for a sweep, two for a grid", false};
  if (t.solver == "dialogue") {
    r.solver = Solver::kDialogue;
  } else if (t.solver != "complete") {
    throw ArgumentError{"--solver " + t.solver + ": the solvers are complete (the default) and dialogue", false};
  }
  if (t.family != "cassegrain" && t.family != "gregorian") {
    throw ArgumentError{"--family " + t.family + ": the families are cassegrain (the default) and gregorian", false};
  }
  // Without --compensated, cassegrain keeps the Request's default, the classical family.
  if (t.family == "gregorian") {
    r.family = t.compensated ? Family::kCompensatedGregorian : Family::kClassicalGregorian;
  } else if (t.compensated) {
    r.family = Family::kCompensatedCassegrain;
  }
  if (r.solver == Solver::kDialogue && r.family != Family::kClassicalCassegrain) {
    throw ArgumentError{"--solver dialogue solves the classical Cassegrain alone, the dialogue's family: the " +
                            std::string(family_name(r.family)) + " is solved by the complete solver (the default)",
                        false};
  }
  // CLR is taken out here, before given_value, so it never reaches `fixed` or the count of four.
  for (const std::string& v : t.values) {
    const auto parts = split_name(v);
    if (parts && is_margin(parts->first)) {
      if (r.margin_given) throw ArgumentError{"CLR is given twice", false};
      if (r.solver == Solver::kDialogue) {
        throw ArgumentError{"\"" + v + "\": --solver dialogue takes no clearance margin (its designs have CLR 0)",
                            false};
      }
      r.margin = length_number(parts->second, v, true, r.unit).exact;
      r.margin_given = true;
      continue;
    }
    r.fixed.push_back(given_value(v, r.solver == Solver::kComplete, r.unit));
  }
  for (const std::string& s : t.sweeps) {
    r.sweeps.push_back(sweep(s, r.unit));
    if (!r.sweeps.back().margin) continue;
    if (r.solver == Solver::kDialogue) {
      throw ArgumentError{"\"--sweep " + s + "\": --solver dialogue takes no clearance margin (its designs have CLR 0)",
                          false};
    }
    // A swept margin takes the place of CLR=H, as a swept parameter takes that of its value.
    r.margin = 0;
    // Counts as given so that a compensated Gregorian with a swept CLR passes the test below.
    r.margin_given = true;
  }
  pick_option(r);
  if (r.family == Family::kCompensatedGregorian && !r.margin_given) {
    throw ArgumentError{"the compensated Gregorian has nothing in the beam to fix its scale (its subreflector and F2 "
                        "both lie beyond the paraboloid axis): give its margin CLR=H, the subreflector's clearance "
                        "below the beam, above the main reflector's lower edge's height 2·F·tan((To − THS)/2)",
                        false};
  }
  for (const PerformanceOptionInfo& info : kPerformanceOptions) {
    // An empty text stands for an option not given and leaves its field as it was.
    const std::string& text = performance_text(t, info.option);
    if (text.empty()) continue;
    if (info.option == PerformanceOption::kFrequency) {
      read_frequency(r.performance, text);
    } else if (info.option == PerformanceOption::kWavelength || info.option == PerformanceOption::kHorn) {
      read_length_option(r.performance, info.option, text, r.unit);
    } else if (const std::string why = set_performance_option(r.performance, info.option, text); !why.empty()) {
      throw ArgumentError{why, false};
    }
  }
  // Runs once all the inputs are stored, since it judges them together and not one by one.
  if (const std::string why = validate_performance_options(r.performance, r.unit); !why.empty()) {
    throw ArgumentError{why, false};
  }
  // The outer loop runs over the table, so errors come in the table's order and not in the order
  // typed. A flag typed twice reaches set_pattern_option twice, in the order typed.
  for (const PatternOptionInfo& info : kPatternOptions) {
    for (const auto& [flag, text] : t.pattern) {
      if (flag != info.flag) continue;
      if (const std::string why = set_pattern_option(r.pattern, flag, text); !why.empty()) {
        throw ArgumentError{why, false};
      }
    }
  }
  // A separate pass for unknown flags, so a bad value of a known flag is reported before them.
  for (const auto& option : t.pattern) {
    const std::string& flag = option.first;
    if (std::ranges::none_of(kPatternOptions, [&flag](const PatternOptionInfo& info) { return info.flag == flag; })) {
      throw ArgumentError{flag + ": not an option of the pattern", false};
    }
  }
  r.pattern.json_cuts = t.pattern_cuts;
  if (r.pattern.json_cuts && !t.json) throw ArgumentError{"--pattern-cuts puts the cuts in the JSON: give --json", false};
  r.pattern.directivity = !t.no_directivity;
  // Asking for the cuts or giving --no-directivity is by itself a request for the pattern. The
  // tests of --row and of a sweep without a row read this flag, so it must be final before them.
  r.pattern.asked = r.pattern.asked || r.pattern.json_cuts || t.no_directivity;
  if (const std::string why = validate_pattern_options(r.pattern, r.performance); !why.empty()) {
    throw ArgumentError{why, false};
  }
  if (!t.blockage_tolerance.empty()) {
    const std::string shown = "--blockage-tolerance " + t.blockage_tolerance;
    // Reads the horn's diameter, so the antenna inputs must be stored by now.
    if (!r.check || !r.performance.horn_diameter) {
      throw ArgumentError{"\"" + shown + "\": the blockage tolerance is the feed_point check's with a horn: give "
                          "--check and --horn",
                          false};
    }
    const std::optional<Decimal> decimal = parse_decimal(t.blockage_tolerance);
    const double percent = decimal ? decimal_double(*decimal) : 0;
    // Written as a negated range so that a NaN would be refused too. Both ends are allowed.
    if (!decimal || !(percent >= 0 && percent <= 100)) {
      throw ArgumentError{"\"" + shown + "\": the blockage tolerance is a percentage of the aperture, 0 to 100", false};
    }
    // Typed as a percentage and kept as a fraction: 2.5 becomes 0.025.
    r.blockage_tolerance = percent / 100;
  }
  // --mesh-tolerance and --row shape the meshes (and --row the pattern's design) alone: without
  // them they would be silently idle, and are refused.
  if (!t.mesh_tolerance.empty()) {
    const std::string shown = "--mesh-tolerance " + t.mesh_tolerance;
    if (!r.mesh_wanted) {
      throw ArgumentError{"\"" + shown + "\": --mesh-tolerance sets how fine the --stl, --obj and --rims meshes are: "
                          "give one of them",
                          false};
    }
    const double tolerance = length_number(t.mesh_tolerance, shown, true, r.unit).exact;
    if (!(tolerance > 0)) throw ArgumentError{"\"" + shown + "\": a mesh tolerance is a length above 0", false};
    r.mesh_tolerance = tolerance;
  }
  if (!t.row.empty()) {
    const std::string shown = "--row " + t.row;
    if (!r.mesh_wanted && !r.pattern.asked) {
      throw ArgumentError{
          "\"" + shown + "\": --row chooses the design --stl, --obj and --rims mesh, or the pattern's: give one of them",
          false};
    }
    if (r.sweeps.empty()) throw ArgumentError{"\"" + shown + "\": --row chooses a row of a --sweep, and there is none", false};
    const std::optional<std::int64_t> n = decimal_integer(t.row);
    // 0 has to be refused because a `mesh_row` of 0 means that no row was chosen, which the two
    // tests at the end rely on.
    if (!n || *n < 1) {
      throw ArgumentError{"\"" + shown + "\": the output's rows are numbered from 1, in decimal digits", false};
    }
    r.mesh_row = *n;
  }
  // Meshes and the pattern are each made of one design, so a sweep needs a chosen row. When both
  // are asked for without one, the meshes' message comes first.
  if (r.mesh_wanted && !r.sweeps.empty() && r.mesh_row == 0) {
    throw ArgumentError{std::string(kMeshOfOneDesign), false};
  }
  if (r.pattern.asked && !r.sweeps.empty() && r.mesh_row == 0) {
    throw ArgumentError{"the radiation pattern is of one design: with --sweep, choose its row with --row N", false};
  }
  return r;
}

}  // namespace

Request read_request(const RequestText& text) {
  try {
    return read(text);
  } catch (const ArgumentError& e) {
    // `sets` goes along with the message: it is true where a list of the valid parameter sets
    // helps, as for a parameter swept twice, and false for faults that have nothing to do with the
    // choice of parameters.
    throw UsageError(e.what, e.sets);
  }
}

// The heading ends in a line break, so the sets start on a line of their own.
std::string valid_sets_text() { return std::string(kSetsHeading) + valid_sets(); }

}  // namespace ombrelta::engine
