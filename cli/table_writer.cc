// The readable table: a design's quantities one per line with the antenna figures and the checks,
// or a sweep's designs one per row; warnings on standard error.
#include <algorithm>
#include <array>
#include <cmath>

#include "cli/table.h"
#include "engine/design_words.h"
#include "engine/json_csv.h"
#include "engine/parameters.h"
#include "engine/pattern_output.h"
#include "engine/performance.h"
#include "engine/quantities.h"
#include "engine/shared_numbers.h"
#include "geometry/degrees.h"
#include "geometry/family.h"
#include "lexical/number_text.h"

namespace ombrelta::cli {

using namespace engine;  // NOLINT(google-build-using-namespace): the command line is the engine's front end

namespace {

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

// "Ds 0.3, Te 12", "CLR 0.02": the swept values of a design, as given (an angle in degrees).
std::string swept_values(const Request& r, const Design& d) {
  std::string s;
  for (const SweepAxis& a : r.sweeps) {
    if (!s.empty()) s += ", ";
    if (a.margin) {
      s += "CLR " + shortest(d.margin);
      continue;
    }
    const ParamInfo& p = param_info(a.param);
    s += std::string(p.symbol) + " " +
         (d.complete() ? shortest(d.typed[static_cast<std::size_t>(a.param)])
                       : float_text(p.angle ? degrees(d.g.*p.field) : d.g.*p.field));
  }
  return s;
}

// Where a design stands, for a remark: "row 7 (To 36)" for a row of the dialogue's solver;
// "point 7 (To 36)" for the complete solver's, whose row numbers are known only when the rows are
// written; then ", solution 2 of 2" for one of several ("solution 2 of 2" alone for a single
// design's); empty for a single design's only one.
std::string where(const Request& r, const Design& d) {
  std::string s;
  if (!r.sweeps.empty()) {
    s = d.complete() ? "point " + std::to_string(d.point) : "row " + std::to_string(d.row);
    s += " (" + swept_values(r, d) + ")";
  }
  if (d.solutions > 1) {
    if (!s.empty()) s += ", ";
    s += "solution " + std::to_string(d.solution) + " of " + std::to_string(d.solutions);
  }
  return s;
}

// The heading of a solution among several: "Solution 2 of 2".
std::string solution_heading(const Design& d) {
  return "Solution " + std::to_string(d.solution) + " of " + std::to_string(d.solutions);
}

// ---- The readable table ------------------------------------------------------------------------

class TextWriter : public Writer {
 public:
  explicit TextWriter(const Request& r)
      : r_(r), sweep_(!r.sweeps.empty()), complete_(r.solver == engine::Solver::kComplete),
        digits_(r.digits), value_(value_width(complete_, digits_)) {}

  void begin(std::string& out) const override {
    out += run_title(r_) + "\n\n";
    if (!sweep_) return;
    append_padded(out, "row", row_width(), true);
    for (const QuantityInfo& q : kQuantities) {
      out += ' ';
      append_padded(out, q.name, value_, true);
    }
    if (family_columns()) {
      for (const std::string_view name : {"ALPHA", "BETA", "F2_GAP", "HORN_GAP"}) {
        if (name == "HORN_GAP" && !r_.performance.horn_diameter) continue;
        out += ' ';
        append_padded(out, name, value_, true);
      }
    }
    if (r_.check) out += "  check";
    if (complete_) out += "  point  solution  branch";
    out += "  status\n";
  }

  void row_head(std::int64_t row, std::string& out) const override {
    if (sweep_) append_padded(out, std::to_string(row), row_width(), true);
  }

  // A complete solver's sweep row: "-" for a point with no design.
  void branch_text(int branch, std::string& out) const override {
    append_padded(out, branch > 0 ? std::to_string(branch) : "-", kBranch, true);
  }

  std::size_t row(const Design& d, const CheckReport* check, std::string& out,
                  std::vector<Remark>& remarks) const override {
    std::size_t branch_at = kNoBranch;
    const Status status = design_status(d);
    // The design's remark, headed by its status ("warning" for an ok design's antenna warnings).
    // A single point with no design says why in the table itself.
    if (d.solutions == 0) {
      if (sweep_) remarks.push_back({where(r_, d), status_text(status), no_design_reason(d, r_.unit)});
    } else if (const std::vector<std::string> warnings = design_warnings(d, r_.unit); !warnings.empty()) {
      remarks.push_back(
          {where(r_, d), status == Status::kOk ? status_text(Status::kWarning) : status_text(status), joined(warnings, "; ")});
    }
    if (sweep_) {
      for (std::size_t i = 0; i < kQuantities.size(); ++i) {
        out += ' ';
        append_padded(out, table_quantity(d, i), value_, true);
      }
      if (family_columns()) {
        std::vector<std::string> texts(r_.performance.horn_diameter ? 4 : 3, "-");
        if (has_family_figures(d)) {
          const FamilyFigures f = family_figures(r_, d);
          // F2 on the beam's edge but for rounding as 0, as the single design's table writes it.
          const DoubleDesign w = d.wide();
          const bool on_edge = feed_place(f.f2_gap, std::max(std::fabs(w.DM), std::fabs(w.F))) == FeedPlace::kOnEdge;
          const std::array<double, 4> values{f.alpha, f.beta, on_edge ? 0.0 : f.f2_gap, f.horn_gap.value_or(0)};
          for (std::size_t k = 0; k < texts.size(); ++k) texts[k] = table_number(shortest(values[k]), values[k], digits_);
        }
        for (const std::string& text : texts) {
          out += ' ';
          append_padded(out, text, value_, true);
        }
      }
      if (check != nullptr) out += check->pass() ? "  PASS " : "  FAIL ";
      if (r_.check && check == nullptr) out += "  -    ";
      if (complete_) {
        out += "  ";
        append_padded(out, std::to_string(d.point), 5, true);
        out += "  ";
        append_padded(out, d.solutions == 0 ? "-" : std::to_string(d.solution) + "/" + std::to_string(d.solutions), 8,
                      true);
        out += "  ";
        branch_at = out.size();
      }
      out += "  ";
      out += status_text(status);
      out += '\n';
      if (check != nullptr && !check->pass()) remarks.push_back({where(r_, d), "check failed", check_summary(*check)});
      return branch_at;
    }
    if (d.solutions == 0) {
      for (const std::string& line : no_design_lines(r_, d)) out += line + "\n";
      return branch_at;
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
      // The Gregorian's subreflector is an ellipsoid, A its semi-major axis.
      const bool ellipsoid = is_gregorian(r_.family) && std::string_view(q.name) == "A";
      append_padded(out, ellipsoid ? "Subreflector ellipsoid a" : kQuantityWords[i].label, kLabel, false);
      append_padded(out, q.name, kName, false);
      append_padded(out, table_quantity(d, i), value_, true);
      out += "  ";
      append_padded(out, unit_label(q.dimension, r_.unit), unit_width(), false);
      out += prescribed(r_, q.field) ? "  prescribed\n" : "  solved\n";
    }
    out += "\nStatus: ";
    out += status_text(status);
    out += '\n';
    if (d.family && has_family_figures(d)) append_family_lines(out, d);
    if (has_figures(d)) {
      out += "\nAntenna figures, by geometrical optics:\n";
      const FeedPlace place = feed_place(d.performance, d.wide());
      for (const std::string& l : performance_table_lines(d.performance, place, r_.unit)) out += l + "\n";
      if (d.performance.cross_polar_none) {
        out += "  No cross-polarisation by geometrical optics (the traced level is rounding).\n";
      }
      out += "  " + mizuguchi_readout(d.performance, d.wide(), compensation_words(d)) + "\n";
      if (d.pattern) {
        out += '\n';
        for (const std::string& l : pattern_table_lines(*d.pattern, r_.unit)) out += l + "\n";
      }
    } else {
      out += "\nNo antenna figures: ";
      out += kNoFigures;
      out += ".\n";
    }
    if (check == nullptr) return branch_at;
    out += '\n';  // check_lines heads the checks itself
    for (const std::string& l : check_lines(*check)) out += l + "\n";
    return branch_at;
  }

  void end(std::int64_t designs, std::int64_t failed, std::string& out) const override {
    if (!r_.check || !sweep_) return;
    out += '\n';
    out += std::to_string(failed);
    out += " of ";
    out += std::to_string(designs);
    out += designs == 1 ? " design fails a check.\n" : " designs fail a check.\n";
  }

 private:
  static constexpr std::size_t kLabel = 32;
  static constexpr std::size_t kBranch = 6;
  static constexpr std::size_t kName = 7;

  static constexpr std::size_t kValue = 14;
  static constexpr std::size_t kExactValue = 23;   // the longest shortest decimal of a double
  static constexpr std::size_t kBesideDigits = 7;  // "-", ".", "e-308" around a value's digits

  // A value's column: its digits and what stands beside them, no wider than the longest
  // shortest decimal of the record's numbers.
  static std::size_t value_width(bool complete, int digits) {
    return std::min<std::size_t>(complete ? kExactValue : kValue, static_cast<std::size_t>(digits) + kBesideDigits);
  }

  // Quantity i of a design as the table shows it, in its digits (table_number): "-" for a
  // complete-solver value that is not a number, the dialogue's "nan" or "inf" as they are; a
  // clearance that is zero but for rounding, beside the design's size, as 0
  // (engine/shared_numbers.h), as the plots and the picture draw it; a swept margin as typed.
  std::string table_quantity(const Design& d, std::size_t i) const {
    const double v = quantity_value(r_, d, i);
    if (!std::isfinite(v)) return d.complete() ? "-" : float_text(static_cast<float>(v));
    if (kQuantities[i].field == &DesignGeometry::CLR && !margin_swept(r_)) {
      const DoubleDesign w = d.wide();
      if (zero_but_for_rounding(v, std::max(std::fabs(w.DM), std::fabs(w.F)))) return "0";
    }
    return quantity_text(r_, d, i, digits_);
  }

  // A sweep of another family than the dialogue's gives its axes and the feed's clearance too.
  bool family_columns() const { return r_.family != Family::kClassicalCassegrain; }

  // A family design's axes and the feed's clearance from the beam.
  void append_family_lines(std::string& out, const Design& d) const {
    const FamilyFigures f = family_figures(r_, d);
    const std::string length = r_.unit.empty() ? "" : " " + r_.unit;
    const auto number = [this](double v) { return table_number(shortest(v), v, digits_); };
    out += "\nFeed and axes, " + std::string(family_name(r_.family)) + ":\n";
    out += "  subreflector axis tilt alpha    " + number(f.alpha) + " deg\n";
    out += "  feed axis tilt beta             " + number(f.beta) + " deg\n";
    // F2 within rounding of the beam's surface stands on its edge (the classical Gregorian's at
    // h = 0), written 0 as the table writes such a clearance.
    const DoubleDesign w = d.wide();
    const FeedPlace place = feed_place(f.f2_gap, std::max(std::fabs(w.DM), std::fabs(w.F)));
    out += "  F2 from the beam                " + (place == FeedPlace::kOnEdge ? "0" : number(f.f2_gap)) + length +
           (place == FeedPlace::kOnEdge ? " (on the beam's edge)\n"
            : place == FeedPlace::kInside ? " (inside)\n"
                                          : " (clear)\n");
    if (f.horn_gap) {
      out += "  horn rim from the beam          " + number(*f.horn_gap) + length +
             (*f.horn_gap < 0 ? " (inside)\n" : " (clear)\n");
    }
  }

  std::size_t unit_width() const { return std::max<std::size_t>(4, r_.unit.size()); }
  std::size_t row_width() const { return std::max<std::size_t>(3, std::to_string(row_count(r_)).size()); }

  const Request& r_;
  bool sweep_;
  bool complete_;
  int digits_;         // the significant digits of a quantity
  std::size_t value_;  // the width of a value's column
};

}  // namespace

std::unique_ptr<Writer> make_table_writer(const Request& r) { return std::make_unique<TextWriter>(r); }

}  // namespace ombrelta::cli
