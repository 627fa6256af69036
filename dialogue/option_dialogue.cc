#include "dialogue/option_dialogue.h"

#include <array>
#include <string_view>

#include "dialogue/nyes.h"
#include "dialogue/session.h"
#include "geometry/degrees.h"
#include "geometry/options.h"
#include "geometry/sweep.h"
#include "textio/freeform.h"
#include "textio/layout.h"

namespace ombrelta {

namespace {

// How each primary parameter is asked for, echoed and swept.
struct ParameterInfo {
  std::string_view prompt;        // console, left open
  std::string_view echo;          // report file label, 35 characters, then F8.3 or F8.2
  std::string_view range_prompt;  // console, left open
  SweepRange Session::*range;     // the stored range its sweeps use
};

// Indexed by Param.
constexpr ParameterInfo kParameters[] = {
    {" Enter main reflector diameter ", " Main reflector diameter:          ",
     " Enter main reflector diameter  start,stop,step ", &Session::length_range},
    {" Enter main reflector focal length ", " Main reflector focal length:      ",
     " Enter focal length  start,stop,step ", &Session::focal_range},
    {" Enter main reflector offset angle ", " Main reflector offset angle:      ",
     " Enter Main reflector offset angle  start,stop,step ", &Session::angle_range},
    {" Enter subreflector diameter ", " Subreflector diameter:            ",
     " Enter subreflector diameter  start,stop,step ", &Session::length_range},
    {" Enter feed half-subtended angle ", " Feed half-subtended angle:        ",
     " Enter feed half-subtended angle  start,stop,step ", &Session::angle_range},
    {" Enter Main to Feed distance ", " Main to feed distance:            ",
     " Enter Main to feed distance  start,stop,step ", &Session::length_range},
};

const ParameterInfo& texts(Param p) { return kParameters[static_cast<int>(p)]; }

// The texts of an option; which parameters it prescribes, in the order asked, and which solver
// closes it are the engine's (option_spec). The vary choices 1 to 4 follow that order.
struct OptionInfo {
  std::string_view title;             // line 2 of the design report
  std::string_view option_line;       // line 4
  std::array<std::string_view, 4> vary_menu;
  std::array<std::array<std::string_view, 2>, 4> headers;  // title lines per vary choice
  Param column2, column3;             // the two primary parameters the option does not prescribe
};

using enum Param;

constexpr OptionInfo kOptions[] = {
    {" Open-Cassegrain", " Option 1:",
     {" Vary 1 Main reflector focal length F", "      2 Main offset angle To", "      3 Subreflector diameter",
      "      4 Feed half-subtended angle "},
     {{{"   Focal       Main        Feed      Main", "   Length    Diameter    to Main    Offset"},
       {"   Offset     Main        Feed       Main", "   Angle     Diameter    to Main    Offset"},
       {"   Subref     Main       Feed        Main", "    Dia.    Diameter    to Main     Offset"},
       {"    Feed       Main      Feed        Main", "  1/2 sub    Diameter   to Main     Offset"}}},
     kDM, kDISTM},
    {" Open-Cassegrain", " Option 2:",
     {" Vary 1 Main reflector diameter DM", "      2 Main reflector focal length F",
      "      3 Subreflector diameter", "      4 Feed half-subtended angle "},
     {{{"  Main        Offset     Feed        Main", " Diameter     Angle     to Main     Offset"},
       {"   Focal       Offset     Feed       Main", "   Length      Angle     to Main    Offset"},
       {"  Subref      Offset     Feed        Main", "   Dia.       Angle     to Main     Offset"},
       {"   Feed       Offset     Feed        Main", "  1/2 sub     Angle     to Main     Offset"}}},
     kTHO, kDISTM},
    {" Open-Cassegrain", " Option 3:",
     {" Vary 1 Main reflector diameter DM", "      2 Main reflector focal length F", "      3 Main offset angle To",
      "      4 Feed half-subtended angle "},
     {{{"  Main       Subref       Feed       Main", " Diameter     Dia.      to Main     Offset"},
       {"  Focal       Subref     Feed        Main", "  Length       Dia.     to Main     Offset"},
       {"  Offset      Subref     Feed        Main", "  Angle        Dia.     to Main     Offset"},
       {"   Feed       Subref     Feed        Main", "  1/2 sub      Dia.     to Main     Offset"}}},
     kDS, kDISTM},
    {" Open-Cassegrain", " Option 4:",
     {" Vary 1 Main reflector diameter DM", "      2 Main offset angle THO", "      3 Subreflector diameter DS",
      "      4 Main to feed distance DISTM "},
     {{{"  Main        Focal      Feed        Main", " Diameter     Length    1/2 sub     Offset"},
       {"  Offset      Focal      Feed        Main", "  Angle       Length    1/2 sub     Offset"},
       {"   Subref     Focal      Feed        Main", "    Dia.      Length    1/2 sub     Offset"},
       {"   Main t     Focal      Feed        Main", "    Feed      Length    1/2 sub     Offset"}}},
     kF, kTHE},
    {" Open-Cassegrain Example: 1", " Option 5:",
     {" Vary 1 Main reflector diameter DM", "      2 Subreflector diameter DS",
      "      3 Feed half-subtended angle THE ", "      4 Main to feed distance DISTM "},
     {{{"  Main      Focal      Offset        Main", " Diameter   Length     Angle        Offset"},
       {"   Subref    Focal      Offset       Main", "    Dia.     Length     Angle       Offset"},
       {"   Feed      Focal      Offset       Main", "  1/2 sub    Length     Angle       Offset"},
       {"   Main t    Focal      Offset       Main", "    Feed     Length     Angle       Offset"}}},
     kF, kTHO},
};

const OptionInfo& option_info(int option) { return kOptions[option - 1]; }

constexpr std::string_view kVaryQuestion = " Vary one parameter? ";

/// A primary parameter as a report or a sweep row shows it: an angle in degrees.
float shown(const DesignGeometry& g, Param p) {
  const ParamInfo& param = param_info(p);
  return param.angle ? degrees(g.*param.field) : g.*param.field;
}

// F9.3, 2X, F9.3, 2X, F9.3, 2X, F9.3.
constexpr LayoutItem kSweepRow[] = {fix(9, 3), blanks(2), fix(9, 3), blanks(2), fix(9, 3), blanks(2), fix(9, 3)};

// Lines 6 to 18 of the design report: each label is 35 characters, its field F9.4 or F9.2.
constexpr LayoutItem kReportBody[] = {
    lit(" Main reflector diameter:          "), fix(9, 4), slash(),
    lit(" Focal length:                     "), fix(9, 4), slash(),
    lit(" Offset angle of main reflector:   "), fix(9, 2), slash(),
    lit(" Subreflector diameter:            "), fix(9, 4), slash(),
    lit(" Subreflector hyperboloid a:       "), fix(9, 4), slash(),
    lit(" Half interfocal distance:         "), fix(9, 4), slash(),
    lit(" Half subtended angle SR coord:    "), fix(9, 2), slash(),
    lit(" Half feed subtended angle:        "), fix(9, 2), slash(),
    lit(" Eccentricity:                     "), fix(9, 4), slash(),
    lit(" MR surface to Feed point:         "), fix(9, 4), slash(),
    lit(" SR edge angle from MR vertex:     "), fix(9, 2), slash(),
    lit(" Beam clearance:                   "), fix(9, 4), slash(),
    lit(" Center of MR offset:              "), fix(9, 4),
};

// Every line that both channels receive is laid out once and goes to the console, then the same
// lines to the report file: the design report, the sweep header, each sweep row.
void put_both(Session& s) {
  s.lines.put(s.console);
  s.lines.put(*s.report);
}

}  // namespace

void enterp(Session& s, Param p) {
  const ParamInfo& param = param_info(p);
  putline(s.console, texts(p).prompt, LineEnd::kOpen);
  float& field = s.design.*param.field;
  // The value is typed in degrees for an angle. A null value keeps the stored angle as it is:
  // converting it again would shrink it by the degree factor.
  float value = param.angle ? degrees(field) : field;
  const bool typed = rdfree(s.input, &value);
  const LayoutItem echo[] = {lit(texts(p).echo), fix(8, param.angle ? 2 : 3)};
  putlines(*s.report, echo, {value});
  if (!typed) return;
  field = param.angle ? radians(value) : value;
}

void solve(Session& s, int option) { solve(s.design, option, s.pause); }

void report(Session& s, int option) {
  const OptionInfo& o = option_info(option);
  // Lines 1 to 5: empty, title, empty, the option number, empty.
  const LayoutItem head[] = {slash(), lit(o.title), slash(), slash(), lit(o.option_line), slash()};
  const DesignGeometry& g = s.design;
  const float values[] = {g.DM,  g.F,   degrees(g.THO), g.DS,  g.A,            g.C,  degrees(g.THS),
                          degrees(g.THE), g.ECC, g.DISTM, degrees(g.THV), g.CLR, g.XCEN};
  s.lines.clear().add(head).add(kReportBody, values);
  put_both(s);
}

bool sweep(Session& s, int option, int choice) {
  const OptionInfo& o = option_info(option);
  const Param p = option_spec(option).prescribed[static_cast<std::size_t>(choice - 1)];
  const ParamInfo& param = param_info(p);

  putline(s.console, texts(p).range_prompt, LineEnd::kOpen);
  SweepRange& range = s.*texts(p).range;
  const FreeItem items[] = {&range.start, &range.stop, &range.step};
  rdfree(s.input, items);
  if (range.step == 0) return false;

  const std::int32_t rows = sweep_rows(range.start, range.stop, range.step);
  const auto& header = o.headers[static_cast<std::size_t>(choice - 1)];
  const LayoutItem head[] = {slash(), lit(header[0]), slash(), lit(header[1])};
  s.lines.clear().add(head);
  put_both(s);

  DesignGeometry& g = s.design;
  float& field = g.*param.field;
  // Counted in 64 bits: the count may be the largest 32-bit integer.
  for (std::int64_t i = 1; i <= rows; ++i) {
    // Each row's value goes into the varied field before the solve, narrowed once.
    field = sweep_value(i, range.start, range.step, param.angle);
    solve(s, option);
    const float row[] = {shown(g, p), shown(g, o.column2), shown(g, o.column3), g.XCEN};
    s.lines.clear().add(kSweepRow, row);
    put_both(s);
  }

  enterp(s, p);
  return true;
}

void runopt(Session& s, int option) {
  const OptionInfo& o = option_info(option);
  for (const Param p : option_spec(option).prescribed) enterp(s, p);
  for (;;) {
    solve(s, option);
    report(s, option);
    for (;;) {
      putline(s.console, kVaryQuestion, LineEnd::kOpen);
      if (nyes(s.input) != kYes) return;
      std::array<LayoutItem, 7> menu = {lit(o.vary_menu[0]), slash(), lit(o.vary_menu[1]), slash(),
                                        lit(o.vary_menu[2]), slash(), lit(o.vary_menu[3])};
      putlines(s.console, menu, {}, LineEnd::kOpen);
      rdfree(s.input, &s.vary);
      if (s.vary < 1 || s.vary > 4) return;
      if (sweep(s, option, s.vary)) break;  // solve and report again with the re-entered value
    }
  }
}

}  // namespace ombrelta
