// The mechanical frame: the design's plane of symmetry turned so that the beam runs along z, and
// moved so that the main reflector's rim is centred on the z axis.
#include "mesh/frame.h"

#include <cmath>

namespace ombrelta {

namespace {

// The edges seen from F1 at THO ∓ THS stand 2·F·tan((THO ∓ THS)/2) from the axis; the rim's
// centre is their mid-point.
double rim_centre_of(double F, double THO, double THS) {
  return F * (std::tan((THO - THS) / 2) + std::tan((THO + THS) / 2));
}

// The frame of a main reflector (F, THO, THS) fed from F2 = 2·C·u(α) in the plane,
// u(α) = (−cos α, sin α), along the feed axis u(α + π + β) = (cos(α + β), −sin(α + β)) of the
// plane: the plane's x is the frame's z, its y the frame's y. The classical design has α = THO and
// looks along its subreflector axis, at THO from the paraboloid axis towards the vertex (−z),
// turned towards the offset (+y): feed_turn = α + β is then THO itself.
Frame3d frame_of(double F, double THO, double THS, double C, double alpha, double feed_turn,
                 std::string_view unit) {
  Frame3d f;
  f.unit = unit.empty() ? std::string(kUnnamedUnit) : std::string(unit);
  const double centre = rim_centre_of(F, THO, THS);
  f.F1 = Vec3{0.0, -centre, F};
  const double s = std::sin(alpha);
  const double c = std::cos(alpha);
  f.F2 = Vec3{0.0, f.F1.y + 2 * C * s, f.F1.z - 2 * C * c};
  f.axis = Vec3{0.0, 0.0, 1.0};
  f.feed_axis = Vec3{0.0, -std::sin(feed_turn), std::cos(feed_turn)};
  // The upper edge, 2·F·tan((THO + THS)/2) from the axis, lies at z = (2·F·tan)²/(4·F) = F·tan²;
  // the rim's points are the farther from the axis, and so the higher, the nearer they are to it.
  const double t = std::tan((THO + THS) / 2);
  f.aperture_centre = Vec3{0.0, 0.0, F * t * t};
  return f;
}

}  // namespace

double rim_centre(const DoubleDesign& d) { return rim_centre_of(d.F, d.THO, d.THS); }

Vec3 plane_to_frame(const DoubleDesign& d, Vec2 p) {
  // The plane's x runs along the axis from F1 (the vertex at −F), its y across it from the axis.
  return Vec3{0.0, p.y - rim_centre(d), p.x + d.F};
}

Frame3d frame_3d(const DoubleDesign& d, std::string_view unit) {
  return frame_of(d.F, d.THO, d.THS, d.C, d.THO, d.THO, unit);
}

// The main reflector's cone at F1 is the classical one's (THO, THS), and so are its rim and its
// upper edge.
double rim_centre(const FamilyDesign& d) { return rim_centre_of(d.F, d.THO, d.THS); }

Vec3 plane_to_frame(const FamilyDesign& d, Vec2 p) { return Vec3{0.0, p.y - rim_centre(d), p.x + d.F}; }

Frame3d frame_3d(const FamilyDesign& d, std::string_view unit) {
  return frame_of(d.F, d.THO, d.THS, d.C, d.ALPHA, d.ALPHA + d.BETA, unit);
}

}  // namespace ombrelta
