// The ray tracer. Each surface is an implicit function that is negative on the side a ray comes
// from and zero on the surface; a ray's first meeting with it is found by doubling the distance
// until the function turns positive and then halving the interval to the last bit of a double.
#include "geometry/raytrace.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace ombrelta {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr Vec2 kNowhere{kNaN, kNaN};

// A field of either record in double: the float record's widened exactly, the double design's as
// it is. The trace of either record reads its fields through it.
template <class Field>
constexpr double dbl(Field v) {
  return static_cast<double>(v);
}

Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 operator*(double s, Vec2 v) { return {s * v.x, s * v.y}; }
double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
double norm(Vec2 v) { return std::hypot(v.x, v.y); }
Vec2 unit(Vec2 v) { return (1.0 / norm(v)) * v; }
// Counter-clockwise by `angle`.
Vec2 rotate(Vec2 v, double angle) {
  return {v.x * std::cos(angle) - v.y * std::sin(angle), v.x * std::sin(angle) + v.y * std::cos(angle)};
}
// The angle from a to b, in (−π, π].
double angle_between(Vec2 a, Vec2 b) { return std::atan2(cross(a, b), dot(a, b)); }
// Mirror reflection of direction d at a surface with the given normal.
Vec2 reflect(Vec2 d, Vec2 normal) {
  const Vec2 n = unit(normal);
  return d - (2.0 * dot(d, n)) * n;
}
// The direction seen from F1 at ψ from the axis, towards the main reflector.
Vec2 seen_from_focus(double psi) { return {-std::cos(psi), std::sin(psi)}; }

// A meeting farther than 2^30 times the design's size is no meeting: out there the difference of
// two distances that the hyperbola's function takes has lost its digits to cancellation, and a
// ray that runs nearly along the paraboloid's opening belongs to no antenna.
constexpr int kMaxDoublings = 30;

// Where the ray from `origin` along `direction` first meets the surface f = 0, for an f that is
// negative at the origin. Nothing when the origin is not on the negative side or f does not turn
// positive along the ray within kMaxDoublings doublings of `scale`. Where the negative side is convex (inside the paraboloid, outside the
// branch around F1 seen from F2), the doubling stops at the first point past the surface, so the
// halving finds the first meeting.
template <typename Surface>
std::optional<Vec2> intersect(const Surface& f, Vec2 origin, Vec2 direction, double scale) {
  if (!(f(origin) < 0.0)) return std::nullopt;
  double lo = 0.0;
  double hi = scale;
  for (int k = 0; k < kMaxDoublings && !(f(origin + hi * direction) > 0.0); ++k) hi *= 2.0;
  if (!(f(origin + hi * direction) > 0.0)) return std::nullopt;
  for (int k = 0; k < 200; ++k) {
    const double mid = 0.5 * (lo + hi);
    if (mid == lo || mid == hi) break;
    (f(origin + mid * direction) <= 0.0 ? lo : hi) = mid;
  }
  return origin + (0.5 * (lo + hi)) * direction;
}

double largest(double a, double b) { return std::isnan(a) || std::isnan(b) ? kNaN : std::max(a, b); }

// The main reflector: the points as far from F1 (the origin) as from the directrix x = −2·F.
// Negative inside (on the focus side), zero on the surface.
struct Paraboloid {
  double F;
  double operator()(Vec2 p) const { return norm(p) - (p.x + 2.0 * F); }
  static Vec2 normal(Vec2 p) { return unit(p) - Vec2{1.0, 0.0}; }
};

// The subreflector: the branch around F1 of the hyperbola with foci F1 and F2 whose points are
// 2·A nearer to F1 than to F2. Negative on the feed's side of the branch, zero on it.
struct Hyperbola {
  Vec2 F1;
  Vec2 F2;
  double A;
  double operator()(Vec2 p) const { return norm(p - F2) - norm(p - F1) - 2.0 * A; }
  Vec2 normal(Vec2 p) const { return unit(p - F2) - unit(p - F1); }
};

// The direction from F2 of the feed ray at `turn` about the subreflector axis, looking back along
// it towards F1 (negative: towards the lower MR edge, see trace_design).
Vec2 feed_direction(Vec2 axis, double turn) { return rotate(-1.0 * axis, turn); }

// The angle ψ from the paraboloid axis at which F1 sees p: the inverse of seen_from_focus.
double focus_angle(Vec2 p) { return std::atan2(p.y, -p.x); }

}  // namespace

TracedGeometry trace_design(const DesignGeometry& g) { return trace_design(to_double(g)); }

TracedGeometry trace_design(const DoubleDesign& g) {
  const double F = dbl(g.F);
  const double C = dbl(g.C);
  const double A = dbl(g.A);
  const double THO = dbl(g.THO);
  const double THS = dbl(g.THS);
  const double THE = dbl(g.THE);

  TracedGeometry t;
  t.F1 = Vec2{0.0, 0.0};
  t.mr_axis = Vec2{-1.0, 0.0};
  t.F2 = t.mr_vertex = t.sr_vertex = t.sr_axis = kNowhere;
  t.mr_lower = t.mr_upper = t.sr_lower = t.sr_upper = kNowhere;
  for (TracedRay& ray : t.rays) ray.path.fill(kNowhere);
  t.departures = Departures{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN,
                            kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};

  // The foci, the vertices and the axes, as far as the quantities they stand on are numbers: a
  // design that cannot be traced can still be drawn that far.
  if (std::isfinite(F)) t.mr_vertex = Vec2{-F, 0.0};
  const Vec2 axis = seen_from_focus(THO);  // the SR axis, from F1 towards F2
  if (std::isfinite(THO)) {
    t.sr_axis = axis;
    if (std::isfinite(C)) t.F2 = (2.0 * C) * axis;
    if (std::isfinite(C) && std::isfinite(A)) t.sr_vertex = (C - A) * axis;
  }
  for (const double v : {F, C, A, THO, THS, THE}) {
    if (!std::isfinite(v)) {
      t.fault = TraceFault::kNotFinite;
      return t;
    }
  }
  if (!(F > 0.0)) {
    t.fault = TraceFault::kNoParaboloid;
    return t;
  }
  if (!(A > 0.0 && A < C)) {
    t.fault = TraceFault::kNoHyperbola;
    return t;
  }

  const Vec2 F1 = t.F1;
  const Vec2 F2 = t.F2;
  const Paraboloid paraboloid{F};
  const Hyperbola hyperbola{F1, F2, A};

  // 1. Each ray from the feed, looking back along the axis towards F1: the central one, and THE
  //    either way. Turning clockwise at F2 moves the hit point anticlockwise as seen from F1,
  //    which looks along the axis from the other end: towards the lower MR edge.
  const double turns[] = {0.0, -THE, THE};
  Departures& d = t.departures;
  d.focus_image = d.collimation = 0.0;
  double shortest_gap = std::numeric_limits<double>::infinity();
  Vec2 outgoing[3];
  for (int r = 0; r < 3; ++r) {
    TracedRay& ray = t.rays[static_cast<std::size_t>(r)];
    ray.path[0] = F2;
    ray.points = 1;
    const Vec2 from_feed = feed_direction(axis, turns[r]);
    const auto sr = intersect(hyperbola, F2, from_feed, C);
    if (!sr) {
      t.fault = TraceFault::kMissesSubreflector;
      return t;
    }
    ray.path[1] = *sr;
    ray.points = 2;
    // A hyperbola images one focus into the other: the reflected ray continues the line F1→sr.
    const Vec2 towards_mr = reflect(from_feed, hyperbola.normal(*sr));
    d.focus_image = std::max(d.focus_image, std::fabs(angle_between(unit(*sr - F1), towards_mr)));
    if (!(paraboloid(*sr) < 0.0)) {
      t.fault = TraceFault::kSubreflectorOutside;
      return t;
    }
    const auto mr = intersect(paraboloid, *sr, towards_mr, F);
    if (!mr) {
      t.fault = TraceFault::kMissesMainReflector;
      return t;
    }
    ray.path[2] = *mr;
    ray.points = 3;
    outgoing[r] = reflect(towards_mr, Paraboloid::normal(*mr));
    d.collimation = std::max(d.collimation, std::fabs(angle_between(Vec2{1.0, 0.0}, outgoing[r])));
    shortest_gap = std::min(shortest_gap, norm(*mr - F1) - norm(*sr - F1));
  }
  t.sr_margin = shortest_gap;
  t.sr_lower = t.rays[kLowerRay].path[1];
  t.sr_upper = t.rays[kUpperRay].path[1];
  t.mr_lower = t.rays[kLowerRay].path[2];
  t.mr_upper = t.rays[kUpperRay].path[2];

  // 2. Out to the aperture plane, through the foremost main reflector edge, and the path lengths.
  //    Equal lengths are what makes the aperture field in phase.
  t.aperture_x = std::max(t.mr_lower.x, t.mr_upper.x);
  double longest = -std::numeric_limits<double>::infinity();
  double shortest = std::numeric_limits<double>::infinity();
  for (int r = 0; r < 3; ++r) {
    TracedRay& ray = t.rays[static_cast<std::size_t>(r)];
    const Vec2 mr = ray.path[2];
    if (outgoing[r].x > 0.0) {
      ray.path[3] = mr + ((t.aperture_x - mr.x) / outgoing[r].x) * outgoing[r];
      ray.points = 4;
      ray.length = norm(ray.path[1] - ray.path[0]) + norm(ray.path[2] - ray.path[1]) +
                   norm(ray.path[3] - ray.path[2]);
    }
    longest = largest(longest, ray.length);
    shortest = -largest(-shortest, -ray.length);
  }
  d.path_length = (longest - shortest) / F;

  // 3. The traced points against the reported quantities.
  d.a_semi_axis = std::fabs(A - C / dbl(g.ECC)) / (C / dbl(g.ECC));
  d.sr_edge_angle = 0.0;
  d.mr_edge = 0.0;
  for (const int r : {kLowerRay, kUpperRay}) {
    const TracedRay& ray = t.rays[static_cast<std::size_t>(r)];
    const double psi = THO + (r == kLowerRay ? -THS : THS);
    d.sr_edge_angle =
        std::max(d.sr_edge_angle, std::fabs(angle_between(seen_from_focus(psi), unit(ray.path[1] - F1))));
    // The MR edge itself: the paraboloid point seen from F1 at THO ± THS.
    const auto edge = intersect(paraboloid, F1, seen_from_focus(psi), F);
    d.mr_edge = largest(d.mr_edge, edge ? norm(ray.path[2] - *edge) / F : kNaN);
  }
  d.chord = std::fabs(norm(t.sr_upper - t.sr_lower) - dbl(g.DS)) / dbl(g.DS);
  d.aperture = std::fabs((t.mr_upper.y - t.mr_lower.y) - dbl(g.DM)) / dbl(g.DM);
  d.centre = std::fabs(0.5 * (t.mr_upper.y + t.mr_lower.y) - dbl(g.XCEN)) / F;

  // The MR point on the SR axis; the feed stands DISTM in front of it (behind it if negative).
  const auto on_axis = intersect(paraboloid, F1, axis, F);
  if (on_axis) {
    t.mr_on_axis = *on_axis;
    t.feed_distance = norm(*on_axis) - 2.0 * C;
  }
  d.feed_distance = on_axis ? std::fabs(t.feed_distance - dbl(g.DISTM)) / F : kNaN;
  d.thv = 0.0;
  bool first_edge = true;
  for (const Vec2 sr_edge : {t.sr_lower, t.sr_upper}) {
    const double seen = on_axis ? std::fabs(angle_between(F1 - *on_axis, sr_edge - *on_axis)) : kNaN;
    if (first_edge || !(std::fabs(seen - dbl(g.THV)) <= d.thv)) t.edge_angle = seen;
    first_edge = false;
    d.thv = largest(d.thv, std::fabs(seen - dbl(g.THV)));
  }

  // The beam leaves the lower MR edge parallel to the axis; the subreflector's edge nearest to it
  // is the one farther from the axis: the one that feeds the upper MR edge while THO ≤ 90°, the
  // other one above.
  t.clearance = t.mr_lower.y - std::max(t.sr_upper.y, t.sr_lower.y);
  d.clearance_gap = std::fabs(t.clearance - dbl(g.CLR)) / F;
  d.clearance = std::fabs(dbl(g.CLR)) / F;
  return t;
}

namespace {

// `points` points of a section, evenly in the angle from `from` to `to` at which its focus sees
// them, each where the ray from that focus at the angle meets the surface. Empty when any of them
// is met nowhere or the count is below two.
template <typename Meeting>
std::vector<Vec2> section(double from, double to, int points, const Meeting& meeting) {
  std::vector<Vec2> out;
  if (points < 2 || !std::isfinite(from) || !std::isfinite(to)) return out;
  out.reserve(static_cast<std::size_t>(points));
  for (int i = 0; i < points; ++i) {
    const double angle = i + 1 == points ? to : from + (to - from) * (static_cast<double>(i) / (points - 1));
    const std::optional<Vec2> p = meeting(angle);
    if (!p) return {};
    out.push_back(*p);
  }
  return out;
}

bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

Sections trace_sections(const DesignGeometry& g, const TracedGeometry& t, int points) {
  return trace_sections(to_double(g), t, points);
}

Sections trace_sections(const DoubleDesign& g, const TracedGeometry& t, int points) {
  Sections s;
  const double F = dbl(g.F);
  const double A = dbl(g.A);
  const double C = dbl(g.C);
  const double THO = dbl(g.THO);
  const double THS = dbl(g.THS);
  const double THE = dbl(g.THE);

  // 1. The main reflector, between the edges its feed's edge rays reach, or else between the
  //    directions THO − THS and THO + THS at which the design says F1 sees them.
  if (F > 0.0 && std::isfinite(F)) {
    const Paraboloid paraboloid{F};
    const auto from_focus = [&](double psi) { return intersect(paraboloid, t.F1, seen_from_focus(psi), F); };
    s.mr_traced = finite(t.mr_lower) && finite(t.mr_upper);
    const double lower = s.mr_traced ? focus_angle(t.mr_lower) : THO - THS;
    const double upper = s.mr_traced ? focus_angle(t.mr_upper) : THO + THS;
    s.main_reflector = section(lower, upper, points, from_focus);
    if (s.mr_traced && !s.main_reflector.empty()) {
      s.main_reflector.front() = t.mr_lower;
      s.main_reflector.back() = t.mr_upper;
    }
    // On from the edge nearer the axis to the vertex, where F1 sees the paraboloid at 0.
    if (!s.main_reflector.empty() && (lower > 0.0) == (upper > 0.0) && lower != 0.0 && upper != 0.0) {
      const double nearer = std::fabs(lower) < std::fabs(upper) ? lower : upper;
      s.to_vertex = section(nearer, 0.0, points, from_focus);
      if (!s.to_vertex.empty()) s.to_vertex.front() = nearer == lower ? s.main_reflector.front() : s.main_reflector.back();
    }
  }

  // 2. The subreflector, between the points the feed sees at −THE and +THE about its axis (the
  //    meetings of the tracer's own edge rays).
  if (finite(t.F2) && finite(t.sr_axis) && A > 0.0 && A < C && std::isfinite(THE)) {
    const Hyperbola hyperbola{t.F1, t.F2, A};
    const auto from_feed = [&](double turn) {
      return intersect(hyperbola, t.F2, feed_direction(t.sr_axis, turn), C);
    };
    s.subreflector = section(-THE, THE, points, from_feed);
    if (!s.subreflector.empty() && finite(t.sr_lower) && finite(t.sr_upper)) {
      s.subreflector.front() = t.sr_lower;
      s.subreflector.back() = t.sr_upper;
    }
  }
  return s;
}

}  // namespace ombrelta
