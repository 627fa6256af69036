// What ombrelta-design makes of the values it is given: lengths and frequencies with units of
// their own, whole numbers in decimal, the table's digits, the horn's blockage tolerance, and the
// exit status of each way a run can end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "cli/request.h"
#include "cli_test_support.h"
#include "engine/writer.h"

namespace ombrelta {
namespace {

using testing::run_design;

const std::vector<std::string> kWorked = {"F=1", "To=45", "Ds=0.2", "Te=15"};

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

cli::Request parsed(const std::vector<std::string>& arguments) {
  const cli::CommandLine c = cli::parse_command_line(arguments);
  EXPECT_EQ(c.action, cli::CommandLine::Action::kRun) << c.text;
  return c.request;
}

const engine::GivenValue& given(const cli::Request& r, Param p) {
  const auto v = std::find_if(r.fixed.begin(), r.fixed.end(), [p](const engine::GivenValue& g) { return g.param == p; });
  return r.fixed.at(static_cast<std::size_t>(v - r.fixed.begin()));  // throws when it is not given
}

// The inch is 25.4 mm and the foot 0.3048 m by definition; the mil a thousandth of an inch, the
// yard three feet. Each expected value is the double nearest the exact decimal.
TEST(DesignValues, ALengthWithAUnitOfItsOwnIsConvertedIntoTheRunsUnit) {
  const struct {
    std::string unit;
    std::string typed;
    double exact;
  } kCases[] = {
      {"mm", "1in", 25.4},  {"m", "1ft", 0.3048},  {"in", "25.4mm", 1}, {"ft", "12in", 1},
      {"cm", "2.5in", 6.35}, {"mm", "0.2m", 200},   {"m", "200mm", 0.2}, {"mil", "1in", 1000},
      {"km", "1m", 0.001},  {"yd", "3ft", 1},      {"um", "1mil", 25.4}, {"m", "0.2", 0.2},  // bare: as typed
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.unit + " " + c.typed);
    const cli::Request r = parsed({"--unit", c.unit, "F=" + c.typed, "To=45", "Ds=0.2", "Te=15"});
    EXPECT_EQ(given(r, Param::kF).exact, c.exact);
  }
  // The dialogue's solver takes the converted length rounded to float.
  const cli::Request dialogue = parsed({"--solver", "dialogue", "--unit", "mm", "F=1in", "To=45", "Ds=0.2", "Te=15"});
  EXPECT_EQ(given(dialogue, Param::kF).value, 25.4f);
  // Every length the command takes: CLR, a sweep's three values, the horn, the wavelength, the
  // mesh tolerance.
  const cli::Request r = parsed({"--unit", "m", "F=1", "To=45", "Te=15", "CLR=1mm", "--sweep", "Ds=10cm:20cm:5cm",
                                 "--horn", "7cm", "--wavelength", "1in", "--obj", "a.obj", "--row", "1",
                                 "--mesh-tolerance", "0.5mm"});
  EXPECT_EQ(r.margin, 0.001);
  ASSERT_EQ(r.sweeps.size(), 1u);
  EXPECT_EQ(r.sweeps[0].exact_start, 0.1);
  EXPECT_EQ(r.sweeps[0].exact_step, 0.05);
  EXPECT_EQ(r.sweeps[0].rows, 3);
  EXPECT_EQ(r.performance.horn_diameter, 0.07);
  EXPECT_EQ(r.performance.wavelength, 0.0254);
  EXPECT_EQ(r.mesh_tolerance, 0.0005);
}

TEST(DesignValues, AFrequencyIsInGigahertzOrInTheUnitItCarries) {
  const struct {
    std::string typed;
    double GHz;
  } kCases[] = {{"12", 12}, {"12GHz", 12}, {"12e9Hz", 12}, {"1.2e7kHz", 12}, {"12000MHz", 12},
                {"3000", 3000},  // the most a bare frequency may be
                {"900MHz", 0.9}, {"5000GHz", 5000}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    const cli::Request r = parsed(with(kWorked, {"--unit", "mm", "--frequency", c.typed}));
    EXPECT_EQ(r.performance.frequency_GHz, c.GHz);
  }
  // Through the command: 12 GHz is a wavelength of c/f = 299792458 m/s / 12e9 Hz = 24.9827048 mm.
  const testing::Run bare = run_design(with(kWorked, {"--unit", "mm", "--json", "--frequency", "12"}));
  const testing::Run hertz = run_design(with(kWorked, {"--unit", "mm", "--json", "--frequency", "12e9Hz"}));
  ASSERT_EQ(hertz.status, 0) << hertz.err;
  EXPECT_EQ(hertz.out, bare.out);
  const double wavelength = testing::json_objects(hertz.out)[0]["performance"]["wavelength"];
  EXPECT_NEAR(wavelength, 24.982704833333333, 1e-13);
}

// std::from_chars in base 10: a leading zero is a zero, never octal.
TEST(DesignValues, WholeNumbersAreDecimal) {
  EXPECT_EQ(parsed(with(kWorked, {"--jobs", "010"})).jobs, 10);
  EXPECT_EQ(parsed(with(kWorked, {"--jobs", "4096"})).jobs, 4096);
  EXPECT_EQ(parsed(with(kWorked, {"--digits", "09"})).digits, 9);
  EXPECT_EQ(parsed({"F=1", "To=45", "Te=15", "--sweep", "Ds=0.2:0.3:0.01", "--obj", "a.obj", "--row", "010"}).mesh_row,
            10);
}

// The significant digits of a table's number: those from the first that is not 0 to the last
// that is not 0.
int significant_digits(const std::string& text) {
  const std::string mantissa = text.substr(0, text.find('e'));
  const auto first = mantissa.find_first_of("123456789");
  if (first == std::string::npos) return 0;
  const auto last = mantissa.find_last_of("123456789");
  return static_cast<int>(last - first + 1) - static_cast<int>(std::count(mantissa.begin() + static_cast<long>(first),
                                                                           mantissa.begin() + static_cast<long>(last), '.'));
}

TEST(DesignValues, TheTableRoundsToItsDigitsAndJsonKeepsEveryDigit) {
  const struct {
    const char* shortest;
    double value;
    int digits;
    const char* shown;
  } kCases[] = {
      {"1.5144429639360506", 1.5144429639360506, 7, "1.514443"},
      {"1.5144429639360506", 1.5144429639360506, 17, "1.5144429639360506"},  // shorter than 17: as it is
      {"0.1", 0.1, 1, "0.1"},                 // never 0.10000000000000001
      {"1200", 1200, 2, "1200"},              // its trailing zeros are no digits
      {"1234", 1234, 2, "1.2e+03"},
      {"-8.326672684688674e-17", -8.326672684688674e-17, 3, "-8.33e-17"},
      {"0", 0, 1, "0"},
      {"0.00099996", 0.00099996, 3, "0.001"},  // rounding carries into a new digit
  };
  for (const auto& c : kCases) EXPECT_EQ(engine::table_number(c.shortest, c.value, c.digits), c.shown) << c.shortest;

  // DM 1.5144429639360506 (the JSON's, every digit) in the table: 7 digits, or as many as asked.
  const testing::Run json = run_design(with(kWorked, {"--json"}));
  EXPECT_EQ(testing::json_objects(json.out)[0]["quantities"]["DM"].dump(), "1.5144429639360506");
  for (const auto& [digits, shown] : {std::pair{"", " 1.514443 "}, {"3", " 1.51 "}, {"17", " 1.5144429639360506 "}}) {
    const testing::Run table = run_design(with(kWorked, *digits == '\0' ? std::vector<std::string>{}
                                                                          : std::vector<std::string>{"--digits", digits}));
    EXPECT_NE(table.out.find(shown), std::string::npos) << table.out;
  }
  // A sweep's table: every number of every row at most 7 significant digits by default.
  const testing::Run sweep = run_design({"F=1", "To=45", "Te=15", "--sweep", "Ds=0.2:0.3:0.01"});
  ASSERT_EQ(sweep.status, 0) << sweep.err;
  const std::vector<std::string> lines = testing::lines_of(sweep.out);
  ASSERT_GT(lines.size(), 4u);
  for (std::size_t k = 3; k < lines.size(); ++k) {
    std::istringstream cells(lines[k]);
    for (std::string cell; cells >> cell;) EXPECT_LE(significant_digits(cell), 7) << cell << " in " << lines[k];
  }
}

// The worked design's aperture is Dm = 1.51444 across; a horn of 0.07 at F2, seen along the feed
// axis To = 45° off the beam, shadows an ellipse of 0.07 by 0.07·cos 45° inside the aperture's
// circle: (0.07² cos 45°) / Dm² = 0.151% of it.
TEST(DesignValues, TheHornMayBlockUpToTheTolerance) {
  const double blocked = 0.07 * 0.07 * std::cos(std::numbers::pi / 4) / (1.5144429639360506 * 1.5144429639360506);
  ASSERT_GT(blocked, 0.0015);
  ASSERT_LT(blocked, 0.0016);
  const auto feed_point = [](const testing::Run& run) {
    const std::vector<nlohmann::json> objects = testing::json_objects(run.out);
    for (const nlohmann::json& c : objects.at(0)["check"]["checks"]) {
      if (c["name"] == "feed_point") return c;
    }
    return nlohmann::json();
  };
  const std::vector<std::string> horn = with(kWorked, {"--json", "--check", "--horn", "0.07"});
  const testing::Run by_default = run_design(horn);  // 1%
  EXPECT_EQ(by_default.status, 0) << by_default.err;
  EXPECT_EQ(feed_point(by_default)["pass"], true);
  EXPECT_EQ(feed_point(by_default)["limit"], 0.01);
  EXPECT_NEAR(feed_point(by_default)["value"].get<double>(), blocked, 1e-8);
  const testing::Run above = run_design(with(horn, {"--blockage-tolerance", "0.16"}));
  EXPECT_EQ(above.status, 0);
  EXPECT_EQ(feed_point(above)["pass"], true);
  const testing::Run below = run_design(with(horn, {"--blockage-tolerance", "0.15"}));
  EXPECT_EQ(below.status, 1);
  EXPECT_EQ(feed_point(below)["pass"], false);
  EXPECT_NEAR(feed_point(below)["limit"].get<double>(), 0.0015, 1e-17);
}

// Each way a run ends has its status, so that a script can tell them apart; where several apply,
// a failed check comes first, then a file that could not be made, then no design.
TEST(DesignValues, EachWayARunEndsHasItsStatus) {
  testing::ScratchDir dir;
  const std::string obj = dir.file("dish.obj");
  // F 800, To 30, Ds 150, Te 17 closes with THS below Te and A negative: unsound, no antenna.
  const std::vector<std::string> unsound = {"--solver", "dialogue", "F=800", "To=30", "Ds=150", "Te=17"};
  // Dm 1, F 3, Ds 0.9, Te 10: G1 leaves THS below Te.
  const std::vector<std::string> none = {"Dm=1", "F=3", "Ds=0.9", "Te=10"};
  const struct {
    std::vector<std::string> arguments;
    int status;
  } kCases[] = {
      {kWorked, 0},
      {with(kWorked, {"--check"}), 0},
      {with(unsound, {"--check"}), 1},
      {{"F=1"}, 2},
      {with(kWorked, {"--obj", dir.file("no/such/folder/dish.obj")}), 3},
      {none, 4},
      {{"Dm=1", "F=3", "Te=10", "--sweep", "Ds=0.9:1:0.1"}, 4},  // no design at any point
      {{"F=1", "To=45", "Te=15", "--sweep", "Ds=0.32:0.34:0.01"}, 0},  // a design at some
      {with(none, {"--obj", obj}), 4},  // nothing to mesh because there is no design
      {with(unsound, {"--obj", obj}), 5},
      {with(unsound, {"--obj", obj, "--check"}), 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    EXPECT_EQ(run_design(c.arguments).status, c.status);
  }
  EXPECT_EQ(cli::kStatusCheckFailed, 1);
  EXPECT_EQ(cli::kStatusNoDesign, 4);
  EXPECT_EQ(cli::kStatusNoMesh, 5);
}

}  // namespace
}  // namespace ombrelta
