// The meshes: one pattern of directions about a cone's axis, carried onto each surface by the
// ray from its focus.
#include "mesh/mesh.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "complete/families.h"

namespace ombrelta {

namespace {

// The cone of directions a surface is parametrised by: its axis, two unit vectors across it
// (azimuth 0 along e1, π/2 along e2) and its half angle.
struct Cone {
  Vec3 axis;
  Vec3 e1;
  Vec3 e2;
  double half_angle;
};

// cos and sin of the azimuth 2π·k/n, exact where they are 0 or ±1, so that the points in the plane
// of symmetry lie in it exactly.
std::pair<double, double> azimuth(int k, int n) {
  if (k == 0) return {1.0, 0.0};
  if (2 * k == n) return {-1.0, 0.0};
  if (4 * k == n) return {0.0, 1.0};
  if (4 * k == 3 * n) return {0.0, -1.0};
  const double phi = 2 * std::numbers::pi * k / n;
  return {std::cos(phi), std::sin(phi)};
}

// The square of the radius of the smallest circle around the plane triangle a, b, c (see
// mesh.h): the circumradius when no angle is obtuse, half the longest side when one is.
double enclosing_radius_squared(std::array<double, 2> a, std::array<double, 2> b, std::array<double, 2> c) {
  const auto sq = [](const std::array<double, 2>& p, const std::array<double, 2>& q) {
    return (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]);
  };
  const double la = sq(b, c);
  const double lb = sq(c, a);
  const double lc = sq(a, b);
  const double longest = std::max({la, lb, lc});
  if (longest >= la + lb + lc - longest) return longest / 4;
  // R = (|a|·|b|·|c|) / (4·area) and 2·area = |cross|, so R² = la·lb·lc / (4·cross²).
  const double cross = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
  return la * lb * lc / (4 * cross * cross);
}

// The main reflector: a direction u from F1 meets the paraboloid at 2·F/(1 − u·z) from it. A
// point P of it is as far from F1 as from the directrix plane z = −F (the vertex plane lies
// halfway): |P − F1| = P.z + F, and with P = F1 + r·u, r = r·u.z + 2·F.
struct Paraboloid {
  Vec3 F1;
  double F;
  Vec3 point(const Vec3& u) const { return F1 + (2 * F / (1 - u.z)) * u; }
  // The bisector of −u (towards F1) and z (the outgoing beam): the mirror's normal, towards the
  // feed side; |z − u|² = 2·(1 − u·z).
  static Vec3 normal(const Vec3& u, const Vec3& /*point*/) {
    return (1.0 / std::sqrt(2 * (1 - u.z))) * Vec3{-u.x, -u.y, 1 - u.z};
  }
  // The graph's plane (the aperture plane) and its Hessian bound.
  static std::array<double, 2> projected(const Vec3& p) { return {p.x, p.y}; }
  double curvature() const { return 1 / (2 * F); }
};

// The subreflector: a direction v from F2, at t from the line F2 → F1, meets the conic at
// ρ = (C² − A²)/(C·cos t − A) from F2, the hyperboloid's branch around F1 and the ellipsoid alike.
// A point Q of the branch has |Q − F1| = |Q − F2| − 2·A; with Q − F1 = (F2 − F1) + ρ·v,
// |F2 − F1| = 2·C and (F2 − F1)·v = −2·C·cos t, squaring gives
// 4·C² − 4·C·ρ·cos t + ρ² = ρ² − 4·A·ρ + 4·A², so ρ·(C·cos t − A) = C² − A². A point of the
// ellipsoid has |Q − F1| = 2·A − |Q − F2|, whose square gives the same equation term by term
// (both sides of ρ·(A − C·cos t) = A² − C² positive there, A > C). With the feed along the axis
// (every classical design) t is the angle from the feed axis that the ring is made at; a tilted
// feed (the compensated families) measures it from the line to F1.
struct Conic {
  Vec3 F1;
  Vec3 F2;
  Vec3 e1;  // across the conic's axis in the plane of symmetry; x is the other
  double A;
  double C;
  double B2;  // C² − A²: negative for the ellipsoid
  double K;   // the bound on the graph's Hessian (mesh.h)
  bool ellipsoid = false;
  bool tilted = false;  // the feed axis off the line F2 → F1
  Vec3 towards_F1{};    // unit, F2 → F1, for a tilted feed
  Vec3 point(const Vec3& v, double cos_t) const {
    const double c = tilted ? dot(v, towards_F1) : cos_t;
    return F2 + (B2 / (C * c - A)) * v;
  }
  // The bisector of the reflected ray and the reversed incoming one, on F2's side: a mirror that
  // images F2 into F1 sends the ray on from F1 (the hyperboloid, the unit vector from F1) or
  // through it (the ellipsoid, towards F1).
  Vec3 normal(const Vec3& v, const Vec3& point) const {
    return ellipsoid ? unit(unit(F1 - point) - v) : unit(unit(point - F1) - v);
  }
  std::array<double, 2> projected(const Vec3& p) const { return {p.x, dot(p, e1)}; }
  double curvature() const { return K; }
  // The ellipsoid's bound over one triangle, of its vertices' largest distance from the axis
  // (conic_curvature below: the disc of that radius holds the projected triangle): what the
  // ellipsoid's fast-growing curvature far from its vertex asks of that triangle alone.
  double curvature_over(const std::array<std::array<double, 2>, 3>& q) const {
    double rho2 = 0;
    for (const auto& p : q) {
      const double across = p[1] - axis_e1;
      rho2 = std::max(rho2, p[0] * p[0] + across * across);
    }
    const double minor2 = -B2;
    const double r = std::max(0.0, 1 - rho2 / minor2);
    return A / minor2 / (r * std::sqrt(r));
  }
  double axis_e1 = 0;  // the conic axis's coordinate along e1 (it runs through F1, square to e1)
};

struct Surfaces {
  Cone main_cone;
  Cone sub_cone;
  Paraboloid paraboloid;
  Conic conic;
};

// The main reflector's cone of directions at F1: about the direction seen at THO from the axis,
// half angle THS, in every family (geometry/family.h: the feed's cone leaves F1 as that cone).
Cone main_cone(double THO, double THS) {
  const double s = std::sin(THO);
  const double c = std::cos(THO);
  return Cone{Vec3{0.0, s, -c}, Vec3{0.0, c, s}, Vec3{-1.0, 0.0, 0.0}, THS};
}

Surfaces surfaces(const DoubleDesign& d) {
  const Frame3d f = frame_3d(d);
  const double s = std::sin(d.THO);
  const double c = std::cos(d.THO);
  // The direction seen from F1 at THO from the axis, and its derivative in THO (towards the upper
  // edge). For the main reflector e2 = e1 × axis = −x makes azimuths turn so that the triangles,
  // wound with increasing azimuth, face F1; for the subreflector the axis is reversed and
  // e2 = e1 × feed_axis = +x makes them face F2. In both, e1 × e2 points from the surface back
  // along the cone's axis towards the focus: the fan (centre, azimuth k, azimuth k + 1) has the
  // right-hand normal r²·(e1 × e2) plus terms across the axis, r being the distance from the focus.
  const Vec3 towards_mr{0.0, s, -c};
  const Vec3 upward{0.0, c, s};
  Surfaces out{
      Cone{towards_mr, upward, Vec3{-1.0, 0.0, 0.0}, d.THS},
      Cone{f.feed_axis, upward, Vec3{1.0, 0.0, 0.0}, d.THE},
      Paraboloid{f.F1, d.F},
      Conic{f.F1, f.F2, upward, d.A, d.C, (d.C - d.A) * (d.C + d.A), d.A / ((d.C - d.A) * (d.C + d.A))},
  };
  return out;
}

// The largest angle of a feed ray from the line F2 → F1: the feed cone's half angle beyond the
// feed axis's tilt from that line.
double widest_feed_angle(const FamilyDesign& d) { return std::fabs(d.BETA) + d.THE; }

// The Hessian bound of the conic as a graph along its axis over the plane square to it through
// its centre, ρ the distance from the axis:
//   - the hyperboloid, g = A·√(1 + ρ²/B²), B² = C² − A²: A/B², at its vertex (mesh.h);
//   - the ellipsoid, ρ²/B² + s²/A² = 1 with B² = A² − C², the half beyond the centre
//     g = A·√(1 − ρ²/B²): g' = −(A/B²)·ρ·(1 − ρ²/B²)^(−1/2), so radially
//     g'' = −(A/B²)·(1 − ρ²/B²)^(−3/2) and around g'/ρ = −(A/B²)·(1 − ρ²/B²)^(−1/2), −g convex
//     and both eigenvalues growing with ρ, the radial one the larger. Over a triangle whose
//     projected vertices lie within ρ ≤ ρmax (a disc, convex: the whole projected triangle does)
//     they are at most K = (A/B²)·(1 − ρmax²/B²)^(−3/2), and mesh.h's chord argument holds for −g.
//     The bound is taken so triangle by triangle (Conic::curvature_over, ρmax its own vertices'),
//     and once for the whole patch, ρmax the rim's, for the first ring count.
//     The feed ray at t from the line F2 → F1 meets the ellipsoid ρ(t)·sin t = B²·sin t/(A − C·cos t)
//     from the axis, whose derivative in t, B²·(A·cos t − C)/(A − C·cos t)², is positive while
//     cos t > C/A (up to the equator, where the ellipsoid stops being a graph): the farthest
//     vertex from the axis is the rim's at the widest feed angle, in the plane of symmetry.
double conic_curvature(const FamilyDesign& d) {
  const double b2 = (d.C - d.A) * (d.C + d.A);
  if (!is_gregorian(d.family)) return d.A / b2;
  const double t = widest_feed_angle(d);
  const double minor2 = -b2;
  const double rho = minor2 * std::sin(t) / (d.A - d.C * std::cos(t));
  const double q = 1 - rho * rho / minor2;
  return d.A / minor2 / (q * std::sqrt(q));
}

Surfaces surfaces(const FamilyDesign& d) {
  const Frame3d f = frame_3d(d);
  const double sa = std::sin(d.ALPHA);
  const double ca = std::cos(d.ALPHA);
  // The feed's cone about the feed axis (0, fy, fz): e1 = (0, fz, −fy) across it in the plane and
  // e2 = +x, so that e1 × e2 = −feed_axis, as for the classical design above. Through the
  // ellipsoid's crossing at F1 the azimuth turns by π (geometry/family.h), so there both are
  // reversed (a turn by π of the pattern, its winding kept): azimuth 0 still feeds the main
  // reflector's upper edge, and azimuth φ the point at −φ on the same side of the plane.
  const double turn = is_gregorian(d.family) ? -1.0 : 1.0;
  const Vec3 e1 = turn * Vec3{0.0, f.feed_axis.z, -f.feed_axis.y};
  const Vec3 e2{turn, 0.0, 0.0};
  Conic conic{f.F1, f.F2, Vec3{0.0, ca, sa}, d.A, d.C, (d.C - d.A) * (d.C + d.A), conic_curvature(d)};
  conic.ellipsoid = is_gregorian(d.family);
  conic.tilted = d.BETA != 0;
  conic.towards_F1 = Vec3{0.0, -sa, ca};
  conic.axis_e1 = dot(f.F1, conic.e1);
  return Surfaces{main_cone(d.THO, d.THS), Cone{f.feed_axis, e1, e2, d.THE}, Paraboloid{f.F1, d.F}, conic};
}

// One reflector's surface as the mesh sees it: the cone of directions it is parametrised by, the
// point and the normal in a direction, the graph's plane and its Hessian bound.
struct Surface {
  Reflector r;
  Cone cone;
  Paraboloid paraboloid;
  Conic conic;
  Vec3 point(const Vec3& u, double cos_t) const {
    return r == Reflector::kMain ? paraboloid.point(u) : conic.point(u, cos_t);
  }
  Vec3 normal(const Vec3& u, const Vec3& p) const {
    return r == Reflector::kMain ? Paraboloid::normal(u, p) : conic.normal(u, p);
  }
  std::array<double, 2> projected(const Vec3& p) const {
    return r == Reflector::kMain ? Paraboloid::projected(p) : conic.projected(p);
  }
  double curvature() const { return r == Reflector::kMain ? paraboloid.curvature() : conic.curvature(); }
  // Whether the bound is taken triangle by triangle (the ellipsoid) or once for the surface.
  bool per_triangle() const { return r == Reflector::kSub && conic.ellipsoid; }
};

template <class D>
Surface surface(const D& d, Reflector r) {
  const Surfaces s = surfaces(d);
  return {r, r == Reflector::kMain ? s.main_cone : s.sub_cone, s.paraboloid, s.conic};
}

// Ring i of N: the directions at i·Θ/N from the cone's axis (ring N at Θ exactly), 6·i of them
// evenly around (one for ring 0), carried onto the surface.
void make_ring(const Surface& s, int i, int rings, std::vector<Vec3>& points, std::vector<Vec3>& normals) {
  points.clear();
  normals.clear();
  const double theta = i == rings ? s.cone.half_angle : s.cone.half_angle * i / rings;
  const double ct = std::cos(theta);
  const double st = std::sin(theta);
  const int n = i == 0 ? 1 : 6 * i;
  for (int k = 0; k < n; ++k) {
    const auto [cp, sp] = azimuth(k, n);
    const Vec3 u = ct * s.cone.axis + st * (cp * s.cone.e1 + sp * s.cone.e2);
    const Vec3 p = s.point(u, ct);
    points.push_back(p);
    normals.push_back(s.normal(u, p));
  }
}

// Whether a float holds the value: finite, and not beyond the largest float.
bool fits_float(double v) { return std::abs(v) <= double{std::numeric_limits<float>::max()}; }
bool fits_float(const Vec3& v) { return fits_float(v.x) && fits_float(v.y) && fits_float(v.z); }
Vec3 as_floats(const Vec3& v) {
  return {double{static_cast<float>(v.x)}, double{static_cast<float>(v.y)}, double{static_cast<float>(v.z)}};
}

// A right-hand normal a file can be given: finite and not zero.
bool has_normal(const Vec3& a, const Vec3& b, const Vec3& c) {
  const double length = norm(cross(b - a, c - a));
  return length > 0 && std::isfinite(length);
}

// The largest triangle's bound (see mesh.h) and whether every vertex, normal and triangle fits
// floats, holding two rings at a time.
struct Fit {
  double bound = 0;
  bool fits_floats = true;
};

Fit fit_of(const Rings& rings, const Surface& s) {
  std::vector<Vec3> inner;
  std::vector<Vec3> inner_normals;
  std::vector<Vec3> outer;
  std::vector<Vec3> outer_normals;
  std::vector<std::array<std::uint32_t, 3>> triangles;
  const auto fit = [](const std::vector<Vec3>& v) { return std::ranges::all_of(v, [](const Vec3& p) { return fits_float(p); }); };
  Fit f;
  rings.ring(0, inner, inner_normals);
  f.fits_floats = fit(inner) && fit(inner_normals);
  double worst = 0;
  double worst_bound = 0;
  for (int i = 1; i <= rings.count(); ++i) {
    rings.ring(i, outer, outer_normals);
    f.fits_floats = f.fits_floats && fit(outer) && fit(outer_normals);
    annulus_triangles(i, triangles);
    const std::uint32_t in0 = ring_start(i - 1);
    const std::uint32_t out0 = ring_start(i);
    const auto at = [&](std::uint32_t v) -> const Vec3& { return v < out0 ? inner[v - in0] : outer[v - out0]; };
    for (const auto& t : triangles) {
      const Vec3& a = at(t[0]);
      const Vec3& b = at(t[1]);
      const Vec3& c = at(t[2]);
      const std::array<std::array<double, 2>, 3> q{s.projected(a), s.projected(b), s.projected(c)};
      const double r2 = enclosing_radius_squared(q[0], q[1], q[2]);
      if (s.per_triangle()) {
        worst_bound = std::max(worst_bound, s.conic.curvature_over(q) / 2 * r2);
      } else {
        worst = std::max(worst, r2);
      }
      f.fits_floats = f.fits_floats && has_normal(a, b, c) && has_normal(as_floats(a), as_floats(b), as_floats(c));
    }
    std::swap(inner, outer);
    std::swap(inner_normals, outer_normals);
  }
  f.bound = s.per_triangle() ? worst_bound : s.curvature() / 2 * worst;
  return f;
}

// The first ring count (see mesh.h): (K/2)·(1.5·λ·Θ/N)²/3 ≤ T.
double first_rings(double curvature, double stretch, double half_angle, double tolerance) {
  return 1.5 * stretch * half_angle * std::sqrt(curvature / (6 * tolerance));
}

// The largest stretch of the projection from directions, per radian (see mesh.h).
double stretch(const DoubleDesign& d, Reflector r) {
  if (r == Reflector::kMain) {
    const double c = std::cos((d.THO + d.THS) / 2);
    return d.F / (c * c);
  }
  // ρ(t) = B²/(C·cos t − A), ρ'(t) = B²·C·sin t/(C·cos t − A)²; across the axis the point stands
  // ρ·sin t from it, moving by ρ·cos t + ρ'·sin t radially and ρ around per radian.
  const double b2 = (d.C - d.A) * (d.C + d.A);
  const double den = d.C * std::cos(d.THE) - d.A;
  const double rho = b2 / den;
  const double drho = b2 * d.C * std::sin(d.THE) / (den * den);
  return std::max(rho, rho * std::cos(d.THE) + drho * std::sin(d.THE));
}

double curvature(const DoubleDesign& d, Reflector r) {
  return r == Reflector::kMain ? 1 / (2 * d.F) : d.A / ((d.C - d.A) * (d.C + d.A));
}

// The same for a design of any family: the feed's rays reach the widest angle t from the line
// F2 → F1 on the rim; ρ(t) and the radial stretch grow with t on the hyperboloid and fall on the
// ellipsoid (from C + A at t = 0, both), so the larger of their values at the two ends.
double stretch(const FamilyDesign& d, Reflector r) {
  if (r == Reflector::kMain) {
    const double c = std::cos((d.THO + d.THS) / 2);
    return d.F / (c * c);
  }
  const double t = widest_feed_angle(d);
  const double b2 = (d.C - d.A) * (d.C + d.A);
  const double den = d.C * std::cos(t) - d.A;
  const double rho = b2 / den;
  const double drho = b2 * d.C * std::sin(t) / (den * den);
  return std::max({std::fabs(rho), std::fabs(rho * std::cos(t) + drho * std::sin(t)), d.C + d.A});
}

double curvature(const FamilyDesign& d, Reflector r) {
  return r == Reflector::kMain ? 1 / (2 * d.F) : conic_curvature(d);
}

// The fewest rings near the first estimate whose bound holds; 0 when more than kMaxRings would be
// needed. `fits_floats` tells whether the mesh of the rings returned fits floats: at the first
// count that does not, the search stops, since a finer mesh of the same coordinates fits no better.
struct Fitted {
  int rings = 0;
  bool fits_floats = true;
};

template <class D>
Fitted fitted(const D& d, Reflector r, double tolerance) {
  const Surface s = surface(d, r);
  const double half_angle = r == Reflector::kMain ? d.THS : d.THE;
  const double first = first_rings(curvature(d, r), stretch(d, r), half_angle, tolerance);
  if (!(first <= 4.0 * kMaxRings)) return {};
  int rings = std::clamp(static_cast<int>(std::ceil(first)), 1, kMaxRings);
  Fit f = fit_of(RingMaker(d, r, rings), s);
  if (!f.fits_floats) return {rings, false};
  // The bound falls as 1/N²: the count it predicts, then one ring at a time until it holds.
  // A prediction a tenth beyond the limit is no near miss: the fall is within a few per cent of
  // 1/N² from the first estimate on.
  const double predicted_rings = std::ceil(rings * std::sqrt(f.bound / tolerance));
  if (!(predicted_rings <= 1.1 * kMaxRings)) return {};
  const int predicted = static_cast<int>(predicted_rings);
  if (predicted != rings) {
    rings = std::clamp(predicted, 1, kMaxRings);
    f = fit_of(RingMaker(d, r, rings), s);
    if (!f.fits_floats) return {rings, false};
  }
  while (f.bound > tolerance) {
    if (rings == kMaxRings) return {};
    rings = std::min(kMaxRings, rings + std::max(1, rings / 64));
    f = fit_of(RingMaker(d, r, rings), s);
    if (!f.fits_floats) return {rings, false};
  }
  return {rings, true};
}

}  // namespace

std::string_view reflector_name(Reflector r) { return r == Reflector::kMain ? "main_reflector" : "subreflector"; }

std::string_view mesh_fault_text(MeshFault f) {
  switch (f) {
    case MeshFault::kNone:
      return "the meshes were made";
    case MeshFault::kNotPhysical:
      return "the design is not physical";
    case MeshFault::kFeedMissesBranch:
      return "the feed's rim rays do not meet the subreflector";
    case MeshFault::kBadTolerance:
      return "the mesh tolerance is not a positive number";
    case MeshFault::kTooFine:
      return "the mesh tolerance asks for more triangles than the mesher makes";
    case MeshFault::kBeyondFloat:
      return "its coordinates do not fit the 32-bit floats of a mesh file";
  }
  return "";
}

double default_mesh_tolerance(const DoubleDesign& d) { return kDefaultToleranceFraction * d.DM; }

double default_mesh_tolerance(const FamilyDesign& d) { return kDefaultToleranceFraction * d.DM; }

MeshFault mesh_design_fault(const DoubleDesign& d) {
  if (!physical(d)) return MeshFault::kNotPhysical;
  // The feed's rim ray at THE meets the branch at a positive distance only if C·cos THE > A.
  if (!(d.THE < std::numbers::pi / 2 && d.C * std::cos(d.THE) > d.A)) return MeshFault::kFeedMissesBranch;
  return MeshFault::kNone;
}

MeshFault mesh_design_fault(const FamilyDesign& d) {
  if (!family_failures(d).empty()) return MeshFault::kNotPhysical;
  // The widest feed ray meets the hyperboloid's branch at a positive distance only if
  // C·cos t > A; the ellipsoid it always meets, and the patch is a graph along the axis (the
  // curvature bound above) while cos t > C/A, short of the equator: on a physical Gregorian, whose
  // rim lies beyond F1 (the equator lies between the foci), it always is.
  const double t = widest_feed_angle(d);
  const bool meets = is_gregorian(d.family) ? d.A * std::cos(t) > d.C
                                            : t < std::numbers::pi / 2 && d.C * std::cos(t) > d.A;
  return meets ? MeshFault::kNone : MeshFault::kFeedMissesBranch;
}

std::uint32_t ring_start(int i) { return i == 0 ? 0u : static_cast<std::uint32_t>(1 + 3 * i * (i - 1)); }

std::uint32_t ring_size(int i) { return i == 0 ? 1u : static_cast<std::uint32_t>(6 * i); }

// From inner vertex j and outer vertex k, the next triangle takes whichever ring's next vertex
// comes first in azimuth (the outer one on a tie), comparing (j + 1)/n_in with (k + 1)/n_out
// exactly in integers. Both kinds, (in_j, out_k, out_k+1) and (in_j, out_k, in_j+1), turn
// counter-clockwise in the plane of (e1, e2).
void annulus_triangles(int i, std::vector<std::array<std::uint32_t, 3>>& out) {
  out.clear();
  if (i == 1) {
    for (std::uint32_t k = 0; k < 6; ++k) out.push_back({0u, 1 + k, 1 + (k + 1) % 6});
    return;
  }
  const int n_in = 6 * (i - 1);
  const int n_out = 6 * i;
  const std::uint32_t in0 = ring_start(i - 1);
  const std::uint32_t out0 = ring_start(i);
  const auto in = [&](int j) { return in0 + static_cast<std::uint32_t>(j % n_in); };
  const auto outer = [&](int k) { return out0 + static_cast<std::uint32_t>(k % n_out); };
  int j = 0;
  int k = 0;
  while (j < n_in || k < n_out) {
    const bool outer_next = k < n_out && (j == n_in || (k + 1) * n_in <= (j + 1) * n_out);
    if (outer_next) {
      out.push_back({in(j), outer(k), outer(k + 1)});
      ++k;
    } else {
      out.push_back({in(j), outer(k), in(j + 1)});
      ++j;
    }
  }
}

void StoredRings::ring(int i, std::vector<Vec3>& points, std::vector<Vec3>& normals) const {
  const auto first = static_cast<std::ptrdiff_t>(ring_start(i));
  const auto last = first + static_cast<std::ptrdiff_t>(ring_size(i));
  points.assign(m_.vertices.begin() + first, m_.vertices.begin() + last);
  normals.assign(m_.normals.begin() + first, m_.normals.begin() + last);
}

RingMaker::RingMaker(const DoubleDesign& d, Reflector r, int rings) : d_(d), r_(r), rings_(rings) {
  assert(rings >= 1 && rings <= kMaxRings);
  assert(mesh_design_fault(d) == MeshFault::kNone);
}

RingMaker::RingMaker(const FamilyDesign& d, Reflector r, int rings) : family_(d), r_(r), rings_(rings) {
  assert(rings >= 1 && rings <= kMaxRings);
  assert(mesh_design_fault(d) == MeshFault::kNone);
}

void RingMaker::ring(int i, std::vector<Vec3>& points, std::vector<Vec3>& normals) const {
  make_ring(family_ ? surface(*family_, r_) : surface(d_, r_), i, rings_, points, normals);
}

namespace {

template <class D>
Mesh reflector_mesh(const D& d, Reflector r, int rings) {
  assert(rings >= 1 && rings <= kMaxRings);
  assert(mesh_design_fault(d) == MeshFault::kNone);
  const Surface s = surface(d, r);
  Mesh m;
  m.rings = rings;
  const std::size_t vertex_count = ring_start(rings) + ring_size(rings);
  m.vertices.reserve(vertex_count);
  m.normals.reserve(vertex_count);
  // 1. The vertices, ring by ring; ring N at the cone's half angle exactly.
  std::vector<Vec3> points;
  std::vector<Vec3> normals;
  for (int i = 0; i <= rings; ++i) {
    make_ring(s, i, rings, points, normals);
    m.vertices.insert(m.vertices.end(), points.begin(), points.end());
    m.normals.insert(m.normals.end(), normals.begin(), normals.end());
  }
  // 2. The triangles: the centre's fan, then each annulus zipped by azimuth.
  m.triangles.reserve(6 * static_cast<std::size_t>(rings) * static_cast<std::size_t>(rings));
  std::vector<std::array<std::uint32_t, 3>> annulus;
  for (int i = 1; i <= rings; ++i) {
    annulus_triangles(i, annulus);
    m.triangles.insert(m.triangles.end(), annulus.begin(), annulus.end());
  }
  // 3. The rim, the section in the plane of symmetry (azimuth π from the rim inwards, then
  //    azimuth 0 outwards) and the bound of every triangle.
  for (int k = 0; k < 6 * rings; ++k) m.rim.push_back(ring_start(rings) + static_cast<std::uint32_t>(k));
  for (int i = rings; i >= 1; --i) m.section.push_back(ring_start(i) + static_cast<std::uint32_t>(3 * i));
  m.section.push_back(0);
  for (int i = 1; i <= rings; ++i) m.section.push_back(ring_start(i));
  m.error_bound = fit_of(StoredRings(m), s).bound;
  return m;
}

template <class D>
MeshPlan meshes_plan(const D& d, double tolerance, std::string_view unit) {
  MeshPlan p;
  p.tolerance = tolerance;
  p.fault = mesh_design_fault(d);
  if (p.fault == MeshFault::kNotPhysical) return p;
  p.frame = frame_3d(d, unit);
  if (p.fault != MeshFault::kNone) return p;
  if (!(tolerance > 0 && std::isfinite(tolerance))) {
    p.fault = MeshFault::kBadTolerance;
    return p;
  }
  const Fitted main = fitted(d, Reflector::kMain, tolerance);
  const Fitted sub = main.rings != 0 && main.fits_floats ? fitted(d, Reflector::kSub, tolerance) : Fitted{};
  if (!main.fits_floats || !sub.fits_floats) {
    p.fault = MeshFault::kBeyondFloat;
  } else if (main.rings == 0 || sub.rings == 0) {
    p.fault = MeshFault::kTooFine;
  } else {
    p.main_rings = main.rings;
    p.sub_rings = sub.rings;
  }
  return p;
}

template <class D>
AntennaMesh antenna_mesh(const D& d, double tolerance, std::string_view unit) {
  const MeshPlan p = meshes_plan(d, tolerance, unit);
  AntennaMesh a;
  a.fault = p.fault;
  a.tolerance = p.tolerance;
  a.frame = p.frame;
  if (a.fault != MeshFault::kNone) return a;
  a.main_reflector = reflector_mesh(d, Reflector::kMain, p.main_rings);
  a.subreflector = reflector_mesh(d, Reflector::kSub, p.sub_rings);
  return a;
}

}  // namespace

Mesh mesh_reflector(const DoubleDesign& d, Reflector r, int rings) { return reflector_mesh(d, r, rings); }
Mesh mesh_reflector(const FamilyDesign& d, Reflector r, int rings) { return reflector_mesh(d, r, rings); }

MeshPlan plan_meshes(const DoubleDesign& d, double tolerance, std::string_view unit) {
  return meshes_plan(d, tolerance, unit);
}
MeshPlan plan_meshes(const FamilyDesign& d, double tolerance, std::string_view unit) {
  return meshes_plan(d, tolerance, unit);
}

AntennaMesh mesh_antenna(const DoubleDesign& d, double tolerance, std::string_view unit) {
  return antenna_mesh(d, tolerance, unit);
}
AntennaMesh mesh_antenna(const FamilyDesign& d, double tolerance, std::string_view unit) {
  return antenna_mesh(d, tolerance, unit);
}

}  // namespace ombrelta
