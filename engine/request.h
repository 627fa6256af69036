// A request of ombrelta-design's engine: the family, the four prescribed parameters (each a value
// or a sweep), the margin, the antenna inputs, and which outputs are wanted; read from text by
// engine/engine.h's read_request, whatever the front end.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/pattern_output.h"
#include "engine/performance.h"
#include "geometry/family.h"
#include "geometry/options.h"

namespace ombrelta::engine {

enum class Format { kText, kJson, kCsv };

/// --jobs: the most threads a run may ask for.
inline constexpr int kMostJobs = 4096;

/// --blockage-tolerance: the share of the aperture the horn's shadow may cover by default, 1%: a
/// 7 cm horn in a metre's aperture (0.24%) is no fault, and the gain it costs, the blockage
/// efficiency, is in the figures. The check's own default, where what 1% costs is derived.
inline constexpr double kDefaultBlockageTolerance = kBlockageTolerance;

/// --frequency: the most a frequency given without a unit may be, in GHz. Far above any reflector
/// antenna's band (sub-millimetre waves end near 3 THz), so that a value in hertz written without
/// its unit (12e9) is refused, not taken for 12·10^9 GHz.
inline constexpr double kMostBareFrequency_GHz = 3000;

/// A parameter given one value, as typed (an angle in degrees): rounded once to float (the
/// dialogue's value) and once to double (the complete solver's).
struct GivenValue {
  Param param;
  float value;
  double exact = 0;
};

/// A swept parameter: start, stop and step as typed (degrees for an angle), and the row count
/// of that series (sweep_rows). Or, with `margin`, the swept clearance margin CLR, a length: no
/// prescribed parameter (`param` then means nothing), a value of the closure beside the four.
struct SweepAxis {
  Param param;
  float start;
  float stop;
  float step;
  std::int32_t rows;
  double exact_start = 0;  // start and step as doubles, for the complete solver
  double exact_step = 0;
  bool margin = false;     // the axis sweeps CLR, the margin h
};

/// The axis's name as every output writes it: "CLR" for the margin, else the parameter's symbol.
std::string_view axis_symbol(const SweepAxis& a);

/// Which solver closes the designs: the complete solver (complete/solve_any.h), in double, every
/// solution; or the option's float solver, the dialogue's.
enum class Solver { kComplete, kDialogue };

struct Request {
  Format format = Format::kText;
  bool check = false;
  std::string unit;    // the label of every length; empty when none was given
  int jobs = 0;        // threads for a sweep; 0: one per CPU the process may run on
  Solver solver = Solver::kComplete;
  double margin = 0;   // CLR=H: the clearance margin of the complete solver's designs (0 when swept:
                       // each point's is then its sweep's value, point_margin of engine/study.h)
  bool margin_given = false;  // CLR=H was given, or CLR is swept (the compensated Gregorian's scale
                              // needs it)
  // --family and --compensated: the family of every design (geometry/family.h). The classical
  // Cassegrain is the dialogue's, solved by today's complete solver; the others by solve_family.
  Family family = Family::kClassicalCassegrain;
  int option = 0;      // 1 to 5 when the four parameters are an option's, else 0
  std::array<Param, 4> params{};  // the four prescribed parameters: an option's in its order, else
                                  // in the order Dm F To Ds Te Lm
  std::vector<GivenValue> fixed;  // in the order given
  std::vector<SweepAxis> sweeps;    // none, one or two; the first outermost; CLR may be one of them
  // The antenna figures' inputs: --frequency, --wavelength, --horn, --feed-taper, --feed-q.
  PerformanceOptions performance;
  // The reflectors in three dimensions: wanted (--stl, --obj, --rims), --mesh-tolerance (a length;
  // not set: the mesher's default), --row (the sweep row whose design they are made of, from 1;
  // 0: none chosen) and --view 3d (the picture shows the 3-D view instead of the section).
  bool mesh_wanted = false;
  std::optional<double> mesh_tolerance;
  std::int64_t mesh_row = 0;
  bool view_3d = false;
  // --blockage-tolerance: the share of the aperture (a fraction, 0 to 1) the horn's shadow may
  // cover before --check's feed_point check fails.
  double blockage_tolerance = kDefaultBlockageTolerance;
  // The radiation pattern by physical optics (engine/pattern_output.h): of the single design, or of
  // the sweep's row --row chose.
  PatternOptions pattern;
};

/// What every message of the command on standard error starts with.
inline constexpr std::string_view kMessagePrefix = "ombrelta-design: ";

/// What a usage error says of meshes asked for with a sweep and no row.
inline constexpr std::string_view kMeshOfOneDesign =
    "--stl, --obj and --rims write the meshes of one design: with --sweep, choose its row with --row N";

/// What a usage error about the parameters says before the five options' sets.
inline constexpr std::string_view kSetsHeading =
    "Any four of Dm F To Ds Te Lm fix a design but Dm F To Ds; --solver dialogue takes the five sets of its "
    "options:\n";

}  // namespace ombrelta::engine
