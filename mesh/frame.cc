// The mechanical frame: the design's plane of symmetry turned so that the beam runs along z, and
// moved so that the main reflector's rim is centred on the z axis.
#include "mesh/frame.h"

#include <cmath>

namespace ombrelta {

double rim_centre(const DoubleDesign& d) {
  // The edges seen from F1 at THO ∓ THS stand 2·F·tan((THO ∓ THS)/2) from the axis; the rim's
  // centre is their mid-point.
  return d.F * (std::tan((d.THO - d.THS) / 2) + std::tan((d.THO + d.THS) / 2));
}

Vec3 plane_to_frame(const DoubleDesign& d, Vec2 p) {
  // The plane's x runs along the axis from F1 (the vertex at −F), its y across it from the axis.
  return Vec3{0.0, p.y - rim_centre(d), p.x + d.F};
}

Frame3d frame_3d(const DoubleDesign& d, std::string_view unit) {
  Frame3d f;
  f.unit = unit.empty() ? std::string(kUnnamedUnit) : std::string(unit);
  const double centre = rim_centre(d);
  f.F1 = Vec3{0.0, -centre, d.F};
  // F2 stands 2·C from F1 along the subreflector axis, which F1 sees at THO from the paraboloid
  // axis towards the vertex (−z), turned towards the offset (+y): (0, sin THO, −cos THO).
  const double s = std::sin(d.THO);
  const double c = std::cos(d.THO);
  f.F2 = Vec3{0.0, f.F1.y + 2 * d.C * s, f.F1.z - 2 * d.C * c};
  f.axis = Vec3{0.0, 0.0, 1.0};
  f.feed_axis = Vec3{0.0, -s, c};
  // The upper edge, 2·F·tan((THO + THS)/2) from the axis, lies at z = (2·F·tan)²/(4·F) = F·tan²;
  // the rim's points are the farther from the axis, and so the higher, the nearer they are to it.
  const double t = std::tan((d.THO + d.THS) / 2);
  f.aperture_centre = Vec3{0.0, 0.0, d.F * t * t};
  return f;
}

double rim_centre(const FamilyDesign& d) {
  return d.F * (std::tan((d.THO - d.THS) / 2) + std::tan((d.THO + d.THS) / 2));
}

Vec3 plane_to_frame(const FamilyDesign& d, Vec2 p) { return Vec3{0.0, p.y - rim_centre(d), p.x + d.F}; }

Frame3d frame_3d(const FamilyDesign& d, std::string_view unit) {
  Frame3d f;
  f.unit = unit.empty() ? std::string(kUnnamedUnit) : std::string(unit);
  const double centre = rim_centre(d);
  f.F1 = Vec3{0.0, -centre, d.F};
  // F2 = 2·C·u(α) in the plane, u(α) = (−cos α, sin α): the plane's x is the frame's z, its y the
  // frame's y.
  const double s = std::sin(d.ALPHA);
  const double c = std::cos(d.ALPHA);
  f.F2 = Vec3{0.0, f.F1.y + 2 * d.C * s, f.F1.z - 2 * d.C * c};
  f.axis = Vec3{0.0, 0.0, 1.0};
  // The feed axis u(α + π + β) = (cos(α + β), −sin(α + β)) in the plane.
  const double turned = d.ALPHA + d.BETA;
  f.feed_axis = Vec3{0.0, -std::sin(turned), std::cos(turned)};
  // The main reflector's cone at F1 is the classical one's (THO, THS), and so is its upper edge.
  const double t = std::tan((d.THO + d.THS) / 2);
  f.aperture_centre = Vec3{0.0, 0.0, d.F * t * t};
  return f;
}

}  // namespace ombrelta
