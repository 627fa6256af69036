// The antenna figures of a design: how its feed and axes stand, whether the feed blocks the beam,
// how large it is in wavelengths, its efficiencies and gain, and its cross-polarisation, all by
// geometrical optics from the design's double-precision geometry (geometry/forward.h).
//
// The feed is a cos^q field pattern about its axis (a Huygens source, linearly polarised). In this
// family of designs its axis lies along the subreflector axis: the subreflector axis is the line
// F1 F2, at To from the paraboloid axis, and the feed at F2 looks back along it towards F1.
//
// Inputs that a figure needs and that were not given leave it empty (std::nullopt). Angles are
// radians, efficiencies fractions, levels decibels, lengths in the design's unit.
//
// Accuracy: the closed forms (axes, Mizuguchi tilt, spillover, wavelengths) to rounding; the
// aperture's integrals (illumination, integrated cross-polarisation) to 1e-12 relative and its
// extremes (edge illumination, cross-polar peak) to far below 1e-10 dB (antenna/aperture.h); the
// horn's shadow to 1e-12 relative. Geometrical optics itself is the larger error: see
// kSubreflectorMinWavelengths.
//
// Worked example: F 1, To 45°, THS 35.2368°, Te 15° (e = 2.4162, Dm 1.5144, Ds 0.2000) has
// α = 45°, β = 0 and needs β ≈ 89.95° to meet the Mizuguchi condition, a tilt that turns the feed's
// cone wholly off the subreflector (and its axis past the hyperboloid's sheet): the design cannot
// be compensated by tilting the feed alone. Its geometrical-optics cross-polar peak over the cone
// is tan(2·asin(tan(β₀/2)·tan(Te/2))) = 0.27, −11.4 dB. F2 lies in the beam.
#pragma once

#include <optional>

#include "geometry/family.h"
#include "geometry/forward.h"

namespace ombrelta::antenna {

/// The smallest subreflector, in wavelengths across, whose figures geometrical optics gives. It
/// treats the subreflector as a mirror; a smaller one diffracts so much of the feed's power past
/// and around its edge that its spillover, the edge taper it passes on and its cross-polarisation
/// differ from the rays' by more than they mean. Ten wavelengths is the usual lower limit for a
/// subreflector designed by rays.
inline constexpr double kSubreflectorMinWavelengths = 10.0;

/// The smallest main reflector, in wavelengths across, for which the gain and the efficiencies of
/// its geometrical-optics aperture stand for the antenna's: below it the beam is so broad, and the
/// rim's diffraction so large a part of the field, that they are rough estimates only.
inline constexpr double kMainReflectorMinWavelengths = 20.0;

/// The feed tilt is taken to meet the Mizuguchi condition within this many radians. A tilt δ off
/// leaves a peak cross-polarisation of tan(2·asin(tan(δ/2)·tan(Te/2))) ≈ δ·tan(Te/2): at this
/// tolerance −91 dB for a feed cone of Te = 30°.
inline constexpr double kMizuguchiTolerance = 1e-4;

/// A traced cross-polar ratio |E_cross|/|E_co| at or below this (−200 dB) is taken as rounding in
/// a compensated design: an exact zero traced in double leaves about 1e-15 per reflection, and a
/// tilt off the condition by δ leaves δ·tan(Te/2) (kMizuguchiTolerance), 1e-10 only for δ near
/// 1e-10 rad.
inline constexpr double kCrossPolarRounding = 1e-10;

/// A family design meets the Mizuguchi condition when its β stands within this of
/// mizuguchi_beta(α, e): the solver computes both from the same tangents, so rounding leaves a
/// few ulp; a design read back from shortest decimals keeps them.
inline constexpr double kMizuguchiRounding = 1e-12;

/// What the figures need beyond the geometry.
struct AntennaInputs {
  std::optional<double> horn_diameter;  // the feed horn's aperture diameter, the design's unit
  std::optional<double> wavelength;     // in the design's unit
  std::optional<double> feed_q;         // the feed's field pattern cos^q θ ...
  std::optional<double> feed_taper_dB;  // ... or its edge taper at Te in dB (negative), q follows;
                                        // feed_q wins when both are given
};

/// The figures of a design.
struct Performance {
  // 1. Feed and axes.
  double alpha = 0;           // SR axis tilt: at F1, from the paraboloid axis (towards its vertex)
                              // to the SR axis (towards F2); To in this family
  double beta = 0;            // feed tilt: at F2, from the line F2 → F1 to the feed axis; 0 here
  double mizuguchi_beta = 0;  // the tilt β₀ that cancels the cross-polarisation:
                              // tan(β₀/2) = ((e+1)/(e−1))·tan(α/2), turning the feed axis
                              // towards the paraboloid axis, which lies on its −y side as F2
                              // sees it (antenna/reflectors.h, feed_axis); the tracer confirms
                              // that this tilt, and not the opposite one, cancels it
  bool mizuguchi_met = false; // |β − β₀| ≤ kMizuguchiTolerance
  bool mizuguchi_axis_off_subreflector = false;   // β₀ > Te: the tilted axis points past the rim
  bool mizuguchi_cone_misses_subreflector = false;  // β₀ ≥ 2·Te: the tilted cone Te shares no
                                                    // direction with the subreflector's
  bool mizuguchi_axis_off_sheet = false;  // cos β₀ ≤ 1/e: the tilted axis meets no point of the
                                          // whole hyperboloid sheet

  // 2. Blockage.
  bool feed_in_beam = false;  // F2 lies inside the cylinder of diameter Dm swept from the MR
                              // along the axis
  double feed_beam_gap = 0;   // F2's distance from that cylinder's surface: positive outside,
                              // negative inside
  std::optional<double> horn_beam_gap;  // the horn's rim's distance from that cylinder, with a
                                        // horn: positive its shadow clear, negative how far in
  std::optional<double> horn_blocked_fraction;  // aperture area the horn's shadow covers, a fraction
  std::optional<double> blockage_efficiency;    // (1 − the blocked share of ∫ √I dA)²
  bool blockage_from_uniform_aperture = false;  // no feed pattern was given: the efficiency is a
                                                // uniform aperture's, (1 − blocked fraction)²

  // 3. Wavelength.
  std::optional<double> wavelength;
  std::optional<double> Dm_wavelengths;
  std::optional<double> Ds_wavelengths;
  std::optional<double> Lm_wavelengths;
  std::optional<bool> subreflector_small;    // Ds < kSubreflectorMinWavelengths·λ
  std::optional<bool> main_reflector_small;  // Dm < kMainReflectorMinWavelengths·λ

  // 4. Efficiencies and gain.
  std::optional<double> feed_q;
  std::optional<double> spillover_efficiency;     // the feed's power that the SR intercepts
  std::optional<double> illumination_efficiency;  // |∫ √I dA|² / (area·∫ I dA)
  std::optional<double> aperture_efficiency;      // spillover · illumination · blockage
  std::optional<double> gain_dBi;                 // 10·log10((π·Dm/λ)²·aperture efficiency)
  std::optional<double> edge_illumination_min_dB;  // aperture intensity around the MR rim, the
  std::optional<double> edge_illumination_max_dB;  // lowest and highest, relative to its peak

  // 5. Cross-polarisation by geometrical optics, against the co-polar direction of the axis
  //    ray's aperture field; the larger of the feed polarised in and across the plane of symmetry
  //    (the two agree: each reflection between confocal conics turns every field vector at a point
  //    by the same angle). At rounding level, −250 dB or below (−∞ for an exact zero), when
  //    there is none.
  double cross_polar_peak_dB = 0;                  // 20·log10 max |E_cross|/|E_co| over the aperture
  std::optional<double> cross_polar_integrated_dB;  // 10·log10 ∫|E_cross|²/∫|E_co|², feed power weighted
  bool cross_polar_none = false;  // a compensated design meeting the Mizuguchi condition whose
                                  // traced peak is at most kCrossPolarRounding: the levels above
                                  // are rounding, none by geometrical optics

  bool traced = false;  // every ray of the figures reached the aperture (false: a design the
                        // tracer cannot follow; the traced figures are then not a number)
};

/// The feed exponent q of a cos^q field pattern whose edge taper at Te is taper_dB:
/// 20·log10(cos^q Te) = taper_dB.
double feed_q_from_taper(double taper_dB, double Te);

/// The fraction of a cos^q feed's power within its cone of half angle Te: 1 − cos^(2q+1)(Te), to
/// rounding however small the cone (no cancellation against 1).
double spillover_efficiency(double q, double Te);

/// The feed tilt that meets the Mizuguchi condition for the SR axis tilt alpha and eccentricity e.
double mizuguchi_beta(double alpha, double e);

/// The geometrical-optics cross-polar peak |E_cross|/|E_co| over the feed's cone Te of the design
/// d with its feed tilted by beta, beta0 the tilt that cancels it (mizuguchi_beta), in closed
/// form: tan(2·asin(tan(|beta0 − beta|/2)·tan(Te/2))); +∞ once the asin's argument reaches 1/√2
/// (some direction's field turned by 90°); not a number for ECC ≤ 1 or Te ≤ 0.
double closed_cross_polar_peak(const DoubleDesign& d, double beta, double beta0);

/// The same peak for a feed cone of half angle Te tilted by beta, beta0 the tilt that cancels it,
/// for either conic (the maps hold for any k = (e + 1)/(e − 1)); not a number for Te ≤ 0.
double closed_cross_polar_peak(double Te, double beta, double beta0);

/// Every figure of the design d with the inputs given. With neither a feed pattern nor a horn no
/// ray is traced: the cross-polar peak, the one traced figure that needs no input, comes from
/// closed_cross_polar_peak (the tracer's to 1e-12), and `traced` says whether it has a value. The design is taken as it is: one that is
/// not physical (geometry/forward.h) gives figures without meaning, and one whose rays do not all
/// reach the aperture gives `traced` false and its traced figures not a number.
Performance antenna_performance(const DoubleDesign& d, const AntennaInputs& in);

/// Every figure of a design of any family (geometry/family.h), the same figures by the same
/// integrals, traced through its own conic (trace_conic_ray) with the feed along its own axis
/// (family_feed_axis): α and β are the design's, the Mizuguchi readout compares β with
/// mizuguchi_beta(α, e) within kMizuguchiRounding, and the cross-polar peak comes from the closed
/// form (closed_cross_polar_peak, the traced cone's to 1e-12) when no pattern or horn asks for
/// the whole aperture. feed_beam_gap is
/// F2's distance from the beam and horn_beam_gap (with a horn) the horn rim's, horn_gap's
/// (complete/families.h) measure. Blockage is the horn's shadow alone. The subreflector's cannot
/// reach the beam while CLR ≥ 0: its rim is a plane curve on the conic (geometry/family.h), an
/// ellipse, and so is its projection along x, symmetric about the plane of symmetry, so its axes
/// lie along y and z and its highest point is the edge in the plane, CLR below the beam's lowest
/// point; a design with CLR < 0 has that shadow, which is not figured here. For a classical
/// Cassegrain the figures are those of the same design's DoubleDesign to rounding.
Performance antenna_performance(const FamilyDesign& d, const AntennaInputs& in);

}  // namespace ombrelta::antenna
