// CSV: a header, then one row per design.
#include "engine/design_words.h"
#include "engine/json_csv.h"
#include "engine/pattern_output.h"
#include "engine/performance.h"
#include "engine/writer.h"
#include "geometry/family.h"
#include "lexical/number_text.h"

namespace ombrelta::engine {

namespace {

std::string failed_names(const CheckReport& check) {
  std::string s;
  for (const CheckResult& c : check.results) {
    if (c.pass) continue;
    if (!s.empty()) s += ' ';
    s += c.name;
  }
  return s;
}

// ---- CSV: a header, then one row per design ----------------------------------------------------

class CsvWriter : public Writer {
 public:
  explicit CsvWriter(const Request& r)
      : r_(r), solver_(r.solver == Solver::kComplete ? ",complete," : ",dialogue,") {
    // Built by appends: GCC 12 warns falsely (-Wrestrict) of a concatenation inlined here.
    option_ += ',';
    if (r.option != 0) option_ += std::to_string(r.option);
    option_ += ',';
    unit_ += ',';
    unit_ += csv_field(r.unit);
    family_ += ',';
    family_ += family_name(r.family);
  }

  void begin(std::string& out) const override {
    out += "row,option";
    for (const QuantityInfo& q : kQuantities) {
      out += ',';
      out += q.name;
    }
    out += ",status,warnings,length_unit,solver,point,solution,solutions,branch,";
    append_performance_csv_header(out);
    out += ",family,alpha,beta,F2_gap,horn_gap";
    if (r_.check) out += ",check,failed";
    if (r_.pattern.asked) {
      out += ',';
      append_pattern_csv_header(out);
    }
    out += "\n";
  }

  void row_head(std::int64_t row, std::string& out) const override { out += std::to_string(row); }

  // The branch's field, empty for a point with no design.
  void branch_text(int branch, std::string& out) const override {
    if (branch > 0) out += std::to_string(branch);
  }

  std::size_t row(const Design& d, const CheckReport* check, std::string& out,
                  std::vector<Remark>& /*remarks*/) const override {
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
    const std::size_t branch_at = out.size();
    out += ',';
    if (has_figures(d)) {
      append_performance_csv(out, d.performance);
    } else {
      out += empty_performance_;
    }
    out += family_;
    if (has_family_figures(d)) {
      const FamilyFigures f = family_figures(r_, d);
      out += ',';
      out += shortest(f.alpha);
      out += ',';
      out += shortest(f.beta);
      out += ',';
      out += shortest(f.f2_gap);
      out += ',';
      if (f.horn_gap) out += shortest(*f.horn_gap);
    } else {
      out += ",,,,";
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
    return branch_at;
  }

  void end(std::int64_t /*rows*/, std::int64_t /*failed*/, std::string& /*out*/) const override {}

 private:
  const Request& r_;
  std::string option_;
  std::string unit_;  // ",m": the length unit's field, the same in every row
  std::string solver_;
  std::string family_;  // ",classical Cassegrain": the family's field, the same in every row
  // The figures' fields of a point with no design, or of a design that is no physical antenna:
  // all empty.
  std::string empty_performance_ = std::string(kPerformanceKeys.size() - 1, ',');
};

}  // namespace

std::unique_ptr<Writer> make_csv_writer(const Request& r) { return std::make_unique<CsvWriter>(r); }

}  // namespace ombrelta::engine
