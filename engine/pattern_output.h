// The radiation pattern on the command line (pattern/pattern.h): its options, read from text and
// checked; the pattern of a design with the antenna figures' inputs (engine/performance.h); and what
// is written of it: the figures as a JSON object and as lines of the readable table, the cuts
// (and the u–v grid) as a CSV file, the figures of one number each as columns of the designs' CSV,
// and their progress on a terminal.
//
//   --pattern FILE        the cuts as CSV (kPatternCsvColumns)
//   --pattern-svg FILE    a plot of the cuts (engine/pattern_plot.h)
//   --pattern-cuts        the cuts' points in the JSON's pattern object too
//   --no-directivity      leave out the sphere's integral, by far the longest step at large sizes
//                         (pattern.h): the directivity and the radiated power are then null
//   --phi LIST            the cuts' azimuths in degrees, comma separated (default 0,45,90): 0 in
//                         the plane of symmetry, towards the offset; 90 across it
//   --theta-max DEG       each cut runs from −DEG to +DEG about the beam axis (default 10)
//   --theta-step DEG      by this step (default 0.025)
//   --uv N                an N × N grid of u = sin θ cos φ, v = sin θ sin φ over ±sin(theta-max)
//   --polarisation P      the feed's: x (in the plane of symmetry, the default), y (across it),
//                         rhcp or lhcp
//
// Any of them asks for the pattern, and then needs the wavelength (--wavelength, or --frequency
// with --unit) and the feed's pattern (--feed-taper or --feed-q): PO radiates a field, not a
// shape. Each value is read as a typed number (lexical/decimal.h); the checks that depend on
// nothing else are the library's own (pattern::check_request: a step above 0, a range within
// ±180°, at most pattern::kMaxDirections points in the cuts or the grid), said with the option.
// A reflector too many wavelengths across to sample (pattern::kMaxSamples) is known only once
// the design is solved, and is a usage error then, before anything is written (cli/run.h).
//
// With --sweep, the pattern is of the point --row chooses, as the meshes are; with several
// solutions, each solution has its own (its files -2, -3, ... before the extension).
//
// Memory: the library's bound (pattern.h: at most about 1.5 GB for the largest request it
// takes); the outputs hold the cuts' points twice more at most (about 100 bytes each).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry/forward.h"
#include "pattern/pattern.h"

namespace ombrelta::engine {

struct PerformanceOptions;

/// What the pattern's options gave.
struct PatternOptions {
  bool asked = false;           // any option of the pattern was given
  std::string csv;              // --pattern: empty for none
  std::string svg;              // --pattern-svg: empty for none
  bool json_cuts = false;       // --pattern-cuts
  bool directivity = true;      // not --no-directivity
  std::vector<double> phi_deg{0.0, 45.0, 90.0};
  double theta_max_deg = 10;
  double theta_step_deg = 0.025;
  int uv = 0;
  pattern::Polarisation polarisation = pattern::Polarisation::kX;
};

/// The options with a value, in the order of the help: flag, the name of its value, help line.
struct PatternOptionInfo {
  std::string_view flag;
  std::string_view type_name;
  std::string_view help;
};
inline constexpr std::array<PatternOptionInfo, 7> kPatternOptions{{
    {"--pattern", "FILE",
     "write the radiation pattern's cuts by physical optics as a CSV file (needs --wavelength or --frequency, and "
     "--feed-taper or --feed-q)"},
    {"--pattern-svg", "FILE", "plot the pattern's cuts, co- and cross-polar against theta, as an SVG file"},
    {"--phi", "LIST", "the cuts' azimuths in degrees, comma separated (default 0,45,90; 0: the plane of symmetry)"},
    {"--theta-max", "DEG", "each cut from -DEG to +DEG about the beam axis, above 0, at most 180 (default 10)"},
    {"--theta-step", "DEG", "the cuts' step in theta, above 0 (default 0.025)"},
    {"--uv", "N", "also an N by N grid of u, v over +-sin(theta-max), in the --pattern file"},
    {"--polarisation", "x|y|rhcp|lhcp", "the feed's polarisation: x in the plane of symmetry (default), y across it"},
}};

/// The flags without a value, and their help lines.
inline constexpr std::string_view kPatternCutsFlag = "--pattern-cuts";
inline constexpr std::string_view kPatternCutsHelp = "with --json: the pattern's cuts in its pattern object too";
inline constexpr std::string_view kNoDirectivityFlag = "--no-directivity";
inline constexpr std::string_view kNoDirectivityHelp =
    "leave out the pattern's integral over the sphere (its longest step): no directivity";

/// Reads `text` as the value of the option `flag` (one of kPatternOptions) into `options`;
/// returns the usage error ("--theta-step 0: the θ step must be a positive angle"), or empty.
std::string set_pattern_option(PatternOptions& options, std::string_view flag, std::string_view text);

/// What is wrong with the pattern's options together and with the figures' (the wavelength, the
/// feed), or empty: the library's checks of the request, each said with the options it names.
std::string validate_pattern_options(const PatternOptions& options, const PerformanceOptions& performance);

/// The library's request of the options at wavelength `wavelength`, its progress to `progress`.
pattern::Request pattern_request(const PatternOptions& options, double wavelength, pattern::Progress progress = {});

/// "x", "y", "rhcp" or "lhcp".
std::string_view polarisation_text(pattern::Polarisation p);

/// A design's pattern and what it was computed with.
struct DesignPattern {
  double wavelength = 0;  // in the design's unit
  double feed_q = 0;
  pattern::Polarisation polarisation = pattern::Polarisation::kX;
  // The cuts as asked, in degrees: the k-th point of a cut lies at −theta_max_deg + k·theta_step_deg
  // (written so, not turned back from the radians computed with).
  std::vector<double> phi_deg;
  double theta_max_deg = 0;
  double theta_step_deg = 0;
  pattern::Pattern pattern;
};

/// The pattern of the antenna `d` (pattern::classical or pattern::of_family of a design) with the
/// feed q, polarisation and horn given, on `threads` threads (0: every core); throws
/// pattern::PatternError for a request the antenna cannot be sampled for.
std::shared_ptr<const DesignPattern> design_pattern(const PatternOptions& options, const pattern::DualReflector& d,
                                                    double wavelength, double feed_q,
                                                    std::optional<double> horn_diameter,
                                                    const pattern::Progress& progress = {}, int threads = 0);

/// The columns of the --pattern file, in order: kind "cut" or "uv"; φ and θ in degrees (θ signed
/// along a cut); u = sin θ cos φ, v = sin θ sin φ; the co- and cross-polar gain in dBi; their
/// phases in degrees; and the unit of the angles, "deg", in every row.
inline constexpr std::array<std::string_view, 10> kPatternCsvColumns{
    "kind", "phi", "theta", "u", "v", "co_dBi", "cross_dBi", "co_phase", "cross_phase", "angle_unit"};

/// The --pattern file: the header, every cut's points in the order of --phi, then the grid's, row
/// by row (v outer). Numbers as the shortest decimal that reads back to the same double.
std::string pattern_csv(const DesignPattern& p);

/// The pattern's figures that are one number each, by their JSON key, in order: peak_gain_dBi,
/// peak_theta_deg, peak_phi_deg, directivity_dBi, radiated_power, go_gain_dBi, gain_minus_go_dB,
/// first_sidelobe_dB, first_sidelobe_theta_deg, first_sidelobe_phi_deg (the highest of the
/// cuts'), cross_polar_peak_dB, squint_deg, squint_phi_deg, spillover_subreflector,
/// spillover_main_reflector; not a number where the pattern holds none.
inline constexpr std::size_t kPatternFigureCount = 15;
std::array<std::pair<std::string_view, double>, kPatternFigureCount> pattern_figures(const DesignPattern& p);

/// The columns of those figures in the CSV of the designs (with a pattern asked for): each key
/// with "pattern_" before it, joined by commas (none before or after).
void append_pattern_csv_header(std::string& out);

/// Their fields, in the same order: numbers as in the JSON, empty where it has null, all empty
/// for a design without a pattern (`p` null).
void append_pattern_csv(std::string& out, const DesignPattern* p);

/// Appends the JSON object of the pattern: the inputs, the figures (angles in degrees, levels in
/// dB, spillovers as fractions; null for a figure the pattern does not hold), each cut's
/// figures, and with `cuts` each cut's points as arrays [theta, co_dBi, cross_dBi, co_phase,
/// cross_phase] under "point_columns".
void append_pattern_json(std::string& out, const DesignPattern& p, bool cuts);

/// The figures in words, label and value, in the order the table and the plot show them:
/// {"Peak gain", "48.60 dBi"}, {"Half-power beamwidth, phi 0", "0.696 deg"}, ...; lengths in `unit`.
std::vector<std::pair<std::string, std::string>> pattern_figure_rows(const DesignPattern& p, std::string_view unit);

/// The lines of the readable table, after the antenna figures: a heading, then
/// "  Peak gain ... 48.60 dBi" (pattern_figure_rows).
std::vector<std::string> pattern_table_lines(const DesignPattern& p, std::string_view unit);

}  // namespace ombrelta::engine
