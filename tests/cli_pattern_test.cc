// The radiation pattern through ombrelta-design: the usage errors of its options in their exact
// words; the --pattern file's columns and the JSON's pattern object against what the geometry
// and the closed forms say (the beam on the axis, the −3 dB points about the HPBW, the mirror
// symmetry of the plane of symmetry, the hands of circular polarisation, the energy balance);
// the plot parsed and rendered; a failing run that leaves nothing; a sweep's chosen point; the
// progress line; and a 100-wavelength design's cuts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli_picture_support.h"
#include "cli_test_support.h"

namespace ombrelta {
namespace {

using testing::read_file;
using testing::run_design;
using testing::ScratchDir;

// The worked design of option 1: Dm 1.5144429639360506, Ds 0.2.
const std::vector<std::string> kWorked = {"F=1", "To=45", "Ds=0.2", "Te=15", "--jobs", "2"};
constexpr double kDm = 1.5144429639360506;
constexpr double kPi = 3.14159265358979323846;

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

struct CsvCut {
  std::vector<double> theta, co, cross;
};

// The cuts of a --pattern file by azimuth, its header checked.
std::map<double, CsvCut> read_cuts(const std::string& text) {
  const std::vector<std::string> lines = testing::lines_of(text);
  EXPECT_FALSE(lines.empty());
  std::map<double, CsvCut> cuts;
  if (lines.empty()) return cuts;
  EXPECT_EQ(lines[0], "kind,phi,theta,u,v,co_dBi,cross_dBi,co_phase,cross_phase,angle_unit");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> c = testing::csv_cells(lines[i]);
    EXPECT_EQ(c.size(), 10u) << lines[i];
    if (c.size() != 10 || c[0] != "cut") continue;
    EXPECT_EQ(c[9], "deg");
    const double phi = std::stod(c[1]);
    const double theta = std::stod(c[2]);
    // u, v: the direction's components across the beam axis, by θ (signed) and φ.
    EXPECT_NEAR(std::stod(c[3]), std::sin(theta * kPi / 180) * std::cos(phi * kPi / 180), 1e-12);
    EXPECT_NEAR(std::stod(c[4]), std::sin(theta * kPi / 180) * std::sin(phi * kPi / 180), 1e-12);
    CsvCut& cut = cuts[phi];
    cut.theta.push_back(theta);
    cut.co.push_back(std::stod(c[5]));
    cut.cross.push_back(c[6].empty() ? -400.0 : std::stod(c[6]));
  }
  return cuts;
}

// ---- Usage errors --------------------------------------------------------------------------------

struct UsageCase {
  std::vector<std::string> args;
  const char* words;  // the first line, after the program's prefix
};

TEST(PatternUsage, EachRefusalIsSaidInWordsWithStatus2) {
  const std::vector<std::string> fed = {"--wavelength", "0.05", "--feed-taper", "-12"};
  const UsageCase cases[] = {
      {{"--pattern", "c.csv", "--feed-taper", "-12"},
       "the radiation pattern needs the wavelength: give --wavelength L, or --frequency GHZ with --unit"},
      {{"--theta-step", "0.1", "--wavelength", "0.05"},  // any option asks for the pattern
       "the radiation pattern needs the feed's pattern: give --feed-taper DB or --feed-q Q"},
      {with(fed, {"--theta-step", "0"}), "--theta-step 0: the θ step must be a positive angle"},
      {with(fed, {"--theta-step", "-0.1"}), "--theta-step -0.1: the θ step must be a positive angle"},
      {with(fed, {"--theta-max", "0"}), "--theta-max 0: the θ range must run from a smaller angle to a larger one"},
      {with(fed, {"--theta-max", "181"}), "--theta-max 181: the θ range must lie within ±180°"},
      {with(fed, {"--theta-max", "ten"}), "--theta-max ten: not a number"},
      // 20° by 1e-5° is two million and one points a cut.
      {with(fed, {"--theta-step", "1e-5"}),
       "--theta-step 1e-5: the cuts ask for more points than a pattern holds (at most 2 million)"},
      // Each cut alone is allowed: 100001 points; twenty-one of them are not.
      {with(fed, {"--theta-step", "0.0002", "--phi", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20"}),
       "--theta-step 0.0002: the cuts ask for more points than a pattern holds (at most 2 million)"},
      {with(fed, {"--phi", "0,,90"}), "--phi 0,,90: \"\" is not an angle in degrees"},
      {with(fed, {"--phi", "0,x"}), "--phi 0,x: \"x\" is not an angle in degrees"},
      {with(fed, {"--uv", "1415"}), "--uv 1415: the u–v grid must have from 0 to 1414 points a side"},
      {with(fed, {"--uv", "-1"}), "--uv -1: the u–v grid must have from 0 to 1414 points a side"},
      {with(fed, {"--uv", "99999999999"}), "--uv 99999999999: the u–v grid must have from 0 to 1414 points a side"},
      {with(fed, {"--uv", "2.5"}), "--uv 2.5: the grid's points a side are a whole number"},
      {with(fed, {"--polarisation", "circular"}), "--polarisation circular: the polarisations are x, y, rhcp and lhcp"},
      {with(fed, {"--pattern-cuts"}), "--pattern-cuts puts the cuts in the JSON: give --json"},
      {with(fed, {"--pattern", "c.csv", "--sweep", "To=40:50:5"}),
       "the radiation pattern is of one design: with --sweep, choose its row with --row N"},
  };
  for (const UsageCase& c : cases) {
    const std::vector<std::string> args = with({"F=1", "To=45", "Ds=0.2", "Te=15"}, c.args);
    std::string shown;
    for (const std::string& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    const testing::Run run = run_design(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    const std::vector<std::string> lines = testing::lines_of(run.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], std::string("ombrelta-design: ") + c.words);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[1].starts_with("Usage: ombrelta-design ")) << lines[1];
  }
}

// A pattern file named as another file of the run, and a design too many wavelengths across to
// sample: usage errors found by the run, before anything is written; every file stays as it was.
TEST(PatternUsage, ARunThatIsRefusedLeavesEveryFileAsItWas) {
  ScratchDir dir;
  const std::string cuts = dir.file("cuts.csv");
  const std::string plot = dir.file("cuts.svg");
  const std::string picture = dir.file("design.svg");
  testing::write_file(cuts, "old cuts\n");
  struct Case {
    std::vector<std::string> args;
    std::string words;
  };
  const Case cases[] = {
      {{"--wavelength", "0.05", "--pattern", cuts, "--svg", cuts},
       "--pattern and --svg name one file, \"" + cuts + "\": give each its own"},
      {{"--wavelength", "0.05", "--pattern", cuts, "--pattern-svg", cuts},
       "--pattern and --pattern-svg name one file, \"" + cuts + "\": give each its own"},
      // Dm 15144 wavelengths: past the two million samples a reflector may have.
      {{"--wavelength", "0.0001", "--pattern", cuts, "--pattern-svg", plot, "--svg", picture},
       "--pattern: the reflectors are too many wavelengths across to sample (at most 2 million points each)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    const testing::Run run = run_design(with(with(kWorked, {"--feed-taper", "-12"}), c.args));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "ombrelta-design: " + c.words + "\n");
    EXPECT_EQ(read_file(cuts), "old cuts\n");
    EXPECT_FALSE(std::filesystem::exists(plot));
    EXPECT_FALSE(std::filesystem::exists(picture));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
}

// A sweep's row beyond the rows written has no design to compute the pattern of: the table is
// written, the pattern's file is not, and the status says it.
TEST(PatternUsage, ARowBeyondTheOutputWritesNoPattern) {
  ScratchDir dir;
  const testing::Run run = run_design({"F=1", "Ds=0.2", "Te=15", "--sweep", "To=40:50:5", "--row", "4", "--wavelength",
                                       "0.05", "--feed-taper", "-12", "--pattern", dir.file("c.csv")});
  EXPECT_EQ(run.status, cli::kStatusNoMesh);
  EXPECT_NE(run.out.find("\n  3 "), std::string::npos) << run.out;
  EXPECT_TRUE(run.err.starts_with(
      "ombrelta-design: --row 4: the output has 3 rows: no --pattern or --pattern-svg file written\n"))
      << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("c.csv")));
}

// A pattern file that cannot be made (its folder is not there) fails the run, status 3, before
// anything is computed: the run's other files are not made either.
TEST(PatternUsage, AFileThatCannotBeWrittenFailsTheRunAndLeavesNothing) {
  ScratchDir dir;
  const std::string cuts = dir.file("no-such-folder/cuts.csv");
  const testing::Run run = run_design(with(kWorked, {"--wavelength", "0.05", "--feed-taper", "-12", "--pattern", cuts,
                                                     "--svg", dir.file("design.svg")}));
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "ombrelta-design: cannot write \"" + cuts + "\": No such file or directory\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 0);
}

// ---- The figures and the cuts ------------------------------------------------------------------

// The worked design at Dm 100 λ, Ds 13.2 λ, the feed −12 dB at Te, three cuts of 721 points
// (±9° by 0.025°), the directivity's integral left out: what an engineer asks of a 100 λ design,
// done within the tests' time.
class HundredWavelengths : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ScratchDir;
    const testing::Run run =
        run_design(with(kWorked, {"--wavelength", std::to_string(kDm / 100), "--feed-taper", "-12", "--json",
                                  "--pattern-cuts", "--no-directivity", "--theta-max", "9", "--pattern",
                                  dir_->file("cuts.csv")}));
    status_ = run.status;
    err_ = run.err;
    if (run.status == 0) json_ = testing::json_objects(run.out).at(0);
  }
  static void TearDownTestSuite() { delete dir_; }

  static ScratchDir* dir_;
  static int status_;
  static std::string err_;
  static nlohmann::json json_;
};
ScratchDir* HundredWavelengths::dir_ = nullptr;
int HundredWavelengths::status_ = -1;
std::string HundredWavelengths::err_;
nlohmann::json HundredWavelengths::json_;

TEST_F(HundredWavelengths, TheCutsCompleteWithTheirColumns) {
  ASSERT_EQ(status_, 0) << err_;
  const std::map<double, CsvCut> cuts = read_cuts(read_file(dir_->file("cuts.csv")));
  ASSERT_EQ(cuts.size(), 3u);
  for (const double phi : {0.0, 45.0, 90.0}) {
    ASSERT_TRUE(cuts.contains(phi)) << phi;
    const CsvCut& c = cuts.at(phi);
    ASSERT_EQ(c.theta.size(), 721u);
    EXPECT_DOUBLE_EQ(c.theta.front(), -9);
    EXPECT_NEAR(c.theta.back(), 9, 1e-9);
  }
}

TEST_F(HundredWavelengths, TheJsonCarriesEveryFigure) {
  ASSERT_EQ(status_, 0) << err_;
  const nlohmann::json& p = json_.at("pattern");
  std::set<std::string> keys;
  for (const auto& [key, value] : p.items()) keys.insert(key);
  const std::set<std::string> expected = {
      "wavelength", "polarisation", "feed_q", "peak_gain_dBi", "peak_theta_deg", "peak_phi_deg", "directivity_dBi",
      "radiated_power", "go_gain_dBi", "gain_minus_go_dB", "first_sidelobe_dB", "first_sidelobe_theta_deg",
      "first_sidelobe_phi_deg", "cross_polar_peak_dB", "squint_deg", "squint_phi_deg", "spillover_subreflector",
      "spillover_main_reflector", "subreflector_samples", "main_reflector_samples", "uv_points", "point_columns",
      "cuts"};
  EXPECT_EQ(keys, expected);
  EXPECT_TRUE(p.at("directivity_dBi").is_null());  // --no-directivity
  EXPECT_TRUE(p.at("squint_deg").is_null());       // linear polarisation
  EXPECT_EQ(p.at("polarisation"), "x");
  EXPECT_EQ(p.at("feed_q"), json_.at("performance").at("feed_q"));
  // The spillover past the subreflector: the feed's power outside the cone Te, 1 − cos^(2q+1)(Te)
  // for a cos^q field, which the figures' spillover efficiency is the rest of.
  const double q = p.at("feed_q").get<double>();
  EXPECT_NEAR(p.at("spillover_subreflector").get<double>(), std::pow(std::cos(15 * kPi / 180), 2 * q + 1), 1e-4);
  ASSERT_EQ(p.at("cuts").size(), 3u);
  for (const nlohmann::json& cut : p.at("cuts")) EXPECT_EQ(cut.at("points").size(), 721u);
}

// The beam of a classical design leaves along the paraboloid's axis: its peak on θ = 0, and the
// gain there the PO gain. Against the GO gain of the antenna figures, found from the aperture's
// efficiencies (antenna/figures.h, another computation): PO lies below it by the subreflector's
// diffraction loss, positive and below 1 dB at Ds 13 λ (0.37 dB at 21 λ, pattern.h).
TEST_F(HundredWavelengths, TheBeamPeakLiesOnTheAxisAtThePoGain) {
  ASSERT_EQ(status_, 0) << err_;
  const nlohmann::json& p = json_.at("pattern");
  const double peak = p.at("peak_gain_dBi").get<double>();
  const double hpbw = p.at("cuts").at(0).at("hpbw_deg").get<double>();
  EXPECT_LT(p.at("peak_theta_deg").get<double>(), hpbw / 20);
  const std::map<double, CsvCut> cuts = read_cuts(read_file(dir_->file("cuts.csv")));
  for (const auto& [phi, c] : cuts) {
    SCOPED_TRACE(phi);
    const auto best = std::max_element(c.co.begin(), c.co.end()) - c.co.begin();
    EXPECT_NEAR(c.theta[static_cast<std::size_t>(best)], 0, 0.0251);
    // Within a step of 0.025° of a beam 0.7° wide: 3 dB·(2·0.0125/0.7)² below the peak at most.
    EXPECT_LE(c.co[static_cast<std::size_t>(best)], peak + 1e-9);
    EXPECT_GE(c.co[static_cast<std::size_t>(best)], peak - 0.005);
  }
  const double go = json_.at("performance").at("gain_dBi").get<double>();
  EXPECT_GT(go - peak, 0.0);
  EXPECT_LT(go - peak, 1.0);
}

// The half-power beamwidth of each cut lies between the outermost points at or above −3 dB and
// one step beyond them on either side; and against the closed forms, between the uniform
// aperture's 58.9°·λ/Dm and 1.3 times it (a −12 dB taper broadens the beam by some 15%).
TEST_F(HundredWavelengths, TheHalfPowerPointsBracketTheBeamwidth) {
  ASSERT_EQ(status_, 0) << err_;
  const std::map<double, CsvCut> cuts = read_cuts(read_file(dir_->file("cuts.csv")));
  for (const nlohmann::json& cut : json_.at("pattern").at("cuts")) {
    const double phi = cut.at("phi_deg").get<double>();
    SCOPED_TRACE(phi);
    const CsvCut& c = cuts.at(phi);
    const double top = *std::max_element(c.co.begin(), c.co.end());
    double lo = 1e9;
    double hi = -1e9;
    for (std::size_t i = 0; i < c.co.size(); ++i) {
      if (c.co[i] < top - 3 || std::abs(c.theta[i]) > 1) continue;  // the main beam alone
      lo = std::min(lo, c.theta[i]);
      hi = std::max(hi, c.theta[i]);
    }
    const double hpbw = cut.at("hpbw_deg").get<double>();
    EXPECT_GE(hpbw, hi - lo);
    EXPECT_LE(hpbw, hi - lo + 2 * 0.025);
    EXPECT_GT(hpbw, 58.9 / 100);
    EXPECT_LT(hpbw, 1.3 * 58.9 / 100);
    // The first sidelobe is a local maximum of the CSV's cut at its angle, below the beam.
    const double sidelobe = cut.at("first_sidelobe_dB").get<double>();
    EXPECT_LT(sidelobe, -15);
    const double at = cut.at("first_sidelobe_theta_deg").get<double>();
    const auto i = static_cast<std::size_t>(std::lround((at + 9) / 0.025));
    ASSERT_GT(i, 0u);
    ASSERT_LT(i + 1, c.co.size());
    EXPECT_NEAR(c.co[i] - top, sidelobe, 0.05);
  }
}

// With the feed polarised in the plane of symmetry, the antenna is its own mirror image across
// that plane, and the field in it has no cross-polar part: the cut at φ = 0 holds none (rounding
// alone, some 200 dB down), while the cut across it carries the cross-polar lobes, whose highest
// within the −3 dB beam is at most the figure's peak within the contour.
TEST_F(HundredWavelengths, ThePlaneOfSymmetryHoldsNoCrossPolarisation) {
  ASSERT_EQ(status_, 0) << err_;
  const std::map<double, CsvCut> cuts = read_cuts(read_file(dir_->file("cuts.csv")));
  const CsvCut& plane = cuts.at(0);
  const double top = *std::max_element(plane.co.begin(), plane.co.end());
  EXPECT_LT(*std::max_element(plane.cross.begin(), plane.cross.end()), top - 100);
  const double figure = json_.at("pattern").at("cross_polar_peak_dB").get<double>();
  const CsvCut& across = cuts.at(90);
  double inside = -1e9;
  for (std::size_t i = 0; i < across.co.size(); ++i) {
    if (across.co[i] >= top - 3) inside = std::max(inside, across.cross[i] - top);
  }
  EXPECT_LE(inside, figure + 0.01);
  EXPECT_GT(inside, figure - 3);
}

// The horn's blockage: the main reflector's currents in its shadow are gone, and the peak gain
// falls by what the antenna figures' blockage efficiency says from the aperture field (GO,
// antenna/figures.h): within 15% of it (PO's currents about the shadow's edge are no aperture
// field's), for a horn of 0.25 that shadows 2% of the aperture.
TEST_F(HundredWavelengths, TheHornCostsTheGainItsBlockageEfficiencySays) {
  ASSERT_EQ(status_, 0) << err_;
  const testing::Run run =
      run_design(with(kWorked, {"--wavelength", std::to_string(kDm / 100), "--feed-taper", "-12", "--json",
                                "--no-directivity", "--theta-max", "3", "--theta-step", "0.05", "--horn", "0.25"}));
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json blocked = testing::json_objects(run.out).at(0);
  const double loss = json_.at("pattern").at("peak_gain_dBi").get<double>() -
                      blocked.at("pattern").at("peak_gain_dBi").get<double>();
  const double go = -10 * std::log10(blocked.at("performance").at("blockage_efficiency").get<double>());
  EXPECT_GT(go, 0.1);
  EXPECT_NEAR(loss, go, 0.15 * go);
}

// The table of a single design shows the figures after the antenna figures.
TEST(PatternTable, TheFiguresFollowTheAntennaFigures) {
  const testing::Run run = run_design(with(kWorked, {"--wavelength", "0.05", "--feed-taper", "-12", "--unit", "m",
                                                     "--no-directivity", "--theta-step", "0.1"}));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto at = run.out.find("\nRadiation pattern, by physical optics:\n");
  ASSERT_NE(at, std::string::npos) << run.out;
  EXPECT_LT(run.out.find("Antenna figures, by geometrical optics:"), at);
  const std::string rest = run.out.substr(at);
  for (const char* line : {"\n  Wavelength                        0.05 m\n",
                           "\n  Feed polarisation, q              x, ",
                           "\n  Peak gain                         ", "\n  Half-power beamwidth, phi 90      ",
                           "\n  First sidelobe, phi 45            "}) {
    EXPECT_NE(rest.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(rest.find("Directivity"), std::string::npos);  // not computed
  EXPECT_EQ(run.err.find('\r'), std::string::npos);         // no progress line but on a terminal
}

// The power the pattern radiates over the front half of the sphere is the feed's (1) less the
// spillover past either reflector, within 1% at Dm 30 λ (the energy the PO currents carry
// against the flux they were made from); and the directivity is the peak gain less the power
// that leaves by the spillover: G = D·P_radiated.
TEST(PatternFigures, TheRadiatedPowerIsTheFeedsLessTheSpillover) {
  const testing::Run run =
      run_design(with(kWorked, {"--wavelength", "0.05", "--feed-taper", "-12", "--json", "--theta-step", "0.1"}));
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json p = testing::json_objects(run.out).at(0).at("pattern");
  const double radiated = p.at("radiated_power").get<double>();
  EXPECT_NEAR(radiated,
              1 - p.at("spillover_subreflector").get<double>() - p.at("spillover_main_reflector").get<double>(), 0.01);
  EXPECT_NEAR(p.at("peak_gain_dBi").get<double>(),
              p.at("directivity_dBi").get<double>() + 10 * std::log10(radiated), 1e-9);
}

// The compensated Cassegrain of F 0.9, a subreflector axis tilted 10° and e 2.5 (Dm 0.854043,
// To 39.1522°, Te 12°) has no cross-polarisation by geometrical optics; what physical optics
// leaves is the subreflector's diffraction, which falls about 6 dB each time the subreflector
// doubles in wavelengths. The classical design of the same Dm, F, To and Te keeps its
// geometrical-optics cross-polarisation (−16.5 dB in the aperture) whatever its size. At a
// subreflector of 20 wavelengths the compensated design's peak lies at least 10 dB below.
TEST(PatternFigures, ACompensatedDesignHasFarLessCrossPolarisationThanItsClassicalCounterpart) {
  const std::vector<std::string> design = {"Dm=0.854043", "F=0.9", "To=39.1522", "Te=12", "--wavelength", "0.0103",
                                           "--feed-taper", "-12", "--json", "--no-directivity", "--theta-step", "0.05"};
  double peak[2] = {};
  for (int k = 0; k < 2; ++k) {
    const testing::Run run = run_design(k == 0 ? design : with(design, {"--compensated"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json o = testing::json_objects(run.out).at(0);
    EXPECT_EQ(o.at("family"), k == 0 ? "classical Cassegrain" : "compensated Cassegrain");
    if (k == 1) {
      EXPECT_NEAR(o.at("quantities").at("DS").get<double>(), 0.206225, 1e-5);
    }
    peak[k] = o.at("pattern").at("cross_polar_peak_dB").get<double>();
  }
  EXPECT_LT(peak[1], peak[0] - 10) << "classical " << peak[0] << " dB, compensated " << peak[1] << " dB";
}

// Circular polarisation: a classical offset design squints across its plane of symmetry, and the
// other hand is its mirror image there: the same angle, towards the other side (φ ±90°).
TEST(PatternFigures, TheTwoHandsSquintToEitherSide) {
  double squint[2] = {};
  double side[2] = {};
  for (int k = 0; k < 2; ++k) {
    const testing::Run run = run_design(with(kWorked, {"--wavelength", "0.05", "--feed-taper", "-12", "--json",
                                                       "--no-directivity", "--theta-step", "0.05", "--polarisation",
                                                       k == 0 ? "rhcp" : "lhcp"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json p = testing::json_objects(run.out).at(0).at("pattern");
    EXPECT_EQ(p.at("polarisation"), k == 0 ? "rhcp" : "lhcp");
    squint[k] = p.at("squint_deg").get<double>();
    side[k] = p.at("squint_phi_deg").get<double>();
    EXPECT_GT(squint[k], 0.005);
    EXPECT_NEAR(std::abs(side[k]), 90, 1);
  }
  EXPECT_NEAR(squint[0], squint[1], 0.01 * squint[0]);
  EXPECT_NEAR(side[0], -side[1], 1);
}

// The u–v grid: N × N points over ±sin θmax, rows of v outer, after the cuts; the design is its
// own mirror image across the plane of symmetry (z to −z, v to −v), so its co-polar level is too,
// and the grid's centre is the beam's axis, at the peak gain.
TEST(PatternGrid, TheGridSpansSinThetaMaxAndMirrorsAcrossThePlaneOfSymmetry) {
  ScratchDir dir;
  const testing::Run run =
      run_design(with(kWorked, {"--wavelength", "0.05", "--feed-taper", "-12", "--json", "--no-directivity",
                                "--theta-step", "0.1", "--theta-max", "6", "--uv", "3", "--pattern",
                                dir.file("c.csv")}));
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json p = testing::json_objects(run.out).at(0).at("pattern");
  EXPECT_EQ(p.at("uv_points"), 3);
  std::vector<std::vector<std::string>> grid;
  for (const std::string& line : testing::lines_of(read_file(dir.file("c.csv")))) {
    if (line.starts_with("uv,")) grid.push_back(testing::csv_cells(line));
  }
  ASSERT_EQ(grid.size(), 9u);
  const double s = std::sin(6 * kPi / 180);
  for (std::size_t k = 0; k < 9; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(std::stod(grid[k][3]), s * (static_cast<double>(k % 3) - 1), 1e-12);  // u inner
    EXPECT_NEAR(std::stod(grid[k][4]), s * (static_cast<double>(k / 3) - 1), 1e-12);  // v outer
    const std::size_t mirror = (2 - k / 3) * 3 + k % 3;  // the same u, the other v
    EXPECT_NEAR(std::stod(grid[k][5]), std::stod(grid[mirror][5]), 1e-6);
  }
  EXPECT_NEAR(std::stod(grid[4][5]), p.at("peak_gain_dBi").get<double>(), 0.01);
}

// ---- The plot --------------------------------------------------------------------------------------

TEST(PatternPlot, IsWellFormedRendersAndCarriesItsMarks) {
  ASSERT_TRUE(testing::have_tool("xmllint")) << testing::missing_tool("xmllint", "libxml2-utils");
  ASSERT_TRUE(testing::have_tool("rsvg-convert")) << testing::missing_tool("rsvg-convert", "librsvg2-bin");
  ScratchDir dir;
  const testing::Run run =
      run_design(with(kWorked, {"--wavelength", "0.05", "--feed-taper", "-12", "--json", "--no-directivity",
                                "--theta-step", "0.1", "--pattern-svg", dir.file("cuts.svg")}));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string svg = read_file(dir.file("cuts.svg"));
  const testing::Run lint = testing::run_tool("xmllint", {"--noout", dir.file("cuts.svg")});
  EXPECT_EQ(lint.status, 0) << lint.err;
  EXPECT_EQ(lint.err, "");
  const auto [width, height] = testing::svg_size(svg);
  const testing::Image image = testing::render(svg, dir, "cuts");
  EXPECT_EQ(image.width, static_cast<int>(std::lround(width)));
  EXPECT_EQ(image.height, static_cast<int>(std::lround(height)));
  for (const char* id : {"plot-area", "co-1", "co-2", "co-3", "cross-1", "cross-2", "cross-3", "minus-3dB", "legend"}) {
    EXPECT_NE(svg.find(std::string("id=\"") + id + "\""), std::string::npos) << id;
  }
  // The figures beside the plot are the JSON's.
  const nlohmann::json p = testing::json_objects(run.out).at(0).at("pattern");
  char peak[32];
  std::snprintf(peak, sizeof peak, "%.2f dBi", p.at("peak_gain_dBi").get<double>());
  EXPECT_NE(svg.find(peak), std::string::npos) << peak;
  EXPECT_NE(svg.find("-3 dB"), std::string::npos);
}

// ---- A sweep's point, and the progress line ------------------------------------------------------

TEST(PatternSweep, OnlyTheRowChosenHasAPattern) {
  ScratchDir dir;
  const testing::Run run = run_design({"F=1", "Ds=0.2", "Te=15", "--sweep", "To=40:50:5", "--row", "2", "--wavelength",
                                       "0.05", "--feed-taper", "-12", "--json", "--no-directivity", "--theta-step",
                                       "0.1", "--pattern", dir.file("cuts.csv"), "--jobs", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<nlohmann::json> rows = testing::json_objects(run.out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].at("pattern").is_null());
  EXPECT_TRUE(rows[1].at("pattern").is_object());
  EXPECT_TRUE(rows[2].at("pattern").is_null());
  EXPECT_EQ(read_cuts(read_file(dir.file("cuts.csv"))).size(), 3u);
  // The CSV of the designs: the pattern's figures of one number each after the others, named as
  // the JSON's keys with "pattern_" before them, empty in the rows without a pattern.
  const testing::Run csv = run_design({"F=1", "Ds=0.2", "Te=15", "--sweep", "To=40:50:5", "--row", "2", "--wavelength",
                                       "0.05", "--feed-taper", "-12", "--csv", "--no-directivity", "--theta-step",
                                       "0.1", "--jobs", "2"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const std::vector<std::string> lines = testing::lines_of(csv.out);
  ASSERT_EQ(lines.size(), 4u);
  const std::vector<std::string> header = testing::csv_cells(lines[0]);
  const auto first = std::find(header.begin(), header.end(), "pattern_peak_gain_dBi");
  ASSERT_NE(first, header.end());
  const auto at = static_cast<std::size_t>(first - header.begin());
  const nlohmann::json& p = rows[1].at("pattern");
  for (std::size_t k = at; k < header.size(); ++k) {
    SCOPED_TRACE(header[k]);
    ASSERT_TRUE(header[k].starts_with("pattern_"));
    const nlohmann::json& value = p.at(header[k].substr(8));
    const std::string cell = testing::csv_cells(lines[2]).at(k);
    EXPECT_EQ(cell.empty(), value.is_null());
    if (!cell.empty()) {
      EXPECT_EQ(std::stod(cell), value.get<double>());
    }
    EXPECT_EQ(testing::csv_cells(lines[1]).at(k), "");
    EXPECT_EQ(testing::csv_cells(lines[3]).at(k), "");
  }
  EXPECT_EQ(header.size() - at, 15u);
}

// --row counts the output's rows, not the sweep's points: at Ds 0.32 one design, at 0.33 two, so
// row 3 is point 2's solution 2; and a row of no design says so in every output, pattern null.
TEST(PatternSweep, TheRowIsTheOutputsNotThePoint) {
  for (const char* sweep : {"Ds=0.32:0.33:0.01", "Ds=0.33:0.34:0.01"}) {
    SCOPED_TRACE(sweep);
    const testing::Run run =
        run_design({"F=1", "To=45", "Te=15", "--sweep", sweep, "--row", "3", "--wavelength", "0.05", "--feed-taper",
                    "-12", "--json", "--no-directivity", "--theta-step", "0.1", "--jobs", "2"});
    const std::vector<nlohmann::json> rows = testing::json_objects(run.out);
    ASSERT_EQ(rows.size(), 3u);
    for (const nlohmann::json& row : rows) ASSERT_TRUE(row.contains("pattern"));
    EXPECT_TRUE(rows[0].at("pattern").is_null());
    EXPECT_TRUE(rows[1].at("pattern").is_null());
    if (rows[2].at("solutions") == 2) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(rows[2].at("point"), 2);
      EXPECT_EQ(rows[2].at("solution"), 2);
      EXPECT_TRUE(rows[2].at("pattern").is_object());
    } else {
      // At Ds 0.34 no design: the row is a point with none.
      EXPECT_EQ(rows[2].at("solutions"), 0);
      EXPECT_TRUE(rows[2].at("pattern").is_null());
      EXPECT_EQ(run.status, cli::kStatusNoMesh);
      EXPECT_NE(
          run.err.find("--row 3: the row is a point with no design: no --pattern or --pattern-svg file written\n"),
          std::string::npos)
          << run.err;
    }
  }
}

// Two designs of one prescription: each has its own pattern and its own files, the second's with
// -2 before the extension, each below its own GO gain by the subreflector's diffraction loss
// (Ds 11 λ: positive, under 1 dB).
TEST(PatternSweep, EachSolutionHasItsOwnPatternAndFiles) {
  ScratchDir dir;
  const testing::Run run =
      run_design({"F=1", "To=45", "Ds=0.33", "Te=15", "--wavelength", "0.03", "--feed-taper", "-12", "--json",
                  "--no-directivity", "--theta-step", "0.1", "--jobs", "2", "--pattern", dir.file("two.csv"),
                  "--pattern-svg", dir.file("two.svg")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<nlohmann::json> rows = testing::json_objects(run.out);
  ASSERT_EQ(rows.size(), 2u);
  for (const nlohmann::json& row : rows) {
    const double gap = row.at("performance").at("gain_dBi").get<double>() -
                       row.at("pattern").at("peak_gain_dBi").get<double>();
    EXPECT_GT(gap, 0);
    EXPECT_LT(gap, 1);
  }
  for (const char* name : {"two.csv", "two.svg", "two-2.csv", "two-2.svg"}) {
    EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
  }
  // The larger antenna (solution 2, Dm 0.93 against 0.70) has the narrower beam.
  EXPECT_LT(rows[1].at("pattern").at("cuts").at(0).at("hpbw_deg").get<double>(),
            rows[0].at("pattern").at("cuts").at(0).at("hpbw_deg").get<double>());
}

TEST(PatternProgress, ALongPatternShowsItsStepsOnATerminal) {
  // A clock that moves a second each time it is read: every report is past the delay.
  auto t = std::chrono::steady_clock::time_point{};
  cli::ProgressSource source;
  source.terminal = true;
  source.now = [&t] { return t += std::chrono::seconds(1); };
  testing::CaptureFile out;
  testing::CaptureFile err;
  const int status = cli::run_command(with(kWorked, {"--wavelength", "0.05", "--feed-taper", "-12", "--json",
                                                     "--theta-step", "0.1"}),
                                      out.fd(), err.fd(), source);
  ASSERT_EQ(status, 0);
  const std::string e = err.content();
  EXPECT_NE(e.find("\rombrelta-design: pattern: main reflector "), std::string::npos) << e;
  EXPECT_NE(e.find("\rombrelta-design: pattern: sphere "), std::string::npos) << e;
  EXPECT_NE(e.find("\r\x1b[K"), std::string::npos);  // cleared before the table
  EXPECT_EQ(out.content().find('\r'), std::string::npos);
}

}  // namespace
}  // namespace ombrelta
