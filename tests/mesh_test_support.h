// What the mesh tests share: sound designs to mesh, and the two surfaces written from their
// definitions in the frame of mesh/frame.h, apart from the mesher's parametrisation by rays from
// the foci.
#pragma once

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/forward.h"
#include "mesh/frame.h"

namespace ombrelta::mesh_test {

inline double rad(double degrees) { return degrees * std::numbers::pi / 180; }

struct Case {
  const char* name;
  double F, THO, THS, THE;  // degrees for the angles
};

// Sound designs across the range: the worked one (ECC 2.42), a strongly curved subreflector
// (ECC 10.6), a nearly flat one (ECC 1.48) and a wide, deep main reflector (THO + THS = 95°).
inline const std::vector<Case> kCases = {
    {"worked", 1, 45, 35.2368, 15},
    {"high_eccentricity", 1.5, 50, 30, 25},
    {"low_eccentricity", 1, 45, 40, 8},
    {"wide", 0.8, 50, 45, 20},
};

inline DoubleDesign design(const Case& c) { return forward_design(c.F, rad(c.THO), rad(c.THS), rad(c.THE)); }

inline double angle(Vec3 a, Vec3 b) { return std::atan2(norm(cross(a, b)), dot(a, b)); }
inline Vec3 reflect(Vec3 d, Vec3 n) { return d - (2 * dot(d, unit(n))) * unit(n); }

// The antenna as the frame's words place it: the paraboloid's axis along z through
// (0, −XCEN, ·), its focus F1 at z = F (the vertex plane z = 0), F2 2·C from F1 towards the main
// reflector's centre direction, seen from F1 at THO from −z towards +y.
struct Antenna {
  double F, XCEN, A, C;
  Vec3 F1, F2;

  explicit Antenna(const DoubleDesign& d)
      : F(d.F),
        XCEN(d.XCEN),
        A(d.A),
        C(d.C),
        F1{0, -d.XCEN, d.F},
        F2(F1 + (2 * d.C) * Vec3{0, std::sin(d.THO), -std::cos(d.THO)}) {}

  // How far p stands above the paraboloid z = (x² + (y + XCEN)²)/(4·F), along z: at least its
  // distance from the surface.
  double paraboloid_gap(Vec3 p) const {
    const double dy = p.y + XCEN;
    return p.z - (p.x * p.x + dy * dy) / (4 * F);
  }
  // The paraboloid's normal, from the gradient of 4·F·z − x² − (y + XCEN)² (into the concave side).
  Vec3 paraboloid_normal(Vec3 p) const { return unit(Vec3{-2 * p.x, -2 * (p.y + XCEN), 4 * F}); }

  // The hyperboloid in its canonical form about its centre M (between the foci), s along the axis
  // towards F1 and ρ across it: s²/A² − ρ²/B² = 1, the branch around F1 s = A·√(1 + ρ²/B²). How
  // far p stands beyond that branch along the axis: at least its distance from the surface.
  double hyperboloid_gap(Vec3 p) const {
    const Vec3 m = 0.5 * (F1 + F2);
    const Vec3 axis = unit(F1 - F2);
    const double s = dot(p - m, axis);
    const double rho2 = dot(p - m, p - m) - s * s;
    const double b2 = C * C - A * A;
    return s - A * std::sqrt(1 + rho2 / b2);
  }
  // The hyperboloid's normal, from the gradient of s²/A² − ρ²/B².
  Vec3 hyperboloid_normal(Vec3 p) const {
    const Vec3 m = 0.5 * (F1 + F2);
    const Vec3 axis = unit(F1 - F2);
    const double s = dot(p - m, axis);
    const Vec3 across = (p - m) - s * axis;
    const double b2 = C * C - A * A;
    return unit((2 * s / (A * A)) * axis - (2 / b2) * across);
  }
  // The focal definition: |p − F2| − |p − F1| − 2·A, zero on the branch around F1.
  double focal_residual(Vec3 p) const { return norm(p - F2) - norm(p - F1) - 2 * A; }
};

}  // namespace ombrelta::mesh_test
