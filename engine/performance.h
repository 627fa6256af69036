// The antenna figures of a design on the command line (antenna/figures.h): the options that give
// the figures their inputs, read from text and checked; the figures written as a JSON object, as
// CSV fields and as lines of the readable table; the design's warnings and its --check line on
// the feed point and the beam; and the horn's place in the drawing of the plane of symmetry.
//
//   --frequency GHZ   the frequency in GHz; the wavelength c/f then needs --unit to name a length
//                     unit of kLengthUnits (the design's lengths are in it)
//   --wavelength L    the wavelength itself, in the design's length unit
//   --horn D          the feed horn's aperture diameter, in the design's length unit
//   --feed-taper DB   the feed's edge taper at Te in dB, below 0: −10 for a field a third of the
//                     axis's at the subreflector rim
//   --feed-q Q        or the exponent of its cos^q field pattern, above 0
//
// Every value is read as a typed number is (lexical/decimal.h), rounded once to the nearest
// double. --frequency and --wavelength exclude each other, and so do --feed-taper and --feed-q.
//
// Worked example: 12 GHz with --unit mm gives λ = 299792458 m/s / 12e9 Hz = 0.0249827048 m,
// 24.9827048 mm.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "antenna/figures.h"
#include "engine/check.h"
#include "geometry/forward.h"
#include "geometry/raytrace.h"

namespace ombrelta::engine {

// ---- Length units and the wavelength ------------------------------------------------------------

/// The speed of light in vacuum, m/s: exact by the definition of the metre.
inline constexpr double kSpeedOfLight = 299792458.0;

/// A length unit that --unit may name, and its size.
struct LengthUnit {
  std::string_view name;  // as --unit gives it: "mm"
  double metres;          // its size in metres (exact by definition for every unit here)
};

/// The length units a frequency can be turned into a wavelength in. The inch is 25.4 mm and the
/// foot 12 inches by definition (1959); the mil a thousandth of an inch.
inline constexpr std::array<LengthUnit, 10> kLengthUnits{{
    {"km", 1e3},
    {"m", 1.0},
    {"dm", 0.1},
    {"cm", 0.01},
    {"mm", 1e-3},
    {"um", 1e-6},
    {"mil", 25.4e-6},
    {"in", 0.0254},
    {"ft", 0.3048},
    {"yd", 0.9144},
}};

/// The size in metres of the unit named `name` (exactly as written, case included); nothing for a
/// name not in kLengthUnits.
std::optional<double> metres_per_unit(std::string_view name);

/// The wavelength c/f of `frequency_GHz` in the unit of `metres_per_unit` metres.
double wavelength_in_unit(double frequency_GHz, double metres_per_unit);

// ---- The options ------------------------------------------------------------------------------------

/// What the options gave; each empty when not given.
struct PerformanceOptions {
  std::optional<double> frequency_GHz{};
  std::optional<double> wavelength{};     // the design's length unit
  std::optional<double> horn_diameter{};  // the design's length unit
  std::optional<double> feed_taper_dB{};  // negative
  std::optional<double> feed_q{};         // positive

  /// Whether any option was given (and so whether the figures that need an input are asked for).
  bool any() const { return frequency_GHz || wavelength || horn_diameter || feed_taper_dB || feed_q; }
};

enum class PerformanceOption { kFrequency, kWavelength, kHorn, kFeedTaper, kFeedQ };

/// One option: its flag, the name of its value in the help, and its help line.
struct PerformanceOptionInfo {
  PerformanceOption option;
  std::string_view flag;       // "--frequency"
  std::string_view type_name;  // "GHZ"
  std::string_view help;       // one line for --help
  std::optional<double> PerformanceOptions::*field;
};

/// The options, in the order of the help.
inline constexpr std::array<PerformanceOptionInfo, 5> kPerformanceOptions{{
    {PerformanceOption::kFrequency, "--frequency", "GHZ",
     "the frequency in GHz, for the sizes in wavelengths and the gain (needs --unit naming a length unit: m, cm, "
     "mm, in, ft...)",
     &PerformanceOptions::frequency_GHz},
    {PerformanceOption::kWavelength, "--wavelength", "L",
     "the wavelength in the design's length unit, instead of --frequency", &PerformanceOptions::wavelength},
    {PerformanceOption::kHorn, "--horn", "D",
     "the feed horn's aperture diameter, a disk at F2 facing along the feed axis: the aperture it blocks",
     &PerformanceOptions::horn_diameter},
    {PerformanceOption::kFeedTaper, "--feed-taper", "DB",
     "the feed's edge taper at Te in dB, below 0 (e.g. -10): the feed pattern cos^q for the efficiencies",
     &PerformanceOptions::feed_taper_dB},
    {PerformanceOption::kFeedQ, "--feed-q", "Q",
     "the exponent q of the feed's cos^q field pattern, above 0, instead of --feed-taper",
     &PerformanceOptions::feed_q},
}};

/// The row of kPerformanceOptions of an option.
const PerformanceOptionInfo& performance_option_info(PerformanceOption option);

/// A value read, or what is wrong with it.
struct OptionValue {
  double value = 0;
  std::string error;  // a usage error naming the option and the value; empty when read
  bool ok() const { return error.empty(); }
};

/// Reads the value of `option` from `text`: a number (lexical/decimal.h) that is finite and, for
/// --frequency, --wavelength, --horn and --feed-q, above 0, for --feed-taper below 0. The error
/// reads, e.g., "--feed-taper 3: an edge taper is below 0 dB (e.g. -10)".
OptionValue parse_performance_value(PerformanceOption option, std::string_view text);

/// Reads `text` as the value of `option` into `options`; returns the usage error, or empty.
std::string set_performance_option(PerformanceOptions& options, PerformanceOption option, std::string_view text);

/// What is wrong with the options together and the length unit `unit` (--unit, may be empty): a
/// frequency with no unit or one not in kLengthUnits, --frequency with --wavelength, --feed-taper
/// with --feed-q. Empty when nothing is.
std::string validate_performance_options(const PerformanceOptions& options, std::string_view unit);

/// The figures' inputs in the design's length unit `unit`: a frequency becomes the wavelength c/f
/// in that unit (for options that validate_performance_options accepted; with a unit it does not
/// know, the wavelength stays empty).
antenna::AntennaInputs inputs_for(const PerformanceOptions& options, std::string_view unit);

// ---- Output -----------------------------------------------------------------------------------------

/// The keys of the JSON object and the CSV columns, in order.
inline constexpr std::array<std::string_view, 20> kPerformanceKeys{
    "alpha_deg",
    "beta_deg",
    "mizuguchi_beta_deg",
    "mizuguchi_met",
    "feed_in_beam",
    "horn_blocked_fraction",
    "wavelength",
    "Dm_wavelengths",
    "Ds_wavelengths",
    "Lm_wavelengths",
    "feed_q",
    "spillover_efficiency",
    "illumination_efficiency",
    "blockage_efficiency",
    "aperture_efficiency",
    "gain_dBi",
    "edge_illumination_min_dB",
    "edge_illumination_max_dB",
    "cross_polar_peak_dB",
    "cross_polar_integrated_dB",
};

/// Appends the figures as one JSON object, {"alpha_deg":45,...}, with every key of
/// kPerformanceKeys: angles in degrees, efficiencies and the blocked fraction as fractions, levels
/// in dB, the wavelength in the design's unit; each number the shortest decimal that reads back to
/// the same double; true or false for the two conditions; null for a figure whose input was not
/// given or whose value is not finite (a cross-polar peak of exactly none, −∞ dB, included).
void append_performance_json(std::string& out, const antenna::Performance& p);

/// Appends the CSV header's names, kPerformanceKeys joined by commas (no comma before or after).
void append_performance_csv_header(std::string& out);

/// Appends the figures as CSV fields in the order of kPerformanceKeys, joined by commas (no comma
/// before or after): numbers as in the JSON, true or false, and an empty field where the JSON has
/// null.
void append_performance_csv(std::string& out, const antenna::Performance& p);

/// Where the feed point F2 stands against the main reflector's beam, from its signed distance
/// `gap` from the beam's surface (positive outside) beside designs of size `size` (their larger
/// |DM| or |F|): on the beam's edge when that distance is zero but for rounding
/// (engine/shared_numbers.h), as the classical Gregorian's F2 stands at h = 0 by construction, on
/// the lower edge's ray; else inside or clear by its sign.
enum class FeedPlace { kClear, kOnEdge, kInside };
FeedPlace feed_place(double gap, double size);
/// The same of a design's figures: its feed_beam_gap beside its DM and F.
FeedPlace feed_place(const antenna::Performance& p, const DoubleDesign& d);
/// What the warnings and --check say of F2 on the beam's edge: a horn centred there shades the
/// aperture by half its shadow.
inline constexpr std::string_view kFeedOnBeamEdge =
    "the feed point F2 lies on the edge of the main reflector's beam: a horn there blocks part of the aperture";

/// One line of the readable table.
struct PerformanceRow {
  std::string_view label;  // "Aperture efficiency"; at most kPerformanceLabelWidth characters
  std::string value;       // "0.7213", "yes", "-34.51"
  std::string unit;        // "deg", "dB", "dBi", the length unit, "wavelengths", or empty
};

inline constexpr std::size_t kPerformanceLabelWidth = 32;

/// The rows of the table, one per figure that has a value, in the order of kPerformanceKeys: four
/// significant digits for fractions, sizes and q, two decimals for dB, four significant digits for
/// angles; "yes" or "no" (F2 in the beam "on its edge" too, `place`); a cross-polar peak at
/// rounding level (−250 dB or below) as "none".
std::vector<PerformanceRow> performance_rows(const antenna::Performance& p, FeedPlace place, std::string_view unit);

/// The same as lines: "  " + label padded to kPerformanceLabelWidth + "  " + value + " " + unit.
std::vector<std::string> performance_table_lines(const antenna::Performance& p, FeedPlace place,
                                                 std::string_view unit);

/// The Mizuguchi condition in one sentence: the tilt β₀ it needs and whether the design meets it,
/// and what that tilt does to the feed's cone (past the subreflector rim; off it altogether, so
/// that the design cannot be compensated by tilting the feed alone). For a note under the table.
/// `then` follows "cannot be compensated by tilting the feed alone", after a semicolon, where that
/// is said (the words of the compensated geometry, design_words.h's compensation_words; may be
/// empty).
std::string mizuguchi_readout(const antenna::Performance& p, const DoubleDesign& d, std::string_view then);

/// The warnings of the figures, in words, lengths carrying `unit` (may be empty), in this order:
/// F2 inside the beam, or on its edge (feed_place); a horn that blocks part of the aperture (the
/// fraction, and the efficiency it costs); Ds under antenna::kSubreflectorMinWavelengths wavelengths and Dm under
/// antenna::kMainReflectorMinWavelengths (each with the design's figure and the limit); the
/// Mizuguchi tilt when the tilted cone would miss the subreflector (the design cannot be
/// compensated by tilting the feed alone); the traced figures when the rays did not all reach the
/// aperture. The tilt is warned of only then: in this family β₀ > To > Te always
/// (tan(β₀/2) = ((e+1)/(e−1))·tan(To/2) > tan(To/2)), so its axis always leaves the rim, and the
/// table says the rest.
/// `then`, as mizuguchi_readout's, follows the Mizuguchi warning as a warning of its own, so that
/// the Mizuguchi warning's words stay what scripts read.
std::vector<std::string> performance_warnings(const antenna::Performance& p, const DoubleDesign& d,
                                              std::string_view unit, std::string_view then);

/// The --check line of the feed point and the beam: name "feed_point", the value F2's distance
/// from the beam's surface (antenna::Performance::feed_beam_gap, positive outside), test >= 0,
/// measured in `unit`; its message when it fails says how far inside the beam F2 lies. A gap
/// within rounding of 0 beside designs of size `size` (feed_place) passes, with a warning that F2
/// stands on the beam's edge.
CheckResult feed_point_check(const antenna::Performance& p, double size, std::string_view unit);

// ---- The horn in the drawing ----------------------------------------------------------------------

/// The feed horn in the plane of symmetry, in the tracer's coordinates (geometry/raytrace.h:
/// origin F1, x along the paraboloid axis, y towards the offset). The horn is a disk of diameter D
/// at F2 facing along the feed axis (F2 → F1); its section is the segment of length D centred at
/// F2 at right angles to that axis. The beam in this plane is the strip between y = XCEN − DM/2
/// (its lower edge) and y = XCEN + DM/2 (its upper edge), swept along +x from the main reflector.
struct HornDrawing {
  Vec2 centre;             // F2 = 2·C·(−cos THO, sin THO)
  Vec2 lower_end;          // the segment's end of the smaller y (of the smaller x for THO = 90°)
  Vec2 upper_end;          // the other end
  double beam_lower = 0;   // XCEN − DM/2
  double beam_upper = 0;   // XCEN + DM/2
  bool blocks = false;     // some length of the segment lies strictly between the beam's edges
  Vec2 blocked_from;       // that part, from its lower-y end to its upper-y end (when blocks)
  Vec2 blocked_to;
};

/// The horn of diameter `horn_diameter` of the design.
HornDrawing horn_drawing(const DoubleDesign& d, double horn_diameter);

/// The horn of diameter `horn_diameter` at `feed_point` whose feed axis is (cos a, −sin a), a the
/// `feed_angle` from +x (THO for a classical design, α + β for a family's), before a beam of
/// diameter `dm` centred at `xcen`.
HornDrawing horn_drawing(Vec2 feed_point, double feed_angle, double horn_diameter, double xcen, double dm);

}  // namespace ombrelta::engine
