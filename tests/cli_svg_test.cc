// --svg for one design: the SVG writer escapes what it is given, the file is well-formed XML, the
// key points of the cross-section are where the antenna's geometry puts them, its dimensions and
// angle arcs measure what the design reports, the antenna fits its frame, a real renderer draws
// it without warnings with ink at those points and nothing outside the page, no two texts overlap
// for the worked examples of the five options nor for designs that fail, and a design that
// cannot be traced still gives a picture with a note of what is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "cli_picture_support.h"
#include "cli_test_support.h"
#include "drawing/svg.h"

namespace ombrelta {
namespace {

using testing::Image;
using testing::ScratchDir;

// ---- The writer ---------------------------------------------------------------------------------

struct EscapeCase {
  std::string_view text;
  std::string_view want;
};
constexpr EscapeCase kEscapes[] = {
    {"plain m", "plain m"},
    {"a<b & c>\"d\" 'e'", "a&lt;b &amp; c&gt;&quot;d&quot; &apos;e&apos;"},
    {"15\u00B0 \u00E9", "15\u00B0 \u00E9"},                     // UTF-8 passes as it is
    {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},                   // not UTF-8
    {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},              // a sequence cut short: each byte
    {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},    // '/' in two bytes is no UTF-8
    {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"bell \x07 escape \x1B tab\t", "bell \xEF\xBF\xBD escape \xEF\xBF\xBD tab\t"},  // XML 1.0 has no C0 controls
    {"not a character \xEF\xBF\xBF", "not a character \xEF\xBF\xBD"},                // U+FFFF
    {std::string_view("nul \0 byte", 10), "nul \xEF\xBF\xBD byte"},
};

TEST(SvgWriter, EscapesTextAndReplacesWhatXmlCannotHold) {
  for (const EscapeCase& c : kEscapes) {
    SCOPED_TRACE(std::string(c.want));
    std::string out;
    drawing::svg::append_escaped(out, c.text);
    EXPECT_EQ(out, c.want);
  }
}

struct NumberCase {
  double value;
  std::string_view want;
};
constexpr NumberCase kNumbers[] = {
    {12.5, "12.5"}, {3.0, "3"}, {0.004, "0"}, {-0.004, "0"},  // never "-0"
    {-1.236, "-1.24"}, {1234.5678, "1234.57"}, {0.1, "0.1"},
};

TEST(SvgWriter, WritesCoordinatesWithAtMostTwoDecimals) {
  for (const NumberCase& c : kNumbers) EXPECT_EQ(drawing::svg::num(c.value), c.want) << c.value;
}

// A document counts the numbers it was given that are not finite: drawn as 0, they would put a
// point where it is not, so its picture is not handed out.
TEST(SvgWriter, ADocumentKnowsWhetherEveryNumberWasFinite) {
  for (const double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
    drawing::svg::Document doc("t");
    drawing::svg::line(doc, {0, 0}, {10, 10}, {drawing::svg::kInk});
    EXPECT_TRUE(doc.finite());
    drawing::svg::circle(doc, {bad, 3}, 2, drawing::svg::kInk);
    EXPECT_FALSE(doc.finite()) << bad;
    EXPECT_EQ(doc.number(bad), "0");
  }
}

TEST(SvgWriter, ADocumentIsStandaloneSvgWithItsViewBox) {
  drawing::svg::Document doc("a <title>");
  doc.open("g", {{"id", "x"}});
  doc.text({{"x", "1"}, {"y", "2"}}, "R&D");
  doc.comment("no -- in a comment-");
  const std::string svg = doc.finish(300, 200.5);
  EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "));
  EXPECT_NE(svg.find("xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"300\" height=\"200.5\" "
                     "viewBox=\"0 0 300 200.5\">"),
            std::string::npos);
  EXPECT_NE(svg.find("<title>a &lt;title&gt;</title>"), std::string::npos);
  EXPECT_TRUE(svg.ends_with(">R&amp;D</text>\n<!-- no - - in a comment- -->\n</g>\n</svg>\n")) << svg;
}

// ---- One design's picture -------------------------------------------------------------------

// The worked design of each option.
const std::vector<testing::WorkedExample> kExamples = testing::one_example_per_option();

// The picture of a design, written by the command to a scratch file.
struct Picture {
  int status = -1;
  std::string err;
  std::string svg;
};

// The dialogue's solver: the pictures are measured against its float designs (the complete
// solver's pictures are tested in cli_complete_test.cc).
Picture picture(const std::vector<std::string>& args, const ScratchDir& dir) {
  std::vector<std::string> all = {"--solver", "dialogue"};
  all.insert(all.end(), args.begin(), args.end());
  const std::string file = dir.file("design.svg");
  all.insert(all.end(), {"--svg", file});
  const testing::Run run = testing::run_design(all);
  return Picture{run.status, run.err, testing::read_file(file)};
}

// Where the picture puts a point of the model: F1's mark is the origin, and the scale bar's pixels
// per unit of length give the scale; y runs up the page.
struct Reading {
  double f1x = 0;
  double f1y = 0;
  double scale = 0;  // pixels per unit of length

  std::pair<double, double> px(double x, double y) const { return {f1x + scale * x, f1y - scale * y}; }
};

Reading reading(const std::string& svg) {
  Reading r;
  r.f1x = testing::svg_number(svg, "F1", "cx");
  r.f1y = testing::svg_number(svg, "F1", "cy");
  const double bar = testing::svg_number(svg, "scale-bar", "x2") - testing::svg_number(svg, "scale-bar", "x1");
  r.scale = bar / std::stod(testing::svg_text(svg, "scale-label"));
  return r;
}

// The key points of a design from the conics' own definitions, with the origin at F1 and the
// paraboloid axis along x, the vertex at (−F, 0), the offset towards +y.
struct KeyPoints {
  std::vector<std::pair<std::string, std::pair<double, double>>> marks;  // id, model point
  double aperture_x = 0;
  double lower_y = 0;
  double upper_y = 0;
};

KeyPoints key_points(const DesignGeometry& g) {
  const double F = g.F;
  const double C = g.C;
  const double A = g.A;
  const double THO = g.THO;
  const double THS = g.THS;
  const double THE = g.THE;
  KeyPoints k;
  // The paraboloid seen from its focus at ψ from the axis: r = 2F / (1 + cos ψ).
  const auto mr = [&](double psi) {
    const double r = 2 * F / (1 + std::cos(psi));
    return std::pair{-r * std::cos(psi), r * std::sin(psi)};
  };
  // The subreflector branch seen from F2 at φ from the direction F2 → F1: ρ = (c² − a²)/(c cos φ − a).
  const std::pair F2{-2 * C * std::cos(THO), 2 * C * std::sin(THO)};
  const auto sr = [&](double phi) {
    const double rho = (C * C - A * A) / (C * std::cos(phi) - A);
    const double back = std::atan2(-F2.second, -F2.first);  // the direction F2 → F1
    return std::pair{F2.first + rho * std::cos(back + phi), F2.second + rho * std::sin(back + phi)};
  };
  const auto lower = mr(THO - THS);
  const auto upper = mr(THO + THS);
  k.marks = {{"F1", {0, 0}},           {"F2", F2},
             {"paraboloid-vertex", {-F, 0}}, {"mr-lower-edge", lower},
             {"mr-upper-edge", upper}, {"sr-lower-edge", sr(-THE)},
             {"sr-upper-edge", sr(THE)}};
  k.aperture_x = std::max(lower.first, upper.first);
  k.lower_y = lower.second;
  k.upper_y = upper.second;
  return k;
}

// A quarter of a pixel: the coordinates have two decimals, and the scale is read from a bar of a
// few hundred pixels.
constexpr double kPixel = 0.25;

TEST(DesignPicture, TheKeyPointsAreWhereTheGeometryPutsThem) {
  for (const testing::WorkedExample& e : kExamples) {
    SCOPED_TRACE(::testing::PrintToString(testing::arguments(e)));
    ScratchDir dir;
    const Picture p = picture(testing::arguments(e), dir);
    ASSERT_EQ(p.status, 0) << p.err;
    const DesignGeometry g = testing::solve_typed(e).g;
    const Reading at = reading(p.svg);
    ASSERT_GT(at.scale, 0);
    const KeyPoints k = key_points(g);
    for (const auto& [id, model] : k.marks) {
      SCOPED_TRACE(id);
      const auto want = at.px(model.first, model.second);
      EXPECT_NEAR(testing::svg_number(p.svg, id, "cx"), want.first, kPixel);
      EXPECT_NEAR(testing::svg_number(p.svg, id, "cy"), want.second, kPixel);
    }
    // The aperture ends, on the aperture plane through the foremost main reflector edge, DM apart.
    const auto lower = at.px(k.aperture_x, k.lower_y);
    const auto upper = at.px(k.aperture_x, k.upper_y);
    EXPECT_NEAR(testing::svg_number(p.svg, "aperture", "x1"), lower.first, kPixel);
    EXPECT_NEAR(testing::svg_number(p.svg, "aperture", "y1"), lower.second, kPixel);
    EXPECT_NEAR(testing::svg_number(p.svg, "aperture", "x2"), upper.first, kPixel);
    EXPECT_NEAR(testing::svg_number(p.svg, "aperture", "y2"), upper.second, kPixel);
    const double span = (testing::svg_number(p.svg, "aperture", "y1") - testing::svg_number(p.svg, "aperture", "y2")) / at.scale;
    EXPECT_NEAR(span, g.DM, 2 * kPixel / at.scale + 1e-5 * static_cast<double>(g.DM));
  }
}

// The points of the polyline with this id, in pixels.
std::vector<std::pair<double, double>> polyline_points(const std::string& svg, const std::string& id) {
  std::vector<std::pair<double, double>> pts;
  const auto list = testing::svg_attribute(svg, id, "points");
  if (!list) return pts;
  std::istringstream in(*list);
  for (std::string pair; in >> pair;) {
    const std::size_t comma = pair.find(',');
    pts.emplace_back(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1)));
  }
  return pts;
}

// The length of the line with this id, in pixels.
double line_length(const std::string& svg, const std::string& id) {
  return std::hypot(testing::svg_number(svg, id, "x2") - testing::svg_number(svg, id, "x1"),
                    testing::svg_number(svg, id, "y2") - testing::svg_number(svg, id, "y1"));
}

// The angle at which a point of the page is seen from a centre, anticlockwise from the direction
// towards the paraboloid's vertex (−x on the page; y runs down), in degrees.
double seen_at(std::pair<double, double> centre, std::pair<double, double> p) {
  return std::atan2(-(p.second - centre.second), -(p.first - centre.first)) * 180 / std::acos(-1.0);
}

// The angle from direction a to direction b about a centre, in degrees.
double angle_between(std::pair<double, double> centre, std::pair<double, double> a, std::pair<double, double> b) {
  const double ax = a.first - centre.first;
  const double ay = a.second - centre.second;
  const double bx = b.first - centre.first;
  const double by = b.second - centre.second;
  return std::fabs(std::atan2(ax * by - ay * bx, ax * bx + ay * by)) * 180 / std::acos(-1.0);
}

// F from the vertex to F1, DS the subreflector's chord, DISTM from F2 to the main reflector along
// the subreflector axis: each dimension's line is as long, at the picture's scale, as the
// quantity it names; the arc of To turns about F1 between the paraboloid axis and the
// subreflector axis (as the vertical angle, beyond F1), that of THS from the subreflector axis on
// to the upper edge's direction, and that of Te about F2 from the subreflector axis by the feed's
// half angle.
TEST(DesignPicture, DimensionsAndAnglesMeasureTheDesign) {
  for (const testing::WorkedExample& e : kExamples) {
    SCOPED_TRACE(::testing::PrintToString(testing::arguments(e)));
    ScratchDir dir;
    const Picture p = picture(testing::arguments(e), dir);
    ASSERT_EQ(p.status, 0) << p.err;
    const DesignGeometry g = testing::solve_typed(e).g;
    const Reading at = reading(p.svg);
    const double F = g.F;
    const double DS = g.DS;
    const double DISTM = g.DISTM;
    // Two decimals a coordinate: a length within a hundredth of a pixel at each end; the scale
    // read from the bar, to a few parts in a hundred thousand.
    EXPECT_NEAR(line_length(p.svg, "dimension-F"), F * at.scale, 0.02 + 2e-5 * F * at.scale);
    EXPECT_NEAR(line_length(p.svg, "dimension-Ds"), DS * at.scale, 0.02 + 2e-5 * DS * at.scale);
    EXPECT_NEAR(line_length(p.svg, "dimension-Lm"), DISTM * at.scale, 0.02 + 2e-5 * DISTM * at.scale);

    const std::pair f1{at.f1x, at.f1y};
    const std::pair f2{testing::svg_number(p.svg, "F2", "cx"), testing::svg_number(p.svg, "F2", "cy")};
    const double THO = static_cast<double>(g.THO) * 180 / std::acos(-1.0);
    const double THS = static_cast<double>(g.THS) * 180 / std::acos(-1.0);
    const double THE = static_cast<double>(g.THE) * 180 / std::acos(-1.0);
    // A point of an arc some 14 px or more from its centre is placed to a hundredth of a pixel:
    // its direction to within 0.05°.
    // To as its vertical angle, on the far side of F1: from opposite the vertex to opposite F2.
    const std::pair vertex{testing::svg_number(p.svg, "paraboloid-vertex", "cx"),
                           testing::svg_number(p.svg, "paraboloid-vertex", "cy")};
    const auto to = polyline_points(p.svg, "arc-To");
    ASSERT_GE(to.size(), 2u);
    EXPECT_NEAR(angle_between(f1, vertex, to.front()), 180, 0.05);
    EXPECT_NEAR(angle_between(f1, f2, to.back()), 180, 0.05);
    EXPECT_NEAR(angle_between(f1, to.front(), to.back()), THO, 0.05);
    const auto ths = polyline_points(p.svg, "arc-THS");
    ASSERT_GE(ths.size(), 2u);
    EXPECT_NEAR(seen_at(f1, ths.front()), THO, 0.05);
    EXPECT_NEAR(seen_at(f1, ths.back()), THO + THS, 0.05);
    const auto te = polyline_points(p.svg, "arc-Te");
    ASSERT_GE(te.size(), 2u);
    EXPECT_NEAR(angle_between(f2, f1, te.front()), 0, 0.05);
    EXPECT_NEAR(angle_between(f2, te.front(), te.back()), THE, 0.05);
  }
}

// Segments of the page: whether ab and cd cross (touching ends aside).
bool cross(std::pair<double, double> a, std::pair<double, double> b, std::pair<double, double> c,
           std::pair<double, double> d) {
  const auto side = [](std::pair<double, double> p, std::pair<double, double> q, std::pair<double, double> r) {
    return (q.first - p.first) * (r.second - p.second) - (q.second - p.second) * (r.first - p.first);
  };
  return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
}

// The span DM stands beyond every line of the drawing: no ray, reflector or axis crosses it. The
// aperture plane's label stands beside its dotted line, between the edge rays. The dashed
// paraboloid runs on from the lower main reflector edge, the one nearer the axis, to the vertex,
// never up along the reflector.
TEST(DesignPicture, TheSpanDmCrossesNoLineAndTheApertureLabelNamesItsLine) {
  for (const testing::WorkedExample& e : kExamples) {
    SCOPED_TRACE(::testing::PrintToString(testing::arguments(e)));
    ScratchDir dir;
    const Picture p = picture(testing::arguments(e), dir);
    ASSERT_EQ(p.status, 0) << p.err;
    const std::pair dm_a{testing::svg_number(p.svg, "dimension-DM", "x1"), testing::svg_number(p.svg, "dimension-DM", "y1")};
    const std::pair dm_b{testing::svg_number(p.svg, "dimension-DM", "x2"), testing::svg_number(p.svg, "dimension-DM", "y2")};
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = p.svg.find("<polyline points=\"", at)) != std::string::npos; ++at) {
      const std::size_t first = at + 18;
      std::istringstream in(p.svg.substr(first, p.svg.find('"', first) - first));
      std::vector<std::pair<double, double>> pts;
      for (std::string pair; in >> pair;) {
        const std::size_t comma = pair.find(',');
        pts.emplace_back(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1)));
      }
      for (std::size_t i = 0; i + 1 < pts.size(); ++i) EXPECT_FALSE(cross(pts[i], pts[i + 1], dm_a, dm_b)) << i;
      ++lines;
    }
    EXPECT_GE(lines, 6u);  // the axes, the three rays, the reflectors

    // The label: its box a few pixels to the right or the left of the dotted line.
    const double line_x = testing::svg_number(p.svg, "aperture", "x1");
    const double top = std::min(testing::svg_number(p.svg, "aperture", "y1"), testing::svg_number(p.svg, "aperture", "y2"));
    const double bottom = std::max(testing::svg_number(p.svg, "aperture", "y1"), testing::svg_number(p.svg, "aperture", "y2"));
    const std::size_t label = p.svg.find(">aperture plane</text>");
    ASSERT_NE(label, std::string::npos);
    const std::string element = p.svg.substr(p.svg.rfind("<text ", label), label - p.svg.rfind("<text ", label));
    const double x = std::stod(element.substr(element.find(" x=\"") + 4));
    const double y = std::stod(element.substr(element.find(" y=\"") + 4));
    // Right of the line it starts a few pixels from it; left of it, it ends there.
    const bool ends = element.find("text-anchor=\"end\"") != std::string::npos;
    EXPECT_TRUE(ends ? x <= line_x - 4 && x >= line_x - 10 : x >= line_x + 4 && x <= line_x + 10) << x << " " << line_x;
    EXPECT_GT(y, top);
    EXPECT_LT(y, bottom);

    const auto dashed = polyline_points(p.svg, "to-vertex");
    ASSERT_GE(dashed.size(), 2u);
    const double lower_x = testing::svg_number(p.svg, "mr-lower-edge", "cx");
    const double lower_y = testing::svg_number(p.svg, "mr-lower-edge", "cy");
    EXPECT_NEAR(dashed.front().first, lower_x, 0.01);
    EXPECT_NEAR(dashed.front().second, lower_y, 0.01);
    EXPECT_NEAR(dashed.back().first, testing::svg_number(p.svg, "paraboloid-vertex", "cx"), 0.01);
    EXPECT_NEAR(dashed.back().second, testing::svg_number(p.svg, "paraboloid-vertex", "cy"), 0.01);
    for (const auto& [px, py] : dashed) EXPECT_GE(py, lower_y - 0.01);
  }
}

// The antenna is drawn as large as its frame allows and no larger: the frame keeps its width of
// 750 px and its height of at most 660 px (the legend beside it is shorter), and every mark lies
// inside it.
TEST(DesignPicture, TheAntennaFitsItsFrame) {
  for (const testing::WorkedExample& e : kExamples) {
    SCOPED_TRACE(::testing::PrintToString(testing::arguments(e)));
    ScratchDir dir;
    const Picture p = picture(testing::arguments(e), dir);
    ASSERT_EQ(p.status, 0) << p.err;
    const double x = testing::svg_number(p.svg, "frame", "x");
    const double y = testing::svg_number(p.svg, "frame", "y");
    const double width = testing::svg_number(p.svg, "frame", "width");
    const double height = testing::svg_number(p.svg, "frame", "height");
    EXPECT_EQ(width, 750);
    EXPECT_LE(height, 660);
    for (const auto& [id, model] : key_points(testing::solve_typed(e).g).marks) {
      const double cx = testing::svg_number(p.svg, id, "cx");
      const double cy = testing::svg_number(p.svg, id, "cy");
      EXPECT_TRUE(cx > x && cx < x + width && cy > y && cy < y + height) << id << " at " << cx << ", " << cy;
    }
  }
}

TEST(DesignPicture, IsWellFormedXmlForEveryExample) {
  ASSERT_TRUE(testing::have_tool("xmllint")) << testing::missing_tool("xmllint", "libxml2-utils");
  ScratchDir dir;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < kExamples.size(); ++i) {
    std::vector<std::string> args = testing::arguments(kExamples[i]);
    files.push_back(dir.file("example" + std::to_string(i + 1) + ".svg"));
    args.insert(args.end(), {"--svg", files.back(), "--unit", "<m> & \"m\"\xFF"});  // a unit that needs escaping
    ASSERT_EQ(testing::run_design(args).status, 0);
  }
  std::vector<std::string> args = {"--noout"};
  args.insert(args.end(), files.begin(), files.end());
  const testing::Run lint = testing::run_tool("xmllint", args);
  EXPECT_EQ(lint.status, 0) << lint.err;
  EXPECT_EQ(lint.err, "");
  EXPECT_NE(testing::read_file(files[0]).find("1 &lt;m&gt; &amp; &quot;m&quot;\xEF\xBF\xBD"), std::string::npos);
}

TEST(DesignPicture, ARendererDrawsInkAtTheKeyPointsAndNothingOutsideThePage) {
  ASSERT_TRUE(testing::have_tool("rsvg-convert")) << testing::missing_tool("rsvg-convert", "librsvg2-bin");
  for (const testing::WorkedExample& e : kExamples) {
    SCOPED_TRACE(::testing::PrintToString(testing::arguments(e)));
    ScratchDir dir;
    const Picture p = picture(testing::arguments(e), dir);
    ASSERT_EQ(p.status, 0);
    const auto [width, height] = testing::svg_size(p.svg);
    const Image image = testing::render(p.svg, dir, "page");
    ASSERT_EQ(image.width, static_cast<int>(std::lround(width)));
    const Reading at = reading(p.svg);
    const KeyPoints k = key_points(testing::solve_typed(e).g);
    for (const auto& [id, model] : k.marks) {
      const auto [x, y] = at.px(model.first, model.second);
      EXPECT_TRUE(image.ink(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)))) << id;
    }

    // The same document on a canvas three times its size, the page in the middle, drawn at a
    // quarter of the size: nothing is drawn off the page.
    std::string wide = p.svg;
    const std::string size = "width=\"" + drawing::svg::num(width) + "\" height=\"" + drawing::svg::num(height) + "\" viewBox=\"0 0 " +
                             drawing::svg::num(width) + " " + drawing::svg::num(height) + "\"";
    const std::size_t at_size = wide.find(size);
    ASSERT_NE(at_size, std::string::npos);
    wide.replace(at_size, size.size(),
                 "width=\"" + drawing::svg::num(3 * width) + "\" height=\"" + drawing::svg::num(3 * height) + "\" viewBox=\"" +
                     drawing::svg::num(-width) + " " + drawing::svg::num(-height) + " " + drawing::svg::num(3 * width) + " " +
                     drawing::svg::num(3 * height) + "\"");
    constexpr double kZoom = 0.25;
    const Image canvas = testing::render(wide, dir, "canvas", kZoom);
    ASSERT_EQ(canvas.width, static_cast<int>(std::lround(3 * width * kZoom)));
    int outside = 0;
    for (int y = 0; y < canvas.height; ++y) {
      for (int x = 0; x < canvas.width; ++x) {
        const double px = x / kZoom;
        const double py = y / kZoom;
        const bool on_page = px >= width - 4 && px <= 2 * width + 4 && py >= height - 4 && py <= 2 * height + 4;
        if (!on_page && canvas.covered(x, y)) ++outside;
      }
    }
    EXPECT_EQ(outside, 0);
  }
}

TEST(DesignPicture, NoTwoTextsOverlapForTheWorkedExamples) {
  ASSERT_TRUE(testing::have_tool("rsvg-convert")) << testing::missing_tool("rsvg-convert", "librsvg2-bin");
  for (const testing::WorkedExample& e : kExamples) {
    for (const std::string unit : {"", "mm"}) {
      SCOPED_TRACE(::testing::PrintToString(testing::arguments(e)) + " unit " + unit);
      ScratchDir dir;
      std::vector<std::string> args = testing::arguments(e);
      if (!unit.empty()) args.insert(args.end(), {"--unit", unit});
      const Picture p = picture(args, dir);
      ASSERT_EQ(p.status, 0);
      testing::expect_no_text_overlaps(p.svg, dir);
    }
  }
}

// ---- Designs that cannot close, and what the picture says about them ---------------------------

// Designs that are no antenna: Te above THS, no offset angle at all, no hyperboloid, a
// subreflector in the beam. Their labels and notes do not collide either.
TEST(DesignPicture, NoTwoTextsOverlapForDesignsThatFail) {
  ASSERT_TRUE(testing::have_tool("rsvg-convert")) << testing::missing_tool("rsvg-convert", "librsvg2-bin");
  const std::vector<std::vector<std::string>> failing = {
      {"F=800", "To=30", "Ds=150", "Te=17", "--unit", "mm"},
      {"Dm=1", "F=3", "Ds=0.1", "Te=10"},
      {"Dm=1", "To=30", "Ds=0.49", "Lm=0.1"},
      {"F=0.3", "To=15", "Ds=0.12", "Te=20"},
  };
  for (const auto& args : failing) {
    SCOPED_TRACE(::testing::PrintToString(args));
    ScratchDir dir;
    const Picture p = picture(args, dir);
    ASSERT_EQ(p.status, 0);
    EXPECT_NE(p.svg.find("The design fails "), std::string::npos);
    testing::expect_no_text_overlaps(p.svg, dir);
  }
}

TEST(DesignPicture, ADesignThatCannotBeTracedGivesWhatCanBeDrawnAndWhy) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> drawn;    // marks that are there
    std::vector<std::string> missing;  // marks that are not
    std::string why;
  };
  const Case cases[] = {
      // Option 2 with a long focal length: no offset angle, every solved quantity not a number.
      {{"Dm=1", "F=3", "Ds=0.1", "Te=10"},
       {"F1", "paraboloid-vertex"},
       {"F2", "mr-lower-edge", "sr-lower-edge", "aperture"},
       "F, C, A, THO, THS or THE is not a finite number"},
      // Option 4 with the feed 0.1 in front of the main reflector: no hyperboloid.
      {{"Dm=1", "To=30", "Ds=0.49", "Lm=0.1"},
       {"F1", "F2", "paraboloid-vertex", "mr-lower-edge", "mr-upper-edge"},
       {"sr-lower-edge", "aperture"},
       "no hyperbola branch around F1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ScratchDir dir;
    const Picture p = picture(c.args, dir);
    EXPECT_EQ(p.status, 0);  // the picture is no check: without --check the run succeeds
    for (const std::string& id : c.drawn) EXPECT_TRUE(testing::svg_attribute(p.svg, id, "cx") || testing::svg_attribute(p.svg, id, "x1")) << id;
    for (const std::string& id : c.missing) EXPECT_EQ(p.svg.find("id=\"" + id + "\""), std::string::npos) << id;
    EXPECT_NE(p.svg.find("Not drawn: "), std::string::npos);
    EXPECT_NE(p.svg.find(c.why), std::string::npos);
    EXPECT_NE(p.svg.find("The design fails "), std::string::npos);
    EXPECT_EQ(p.svg.find("nan"), std::string::npos);  // no coordinate that is not a number
    EXPECT_EQ(p.svg.find("inf"), std::string::npos);
  }
}

TEST(DesignPicture, TheClearanceIsRedWhenNegative) {
  struct Case {
    std::vector<std::string> args;
    bool negative;
  };
  const Case cases[] = {
      {{"Dm=10", "Ds=2.2228", "Te=10", "Lm=1.1074"}, false},       // CLR 0.0093
      {{"Dm=100", "To=45", "Ds=8.6519", "Lm=48.692"}, true},       // CLR −0.00023, within its search's tolerance
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ScratchDir dir;
    const Picture p = picture(c.args, dir);
    const std::size_t label = p.svg.find(">clearance ");
    ASSERT_NE(label, std::string::npos);
    const std::size_t element = p.svg.rfind("<text ", label);
    EXPECT_EQ(p.svg.substr(element, label - element).find("fill=\"#d11f1f\"") != std::string::npos, c.negative);
    EXPECT_EQ(p.svg.find("The beam clearance is negative") != std::string::npos, c.negative);
  }
}

// --horn D: the horn is the segment of length D centred at F2 across the feed axis (the line F2 →
// F1), drawn to the picture's scale; over it in red the part that stands inside the beam, the
// strip between y = XCEN ± DM/2. Three cases: the worked design's horn of 0.1, wholly in the beam
// (F2 0.1932 inside it, the horn's ends 0.05·cos 45° = 0.035 from F2 in y); a design held 0.2
// clear, whose F2 stands gap = XCEN − DM/2 − 2·C·sin To below the beam: a horn of 0.1 clears it
// (0.05·cos 35° < gap), one of 0.4 reaches D/2 − gap/cos To into it along the segment.
TEST(DesignPicture, TheHornIsDrawnToScaleAtF2RedWhereItBlocks) {
  struct Case {
    std::vector<std::string> args;
    std::string text;  // --horn's value
    double horn;
    int blocks;  // 0: not at all, 1: wholly, 2: partly
  };
  const std::vector<std::string> worked = {"F=1", "To=45", "Ds=0.2", "Te=15"};
  const std::vector<std::string> clear = {"F=1", "To=35", "Te=10", "Ds=0.1", "CLR=0.2"};
  const Case cases[] = {{worked, "0.1", 0.1, 1}, {clear, "0.1", 0.1, 0}, {clear, "0.4", 0.4, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.horn);
    ScratchDir dir;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--json", "--horn", c.text, "--svg", dir.file("h.svg")});
    const testing::Run run = testing::run_design(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json q = testing::json_objects(run.out)[0]["quantities"];
    const std::string svg = testing::read_file(dir.file("h.svg"));
    const Reading at = reading(svg);
    const std::vector<std::pair<double, double>> horn = polyline_points(svg, "horn");
    ASSERT_EQ(horn.size(), 2u);
    const auto length = [](const std::vector<std::pair<double, double>>& pts) {
      return std::hypot(pts[1].first - pts[0].first, pts[1].second - pts[0].second);
    };
    EXPECT_NEAR(length(horn) / at.scale, c.horn, 2 * kPixel / at.scale);
    // Centred at F2, at right angles to the line from F2 to F1.
    const double f2x = testing::svg_number(svg, "F2", "cx");
    const double f2y = testing::svg_number(svg, "F2", "cy");
    EXPECT_NEAR((horn[0].first + horn[1].first) / 2, f2x, kPixel);
    EXPECT_NEAR((horn[0].second + horn[1].second) / 2, f2y, kPixel);
    const double ax = at.f1x - f2x;
    const double ay = at.f1y - f2y;
    const double dx = horn[1].first - horn[0].first;
    const double dy = horn[1].second - horn[0].second;
    EXPECT_NEAR((ax * dx + ay * dy) / (std::hypot(ax, ay) * std::hypot(dx, dy)), 0, 2e-3);
    const std::vector<std::pair<double, double>> red = polyline_points(svg, "horn-blocking");
    if (c.blocks == 0) {
      EXPECT_TRUE(red.empty());
      continue;
    }
    ASSERT_EQ(red.size(), 2u);
    EXPECT_EQ(testing::svg_attribute(svg, "horn-blocking", "stroke"), "#d11f1f");
    const double to = q["THO"].get<double>() * std::acos(-1.0) / 180;
    const double gap = q["XCEN"].get<double>() - q["DM"].get<double>() / 2 - 2 * q["C"].get<double>() * std::sin(to);
    const double want = c.blocks == 1 ? c.horn : c.horn / 2 - gap / std::cos(to);
    EXPECT_NEAR(length(red) / at.scale, want, 2 * kPixel / at.scale);
  }
  // Without --horn, no horn.
  ScratchDir dir;
  const Picture plain = picture(worked, dir);
  EXPECT_EQ(plain.svg.find("id=\"horn"), std::string::npos);
}

TEST(DesignPicture, AFileThatCannotBeWrittenStopsTheRunBeforeAnything) {
  ScratchDir dir;
  const testing::Run run =
      testing::run_design({"F=1", "To=45", "Ds=0.2", "Te=15", "--svg", dir.file("no such folder/a\x1b[2Jb.svg")});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("cannot write \"" + dir.file("no such folder/a\\x1b[2Jb.svg") + "\": No such file or directory"),
            std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace ombrelta
