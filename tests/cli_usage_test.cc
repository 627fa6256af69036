// The command line of ombrelta-design: names and values it takes, each kind of usage error with its
// message and status 2, --help and --version.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cli/request.h"
#include "cli_test_support.h"
#include "engine/parameters.h"

namespace ombrelta {
namespace {

using testing::run_design;

constexpr std::string_view kUsageLine =
    "Usage: ombrelta-design [--json | --csv] [--check] [--blockage-tolerance PERCENT] [--unit NAME] [--jobs N] "
    "[--digits N] [--svg FILE] [--points FILE] "
    "[--stl FILE] [--obj FILE] [--rims FILE] [--mesh-tolerance T] [--row N] [--view 3d|section] "
    "[--frequency GHZ | --wavelength L] [--horn D] [--feed-taper DB | --feed-q Q] "
    "[--family cassegrain|gregorian] [--compensated] "
    "[--pattern FILE] [--pattern-svg FILE] [--pattern-cuts] [--no-directivity] [--phi LIST] [--theta-max DEG] "
    "[--theta-step DEG] [--uv N] [--polarisation x|y|rhcp|lhcp] [--solver complete|dialogue] "
    "[--sweep NAME=START:STOP:STEP]... NAME=VALUE... [CLR=H]\n";
constexpr std::string_view kLastSet = "  option 5: Dm Ds Te Lm  (DM DS THE DISTM)\n";

struct UsageCase {
  std::vector<std::string> arguments;
  std::string message;  // the first line of standard error, after "ombrelta-design: "
  bool sets;            // the sets that fix a design follow
};

TEST(DesignUsage, EveryKindOfErrorSaysWhatIsWrong) {
  const UsageCase cases[] = {
      {{}, "no parameter is given: a design takes exactly four", true},
      {{"F=1", "To=45", "Ds=0.2"}, "F, To and Ds are given: a design takes exactly four", true},
      {{"F=1", "To=45", "Ds=0.2", "Te=15", "Dm=1"}, "F, To, Ds, Te and Dm are given: a design takes exactly four",
       true},
      {{"--solver", "dialogue", "F=1", "To=45", "Ds=0.2", "Lm=1"},
       "--solver dialogue solves the five options alone, and none prescribes F, To, Ds and Lm", true},
      // Dm, F and To fix THS by G1 and then Ds by G2: a fourth value of them is one too many.
      {{"Dm=1", "F=1", "To=45", "Ds=0.2"}, "Dm, F and To fix Ds (G1, G2): prescribe Te or Lm instead of one of them",
       false},
      {{"--solver", "dialogue", "F=1", "To=45", "Ds=0.2", "Te=15", "CLR=0.01"},
       "\"CLR=0.01\": --solver dialogue takes no clearance margin (its designs have CLR 0)", false},
      // A swept margin is none of the four, and the dialogue's solver takes no margin at all.
      {{"--solver", "dialogue", "F=1", "To=45", "Ds=0.2", "Te=15", "--sweep", "CLR=0:1:0.5"},
       "\"--sweep CLR=0:1:0.5\": --solver dialogue takes no clearance margin (its designs have CLR 0)", false},
      {{"F=1", "To=45", "Ds=0.2", "--sweep", "CLR=0:1:0.5"}, "F, To and Ds are given: a design takes exactly four",
       true},
      {{"F=1", "To=45", "Ds=0.2", "Te=15", "--sweep", "clr=0:1:0.5", "--sweep", "CLR=0:2:1"}, "CLR is swept twice",
       false},
      {{"F=1", "To=45", "Ds=0.2", "Te=15", "--sweep", "CLR=0:1:0"}, "\"--sweep CLR=0:1:0\": the step is zero", false},
      {{"--solver", "float", "F=1", "To=45", "Ds=0.2", "Te=15"},
       "--solver float: the solvers are complete (the default) and dialogue", false},
      {{"F=1", "To=45", "Dx=0.2", "Te=15"},
       "unknown parameter \"Dx\" in \"Dx=0.2\": the parameters are Dm F To Ds Te Lm (or DM F THO DS THE DISTM)",
       true},
      {{"F=1", "THO=45", "to=40", "Te=15"}, "To is given twice", true},
      {{"F=1", "Ds=0.2", "Te=15", "--sweep", "To=40:50:5", "--sweep", "THO=30:40:5"}, "To is swept twice", true},
      // A name is the whole of a parameter's name, never the start of one.
      {{"D=1", "To=45", "Ds=0.2", "Te=15"},
       "unknown parameter \"D\" in \"D=1\": the parameters are Dm F To Ds Te Lm (or DM F THO DS THE DISTM)", true},
      {{"F=1", "To=45", "Ds=0.2", "T=15"},
       "unknown parameter \"T\" in \"T=15\": the parameters are Dm F To Ds Te Lm (or DM F THO DS THE DISTM)", true},
      // Values no design may prescribe: lengths above 0, 0° < Te < 90°, 0° < To < 180°.
      {{"F=-1", "To=45", "Ds=0.2", "Te=15"}, "\"F=-1\": F -1 is not positive: a prescribed length must be above 0",
       false},
      {{"F=1", "To=45", "Ds=0", "Te=15"}, "\"Ds=0\": Ds 0 is not positive: a prescribed length must be above 0",
       false},
      {{"Dm=1", "To=45", "Ds=0.2", "Lm=-0.5"},
       "\"Lm=-0.5\": Lm -0.5 is not positive: a prescribed length must be above 0", false},
      {{"F=1", "To=45", "Ds=0.2", "Te=90"}, "\"Te=90\": Te 90° does not lie strictly between 0° and 90°", false},
      {{"F=1", "To=45", "Ds=0.2", "Te=0"}, "\"Te=0\": Te 0° does not lie strictly between 0° and 90°", false},
      {{"F=1", "To=180", "Ds=0.2", "Te=15"}, "\"To=180\": To 180° does not lie strictly between 0° and 180°",
       false},
      {{"F=1", "To=-1e-40", "Ds=0.2", "Te=15"},
       "\"To=-1e-40\": To -1e-40° does not lie strictly between 0° and 180°", false},
      {{"F=1", "To=45", "Ds=0.2", "--sweep", "Te=-10:10:5"},
       "\"--sweep Te=-10:10:5\": Te -10° does not lie strictly between 0° and 90°", false},
      {{"F=1", "To=45", "Ds=0.2", "--sweep", "Te=80:100:5"},  // the last value, 100
       "\"--sweep Te=80:100:5\": Te 100° does not lie strictly between 0° and 90°", false},
      // Sweeps at the edge: a step that does not move the value, more rows than a run makes
      // (counted beyond 32 bits), a series that leaves the float range.
      {{"F=1", "Ds=0.2", "Te=15", "--sweep", "To=40:50:1e-9"},
       "\"--sweep To=40:50:1e-9\": a step of 1e-09 does not move To from 40 at float precision", false},
      {{"F=1", "Ds=0.2", "Te=15", "--sweep", "To=40:50:5e-9"},
       "\"--sweep To=40:50:5e-9\": a step of 5e-09 does not move To from 40 at float precision", false},
      // 2^24 + 1 is no float: from 2^24 by 1 the value stays 2^24.
      {{"F=1", "Ds=0.2", "Te=15", "--sweep", "Dm=16777216:16777300:1"},
       "\"--sweep Dm=16777216:16777300:1\": a step of 1 does not move Dm from 16777216 at float precision", false},
      // From 1 by 1 the value moves up to 2^24; beyond, the floats lie 2 apart: at the far end
      // 16777299 rounds to even, 16777300, and so does the last value, 16777300.
      {{"F=1", "Ds=0.2", "Te=15", "--sweep", "Dm=1:16777300:1"},
       "\"--sweep Dm=1:16777300:1\": a step of 1 does not move Dm from 16777300 at float precision", false},
      // (4e9 − 1)/2 + 1.4 = 2000000000.9: 2·10^9 rows, the count beyond any 32-bit signed integer.
      {{"F=1", "Ds=0.2", "Te=15", "--sweep", "Dm=1:4e9:2"},
       "\"--sweep Dm=1:4e9:2\": it gives 2000000000 rows, more than the 1000000000 a run may have", false},
      {{"To=45", "Te=15", "--sweep", "F=1:100000:1", "--sweep", "Ds=1:100000:1"},
       "the grid gives 10000000000 rows (100000 by 100000), more than the 1000000000 a run may have", false},
      // 0.7, 1.7, 2.7, 3.7 (·10^38): the last beyond the largest float, 3.4028235·10^38.
      {{"F=1", "Ds=0.2", "Te=15", "--sweep", "Dm=0.7e38:3.4e38:1e38"},
       "\"--sweep Dm=0.7e38:3.4e38:1e38\": its last value, 3.7e+38, lies beyond the largest float", false},
      {{"F=one", "To=45", "Ds=0.2", "Te=15"}, "\"one\" in \"F=one\" is not a number", true},
      {{"F=1", "To=45", "Ds=0.2", "Te=15 "}, "\"15 \" in \"Te=15 \" is not a number", true},
      {{"F=1", "To=45", "Ds=", "Te=15"}, "\"\" in \"Ds=\" is not a number", true},
      {{"F=1", "To=nan", "Ds=0.2", "Te=15"}, "\"nan\" in \"To=nan\" is not a number", true},
      {{"F=1", "To=45", "Ds=0.2", "Te=inf"}, "\"inf\" in \"Te=inf\" is not a number", true},
      {{"--solver", "dialogue", "F=1e39", "To=45", "Ds=0.2", "Te=15"},
       "\"1e39\" in \"F=1e39\" is too large for a 32-bit float", true},
      // The complete solver reads a given value as a double.
      {{"F=1e309", "To=45", "Ds=0.2", "Te=15"}, "\"1e309\" in \"F=1e309\" is too large for a double", true},
      {{"F=-1e39", "To=45", "Ds=0.2", "Te=15"},
       "\"F=-1e39\": F -1e+39 is not positive: a prescribed length must be above 0", false},
      {{"F", "To=45", "Ds=0.2", "Te=15"}, "\"F\" is not NAME=VALUE", true},
      {{"F=1", "To=45", "Ds=0.2", "--sweep", "Te=10:20"},
       "\"--sweep Te=10:20\" is not --sweep NAME=START:STOP:STEP", false},
      {{"F=1", "To=45", "Ds=0.2", "--sweep", "Te=10:20:5:1"},
       "\"--sweep Te=10:20:5:1\" is not --sweep NAME=START:STOP:STEP", false},
      {{"F=1", "To=45", "Ds=0.2", "--sweep", "Te=10:20:0"}, "\"--sweep Te=10:20:0\": the step is zero", false},
      {{"F=1", "To=45", "Ds=0.2", "--sweep", "Te=10:x:1"}, "\"x\" in \"--sweep Te=10:x:1\" is not a number", true},
      {{"F=1", "--sweep", "To=40:50:5", "--sweep", "Ds=0.1:0.2:0.1", "--sweep", "Te=10:20:5"},
       "at most two --sweep: one for a sweep, two for a grid", false},
      {{"--json", "--csv", "F=1", "To=45", "Ds=0.2", "Te=15"}, "--json excludes --csv", false},
      // A name that only starts like a parameter's is none.
      {{"F=1", "To=45", "Ds=0.2", "Te=15", "CLRX=0.1"},
       "unknown parameter \"CLRX\" in \"CLRX=0.1\": the parameters are Dm F To Ds Te Lm (or DM F THO DS THE DISTM)",
       true},
      {{"Dmx=1", "To=45", "Ds=0.2", "Te=15"},
       "unknown parameter \"Dmx\" in \"Dmx=1\": the parameters are Dm F To Ds Te Lm (or DM F THO DS THE DISTM)",
       true},
      {{"F=1", "To=45", "Ds=0.2", "--sweep", "Tex=10:20:5"},
       "unknown parameter \"Tex\" in \"--sweep Tex=10:20:5\": the parameters are Dm F To Ds Te Lm (or DM F THO DS "
       "THE DISTM)",
       true},
      // Whole numbers in decimal digits alone: 0x10 is not sixteen, nor 1e3 a thousand.
      {{"--jobs", "0", "F=1", "To=45", "Ds=0.2", "Te=15"},
       "--jobs 0: the threads are a whole number from 1 to 4096, in decimal digits", false},
      {{"--jobs", "0x10", "F=1", "To=45", "Ds=0.2", "Te=15"},
       "--jobs 0x10: the threads are a whole number from 1 to 4096, in decimal digits", false},
      {{"--jobs", "+8", "F=1", "To=45", "Ds=0.2", "Te=15"},
       "--jobs +8: the threads are a whole number from 1 to 4096, in decimal digits", false},
      {{"--jobs", "4097", "F=1", "To=45", "Ds=0.2", "Te=15"},
       "--jobs 4097: the threads are a whole number from 1 to 4096, in decimal digits", false},
      {{"--digits", "0", "F=1", "To=45", "Ds=0.2", "Te=15"},
       "--digits 0: the table's digits are a whole number from 1 to 17, in decimal digits", false},
      {{"--digits", "18", "F=1", "To=45", "Ds=0.2", "Te=15"},
       "--digits 18: the table's digits are a whole number from 1 to 17, in decimal digits", false},
      {{"--digits", "1e1", "F=1", "To=45", "Ds=0.2", "Te=15"},
       "--digits 1e1: the table's digits are a whole number from 1 to 17, in decimal digits", false},
      {{"--digits", "5", "--csv", "F=1", "To=45", "Ds=0.2", "Te=15"},
       "--digits 5: --digits rounds the table, and --json and --csv write every number in full", false},
      // An empty value, in either spelling, is no value; a naming option's value that begins
      // with '-' is the next option, taken in the place of a forgotten value.
      {{"--unit=", "--csv", "F=1", "To=45", "Ds=0.2", "Te=15"}, "--unit needs a unit name", false},
      {{"--unit", "", "F=1", "To=45", "Ds=0.2", "Te=15"}, "--unit needs a unit name", false},
      {{"--svg=", "--json", "F=1", "To=45", "Ds=0.2", "Te=15"}, "--svg needs a file name", false},
      {{"--frequency=", "--json", "F=1", "To=45", "Ds=0.2", "Te=15"}, "--frequency needs a value", false},
      {{"--jobs", "", "F=1", "To=45", "Ds=0.2", "Te=15"}, "--jobs needs a value", false},
      {{"--unit", "--csv", "F=1", "To=45", "Ds=0.2", "Te=15"},
       "\"--unit --csv\": a unit name does not begin with '-': --unit's value is missing", false},
      {{"--svg", "--json", "F=1", "To=45", "Ds=0.2", "Te=15"},
       "\"--svg --json\": a file name that begins with '-' is taken for an option in the place of a missing value: "
       "write ./--json for a file of that name",
       false},
      {{"--stl", "-x.stl", "F=1", "To=45", "Ds=0.2", "Te=15"},
       "\"--stl -x.stl\": a file name that begins with '-' is taken for an option in the place of a missing value: "
       "write ./-x.stl for a file of that name",
       false},
      // A unit's name goes into every output, a line of an OBJ file too.
      {{"--unit", "m\nv 9 9 9", "F=1", "To=45", "Ds=0.2", "Te=15"},
       "--unit: a unit name holds no control character (a line break, a tab...): it is written into every output file",
       false},
      {{"--unit", "m\tx", "F=1", "To=45", "Ds=0.2", "Te=15"},
       "--unit: a unit name holds no control character (a line break, a tab...): it is written into every output file",
       false},
      {{"--unit", "m\x7f", "F=1", "To=45", "Ds=0.2", "Te=15"},
       "--unit: a unit name holds no control character (a line break, a tab...): it is written into every output file",
       false},
      // --mesh-tolerance, like --row, shapes the mesh files alone.
      {{"--mesh-tolerance", "1e-3", "F=1", "To=45", "Ds=0.2", "Te=15"},
       "\"--mesh-tolerance 1e-3\": --mesh-tolerance sets how fine the --stl, --obj and --rims meshes are: give one of "
       "them",
       false},
      // The blockage tolerance is the horn's, in --check, from 0% to 100%.
      {{"--blockage-tolerance", "2", "--horn", "0.07", "F=1", "To=45", "Ds=0.2", "Te=15"},
       "\"--blockage-tolerance 2\": the blockage tolerance is the feed_point check's with a horn: give --check and "
       "--horn",
       false},
      {{"--check", "--blockage-tolerance", "2", "F=1", "To=45", "Ds=0.2", "Te=15"},
       "\"--blockage-tolerance 2\": the blockage tolerance is the feed_point check's with a horn: give --check and "
       "--horn",
       false},
      {{"--check", "--horn", "0.07", "--blockage-tolerance", "-1", "F=1", "To=45", "Ds=0.2", "Te=15"},
       "\"--blockage-tolerance -1\": the blockage tolerance is a percentage of the aperture, 0 to 100", false},
      {{"--check", "--horn", "0.07", "--blockage-tolerance", "1%", "F=1", "To=45", "Ds=0.2", "Te=15"},
       "\"--blockage-tolerance 1%\": the blockage tolerance is a percentage of the aperture, 0 to 100", false},
      // Units: a frequency with one, or bare in GHz up to 3000; a length in a unit of its own
      // only where the run has a length unit to convert it into.
      {{"--frequency", "12e9", "--unit", "m", "F=1", "To=45", "Ds=0.2", "Te=15"},
       "--frequency 12e9: 1.2e+10 GHz lies above 3000 GHz, the most a bare frequency may be: for 12e9 Hz write "
       "--frequency 12e9Hz (the units are Hz, kHz, MHz and GHz)",
       false},
      {{"--frequency", "-5MHz", "--unit", "m", "F=1", "To=45", "Ds=0.2", "Te=15"},
       "--frequency -5MHz: a frequency is above 0 GHz", false},
      {{"--frequency", "12THz", "--unit", "m", "F=1", "To=45", "Ds=0.2", "Te=15"}, "--frequency 12THz: not a number",
       false},
      {{"--frequency", "12ghz", "--unit", "m", "F=1", "To=45", "Ds=0.2", "Te=15"}, "--frequency 12ghz: not a number",
       false},
      {{"F=1in", "To=45", "Ds=0.2", "Te=15"},
       "\"F=1in\": a length typed in in is converted into the run's length unit, and there is none: give --unit "
       "naming it (km, m, dm, cm, mm, um, mil, in, ft, yd)",
       false},
      {{"--unit", "furlong", "F=1", "To=45", "Ds=20cm", "Te=15"},
       "\"Ds=20cm\": a length typed in cm is converted into the run's length unit, and \"furlong\" is not a length "
       "unit it knows (km, m, dm, cm, mm, um, mil, in, ft, yd)",
       false},
      {{"--horn", "7cm", "F=1", "To=45", "Ds=0.2", "Te=15"},
       "\"--horn 7cm\": a length typed in cm is converted into the run's length unit, and there is none: give --unit "
       "naming it (km, m, dm, cm, mm, um, mil, in, ft, yd)",
       false},
      {{"--unit", "um", "F=1e300km", "To=45", "Ds=0.2", "Te=15"},
       "\"1e300km\" in \"F=1e300km\" is too large for a double in um", true},
      {{"--unit", "m", "F=1", "To=45deg", "Ds=0.2", "Te=15"}, "\"45deg\" in \"To=45deg\" is not a number", true},
      {{"--unit", "m", "F=1", "To=45", "Ds=-20cm", "Te=15"},
       "\"Ds=-20cm\": Ds -0.2 is not positive: a prescribed length must be above 0", false},
      {{"--colour", "F=1", "To=45", "Ds=0.2", "Te=15"}, "The following argument was not expected: --colour", false},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const testing::Run run = run_design(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    const std::string first = "ombrelta-design: " + c.message + "\n";
    ASSERT_TRUE(run.err.starts_with(first)) << run.err;
    EXPECT_EQ(run.err.find(engine::kSetsHeading) == first.size(), c.sets) << run.err;
    EXPECT_NE(run.err.find(kUsageLine), std::string::npos);
    EXPECT_EQ(run.err.find(kLastSet) != std::string::npos, c.sets);
  }
}

// A sweep takes the place of a value given for the same parameter: the natural way to write a
// sweep of the design just made.
TEST(DesignUsage, ASweepTakesThePlaceOfAGivenValue) {
  const testing::Run swept = run_design({"--csv", "F=1", "Ds=0.2", "Te=15", "--sweep", "To=40:50:5"});
  ASSERT_EQ(swept.status, 0) << swept.err;
  EXPECT_EQ(testing::lines_of(swept.out).size(), 4u);
  const testing::Run given = run_design({"--csv", "F=1", "To=45", "Ds=0.2", "Te=15", "--sweep", "To=40:50:5"});
  EXPECT_EQ(given.status, 0) << given.err;
  EXPECT_EQ(given.out, swept.out);
  EXPECT_EQ(given.err, "");
  // The margin too: a swept CLR takes the place of CLR=H.
  const std::vector<std::string> margin{"--json", "F=1", "To=45", "Ds=0.2", "Te=15", "--sweep", "CLR=0:0.02:0.01"};
  std::vector<std::string> with_value = margin;
  with_value.emplace_back("CLR=0.5");
  const testing::Run clr = run_design(margin);
  ASSERT_EQ(clr.status, 0) << clr.err;
  EXPECT_EQ(run_design(with_value).out, clr.out);
}

// The names of the option menu and of the design record, in any case, and numbers written as the
// dialogue takes them, give the same design as the plain ones.
TEST(DesignUsage, NamesInAnyCaseAndNumbersInAnyForm) {
  // The dialogue's reading: one rounding to float, so that 1.0000000001 is 1.
  const testing::Run plain = run_design({"--solver", "dialogue", "--json", "F=1", "To=45", "Ds=0.2", "Te=15"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::vector<std::vector<std::string>> same = {
      {"--json", "f=1", "THO=45", "ds=0.2", "tE=15"},
      {"--json", "Te=15", "Ds=0.2", "To=45", "F=1"},  // any order
      {"--json", "F=+1", "To=45.", "Ds=.2", "Te=1.5e1"},
      {"--json", "F=1.0000000001", "To=45", "Ds=0.20000000001", "Te=15"},  // the same float
      {"--json", "F=1d0", "To=4.5D1", "Ds=2q-1", "Te=0.15Q+2"},  // the dialogue's exponent letters
  };
  for (std::vector<std::string> args : same) {
    args.insert(args.begin(), {"--solver", "dialogue"});
    SCOPED_TRACE(::testing::PrintToString(args));
    const testing::Run run = run_design(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, plain.out);
  }
  const testing::Run record_names = run_design({"--csv", "dm=100", "distm=48.692", "Tho=45", "DS=8.6519"});
  EXPECT_EQ(record_names.status, 0) << record_names.err;
  EXPECT_NE(record_names.out.find("\n1,4,100,"), std::string::npos) << record_names.out;  // option 4
}

struct NumberCase {
  std::string text;
  float value;
};

TEST(DesignUsage, ValuesAreReadWithOneRoundingToFloat) {
  const NumberCase cases[] = {
      {"0.2", 0.2f},
      {"+1", 1.0f},
      {"-0.5", -0.5f},
      {"48.692", 48.692f},
      {"1e-40", 1e-40f},  // below the smallest normal float, still above zero
      {"1e-50", 0.0f},    // below the smallest float: rounds to zero, as the dialogue reads it
      {"3.4028235e38", 3.4028235e38f},
      // Halfway between the floats 1 and 1 + 2^-23, and a hair above: one rounding, straight from
      // the decimal, gives 1 and 1 + 2^-23 (through a double, the second would give 1 as well).
      {"1.00000005960464477539062500", 1.0f},
      {"1.00000005960464477539062501", 1.00000012f},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::string why;
    const auto v = engine::read_typed(c.text, why);
    ASSERT_TRUE(v.has_value()) << why;
    EXPECT_TRUE(testing::same_float(v->value, c.value)) << v->value;
  }
  std::string why;
  EXPECT_FALSE(engine::read_typed("-1e39", why).has_value());
  EXPECT_EQ(why, "is too large for a 32-bit float");
  for (const std::string text : {"", "+", "+-1", "1,5", "0x10", " 1", "1 ", "1e", "1d", "infinity"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(engine::read_typed(text, why).has_value());
    EXPECT_EQ(why, "is not a number");
  }
}

TEST(DesignUsage, HelpListsTheParametersTheSetsAndTheQuantities) {
  const testing::Run run = testing::run_process(testing::design_binary({"--help"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find(kUsageLine), std::string::npos);
  for (const ParamInfo& p : kParams) {
    SCOPED_TRACE(p.name);
    const std::string line = "  " + std::string(p.symbol) + std::string(4 - p.symbol.size(), ' ') + std::string(p.name);
    const std::size_t at = run.out.find(line);
    ASSERT_NE(at, std::string::npos);
    const std::string rest = run.out.substr(at, run.out.find('\n', at) - at);
    EXPECT_NE(rest.find(p.angle ? "angle" : "length"), std::string::npos) << rest;
    EXPECT_NE(rest.find(engine::kParamTexts[static_cast<std::size_t>(p.param)].meaning), std::string::npos) << rest;
  }
  EXPECT_NE(run.out.find(engine::valid_sets()), std::string::npos);
  EXPECT_NE(run.out.find("  option 1: F To Ds Te  (F THO DS THE)\n"), std::string::npos);
  for (std::size_t i = 0; i < kQuantities.size(); ++i) {
    SCOPED_TRACE(kQuantities[i].name);
    EXPECT_NE(run.out.find("  " + std::string(kQuantities[i].name)), std::string::npos);
    EXPECT_NE(run.out.find(engine::kQuantityTexts[i].meaning), std::string::npos);
  }
  for (const std::string option : {"--json", "--csv", "--check", "--unit", "--jobs", "--svg", "--points", "--sweep", "--version",
                                    "--stl FILE", "--obj FILE", "--rims FILE", "--mesh-tolerance T", "--row N",
                                    "--view 3d|section", "--frequency GHZ", "--wavelength L", "--horn D",
                                    "--feed-taper DB", "--feed-q Q", "--digits N",
                                    "--blockage-tolerance PERCENT"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
  EXPECT_NE(run.out.find("Exit status: 0 success, 1 a checked design failed a check, 2 a usage error"),
            std::string::npos);
  for (const std::string status : {"\n4 the complete solver found no design at any point,\n",
                                    "\n5 the design to mesh (or draw with --view 3d) cannot be meshed"}) {
    EXPECT_NE(run.out.find(status), std::string::npos) << status;
  }
  EXPECT_NE(run.out.find("A sweep takes the place of a value given for the same parameter"), std::string::npos);
  EXPECT_NE(run.out.find("A run makes at\nmost 1000000000 rows"), std::string::npos);
  EXPECT_NE(run.out.find("The margin CLR, a length, may be\nswept beside the four"), std::string::npos);
}

TEST(DesignUsage, VersionAndAUsageErrorFromTheBuiltCommand) {
  const testing::Run version = testing::run_process(testing::design_binary({"--version"}));
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "ombrelta-design 1.0\n");
  const testing::Run wrong = testing::run_process(testing::design_binary({"F=1"}));
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, "");
  EXPECT_TRUE(wrong.err.starts_with("ombrelta-design: F is given: a design takes exactly four\n")) << wrong.err;
}

}  // namespace
}  // namespace ombrelta
