// The texts of the cross-section stand clear of one another and of every line: over sweeps of every
// set of four values (the complete solver's fourteen and the dialogue's five options), in two units,
// with a horn, for every solution of a point, no text's box overlaps another text's box or is
// crossed by a line, a polyline or a polygon's edge or covered by a dot, and every text lies on the
// page. The boxes are those of a renderer's sans-serif font, bounded from above: the width of a
// character at most 0.64 of the size (the digits of DejaVu Sans and Liberation Sans are 0.636 and
// 0.556 of it, their lowercase letters but m and w no wider), a whole size for m, w, M and W, 0.8
// for the other capitals, a tenth more in bold; the ascent 0.78 and the descent 0.26 of it
// (capitals 0.73, descenders 0.24). The test checks these bounds with the renderer itself, on the
// texts the pictures hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "cli_picture_support.h"
#include "cli_test_support.h"
#include "complete/families.h"
#include "drawing/svg.h"
#include "engine/picture.h"

namespace ombrelta {
namespace {

using testing::ScratchDir;

// ---- What a picture holds, read from its elements --------------------------------------------

struct TextBox {
  std::string content;  // as written, escaped
  double x0, y0, x1, y1;
  double size;
  bool bold;
};

struct Segment {
  double ax, ay, bx, by;
  std::string element;  // for the message
};

struct Dot {
  double cx, cy, r;
};

struct Page {
  double width = 0;
  double height = 0;
  std::vector<TextBox> texts;
  std::vector<Segment> segments;
  std::vector<Dot> dots;
};

std::string attribute(const std::string& element, const std::string& name) {
  const std::string key = " " + name + "=\"";
  const std::size_t at = element.find(key);
  if (at == std::string::npos) return {};
  const std::size_t first = at + key.size();
  return element.substr(first, element.find('"', first) - first);
}

double number(const std::string& element, const std::string& name) { return std::stod(attribute(element, name)); }

constexpr double kAscent = 0.78;
constexpr double kDescent = 0.26;

// The width of escaped text, each character (an entity is one, a UTF-8 sequence is one) as wide
// as the widest of its kind: m, w, M, W a whole size, other capitals 0.8 of it, the rest 0.64;
// bold a tenth wider.
double width_of(const std::string& escaped, double size, bool bold) {
  double ems = 0;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    const char c = escaped[i];
    if (c == '&') i = escaped.find(';', i);
    if ((static_cast<unsigned char>(c) & 0xC0u) == 0x80u) continue;
    ems += c == 'm' || c == 'w' || c == 'M' || c == 'W' ? 1.0 : c >= 'A' && c <= 'Z' ? 0.8 : 0.64;
  }
  return ems * size * (bold ? 1.1 : 1.0);
}

std::vector<std::pair<double, double>> point_list(const std::string& list) {
  std::vector<std::pair<double, double>> pts;
  std::istringstream in(list);
  for (std::string pair; in >> pair;) {
    const std::size_t comma = pair.find(',');
    pts.emplace_back(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1)));
  }
  return pts;
}


Page read_page(const std::string& svg) {
  Page page;
  std::tie(page.width, page.height) = testing::svg_size(svg);
  std::istringstream in(svg);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("<text ")) {
      const std::size_t open = line.find('>');
      const std::string element = line.substr(0, open);
      const std::string content = line.substr(open + 1, line.rfind("</text>") - open - 1);
      const double size = number(element, "font-size");
      const bool bold = attribute(element, "font-weight") == "bold";
      const double width = width_of(content, size, bold);
      const std::string anchor = attribute(element, "text-anchor");
      double x = number(element, "x");
      if (anchor == "middle") x -= width / 2;
      if (anchor == "end") x -= width;
      const double y = number(element, "y");
      page.texts.push_back({content, x, y - kAscent * size, x + width, y + kDescent * size, size, bold});
    } else if (line.starts_with("<line ")) {
      page.segments.push_back({number(line, "x1"), number(line, "y1"), number(line, "x2"), number(line, "y2"), line});
    } else if (line.starts_with("<polyline ") || line.starts_with("<polygon ")) {
      auto pts = point_list(attribute(line, "points"));
      if (line.starts_with("<polygon ") && !pts.empty()) pts.push_back(pts.front());
      for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        page.segments.push_back({pts[i].first, pts[i].second, pts[i + 1].first, pts[i + 1].second, line.substr(0, 60)});
      }
    } else if (line.starts_with("<circle ")) {
      page.dots.push_back({number(line, "cx"), number(line, "cy"), number(line, "r")});
    }
  }
  return page;
}

// Whether the segment passes through the inside of the box (Liang–Barsky: the part of the
// segment within each slab of the box, intersected, is not empty). Touching the edge is not.
bool crosses(const Segment& s, const TextBox& b) {
  double t0 = 0;
  double t1 = 1;
  const double dx = s.bx - s.ax;
  const double dy = s.by - s.ay;
  const auto clip = [&](double p, double q) {  // keep p·t < q
    if (p == 0) return q > 0;
    const double t = q / p;
    if (p < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    return t0 < t1;
  };
  return clip(-dx, s.ax - b.x0) && clip(dx, b.x1 - s.ax) && clip(-dy, s.ay - b.y0) && clip(dy, b.y1 - s.ay) &&
         t1 - t0 > 1e-9;
}

bool overlap(const TextBox& a, const TextBox& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// The faults of a page, in words; none when every text stands clear.
std::vector<std::string> clashes(const Page& page) {
  std::vector<std::string> found;
  for (std::size_t i = 0; i < page.texts.size(); ++i) {
    const TextBox& t = page.texts[i];
    if (t.x0 < 0 || t.y0 < 0 || t.x1 > page.width || t.y1 > page.height) found.push_back("\"" + t.content + "\" leaves the page");
    for (std::size_t j = i + 1; j < page.texts.size(); ++j) {
      if (overlap(t, page.texts[j])) found.push_back("\"" + t.content + "\" overlaps \"" + page.texts[j].content + "\"");
    }
    for (const Segment& s : page.segments) {
      if (crosses(s, t)) found.push_back("\"" + t.content + "\" is crossed by " + s.element);
    }
    for (const Dot& d : page.dots) {
      const TextBox b{{}, d.cx - d.r, d.cy - d.r, d.cx + d.r, d.cy + d.r, 0, false};
      if (overlap(t, b)) found.push_back("\"" + t.content + "\" covers a dot");
    }
  }
  return found;
}

// ---- The designs -----------------------------------------------------------------------------

// The worked design, F 1, To 45°, Ds 0.2, Te 15°, in each of its six primary parameters.
const std::map<std::string, std::string> kWorked = {{"Dm", "1.5144429639360506"}, {"F", "1"},   {"To", "45"},
                                                    {"Ds", "0.2"},                {"Te", "15"}, {"Lm", "0.6568021087539486"}};

// Nine values about the worked one: lengths from 0.6 to 1.4 times it, To from 25° to 65°, Te
// from 7° to 23°.
std::vector<std::string> values_about(const std::string& name) {
  std::vector<std::string> v;
  for (int k = 0; k < 9; ++k) {
    double x = 0;
    if (name == "To") {
      x = 25 + 5 * k;
    } else if (name == "Te") {
      x = 7 + 2 * k;
    } else {
      x = std::stod(kWorked.at(name)) * (0.6 + 0.1 * k);
    }
    std::ostringstream s;
    s.precision(17);
    s << x;
    v.push_back(s.str());
  }
  return v;
}

struct Sweep {
  std::vector<std::string> set;  // the four names
  std::string swept;             // one of them
  std::vector<std::string> extra;
};

// The pictures of every design of a sweep, each solution's; with `first`, of its first design.
std::vector<std::string> pictures(const Sweep& sweep, const ScratchDir& dir, bool first = false) {
  std::vector<std::string> svgs;
  for (const std::string& value : values_about(sweep.swept)) {
    if (first && !svgs.empty()) break;
    std::vector<std::string> args = sweep.extra;
    for (const std::string& name : sweep.set) args.push_back(name + "=" + (name == sweep.swept ? value : kWorked.at(name)));
    const std::string file = dir.file("p.svg");
    args.insert(args.end(), {"--svg", file});
    const testing::Run run = testing::run_design(args);
    if (run.status != 0) continue;  // no design at this point
    for (int k = 1; k <= 8; ++k) {
      const std::string name = k == 1 ? file : dir.file("p-" + std::to_string(k) + ".svg");
      if (!std::filesystem::exists(name)) break;
      svgs.push_back(testing::read_file(name));
      std::filesystem::remove(name);
    }
  }
  return svgs;
}

// Every set of four of the six but Dm F To Ds, each swept in one of its values (in turn), in
// metres or millimetres, half of them with a horn; then the dialogue's five options.
std::vector<Sweep> sweeps() {
  const std::vector<std::string> six = {"Dm", "F", "To", "Ds", "Te", "Lm"};
  std::vector<Sweep> all;
  int n = 0;
  for (std::size_t a = 0; a < 6; ++a) {
    for (std::size_t b = a + 1; b < 6; ++b) {
      // The set without six[a] and six[b].
      std::vector<std::string> set;
      for (std::size_t k = 0; k < 6; ++k) {
        if (k != a && k != b) set.push_back(six[k]);
      }
      if (set == std::vector<std::string>{"Dm", "F", "To", "Ds"}) continue;
      Sweep s{set, set[static_cast<std::size_t>(n) % 4], {"--unit", n % 2 == 0 ? "m" : "mm"}};
      if (n % 3 == 0) s.extra.insert(s.extra.end(), {"--horn", "0.05"});
      all.push_back(s);
      ++n;
    }
  }
  // A margin held: the longest set's title.
  all.push_back({{"Dm", "To", "Te", "Lm"}, "Te", {"--unit", "mm", "CLR=0.01"}});
  const std::vector<std::vector<std::string>> options = {
      {"F", "To", "Ds", "Te"}, {"Dm", "F", "Ds", "Te"}, {"Dm", "F", "To", "Te"}, {"Dm", "To", "Ds", "Lm"}, {"Dm", "Ds", "Te", "Lm"}};
  for (std::size_t k = 0; k < options.size(); ++k) {
    all.push_back({options[k], options[k][k % 4], {"--solver", "dialogue", "--unit", k % 2 == 0 ? "mm" : "m"}});
  }
  return all;
}

void PrintTo(const Sweep& s, std::ostream* out) {
  for (const std::string& name : s.set) *out << name << ' ';
  *out << "swept " << s.swept;
  for (const std::string& e : s.extra) *out << ' ' << e;
}

class PictureLabels : public ::testing::TestWithParam<Sweep> {};

TEST_P(PictureLabels, NoTextOverlapsAnotherOrALine) {
  ScratchDir dir;
  const std::vector<std::string> svgs = pictures(GetParam(), dir);
  EXPECT_GE(svgs.size(), 3u);  // a sweep that draws something
  for (const std::string& svg : svgs) {
    const Page page = read_page(svg);
    ASSERT_GT(page.texts.size(), 20u);
    const std::vector<std::string> found = clashes(page);
    std::string said;
    for (const std::string& f : found) said += "\n  " + f;
    EXPECT_TRUE(found.empty()) << svg.substr(svg.find("<title>"), 120) << said;
  }
}

std::string sweep_name(const ::testing::TestParamInfo<Sweep>& info) {
  std::string name;
  for (const std::string& s : info.param.set) name += s;
  name += "_" + info.param.swept;
  for (const std::string& e : info.param.extra) {
    if (e == "dialogue" || e.starts_with("CLR")) {
      name += '_';
      name.append(e, 0, 3);
    }
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(EverySet, PictureLabels, ::testing::ValuesIn(sweeps()), sweep_name);

// The designs of every family (complete/families.h), drawn in-process (engine/picture.h's entry
// point for a family design): To from 35° to 55°, Te from 8° to 16°, THS 15° below To, every
// other one with a margin (the compensated Gregorian's always beyond its lower edge's height),
// four prescribed sets in turn, in metres or millimetres, every third with a horn.
TEST(PictureLabels, FamilyDesignsTextsStandClear) {
  const double deg = std::numbers::pi / 180;
  const std::vector<std::array<Param, 4>> sets = {{Param::kF, Param::kTHO, Param::kDS, Param::kTHE},
                                                  {Param::kDM, Param::kF, Param::kTHE, Param::kDISTM},
                                                  {Param::kDM, Param::kTHO, Param::kDS, Param::kDISTM},
                                                  {Param::kF, Param::kTHO, Param::kTHE, Param::kDISTM}};
  int drawn = 0;
  int n = 0;
  for (const Family family : kFamilies) {
    for (const double to : {35.0, 45.0, 55.0}) {
      for (const double te : {8.0, 12.0, 16.0}) {
        ++n;
        const double low = 2 * std::tan(7.5 * deg);  // the lower edge's height at F 1
        const double h = family == Family::kCompensatedGregorian ? low + 0.04 * (1 + n % 2) : (n % 2) * 0.02;
        const FamilyDesign f = family_design(family, 1, to * deg, (to - 15) * deg, te * deg, h);
        if (!family_failures(f).empty()) continue;
        cli::Request r;
        r.unit = n % 2 == 0 ? "m" : "mm";
        r.params = sets[static_cast<std::size_t>(n) % sets.size()];
        if (n % 3 == 0) r.performance.horn_diameter = 0.05;
        const std::string svg = engine::design_picture(r, engine::Design{}, f);
        ASSERT_FALSE(svg.empty());
        ++drawn;
        const Page page = read_page(svg);
        EXPECT_GT(page.texts.size(), 20u);
        const std::vector<std::string> found = clashes(page);
        std::string said;
        for (const std::string& c : found) said += "\n  " + c;
        EXPECT_TRUE(found.empty()) << family_name(family) << " To " << to << " Te " << te << said;
      }
    }
  }
  EXPECT_GE(drawn, 24);
}

// The bounds of the boxes hold for the renderer's own font: every distinct text of the first
// picture of each sweep, set alone on a row of a page with its size and weight, draws no ink
// right of its box's width from its start, nor above its ascent or below its descent (a pixel
// of anti-aliasing aside).
TEST(PictureLabels, TheBoxesBoundWhatARendererDraws) {
  ASSERT_TRUE(testing::have_tool("rsvg-convert")) << testing::missing_tool("rsvg-convert", "librsvg2-bin");
  ScratchDir dir;
  std::vector<TextBox> texts;
  for (const Sweep& sweep : sweeps()) {
    const std::vector<std::string> svgs = pictures(sweep, dir, true);
    if (svgs.empty()) continue;
    for (const TextBox& t : read_page(svgs.front()).texts) {
      const bool seen = std::any_of(texts.begin(), texts.end(), [&](const TextBox& o) {
        return o.content == t.content && o.size == t.size && o.bold == t.bold;
      });
      if (!seen) texts.push_back(t);
    }
  }
  ASSERT_GT(texts.size(), 100u);
  constexpr double kLeft = 10;
  constexpr double kRow = 30;
  std::string body;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const TextBox& t = texts[i];
    body += "<text x=\"" + drawing::svg::num(kLeft) + "\" y=\"" + drawing::svg::num(kRow * static_cast<double>(i + 1)) +
            "\" font-family=\"sans-serif\" font-size=\"" + drawing::svg::num(t.size) + "\" fill=\"#000000\"" +
            (t.bold ? " font-weight=\"bold\"" : "") + ">" + t.content + "</text>\n";
  }
  const double height = kRow * static_cast<double>(texts.size() + 1);
  const std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                          "version=\"1.1\" width=\"1150\" height=\"" + drawing::svg::num(height) + "\" viewBox=\"0 0 1150 " +
                          drawing::svg::num(height) + "\">\n<title>texts</title>\n" + body + "</svg>\n";
  const testing::Image image = testing::render(svg, dir, "texts");
  ASSERT_EQ(image.width, 1150);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const TextBox& t = texts[i];
    const double baseline = kRow * static_cast<double>(i + 1);
    const double right = kLeft + (t.x1 - t.x0) + 1;
    const double top = baseline - kAscent * t.size - 1;
    const double bottom = baseline + kDescent * t.size + 1;
    int outside = 0;
    for (int y = static_cast<int>(baseline - kRow / 2 - 4); y < static_cast<int>(baseline + kRow / 2 - 4); ++y) {
      for (int x = 0; x < image.width; ++x) {
        if (!image.covered(x, y)) continue;
        if (x + 1 > right || y < top || y + 1 > bottom) ++outside;
      }
    }
    EXPECT_EQ(outside, 0) << "\"" << t.content << "\" at " << t.size << (t.bold ? " bold" : "");
  }
}

// The picture of one design by the complete solver.
std::string picture(std::vector<std::string> args, const ScratchDir& dir) {
  args.insert(args.end(), {"--svg", dir.file("one.svg")});
  const testing::Run run = testing::run_design(args);
  EXPECT_EQ(run.status, 0) << run.err;
  return testing::read_file(dir.file("one.svg"));
}

// The distance from a point to a segment of the page.
double distance_to(double x, double y, const Segment& s) {
  const double dx = s.bx - s.ax;
  const double dy = s.by - s.ay;
  const double n = dx * dx + dy * dy;
  const double t = n > 0 ? std::clamp(((x - s.ax) * dx + (y - s.ay) * dy) / n, 0.0, 1.0) : 0.0;
  return std::hypot(x - (s.ax + t * dx), y - (s.ay + t * dy));
}

// A subreflector close to F1 (Dm 3, F 1.8, Te 10°, Lm 1.2): F1, the chord Ds, the angles and the
// axis crowd one corner. The texts stand clear there too, and the arc of THS shows: of points
// along it every 2 px, at least three fifths lie more than 3 px from every other line drawn (its
// ends meet its legs; a ray and leader lines cross it). In the bowl, 12 px from F1, the chord's dimension and the extension
// lines ran over it, and barely a point of it showed.
TEST(PictureLabels, AroundASubreflectorCloseToF1TheTextsStandClearAndTheArcOfThsShows) {
  ScratchDir dir;
  const std::string svg = picture({"Dm=3", "F=1.8", "Te=10", "Lm=1.2", "--unit", "m"}, dir);
  const Page page = read_page(svg);
  const std::vector<std::string> found = clashes(page);
  EXPECT_TRUE(found.empty()) << found.size() << (found.empty() ? "" : ": " + found.front());

  const std::size_t at = svg.find("<polyline id=\"arc-THS\"");
  ASSERT_NE(at, std::string::npos);
  const std::string element = svg.substr(at, svg.find('>', at) - at);
  const auto arc = point_list(attribute(element, "points"));
  ASSERT_GE(arc.size(), 2u);
  std::size_t shown = 0;
  std::size_t all = 0;
  for (std::size_t i = 0; i + 1 < arc.size(); ++i) {
    const double length = std::hypot(arc[i + 1].first - arc[i].first, arc[i + 1].second - arc[i].second);
    for (double f = 0; f < 1; f += 2 / std::max(length, 2.0)) {
      const double x = arc[i].first + f * (arc[i + 1].first - arc[i].first);
      const double y = arc[i].second + f * (arc[i + 1].second - arc[i].second);
      ++all;
      const bool clear = std::none_of(page.segments.begin(), page.segments.end(), [&](const Segment& s) {
        return !s.element.starts_with("<polyline id=\"arc-THS\"") && distance_to(x, y, s) <= 3;
      });
      if (clear) ++shown;
    }
  }
  EXPECT_GE(static_cast<double>(shown), 0.6 * static_cast<double>(all)) << shown << " of " << all;
}

// The complete solver's clearance of option 1's set is zero but for double rounding (−2.84e-14 mm
// at F 1000 mm, To 45°, Ds 200 mm, Te 15°): drawn and tabled as 0, in green, without a note of a
// negative clearance.
TEST(PictureLabels, AClearanceThatIsRoundingIsZero) {
  ScratchDir dir;
  const std::string svg = picture({"F=1000", "To=45", "Ds=200", "Te=15", "--unit", "mm"}, dir);
  const std::size_t label = svg.find(">clearance ");
  ASSERT_NE(label, std::string::npos);
  EXPECT_EQ(svg.substr(label, 20), ">clearance 0 mm</tex");
  EXPECT_NE(svg.substr(svg.rfind("<text ", label), label - svg.rfind("<text ", label)).find("fill=\"#2a7d3a\""),
            std::string::npos);
  // The legend's row: "CLR", its name, "0 mm".
  const std::size_t row = svg.find(">beam clearance</text>");
  ASSERT_NE(row, std::string::npos);
  const std::size_t value = svg.find("</text>", row + 22);
  EXPECT_EQ(svg.substr(svg.rfind('>', value) + 1, value - svg.rfind('>', value) - 1), "0 mm");
  EXPECT_EQ(svg.find("The beam clearance is negative"), std::string::npos);
}

}  // namespace
}  // namespace ombrelta
