// The antenna figures of figures.h.
#include "antenna/figures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "antenna/aperture.h"
#include "antenna/conic_trace.h"
#include "antenna/reflectors.h"

namespace ombrelta::antenna {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double decibels_of_power(double ratio) { return 10.0 * std::log10(ratio); }
double decibels_of_field(double ratio) { return 20.0 * std::log10(ratio); }

// Step 3, shared by the classical design and the families: the sizes in wavelengths of lambda.
void add_wavelength_figures(Performance& p, double lambda, double Dm, double Ds, double Lm) {
  p.wavelength = lambda;
  p.Dm_wavelengths = Dm / lambda;
  p.Ds_wavelengths = Ds / lambda;
  p.Lm_wavelengths = Lm / lambda;
  p.subreflector_small = *p.Ds_wavelengths < kSubreflectorMinWavelengths;
  p.main_reflector_small = *p.Dm_wavelengths < kMainReflectorMinWavelengths;
}

// Steps 4 and 5, shared by the classical design and the families: the feed's figures, the
// blockage and the gain, from the traced cone, the feed's q (if any), the horn's shadow (if any)
// and the design's Te and Dm.
void add_aperture_figures(Performance& p, const ConeFigures& cone, std::optional<double> q,
                          const std::optional<Shadow>& shadow, double Te, double Dm) {
  if (q) {
    p.feed_q = *q;
    // For the families the feed's cone about its own axis is the subreflector's rim too
    // (geometry/family.h: Te is the cone's half angle about the feed axis), so the closed form of
    // spillover_efficiency holds unchanged.
    p.spillover_efficiency = spillover_efficiency(*q, Te);
    // The aperture field √I, of uniform phase: its directivity is that of the uniform aperture
    // (π·Dm/λ)² times |∫ √I dA|² / (area·∫ I dA) (Schwarz's inequality makes it at most 1, with
    // equality for a uniform I). The area is the aperture circle's, π·Dm²/4.
    const double area = std::numbers::pi * Dm * Dm / 4.0;
    const auto traced = [&](double v) { return cone.complete ? v : kNaN; };
    p.illumination_efficiency = traced(cone.amplitude * cone.amplitude / (area * cone.power));
    p.edge_illumination_min_dB = traced(decibels_of_power(cone.rim_intensity_min / cone.peak_intensity));
    p.edge_illumination_max_dB = traced(decibels_of_power(cone.rim_intensity_max / cone.peak_intensity));
    p.cross_polar_integrated_dB = traced(decibels_of_power(cone.cross_power));
  }

  // Blockage efficiency. The horn's shadow takes its part B out of the aperture field; the field
  // on the axis far away is proportional to the integral of the field that remains, ∫ over A∖B of
  // √I dA, while the power the feed sends out is unchanged. The gain therefore falls by
  //   (∫_(A∖B) √I dA / ∫_A √I dA)² = (1 − ∫_B √I dA / ∫_A √I dA)²,
  // which for a uniform aperture is (1 − blocked area fraction)².
  if (shadow) {
    p.blockage_from_uniform_aperture = !q;
    const double blocked = !q ? shadow->area_fraction : cone.complete ? shadow->amplitude_fraction : kNaN;
    p.blockage_efficiency = (1.0 - blocked) * (1.0 - blocked);
  }

  if (q) {
    double efficiency = *p.spillover_efficiency * *p.illumination_efficiency;
    if (p.blockage_efficiency) efficiency *= *p.blockage_efficiency;
    p.aperture_efficiency = efficiency;
    if (p.wavelength) {
      const double ratio = std::numbers::pi * Dm / *p.wavelength;
      p.gain_dBi = decibels_of_power(ratio * ratio * efficiency);
    }
  }
}

}  // namespace


double feed_q_from_taper(double taper_dB, double Te) {
  // The field cos^q Te at the edge, relative to 1 on the axis: 20·q·log10(cos Te) = taper_dB.
  return taper_dB / (20.0 * std::log10(std::cos(Te)));
}

// Spillover past the subreflector rim. The subreflector is the part of the hyperboloid that F1
// sees within THS of the SR axis (the main reflector's rim cone about To, turned back through the
// subreflector). The hyperboloid is a surface of revolution about that axis, so a ray keeps its
// azimuth about it, and its angle θ at F2 and ψ at F1 obey tan(θ/2) = ((e−1)/(e+1))·tan(ψ/2)
// (G3's relation), which is monotonic: the rim cone ψ = THS at F1 is the cone θ = Te at F2, about
// the same axis. The feed axis is that axis, so the rim is the cone Te about the feed axis, and of
// a cos^q field pattern, power cos^2q θ over the forward hemisphere,
//   ∫_0^Te cos^2q θ sin θ dθ / ∫_0^(π/2) cos^2q θ sin θ dθ
//     = [−cos^(2q+1) θ/(2q+1)]_0^Te / (1/(2q+1)) = 1 − cos^(2q+1) Te
// reaches the subreflector.
//
// Written so, it cancels: for a small cone cos^(2q+1) Te is close to 1, and the difference keeps
// only the digits of 1 − cos Te that the rounded cosine holds (at Te = 1e-6 rad, 5e-13 against a
// cosine good to 1.1e-16: four digits). With n = 2q + 1,
//   1 − cos^n Te = 1 − exp(n·ln cos Te) = −expm1(n·ln cos Te),
// where expm1 keeps every digit of a small exponent. The logarithm must keep them too: ln of the
// rounded cos Te would lose what the difference lost. Since cos Te > 0 on the cone (Te < 90°),
// ln cos Te = ½·ln cos² Te = ½·ln(1 − sin² Te) = ½·log1p(−sin² Te), whose argument has no
// cancellation (sin Te keeps its digits however small Te is) and which log1p keeps to rounding:
//   1 − cos^(2q+1) Te = −expm1((2q+1)·½·log1p(−sin² Te)).
// At the other end, Te → 90°, sin² Te → 1 and log1p → −∞: −expm1(−∞) = 1, every ray intercepted.
double spillover_efficiency(double q, double Te) {
  const double sine = std::sin(Te);
  return -std::expm1((2.0 * q + 1.0) * (0.5 * std::log1p(-sine * sine)));
}

// The Mizuguchi condition. A direction seen from a focus, written by its stereographic coordinate
// ζ = tan(θ/2)·e^(iφ) about an axis, is carried by each reflection between confocal conics by a
// Möbius map, and a field vector is carried as a tangent vector of that map (a conformal map turns
// all of them at a point by the same angle, arg of its derivative). A Huygens source's co-polar
// field is uniform in its own ζ-plane; the aperture field is uniform, free of cross-polarisation,
// exactly when the whole map from the feed's ζ to the aperture is affine, w = a·ζ + b, that is
// when it sends ζ = ∞ (the direction opposite the feed axis) to w = ∞. The maps in turn:
//   - the feed tilted by β from the SR axis: ζ_s = (ζ + b)/(1 − b·ζ), b = tan(β/2) (a rotation of
//     the sphere about z), sending ∞ to −1/b;
//   - the hyperboloid: ζ_1 = k·ζ_s, k = (e+1)/(e−1) (G3's relation), giving −k/b;
//   - the SR axis tilted by α from the paraboloid axis, a rotation the other way:
//     ζ_p = (ζ_1 − t)/(1 + t·ζ_1), t = tan(α/2), whose pole is ζ_1 = −1/t;
//   - the paraboloid: w = 2·F·ζ_p, affine.
// So −k/b = −1/t: tan(β/2) = k·tan(α/2). The signs of the rotations are the tracer's to confirm:
// tilting the feed by this β towards the paraboloid axis cancels the traced cross-polarisation
// (the tests do it).
double mizuguchi_beta(double alpha, double e) {
  return 2.0 * std::atan((e + 1.0) / (e - 1.0) * std::tan(alpha / 2.0));
}

// The cross-polar peak over the feed's cone without tracing it. With the maps of mizuguchi_beta
// (b = tan(β/2), k·t = tan(β₀/2)), the whole map from the feed's ζ to the aperture is, up to the
// paraboloid's affine factor 2·F,
//   ζ_p = [(k·b − t) + (k + t·b)·ζ] / [(1 + t·k·b) + (t·k − b)·ζ]:
// ζ_s = (ζ + b)/(1 − b·ζ) put into ζ_1 = k·ζ_s and ζ_p = (ζ_1 − t)/(1 + t·ζ_1), the common factor
// 1/(1 − b·ζ) cancelling. A Möbius map w = (α·ζ + β')/(γ·ζ + δ') has w' = (αδ' − β'γ)/(γ·ζ + δ')²,
// so it turns the tangent vectors at ζ, and with them the field (carried as a tangent vector),
// by arg(αδ' − β'γ) − 2·arg(1 + (γ/δ')·ζ) − 2·arg δ': against the axis ray ζ = 0 by
// −2·arg(1 + g·ζ), with g = γ/δ' = (tan(β₀/2) − tan(β/2))/(1 + tan(β₀/2)·tan(β/2))
// = tan((β₀ − β)/2). Over the cone |ζ| ≤ tan(Te/2) the points 1 + g·ζ fill the disk of radius
// ρ = |g|·tan(Te/2) about 1, whose largest argument, where a line from 0 touches it, is asin ρ.
// The field turned by ψ has |E_cross|/|E_co| = |tan ψ|, so the peak is
//   tan(2·asin(tan(|β₀ − β|/2)·tan(Te/2)))
// while 2·asin ρ < 90°; from ρ = 1/√2 on, some direction of the cone is turned by 90° and the
// ratio has no bound (+∞). The same for the feed polarised in the plane of symmetry or across it,
// the turn being the same for every vector at a point. In this family ρ = tan(To/2)·tan(THS/2)
// (G3's relation tan(Te/2) = tan(THS/2)/k), under 1 since To + THS < 180°. Not a number for a
// design with no hyperbola (e ≤ 1) or no cone. The tests compare it with the tracer's peak.
double closed_cross_polar_peak(double Te, double beta, double beta0) {
  if (!(Te > 0.0)) return kNaN;
  const double rho = std::tan(std::abs(beta0 - beta) / 2.0) * std::tan(Te / 2.0);
  if (std::isnan(rho)) return kNaN;
  if (rho >= std::numbers::sqrt2 / 2.0) return std::numeric_limits<double>::infinity();
  return std::tan(2.0 * std::asin(rho));
}

double closed_cross_polar_peak(const DoubleDesign& d, double beta, double beta0) {
  if (!(d.ECC > 1.0)) return kNaN;
  return closed_cross_polar_peak(d.THE, beta, beta0);
}

Performance antenna_performance(const DoubleDesign& d, const AntennaInputs& in) {
  Performance p;
  const Reflectors r = reflectors(d);

  // 1. Feed and axes. The SR axis is the line F1 F2, at THO from the paraboloid axis by
  //    construction; the feed looks along it.
  p.alpha = d.THO;
  p.beta = 0.0;
  p.mizuguchi_beta = mizuguchi_beta(p.alpha, d.ECC);
  p.mizuguchi_met = std::abs(p.beta - p.mizuguchi_beta) <= kMizuguchiTolerance;
  // The subreflector's cone is Te about the line F2 → F1; the tilted feed's cone is Te about an
  // axis β₀ from it in the same plane. The axis leaves the rim when β₀ > Te, and the two cones
  // share no direction when β₀ ≥ 2·Te. The whole sheet is met from F2 only within the asymptotes'
  // angle, cos θ > A/C = 1/e (reflectors.cc, step 1).
  p.mizuguchi_axis_off_subreflector = p.mizuguchi_beta > d.THE;
  p.mizuguchi_cone_misses_subreflector = p.mizuguchi_beta >= 2.0 * d.THE;
  p.mizuguchi_axis_off_sheet = std::cos(p.mizuguchi_beta) <= 1.0 / d.ECC;

  // 2. Blockage. The beam is the cylinder along x whose cross-section is the aperture circle of
  //    diameter DM about (y, z) = (XCEN, 0); F2 = 2·C·s lies in the plane of symmetry at
  //    y = 2·C·sin THO, and in front of the main reflector (DISTM > 0, along the SR axis). It is in
  //    the beam when its distance from the cylinder's axis is under DM/2.
  p.feed_beam_gap = std::abs(r.F2.y - d.XCEN) - d.DM / 2.0;
  p.feed_in_beam = p.feed_beam_gap < 0.0;

  // 3. Wavelength.
  if (in.wavelength) add_wavelength_figures(p, *in.wavelength, d.DM, d.DS, d.DISTM);

  // 4 and 5. The aperture: traced with the feed's pattern when it is known, or for the horn's
  //    shadow; with neither, only the cross-polar peak is asked for, and it has a closed form.
  std::optional<double> q = in.feed_q;
  if (!q && in.feed_taper_dB) q = feed_q_from_taper(*in.feed_taper_dB, d.THE);
  if (!q && !in.horn_diameter) {
    p.cross_polar_peak_dB = decibels_of_field(closed_cross_polar_peak(d, p.beta, p.mizuguchi_beta));
    p.traced = !std::isnan(p.cross_polar_peak_dB);  // no ray traced: whether the closed form has a value
    return p;
  }
  const ConeFigures cone = cone_figures(r, 0.0, d.THE, q.value_or(0.0));
  p.traced = cone.complete;
  p.cross_polar_peak_dB = cone.complete ? decibels_of_field(cone.cross_peak) : kNaN;

  std::optional<Shadow> shadow;
  if (in.horn_diameter) {
    shadow = horn_shadow(d, *in.horn_diameter, q.value_or(kNaN), cone.amplitude);
    p.horn_blocked_fraction = shadow->area_fraction;
  }

  add_aperture_figures(p, cone, q, shadow, d.THE, d.DM);
  return p;
}

// The figures of a family design: those of the classical one above, step by step, with the
// family's axes and conic.
Performance antenna_performance(const FamilyDesign& d, const AntennaInputs& in) {
  Performance p;
  const ConicReflectors r = conic_reflectors(d);
  const Vec3 axis = family_feed_axis(d);

  // 1. Feed and axes. The Mizuguchi tilt for this α and e (mizuguchi_beta holds for either conic:
  //    k = (e + 1)/(e − 1) is negative for the ellipsoid, geometry/family.h, step 2). The feed's
  //    cone, Te about the feed axis, and the one the tilt β₀ would give share the line F2 → F1's
  //    plane: the axis leaves the rim when |β₀ − β| > Te, the cones part at 2·Te; only the
  //    hyperboloid has a sheet that a direction can miss (cos θ ≤ 1/e, trace_conic_ray step 1).
  p.alpha = d.ALPHA;
  p.beta = d.BETA;
  p.mizuguchi_beta = mizuguchi_beta(d.ALPHA, d.ECC);
  p.mizuguchi_met = std::abs(p.beta - p.mizuguchi_beta) <= kMizuguchiRounding;
  const double off = std::abs(p.mizuguchi_beta - p.beta);
  p.mizuguchi_axis_off_subreflector = off > d.THE;
  p.mizuguchi_cone_misses_subreflector = off >= 2.0 * d.THE;
  p.mizuguchi_axis_off_sheet = !r.ellipsoid && std::cos(off) <= 1.0 / d.ECC;

  // 2. Blockage. F2 = 2·C·u(α) at the height 2·C·sin α, as the classical figures. The horn, a disk
  //    of diameter D square to the feed axis f = (cos(α + β), −sin(α + β), 0), casts along x the
  //    ellipse about (y_F2, 0) with half axes a_y = D/2·|cos(α + β)| (its in-plane diameter runs
  //    along z × f = (sin(α + β), cos(α + β), 0)) and D/2. The ellipse's point nearest the
  //    aperture circle's centre (XCEN, 0) is its rim point in the plane of symmetry on the
  //    centre's side (the squared distance is concave in cos t, horn_gap in complete/families.cc),
  //    |δ| − a_y away, δ = y_F2 − XCEN, or the centre is inside: the shadow stands
  //    max(0, |δ| − a_y) − Dm/2 outside the circle (negative: how far in).
  const double delta = r.F2.y - d.XCEN;
  p.feed_beam_gap = std::abs(delta) - d.DM / 2.0;
  p.feed_in_beam = p.feed_beam_gap < 0.0;
  if (in.horn_diameter) {
    const double a_y = *in.horn_diameter / 2.0 * std::abs(std::cos(d.ALPHA + d.BETA));
    p.horn_beam_gap = std::max(0.0, std::abs(delta) - a_y) - d.DM / 2.0;
  }

  // 3. Wavelength.
  if (in.wavelength) add_wavelength_figures(p, *in.wavelength, d.DM, d.DS, d.DISTM);

  // 4 and 5. The aperture, traced through the family's conic. With neither a pattern nor a horn
  //    only the cross-polar peak is asked for, and it has the classical design's closed form
  //    (closed_cross_polar_peak): its Möbius maps hold for any k = (e + 1)/(e − 1), the
  //    ellipsoid's negative one included, and any feed tilt β, the map from the feed to the
  //    aperture turning every field vector by −2·arg(1 + tan((β₀ − β)/2)·ζ). The tests compare it
  //    with the cone traced through each family's own conic (cone_cross_polar).
  std::optional<double> q = in.feed_q;
  if (!q && in.feed_taper_dB) q = feed_q_from_taper(*in.feed_taper_dB, d.THE);
  const bool cone_only = !q && !in.horn_diameter;
  ConeFigures cone;
  double cross_peak = kNaN;
  if (cone_only) {
    cross_peak = d.ECC > 0.0 && d.ECC != 1.0 ? closed_cross_polar_peak(d.THE, p.beta, p.mizuguchi_beta) : kNaN;
    p.traced = !std::isnan(cross_peak);  // no ray traced: whether the closed form has a value
  } else {
    cone = cone_figures(r, axis, d.THE, q.value_or(0.0));
    p.traced = cone.complete;
    if (p.traced) cross_peak = cone.cross_peak;
  }
  p.cross_polar_peak_dB = decibels_of_field(cross_peak);
  p.cross_polar_none = is_compensated(d.family) && p.mizuguchi_met && cross_peak <= kCrossPolarRounding;
  if (cone_only) return p;

  std::optional<Shadow> shadow;
  if (in.horn_diameter) {
    shadow = horn_shadow(d, *in.horn_diameter, q.value_or(kNaN), cone.amplitude);
    p.horn_blocked_fraction = shadow->area_fraction;
  }
  add_aperture_figures(p, cone, q, shadow, d.THE, d.DM);
  return p;
}

}  // namespace ombrelta::antenna
