#include "cli/output.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

#include "cli/parameters.h"
#include "cli/pattern_output.h"
#include "cli/performance.h"
#include "cli/points.h"
#include "cli/quantities.h"
#include "cli/soundness.h"
#include "geometry/degrees.h"
#include "geometry/forward.h"
#include "geometry/rtflsp.h"
#include "lexical/number_text.h"

namespace ombrelta::cli {

void append_json_string(std::string& out, std::string_view s) {
  const bool plain = std::ranges::all_of(s, [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
  });
  if (plain) {
    out += '"';
    out += s;
    out += '"';
    return;
  }
  out += nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

std::string json_string(std::string_view s) {
  std::string out;
  append_json_string(out, s);
  return out;
}

// The shortest decimal that reads back to the same float or double.
template <typename Number>
void append_shortest(std::string& out, Number v) {
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  out.append(text, ec == std::errc{} ? end : text);
}

template <typename Number>
void append_number_or_null(std::string& out, Number v) {
  if (std::isfinite(v)) {
    append_shortest(out, v);
  } else {
    out += "null";
  }
}

void append_padded(std::string& out, std::string_view s, std::size_t width, bool right) {
  const std::size_t fill = s.size() < width ? width - s.size() : 0;
  if (right) out.append(fill, ' ');
  out += s;
  if (!right) out.append(fill, ' ');
}

std::string float_text(float v) {
  std::string s;
  append_float(s, v);
  return s;
}

bool all_finite(const DesignGeometry& g) {
  return std::ranges::all_of(kQuantities, [&g](const QuantityInfo& q) { return std::isfinite(g.*q.field); });
}

}  // namespace

// A CSV field (RFC 4180): quoted when it holds a comma, a quote or a line break.
std::string csv_field(std::string_view s) {
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(s);
  std::string q;
  q.reserve(s.size() + 8);
  q += '"';
  // Each stretch up to a quote and the quote itself, the quote doubled.
  for (std::size_t at = 0; at < s.size();) {
    const std::size_t quote = s.find('"', at);
    const std::size_t end = quote == std::string_view::npos ? s.size() : quote + 1;
    q.append(s, at, end - at);
    if (quote != std::string_view::npos) q += '"';
    at = end;
  }
  q += '"';
  return q;
}

std::string run_title(const Request& r) {
  std::string s = r.option != 0 ? "Option " + std::to_string(r.option) + ": " + given_symbols(r) + " prescribed"
                                 : given_symbols(r) + " prescribed";
  if (r.margin != 0) s += ", clearance margin " + shortest(r.margin);
  for (std::size_t k = 0; k < r.sweeps.size(); ++k) {
    const SweepAxis& a = r.sweeps[k];
    s += k == 0 ? ", " : " and ";
    s += std::string(param_info(a.param).symbol) + " from " + float_text(a.start) + " to " + float_text(a.stop) +
         " by " + float_text(a.step);
  }
  s += r.unit.empty() ? "; lengths in the unit of the values given" : "; lengths in " + r.unit;
  return s + ", angles in degrees";
}

namespace {

// "Ds 0.3, Te 12": the swept values of a design, as given (an angle in degrees).
std::string swept_values(const Request& r, const Design& d) {
  std::string s;
  for (const SweepAxis& a : r.sweeps) {
    const ParamInfo& p = param_info(a.param);
    if (!s.empty()) s += ", ";
    s += std::string(p.symbol) + " " +
         (d.complete() ? shortest(d.typed[static_cast<std::size_t>(a.param)])
                       : float_text(p.angle ? degrees(d.g.*p.field) : d.g.*p.field));
  }
  return s;
}

// "row 7 (To 36)" for a row of the dialogue's solver; "point 7 (To 36)" for the complete
// solver's, whose row numbers are known only when the rows are written.
std::string where(const Request& r, const Design& d) {
  return (d.complete() ? "point " + std::to_string(d.point) : "row " + std::to_string(d.row)) + " (" +
         swept_values(r, d) + "): ";
}

// The heading of a solution among several: "Solution 2 of 2".
std::string solution_heading(const Design& d) {
  return "Solution " + std::to_string(d.solution) + " of " + std::to_string(d.solutions);
}

std::string failed_names(const CheckReport& check) {
  std::string s;
  for (const CheckResult& c : check.results) {
    if (c.pass) continue;
    if (!s.empty()) s += ' ';
    s += c.name;
  }
  return s;
}

// ---- The readable table ------------------------------------------------------------------------

class TextWriter : public Writer {
 public:
  explicit TextWriter(const Request& r)
      : r_(r), sweep_(!r.sweeps.empty()), complete_(r.solver == Solver::kComplete),
        value_(std::min<std::size_t>(complete_ ? kExactValue : kValue, static_cast<std::size_t>(r.digits) + kBesideDigits)) {}

  void begin(std::string& out) const override {
    out += run_title(r_) + "\n\n";
    if (!sweep_) return;
    append_padded(out, "row", row_width(), true);
    for (const QuantityInfo& q : kQuantities) {
      out += ' ';
      append_padded(out, q.name, value_, true);
    }
    if (r_.check) out += "  check";
    if (complete_) out += "  point  solution";
    out += "  note\n";
  }

  void row_head(std::int64_t row, std::string& out) const override {
    if (sweep_) append_padded(out, std::to_string(row), row_width(), true);
  }

  void row(const Design& d, const CheckReport* check, std::string& out, std::string& err) const override {
    const std::vector<std::string> warnings = design_warnings(d, r_.unit);
    if (!warnings.empty()) {
      err += kMessagePrefix;
      if (sweep_) err += where(r_, d);
      err += (d.solutions == 0 ? "" : "warning: ") + joined(warnings, "; ") + "\n";
    }
    if (sweep_) {
      for (std::size_t i = 0; i < kQuantities.size(); ++i) {
        out += ' ';
        std::string text = quantity_text(r_, d, i, r_.digits);
        if (text.empty()) text = d.complete() ? "-" : float_text(shown(kQuantities[i], d.g));
        append_padded(out, text, value_, true);
      }
      if (check != nullptr) out += check->pass() ? "  PASS " : "  FAIL ";
      if (r_.check && check == nullptr) out += "  -    ";
      if (complete_) {
        out += "  ";
        append_padded(out, std::to_string(d.point), 5, true);
        out += "  ";
        append_padded(out, d.solutions == 0 ? "-" : std::to_string(d.solution) + "/" + std::to_string(d.solutions), 8,
                      true);
      }
      std::string note;
      if (d.warnings.any()) note = "warning";
      const Status status = design_status(d);
      if (status == Status::kNotFinite || status == Status::kUnsound || status == Status::kNoDesign) {
        if (!note.empty()) note += ", ";
        note += status_text(status);
      }
      out += note.empty() ? "\n" : "  " + note + "\n";
      if (check != nullptr && !check->pass()) {
        err += std::string(kMessagePrefix) + where(r_, d) + "check failed: " + check_summary(*check) + "\n";
      }
      return;
    }
    if (d.solutions == 0) {
      for (const std::string& line : no_design_lines(r_, d)) out += line + "\n";
      return;
    }
    if (d.solutions > 1) out += std::string(d.solution > 1 ? "\n" : "") + solution_heading(d) + "\n\n";
    out += "  ";
    append_padded(out, "Quantity", kLabel, false);
    append_padded(out, "Name", kName, false);
    append_padded(out, "Value", value_, true);
    out += "  ";
    append_padded(out, "Unit", unit_width(), false);
    out += "\n";
    for (std::size_t i = 0; i < kQuantities.size(); ++i) {
      const QuantityInfo& q = kQuantities[i];
      out += "  ";
      append_padded(out, kQuantityWords[i].label, kLabel, false);
      append_padded(out, q.name, kName, false);
      std::string text = quantity_text(r_, d, i, r_.digits);
      if (text.empty()) text = float_text(shown(q, d.g));
      append_padded(out, text, value_, true);
      out += "  ";
      append_padded(out, unit_label(q.dimension, r_.unit), unit_width(), false);
      out += prescribed(r_, q.field) ? "  prescribed\n" : "  solved\n";
    }
    out += "\nAntenna figures, by geometrical optics:\n";
    for (const std::string& l : performance_table_lines(d.performance, r_.unit)) out += l + "\n";
    out += "  " + mizuguchi_readout(d.performance, d.wide()) + "\n";
    if (d.pattern) {
      out += '\n';
      for (const std::string& l : pattern_table_lines(*d.pattern, r_.unit)) out += l + "\n";
    }
    if (check == nullptr) return;
    out += '\n';  // check_lines heads the checks itself
    for (const std::string& l : check_lines(*check)) out += l + "\n";
  }

  void end(std::int64_t rows, std::int64_t failed, std::string& out) const override {
    if (!r_.check || !sweep_) return;
    out += "\n" + std::to_string(failed) + " of " + std::to_string(rows) + " designs fail a check.\n";
  }

 private:
  static constexpr std::size_t kLabel = 32;
  static constexpr std::size_t kName = 7;
  static constexpr std::size_t kValue = 14;
  static constexpr std::size_t kExactValue = 23;  // the longest shortest decimal of a double
  static constexpr std::size_t kBesideDigits = 7;  // "-", ".", "e-308" around a value's digits

  std::size_t unit_width() const { return std::max<std::size_t>(4, r_.unit.size()); }
  std::size_t row_width() const { return std::max<std::size_t>(3, std::to_string(row_count(r_)).size()); }

  const Request& r_;
  bool sweep_;
  bool complete_;
  std::size_t value_;  // the width of a value's column
};

// ---- JSON: one object per design, one per line -------------------------------------------------

class JsonWriter : public Writer {
 public:
  explicit JsonWriter(const Request& r) : r_(r), unit_(r.unit) {
    // What every object of the run shares, written once.
    std::string given = "[";
    for (const Param p : r.params) {
      if (given.size() > 1) given += ',';
      given += json_string(param_info(p).name);
    }
    std::string swept = "[";
    for (const SweepAxis& a : r.sweeps) {
      if (swept.size() > 1) swept += ',';
      swept += json_string(param_info(a.param).name);
    }
    shared_ = R"(,"solver":)" + std::string(r.solver == Solver::kComplete ? R"("complete")" : R"("dialogue")") +
              R"(,"option":)" + (r.option != 0 ? std::to_string(r.option) : std::string("null")) +
              R"(,"prescribed":)" + given + R"(],"swept":)" + swept + R"(],"unit":)" +
              (r.unit.empty() ? std::string("null") : json_string(r.unit)) + R"(,"angles":"deg")";
    if (r.solver == Solver::kComplete) {
      shared_ += R"(,"margin":)";
      append_json_number(shared_, r.margin);
    }
  }

  void row_head(std::int64_t row, std::string& out) const override {
    out += R"({"row":)";
    out += std::to_string(row);
  }

  void begin(std::string& /*out*/) const override {}

  void row(const Design& d, const CheckReport* check, std::string& out, std::string& /*err*/) const override {
    out += shared_;
    if (d.complete()) {
      out += R"(,"point":)" + std::to_string(d.point);
      if (d.solutions > 0) out += R"(,"solution":)" + std::to_string(d.solution);
      out += R"(,"solutions":)" + std::to_string(d.solutions);
    }
    out += R"(,"quantities":{)";
    for (std::size_t i = 0; i < kQuantities.size(); ++i) {
      const QuantityInfo& q = kQuantities[i];
      if (i > 0) out += ',';
      append_json_string(out, q.name);
      out += ':';
      if (!d.complete()) {
        append_json_number(out, shown(q, d.g));
        continue;
      }
      const std::string text = quantity_text(r_, d, i);
      out += text.empty() ? "null" : text;
    }
    out += R"(},"status":")";
    out += status_text(design_status(d));
    out += R"(","warnings":[)";
    const std::vector<std::string> warnings = design_warnings(d, unit_);
    for (std::size_t i = 0; i < warnings.size(); ++i) {
      if (i > 0) out += ',';
      append_json_string(out, warnings[i]);
    }
    out += ']';
    if (d.solutions == 0) {
      append_feasible(out, d, r_.unit);
      out += R"(,"performance":null)";
      if (r_.pattern.asked) out += R"(,"pattern":null)";
      out += '}';
      out += '\n';
      return;
    }
    out += R"(,"geometry":)";
    append_geometry_json(out, d, r_.unit);
    // The figures of a design whose record is not all finite mean nothing: null, as for no design.
    out += R"(,"performance":)";
    if (design_status(d) == Status::kNotFinite) {
      out += "null";
    } else {
      append_performance_json(out, d.performance);
    }
    // The pattern, when asked: of the design it was computed for, else null.
    if (r_.pattern.asked) {
      out += R"(,"pattern":)";
      if (d.pattern) {
        append_pattern_json(out, *d.pattern, r_.pattern.json_cuts);
      } else {
        out += "null";
      }
    }
    if (check != nullptr) {
      out += R"(,"check":{"pass":)";
      out += check->pass() ? "true" : "false";
      out += R"(,"checks":[)";
      bool first = true;
      for (const CheckResult& c : check->results) {
        if (!first) out += ',';
        first = false;
        out += R"({"name":)";
        append_json_string(out, c.name);
        out += R"(,"what":)";
        append_json_string(out, c.what);
        out += R"(,"value":)";
        append_json_number(out, c.value);
        out += R"(,"test":)";
        append_json_string(out, test_symbol(c.test));
        out += R"(,"limit":)";
        append_json_number(out, c.limit);
        out += R"(,"measure":)";
        append_json_string(out, c.measure);
        out += R"(,"pass":)";
        out += c.pass ? "true" : "false";
        if (c.warning) out += R"(,"warning":true)";
        if (!c.measured) out += R"(,"measured":false)";
        if (!c.pass || c.warning) {
          out += R"(,"message":)";
          append_json_string(out, c.message);
        }
        out += '}';
      }
      out += ']';
      if (!check->cause.empty()) {
        out += R"(,"cause":)";
        append_json_string(out, check->cause);
      }
      out += '}';
    }
    out += "}\n";
  }

  void end(std::int64_t /*rows*/, std::int64_t /*failed*/, std::string& /*out*/) const override {}

 private:
  // "why" and "feasible": {"DS": [[0.31, 0.52]], ...}, an end at a domain bound null.
  static void append_feasible(std::string& out, const Design& d, std::string_view unit) {
    out += R"(,"why":)";
    append_json_string(out, no_design_reason(*d.none, unit));
    out += R"(,"feasible":{)";
    bool first = true;
    for (const FeasibleRange& range : d.none->feasible) {
      if (!first) out += ',';
      first = false;
      const ParamInfo& info = param_info(range.param);
      append_json_string(out, info.name);
      out += ":[";
      for (std::size_t k = 0; k < range.intervals.size(); ++k) {
        const Interval& in = range.intervals[k];
        const double scale = info.angle ? 1 / kRadiansPerDegree : 1;
        if (k > 0) out += ',';
        out += '[';
        if (in.lo_bound) out += "null"; else append_json_number(out, in.lo * scale);
        out += ',';
        if (in.hi_bound) out += "null"; else append_json_number(out, in.hi * scale);
        out += ']';
      }
      out += ']';
    }
    out += '}';
  }

  const Request& r_;
  std::string unit_;
  std::string shared_;
};

// ---- CSV: a header, then one row per design ----------------------------------------------------

class CsvWriter : public Writer {
 public:
  explicit CsvWriter(const Request& r)
      : r_(r),
        option_("," + (r.option != 0 ? std::to_string(r.option) : std::string()) + ","),
        unit_("," + csv_field(r.unit)),
        solver_(r.solver == Solver::kComplete ? ",complete," : ",dialogue,") {}

  void begin(std::string& out) const override {
    out += "row,option";
    for (const QuantityInfo& q : kQuantities) {
      out += ',';
      out += q.name;
    }
    out += ",status,warnings,length_unit,solver,point,solution,solutions,";
    append_performance_csv_header(out);
    if (r_.check) out += ",check,failed";
    if (r_.pattern.asked) {
      out += ',';
      append_pattern_csv_header(out);
    }
    out += "\n";
  }

  void row_head(std::int64_t row, std::string& out) const override { out += std::to_string(row); }

  void row(const Design& d, const CheckReport* check, std::string& out, std::string& /*err*/) const override {
    out += option_;
    for (std::size_t i = 0; i < kQuantities.size(); ++i) {
      if (i > 0) out += ',';
      out += quantity_text(r_, d, i);  // empty when not a number: the warnings say why
    }
    out += ',';
    out += status_text(design_status(d));
    out += ',';
    out += csv_field(joined(design_warnings(d, r_.unit), "; "));
    out += unit_;
    out += solver_;
    out += std::to_string(d.point);
    out += ',';
    if (d.solutions > 0) out += std::to_string(d.solution);
    out += ',';
    out += std::to_string(d.solutions);
    out += ',';
    if (d.solutions > 0 && design_status(d) != Status::kNotFinite) {
      append_performance_csv(out, d.performance);
    } else {
      out += empty_performance_;
    }
    if (check != nullptr) {
      out += check->pass() ? ",PASS," : ",FAIL,";
      out += failed_names(*check);
    } else if (r_.check) {
      out += ",,";
    }
    if (r_.pattern.asked) {
      out += ',';
      append_pattern_csv(out, d.pattern.get());
    }
    out += '\n';
  }

  void end(std::int64_t /*rows*/, std::int64_t /*failed*/, std::string& /*out*/) const override {}

 private:
  const Request& r_;
  std::string option_;
  std::string unit_;  // ",m": the length unit's field, the same in every row
  std::string solver_;
  // The figures' fields of a point with no design: all empty.
  std::string empty_performance_ = std::string(kPerformanceKeys.size() - 1, ',');
};

}  // namespace

void append_float(std::string& out, float v) { append_shortest(out, v); }

void append_json_number(std::string& out, float v) { append_number_or_null(out, v); }
void append_json_number(std::string& out, double v) { append_number_or_null(out, v); }

float shown(const QuantityInfo& q, const DesignGeometry& g) {
  return q.dimension == Dimension::kAngle ? degrees(g.*q.field) : g.*q.field;
}

std::vector<std::string> warning_texts(const Design& d, bool non_finite) {
  std::vector<std::string> texts;
  const auto root_finder = [&](int count, std::string_view message) {
    if (count == 0) return;
    std::string s(message);
    if (count > 1) s += " (" + std::to_string(count) + " searches)";
    texts.push_back(std::move(s));
  };
  root_finder(d.warnings.not_bracketed, kNotBracketed);
  root_finder(d.warnings.too_many_iterations, kTooManyIterations);
  if (!d.warnings.other.empty()) texts.push_back(d.warnings.other);
  if (!non_finite) return texts;
  std::string not_a_number;
  std::string infinite;
  for (const QuantityInfo& q : kQuantities) {
    const float v = d.g.*q.field;
    if (std::isfinite(v)) continue;
    std::string& list = std::isnan(v) ? not_a_number : infinite;
    list += list.empty() ? "" : ", ";
    list += q.name;
  }
  if (!not_a_number.empty()) {
    texts.push_back("not a number: " + not_a_number + " (the prescribed values close no real design)");
  }
  if (!infinite.empty()) texts.push_back("infinite: " + infinite + " (a division by zero in the geometry)");
  return texts;
}

Status design_status(const Design& d) {
  if (d.solutions == 0) return Status::kNoDesign;
  if (d.complete()) return physical(d.exact) ? Status::kOk : Status::kUnsound;
  if (!all_finite(d.g)) return Status::kNotFinite;
  if (!physical(to_double(d.g))) return Status::kUnsound;
  return d.warnings.any() ? Status::kWarning : Status::kOk;
}

std::string_view status_text(Status s) {
  switch (s) {
    case Status::kOk:
      return "ok";
    case Status::kWarning:
      return "warning";
    case Status::kUnsound:
      return "unsound";
    case Status::kNoDesign:
      return "no design";
    case Status::kNotFinite:
      break;
  }
  return "not finite";
}

std::vector<std::string> design_warnings(const Design& d, std::string_view unit) {
  if (d.complete() && d.solutions == 0) return {"no design: " + no_design_reason(*d.none, unit)};
  std::vector<std::string> texts;
  if (d.complete()) {
    texts = unsound_reasons(d.exact, unit, false);
  } else {
    texts = warning_texts(d);
    // The quantities that are not finite are named by warning_texts already.
    std::vector<std::string> reasons = unsound_reasons(d.g, unit, false);
    texts.insert(texts.end(), std::make_move_iterator(reasons.begin()), std::make_move_iterator(reasons.end()));
  }
  // The antenna's, of a physical design (the figures of any other mean nothing, and the lines above
  // say why): F2 in the beam always, the others as their inputs open them.
  if (!physical(d.wide())) return texts;
  std::vector<std::string> figures = performance_warnings(d.performance, d.wide(), unit);
  texts.insert(texts.end(), std::make_move_iterator(figures.begin()), std::make_move_iterator(figures.end()));
  return texts;
}

bool prescribed(const Request& r, float DesignGeometry::*field) {
  return std::any_of(r.params.begin(), r.params.end(), [field](Param p) { return param_info(p).field == field; });
}

std::string given_symbols(const Request& r) {
  std::string s;
  for (const Param p : r.params) {
    if (!s.empty()) s += ' ';
    s += param_info(p).symbol;
  }
  return s;
}

std::string title_set(const Request& r) {
  return r.option != 0 ? "option " + std::to_string(r.option) : given_symbols(r) + " prescribed";
}

std::string table_number(const std::string& text, double v, int digits) {
  // The significant digits of the mantissa: those between the first and the last that are not 0.
  const std::string_view mantissa = std::string_view(text).substr(0, text.find_first_of("eE"));
  const auto first = mantissa.find_first_of("123456789");
  const auto last = mantissa.find_last_of("123456789");
  if (first == std::string_view::npos) return text;  // a zero
  const auto count = static_cast<int>(last - first + 1 -
                                      static_cast<std::size_t>(std::count(mantissa.begin() + static_cast<std::ptrdiff_t>(first),
                                                                          mantissa.begin() + static_cast<std::ptrdiff_t>(last), '.')));
  return count <= digits ? text : significant(v, digits);
}

std::string quantity_text(const Request& r, const Design& d, std::size_t i, int digits) {
  const auto in_digits = [digits](const std::string& text, double v) {
    return digits > 0 && !text.empty() ? table_number(text, v, digits) : text;
  };
  const QuantityInfo& q = kQuantities[i];
  if (!d.complete()) {
    const float v = shown(q, d.g);
    return std::isfinite(v) ? in_digits(float_text(v), static_cast<double>(v)) : std::string();
  }
  const auto* given = std::find_if(r.params.begin(), r.params.end(),
                                   [&q](Param p) { return param_info(p).field == q.field; });
  if (given != r.params.end()) {
    const double typed = d.typed[static_cast<std::size_t>(*given)];
    return in_digits(shortest(typed), typed);
  }
  if (d.solutions == 0) return {};
  const double v = exact_quantity(d.exact, i);
  if (!std::isfinite(v)) return {};
  const double value = q.dimension == Dimension::kAngle ? v / kRadiansPerDegree : v;
  return in_digits(shortest(value), value);
}

namespace {

// "0.31..0.52", "above 0.31", "below 0.52": an interval of a prescribed value as typed.
std::string interval_text(const Interval& in, bool angle) {
  const double scale = angle ? 1 / kRadiansPerDegree : 1;
  const std::string lo = significant(in.lo * scale, 6);
  const std::string hi = significant(in.hi * scale, 6);
  if (in.lo_bound && in.hi_bound) return "anywhere in its domain";
  if (in.lo_bound) return "below " + hi;
  if (in.hi_bound) return "above " + lo;
  return "in " + lo + ".." + hi;
}

}  // namespace

std::string no_design_reason(const NoDesign& none, std::string_view unit) {
  // The first failure said with the values of the closure that came nearest to a design: "Te 17°
  // is not below THS 16.13°: …" tells more than the rule alone.
  if (none.nearest) {
    const std::vector<std::string> reasons = unsound_reasons(*none.nearest, unit);
    if (!reasons.empty()) return reasons.front();
  }
  return none.why;
}

std::vector<std::string> no_design_lines(const Request& r, const Design& d) {
  std::vector<std::string> lines{"no design: " + no_design_reason(*d.none, r.unit)};
  for (const FeasibleRange& range : d.none->feasible) {
    const ParamInfo& info = param_info(range.param);
    std::string held;
    for (const Param p : r.params) {
      if (p == range.param) continue;
      if (!held.empty()) held += ", ";
      held += std::string(param_info(p).symbol) + "=" + shortest(d.typed[static_cast<std::size_t>(p)]);
    }
    if (r.margin != 0) held += ", CLR=" + shortest(r.margin);
    std::string line = "no design: ";
    if (range.intervals.empty()) {
      line += "no value of " + std::string(info.symbol) + " gives a design";
    } else {
      line += std::string(info.symbol) + " must lie ";
      for (std::size_t k = 0; k < range.intervals.size(); ++k) {
        if (k > 0) line += " or ";
        line += interval_text(range.intervals[k], info.angle);
      }
    }
    line += " (";
    line += held;
    line += " held)";
    lines.push_back(std::move(line));
  }
  return lines;
}

std::unique_ptr<Writer> make_writer(const Request& r) {
  switch (r.format) {
    case Format::kJson:
      return std::make_unique<JsonWriter>(r);
    case Format::kCsv:
      return std::make_unique<CsvWriter>(r);
    case Format::kText:
      break;
  }
  return std::make_unique<TextWriter>(r);
}

}  // namespace ombrelta::cli
