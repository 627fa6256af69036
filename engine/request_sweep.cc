/*
 * Reads the text after --sweep into a SweepAxis, or throws an ArgumentError that quotes it. The
 * name comes first, since it settles whether the three values are read as angles or as lengths
 * that may carry a unit. The values then give a series, whose fault, row count and last value
 * decide whether the sweep is accepted. Floats make that series, while start and step also travel
 * on as doubles.
 */
#include "engine/request_sweep.h"

#include <cstdint>
#include <string>

#include "engine/request_values.h"
#include "engine/sweep_series.h"
#include "lexical/number_text.h"

namespace ombrelta::engine {

SweepAxis sweep(std::string_view argument, std::string_view run_unit) {
  const auto parts = split_name(argument);
  const std::string shown = "--sweep " + std::string(argument);
  if (!parts) throw ArgumentError{"\"" + shown + "\" is not --sweep NAME=START:STOP:STEP", false};
  // The margin CLR is a length of the closure, not a prescribed parameter: any value CLR=H takes
  // (a negative margin reaches into the beam; the solver says whether a design has it).
  const bool margin = is_margin(parts->first);
  // For the margin, kDM only fills the Param slot of the axis: axis_symbol, like the messages
  // below, tests the margin flag before it asks for a symbol.
  const Param p = margin ? Param::kDM : named(parts->first, shown);
  const bool angle = !margin && param_info(p).angle;
  std::string_view rest = parts->second;
  float values[3] = {};
  double exact[3] = {};
  for (int k = 0; k < 3; ++k) {
    const auto colon = rest.find(':');
    // A colon must follow the first two values and not the third: 40:50 fails at k = 1, 40:50:5:1
    // at k = 2.
    if ((k < 2) != (colon != std::string_view::npos)) {
      throw ArgumentError{"\"" + shown + "\" is not --sweep NAME=START:STOP:STEP", false};
    }
    const std::string_view text = rest.substr(0, colon);
    const TypedNumber typed = angle ? number(text, shown) : length_number(text, shown, false, run_unit);
    values[k] = typed.value;
    exact[k] = typed.exact;
    rest = k < 2 ? rest.substr(colon + 1) : std::string_view{};
  }
  const auto [start, stop, step] = values;
  const auto refused = [&](const std::string& why) { return ArgumentError{"\"" + shown + "\": " + why, false}; };
  if (step == 0.0f) throw refused("the step is zero");
  const std::string symbol = margin ? "CLR" : std::string(param_info(p).symbol);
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
  // The values allowed to a parameter form one interval, so a series with both ends inside lies
  // inside throughout: for To=40:50:5, testing 40 and 50 covers 45. A series without rows has no
  // value to test, and a margin may have either sign.
  if (series.count > 0 && !margin) {
    // The series runs from its first value to its last: both must lie where a design may.
    if (const auto why = outside_domain(p, static_cast<double>(start))) throw refused(*why);
    if (const auto why = outside_domain(p, series.last)) throw refused(*why);
  }
  return SweepAxis{p, start, stop, step, static_cast<std::int32_t>(series.count), exact[0], exact[2], margin};
}

std::string_view axis_symbol(const SweepAxis& a) { return a.margin ? "CLR" : param_info(a.param).symbol; }

}  // namespace ombrelta::engine
