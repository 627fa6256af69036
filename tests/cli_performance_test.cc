// The antenna figures on the command line: the options read and refused, the frequency turned
// into a wavelength, the JSON object and CSV fields with their nulls, the warnings on both sides
// of each threshold, the --check line, and the horn's drawing data.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "antenna/figures.h"
#include "cli_test_support.h"
#include "engine/check.h"
#include "engine/performance.h"
#include "geometry/forward.h"
#include "geometry/raytrace.h"
#include "lexical/number_text.h"

namespace ombrelta {
namespace {

using engine::PerformanceOption;

constexpr double kDeg = std::numbers::pi / 180.0;

// The worked design: F 1, To 45°, THS 35.2368°, Te 15° has DM 1.5144, DS 0.2000, C 0.2574,
// XCEN 0.9280, ECC 2.4162; F2 lies in the beam and the Mizuguchi tilt 89.95° turns the feed's
// cone off the subreflector.
DoubleDesign worked() { return forward_design(1, 45 * kDeg, 35.2368 * kDeg, 15 * kDeg); }

// A design whose F2 stands below the beam: the clearance margin 0.2 keeps the subreflector, and
// with it F2 = 2·C·(−cos To, sin To), well below the main reflector's lower edge.
DoubleDesign feed_below_beam() { return forward_design(1, 35 * kDeg, 20 * kDeg, 10 * kDeg, 0.2); }

antenna::AntennaInputs inputs(std::optional<double> horn, std::optional<double> wavelength,
                              std::optional<double> q, std::optional<double> taper_dB) {
  antenna::AntennaInputs in;
  in.horn_diameter = horn;
  in.wavelength = wavelength;
  in.feed_q = q;
  in.feed_taper_dB = taper_dB;
  return in;
}

bool contains(const std::vector<std::string>& texts, const std::string& part) {
  return std::ranges::any_of(texts, [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

// ---- Options ----------------------------------------------------------------------------------

struct ValueCase {
  PerformanceOption option;
  const char* text;
  double value;       // when read
  const char* error;  // empty when read
};

constexpr ValueCase kValueCases[] = {
    {PerformanceOption::kFrequency, "12", 12, ""},
    {PerformanceOption::kFrequency, "1.2e1", 12, ""},
    {PerformanceOption::kFrequency, "0", 0, "--frequency 0: a frequency is above 0 GHz"},
    {PerformanceOption::kFrequency, "-12", 0, "--frequency -12: a frequency is above 0 GHz"},
    {PerformanceOption::kFrequency, "12GHz", 0, "--frequency 12GHz: not a number"},
    {PerformanceOption::kFrequency, "nan", 0, "--frequency nan: not a number"},
    {PerformanceOption::kFrequency, "1e999", 0, "--frequency 1e999: beyond the largest number"},
    {PerformanceOption::kWavelength, "0.025", 0.025, ""},
    {PerformanceOption::kWavelength, "-0.025", 0, "--wavelength -0.025: a wavelength is above 0"},
    {PerformanceOption::kHorn, "0.05", 0.05, ""},
    {PerformanceOption::kHorn, "0", 0, "--horn 0: a horn's diameter is above 0"},
    {PerformanceOption::kFeedTaper, "-10", -10, ""},
    {PerformanceOption::kFeedTaper, "0", 0, "--feed-taper 0: an edge taper is below 0 dB (e.g. -10)"},
    {PerformanceOption::kFeedTaper, "10", 0, "--feed-taper 10: an edge taper is below 0 dB (e.g. -10)"},
    {PerformanceOption::kFeedTaper, "", 0, "--feed-taper : not a number"},
    {PerformanceOption::kFeedQ, "2.5", 2.5, ""},
    {PerformanceOption::kFeedQ, "0", 0, "--feed-q 0: the exponent of a cos^q feed pattern is above 0"},
};

TEST(PerformanceOptions, ValuesAreReadOrRefusedByName) {
  for (const ValueCase& c : kValueCases) {
    SCOPED_TRACE(std::string(engine::performance_option_info(c.option).flag) + " " + c.text);
    const engine::OptionValue v = engine::parse_performance_value(c.option, c.text);
    EXPECT_EQ(v.error, c.error);
    if (v.ok()) {
      EXPECT_EQ(v.value, c.value);
    }
    // Set into the options: the field of that option, and no other, holds the value.
    engine::PerformanceOptions o;
    EXPECT_EQ(engine::set_performance_option(o, c.option, c.text), c.error);
    EXPECT_EQ(o.any(), v.ok());
    if (v.ok()) {
      EXPECT_EQ(o.*engine::performance_option_info(c.option).field, c.value);
    }
  }
}

struct TogetherCase {
  engine::PerformanceOptions options;
  const char* unit;
  std::string error;  // empty when accepted
};

TEST(PerformanceOptions, OptionsTogetherAndTheUnit) {
  const std::string units = "(km, m, dm, cm, mm, um, mil, in, ft, yd)";
  const TogetherCase cases[] = {
      {{.frequency_GHz = 12}, "mm", ""},
      {{.frequency_GHz = 12}, "", "--frequency needs --unit naming the design's length unit " + units},
      {{.frequency_GHz = 12}, "furlong", ""},  // replaced below: the error names the unit
      {{.frequency_GHz = 12}, "MM", ""},       // likewise: names are case sensitive
      {{.wavelength = 0.025}, "", ""},         // a wavelength is in the design's unit, whatever it is
      {{.frequency_GHz = 12, .wavelength = 0.025}, "m",
       "--frequency and --wavelength both give the wavelength: give one of them"},
      {{.feed_taper_dB = -10, .feed_q = 2}, "", "--feed-taper and --feed-q both give the feed pattern: give one of them"},
      {{.horn_diameter = 0.05, .feed_taper_dB = -10}, "", ""},
  };
  for (const TogetherCase& c : cases) {
    SCOPED_TRACE(c.unit);
    std::string want = c.error;
    if (std::string(c.unit) == "furlong" || std::string(c.unit) == "MM") {
      want = "--frequency needs the design's length unit, and \"" + std::string(c.unit) +
             "\" is not a length unit it knows " + units;
    }
    EXPECT_EQ(engine::validate_performance_options(c.options, c.unit), want);
  }
}

TEST(PerformanceOptions, FrequencyBecomesTheWavelengthInTheDesignsUnit) {
  // λ = c/f = 299792458 m/s / 12e9 Hz = 0.024982704833 m: 24.982704833 mm, and at 25.4 mm to the
  // inch 0.98357105642 in; 10 GHz in cm is 2.99792458 cm. Every other unit the README names, at
  // 12 GHz: 0.24982704833 dm, 2.4982704833e-5 km, 24982.704833 um, and at 0.3048 m to the foot
  // and 0.9144 m to the yard 0.0819642547025 ft, 0.0273214182342 yd.
  struct Case {
    double GHz;
    const char* unit;
    double want;
  };
  const Case cases[] = {{12, "mm", 24.982704833}, {12, "m", 0.024982704833}, {12, "in", 0.98357105642},
                        {10, "cm", 2.99792458}, {10, "mil", 1180.285267717},
                        {12, "dm", 0.24982704833}, {12, "km", 2.4982704833e-5}, {12, "um", 24982.704833},
                        {12, "ft", 0.0819642547025}, {12, "yd", 0.0273214182342}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    const antenna::AntennaInputs in =
        engine::inputs_for({.frequency_GHz = c.GHz, .horn_diameter = 0.05, .feed_taper_dB = -10}, c.unit);
    ASSERT_TRUE(in.wavelength);
    EXPECT_NEAR(*in.wavelength, c.want, 1e-10 * c.want);
    EXPECT_EQ(in.horn_diameter, 0.05);
    EXPECT_EQ(in.feed_taper_dB, -10);
    EXPECT_FALSE(in.feed_q);
  }
  // A wavelength given is passed on as it is; a frequency in a unit it does not know gives none.
  EXPECT_EQ(engine::inputs_for({.wavelength = 0.025}, "").wavelength, 0.025);
  EXPECT_FALSE(engine::inputs_for({.frequency_GHz = 12}, "furlong").wavelength);
}

// ---- JSON and CSV -------------------------------------------------------------------------------

// The keys scripts rely on, in their order.
constexpr std::array<const char*, 20> kKeys = {
    "alpha_deg",          "beta_deg",           "mizuguchi_beta_deg",     "mizuguchi_met",
    "feed_in_beam",       "horn_blocked_fraction", "wavelength",          "Dm_wavelengths",
    "Ds_wavelengths",     "Lm_wavelengths",     "feed_q",                 "spillover_efficiency",
    "illumination_efficiency", "blockage_efficiency", "aperture_efficiency", "gain_dBi",
    "edge_illumination_min_dB", "edge_illumination_max_dB", "cross_polar_peak_dB", "cross_polar_integrated_dB"};

// Those that need an input beyond the geometry.
constexpr std::array<const char*, 14> kNeedInput = {
    "horn_blocked_fraction", "wavelength", "Dm_wavelengths", "Ds_wavelengths", "Lm_wavelengths",
    "feed_q", "spillover_efficiency", "illumination_efficiency", "blockage_efficiency", "aperture_efficiency",
    "gain_dBi", "edge_illumination_min_dB", "edge_illumination_max_dB", "cross_polar_integrated_dB"};

nlohmann::json json_of(const antenna::Performance& p) {
  std::string out = "[";  // appended to what is already there
  engine::append_performance_json(out, p);
  out += "]";
  return nlohmann::json::parse(out).at(0);
}

TEST(PerformanceOutput, JsonWithoutInputsHasTheGeometrysFiguresAndNulls) {
  const nlohmann::json o = json_of(antenna::antenna_performance(worked(), {}));
  std::vector<std::string> keys;
  for (const auto& [key, value] : o.items()) keys.push_back(key);
  std::vector<std::string> want(kKeys.begin(), kKeys.end());
  std::ranges::sort(want);  // nlohmann's object keeps its keys sorted
  EXPECT_EQ(keys, want);
  for (const char* k : kNeedInput) EXPECT_TRUE(o[k].is_null()) << k;
  // The worked design, by hand: α = To = 45°, β = 0; tan(β₀/2) = (3.4162/1.4162)·tan 22.5° =
  // 0.99918, β₀ = 89.95°; F2 in the beam. Its peak cross-polarisation over the cone Te is
  // tan(2·asin(tan(β₀/2)·tan(7.5°))) = tan(2·asin(0.13154)) = tan(15.117°) = 0.2702, −11.37 dB.
  EXPECT_NEAR(o["alpha_deg"].get<double>(), 45, 1e-12);
  EXPECT_EQ(o["beta_deg"], 0);
  EXPECT_NEAR(o["mizuguchi_beta_deg"].get<double>(), 89.95, 0.01);
  EXPECT_EQ(o["mizuguchi_met"], false);
  EXPECT_EQ(o["feed_in_beam"], true);
  EXPECT_NEAR(o["cross_polar_peak_dB"].get<double>(), -11.37, 0.01);
}

TEST(PerformanceOutput, JsonWithEveryInputReadsBackEveryFigureExactly) {
  const antenna::Performance p = antenna::antenna_performance(
      worked(), inputs(0.05, 0.01, {}, -10));
  const nlohmann::json o = json_of(p);
  for (const char* k : kKeys) {
    EXPECT_TRUE(o[k].is_number() || o[k].is_boolean()) << k;
  }
  // The shortest decimals read back to the very doubles.
  EXPECT_EQ(o["wavelength"].get<double>(), 0.01);
  EXPECT_EQ(o["spillover_efficiency"].get<double>(), *p.spillover_efficiency);
  EXPECT_EQ(o["gain_dBi"].get<double>(), *p.gain_dBi);
  EXPECT_EQ(o["horn_blocked_fraction"].get<double>(), *p.horn_blocked_fraction);
  EXPECT_EQ(o["cross_polar_integrated_dB"].get<double>(), *p.cross_polar_integrated_dB);
  // Ds = 0.2000 is 20 wavelengths of 0.01, Dm = 1.5144 is 151.44.
  EXPECT_NEAR(o["Ds_wavelengths"].get<double>(), 20.0, 1e-3);
  EXPECT_NEAR(o["Dm_wavelengths"].get<double>(), 151.44, 1e-2);
}

TEST(PerformanceOutput, NotFiniteFiguresAreNullAndEmpty) {
  antenna::Performance p = antenna::antenna_performance(worked(), inputs({}, 0.01, 2, {}));
  p.cross_polar_peak_dB = -std::numeric_limits<double>::infinity();  // exactly none
  p.gain_dBi = std::numeric_limits<double>::quiet_NaN();
  const nlohmann::json o = json_of(p);
  EXPECT_TRUE(o["cross_polar_peak_dB"].is_null());
  EXPECT_TRUE(o["gain_dBi"].is_null());
  EXPECT_TRUE(o["spillover_efficiency"].is_number());
}

std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> fields(1);
  for (const char c : s) {
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

TEST(PerformanceOutput, CsvHasAColumnPerKeyAndEmptyFieldsForNulls) {
  std::string header;
  engine::append_performance_csv_header(header);
  EXPECT_EQ(split(header), std::vector<std::string>(kKeys.begin(), kKeys.end()));

  antenna::Performance p = antenna::antenna_performance(worked(), {});
  p.cross_polar_peak_dB = std::numeric_limits<double>::quiet_NaN();  // as for a design not traced
  std::string row;
  engine::append_performance_csv(row, p);
  const std::vector<std::string> fields = split(row);
  ASSERT_EQ(fields.size(), kKeys.size());
  const nlohmann::json o = json_of(p);
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    SCOPED_TRACE(kKeys[i]);
    const nlohmann::json& v = o[kKeys[i]];
    if (v.is_null()) {
      EXPECT_EQ(fields[i], "");
    } else if (v.is_boolean()) {
      EXPECT_EQ(fields[i], v.get<bool>() ? "true" : "false");
    } else {
      EXPECT_EQ(fields[i], shortest(v.get<double>()));
    }
  }
  EXPECT_EQ(fields[4], "true");  // feed_in_beam
}

TEST(PerformanceOutput, TableHasALinePerFigureThatHasAValue) {
  const std::vector<std::string> bare = engine::performance_table_lines(antenna::antenna_performance(worked(), {}),
                                                                           engine::FeedPlace::kInside, "m");
  // The geometry's figures only: three angles, two conditions, the cross-polar peak.
  ASSERT_EQ(bare.size(), 6u);
  // Labels padded to 32 after two blanks, two blanks more, the value and its unit.
  EXPECT_EQ(bare[0], "  SR axis tilt alpha" + std::string(14 + 2, ' ') + "45 deg");
  EXPECT_EQ(bare[3], "  Mizuguchi condition met" + std::string(9 + 2, ' ') + "no");
  EXPECT_EQ(bare[4], "  Feed point F2 inside the beam" + std::string(3 + 2, ' ') + "yes");

  const std::vector<std::string> full = engine::performance_table_lines(
      antenna::antenna_performance(worked(), inputs(0.05, 0.01, {}, -10)), engine::FeedPlace::kInside, "m");
  EXPECT_EQ(full.size(), kKeys.size());  // every figure has its line
  EXPECT_TRUE(contains(full, "  Wavelength" + std::string(22 + 2, ' ') + "0.01 m"));
  EXPECT_TRUE(contains(full, " dBi"));
}

// ---- Warnings and the check ---------------------------------------------------------------------

TEST(PerformanceWarnings, WavelengthThresholdsOnBothSides) {
  // The worked design: Ds 0.2000, Dm 1.5144. Ds/λ against 10 and Dm/λ against 20.
  struct Case {
    double wavelength;
    bool ds_small;
    bool dm_small;
  };
  const Case cases[] = {
      {0.0201, true, false},   // Ds 9.95 λ, Dm 75.3 λ
      {0.0199, false, false},  // Ds 10.05 λ
      {0.0760, true, true},    // Dm 19.93 λ (Ds 2.63 λ)
      {0.0755, true, false},   // Dm 20.06 λ
  };
  const DoubleDesign d = worked();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wavelength);
    const std::vector<std::string> w =
        engine::performance_warnings(antenna::antenna_performance(d, inputs({}, c.wavelength, {}, {})), d, "m", "");
    EXPECT_EQ(contains(w, "the subreflector is "), c.ds_small);
    EXPECT_EQ(contains(w, "under the 10 that geometrical optics needs"), c.ds_small);
    EXPECT_EQ(contains(w, "the main reflector is "), c.dm_small);
    EXPECT_EQ(contains(w, "under 20: its gain"), c.dm_small);
  }
  const std::vector<std::string> w =
      engine::performance_warnings(antenna::antenna_performance(d, inputs({}, 0.0201, {}, {})), d, "m", "");
  EXPECT_TRUE(contains(w, "the subreflector is 9.95 wavelengths across (Ds 0.2 m, wavelength 0.0201 m)"));
}

TEST(PerformanceWarnings, FeedPointInTheBeamAndTheHorn) {
  const DoubleDesign in = worked();
  const std::vector<std::string> w = engine::performance_warnings(antenna::antenna_performance(in, {}), in, "m", "");
  // F2.y = 2·C·sin 45° = 0.3640; the beam's lower edge XCEN − DM/2 = 0.1708: 0.1932 inside.
  EXPECT_TRUE(contains(w, "the feed point F2 lies inside the main reflector's beam, 0.1932 m from its edge"));
  EXPECT_FALSE(contains(w, "the horn's shadow"));
  EXPECT_TRUE(contains(
      engine::performance_warnings(antenna::antenna_performance(in, inputs(0.05, {}, {}, {})), in, "m", ""),
      "the horn's shadow covers "));

  const DoubleDesign below = feed_below_beam();
  const antenna::Performance p = antenna::antenna_performance(below, inputs(0.05, {}, {}, {}));
  const std::vector<std::string> clear = engine::performance_warnings(p, below, "m", "");
  EXPECT_FALSE(contains(clear, "the feed point F2"));
  EXPECT_FALSE(contains(clear, "the horn's shadow"));  // a small horn well below the beam
}

TEST(PerformanceWarnings, MizuguchiTiltThatTurnsTheConeOffTheSubreflector) {
  const DoubleDesign d = worked();
  const antenna::Performance p = antenna::antenna_performance(d, {});
  EXPECT_TRUE(contains(engine::performance_warnings(p, d, "", ""),
                       "needs the feed tilted by 89.95°, which turns its cone (Te 15°) off the subreflector: the "
                       "design cannot be compensated by tilting the feed alone"));
  EXPECT_NE(engine::mizuguchi_readout(p, d, "").find("cannot be compensated by tilting the feed alone"),
            std::string::npos);
  // To 30°, THS 25°, Te 20°: ECC 8.773, tan(β₀/2) = (9.773/7.773)·tan 15° = 0.33690, β₀ = 37.24°,
  // under 2·Te = 40°: the tilted cone still meets the subreflector, its axis past the rim.
  const DoubleDesign e = forward_design(1, 30 * kDeg, 25 * kDeg, 20 * kDeg);
  const antenna::Performance q = antenna::antenna_performance(e, {});
  EXPECT_NEAR(q.mizuguchi_beta / kDeg, 37.24, 0.01);
  EXPECT_FALSE(contains(engine::performance_warnings(q, e, "", ""), "Mizuguchi"));
  EXPECT_NE(engine::mizuguchi_readout(q, e, "").find("points past the subreflector rim"), std::string::npos);
}

TEST(PerformanceCheck, FeedPointOutsideTheBeam) {
  const engine::CheckResult fail = engine::feed_point_check(antenna::antenna_performance(worked(), {}), 1, "m");
  EXPECT_EQ(fail.name, "feed_point");
  EXPECT_FALSE(fail.pass);
  EXPECT_TRUE(fail.measured);
  EXPECT_NEAR(fail.value, -0.1932, 1e-4);
  EXPECT_EQ(fail.measure, "m");
  EXPECT_EQ(fail.message,
            "the feed point F2 lies 0.1932 m inside the main reflector's beam: a horn there blocks part of the aperture");
  // Below the beam: F2.y = 2·0.11126·sin 35° = 0.12763 against the lower edge 0.26331.
  const engine::CheckResult pass =
      engine::feed_point_check(antenna::antenna_performance(feed_below_beam(), {}), 1, "m");
  EXPECT_TRUE(pass.pass);
  EXPECT_NEAR(pass.value, 0.26331 - 0.12763, 1e-4);
  EXPECT_EQ(pass.message, "");
}

// ---- The horn in the drawing ----------------------------------------------------------------------

// F2 within rounding of the beam's surface, beside a design of size 1 (kTraceLength of it), stands
// on its edge whichever its sign: the check passes with a word of it and never says "inside"; a
// millimetre in a metre's design is no rounding.
TEST(PerformanceCheck, FeedPointOnTheBeamsEdge) {
  struct Case {
    double gap;
    engine::FeedPlace place;
  };
  constexpr Case kCases[] = {
      {-1.1e-13, engine::FeedPlace::kOnEdge},  // the classical Gregorian's F2 at h = 0
      {2.3e-13, engine::FeedPlace::kOnEdge},
      {-0.5 * kTraceLength, engine::FeedPlace::kOnEdge},
      {-1e-3, engine::FeedPlace::kInside},
      {1e-3, engine::FeedPlace::kClear},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.gap);
    EXPECT_EQ(engine::feed_place(c.gap, 1), c.place);
    antenna::Performance p;
    p.feed_beam_gap = c.gap;
    const engine::CheckResult check = engine::feed_point_check(p, 1, "m");
    EXPECT_EQ(check.pass, c.place != engine::FeedPlace::kInside);
    EXPECT_EQ(check.message.find("inside") != std::string::npos, c.place == engine::FeedPlace::kInside);
    if (c.place == engine::FeedPlace::kOnEdge) {
      EXPECT_TRUE(check.warning);
      EXPECT_EQ(check.message, engine::kFeedOnBeamEdge);
    }
  }
}

TEST(HornDrawing, SegmentAtF2AcrossTheFeedAxisAndThePartInTheBeam) {
  // The worked design, by hand: F2 = 2·0.2574·(−cos 45°, sin 45°) = (−0.3640, 0.3640); the beam
  // from y = 0.9280 − 0.7572 = 0.1708 to 0.9280 + 0.7572 = 1.6852. A horn of 0.8 runs 0.4 either
  // way along (sin 45°, cos 45°): from (−0.6468, 0.0812) to (−0.0812, 0.6468). It enters the
  // beam at y = 0.1708, 0.1932/cos 45° = 0.2732 from F2: at (−0.5572, 0.1708).
  const DoubleDesign d = worked();
  const engine::HornDrawing h = engine::horn_drawing(d, 0.8);
  constexpr double kHand = 2e-4;
  EXPECT_NEAR(h.centre.x, -0.3640, kHand);
  EXPECT_NEAR(h.centre.y, 0.3640, kHand);
  EXPECT_NEAR(h.lower_end.x, -0.6468, kHand);
  EXPECT_NEAR(h.lower_end.y, 0.0812, kHand);
  EXPECT_NEAR(h.upper_end.x, -0.0812, kHand);
  EXPECT_NEAR(h.upper_end.y, 0.6468, kHand);
  EXPECT_NEAR(h.beam_lower, 0.1708, kHand);
  EXPECT_NEAR(h.beam_upper, 1.6852, kHand);
  ASSERT_TRUE(h.blocks);
  EXPECT_NEAR(h.blocked_from.x, -0.5572, kHand);
  EXPECT_NEAR(h.blocked_from.y, 0.1708, kHand);
  EXPECT_EQ(h.blocked_to.x, h.upper_end.x);
  EXPECT_EQ(h.blocked_to.y, h.upper_end.y);

  // F2 is where the ray tracer, from the conics' definitions, puts it; the segment is D long and
  // at right angles to the line from F2 to F1.
  const TracedGeometry t = trace_design(to_float(d));
  EXPECT_NEAR(h.centre.x, t.F2.x, 1e-6);
  EXPECT_NEAR(h.centre.y, t.F2.y, 1e-6);
  const double ux = h.upper_end.x - h.lower_end.x;
  const double uy = h.upper_end.y - h.lower_end.y;
  EXPECT_NEAR(std::hypot(ux, uy), 0.8, 1e-12);
  EXPECT_NEAR(ux * (0 - h.centre.x) + uy * (0 - h.centre.y), 0, 1e-12);
}

TEST(HornDrawing, HornBelowTheBeamClearsItUntilItReachesTheLowerEdge) {
  // F2.y = 0.12763 and the lower edge 0.26331: a horn reaches D/2·cos 35° = 0.4096·D above F2, and
  // so into the beam once D > 0.13568/0.4096 = 0.3313.
  const DoubleDesign d = feed_below_beam();
  EXPECT_FALSE(engine::horn_drawing(d, 0.1).blocks);
  EXPECT_FALSE(engine::horn_drawing(d, 0.33).blocks);
  const engine::HornDrawing h = engine::horn_drawing(d, 0.34);
  ASSERT_TRUE(h.blocks);
  EXPECT_NEAR(h.blocked_from.y, h.beam_lower, 1e-15);
  EXPECT_NEAR(h.blocked_from.y, 0.26331, 1e-4);
  EXPECT_EQ(h.blocked_to.y, h.upper_end.y);
  EXPECT_NEAR(h.upper_end.y, 0.12763 + 0.17 * std::cos(35 * kDeg), 1e-4);
}

// ---- Through the command -------------------------------------------------------------------------

const std::vector<std::string> kWorked = {"F=1", "To=45", "Ds=0.2", "Te=15"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Whether the object "performance" of a JSON line has every key in the order of kKeys, and no
// other (nlohmann's object sorts its keys: the order is read from the text).
bool keys_in_order(const std::string& line) {
  const std::size_t start = line.find("\"performance\":{");
  if (start == std::string::npos) return false;
  const std::size_t end = line.find('}', start);
  std::size_t at = start;
  for (const char* k : kKeys) {
    std::string key = "\"";
    key += k;
    key += "\":";
    const std::size_t next = line.find(key, at);
    if (next == std::string::npos || next > end) return false;
    at = next;
  }
  const std::string object = line.substr(start, end - start);
  return static_cast<std::size_t>(std::ranges::count(object, ':')) == kKeys.size() + 1;
}

TEST(PerformanceThroughTheCommand, EveryDesignObjectHasThePerformanceObject) {
  // Without inputs: the geometry's figures, the rest null; a point with no design null.
  const testing::Run plain = testing::run_design({"--json", "F=1", "Ds=0.2", "Te=15", "--sweep", "To=30:45:15"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::vector<std::string> lines = testing::lines_of(plain.out);
  ASSERT_EQ(lines.size(), 2u);
  const std::vector<nlohmann::json> objects = testing::json_objects(plain.out);
  EXPECT_EQ(objects[0]["status"], "no design");  // To 30 with Ds 0.2 closes no design
  EXPECT_TRUE(objects[0]["performance"].is_null());
  EXPECT_TRUE(keys_in_order(lines[1])) << lines[1];
  const nlohmann::json& o = objects[1]["performance"];
  for (const char* k : kNeedInput) EXPECT_TRUE(o[k].is_null()) << k;
  EXPECT_EQ(o["alpha_deg"], 45);
  EXPECT_EQ(o["feed_in_beam"], true);
  EXPECT_NEAR(o["cross_polar_peak_dB"].get<double>(), -11.37, 0.01);  // worked by hand above

  // With every input, every figure has a value; 12 GHz in mm is 24.9827048 mm, and the worked
  // design in mm: Dm 1514.44 mm, 60.62 wavelengths.
  const testing::Run all = testing::run_design({"--json", "--unit", "mm", "F=1000", "To=45", "Ds=200", "Te=15",
                                                "--frequency", "12", "--feed-taper", "-10", "--horn", "50"});
  ASSERT_EQ(all.status, 0) << all.err;
  const nlohmann::json p = testing::json_objects(all.out)[0]["performance"];
  for (const char* k : kKeys) EXPECT_FALSE(p[k].is_null()) << k;
  EXPECT_NEAR(p["wavelength"].get<double>(), 24.9827048, 1e-7);
  EXPECT_NEAR(p["Dm_wavelengths"].get<double>(), 1514.4430 / 24.9827048, 1e-4);
  EXPECT_NEAR(p["feed_q"].get<double>(), 33.2089, 1e-4);  // −10/(20·log10 cos 15°)
  // A horn of 50 mm wholly inside the beam: its shadow (25 mm)²·cos 45°·π over (Dm/2)²·π.
  EXPECT_NEAR(p["horn_blocked_fraction"].get<double>(), 50.0 * 50.0 * std::cos(45 * kDeg) / (1514.4430 * 1514.4430),
              1e-8);
  const double ratio = std::numbers::pi * 1514.4430 / 24.9827048;
  EXPECT_NEAR(p["gain_dBi"].get<double>(), 10 * std::log10(ratio * ratio * p["aperture_efficiency"].get<double>()),
              1e-4);
}

TEST(PerformanceThroughTheCommand, CsvHasTheFiguresColumnsAlways) {
  std::string names;
  for (const char* k : kKeys) {
    if (!names.empty()) names += ',';
    names += k;
  }
  for (const bool inputs : {false, true}) {
    SCOPED_TRACE(inputs);
    std::vector<std::string> args = with(kWorked, {"--csv"});
    if (inputs) args = with(args, {"--wavelength", "0.025", "--feed-q", "10"});
    const testing::Run run = testing::run_design(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = testing::lines_of(run.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(",solutions,branch," + names), std::string::npos) << lines[0];
    const std::vector<std::string> row = testing::csv_cells(lines[1]);
    ASSERT_EQ(row.size(), 23 + kKeys.size() + 5);  // then family, alpha, beta, F2_gap, horn_gap
    const auto cell = [&](std::string_view key) {
      return row[23 + static_cast<std::size_t>(std::ranges::find(kKeys, key) - kKeys.begin())];
    };
    EXPECT_EQ(cell("alpha_deg"), "45");
    EXPECT_EQ(cell("feed_in_beam"), "true");
    EXPECT_EQ(cell("horn_blocked_fraction"), "");
    EXPECT_EQ(cell("wavelength"), inputs ? "0.025" : "");
    EXPECT_EQ(cell("feed_q"), inputs ? "10" : "");
    // The spillover of a cos^10 feed over Te 15°: 1 − cos^21 15°, to the field's digits.
    if (inputs) {
      EXPECT_NEAR(std::stod(cell("spillover_efficiency")), 1 - std::pow(std::cos(15 * kDeg), 21), 1e-15);
    }
    // F2 in the beam is a warning of the design, in its warnings field.
    EXPECT_NE(row[16].find("the feed point F2 lies inside the main reflector's beam, 0.1932 from its edge"),
              std::string::npos)
        << row[16];
  }
}

TEST(PerformanceThroughTheCommand, TheWarningOfF2InTheBeamInEveryOutput) {
  const std::string warning = "the feed point F2 lies inside the main reflector's beam, 0.1932 m from its edge";
  const testing::Run table = testing::run_design(with(kWorked, {"--unit", "m"}));
  EXPECT_EQ(table.status, 0);
  EXPECT_TRUE(table.err.starts_with("ombrelta-design: warning: " + warning)) << table.err;
  EXPECT_NE(table.out.find("  Feed point F2 inside the beam     yes\n"), std::string::npos) << table.out;
  const testing::Run json = testing::run_design(with(kWorked, {"--unit", "m", "--json"}));
  EXPECT_TRUE(testing::json_objects(json.out)[0]["warnings"][0].get<std::string>().starts_with(warning));
  EXPECT_EQ(json.err, "");
  // A design that F2 stands clear of: the subreflector held 0.2 clear of the beam.
  const testing::Run clear = testing::run_design({"--json", "F=1", "To=35", "Te=10", "Ds=0.1", "CLR=0.2"});
  ASSERT_EQ(clear.status, 0) << clear.err;
  const nlohmann::json c = testing::json_objects(clear.out)[0];
  EXPECT_EQ(c["performance"]["feed_in_beam"], false);
  for (const auto& w : c["warnings"]) EXPECT_EQ(w.get<std::string>().find("F2"), std::string::npos) << w;
}

// The --check line of the feed point: a warning that passes without a horn; with one, the
// fraction of the aperture its shadow covers, which must not exceed the blockage tolerance.
TEST(PerformanceThroughTheCommand, TheFeedPointCheckLine) {
  const auto feed_point = [](const nlohmann::json& o) {
    for (const auto& c : o["check"]["checks"]) {
      if (c["name"] == "feed_point") return c;
    }
    return nlohmann::json();
  };
  const testing::Run bare = testing::run_design(with(kWorked, {"--json", "--check"}));
  EXPECT_EQ(bare.status, 0) << bare.err;
  const nlohmann::json o = testing::json_objects(bare.out)[0];
  EXPECT_EQ(o["check"]["pass"], true);
  const nlohmann::json w = feed_point(o);
  EXPECT_EQ(w["pass"], true);
  EXPECT_EQ(w["warning"], true);
  EXPECT_NEAR(w["value"].get<double>(), -0.1932, 1e-4);
  EXPECT_EQ(w["test"], ">=");
  EXPECT_TRUE(w["message"].get<std::string>().starts_with("the feed point F2 lies 0.1932 inside")) << w["message"];

  // With no blockage tolerance (the default is 1%), the horn's 0.077% fails the check.
  const testing::Run horn =
      testing::run_design(with(kWorked, {"--json", "--check", "--horn", "0.05", "--blockage-tolerance", "0"}));
  EXPECT_EQ(horn.status, 1);  // the check fails
  const nlohmann::json h = feed_point(testing::json_objects(horn.out)[0]);
  EXPECT_EQ(h["pass"], false);
  EXPECT_FALSE(h.contains("warning"));
  EXPECT_NEAR(h["value"].get<double>(), 0.05 * 0.05 * std::cos(45 * kDeg) / (1.5144430 * 1.5144430), 1e-8);
  EXPECT_EQ(h["test"], "<=");
  EXPECT_TRUE(h["message"].get<std::string>().starts_with("the feed horn's shadow covers 0.077")) << h["message"];
  const testing::Run text =
      testing::run_design(with(kWorked, {"--check", "--horn", "0.05", "--blockage-tolerance", "0"}));
  EXPECT_NE(text.out.find("\n  FAIL  the feed horn's shadow leaves the main reflector's aperture clear: "),
            std::string::npos)
      << text.out;

  // In-process, a horn clear of the beam: the design held 0.2 clear (F2 0.1357 below the beam's
  // lower edge) and a horn whose shadow reaches 0.1·cos 35° = 0.082 from F2.
  const DoubleDesign d = feed_below_beam();
  const antenna::Performance p = antenna::antenna_performance(d, inputs(0.2, {}, {}, {}));
  engine::CheckReport report;
  engine::check_design(to_float(d), 0, "m", report, 0.2, &p);
  const engine::CheckResult& clear = report[engine::CheckId::kFeedPoint];
  EXPECT_TRUE(clear.pass);
  EXPECT_FALSE(clear.warning);
  EXPECT_EQ(clear.value, 0);
}

}  // namespace
}  // namespace ombrelta

namespace ombrelta {
namespace {

// The integrated cross-polar level is a power ratio in dB, 10·log10: on the worked design with a
// −10 dB taper (q = 33.2089), the feed's cross-polar field against its co-polar one is, by the
// peak's closed form, tan(2·asin(tan(β₀/2)·tan(θ/2)))·|sin φ| at the feed angle θ (−11.37 dB at
// the rim, θ = Te), and its power weighted by the feed's cos^2q θ over the cone, sin²φ averaging
// to a half, gives −19.42 dB by the quadrature below. Written as a field ratio, 20·log10, it would
// read −39 dB. The aperture's own weighting moves it by about 0.1 dB.
TEST(PerformanceThroughTheCommand, TheIntegratedCrossPolarLevelIsInDecibelsOfPower) {
  const testing::Run run = testing::run_design(with(kWorked, {"--json", "--feed-taper", "-10"}));
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json p = testing::json_objects(run.out).at(0)["performance"];
  const double q = p["feed_q"].get<double>();
  const double beta0 = p["mizuguchi_beta_deg"].get<double>() * kDeg;
  const double te = 15 * kDeg;
  const auto cross = [&](double theta) { return std::tan(2 * std::asin(std::tan(beta0 / 2) * std::tan(theta / 2))); };
  double power = 0;
  double weight = 0;
  constexpr int kSteps = 4000;
  for (int i = 0; i < kSteps; ++i) {
    const double theta = (i + 0.5) / kSteps * te;
    const double w = std::pow(std::cos(theta), 2 * q) * std::sin(theta);
    power += w * cross(theta) * cross(theta) / 2;
    weight += w;
  }
  EXPECT_NEAR(p["cross_polar_peak_dB"].get<double>(), 20 * std::log10(cross(te)), 1e-6);
  EXPECT_NEAR(p["cross_polar_integrated_dB"].get<double>(), 10 * std::log10(power / weight), 0.3);
  // The table says the same, in its two decimals.
  const testing::Run table = testing::run_design(with(kWorked, {"--feed-taper", "-10"}));
  EXPECT_NE(table.out.find("  Cross-polar integrated            " +
                           fixed_decimals(p["cross_polar_integrated_dB"].get<double>(), 2) + " dB\n"),
            std::string::npos)
      << table.out;
}

// Given both (the command line refuses them together; the figures' inputs take them so), the
// feed's q wins over the taper: q 7.5 gives the spillover 1 − cos^(2q+1)(Te) = 1 − cos^16(15°),
// where the −10 dB taper's q 33.2 would give 1 − cos^67.4(15°).
TEST(PerformanceInputs, FeedQWinsOverTheTaper) {
  const antenna::AntennaInputs in = engine::inputs_for({.feed_taper_dB = -10, .feed_q = 7.5}, "");
  const antenna::Performance p = antenna::antenna_performance(worked(), in);
  ASSERT_TRUE(p.feed_q);
  EXPECT_EQ(*p.feed_q, 7.5);
  EXPECT_NEAR(*p.spillover_efficiency, 1 - std::pow(std::cos(15 * kDeg), 16), 1e-12);
}

}  // namespace
}  // namespace ombrelta
