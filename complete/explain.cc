// The explanation of a prescription without a design: the first condition its nearest closure
// fails, and where each prescribed value would give one with the other three held. Steps of a
// feasible range:
//   1. the solution curve: with three values held, a free angle t fixes the designs in closed form
//      (t is THS, or Te where the three held values fix THS themselves);
//   2. the curve walked in t: where a physical condition turns, where the number of designs
//      changes (a fold in t, or To crossing 90°), and where the free value has an extremum, each
//      refined to rounding, and the curve's limits at the ends of t; these are the only places
//      the range can end;
//   3. between two consecutive such values, a physical design of the curve met on the walk, or
//      else one solve of the prescription, tells whether the whole stretch gives designs.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>
#include <optional>

#include "complete/eliminate.h"
#include "complete/polynomial.h"
#include "complete/solve_any.h"

namespace ombrelta {

namespace {

using enum Param;
using complete_detail::bit;
using complete_detail::Known;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = std::numbers::pi;
constexpr double kEps = std::numeric_limits<double>::epsilon();

// T = tan(To/2) is sought on [0, 1] (To ≤ 90°) and [1, kLargestT] (To ≥ 90°, up to 180° less
// 2e-8 rad).
constexpr double kLargestT = 1e8;

// ---------------------------------------------------------------------------------------------
// Step 1. The designs of the curve at t, on each side of To = 90°, ascending in To.
//
// Where three of Dm F To Ds are held, R1 and R2 fix x, T and F on their own (eliminate.cc): the
// closures of any one Te are the curve's designs, each taken with THE = t.
//
// Otherwise t = THS, x = tan(t/2), and two of the held values fix T and F (E is the held Te's,
// or follows from R3 where Lm is held and Te is not). With x known, every relation of
// eliminate.cc step 1 is a polynomial in T; on side σ, S(T) = T·(1 − x²) + σ·x·(1 − T²):
//   To held:  T itself; F as held, or from R1 with Dm; with Ds, Dm = (Ds·S + 2·h·x·(1 + T²)) /
//             ((T − x)(1 − T·x)) from R2; with Lm (and E), q = 4·x·F·(1 + T²) is linear in R3:
//             Dm = q/((1 − T·x)(1 + T·x)) and Ds = (q·(T − x)/(1 + T·x) − 2·h·x·(1 + T²))/S, so
//             q·(1 − W·(T − x)/((1 + T·x)·S)) = 4·x·Lm − 2·h·x·W·(1 + T²)/S.
//   Dm F:     R1, T² = (Dm − 4·F·x)/(x·(Dm·x + 4·F)).
//   Dm Ds:    R2, (Dm + 2·h − σ·Ds)·x·T² + (Ds·(1 − x²) − Dm·(1 + x²))·T + (Dm + 2·h + σ·Ds)·x = 0.
//   F Ds:     R2·(1 + T·x) with Dm from R1:
//             Ds·S·(1 + T·x) − 4·F·x·(1 + T²)(T − x) + 2·h·x·(1 + T²)(1 + T·x) = 0.
//   Dm Lm:    R3 with F from R1 and Ds from R2, times S:
//             4·x·Lm·S − Dm·(1 − x²T²)·S + W·(Dm·(T − x)(1 − T·x) − 2·h·x·(1 + T²)) = 0.
//   F Lm:     Ds = 4·x·(F·(1 + T²) − Lm)/W from R3 into the F Ds relation, times W.
//   Ds Lm:    K = 4·x·Lm + Ds·W = 4·x·F·(1 + T²) by R3, Dm = K/(1 − x²T²) by R1, into R2·(1 + T·x):
//             Ds·S·(1 + T·x) − K·(T − x) + 2·h·x·(1 + T²)(1 + T·x) = 0.
// F then follows from R1 (or K), and E, where Te is not held, from R3 with Dm and Ds:
//   E = (4·x·F·(1 + T²) − 4·x·Lm − Ds·(1 − x²)) / (2·x·Ds).

struct Branches {
  std::array<std::vector<DoubleDesign>, 2> side;  // [0]: To ≤ 90°, [1]: To ≥ 90°
  std::size_t count(int s) const { return side[static_cast<std::size_t>(s)].size(); }
};

class Curve {
 public:
  explicit Curve(const Known& held) : k_(held) {
    const unsigned core = bit(kDM) | bit(kF) | bit(kTHO) | bit(kDS);
    by_te_ = std::popcount(k_.mask & core) == 3;
    if (!by_te_) return;
    // The closures of the three with any Te: THS, To and F do not depend on it.
    Known four = k_;
    four.mask |= bit(kTHE);
    four.v[static_cast<std::size_t>(kTHE)] = kPi / 4;
    std::vector<DoubleDesign> others;
    complete_detail::candidates(four, closures_, &others);
    closures_.insert(closures_.end(), others.begin(), others.end());
  }

  // Values of t where a condition of the domain turns whatever the curve: THS = To and
  // THS = 180° − To where To is held, THS = Te where Te is, and Te = THS of each closure.
  std::vector<double> turns() const {
    std::vector<double> t;
    if (by_te_) {
      std::ranges::transform(closures_, std::back_inserter(t), &DoubleDesign::THS);
      return t;
    }
    if (k_.has(kTHO)) {
      t.push_back(k_[kTHO]);
      t.push_back(kPi - k_[kTHO]);
    }
    if (k_.has(kTHE)) t.push_back(k_[kTHE]);
    return t;
  }

  // Whether a design of the curve gives the held values back to 1e-9 (Lm compared with the
  // paraboloid's distance along the SR axis, as eliminate.cc does): near the corner THS, To → 90°
  // a nearly double root of T can leave one that does not.
  bool holds(const DoubleDesign& d) const {
    return std::ranges::all_of(kParams, [&](const ParamInfo& info) {
      if (!k_.has(info.param)) return true;
      const double want = k_[info.param];
      const double size = info.param == kDISTM ? std::fabs(want) + 2 * d.F / (1 + std::cos(d.THO)) : std::fabs(want);
      return std::fabs(param_value(d, info.param) - want) <= 1e-9 * size;
    });
  }

  // The designs at t; with `only` 0 or 1, those of that side alone (the other left empty).
  Branches at(double t, int only = -1) const {
    Branches b;
    if (by_te_) {
      for (const DoubleDesign& c : closures_) {
        b.side[c.THO <= kPi / 2 ? 0 : 1].push_back(forward_design(c.F, c.THO, c.THS, t, k_.h));
      }
    } else {
      for (int s = 0; s < 2; ++s) {
        if (only < 0 || s == only) on_side(t, s, b.side[static_cast<std::size_t>(s)]);
      }
    }
    for (auto& side : b.side) {
      std::sort(side.begin(), side.end(), [](const DoubleDesign& a, const DoubleDesign& c) { return a.THO < c.THO; });
    }
    return b;
  }

 private:
  void on_side(double ths, int side_index, std::vector<DoubleDesign>& out) const {
    const double x = std::tan(ths / 2);
    const double x2 = x * x;
    const double s = side_index == 0 ? 1 : -1;
    const double lo = side_index == 0 ? 0 : 1;
    const double hi = side_index == 0 ? 1 : kLargestT;
    const double h = k_.h;
    const bool te = k_.has(kTHE);
    const double E = te ? 1 / std::tan(k_[kTHE]) : 0;
    const double W = 1 - x2 + 2 * x * E;
    const double Dm = k_[kDM];
    const double F_held = k_[kF];
    const double Ds = k_[kDS];
    const double Lm = k_[kDISTM];
    const auto S_of = [&](double T) { return T * (1 - x2) + s * x * (1 - T * T); };
    const auto f_from_r1 = [&](double dm, double T) { return dm * (1 - x2 * T * T) / (4 * x * (1 + T * T)); };
    const auto emit = [&](double T, double F) {
      if (!(T >= lo && T <= hi)) return;
      double e = E;
      if (!te) {
        const double T2 = T * T;
        const double dm = k_.has(kDM) ? Dm : 4 * F * x * (1 + T2) / (1 - x2 * T2);
        const double ds = k_.has(kDS) ? Ds : (dm * (T - x) * (1 - T * x) - 2 * h * x * (1 + T2)) / S_of(T);
        e = (4 * x * F * (1 + T2) - 4 * x * Lm - ds * (1 - x2)) / (2 * x * ds);
      }
      out.push_back(forward_design(F, 2 * std::atan(T), ths, std::atan2(1.0, e), h));
    };
    const Poly S = quadratic(s * x, 1 - x2, -s * x);
    const Poly one_plus_xT = linear(1, x);
    const Poly one_minus_xT = linear(1, -x);
    const Poly T_minus_x = linear(-x, 1);
    const Poly one_plus_T2 = quadratic(1, 0, 1);
    const Poly one_minus_x2T2 = quadratic(1, 0, -x2);
    const auto each_root = [&](const Poly& p, const auto& f_of_T) {
      const RootList r = roots_in(p, lo, hi);
      for (int i = 0; i < r.n; ++i) {
        const double T = r.x[static_cast<std::size_t>(i)];
        emit(T, f_of_T(T));
      }
    };
    if (k_.has(kTHO)) {
      const double T = std::tan(k_[kTHO] / 2);
      const double T2 = T * T;
      double F = F_held;
      if (k_.has(kF)) {
      } else if (k_.has(kDM)) {
        F = f_from_r1(Dm, T);
      } else if (k_.has(kDS)) {
        F = f_from_r1((Ds * S_of(T) + 2 * h * x * (1 + T2)) / ((T - x) * (1 - T * x)), T);
      } else {
        const double S_T = S_of(T);
        const double q = (4 * x * Lm - 2 * h * x * W * (1 + T2) / S_T) / (1 - W * (T - x) / ((1 + T * x) * S_T));
        F = q / (4 * x * (1 + T2));
      }
      emit(T, F);
      return;
    }
    if (k_.has(kDM) && k_.has(kF)) {
      const double u = (Dm - 4 * F_held * x) / (x * (Dm * x + 4 * F_held));
      if (u > 0) emit(std::sqrt(u), F_held);
      return;
    }
    const auto from_dm = [&](double T) { return f_from_r1(Dm, T); };
    const auto held_f = [&](double) { return F_held; };
    if (k_.has(kDM) && k_.has(kDS)) {
      each_root(quadratic((Dm + 2 * h + s * Ds) * x, Ds * (1 - x2) - Dm * (1 + x2), (Dm + 2 * h - s * Ds) * x), from_dm);
    } else if (k_.has(kF) && k_.has(kDS)) {
      each_root(Ds * (S * one_plus_xT) - (4 * F_held * x) * (one_plus_T2 * T_minus_x) +
                    (2 * h * x) * (one_plus_T2 * one_plus_xT),
                held_f);
    } else if (k_.has(kDM)) {  // Dm Lm, Te held
      each_root((4 * x * Lm) * S - Dm * (one_minus_x2T2 * S) +
                    W * (Dm * (T_minus_x * one_minus_xT) - (2 * h * x) * one_plus_T2),
                from_dm);
    } else if (k_.has(kF)) {  // F Lm, Te held
      each_root((4 * x) * ((F_held * one_plus_T2 - constant(Lm)) * (S * one_plus_xT)) -
                    W * ((4 * F_held * x) * (one_plus_T2 * T_minus_x) - (2 * h * x) * (one_plus_T2 * one_plus_xT)),
                held_f);
    } else {  // Ds Lm, Te held
      const double K = 4 * x * Lm + Ds * W;
      each_root(Ds * (S * one_plus_xT) - K * T_minus_x + (2 * h * x) * (one_plus_T2 * one_plus_xT),
                [&](double T) { return K / (4 * x * (1 + T * T)); });
    }
  }

  Known k_;
  bool by_te_ = false;
  std::vector<DoubleDesign> closures_;
};

// ---------------------------------------------------------------------------------------------
// Step 2. The curve walked in t over (0°, 90°): kCurveSteps even steps, with samples 1e-12 to
// 1e-3 of 90° from each end added. Between two neighbouring samples a design of one side keeps
// its place in To order while the number of designs on that side stays the same.

inline constexpr std::size_t kEndSamples = 10;

// A physical stretch of the curve can be narrower than a step where it begins at a turn known
// beforehand (THS just below a held To): samples 1e-12 to 1e-1 of the turn's value either side
// of it find it.
std::vector<double> curve_samples(const std::vector<double>& turns) {
  std::vector<double> t;
  const double right = kPi / 2;
  for (int k = 12; k >= 3; --k) t.push_back(std::pow(10.0, -k) * right);  // kEndSamples
  for (int j = 1; j < kCurveSteps; ++j) t.push_back(right * j / kCurveSteps);
  for (int k = 3; k <= 12; ++k) t.push_back((1 - std::pow(10.0, -k)) * right);
  const double first = t.front();
  const double last = t.back();
  for (const double turn : turns) {
    for (int k = 1; k <= 12; ++k) {
      for (const double side : {-1.0, 1.0}) {
        const double v = turn * (1 + side * std::pow(10.0, -k));
        if (v > first && v < last) t.push_back(v);
      }
    }
  }
  std::sort(t.begin(), t.end());
  t.erase(std::unique(t.begin(), t.end()), t.end());
  return t;
}

class Walk {
 public:
  Walk(const Curve& curve, Param free) : curve_(curve), free_(free) {}

  // Values the walk met physical designs at, ascending (after ends()).
  const std::vector<double>& witnesses() const { return witnesses_; }

  // Every value the free parameter's range can end at.
  std::vector<double> ends() {
    const std::vector<double> t = curve_samples(curve_.turns());
    std::vector<Branches> at;
    at.reserve(t.size());
    std::ranges::transform(t, std::back_inserter(at), [&](double v) { return curve_.at(v); });
    for (const Branches& b : at) {
      for (const auto& side : b.side) {
        for (const DoubleDesign& d : side) {
          if (physical(d) && curve_.holds(d)) witnesses_.push_back(value(d));
        }
      }
    }
    for (int s = 0; s < 2; ++s) {
      for (std::size_t j = 0; j + 1 < t.size(); ++j) step(s, t[j], at[j], t[j + 1], at[j + 1]);
      for (std::size_t j = 1; j + 1 < t.size(); ++j) extremum(s, t, at, j);
      // The curve's limits at 0° and 90°, where it has one.
      std::vector<const Branches*> from_zero;
      std::vector<const Branches*> to_right;
      for (std::size_t k = 0; k < kEndSamples; ++k) {
        from_zero.push_back(&at[kEndSamples - 1 - k]);
        to_right.push_back(&at[t.size() - kEndSamples + k]);
      }
      limit(s, from_zero);
      limit(s, to_right);
    }
    std::sort(witnesses_.begin(), witnesses_.end());
    return values_;
  }

 private:
  double value(const DoubleDesign& d) const { return param_value(d, free_); }

  void add_physical(const std::vector<DoubleDesign>& designs) {
    for (const DoubleDesign& d : designs) {
      if (physical(d)) values_.push_back(value(d));
    }
  }

  // The value's limit at an end of t from the samples 1e-3 to 1e-12 of 90° from it (`seq`,
  // farthest first). Where the differences d of successive values shrink in one sense
  // (r = d_k/d_(k−1) in (0, 0.9)), the value converges like a power of the distance to the end, and
  // the limit is v_k + d_k·r/(1 − r) (Richardson's extrapolation of a geometric tail), taken from
  // the nearest samples before rounding makes the differences stray; where they grow from the
  // start, the value runs off towards 0 or infinity and the curve has no end there.
  void limit(int s, const std::vector<const Branches*>& seq) {
    const auto side = static_cast<std::size_t>(s);
    const std::size_t n = seq.front()->count(s);
    if (std::ranges::any_of(seq, [&](const Branches* b) { return b->count(s) != n; })) return;
    for (std::size_t i = 0; i < n; ++i) {
      if (!physical(seq.back()->side[side][i])) continue;
      std::optional<double> best;
      for (std::size_t k = 2; k < seq.size(); ++k) {
        const double v = value(seq[k]->side[side][i]);
        const double d = v - value(seq[k - 1]->side[side][i]);
        const double r = d / (value(seq[k - 1]->side[side][i]) - value(seq[k - 2]->side[side][i]));
        if (d == 0) {
          best = v;
          break;
        }
        if (!(r > 0 && r < 0.9)) break;
        best = v + d * r / (1 - r);
      }
      if (best) values_.push_back(*best);
    }
  }

  // From t0 to t1 on side s: a change of count (bisected to where it happens, the designs on each
  // side of it kept, and each part walked on its own, to a depth of four changes), or a design
  // that turns physical or stops being so (bisected to the turn).
  struct Segment {
    double t0;
    Branches b0;
    double t1;
    Branches b1;
    int depth;
  };

  void step(int s, double t0, const Branches& b0, double t1, const Branches& b1) {
    std::vector<Segment> todo;
    todo.push_back(Segment{t0, b0, t1, b1, 0});
    while (!todo.empty()) {
      Segment g = std::move(todo.back());
      todo.pop_back();
      if (g.b0.count(s) == g.b1.count(s)) {
        turns(s, g.t0, g.b0, g.t1, g.b1);
        if (g.depth > 0) extremum_inside(s, g.t0, g.b0, g.t1, g.b1);
        continue;
      }
      if (g.depth > 3) continue;
      const auto side = static_cast<std::size_t>(s);
      double lo_t = g.t0;
      double hi_t = g.t1;
      Branches lo = g.b0;
      Branches hi = g.b1;
      for (int k = 0; k < 80 && hi_t - lo_t > 4 * kEps * hi_t; ++k) {
        const double mid = 0.5 * (lo_t + hi_t);
        Branches m = curve_.at(mid, s);
        if (m.count(s) == g.b0.count(s)) {
          lo_t = mid;
          lo = std::move(m);
        } else {
          hi_t = mid;
          hi = std::move(m);
        }
      }
      add_physical(lo.side[side]);
      add_physical(hi.side[side]);
      if (lo_t > g.t0) todo.push_back(Segment{g.t0, g.b0, lo_t, lo, g.depth + 1});
      if (hi_t < g.t1) todo.push_back(Segment{hi_t, hi, g.t1, g.b1, g.depth + 1});
    }
  }

  // From t0 to t1 on side s, with as many designs at both: each design that turns physical or
  // stops being so, bisected to the turn.
  void turns(int s, double t0, const Branches& b0, double t1, const Branches& b1) {
    const auto side = static_cast<std::size_t>(s);
    for (std::size_t i = 0; i < b0.count(s); ++i) {
      const bool p0 = physical(b0.side[side][i]);
      if (p0 == physical(b1.side[side][i])) continue;
      double a = t0;
      double b = t1;
      DoubleDesign inside = p0 ? b0.side[side][i] : b1.side[side][i];
      for (int k = 0; k < 80 && b - a > 4 * kEps * b; ++k) {
        const double mid = 0.5 * (a + b);
        const Branches m = curve_.at(mid, s);
        if (m.count(s) != b0.count(s)) break;  // a fold inside the turn: what was found stands
        const bool pm = physical(m.side[side][i]);
        if (pm) inside = m.side[side][i];
        ((pm == p0) ? a : b) = mid;
      }
      values_.push_back(value(inside));
    }
  }

  // A physical design whose free value is larger (or smaller) than at both neighbours: golden
  // section on [t[j−1], t[j+1]] to the extremum.
  void extremum(int s, const std::vector<double>& t, const std::vector<Branches>& at, std::size_t j) {
    const auto side = static_cast<std::size_t>(s);
    const std::size_t n = at[j].count(s);
    if (at[j - 1].count(s) != n || at[j + 1].count(s) != n) return;
    for (std::size_t i = 0; i < n; ++i) {
      const DoubleDesign& mid = at[j].side[side][i];
      if (!physical(mid)) continue;
      const double v0 = value(at[j - 1].side[side][i]);
      const double v1 = value(mid);
      const double v2 = value(at[j + 1].side[side][i]);
      const bool top = v1 > v0 && v1 >= v2;
      const bool bottom = v1 < v0 && v1 <= v2;
      if (top || bottom) values_.push_back(golden(s, i, n, t[j - 1], t[j + 1], v1, top));
    }
  }

  // Between the samples next to a change of count and the change itself, which the test of three
  // neighbours above does not reach: where the value at the middle of [t0, t1] lies above (or
  // below) both ends', golden section to the extremum.
  void extremum_inside(int s, double t0, const Branches& b0, double t1, const Branches& b1) {
    const auto side = static_cast<std::size_t>(s);
    const std::size_t n = b0.count(s);
    const double mid_t = 0.5 * (t0 + t1);
    const Branches m = curve_.at(mid_t, s);
    if (m.count(s) != n) return;
    for (std::size_t i = 0; i < n; ++i) {
      if (!physical(m.side[side][i])) continue;
      const double v0 = value(b0.side[side][i]);
      const double v1 = value(m.side[side][i]);
      const double v2 = value(b1.side[side][i]);
      const bool top = v1 > v0 && v1 > v2;
      const bool bottom = v1 < v0 && v1 < v2;
      if (top || bottom) values_.push_back(golden(s, i, n, t0, t1, v1, top));
    }
  }

  // The largest (top) or smallest value of design i of side s on [a, b] among physical designs,
  // while the side keeps n designs, starting from `best`.
  double golden(int s, std::size_t i, std::size_t n, double a, double b, double best, bool top) {
    const auto side = static_cast<std::size_t>(s);
    const auto at_t = [&](double tt) {
      const Branches m = curve_.at(tt, s);
      if (m.count(s) != n || !physical(m.side[side][i])) return std::numeric_limits<double>::quiet_NaN();
      const double v = value(m.side[side][i]);
      return top ? v : -v;
    };
    constexpr double kGolden = 0.6180339887498949;
    double c = b - kGolden * (b - a);
    double d = a + kGolden * (b - a);
    double fc = at_t(c);
    double fd = at_t(d);
    for (int k = 0; k < 100 && b - a > 4 * kEps * b; ++k) {
      if (!(fc <= fd) && !std::isnan(fc)) {  // fc > fd, or fd not a number
        b = d;
        d = c;
        fd = fc;
        c = b - kGolden * (b - a);
        fc = at_t(c);
      } else {
        a = c;
        c = d;
        fc = fd;
        d = a + kGolden * (b - a);
        fd = at_t(d);
      }
      for (const double f : {fc, fd}) {
        if (!std::isnan(f)) best = top ? std::max(best, f) : std::min(best, -f);
      }
    }
    return best;
  }

  const Curve& curve_;
  Param free_;
  std::vector<double> values_;
  std::vector<double> witnesses_;
};

// ---------------------------------------------------------------------------------------------
// Step 3. The range from its possible ends: each stretch between two of them (and the domain's
// bounds) gives designs throughout or nowhere, so one solve at its middle tells which.

bool feasible(Prescription p, std::size_t i, double v) {
  p.given[i].value = v;
  return !solve_any(p).empty();
}

FeasibleRange feasible_range(const Prescription& p, std::size_t i) {
  const Param param = p.given[i].param;
  const bool angle = param_info(param).angle;
  const double top = !angle ? kInf : param == kTHO ? kPi : kPi / 2;
  Known held = complete_detail::known_of(p);
  held.mask &= ~bit(param);
  FeasibleRange range{param, {}};
  if (complete_detail::own_failure(held)) return range;
  const Curve curve(held);
  Walk walk(curve, param);
  std::vector<double> ends = walk.ends();
  const std::vector<double>& witnesses = walk.witnesses();
  // An end within rounding of a domain bound is that bound: the curve reaches Ds = 0 where THS
  // reaches To (h = 0), and the turn found there has a Ds of the size of rounding (lengths are
  // compared with the largest held one).
  double scale = 1;
  if (!angle) {
    scale = 0;
    for (const ParamInfo& info : kParams) {
      if (held.has(info.param) && !info.angle) scale = std::max(scale, held[info.param]);
    }
    if (!(scale > 0)) scale = 1;
  }
  const double near_bound = 1e-12 * (angle ? top : scale);
  // Likewise a length 1e12 times the held ones stands for infinity: the curve runs off there as
  // THS nears 0° or 90°, its last samples' values are no ends, and no solve can tell (the
  // solver's limit, Dm/Ds near 1e8, lies far below).
  // A length within a factor 4 of the largest double is one too (the curve overflows on its way
  // there), and the last stretch's middle, twice its start, stays finite.
  const double below_top = angle ? top - near_bound : std::min(1e12 * scale, std::numeric_limits<double>::max() / 4);
  std::erase_if(ends, [&](double v) { return !(v > near_bound && v < below_top); });
  std::sort(ends.begin(), ends.end());
  ends.erase(std::unique(ends.begin(), ends.end(),
                         [](double a, double b) { return b - a <= 1e-12 * std::fabs(b); }),
             ends.end());
  if (ends.empty()) return range;
  // The stretches: (0, e1), (e1, e2), …, (en, top).
  const auto middle = [&](std::size_t k) {
    if (k == 0) return ends[0] / 2;
    if (k == ends.size()) return angle ? 0.5 * (ends[k - 1] + top) : 2 * ends[k - 1];
    return angle ? 0.5 * (ends[k - 1] + ends[k]) : std::sqrt(ends[k - 1]) * std::sqrt(ends[k]);
  };
  // A stretch holding a physical design of the curve gives designs: that one is a design of the
  // four values (the solve is asked only about the others, and would miss the first where the
  // design lies beyond its accuracy, Dm/Ds above 1e8).
  // A witness counts a little inside the stretch: next to the curve's end at a corner of the
  // domain (THS and To near 90°) the last samples carry the rounding of a nearly double root.
  const auto holds_witness = [&](std::size_t k) {
    const double lo = k == 0 ? 0 : ends[k - 1];
    const double hi = k == ends.size() ? top : ends[k];
    const double margin = 1e-3 * (angle ? hi - lo : 1);
    const double from = angle ? lo + margin : lo * (1 + margin);
    const double to = angle ? hi - margin : hi * (1 - margin);
    const auto at = std::upper_bound(witnesses.begin(), witnesses.end(), from);
    return at != witnesses.end() && *at < to;
  };
  bool inside = false;
  Interval cur{};
  for (std::size_t k = 0; k <= ends.size(); ++k) {
    const bool f = holds_witness(k) || feasible(p, i, middle(k));
    if (f && !inside) {
      cur = Interval{k == 0 ? 0 : ends[k - 1], top, k == 0, true};
      inside = true;
    } else if (!f && inside) {
      cur.hi = ends[k - 1];
      cur.hi_bound = false;
      range.intervals.push_back(cur);
      inside = false;
    }
  }
  if (inside) range.intervals.push_back(cur);
  return range;
}

}  // namespace

NoDesign explain(const Prescription& p, bool ranges) {
  NoDesign out;
  const std::array<Param, 4> params{p.given[0].param, p.given[1].param, p.given[2].param, p.given[3].param};
  if (!fixes_design(params)) {
    out.why = why_not_fixed(params);
    return out;
  }
  const Known k = complete_detail::known_of(p);
  out.first_failure = complete_detail::own_failure(k);
  if (!out.first_failure) {
    std::vector<DoubleDesign> physical_ones;
    std::vector<DoubleDesign> others;
    complete_detail::candidates(k, physical_ones, &others);
    // The candidate nearest to being a design: the fewest failed conditions, and of those the one
    // that fails the latest first condition (it got furthest through the list).
    std::size_t best_count = kPhysicalCount + 1;
    for (const DoubleDesign& d : others) {
      const std::vector<Physical> failed = physical_failures(d);
      if (failed.empty()) continue;
      if (failed.size() < best_count || (failed.size() == best_count && failed.front() > *out.first_failure)) {
        best_count = failed.size();
        out.first_failure = failed.front();
        out.nearest = d;
      }
    }
  }
  out.why = out.first_failure ? std::string(physical_rule(*out.first_failure)) + " fails"
                              : std::string("no THS in (0, 90 deg) closes the relations");
  // A Te of 90° or more fails Te < THS whatever the other values: THS < To and To + THS < 180°
  // hold THS below 90° in every design.
  if (k.has(kTHE) && !(k[kTHE] < kPi / 2) && out.first_failure == Physical::kTeBelowThs && !out.nearest) {
    out.why = "Te < 90 deg fails: THS lies below 90 deg in every design, and Te below THS";
  }
  if (!ranges) return out;
  for (std::size_t i = 0; i < 4; ++i) out.feasible.push_back(feasible_range(p, i));
  return out;
}

}  // namespace ombrelta
