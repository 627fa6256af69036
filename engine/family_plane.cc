#include "engine/family_plane.h"

#include <algorithm>
#include <cmath>

#include "antenna/conic_trace.h"
#include "complete/families.h"

namespace ombrelta::engine {

namespace {

Vec2 plane(const Vec3& p) { return Vec2{p.x, p.y}; }

// u(φ) = (−cos φ, sin φ): the direction from F1 at φ from the paraboloid axis towards the vertex.
Vec2 u_of(double phi) { return Vec2{-std::cos(phi), std::sin(phi)}; }

// The paraboloid seen from F1 at ψ: 2·F/(1 + cos ψ) along u(ψ).
Vec2 on_paraboloid(double F, double psi) {
  const Vec2 u = u_of(psi);
  const double r = 2 * F / (1 + std::cos(psi));
  return Vec2{r * u.x, r * u.y};
}

// The feed's direction at θ from the feed axis f in the plane, anticlockwise (towards +y from +x).
Vec3 feed_direction(const Vec3& f, double theta) {
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  return Vec3{f.x * c - f.y * s, f.x * s + f.y * c, 0.0};
}

}  // namespace

FamilyPlane family_plane(const FamilyDesign& d, int points) {
  points = std::max(points, 2);
  FamilyPlane p;
  p.F1 = Vec2{0, 0};
  p.F2 = plane(feed_point(d));
  p.mr_vertex = Vec2{-d.F, 0};
  p.sr_axis = u_of(d.ALPHA);
  const bool ellipsoid = is_gregorian(d.family);
  const double vertex = ellipsoid ? -(d.A - d.C) : d.C - d.A;
  p.sr_vertex = Vec2{vertex * p.sr_axis.x, vertex * p.sr_axis.y};
  p.mr_axis = Vec2{-1, 0};
  const Vec3 f = feed_axis(d);
  p.feed_axis = plane(f);
  p.mr_lower = on_paraboloid(d.F, d.THO - d.THS);
  p.mr_upper = on_paraboloid(d.F, d.THO + d.THS);
  p.mr_on_axis = on_paraboloid(d.F, d.ALPHA);
  p.aperture_x = std::max(p.mr_lower.x, p.mr_upper.x);

  // The rays: the central one and the two edge ones, the lower told by where it lands.
  const antenna::ConicReflectors r = antenna::conic_reflectors(d);
  const auto trace = [&](double theta) { return antenna::trace_conic_ray(r, feed_direction(f, theta), Vec3{0, 0, 1}); };
  const antenna::TracedRay3 plus = trace(d.THE);
  const antenna::TracedRay3 minus = trace(-d.THE);
  // A Cassegrain's ray turned clockwise (−Te) lands on the lower edge, a Gregorian's the other.
  const bool plus_lower = plus.complete && minus.complete ? plus.mr_point.y < minus.mr_point.y : ellipsoid;
  const double lower_theta = plus_lower ? d.THE : -d.THE;
  p.traced = true;
  for (const int k : {kCentralRay, kLowerRay, kUpperRay}) {
    const double theta = k == kCentralRay ? 0.0 : (k == kLowerRay ? lower_theta : -lower_theta);
    const antenna::TracedRay3 t = trace(theta);
    TracedRay& ray = p.rays[static_cast<std::size_t>(k)];
    ray.path[0] = p.F2;
    ray.points = 1;
    if (std::isfinite(t.sr_point.x)) {
      ray.path[1] = plane(t.sr_point);
      ray.points = 2;
    }
    if (t.complete) {
      ray.path[2] = plane(t.mr_point);
      ray.path[3] = Vec2{p.aperture_x, t.mr_point.y};
      ray.points = 4;
      ray.length = t.r2 + norm(t.mr_point - t.sr_point) + (p.aperture_x - t.mr_point.x);
    }
    p.traced = p.traced && t.complete;
  }
  const std::array<Vec3, 2> edges = subreflector_edges(d);  // the upper ray's first
  p.sr_upper = plane(edges[0]);
  p.sr_lower = plane(edges[1]);

  // The margin where the closure measures it.
  const double y_low = 2 * d.F * std::tan((d.THO - d.THS) / 2);
  if (d.family == Family::kClassicalGregorian) {
    p.margin_from = p.F2;
    p.margin_of = "F2";
  } else {
    p.margin_from = p.sr_upper.y >= p.sr_lower.y ? p.sr_upper : p.sr_lower;
    p.margin_of = "the subreflector's highest edge";
  }
  p.margin_to = Vec2{p.margin_from.x, y_low};

  // The sections.
  for (int k = 0; k < points; ++k) {
    const double w = static_cast<double>(k) / (points - 1);
    p.main_reflector.push_back(k == 0 ? p.mr_lower
                                      : (k == points - 1 ? p.mr_upper : on_paraboloid(d.F, d.THO - d.THS + 2 * d.THS * w)));
    const antenna::TracedRay3 t = trace(lower_theta * (1 - 2 * w));
    if (std::isfinite(t.sr_point.x)) p.subreflector.push_back(plane(t.sr_point));
  }
  // On past the vertex, where the subreflector axis tilts below the paraboloid axis (ALPHA < 0,
  // every compensated design), to the far end of Lm.
  if (d.THO - d.THS > 0) {
    const double end = std::min(0.0, d.ALPHA);
    for (int k = 0; k < points; ++k) {
      const double w = static_cast<double>(k) / (points - 1);
      const double psi = d.THO - d.THS + (end - (d.THO - d.THS)) * w;
      p.to_vertex.push_back(k == points - 1 ? (end == 0 ? p.mr_vertex : p.mr_on_axis) : on_paraboloid(d.F, psi));
    }
  }
  return p;
}

}  // namespace ombrelta::engine
