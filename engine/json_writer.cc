// JSON: one object per design, one per line.
#include "engine/design_words.h"
#include "engine/json_csv.h"
#include "engine/parameters.h"
#include "engine/pattern_output.h"
#include "engine/performance.h"
#include "engine/points.h"
#include "engine/writer.h"

namespace ombrelta::engine {

namespace {

// ---- JSON: one object per design, one per line -------------------------------------------------

class JsonWriter : public Writer {
 public:
  // Builds the run of keys that is the same in each row, so that a row only has to copy it. The
  // text starts with a comma because it continues the object that row_head opened.
  explicit JsonWriter(const Request& r) : r_(r), unit_(r.unit) {
    // What every object of the run shares, written once.
    std::string given = "[";
    for (const Param p : r.params) {
      // The opening bracket already counts as one character, so a size above 1 means a name has
      // been written and a comma is due.
      if (given.size() > 1) given += ',';
      given += json_string(param_info(p).name);
    }
    std::string swept = "[";
    for (const SweepAxis& a : r.sweeps) {
      if (swept.size() > 1) swept += ',';
      // A swept margin is listed as CLR, the name it has in a request; its axis is told by the
      // margin flag and not by a.param.
      swept += json_string(a.margin ? std::string_view("CLR") : param_info(a.param).name);
    }
    // The two lists are closed here: with Dm and Te given, the text runs
    // "prescribed":["Dm","Te"],"swept":[ and so on. Option 0 and an empty unit both become null,
    // so the keys stay present.
    shared_ = R"(,"solver":)" + std::string(r.solver == Solver::kComplete ? R"("complete")" : R"("dialogue")") +
              R"(,"option":)" + (r.option != 0 ? std::to_string(r.option) : std::string("null")) +
              R"(,"prescribed":)" + given + R"(],"swept":)" + swept + R"(],"unit":)" +
              (r.unit.empty() ? std::string("null") : json_string(r.unit)) + R"(,"angles":"deg")";
  }

  // Opens the object and leaves it open: row closes it, and whatever is appended in between must
  // bring its own leading comma.
  void row_head(std::int64_t row, std::string& out) const override {
    out += R"({"row":)";
    out += std::to_string(row);
  }

  // The output has no header or enclosing array, since each line is a complete JSON value.
  void begin(std::string& /*out*/) const override {}

  // "branch" beside "solution", of the complete solver's designs.
  void branch_text(int branch, std::string& out) const override {
    // Branch 0 stands for no number and adds no key.
    if (branch == 0) return;
    out += R"(,"branch":)";
    out += std::to_string(branch);
  }

  // Writes the rest of the object after row_head and returns the offset in out where branch_text's
  // key belongs, or kNoBranch if the row takes none. The offset counts from the start of out, not
  // of the row, so text inserted earlier in the same buffer shifts it.
  std::size_t row(const Design& d, const CheckReport* check, std::string& out,
                  std::vector<Remark>& /*remarks*/) const override {
    out += shared_;
    std::size_t branch_at = kNoBranch;
    // The margin of the row's point: CLR=H's, or a swept margin's value there.
    if (r_.solver == Solver::kComplete) {
      out += R"(,"margin":)";
      append_json_number(out, d.margin);
    }
    if (d.complete()) {
      out += R"(,"point":)" + std::to_string(d.point);
      // A point without a design still gives its point and "solutions":0, but has no solution
      // number to give.
      if (d.solutions > 0) out += R"(,"solution":)" + std::to_string(d.solution);
      out += R"(,"solutions":)" + std::to_string(d.solutions);
      // Taken right after a finished value and before the next comma, so a key with a leading
      // comma can be inserted here and the object stays valid.
      branch_at = out.size();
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
      // This text goes in unquoted, so it has to be a valid JSON number already; an empty one
      // becomes null.
      const std::string text = quantity_text(r_, d, i);
      out += text.empty() ? "null" : text;
    }
    out += R"(},"status":")";
    // Copied between the quotes without escaping, so a status text must not contain a quote, a
    // backslash or a control character.
    out += status_text(design_status(d));
    out += R"(","warnings":[)";
    const std::vector<std::string> warnings = design_warnings(d, unit_);
    for (std::size_t i = 0; i < warnings.size(); ++i) {
      if (i > 0) out += ',';
      append_json_string(out, warnings[i]);
    }
    out += ']';
    append_family(out, d);
    // A point with no design ends here: it gets the reason and the feasible intervals, and has no
    // geometry or check key even if a check was passed in.
    if (d.solutions == 0) {
      append_feasible(out, d, r_.unit);
      out += R"(,"performance":null)";
      if (r_.pattern.asked) out += R"(,"pattern":null)";
      out += '}';
      out += '\n';
      return branch_at;
    }
    out += R"(,"geometry":)";
    // With a family record the geometry is written from that record, otherwise from the design
    // itself.
    if (d.family) {
      append_geometry_json(out, *d.family, r_.unit);
    } else {
      append_geometry_json(out, d, r_.unit);
    }
    // The figures of a design that is no physical antenna mean nothing: null, and why.
    out += R"(,"performance":)";
    if (has_figures(d)) {
      append_performance_json(out, d.performance);
    } else {
      // The null completes the performance key, and the reason follows as a key of its own.
      out += R"(null,"performance_why":)";
      append_json_string(out, kNoFigures);
    }
    // The pattern, when asked: of the design it was computed for, else null.
    if (r_.pattern.asked) {
      // The key appears only when a pattern was asked for, so a reader can tell "not asked" (no
      // key) from "none for this design" (null).
      out += R"(,"pattern":)";
      if (d.pattern) {
        append_pattern_json(out, *d.pattern, r_.pattern.json_cuts);
      } else {
        out += "null";
      }
    }
    // A null check means that none was made, and the key is then left out.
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
        // The next two flags are written only in the unusual case: a missing "warning" means
        // false, a missing "measured" means true.
        if (c.warning) out += R"(,"warning":true)";
        if (!c.measured) out += R"(,"measured":false)";
        // A passed check without a warning carries no message, which keeps the line short.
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
    // The line break ends the record, and no other one may occur inside it; those within strings
    // are escaped by append_json_string.
    out += "}\n";
    return branch_at;
  }

  void end(std::int64_t /*rows*/, std::int64_t /*failed*/, std::string& /*out*/) const override {}

 private:
  // "family", "alpha" and "beta" (degrees), "feed_axis", "F2_gap", "horn_gap" (null without
  // --horn) and "cross_polar_none" (a compensated design's traced cross-polar level at rounding:
  // none by geometrical optics, the performance's levels then null); the numbers null for a point
  // with no design or a record that is not finite.
  void append_family(std::string& out, const Design& d) const {
    // Taken from the request and not the design, so a row with no design names its family too.
    out += R"(,"family":)";
    append_json_string(out, family_name(r_.family));
    if (!has_family_figures(d)) {
      // The same keys as below, so that readers find them in each row; feed_axis is a single null
      // here, not an array of three.
      out += R"(,"alpha":null,"beta":null,"feed_axis":null,"F2_gap":null,"horn_gap":null,"cross_polar_none":null)";
      return;
    }
    const FamilyFigures f = family_figures(r_, d);
    out += R"(,"alpha":)";
    append_json_number(out, f.alpha);
    out += R"(,"beta":)";
    append_json_number(out, f.beta);
    out += R"(,"feed_axis":[)";
    append_json_number(out, f.axis.x);
    out += ',';
    append_json_number(out, f.axis.y);
    out += ',';
    append_json_number(out, f.axis.z);
    out += R"(],"F2_gap":)";
    append_json_number(out, f.f2_gap);
    out += R"(,"horn_gap":)";
    if (f.horn_gap) {
      append_json_number(out, *f.horn_gap);
    } else {
      out += "null";
    }
    out += R"(,"cross_polar_none":)";
    out += d.performance.cross_polar_none ? "true" : "false";
  }

  // "why" and "feasible": {"DS": [[0.31, 0.52]], ...}, an end at a domain bound null.
  static void append_feasible(std::string& out, const Design& d, std::string_view unit) {
    // Reads d.none without a test, so it may be called only for a design that has it set, which
    // row relies on when solutions is 0.
    out += R"(,"why":)";
    append_json_string(out, no_design_reason(d, unit));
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
        // Angles are held in radians and written in degrees: an end at 0.5236 is multiplied by
        // about 57.296 and comes out as about 30. Other quantities keep their value.
        const double scale = info.angle ? 1 / kRadiansPerDegree : 1;
        if (k > 0) out += ',';
        out += '[';
        // Each end is tested by itself, so an interval bounded only below reads [0.31,null]. A
        // parameter without intervals gives an empty array.
        if (in.lo_bound) out += "null"; else append_json_number(out, in.lo * scale);
        out += ',';
        if (in.hi_bound) out += "null"; else append_json_number(out, in.hi * scale);
        out += ']';
      }
      out += ']';
    }
    out += '}';
  }

  // Held by reference, so the request must outlive the writer and every row written with it.
  const Request& r_;
  std::string unit_;
  std::string shared_;
};

}  // namespace

std::unique_ptr<Writer> make_json_writer(const Request& r) { return std::make_unique<JsonWriter>(r); }

}  // namespace ombrelta::engine
