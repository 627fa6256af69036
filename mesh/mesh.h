// The two reflectors as triangle meshes within their rims, in the frame of mesh/frame.h, from the
// design alone.
//
// Each surface is parametrised by the direction of a ray from its focus, so that its rim is a
// circle of directions and lies on the mesh exactly:
//   - the main reflector by the direction u from F1 within the cone of half angle THS about the
//     direction seen at THO from the axis (towards the offset), the point being where the ray
//     along u meets the paraboloid, 2·F / (1 − u·z) from F1 (the point as far from F1 as from the
//     directrix plane 2·F behind the focus). Seen along the axis, that cone's rim is the circle of
//     diameter DM about the origin (the stereographic projection from F1 maps circles of
//     directions to circles; G1);
//   - the subreflector by the feed's direction v from F2 within the cone of half angle THE about
//     the feed axis, the point being where the ray along v meets the hyperboloid's branch around
//     F1, (C² − A²) / (C·cos t − A) from F2 at the angle t from the feed axis (the polar form of
//     the branch about its far focus).
//
// Both directions run on one pattern: rings of directions at the angles i·Θ/N (i = 0 … N) from the
// cone's axis (Θ = THS or THE), ring i holding 6·i directions evenly around, at the azimuths
// 2π·k/(6·i) (k = 0 … 6·i − 1) measured from the plane of symmetry on the upper side. Ring N is
// the rim. Vertex 0 is the cone's axis; ring i's vertices follow from index 1 + 3·i·(i − 1), in
// order of k. Each annulus between rings i − 1 and i is closed by 6·(2·i − 1) triangles, the
// centre by 6: a mesh of N rings has 1 + 3·N·(N + 1) vertices and 6·N² triangles, every vertex
// shared by the triangles around it. Azimuth 0 is, on the main reflector, the upper edge (seen
// from F1 at THO + THS) and, on the subreflector, the point that feeds it; azimuth π the lower
// ones. Increasing azimuth runs towards −x on the main reflector and towards +x on the
// subreflector (the orientation below asks for it: the two cones' axes point opposite ways), so
// the subreflector's point at azimuth φ feeds the main reflector's at −φ, on the same side of the
// plane of symmetry; its rim feeds the main reflector's rim.
//
// Orientation: every triangle is wound counter-clockwise seen from the feed side, so that its
// right-hand normal (v1 − v0) × (v2 − v0) points to the feed side: on the main reflector towards
// the concave side that faces F1, the feed and the subreflector; on the subreflector towards the
// convex side that faces F2. The vertex normals are the exact unit normals of the surfaces there,
// pointing the same way: on the paraboloid (z − u)/|z − u| (the bisector of the ray from the focus,
// reversed, and the outgoing beam direction), on the hyperboloid the bisector of the unit vectors
// from F2 and from F1 to the point, reversed, (u1 − v)/|u1 − v| with u1 the unit vector from F1.
//
// Accuracy. Each surface is a convex graph over a plane: the main reflector z = g(q) over the
// aperture plane (q = (x, y)), g = |q − axis|²/(4·F); the subreflector s = g(q) along the feed
// axis over the plane perpendicular to it through the hyperboloid's centre, g = A·√(1 + |q|²/B²)
// with B² = C² − A². The Hessian of g is K·I for the paraboloid (K = 1/(2·F)) and, for the
// hyperboloid, has the eigenvalues (A/B²)·(1 + ρ²/B²)^(−3/2) radially and (A/B²)·(1 + ρ²/B²)^(−1/2)
// around, both in (0, K] with K = A/B² (the curvature at its vertex). Take a triangle with its
// vertices q1, q2, q3 on the surface and the point of it with barycentric weights b over q =
// Σ b_k·q_k. Both g and K/2·|q|² − g are convex (their Hessians are positive semi-definite), and a
// convex function lies below its chords, so 0 ≤ Σ b_k·g(q_k) − g(q) ≤ (K/2)·Σ b_k·|q_k − q|², the
// second from the chord of K/2·|q|², whose linear terms cancel in the weighted sum; and
//   Σ b_k·|q_k − q|² = R² − |q − c|²
// (c, R the circumcentre and circumradius of the projected triangle), whose largest value over the
// triangle is the square of the radius of its smallest enclosing circle: R² when the triangle is
// not obtuse (c inside), (ℓ/2)² when it is (ℓ its longest side, the nearest point to c on it). So
// every point of the triangle lies within (K/2)·r² of the surface, measured along the graph's
// direction (z, or the feed axis), and so within that of the surface itself; and the patch of
// surface over the triangle within that of the triangle. That bound, taken triangle by
// triangle, is the mesh's error_bound; for the paraboloid it is exact, the gap at the worst point.
//
// Counts. The ring count N is chosen so that every triangle's bound is at most the tolerance T.
// A first N comes from the patch's largest stretch: an angle δ between directions moves the
// projected point by at most λ·δ, with λ = F / cos²((THO + THS)/2) on the main reflector (the
// stereographic scale 2·F·tan(ψ/2) has the derivative F / cos²(ψ/2), the same in every
// direction) and, on the subreflector, the larger of ρ(THE) around and d(ρ·sin t)/dt at THE
// radially (ρ(t) the polar distance above; both grow with t). The pattern's sides are at most about
// 1.5·Θ/N in direction, and by Jung's theorem a triangle of longest side ℓ lies in a circle of
// radius ℓ/√3, so (K/2)·(1.5·λ·Θ/N)²/3 ≤ T gives N. The bound is then evaluated on every
// triangle, and N raised as the bound's 1/N² fall predicts, then one ring at a time, until it
// holds: the mesh is as fine as T asks and not much finer.
//
// Degeneracy. In the plane of directions, around the cone's axis, each triangle has two vertices
// on one ring and one on the other, at distinct radii and azimuths in order, wound the same way;
// the maps from directions to the projected planes are smooth and one-to-one (conformal for the
// paraboloid), so no triangle has zero area. At any ring count the smallest angle of a triangle
// stays above 15° on sound designs: 19.7° at the worst of the test suite's designs (two rings on
// a wide main reflector), 22° to 25° from three rings on, which the test suite checks.
//
// Every family (geometry/family.h). The same pattern meshes a design of any family, through the
// overloads that take a FamilyDesign:
//   - the main reflector as above: in every family the feed's cone leaves F1 as the circular cone
//     of half angle THS about the direction THO, whose rim is the circle of diameter DM;
//   - the subreflector by the feed's direction v within the cone of half angle THE about the feed
//     axis, which a compensated design tilts by BETA from the line F2 → F1; the point is where
//     the ray meets the conic, (C² − A²)/(C·cos t − A) from F2 with t now the angle from that line
//     (the same polar form for the hyperboloid and the ellipsoid, mesh.cc). Its rim is the feed
//     cone's, a plane curve on the conic (geometry/family.h), and feeds the main reflector's rim.
//     On the ellipsoid (the Gregorian families) the pattern is turned by π about the feed axis, so
//     that azimuth 0 still feeds the main reflector's upper edge through the crossing at F1 and
//     azimuth π its lower one; off the plane of symmetry a subreflector point at azimuth φ feeds
//     the main reflector near −φ (exactly at −φ in the classical families, whose cones share an
//     axis through the conic's symmetry).
//   - the ellipsoid's vertex normals are the bisector (u1 − v)/|u1 − v| with u1 the unit vector
//     from the point towards F1, the direction the ray leaves in; they face F2, the ellipsoid's
//     concave side.
//   - the accuracy argument holds with the conic a graph along its own axis (not the tilted feed's)
//     over the plane square to it; the ellipsoid's Hessian bound is derived in mesh.cc:
//     K = (A/B²)·(1 − ρmax²/B²)^(−3/2), B² = A² − C², ρmax a triangle's largest vertex distance
//     from the axis, so that each triangle's bound is its own curvature's (the ellipsoid curves
//     ever faster away from its vertex) and error_bound the largest of them.
// A classical Cassegrain meshed as a FamilyDesign (family_design of complete/families.h) gives the
// DoubleDesign path's meshes, to rounding.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include <optional>

#include "geometry/family.h"
#include "geometry/forward.h"
#include "mesh/frame.h"

namespace ombrelta {

enum class Reflector { kMain, kSub };

/// "main_reflector" or "subreflector": the reflector's name in files.
std::string_view reflector_name(Reflector r);

/// One reflector's mesh, in the frame.
struct Mesh {
  int rings = 0;                                           // N; the rim is ring N
  std::vector<Vec3> vertices;                              // each on the surface, to rounding
  std::vector<Vec3> normals;                               // exact unit normal at each vertex, towards the feed side
  std::vector<std::array<std::uint32_t, 3>> triangles;     // vertex indices, counter-clockwise seen from the feed side
  std::vector<std::uint32_t> rim;                          // ring N from azimuth 0, in order of azimuth
  std::vector<std::uint32_t> section;                      // the vertices in the plane of symmetry, lower edge to upper edge
  double error_bound = 0;                                  // the largest triangle's bound (see above), in length
};

/// Why the meshes could not be made; kNone when they could.
enum class MeshFault {
  kNone,
  kNotPhysical,       // the design fails a condition of physical_failures (geometry/forward.h)
  kFeedMissesBranch,  // C·cos THE ≤ A or THE ≥ 90°: the feed's rim rays miss the branch around F1
  kBadTolerance,      // the tolerance is not a positive finite number
  kTooFine,           // the tolerance asks for more than kMaxRings rings on a reflector
  kBeyondFloat,       // a coordinate or a normal beyond a 32-bit float, or a triangle that rounding to
                      // floats (or the design's own scale, in double) folds flat: what an STL cannot hold
};

/// What a fault means, in words: "the mesh tolerance is not a positive number".
std::string_view mesh_fault_text(MeshFault f);

/// The most rings a reflector's mesh is given: 6·1024² = 6.3 million triangles, a binary STL of
/// 315 MB. Tolerances down to about 2e-7·DM fit on sound designs.
inline constexpr int kMaxRings = 1024;

/// The default tolerance, as a fraction of DM: 1e-4·DM, 0.1 mm on a 1 m dish.
inline constexpr double kDefaultToleranceFraction = 1e-4;

/// kDefaultToleranceFraction·DM.
double default_mesh_tolerance(const DoubleDesign& d);
double default_mesh_tolerance(const FamilyDesign& d);

/// What mesh_antenna decides before it makes the meshes: the fault, the frame and each
/// reflector's ring count, found with at most two rings held at a time, so that a plan of any
/// fineness takes memory in proportion to N, not N². Every vertex, normal and triangle of the
/// meshes planned fits 32-bit floats: each coordinate and normal component finite as a float, and
/// each triangle's right-hand normal, of its vertices in double and of them rounded to floats,
/// finite and not zero (else kBeyondFloat).
struct MeshPlan {
  MeshFault fault = MeshFault::kNone;
  double tolerance = 0;  // the tolerance the meshes are made for
  Frame3d frame;         // set whenever the fault is not kNotPhysical
  int main_rings = 0;    // 0 unless fault is kNone
  int sub_rings = 0;
};

/// The plan of the meshes of design `d` as fine as `tolerance` asks (see mesh_antenna).
MeshPlan plan_meshes(const DoubleDesign& d, double tolerance, std::string_view unit = {});
MeshPlan plan_meshes(const FamilyDesign& d, double tolerance, std::string_view unit = {});

/// The first vertex of ring i and the vertices it holds: 0 and 1 for ring 0, 1 + 3·i·(i − 1) and
/// 6·i for the others.
std::uint32_t ring_start(int i);
std::uint32_t ring_size(int i);

/// The triangles between rings i − 1 and i (1 ≤ i), ring 1's being the centre's fan, as vertex
/// indices, in the order of Mesh::triangles; `out` is replaced.
void annulus_triangles(int i, std::vector<std::array<std::uint32_t, 3>>& out);

/// A reflector's mesh handed out ring by ring, for the file writers: of a mesh made whole
/// (StoredRings) or made as it is read (RingMaker), so that a file of any size is written holding
/// two rings at a time.
class Rings {
 public:
  virtual ~Rings() = default;
  /// N, the rim's ring.
  virtual int count() const = 0;
  /// Ring i's vertices and normals (ring_size(i) of each), replacing what the vectors held.
  virtual void ring(int i, std::vector<Vec3>& points, std::vector<Vec3>& normals) const = 0;
};

/// The rings of a mesh made whole; `m` outlives it.
class StoredRings final : public Rings {
 public:
  explicit StoredRings(const Mesh& m) : m_(m) {}
  int count() const override { return m_.rings; }
  void ring(int i, std::vector<Vec3>& points, std::vector<Vec3>& normals) const override;

 private:
  const Mesh& m_;
};

/// The rings of mesh_reflector(d, r, rings), each made when it is asked for, the same to the bit.
class RingMaker final : public Rings {
 public:
  RingMaker(const DoubleDesign& d, Reflector r, int rings);
  RingMaker(const FamilyDesign& d, Reflector r, int rings);
  int count() const override { return rings_; }
  void ring(int i, std::vector<Vec3>& points, std::vector<Vec3>& normals) const override;

 private:
  DoubleDesign d_;
  std::optional<FamilyDesign> family_;  // set: the rings of this design, not of d_
  Reflector r_;
  int rings_;
};

/// Both meshes and the frame of a design.
struct AntennaMesh {
  MeshFault fault = MeshFault::kNone;
  double tolerance = 0;  // the tolerance the meshes were made for
  Frame3d frame;         // set whenever the fault is not kNotPhysical
  Mesh main_reflector;   // empty unless fault is kNone
  Mesh subreflector;
};

/// The meshes of design `d` as fine as `tolerance` asks (a length, the largest distance between a
/// triangle and its surface), with `unit` the name of the length unit for the frame: the plan's,
/// made whole (6·N² triangles of 12 bytes and 1 + 3·N·(N + 1) vertices and normals of 24 bytes
/// each: 0.5 GB for a reflector at kMaxRings; the files are written from the plan instead).
AntennaMesh mesh_antenna(const DoubleDesign& d, double tolerance, std::string_view unit = {});
/// The same for a design of any family: the entry point of the front end's --stl, --obj, --rims.
AntennaMesh mesh_antenna(const FamilyDesign& d, double tolerance, std::string_view unit = {});

/// One reflector's mesh with a given ring count (1 to kMaxRings), for a design that mesh_antenna
/// would mesh; what mesh_antenna builds once it has chosen the count.
Mesh mesh_reflector(const DoubleDesign& d, Reflector r, int rings);
Mesh mesh_reflector(const FamilyDesign& d, Reflector r, int rings);

/// The fault mesh_antenna would report for this design before looking at a tolerance.
MeshFault mesh_design_fault(const DoubleDesign& d);
/// For a family design: kNotPhysical when family_failures (complete/families.h) finds a fault,
/// kFeedMissesBranch when the widest feed ray, |BETA| + THE from the line F2 → F1, misses the
/// hyperboloid's branch (or passes the ellipsoid's equator, which no physical Gregorian does).
MeshFault mesh_design_fault(const FamilyDesign& d);

}  // namespace ombrelta
