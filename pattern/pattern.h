// The radiation pattern of a dual-reflector antenna by physical optics (PO), from the feed to the
// far field, for any conic subreflector and any feed axis.
//
// Coordinates are those of antenna/reflectors.h: origin at F1 (the paraboloid's focus and the
// subreflector's focus nearer to it), x along the paraboloid axis with the beam leaving towards
// +x, y in the plane of symmetry towards the main reflector's offset, z = x × y. Lengths in the
// design's unit, angles in radians.
//
// Method (two steps of PO, then the radiation integral):
//   1. The feed at F2 is a Huygens source with the cos^q field pattern of antenna/figures.h,
//      E = E0·cos^q(t)·p(d)·e^{−jkρ}/ρ at the distance ρ along the direction d, t from the feed
//      axis, p(d) the Ludwig-3 co-polar vector of its polarisation (ludwig3_copolar), zero past
//      t = 90°; H = d × E/η. E0 makes the feed's power 1.
//   2. The subreflector's PO current J = 2·n × H (n its unit normal on the side of F2) radiates
//      to each sample point of the main reflector with the whole free-space dyadic Green's
//      function (the 1/R, 1/R² and 1/R³ terms), giving E and H there.
//   3. The main reflector's PO current J = 2·n × H (n on the side of F1) radiates to the far
//      field: r·E = −jkη/(4π)·(S − (S·r̂)r̂), S = Σ J·dS·e^{jk·r̂·r'}.
//   η = 1 throughout: every figure is a ratio of powers, and the feed's power is the unit.
//   Conventions: e^{jωt} time dependence; circular polarisation by IEEE's sense, right-hand
//   circular along +x being (ŷ − jẑ)/√2 in the frame of the cuts below.
//
// Surfaces. Both reflectors are parametrised by the feed's direction v within the cone of half
// angle Te about the feed axis, as the meshes are (mesh/mesh.h): the subreflector point is where
// the ray from F2 along v meets the conic, ρ = (c² − a²)/(c·cos t − a) from F2 (t from the line
// F2 → F1, 2c = |F2|, a = c/e; the hyperboloid's sheet around F1 for e > 1, the ellipsoid for
// e < 1), and the main reflector point is where the reflected ray, which passes through F1 (or
// seems to come from it), meets the paraboloid, 2F/(1 − u_x) from F1 along its direction u.
// So the main reflector's rim is the image of the subreflector's, as geometrical optics (GO) sees
// it: no GO ray spills past it. Surface elements follow from the ray tubes: dS = ρ²·dΩ/|n·v| on
// the subreflector, and, the tube from F2 becoming a tube from F1 of the same cross-section at
// the subreflector (dΩ₁ = (ρ/r1)²·dΩ), dS = r_m²·(ρ/r1)²·dΩ/|n·u| on the main reflector.
//
// Sampling rule and convergence. The cone is sampled in t by Gauss–Legendre panels of 8 nodes and,
// on each ring, in the azimuth by the trapezoidal rule. The number of panels and the nodes of each
// ring follow from the surface's own length: at least `density` nodes per wavelength of surface
// length, radially (the longest radial arc) and around each ring (its perimeter), a ring never
// fewer than 8. The integrands are smooth and, around a ring, periodic, where the trapezoidal rule
// is exact for every trigonometric polynomial of degree below its node count; their fast part is
// the phase, which advances along the surface at most at 2k (k from the incident wave, k from
// the Green's function), and at nearly 0 near the specular point and the main beam, where the
// result comes from (stationary phase). So at 2 nodes per wavelength the sums resolve every
// direction within about 90° of the beam's and every subreflector point's specular region, and
// each further node per wavelength adds digits fast: the tests double `density` and see the
// figures move by less than their tolerances. Defaults: 3 per wavelength on the subreflector
// (whose near field at the main reflector is the hardest integrand), 2 on the main reflector;
// on the 100 λ design of the tests every figure then agrees to 1e-3 dB (1e-4 in the spillover)
// with 6 and 5 per wavelength, 2 on the subreflector already moves the sidelobes by 0.02 dB.
//
// Limits of the method, which the figures share:
//   - PO currents only: no edge (fringe) currents at either rim, no creeping waves;
//   - one pass: the subreflector is lit by the feed alone and the main reflector by the
//     subreflector alone, no multiple reflections between them or with the feed;
//   - the pattern is the main reflector's radiation alone: the feed's and the subreflector's
//     spillover is counted as power (the spillover figures), not added to the field. The
//     directivity integrates it over the front half of the sphere (θ ≤ 90° from +x): behind the
//     reflector its PO currents also radiate the field that cancels the subreflector's there
//     (the shadow), which is no radiation of the antenna; designs whose main reflector is seen
//     from F1 within 90° of −x (THO + THS < 90°) keep the two apart;
//   - blockage (optional) by the horn only, as a disc of the horn's diameter at F2 facing along
//     the feed axis: main reflector samples whose outgoing ray (along +x) crosses it carry no
//     current. The subreflector is taken clear of the beam (an offset design).
//
// Memory is bounded: at most kMaxSamples samples per reflector (about 450 bytes each on the main
// reflector while its currents are made, 100 on the subreflector) and at most kMaxDirections
// far-field directions in one evaluation (cuts, grid, the sphere's integral: about 200 bytes
// each), so that a request needs at most about 1.5 GB, and is refused in words beyond that.
// Time grows as the product of the two reflectors' sample counts (the near field) and of the
// main reflector's with the directions (the far field); the sphere's integral needs about
// 2·(k·R)² directions, R the main reflector's radius about its centroid, and is by far the
// longest part at large sizes (pattern_bench gives the rates).
//
// What PO adds to GO, as the tests find it: the subreflector's diffraction loss (0.37 dB at
// Ds 21 λ, −12 dB edge taper; it falls with the size and the taper), spillover past the main
// reflector, a main reflector lit a little less at its rim (sidelobes up to 3 dB higher than
// the aperture field's at Ds 24 λ), and in a compensated design a cross-polar residual that
// falls as λ/Ds (−34 dB at Ds 10 λ, −40 at 20 λ), where GO has none.
//
// Worked example (the tests' large design): F 1, To 45°, THS 30°, Te 8° (Dm 1.2714, Ds 0.2726)
// at λ = Dm/100, the feed tapered to −12 dB at Te: 4031 subreflector and 44403 main reflector
// samples, PO gain 48.60 dBi against GO's 48.97 (0.37 dB of subreflector diffraction loss),
// spillover 0.0625 past the subreflector (GO's) and 0.0192 past the main reflector, HPBW
// 0.696° in the plane of symmetry; at −25 dB the loss is 0.12 dB.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "geometry/family.h"
#include "geometry/forward.h"
#include "geometry/vec3.h"

namespace ombrelta::pattern {

/// What a request that cannot be computed says, in words ("the θ step must be a positive
/// angle"). Thrown by every entry point below for bad input; beyond it only std::bad_alloc and,
/// when a thread cannot be started, std::system_error.
class PatternError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

/// A dual-reflector antenna, whatever its family: what PO needs and nothing more.
struct DualReflector {
  double F = 0;        // focal length of the paraboloid (focus F1 at the origin, vertex (−F, 0, 0))
  Vec3 F2;             // the subreflector conic's other focus, the feed point
  double e = 0;        // its eccentricity: > 1 hyperboloid (sheet around F1), < 1 ellipsoid
  Vec3 feed_axis;      // unit direction of the feed's axis, from F2
  double Te = 0;       // half angle of the feed's cone, which the subreflector's rim cuts
};

/// Today's classical Cassegrain: F2 = 2·C·s, e = ECC, the feed axis along F2 → F1 (untilted).
DualReflector classical(const DoubleDesign& d);

/// A design of any family (complete/families.h), in the same frame: F2 = 2·C·u(α), e = ECC, the
/// feed axis the family's (tilted by β in a compensated design), the cone's half angle Te.
DualReflector of_family(const FamilyDesign& d);

enum class Polarisation { kX, kY, kRhcp, kLhcp };  // x: in the plane of symmetry, y: across it

/// The feed.
struct Feed {
  double q = 0;                                 // cos^q field pattern
  Polarisation polarisation = Polarisation::kX;
  std::optional<double> horn_diameter;          // the horn's blockage, when given
};

/// The sampling of both reflectors (see the rule above).
struct Sampling {
  double sub_density = 3;   // nodes per wavelength of surface length on the subreflector
  double main_density = 2;  // and on the main reflector
};

inline constexpr double kMinDensity = 1.0;   // below this the sums do not resolve the beam
inline constexpr double kMaxDensity = 64.0;
inline constexpr std::size_t kMaxSamples = 2'000'000;     // per reflector
inline constexpr std::size_t kMaxDirections = 2'000'000;  // per evaluation

/// Called as a long step goes on, from the calling thread only: the step's name ("main
/// reflector": the subreflector's near field there; "sphere": the directivity's integral) and
/// the share of it done, from 0 to 1.
using Progress = std::function<void(const char* stage, double fraction)>;

/// What to compute. Angles in radians. A cut runs in the plane at azimuth φ about the beam axis
/// (+x), φ = 0 towards +y (the plane of symmetry, the offset's side), φ = 90° towards +z, from
/// theta_min to theta_max by theta_step (θ < 0 is the azimuth φ + 180°).
struct Request {
  double wavelength = 0;                         // in the design's unit
  std::vector<double> phi{0.0, 0.785398163397448310, 1.57079632679489662};
  double theta_min = -0.174532925199432958;      // −10°
  double theta_max = 0.174532925199432958;       // +10°
  double theta_step = 0.000436332312998582;      // 0.025°
  int uv_points = 0;                              // the u–v grid: N × N points, none when 0
  double uv_max = 0;                              // over u, v in [−uv_max, uv_max]; 0: sin θ_max
  bool sphere = true;                             // the directivity from the sphere's integral
  int threads = 0;                                // 0: every core
  Sampling sampling;
  Progress progress;                              // none when empty
};

/// One far-field point: co- and cross-polar fields (Ludwig's third definition about +x, its
/// reference vectors ŷ and ẑ on the axis; for circular polarisation the feed's hand and the
/// other), as gain in dB relative to an isotropic radiator of the feed's power, and their phases
/// (radians, F1 the phase centre).
struct FieldPoint {
  double theta = 0;
  double phi = 0;
  double co_dB = 0;
  double cross_dB = 0;
  double co_phase = 0;
  double cross_phase = 0;
};

/// A cut and its figures. Levels relative to the cut's own peak; not a number when the cut does
/// not hold the feature (no −3 dB crossing on one side, no sidelobe before its end).
struct Cut {
  double phi = 0;
  std::vector<FieldPoint> points;
  double hpbw = 0;                  // between the −3 dB crossings about the cut's peak, radians
  double first_sidelobe_dB = 0;     // the higher of the first sidelobes on either side, dB
  double first_sidelobe_theta = 0;  // its angle (signed, as the cut's θ)
};

/// The figures of the pattern.
struct Figures {
  double peak_gain_dBi = 0;        // 4π·U_max/P_feed: the gain the feed's power gives, what GO's
                                   // gain (antenna/figures.h, spillover included) is compared with
  double peak_theta = 0;           // the beam peak's direction (co-polar), radians
  double peak_phi = 0;
  double directivity_dBi = 0;      // 4π·U_max/∫U dΩ over the sphere's front half (not a number
                                   // when not asked)
  double radiated_power = 0;       // ∫U dΩ over the front half, feed power 1 (not a number ditto)
  double cross_peak_dB = 0;        // peak cross-polar within the −3 dB contour, rel. to the peak
  double squint = 0;               // circular polarisation: the beam peak's angle from +x
  double squint_phi = 0;           // and its azimuth (both not a number for linear polarisation)
  double spillover_sub = 0;        // feed power PO puts past the subreflector, a fraction
  double spillover_main = 0;       // power the subreflector's PO field puts past the main reflector
  double go_gain_dBi = 0;          // GO: (4π/λ²)·(∫√(U·dA/dΩ) dΩ)² / P_feed, no blockage
  double gain_minus_go_dB = 0;     // peak_gain_dBi − go_gain_dBi
  std::size_t sub_samples = 0;
  std::size_t main_samples = 0;
};

struct Pattern {
  std::vector<Cut> cuts;
  std::vector<FieldPoint> uv;  // row by row, v outer, u inner; θ, φ of each point set
  Figures figures;
};

/// Throws PatternError when `request` cannot be computed whatever the antenna: a wavelength,
/// a θ range or step, an azimuth, a grid, a thread count or a density out of bounds, or more
/// directions than kMaxDirections. compute_pattern and radiate check it first; a front end may
/// check it before anything is computed.
void check_request(const Request& request);

/// The pattern of the antenna fed by `feed`, as `request` asks.
Pattern compute_pattern(const DualReflector& antenna, const Feed& feed, const Request& request);

/// Electric surface currents already weighted by their surface element (J·dS), positions in the
/// frame above: the main reflector's, or any other sheet a test feeds in directly.
struct Currents {
  std::vector<double> x, y, z;
  std::vector<double> jx_re, jx_im, jy_re, jy_im, jz_re, jz_im;
  std::size_t size() const { return x.size(); }
};

/// The far-field part of compute_pattern alone: the cuts, grid and figures of `currents`
/// radiating with `reference_power` as the feed's power (the spillover and GO figures are left
/// 0). `co` says which field is co-polar.
Pattern radiate(const Currents& currents, double reference_power, Polarisation co,
                const Request& request);

/// The raw far field of `currents` towards the unit directions `dirs`: r·E (η = 1, the phase
/// e^{−jkr} dropped), three complex components per direction, on `threads` threads (0: all).
struct FarField {
  std::vector<double> ex_re, ex_im, ey_re, ey_im, ez_re, ez_im;
};
FarField far_field(const Currents& currents, double wavelength, const std::vector<Vec3>& dirs,
                   int threads = 0);

/// The main reflector's currents of the two-step PO (blockage applied), with the spillover and
/// GO figures that come with them (in `figures`, the rest 0).
Currents main_currents(const DualReflector& antenna, const Feed& feed, double wavelength,
                       const Sampling& sampling, int threads, Figures& figures, const Progress& progress = {});

/// Which instruction set the kernels run on here: "avx2+fma" or "generic".
const char* kernel_isa();

}  // namespace ombrelta::pattern
