#include "engine/view3d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>
#include <vector>

#include <type_traits>

#include "antenna/conic_trace.h"
#include "complete/families.h"
#include "drawing/svg.h"
#include "engine/shared_numbers.h"
#include "lexical/number_text.h"
#include "mesh/mesh.h"

namespace ombrelta::engine {

namespace {

// The page: the title, the drawing on the left, the legend on the right, the scale bar and the
// axes under the drawing.
constexpr double kWidth = 900;
constexpr double kMargin = 20;
constexpr double kDrawLeft = kMargin;
constexpr double kDrawTop = 52;
constexpr double kDrawWidth = 620;
constexpr double kDrawMaxHeight = 520;
constexpr double kDrawInset = 24;
constexpr double kLegendLeft = kDrawLeft + kDrawWidth + 22;
constexpr double kBelowRoom = 96;  // under the drawing: the scale bar and the axes

constexpr std::string_view kMainFront = "#4f7fc4";  // the main reflector's concave face, lit fully
constexpr std::string_view kMainBack = "#2b3f63";
constexpr std::string_view kSubFront = "#d9843a";   // the subreflector's convex face, lit fully
constexpr std::string_view kSubBack = "#7a4a22";
constexpr std::string_view kMainRim = "#13325f";
constexpr std::string_view kSubRim = "#6b3410";
constexpr std::string_view kRayColour = "#c4161c";
constexpr std::string_view kBeamColour = "#7a7a7a";
constexpr std::string_view kHornColour = "#3a3a3a";
constexpr std::string_view kHornBlocking = "#d11f1f";


double rad(double degrees) { return degrees * std::numbers::pi / 180; }

// "#rrggbb" of a colour scaled by `shade` (0 to 1) towards black.
std::string shaded(std::string_view hex, double shade) {
  std::string out = "#";
  const char* digits = "0123456789abcdef";
  for (int c = 0; c < 3; ++c) {
    const int v = std::stoi(std::string(hex.substr(1 + 2 * static_cast<std::size_t>(c), 2)), nullptr, 16);
    const int s = std::clamp(static_cast<int>(std::lround(v * shade)), 0, 255);
    out += digits[s / 16];
    out += digits[s % 16];
  }
  return out;
}

// The axes of the picture, from the documented angles.
View3d axes() {
  const double a = rad(kViewAzimuthDegrees);
  const double e = rad(kViewElevationDegrees);
  View3d v;
  v.eye = {-std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a)};
  v.right = unit(cross({0, 1, 0}, v.eye));
  v.up = cross(v.eye, v.right);
  return v;
}

// The points the drawing holds besides the meshes: the beam's end, past the aperture plane, and
// the horn.
struct Scene {
  Frame3d frame;
  Mesh main;
  Mesh sub;
  double beam_end = 0;             // z of the outgoing beam's end
  std::vector<Vec3> horn;          // the horn's rim, closed; empty without one
  std::vector<Vec3> horn_blocking; // the points that bound the part of its disc inside the beam
};

constexpr int kHornPoints = 96;

// The horn: the disc of `diameter` centred at F2 across the feed axis, its rim at the angle t
//   F2 + (D/2)·(cos t·u + sin t·w),  u = (1, 0, 0),  w = feed_axis × u,
// u and w being unit vectors at right angles to the feed axis, which lies in the plane x = 0. The
// beam is the cylinder x² + y² ≤ (DM/2)² along z, so the part of the disc inside it is the
// intersection of two convex sets, bounded by the rim's points inside the cylinder and by the
// cylinder's points on the disc's plane inside the rim: for the cylinder's point at the angle φ,
// (x, y) = (DM/2)·(cos φ, sin φ), and z from the plane's equation (p − F2)·n = 0, n the feed axis:
//   z = F2.z − ((x − F2.x)·n.x + (y − F2.y)·n.y) / n.z   (n.z = cos THO, cos(ALPHA + BETA) for a
// family design; none when the feed axis stands across the beam).
template <class D>
void horn(Scene& s, const D& d, double diameter) {
  const Vec3 c = s.frame.F2;
  const Vec3 n = s.frame.feed_axis;
  const Vec3 u{1, 0, 0};
  const Vec3 w = cross(n, u);
  const double radius = diameter / 2;
  const double beam = d.DM / 2;
  const auto in_beam = [&](const Vec3& p) { return p.x * p.x + p.y * p.y < beam * beam; };
  for (int k = 0; k <= kHornPoints; ++k) {
    const double t = 2 * std::numbers::pi * k / kHornPoints;
    const Vec3 p = c + radius * (std::cos(t) * u + std::sin(t) * w);
    s.horn.push_back(p);
    if (k < kHornPoints && in_beam(p)) s.horn_blocking.push_back(p);
  }
  if (!(std::fabs(n.z) > 0)) return;
  for (int k = 0; k < 4 * kHornPoints; ++k) {
    const double phi = 2 * std::numbers::pi * k / (4 * kHornPoints);
    const double x = beam * std::cos(phi);
    const double y = beam * std::sin(phi);
    const Vec3 p{x, y, c.z - ((x - c.x) * n.x + (y - c.y) * n.y) / n.z};
    if (norm(p - c) < radius) s.horn_blocking.push_back(p);
  }
}

template <class D>
Scene scene(const D& d, std::optional<double> horn_diameter) {
  Scene s;
  s.frame = frame_3d(d);
  s.main = mesh_reflector(d, Reflector::kMain, kViewRings);
  s.sub = mesh_reflector(d, Reflector::kSub, kViewRings);
  s.beam_end = s.frame.aperture_centre.z + 0.3 * d.DM;
  if (horn_diameter) horn(s, d, *horn_diameter);
  return s;
}

// A family design's feed axis, drawn from F2 through the subreflector's point on it (its mesh's
// vertex 0) and a fifth of that on.
Vec3 feed_axis_end(const Scene& s) { return s.frame.F2 + 1.2 * (s.sub.vertices[0] - s.frame.F2); }

// Where the central ray meets the main reflector: in a classical Cassegrain on the main
// reflector's cone axis (its mesh's vertex 0: the axis ray runs along the subreflector axis, back
// through F2); in a family design where the tracer takes the ray along the feed axis, which in a
// compensated one lands off the cone's axis.
Vec3 central_on_main(const Scene& s, const DoubleDesign& /*d*/) { return s.main.vertices[0]; }
Vec3 central_on_main(const Scene& s, const FamilyDesign& d) {
  const antenna::TracedRay3 t = antenna::trace_conic_ray(antenna::conic_reflectors(d), feed_axis(d), Vec3{0, 0, 1});
  return t.complete ? plane_to_frame(d, Vec2{t.mr_point.x, t.mr_point.y}) : s.main.vertices[0];
}

// Every point the drawing must hold: both meshes, the foci, and the beam's section at its end.
template <class D>
std::vector<Vec3> extent(const Scene& s, const D& d) {
  std::vector<Vec3> pts = s.main.vertices;
  pts.insert(pts.end(), s.sub.vertices.begin(), s.sub.vertices.end());
  pts.push_back(s.frame.F1);
  pts.push_back(s.frame.F2);
  pts.insert(pts.end(), s.horn.begin(), s.horn.end());
  for (int k = 0; k < 72; ++k) {
    const double t = 2 * std::numbers::pi * k / 72;
    pts.push_back({0.5 * d.DM * std::cos(t), 0.5 * d.DM * std::sin(t), s.beam_end});
  }
  if constexpr (std::is_same_v<D, FamilyDesign>) pts.push_back(feed_axis_end(s));
  return pts;
}

template <class D>
View3d layout(const Scene& s, const D& d, double* drawn_height) {
  View3d v = axes();
  double xmin = std::numeric_limits<double>::infinity();
  double xmax = -xmin;
  double ymin = xmin;
  double ymax = -xmin;
  for (const Vec3& p : extent(s, d)) {
    xmin = std::min(xmin, dot(p, v.right));
    xmax = std::max(xmax, dot(p, v.right));
    ymin = std::min(ymin, dot(p, v.up));
    ymax = std::max(ymax, dot(p, v.up));
  }
  const double room = kDrawWidth - 2 * kDrawInset;
  v.scale = std::min(room / (xmax - xmin), (kDrawMaxHeight - 2 * kDrawInset) / (ymax - ymin));
  const double height = v.scale * (ymax - ymin) + 2 * kDrawInset;
  v.x0 = kDrawLeft + kDrawWidth / 2 - v.scale * (xmin + xmax) / 2;
  v.y0 = kDrawTop + height / 2 + v.scale * (ymin + ymax) / 2;
  *drawn_height = height;
  return v;
}

// Index of ring i's vertex k (mesh/mesh.h).
std::uint32_t ring_vertex(int i, int k) { return static_cast<std::uint32_t>(i == 0 ? 0 : 1 + 3 * i * (i - 1) + k); }

void draw_reflector(svg::Document& doc, const View3d& v, const Mesh& m, bool main) {
  // The light over the eye's shoulder: up and to the left of it.
  const Vec3 light = unit(v.eye + 0.6 * v.up + -0.4 * v.right);
  struct Facet {
    double depth;
    std::vector<Px> pts;
    std::string fill;
  };
  std::vector<Facet> facets;
  facets.reserve(m.triangles.size());
  for (const auto& t : m.triangles) {
    const Vec3 a = m.vertices[t[0]];
    const Vec3 b = m.vertices[t[1]];
    const Vec3 c = m.vertices[t[2]];
    const Vec3 n = unit(cross(b - a, c - a));  // towards the feed side
    const bool front = dot(n, v.eye) > 0;
    const double lit = std::abs(dot(n, light));
    const std::string_view base = main ? (front ? kMainFront : kMainBack) : (front ? kSubFront : kSubBack);
    const Vec3 centre = (1.0 / 3) * (a + b + c);
    facets.push_back({v.depth(centre), {v.at(a), v.at(b), v.at(c)}, shaded(base, 0.62 + 0.38 * lit)});
  }
  std::sort(facets.begin(), facets.end(), [](const Facet& x, const Facet& y) { return x.depth < y.depth; });
  doc.open("g", {{"id", main ? "main-reflector" : "subreflector"}, {"stroke-width", "0.7"}, {"stroke-linejoin", "round"}});
  for (const Facet& f : facets) {
    // Each facet stroked in its own colour, so that no seam of the page shows between facets.
    doc.element("polygon", {{"points", doc.points(f.pts)}, {"fill", f.fill}, {"stroke", f.fill}});
  }
  // The iso-lines: every second ring inside the rim, and six radial lines.
  const svg::Stroke iso{"#ffffff", 0.7, {}, 0.45};
  for (int i = 2; i < m.rings; i += 2) {
    std::vector<Px> ring;
    for (int k = 0; k <= 6 * i; ++k) ring.push_back(v.at(m.vertices[ring_vertex(i, k % (6 * i))]));
    svg::polyline(doc, ring, iso);
  }
  for (int j = 0; j < 6; ++j) {
    std::vector<Px> radial;
    for (int i = 0; i <= m.rings; ++i) radial.push_back(v.at(m.vertices[ring_vertex(i, j * i)]));
    svg::polyline(doc, radial, iso);
  }
  std::vector<Px> rim;
  std::ranges::transform(m.rim, std::back_inserter(rim), [&](std::uint32_t k) { return v.at(m.vertices[k]); });
  rim.push_back(rim.front());
  svg::polyline(doc, rim, {main ? kMainRim : kSubRim, 1.8}, main ? "main-rim" : "sub-rim");
  doc.close();
}

// The direction on the page from a to b.
Px along(Px a, Px b) { return {b.first - a.first, b.second - a.second}; }

// The convex hull of points on the page, counter-clockwise on the page (Andrew's monotone chain).
std::vector<Px> convex_hull(std::vector<Px> p) {
  std::sort(p.begin(), p.end());
  if (p.size() < 3) return p;
  const auto turn = [](Px o, Px a, Px b) {
    return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
  };
  std::vector<Px> h(2 * p.size());
  std::size_t k = 0;
  for (const Px& q : p) {
    while (k >= 2 && turn(h[k - 2], h[k - 1], q) <= 0) --k;
    h[k++] = q;
  }
  for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && turn(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  h.resize(k - 1);
  return h;
}

}  // namespace

Px View3d::at(const Vec3& p) const { return {x0 + scale * dot(p, right), y0 - scale * dot(p, up)}; }

double View3d::depth(const Vec3& p) const { return dot(p, eye); }

namespace {

template <class D>
std::optional<View3d> layout_of(const D& d, std::optional<double> horn_diameter) {
  if (mesh_design_fault(d) != MeshFault::kNone) return std::nullopt;
  double height = 0;
  return layout(scene(d, horn_diameter), d, &height);
}

template <class D>
std::string view_svg(const D& d, std::string_view unit, std::string_view title, std::optional<double> horn_diameter) {
  constexpr bool kFamily = std::is_same_v<D, FamilyDesign>;
  if (mesh_design_fault(d) != MeshFault::kNone) return {};
  const Scene s = scene(d, horn_diameter);
  double drawn_height = 0;
  const View3d v = layout(s, d, &drawn_height);
  const double draw_bottom = kDrawTop + drawn_height;
  const double legend_bottom = kDrawTop + 330 + (s.horn.empty() ? 0 : 20);
  const double height = std::max(draw_bottom + kBelowRoom, legend_bottom) + kMargin;
  const Frame3d& f = s.frame;

  svg::Document doc(title);
  svg::rect(doc, 0, 0, kWidth, height, "#ffffff");
  doc.comment("Orthographic view of the frame: z along the outgoing beam, y towards the offset, x = y cross z, "
              "origin on the main reflector's rim axis in the paraboloid's vertex plane. Eye direction (" +
              shortest(v.eye.x) + ", " + shortest(v.eye.y) + ", " + shortest(v.eye.z) + "), page x along (" +
              shortest(v.right.x) + ", " + shortest(v.right.y) + ", " + shortest(v.right.z) + "), page up along (" +
              shortest(v.up.x) + ", " + shortest(v.up.y) + ", " + shortest(v.up.z) + "); " + doc.number(v.scale) +
              " px per length unit.");
  svg::text(doc, {kMargin, 30}, title, {svg::fitted_size(title, 17, kWidth - 2 * kMargin, true), svg::kInk, "start", true});
  svg::rect(doc, kDrawLeft, kDrawTop, kDrawWidth, drawn_height, "#fbfbfd", "#d5d8de", 1, "frame");

  // The beam: the aperture disc's rim and the beam's section at its end, and the rays of the main
  // reflector's upper and lower edges out along z, behind the reflectors.
  const double r = 0.5 * d.DM;
  const auto circle_at = [&](double z) {
    std::vector<Px> c;
    for (int k = 0; k <= 96; ++k) {
      const double t = 2 * std::numbers::pi * k / 96;
      c.push_back(v.at({r * std::cos(t), r * std::sin(t), z}));
    }
    return c;
  };
  const svg::Stroke beam{kBeamColour, 1, "5,4"};
  const Vec3 upper = s.main.vertices[s.main.rim.front()];
  const Vec3 lower = s.main.vertices[s.main.rim[s.main.rim.size() / 2]];
  const auto draw_reflectors = [&] {
    // The farther reflector first.
    const bool main_farther = v.depth(s.main.vertices[0]) < v.depth(s.sub.vertices[0]);
    draw_reflector(doc, v, main_farther ? s.main : s.sub, main_farther);
    draw_reflector(doc, v, main_farther ? s.sub : s.main, !main_farther);
  };
  // The tube the beam fills, seen from the eye: the outline of the rim and of the beam's section
  // at its end together, lightly filled behind the reflectors.
  std::vector<Px> tube = circle_at(s.beam_end);
  std::ranges::transform(s.main.rim, std::back_inserter(tube),
                         [&](std::uint32_t k) { return v.at(s.main.vertices[k]); });
  doc.element("polygon", {{"points", doc.points(convex_hull(tube))}, {"fill", "#8c8c8c"}, {"fill-opacity", "0.12"},
                          {"id", "beam"}});
  draw_reflectors();
  svg::polyline(doc, circle_at(s.beam_end), beam, "beam-section");
  for (const Vec3& edge : {upper, lower}) {
    svg::line(doc, v.at(edge), v.at({edge.x, edge.y, s.beam_end}), beam);
  }

  // The horn at F2 across the feed axis, over it in red the part inside the beam.
  if (!s.horn.empty()) {
    std::vector<Px> rim;
    std::ranges::transform(s.horn, std::back_inserter(rim), [&](const Vec3& p) { return v.at(p); });
    doc.element("polygon", {{"id", "horn"}, {"points", doc.points(rim)}, {"fill", std::string(kHornColour)},
                            {"stroke", std::string(svg::kInk)}, {"stroke-width", "1"}});
    if (s.horn_blocking.size() >= 3) {
      std::vector<Px> blocked;
      std::ranges::transform(s.horn_blocking, std::back_inserter(blocked), [&](const Vec3& p) { return v.at(p); });
      doc.element("polygon", {{"id", "horn-blocking"}, {"points", doc.points(convex_hull(blocked))},
                              {"fill", std::string(kHornBlocking)}});
    }
  }

  // A family design's feed axis, dashed, from F2 through the subreflector and on, and its cone's
  // edges in the plane of symmetry (the subreflector's rim points at azimuths 0 and π).
  if constexpr (kFamily) {
    svg::polyline(doc, {v.at(f.F2), v.at(feed_axis_end(s))}, {svg::kInk, 1, "8,3,2,3"}, "feed-axis");
    const Vec3 cone_upper = s.sub.vertices[s.sub.rim.front()];
    const Vec3 cone_lower = s.sub.vertices[s.sub.rim[s.sub.rim.size() / 2]];
    svg::polyline(doc, {v.at(cone_upper), v.at(f.F2), v.at(cone_lower)}, {kRayColour, 0.9, "3,2"}, "feed-cone");
  }

  // The central ray: along the feed axis from F2 to the subreflector, back along it past F2 to
  // the main reflector, and out along the beam.
  const Vec3 s0 = s.sub.vertices[0];
  const Vec3 m0 = central_on_main(s, d);
  const Vec3 out{m0.x, m0.y, s.beam_end};
  svg::polyline(doc, {v.at(f.F2), v.at(s0), v.at(m0), v.at(out)}, {kRayColour, 1.5}, "central-ray");
  svg::arrowhead(doc, v.at(out), along(v.at(m0), v.at(out)), kRayColour, 9);
  const Px feed_arrow = v.at(f.F2 + 0.55 * (s0 - f.F2));
  svg::arrowhead(doc, feed_arrow, along(v.at(f.F2), feed_arrow), kRayColour, 7);

  // The foci.
  const Px p1 = v.at(f.F1);
  const Px p2 = v.at(f.F2);
  svg::circle(doc, p1, 3.2, "#ffffff", svg::kInk, 1.3, "F1");
  svg::circle(doc, p2, 4.2, kRayColour, svg::kInk, 1.2, "F2");
  // The labels on a pale plate, legible over a reflector.
  const auto plate = [&](double left, double baseline, std::string_view content) {
    doc.element("rect", {{"x", doc.number(left - 2)},
                         {"y", doc.number(baseline - 12)},
                         {"width", doc.number(svg::text_width(content, 13) + 4)},
                         {"height", "16"},
                         {"rx", "3"},
                         {"fill", "#ffffff"},
                         {"fill-opacity", "0.8"}});
  };
  plate(p1.first + 8, p1.second + 4, "F1");
  svg::text(doc, {p1.first + 8, p1.second + 4}, "F1", {13, svg::kInk});
  const std::string_view f2_label = "F2 (feed)";
  plate(p2.first - 8 - svg::text_width(f2_label, 13), p2.second + 17, f2_label);
  svg::text(doc, {p2.first - 8, p2.second + 17}, f2_label, {13, svg::kInk, "end"});

  // The reflectors' names, beside their rims' outermost points on the page.
  const auto extreme = [&](const Mesh& m, bool top) {
    Px best = v.at(m.vertices[m.rim.front()]);
    for (const std::uint32_t k : m.rim) {
      const Px p = v.at(m.vertices[k]);
      if (top ? p.second < best.second : p.second > best.second) best = p;
    }
    return best;
  };
  const Px main_label = extreme(s.main, true);
  svg::text(doc, {main_label.first, main_label.second - 9}, "main reflector", {13, kMainRim, "middle"});
  const Px sub_label = extreme(s.sub, false);
  svg::text(doc, {sub_label.first - 12, sub_label.second + 12}, "subreflector", {13, kSubRim, "end"});
  const Px beam_label = v.at(out);
  svg::text(doc, {beam_label.first + 10, beam_label.second + 4}, "beam", {13, svg::kMuted});

  // The scale bar, for lengths parallel to the page.
  const double bar = svg::round_length(0.25 * d.DM);
  const double bar_y = draw_bottom + 22;
  const Px bar_a{kDrawLeft + 6, bar_y};
  const Px bar_b{kDrawLeft + 6 + bar * v.scale, bar_y};
  svg::line(doc, bar_a, bar_b, {svg::kInk, 2.2}, "scale-bar");
  for (const Px& end : {bar_a, bar_b}) svg::line(doc, {end.first, bar_y - 5}, {end.first, bar_y + 5}, {svg::kInk, 1.4});
  const std::string bar_text = significant(bar, 6);
  svg::text(doc, {(bar_a.first + bar_b.first) / 2, bar_y + 19}, unit.empty() ? bar_text : bar_text + " " + std::string(unit),
            {12, svg::kInk, "middle"}, "scale-label");
  svg::text(doc, {kDrawLeft + 6, bar_y + 40}, "to scale in the plane of the page; lengths across it drawn shorter",
            {11.5, svg::kMuted});

  // The frame's axes, each drawn as long as its projection.
  const Px origin{kDrawLeft + kDrawWidth - 110, bar_y + 30};
  const std::array<std::pair<Vec3, std::string_view>, 3> frame_axes = {
      {{{1, 0, 0}, "x"}, {{0, 1, 0}, "y (offset)"}, {{0, 0, 1}, "z (beam)"}}};
  for (const auto& [axis, name] : frame_axes) {
    const Px tip{origin.first + 44 * dot(axis, v.right), origin.second - 44 * dot(axis, v.up)};
    svg::line(doc, origin, tip, {svg::kMuted, 1.2});
    svg::arrowhead(doc, tip, along(origin, tip), svg::kMuted, 6);
    const double along = std::hypot(tip.first - origin.first, tip.second - origin.second);
    const double lx = tip.first + 6 * (tip.first - origin.first) / along;
    const double ly = tip.second + 6 * (tip.second - origin.second) / along + 4;
    svg::text(doc, {lx, ly}, name, {11, svg::kMuted, tip.first < origin.first ? "end" : "start"});
  }

  // The legend.
  double y = kDrawTop + 14;
  const auto swatch = [&](const std::string& colour, std::string_view label) {
    svg::rect(doc, kLegendLeft, y - 10, 16, 12, colour);
    svg::text(doc, {kLegendLeft + 24, y}, label, {12.5, svg::kInk});
    y += 20;
  };
  const auto stroke_row = [&](const svg::Stroke& st, std::string_view label) {
    svg::line(doc, {kLegendLeft, y - 4}, {kLegendLeft + 16, y - 4}, st);
    svg::text(doc, {kLegendLeft + 24, y}, label, {12.5, svg::kInk});
    y += 20;
  };
  swatch(shaded(kMainFront, 0.8), "main reflector, face to the feed");
  swatch(shaded(kMainBack, 0.8), "main reflector, back");
  swatch(shaded(kSubFront, 0.8), "subreflector, face to the feed");
  swatch(shaded(kSubBack, 0.8), "subreflector, back");
  stroke_row({kRayColour, 1.5}, "central ray");
  swatch("#e8e8e9", "the tube the beam fills");
  stroke_row(beam, "beam: edge rays, section");
  if constexpr (kFamily) stroke_row({svg::kInk, 1, "8,3,2,3"}, "feed axis; its cone, dotted");
  svg::circle(doc, {kLegendLeft + 8, y - 4}, 4.2, kRayColour, svg::kInk, 1.2);
  svg::text(doc, {kLegendLeft + 24, y}, "F2, the feed point", {12.5, svg::kInk});
  y += 20;
  svg::circle(doc, {kLegendLeft + 8, y - 4}, 3.2, "#ffffff", svg::kInk, 1.3);
  svg::text(doc, {kLegendLeft + 24, y}, "F1, the paraboloid's focus", {12.5, svg::kInk});
  if (!s.horn.empty()) {
    y += 20;
    svg::rect(doc, kLegendLeft, y - 10, 8, 12, kHornColour);
    svg::rect(doc, kLegendLeft + 8, y - 10, 8, 12, kHornBlocking);
    svg::text(doc, {kLegendLeft + 24, y}, "feed horn (red: in the beam)", {12.5, svg::kInk});
  }
  y += 30;
  for (const std::string& line :
       svg::wrap("Orthographic view from the side of -x, turned " + significant(kViewAzimuthDegrees, 6) +
                     "\xC2\xB0 towards the beam and raised " + significant(kViewElevationDegrees, 6) +
                     "\xC2\xB0 towards the offset.",
                 kWidth - kMargin - kLegendLeft, 11.5)) {
    svg::text(doc, {kLegendLeft, y}, line, {11.5, svg::kMuted});
    y += 16;
  }
  // A design whose meshes or page overflow (lengths of 1e155 squared) is no picture.
  std::string view = doc.finish(kWidth, height);
  return doc.finite() ? view : std::string();
}

}  // namespace

std::optional<View3d> view_3d_layout(const DoubleDesign& d, std::optional<double> horn_diameter) {
  return layout_of(d, horn_diameter);
}

std::optional<View3d> view_3d_layout(const FamilyDesign& d, std::optional<double> horn_diameter) {
  return layout_of(d, horn_diameter);
}

std::string view_3d_svg(const DoubleDesign& d, std::string_view unit, std::string_view title,
                        std::optional<double> horn_diameter) {
  return view_svg(d, unit, title, horn_diameter);
}

std::string view_3d_svg(const FamilyDesign& d, std::string_view unit, std::string_view title,
                        std::optional<double> horn_diameter) {
  return view_svg(d, unit, title, horn_diameter);
}


}  // namespace ombrelta::engine
