/*
 * Carries the radiation pattern from command-line options to printed results. set_pattern_option
 * takes one flag at a time, validate_pattern_options checks the combination with the performance
 * options, and design_pattern converts degrees to radians, runs the pattern library and stores the
 * result beside the angles as asked. The remaining functions format that DesignPattern as CSV,
 * JSON, label and value rows or table lines. pattern_figures is the shared list behind the JSON
 * figures and the summary CSV's header and row, so names and values stay in step.
 */
#include "engine/pattern_output.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include "engine/json_csv.h"
#include "engine/performance.h"
#include "engine/request.h"
#include "lexical/decimal.h"
#include "lexical/number_text.h"

namespace ombrelta::engine {

namespace {

constexpr double kRadian = std::numbers::pi / 180.0;  // a degree in radians
constexpr double kDegree = 180.0 / std::numbers::pi;  // a radian in degrees

// A number as typed (lexical/decimal.h), rounded once to double; nothing when it is not one.
std::optional<double> typed_number(std::string_view text) {
  const std::optional<Decimal> d = parse_decimal(text);
  if (!d) return std::nullopt;
  const double v = decimal_double(*d);
  // Decimals that overflow a double are refused like text that is no number.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// The library's words for a request of these options, or empty when it takes it.
std::string library_refusal(const PatternOptions& options) {
  try {
    // The options hold no wavelength, so 1.0 fills the field for the check. Only PatternError
    // becomes a message; other exceptions pass through to the caller.
    pattern::check_request(pattern_request(options, 1.0));
  } catch (const pattern::PatternError& e) {
    return e.what();
  }
  return {};
}

void append_number(std::string& out, double v) { append_json_number(out, v); }

void append_key(std::string& out, std::string_view key) {
  out += '"';
  out += key;  // the program's own names: no escape needed
  out += "\":";
}

// A CSV field of a number: the shortest decimal, or empty when it is not finite (a null of the
// field, -inf dB included), as the other CSV files write it.
void append_csv_number(std::string& out, double v) {
  if (std::isfinite(v)) out += shortest(v + 0.0);  // + 0: no "-0"
}

std::string db_text(double v) { return fixed_decimals(v, 2); }

// A cut's azimuth and its i-th point's θ in degrees, as asked (DesignPattern), else from the
// radians of the pattern.
double cut_phi(const DesignPattern& p, std::size_t c) {
  // Degrees turned into radians and back may differ in the last digits, so the angle as asked is
  // preferred. The fallback covers cuts beyond the end of the typed list.
  return c < p.phi_deg.size() ? p.phi_deg[c] : p.pattern.cuts[c].phi * kDegree;
}
double cut_theta(const DesignPattern& p, std::size_t c, std::size_t i) {
  // The i-th angle is computed from its index, so rounding does not build up from step to step:
  // with a maximum of 10 and a step of 0.5, i = 3 gives -8.5. A step that is not positive falls
  // back to the angles of the pattern itself.
  if (p.theta_step_deg > 0) return -p.theta_max_deg + static_cast<double>(i) * p.theta_step_deg;
  return p.pattern.cuts[c].points[i].theta * kDegree;
}
std::string angle_text(double radians) { return significant(radians * kDegree, 4); }

}  // namespace

// kX shares its return with values outside the enumeration, so the function always yields a name.
std::string_view polarisation_text(pattern::Polarisation p) {
  switch (p) {
    case pattern::Polarisation::kY:
      return "y";
    case pattern::Polarisation::kRhcp:
      return "rhcp";
    case pattern::Polarisation::kLhcp:
      return "lhcp";
    case pattern::Polarisation::kX:
      break;
  }
  return "x";
}

// Returns an empty string when the value is taken, otherwise the message to show. `asked` is set
// before any check, so it stays true even when the value is refused.
std::string set_pattern_option(PatternOptions& options, std::string_view flag, std::string_view text) {
  options.asked = true;
  const std::string typed = std::string(flag) + " " + std::string(text);
  if (flag == "--pattern" || flag == "--pattern-svg") {
    if (text.empty()) return std::string(flag) + " needs a file name";
    (flag == "--pattern" ? options.csv : options.svg) = std::string(text);
    return {};
  }
  if (flag == "--polarisation") {
    constexpr pattern::Polarisation kAll[] = {pattern::Polarisation::kX, pattern::Polarisation::kY,
                                              pattern::Polarisation::kRhcp, pattern::Polarisation::kLhcp};
    // Comparing with polarisation_text keeps the accepted words the same as the printed ones. The
    // match is case-sensitive.
    const auto* p =
        std::ranges::find_if(kAll, [text](pattern::Polarisation q) { return polarisation_text(q) == text; });
    if (p == std::end(kAll)) return typed + ": the polarisations are x, y, rhcp and lhcp";
    options.polarisation = *p;
    return {};
  }
  // The numeric flags are tried on a copy, so a refused value leaves the earlier numbers as they
  // were.
  PatternOptions trial = options;
  if (flag == "--phi") {
    // A second --phi replaces the whole list; it does not add to it.
    trial.phi_deg.clear();
    std::string_view rest = text;
    for (;;) {
      const std::size_t comma = rest.find(',');
      // Without a further comma, find gives npos and substr takes all that is left, so "0,45,90"
      // yields 0, then 45, then 90, and the loop ends after the last item.
      const std::string_view item = rest.substr(0, comma);
      const std::optional<double> v = typed_number(item);
      if (!v) return typed + ": \"" + std::string(item) + "\" is not an angle in degrees";
      trial.phi_deg.push_back(*v);
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
  } else if (flag == "--uv") {
    int n = 0;
    // The whole text must be used up: "64x" parses as 64 but leaves `end` short of the text's end
    // and is refused below.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec == std::errc::result_out_of_range) {
      n = -1;  // far beyond the grid's limit: the library's words below
    } else if (ec != std::errc{} || end != text.data() + text.size()) {
      return typed + ": the grid's points a side are a whole number";
    }
    trial.uv = n;
  } else {
    const std::optional<double> v = typed_number(text);
    if (!v) return typed + ": not a number";
    if (flag == "--theta-max") {
      // A cut of no width has no beam to measure: the range runs from −θmax to a larger +θmax.
      if (!(*v > 0)) return typed + ": the θ range must run from a smaller angle to a larger one";
      trial.theta_max_deg = *v;
    } else {
      // Any flag not matched above arrives here and is taken as the θ step, so callers must pass
      // only the flags this function knows.
      trial.theta_step_deg = *v;
    }
  }
  // The library judges the complete trial, so a new value is checked together with those set by
  // earlier flags and the defaults of the rest.
  if (const std::string why = library_refusal(trial); !why.empty()) return typed + ": " + why;
  options = std::move(trial);
  return {};
}

// Meant to run once all flags are read, since it needs the final combination. It returns the first
// problem found, or an empty string, and asks for nothing when no pattern option was given. Either
// a wavelength or a frequency is enough, and likewise either a feed exponent or a taper.
std::string validate_pattern_options(const PatternOptions& options, const PerformanceOptions& performance) {
  if (!options.asked) return {};
  if (!performance.wavelength && !performance.frequency_GHz) {
    return "the radiation pattern needs the wavelength: give --wavelength L, or --frequency GHZ with --unit";
  }
  if (!performance.feed_q && !performance.feed_taper_dB) {
    return "the radiation pattern needs the feed's pattern: give --feed-taper DB or --feed-q Q";
  }
  // Each option alone was taken; together the cuts may hold too many points.
  if (const std::string why = library_refusal(options); !why.empty()) {
    return "--phi, --theta-max and --theta-step: " + why;
  }
  return {};
}

// The one place where the options' degrees become the library's radians, used both for checking
// and for computing, so that what was checked is what is run.
pattern::Request pattern_request(const PatternOptions& options, double wavelength, pattern::Progress progress) {
  pattern::Request r;
  r.wavelength = wavelength;
  // Drops any azimuths a fresh Request starts with, so that only the asked ones remain.
  r.phi.clear();
  std::ranges::transform(options.phi_deg, std::back_inserter(r.phi), [](double p) { return p * kRadian; });
  r.theta_max = options.theta_max_deg * kRadian;
  r.theta_min = -r.theta_max;
  r.theta_step = options.theta_step_deg * kRadian;
  r.uv_points = options.uv;
  // The grid reaches as far as the sine of the largest θ: 30 degrees gives 0.5. The angle is
  // capped at 90 degrees because the sine falls again beyond it; 150 degrees would otherwise
  // shrink the grid to 0.5 instead of filling it to 1.
  r.uv_max = std::min(1.0, std::sin(std::min(r.theta_max, std::numbers::pi / 2)));
  r.sphere = options.directivity;
  r.progress = std::move(progress);
  return r;
}

// Expects the wavelength and the feed exponent already worked out by the caller. The result is
// returned as shared and const, so several outputs can read the same pattern without copying or
// changing it.
std::shared_ptr<const DesignPattern> design_pattern(const PatternOptions& options, const pattern::DualReflector& d,
                                                    double wavelength, double feed_q,
                                                    std::optional<double> horn_diameter,
                                                    const pattern::Progress& progress, int threads) {
  auto p = std::make_shared<DesignPattern>();
  p->wavelength = wavelength;
  p->feed_q = feed_q;
  p->polarisation = options.polarisation;
  // The typed angles are kept in degrees next to the result, because cut_phi and cut_theta print
  // them in place of values converted back from radians.
  p->phi_deg = options.phi_deg;
  p->theta_max_deg = options.theta_max_deg;
  p->theta_step_deg = options.theta_step_deg;
  pattern::Feed feed;
  feed.q = feed_q;
  feed.polarisation = options.polarisation;
  feed.horn_diameter = horn_diameter;
  pattern::Request request = pattern_request(options, wavelength, progress);
  // The thread count passed on is capped at 1024, whatever the caller asks for.
  request.threads = std::min(threads, 1024);
  p->pattern = pattern::compute_pattern(d, feed, request);
  return p;
}

std::string pattern_csv(const DesignPattern& p) {
  std::string out;
  for (std::size_t i = 0; i < kPatternCsvColumns.size(); ++i) {
    if (i > 0) out += ',';
    out += kPatternCsvColumns[i];
  }
  out += '\n';
  // Writes the kind, eight numbers and the angle unit, ten fields that must follow the order of
  // kPatternCsvColumns. The two direction cosines come from the point's own radians, not from the
  // printed degrees: θ of -30 degrees at φ = 0 gives about -0.5 and 0.
  const auto row = [&out](std::string_view kind, const pattern::FieldPoint& f, double phi, double theta) {
    out += kind;
    for (const double v : {phi, theta, std::sin(f.theta) * std::cos(f.phi),
                           std::sin(f.theta) * std::sin(f.phi), f.co_dB, f.cross_dB, f.co_phase * kDegree,
                           f.cross_phase * kDegree}) {
      out += ',';
      append_csv_number(out, v);
    }
    out += ",deg\n";
  };
  for (std::size_t c = 0; c < p.pattern.cuts.size(); ++c) {
    const std::vector<pattern::FieldPoint>& points = p.pattern.cuts[c].points;
    // Rows of cuts use the angles as asked, while the grid rows after them have only the pattern's
    // radians to convert.
    for (std::size_t i = 0; i < points.size(); ++i) row("cut", points[i], cut_phi(p, c), cut_theta(p, c, i));
  }
  for (const pattern::FieldPoint& f : p.pattern.uv) row("uv", f, f.phi * kDegree, f.theta * kDegree);
  return out;
}

std::array<std::pair<std::string_view, double>, kPatternFigureCount> pattern_figures(const DesignPattern& p) {
  const pattern::Figures& f = p.pattern.figures;
  // The highest first sidelobe of the cuts.
  const pattern::Cut* worst = nullptr;
  for (const pattern::Cut& c : p.pattern.cuts) {
    // The first test skips cuts without a sidelobe, as NaN would spoil the comparison. Levels of
    // -22, NaN and -18 dB pick the third cut; on a tie the earlier cut stays.
    if (std::isfinite(c.first_sidelobe_dB) && (worst == nullptr || c.first_sidelobe_dB > worst->first_sidelobe_dB)) {
      worst = &c;
    }
  }
  // Stands in for the three sidelobe figures when no cut has one; append_csv_number then leaves
  // those fields empty.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The order of this list is the column order of the summary CSV and the key order of the JSON,
  // so inserting an entry moves the columns after it.
  return {{
      {"peak_gain_dBi", f.peak_gain_dBi},
      {"peak_theta_deg", f.peak_theta * kDegree},
      {"peak_phi_deg", f.peak_phi * kDegree},
      {"directivity_dBi", f.directivity_dBi},
      {"radiated_power", f.radiated_power},
      {"go_gain_dBi", f.go_gain_dBi},
      {"gain_minus_go_dB", f.gain_minus_go_dB},
      {"first_sidelobe_dB", worst != nullptr ? worst->first_sidelobe_dB : nan},
      {"first_sidelobe_theta_deg", worst != nullptr ? worst->first_sidelobe_theta * kDegree : nan},
      {"first_sidelobe_phi_deg", worst != nullptr ? worst->phi * kDegree : nan},
      {"cross_polar_peak_dB", f.cross_peak_dB},
      {"squint_deg", f.squint * kDegree},
      {"squint_phi_deg", f.squint_phi * kDegree},
      {"spillover_subreflector", f.spillover_sub},
      {"spillover_main_reflector", f.spillover_main},
  }};
}

// Appends one JSON object without a line ending. `cuts` governs only the point lists and their
// column names; the azimuth, beamwidth and first sidelobe of each cut are written either way.
void append_pattern_json(std::string& out, const DesignPattern& p, bool cuts) {
  const pattern::Figures& f = p.pattern.figures;
  out += '{';
  append_key(out, "wavelength");
  append_number(out, p.wavelength);
  out += ',';
  append_key(out, "polarisation");
  out += '"';
  out += polarisation_text(p.polarisation);
  out += "\",";
  append_key(out, "feed_q");
  append_number(out, p.feed_q);
  for (const auto& [key, value] : pattern_figures(p)) {
    out += ',';
    append_key(out, key);
    append_number(out, value);
  }
  out += ',';
  append_key(out, "subreflector_samples");
  out += std::to_string(f.sub_samples);
  out += ',';
  append_key(out, "main_reflector_samples");
  out += std::to_string(f.main_samples);
  out += ',';
  append_key(out, "uv_points");
  // The grid is stored as a flat list, taken here as square, so its side is the root of its
  // length: 4096 points give 64, and an empty list gives 0. Rounding absorbs any error in the
  // floating-point root.
  out += std::to_string(static_cast<std::size_t>(std::lround(std::sqrt(static_cast<double>(p.pattern.uv.size())))));
  // These names must keep the order in which each point's values are appended below: θ first, then
  // the four in the inner loop.
  if (cuts) out += R"(,"point_columns":["theta_deg","co_dBi","cross_dBi","co_phase_deg","cross_phase_deg"])";
  out += R"(,"cuts":[)";
  for (std::size_t k = 0; k < p.pattern.cuts.size(); ++k) {
    const pattern::Cut& c = p.pattern.cuts[k];
    if (k > 0) out += ',';
    out += '{';
    append_key(out, "phi_deg");
    append_number(out, cut_phi(p, k));
    out += ',';
    append_key(out, "hpbw_deg");
    append_number(out, c.hpbw * kDegree);
    out += ',';
    append_key(out, "first_sidelobe_dB");
    append_number(out, c.first_sidelobe_dB);
    out += ',';
    append_key(out, "first_sidelobe_theta_deg");
    append_number(out, c.first_sidelobe_theta * kDegree);
    if (cuts) {
      out += R"(,"points":[)";
      for (std::size_t i = 0; i < c.points.size(); ++i) {
        const pattern::FieldPoint& q = c.points[i];
        if (i > 0) out += ',';
        out += '[';
        append_number(out, cut_theta(p, k, i));
        for (const double v : {q.co_dB, q.cross_dB, q.co_phase * kDegree, q.cross_phase * kDegree}) {
          out += ',';
          append_number(out, v);
        }
        out += ']';
      }
      out += ']';
    }
    out += '}';
  }
  out += "]}";
}

// Directivity, cross-polar peak and squint get a row only when finite, so the number of rows
// varies. Each cut adds two rows in any case, with words in place of a value that is not finite.
std::vector<std::pair<std::string, std::string>> pattern_figure_rows(const DesignPattern& p, std::string_view unit) {
  const pattern::Figures& f = p.pattern.figures;
  std::vector<std::pair<std::string, std::string>> rows;
  std::string wavelength = significant(p.wavelength, 6);
  if (!unit.empty()) {
    wavelength += ' ';
    wavelength += unit;
  }
  rows.emplace_back("Wavelength", std::move(wavelength));
  rows.emplace_back("Feed polarisation, q", std::string(polarisation_text(p.polarisation)) + ", " +
                                                significant(p.feed_q, 4));
  rows.emplace_back("Peak gain", db_text(f.peak_gain_dBi) + " dBi");
  if (std::isfinite(f.directivity_dBi)) rows.emplace_back("Directivity", db_text(f.directivity_dBi) + " dBi");
  rows.emplace_back("Peak gain less GO gain", db_text(f.gain_minus_go_dB) + " dB");
  if (std::isfinite(f.cross_peak_dB)) {
    rows.emplace_back("Cross-polar peak within -3 dB", db_text(f.cross_peak_dB) + " dB");
  }
  if (std::isfinite(f.squint)) {
    rows.emplace_back("Beam squint", angle_text(f.squint) + " deg towards phi " + angle_text(f.squint_phi) + " deg");
  }
  rows.emplace_back("Spillover past subreflector", significant(f.spillover_sub, 4));
  rows.emplace_back("Spillover past main reflector", significant(f.spillover_main, 4));
  for (const pattern::Cut& c : p.pattern.cuts) {
    const std::string at = ", phi " + angle_text(c.phi);
    rows.emplace_back("Half-power beamwidth" + at,
                      std::isfinite(c.hpbw) ? angle_text(c.hpbw) + " deg" : "beyond the cut");
    rows.emplace_back("First sidelobe" + at, std::isfinite(c.first_sidelobe_dB)
                                                 ? db_text(c.first_sidelobe_dB) + " dB at theta " +
                                                       angle_text(c.first_sidelobe_theta) + " deg"
                                                 : "none within the cut");
  }
  return rows;
}

std::vector<std::string> pattern_table_lines(const DesignPattern& p, std::string_view unit) {
  std::vector<std::string> lines{"Radiation pattern, by physical optics:"};
  for (const auto& [label, value] : pattern_figure_rows(p, unit)) {
    std::string line = "  " + label;
    // Pads labels so that the values line up. The min keeps the unsigned subtraction from
    // wrapping: a label longer than the column gets no blanks instead of a huge count.
    line.append(kPerformanceLabelWidth + 2 - std::min(kPerformanceLabelWidth + 2, label.size()), ' ');
    lines.push_back(line + value);
  }
  return lines;
}


void append_pattern_csv_header(std::string& out) {
  for (std::size_t i = 0; i < kPatternFigureCount; ++i) {
    if (i > 0) out += ',';
    out += "pattern_";
    // A default DesignPattern supplies the names, so the header follows the same list as the rows;
    // its values are ignored.
    out += pattern_figures(DesignPattern{})[i].first;
  }
}

// Adds neither a leading comma nor a line ending, so the caller joins these fields to the rest of
// the row.
void append_pattern_csv(std::string& out, const DesignPattern* p) {
  if (p == nullptr) {
    // One comma fewer than there are figures leaves every field empty yet keeps the columns
    // aligned with the header: three fields would need two commas.
    out.append(kPatternFigureCount - 1, ',');
    return;
  }
  const auto figures = pattern_figures(*p);
  for (std::size_t i = 0; i < figures.size(); ++i) {
    if (i > 0) out += ',';
    append_csv_number(out, figures[i].second);
  }
}

}  // namespace ombrelta::engine
