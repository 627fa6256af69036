// The option dialogue inside one session: the row count of a sweep, and for every option and vary
// choice the range prompt, the table header and the parameter entered again; the stored ranges;
// the echo and the report of an angle.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "dialogue/option_dialogue.h"
#include "dialogue/session.h"
#include "geometry/sweep.h"
#include "test_support.h"

namespace ombrelta {
namespace {

using ::ombrelta::testing::by_variant;
using ::ombrelta::testing::CaptureFile;

// The input reader and the pause keep pointing at the console and the input of the session they
// were made in: a copied or moved session would read through the old one.
static_assert(!std::is_copy_constructible_v<Session> && !std::is_copy_assignable_v<Session>);
static_assert(!std::is_move_constructible_v<Session> && !std::is_move_assignable_v<Session>);

struct RowsCase {
  float start, stop, step;
  std::int32_t rows, rows_secondary;  // counted in double (primary) and in float (secondary)
};

TEST(SweepRows, CountsTheSeries) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const RowsCase cases[] = {
      {10, 20, 2, 6, 6},   // 10 12 14 16 18 20
      {10, 20, 3, 4, 4},   // 10 13 16 19
      {10, 20, 4, 3, 3},   // 10 14 18
      {10, 20, 6, 3, 3},   // 10 16 22: up to 0.4 step beyond the stop
      {20, 10, -2, 6, 6},
      {20, 10, 2, 0, 0},   // wrong sign
      {5, 5, 1, 1, 1},
      {5, 5, -1000, 1, 1},
      {10, 9.5f, 1, 0, 0},  // 0.9 truncates to 0
      // 0.6f lies above 0.6 by as much as the float 1.4 lies below 1.4: 2 exactly, in either
      // arithmetic.
      {0, 0.6f, 1, 2, 2},
      // 3/5 in double lies below 0.6, and the float 1.4 below 1.4: 1.99999997..., one row. With
      // 1.4 as a double the sum would round to 2. In float, 3/5 rounds to 0.6f, and the sum is 2
      // exactly: two rows.
      {1, 4, 5, 1, 2},
      {0, -5, 1, 0, 0},
      {kNaN, 1, 1, 0, 0},
      {0, 1, kNaN, 0, 0},
      {0, 10, kInf, 1, 1},
      {0, 1e30f, 1, 0, 0},                 // beyond the 32-bit range
      {0, 2147483646.0f, 1, 0, 0},         // the float is 2147483648: 2147483649.4 rows is too many
      // The largest float below 2^31, plus 1.4, truncated; in float the sum rounds back to the
      // float itself, 128 apart from its neighbours there: the secondary's largest count.
      {0, 2147483520.0f, 1, 2147483521, 2147483520},
      // 2147483647.4: the largest 32-bit count. In float 2147483646 rounds up to 2^31: too many.
      {2, 2147483648.0f, 1, 2147483647, 0},
      {1, -1e30f, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << " " << c.stop << " " << c.step);
    EXPECT_EQ(sweep_rows(c.start, c.stop, c.step), by_variant(c.rows, c.rows_secondary));
  }
}

// A session on scratch files: `typed` is its standard input.
class SessionOnFiles {
 public:
  explicit SessionOnFiles(std::string_view typed) : in_(typed), session_(in_.fd(), console_.fd(), {}) {
    session_.report.emplace(::dup(report_.fd()), "report.txt", ReportFile::Access::kReadWrite);
  }
  Session& session() { return session_; }
  std::string console() const { return console_.content(); }
  std::string report() const { return report_.content(); }

 private:
  CaptureFile in_;
  CaptureFile console_;
  CaptureFile report_;
  Session session_;
};

struct HeaderCase {
  int option, choice;
  std::string range_prompt, title1, title2, prompt, echo;
};

TEST(Sweep, EveryOptionAndChoice) {
  const std::string dm_range = " Enter main reflector diameter  start,stop,step ";
  const std::string f_range = " Enter focal length  start,stop,step ";
  const std::string tho_range = " Enter Main reflector offset angle  start,stop,step ";
  const std::string ds_range = " Enter subreflector diameter  start,stop,step ";
  const std::string the_range = " Enter feed half-subtended angle  start,stop,step ";
  const std::string distm_range = " Enter Main to feed distance  start,stop,step ";
  const std::string dm = " Enter main reflector diameter ";
  const std::string f = " Enter main reflector focal length ";
  const std::string tho = " Enter main reflector offset angle ";
  const std::string ds = " Enter subreflector diameter ";
  const std::string the = " Enter feed half-subtended angle ";
  const std::string distm = " Enter Main to Feed distance ";
  // The value typed again is 5 in each case.
  const std::string dm_echo = " Main reflector diameter:             5.000";
  const std::string f_echo = " Main reflector focal length:         5.000";
  const std::string tho_echo = " Main reflector offset angle:          5.00";
  const std::string ds_echo = " Subreflector diameter:               5.000";
  const std::string the_echo = " Feed half-subtended angle:            5.00";
  const std::string distm_echo = " Main to feed distance:               5.000";
  const HeaderCase cases[] = {
      {1, 1, f_range, "   Focal       Main        Feed      Main", "   Length    Diameter    to Main    Offset", f, f_echo},
      {1, 2, tho_range, "   Offset     Main        Feed       Main", "   Angle     Diameter    to Main    Offset", tho, tho_echo},
      {1, 3, ds_range, "   Subref     Main       Feed        Main", "    Dia.    Diameter    to Main     Offset", ds, ds_echo},
      {1, 4, the_range, "    Feed       Main      Feed        Main", "  1/2 sub    Diameter   to Main     Offset", the, the_echo},
      {2, 1, dm_range, "  Main        Offset     Feed        Main", " Diameter     Angle     to Main     Offset", dm, dm_echo},
      {2, 2, f_range, "   Focal       Offset     Feed       Main", "   Length      Angle     to Main    Offset", f, f_echo},
      {2, 3, ds_range, "  Subref      Offset     Feed        Main", "   Dia.       Angle     to Main     Offset", ds, ds_echo},
      {2, 4, the_range, "   Feed       Offset     Feed        Main", "  1/2 sub     Angle     to Main     Offset", the, the_echo},
      {3, 1, dm_range, "  Main       Subref       Feed       Main", " Diameter     Dia.      to Main     Offset", dm, dm_echo},
      {3, 2, f_range, "  Focal       Subref     Feed        Main", "  Length       Dia.     to Main     Offset", f, f_echo},
      {3, 3, tho_range, "  Offset      Subref     Feed        Main", "  Angle        Dia.     to Main     Offset", tho, tho_echo},
      {3, 4, the_range, "   Feed       Subref     Feed        Main", "  1/2 sub      Dia.     to Main     Offset", the, the_echo},
      {4, 1, dm_range, "  Main        Focal      Feed        Main", " Diameter     Length    1/2 sub     Offset", dm, dm_echo},
      {4, 2, tho_range, "  Offset      Focal      Feed        Main", "  Angle       Length    1/2 sub     Offset", tho, tho_echo},
      {4, 3, ds_range, "   Subref     Focal      Feed        Main", "    Dia.      Length    1/2 sub     Offset", ds, ds_echo},
      {4, 4, distm_range, "   Main t     Focal      Feed        Main", "    Feed      Length    1/2 sub     Offset", distm, distm_echo},
      {5, 1, dm_range, "  Main      Focal      Offset        Main", " Diameter   Length     Angle        Offset", dm, dm_echo},
      {5, 2, ds_range, "   Subref    Focal      Offset       Main", "    Dia.     Length     Angle       Offset", ds, ds_echo},
      {5, 3, the_range, "   Feed      Focal      Offset       Main", "  1/2 sub    Length     Angle       Offset", the, the_echo},
      {5, 4, distm_range, "   Main t    Focal      Offset       Main", "    Feed     Length     Angle       Offset", distm, distm_echo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "option " << c.option << " choice " << c.choice);
    ASSERT_EQ(c.title1.size(), 41u);
    ASSERT_EQ(c.title2.size(), 42u);
    // Start 1, stop 0, step 1: no rows, so the header is followed at once by the re-entry.
    SessionOnFiles run("1 0 1\n5\n");
    EXPECT_TRUE(sweep(run.session(), c.option, c.choice));
    EXPECT_EQ(run.console(),
              by_variant(c.range_prompt.substr(1) + "\n\r\n" + c.title1.substr(1) + "\r\n" + c.title2.substr(1) + "\r\n" +
                             c.prompt.substr(1),
                         c.range_prompt + "\r\n" + c.title1 + "\r\n" + c.title2 + "\r\n" + c.prompt));
    EXPECT_EQ(run.report(), "\r\n" + c.title1 + "\r\n" + c.title2 + "\r\n" + c.echo + "\r\n");
  }
}

TEST(Sweep, ZeroStepWritesNothing) {
  for (const char* typed : {"1 2 0\n", "1,2,-0\n"}) {
    SessionOnFiles run(typed);
    EXPECT_FALSE(sweep(run.session(), 3, 2));
    EXPECT_EQ(run.console(), by_variant("Enter focal length  start,stop,step ", " Enter focal length  start,stop,step "));
    EXPECT_EQ(run.report(), "");
  }
}

TEST(Sweep, RangesAreKeptPerKind) {
  // The length range serves DM, DS and DISTM; the angle range THO and THE, in degrees as typed.
  // Every range here gives no rows, so nothing is solved.
  SessionOnFiles run("5 0 3\n5\n4,,/\n5\n30 0 50\n5\n/\n5\n1/\n");
  Session& s = run.session();
  sweep(s, 2, 1);  // DM
  sweep(s, 2, 3);  // DS: its start changes, stop and step stay
  EXPECT_EQ(s.length_range.start, 4);
  EXPECT_EQ(s.length_range.stop, 0);
  EXPECT_EQ(s.length_range.step, 3);
  sweep(s, 1, 2);  // THO
  sweep(s, 3, 4);  // THE: a slash keeps the whole angle range
  EXPECT_EQ(s.angle_range.start, 30);
  EXPECT_EQ(s.angle_range.step, 50);
  // F has a range of its own: its stop and step are still 0, so the step typed as kept is zero
  // and nothing is swept, whatever the length range holds.
  EXPECT_FALSE(sweep(s, 1, 1));
  EXPECT_EQ(s.focal_range.start, 1);
  EXPECT_EQ(s.focal_range.step, 0);
  EXPECT_EQ(s.length_range.start, 4);
}

TEST(Enterp, NullValueKeepsTheStoredAngle) {
  SessionOnFiles run("30\n,\n2.5\n/\n");
  Session& s = run.session();
  enterp(s, Param::kTHO);
  const float stored = s.design.THO;
  EXPECT_EQ(stored, 30.0f * DTR);  // one rounding of the product, as float multiplication makes it
  enterp(s, Param::kTHO);
  EXPECT_EQ(s.design.THO, stored);
  enterp(s, Param::kDS);
  enterp(s, Param::kDS);
  EXPECT_EQ(s.design.DS, 2.5f);
  EXPECT_EQ(run.report(),
            " Main reflector offset angle:         30.00\r\n"
            " Main reflector offset angle:         30.00\r\n"
            " Subreflector diameter:               2.500\r\n"
            " Subreflector diameter:               2.500\r\n");
}

TEST(Report, AngleShownAsTheStoredRadiansOverDTR) {
  // 14.875 is a float exactly, and its echo in F8.2 is a tie that goes to the even 14.88. Stored
  // as 14.875·DTR and divided by DTR again, it comes back as 14.875 exactly, and F9.2 gives 14.88
  // once more; through 180/π it would come back as 14.874999 and show 14.87.
  SessionOnFiles run("1\n45\n0.2\n14.875\nn\n");
  runopt(run.session(), 1);
  const std::string report = run.report();
  EXPECT_NE(report.find(" Feed half-subtended angle:           14.88\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find(" Half feed subtended angle:            14.88\r\n"), std::string::npos) << report;
}

}  // namespace
}  // namespace ombrelta
