#include "engine/study.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <thread>

#include "complete/families.h"
#include "engine/design_words.h"
#include "engine/performance.h"
#include "engine/soundness.h"
#include "geometry/degrees.h"
#include "geometry/options.h"
#include "geometry/rtflsp.h"
#include "geometry/sweep.h"

namespace ombrelta::engine {

std::int64_t row_count(const Request& r) {
  return std::accumulate(r.sweeps.begin(), r.sweeps.end(), std::int64_t{1},
                         [](std::int64_t rows, const SweepAxis& a) { return rows * a.rows; });
}

std::int64_t axis_index(const Request& r, std::int64_t row, std::size_t axis) {
  std::int64_t inner = 1;
  for (std::size_t k = axis + 1; k < r.sweeps.size(); ++k) inner *= r.sweeps[k].rows;
  return (row - 1) / inner % r.sweeps[axis].rows + 1;
}

Design solve_row(const Request& r, std::int64_t row) {
  Design d;
  d.row = row;
  for (const GivenValue& p : r.fixed) {
    const ParamInfo& param = param_info(p.param);
    d.g.*param.field = param.angle ? radians(p.value) : p.value;
  }
  for (std::size_t k = 0; k < r.sweeps.size(); ++k) {
    const SweepAxis& a = r.sweeps[k];
    const ParamInfo& param = param_info(a.param);
    d.g.*param.field = sweep_value(axis_index(r, row, k), a.start, a.step, param.angle);
  }
  Warnings& w = d.warnings;
  const Pause record = [&w](std::string_view message) {
    if (message == kNotBracketed) {
      ++w.not_bracketed;
    } else if (message == kTooManyIterations) {
      ++w.too_many_iterations;
    } else {
      if (!w.other.empty()) w.other += "; ";
      w.other += message;
    }
  };
  solve(d.g, r.option, record);
  return d;
}

namespace {

std::size_t quantity_of(Param p) {
  for (std::size_t i = 0; i < kQuantities.size(); ++i) {
    if (kQuantities[i].field == param_info(p).field) return i;
  }
  return 0;
}

}  // namespace

double& exact_field(DoubleDesign& d, Param p) { return d.*kDoubleFields[quantity_of(p)]; }

double exact_quantity(const DoubleDesign& d, std::size_t i) { return d.*kDoubleFields[i]; }

namespace {

// The i-th value of a sweep as the decimal it stands for, start + (i − 1)·step, rounded once:
// where start and step are whole multiples of 10^−k (k up to 15, the integers below 2^53),
// the integer sum divided by 10^k, which IEEE division rounds to the double nearest that decimal
// (0.2 by 0.01 gives 0.21, as typing 0.21 does, not 0.21000000000000002); else the sum in
// double.
double sweep_decimal(double start, double step, std::int64_t i) {
  constexpr double kExact = 9007199254740992.0;  // 2^53
  // The powers of ten up to 10^15, each exact in double.
  constexpr std::array<double, 16> kTens{1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  for (const double scale : kTens) {
    const double a = start * scale;
    const double b = step * scale;
    if (a != std::nearbyint(a) || b != std::nearbyint(b)) continue;
    const double sum = a + static_cast<double>(i - 1) * b;
    if (std::fabs(a) >= kExact || std::fabs(b) >= kExact || std::fabs(sum) >= kExact) break;
    return sum / scale;
  }
  return start + static_cast<double>(i - 1) * step;
}

}  // namespace

std::array<Prescribed, 4> typed_values(const Request& r, std::int64_t point) {
  std::array<Prescribed, 4> typed{};
  std::size_t k = 0;
  for (const GivenValue& f : r.fixed) typed[k++] = {f.param, f.exact};
  for (std::size_t a = 0; a < r.sweeps.size(); ++a) {
    const SweepAxis& axis = r.sweeps[a];
    if (axis.margin) continue;
    typed[k++] = {axis.param, sweep_decimal(axis.exact_start, axis.exact_step, axis_index(r, point, a))};
  }
  return typed;
}

double point_margin(const Request& r, std::int64_t point) {
  for (std::size_t a = 0; a < r.sweeps.size(); ++a) {
    const SweepAxis& axis = r.sweeps[a];
    if (axis.margin) return sweep_decimal(axis.exact_start, axis.exact_step, axis_index(r, point, a));
  }
  return r.margin;
}

ombrelta::Prescription point_prescription(const Request& r, std::int64_t point) {
  ombrelta::Prescription p;
  p.h = point_margin(r, point);
  p.given = typed_values(r, point);
  for (Prescribed& given : p.given) {
    if (param_info(given.param).angle) given.value *= kRadiansPerDegree;
  }
  return p;
}

namespace {

// The antenna figures of every design of a point. Without a feed pattern or a horn they cost a
// few closed forms (antenna/figures.h); with them, some hundred rays a design.
std::vector<Design> with_figures(const Request& r, std::vector<Design> designs) {
  const antenna::AntennaInputs in = inputs_for(r.performance, r.unit);
  for (Design& d : designs) {
    if (d.complete()) d.margin = point_margin(r, d.point);
    if (d.solutions == 0) continue;
    d.performance = d.family ? antenna::antenna_performance(*d.family, in) : antenna::antenna_performance(d.wide(), in);
    // F2 on the beam's edge but for rounding is not in it (engine/performance.h, feed_place): the
    // classical Gregorian's at h = 0, on the lower edge's ray by construction.
    if (feed_place(d.performance, d.wide()) == FeedPlace::kOnEdge) d.performance.feed_in_beam = false;
  }
  return designs;
}

std::vector<Design> solve_designs(const Request& r, std::int64_t point);

// What the compensated family of the request's classical one gives with its four values and
// margin (Compensation in study.h).
Compensation compensated_at(const Request& r, std::int64_t point) {
  FamilyPrescription fp;
  fp.family = is_gregorian(r.family) ? Family::kCompensatedGregorian : Family::kCompensatedCassegrain;
  if (fp.family == Family::kCompensatedGregorian && !r.margin_given) return Compensation::kNeedsMargin;
  if (!why_not_fixed(fp.family, r.params).empty()) return Compensation::kNone;
  const ombrelta::Prescription p = point_prescription(r, point);
  fp.given = p.given;
  fp.h = p.h;
  return solve_family(fp).designs.empty() ? Compensation::kNone : Compensation::kDesign;
}

// Whether a design's figures say that its feed alone cannot be tilted to cancel the
// cross-polarisation (performance_warnings' Mizuguchi warning).
bool beyond_feed_tilt(const antenna::Performance& p) {
  return !p.mizuguchi_met && p.mizuguchi_cone_misses_subreflector;
}

}  // namespace

DoubleDesign family_double(const FamilyDesign& f) {
  DoubleDesign d;
  d.DM = f.DM;
  d.F = f.F;
  d.THO = f.THO;
  d.DS = f.DS;
  d.A = f.A;
  d.C = f.C;
  d.THS = f.THS;
  d.THE = f.THE;
  d.ECC = f.ECC;
  d.DISTM = f.DISTM;
  d.CLR = f.CLR;
  d.XCEN = f.XCEN;
  d.H = f.H;
  // M = F2 + Lm·u(α) = (2·C + Lm)·u(α), F2 = 2·C·u(α) and Lm measured from F2 away from F1; the
  // half angle between M → E1 and M → E2 by its cosine, the dot product of the unit vectors.
  const Vec3 m = ((2 * f.C + f.DISTM) / (2 * f.C)) * feed_point(f);
  const std::array<Vec3, 2> edges = subreflector_edges(f);
  const Vec3 a = edges[0] - m;
  const Vec3 b = edges[1] - m;
  const double cosine = std::clamp(dot(a, b) / (norm(a) * norm(b)), -1.0, 1.0);
  d.THV = std::acos(cosine) / 2;
  return d;
}

FamilyDesign family_of(const Design& d) { return d.family ? *d.family : family_design(d.wide()); }

std::vector<Design> solve_point(const Request& r, std::int64_t point) {
  std::vector<Design> designs = with_figures(r, solve_designs(r, point));
  // A point run alone whose classical design warns that tilting the feed cannot compensate it:
  // whether the compensated geometry has a design at the same values, solved once for the point.
  if (row_count(r) == 1 && r.solver == Solver::kComplete && !is_compensated(r.family)) {
    std::optional<Compensation> found;
    for (Design& d : designs) {
      if (!has_figures(d) || !beyond_feed_tilt(d.performance)) continue;
      if (!found) found = compensated_at(r, point);
      d.compensation = *found;
    }
  }
  return designs;
}

namespace {

// The row of a point with no design: not a number in every quantity but the prescribed values,
// which keep what was prescribed (in double as given, in the float record rounded once).
Design no_design(std::int64_t point, const ombrelta::Prescription& p, const std::array<double, kParamCount>& typed,
                 std::shared_ptr<const NoDesign> none) {
  Design d;
  d.point = point;
  d.solver = "complete";
  d.solutions = 0;
  d.solution = 0;
  constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();
  for (const QuantityInfo& q : kQuantities) d.g.*q.field = kNaNf;
  for (const Prescribed& given : p.given) d.g.*param_info(given.param).field = static_cast<float>(given.value);
  d.exact = to_double(d.g);
  for (const Prescribed& given : p.given) exact_field(d.exact, given.param) = given.value;
  d.typed = typed;
  d.none = std::move(none);
  return d;
}

// A point of a family but the classical Cassegrain: every design solve_family finds, or one
// Design with solutions 0 whose `none` gives the family's first failure and, for a point run
// alone, where each prescribed value gives a design (feasible_ranges).
std::vector<Design> solve_family_designs(const Request& r, std::int64_t point) {
  const ombrelta::Prescription p = point_prescription(r, point);
  FamilyPrescription fp;
  fp.family = r.family;
  fp.given = p.given;
  if (r.margin_given) fp.h = p.h;
  std::array<double, kParamCount> typed{};
  for (const Prescribed& given : typed_values(r, point)) typed[static_cast<std::size_t>(given.param)] = given.value;
  const FamilySolution found = solve_family(fp);
  std::vector<Design> designs;
  if (found.designs.empty()) {
    NoDesign none;
    none.why = found.why;
    if (row_count(r) == 1) none.feasible = feasible_ranges(fp);
    Design d = no_design(point, p, typed, std::make_shared<const NoDesign>(std::move(none)));
    d.family_kind = r.family;
    designs.push_back(std::move(d));
    return designs;
  }
  designs.reserve(found.designs.size());
  for (std::size_t i = 0; i < found.designs.size(); ++i) {
    Design d;
    d.point = point;
    d.solver = "complete";
    d.family = found.designs[i];
    d.family_kind = r.family;
    d.exact = family_double(found.designs[i]);
    d.g = to_float(d.exact);
    d.typed = typed;
    d.solution = static_cast<int>(i + 1);
    d.solutions = static_cast<int>(found.designs.size());
    designs.push_back(std::move(d));
  }
  return designs;
}

std::vector<Design> solve_designs(const Request& r, std::int64_t point) {
  if (r.family != Family::kClassicalCassegrain) return solve_family_designs(r, point);
  if (r.solver == Solver::kDialogue) {
    Design d = solve_row(r, point);
    d.point = point;
    // A search that stopped short of the design its relations close is no design to build.
    if (const std::string shortfall = search_shortfall(d.g, r.option, r.unit); !shortfall.empty()) {
      d.warnings.other += (d.warnings.other.empty() ? "" : "; ") + shortfall;
    }
    std::vector<Design> one;
    one.push_back(std::move(d));
    return one;
  }
  const ombrelta::Prescription p = point_prescription(r, point);
  std::array<double, kParamCount> typed{};
  for (const Prescribed& given : typed_values(r, point)) typed[static_cast<std::size_t>(given.param)] = given.value;
  const std::vector<DoubleDesign> found = solve_any(p);
  std::vector<Design> designs;
  if (found.empty()) {
    // The feasible ranges cost some hundred solves: a sweep's or a grid's rows without a design
    // give the reason alone (about three solves); the point run alone gives its ranges too.
    designs.push_back(no_design(point, p, typed, std::make_shared<const NoDesign>(explain(p, row_count(r) == 1))));
    return designs;
  }
  designs.reserve(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    Design d;
    d.point = point;
    d.solver = "complete";
    d.exact = found[i];
    d.g = to_float(found[i]);
    d.typed = typed;
    d.solution = static_cast<int>(i + 1);
    d.solutions = static_cast<int>(found.size());
    designs.push_back(std::move(d));
  }
  return designs;
}

}  // namespace

void run_in_blocks(std::int64_t rows, int jobs, std::int64_t block_rows,
                   const std::function<void(Block&)>& compute, const std::function<void(Block&)>& emit,
                   const std::function<void(int started)>& ready, const StartThread& start) {
  const std::int64_t blocks = (rows + block_rows - 1) / block_rows;
  const auto fill = [&](std::int64_t b) {
    Block block;
    block.first = b * block_rows + 1;
    block.count = std::min(block_rows, rows - b * block_rows);
    compute(block);
    return block;
  };
  OrderedPool<Block> pool(blocks, jobs, kBlockWindow, fill, start);
  if (ready) ready(pool.started());
  pool.run(emit);
}

int default_jobs() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int cpus = CPU_COUNT(&allowed);
    if (cpus > 0) return cpus;
  }
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

std::vector<int> number_branches(BranchNumbering& numbering, std::span<const Found> found) {
  std::vector<int> branches(found.size(), 0);
  for (std::size_t k = 0; k < found.size();) {
    std::size_t end = k;
    std::vector<BranchKey> keys;
    for (; end < found.size() && found[end].point == found[k].point; ++end) {
      if (found[end].solutions > 0) keys.push_back(found[end].key);
    }
    const std::vector<int> numbers = numbering.next(found[k].point, keys);
    std::copy(numbers.begin(), numbers.end(), branches.begin() + static_cast<std::ptrdiff_t>(k));
    k = end;
  }
  return branches;
}

void check_row(const Request& r, const Design& d, CheckReport& report) {
  if (d.family) {
    check_family_design(*d.family, r.unit, r.performance.horn_diameter.value_or(0), r.blockage_tolerance, report);
    return;
  }
  const int tolerances = r.solver == Solver::kComplete ? 0 : r.option;
  check_design(d.g, tolerances, r.unit, report, d.margin, &d.performance, r.blockage_tolerance);
}

}  // namespace ombrelta::engine
