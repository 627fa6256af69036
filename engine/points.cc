#include "engine/points.h"

#include <cmath>

#include "engine/check.h"
#include "engine/family_plane.h"
#include "engine/shared_numbers.h"
#include "engine/writer.h"
#include "geometry/degrees.h"
#include "lexical/number_text.h"
#include "mesh/frame.h"

namespace ombrelta::engine {

namespace {

void append_vec(std::string& out, std::string_view key, Vec3 v) {
  out += ",\"";
  out += key;
  out += "\":[";
  append_json_number(out, v.x);
  out += ',';
  append_json_number(out, v.y);
  out += ',';
  append_json_number(out, v.z);
  out += ']';
}

std::string frame_json(const Frame3d& f, std::string_view unit) {
  std::string out = "{\"origin\":";
  append_json_string(out, f.origin);
  out += ",\"unit\":";
  if (unit.empty()) {
    out += "null";
  } else {
    append_json_string(out, unit);
  }
  append_vec(out, "F1", f.F1);
  append_vec(out, "F2", f.F2);
  append_vec(out, "axis", f.axis);
  append_vec(out, "feed_axis", f.feed_axis);
  append_vec(out, "aperture_centre", f.aperture_centre);
  out += '}';
  return out;
}

// A coordinate or a number of the design: the shortest decimal of the double for a design in
// double (the complete solver's), of the float nearest it for the dialogue's float record.
void append_coordinate(std::string& out, double v, bool exact) {
  if (exact) {
    out += shortest(v);
  } else {
    append_float(out, static_cast<float>(v));
  }
}

void append_number_json(std::string& out, double v, bool exact) {
  if (exact) {
    append_json_number(out, v);
  } else {
    append_json_number(out, static_cast<float>(v));
  }
}

void append_point_json(std::string& out, Vec2 p, bool exact) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
    out += "null";
    return;
  }
  out += '[';
  append_coordinate(out, p.x, exact);
  out += ',';
  append_coordinate(out, p.y, exact);
  out += ']';
}

// The opening of a geometry object, up to its "axis_angle": the frame, the trace's fault (null
// when `fault` is empty), F1 and F2, the paraboloid and the subreflector's conic, from the
// points of `plane` (a classical design's trace or a family's plane, whose fields share their
// names) and the record's numbers; the paraboloid's vertex `mr_vertex` as the caller finds it.
// Numbers and points written as the record's: `exact` for a design in double.
template <typename Plane>
void append_geometry_opening(std::string& out, std::string_view fault, const Plane& plane, Vec2 mr_vertex, double F,
                             std::string_view conic, double A, double C, double ECC, bool exact) {
  out += R"({"frame":)";
  append_json_string(out, kFrame);
  out += R"(,"fault":)";
  if (fault.empty()) {
    out += "null";
  } else {
    append_json_string(out, fault);
  }
  out += R"(,"F1":)";
  append_point_json(out, plane.F1, exact);
  out += R"(,"F2":)";
  append_point_json(out, plane.F2, exact);
  out += R"(,"paraboloid":{"focal_length":)";
  append_number_json(out, F, exact);
  out += R"(,"vertex":)";
  append_point_json(out, mr_vertex, exact);
  out += R"(,"axis":)";
  append_point_json(out, plane.mr_axis, exact);
  out += R"(},")";
  out += conic;
  out += R"(":{"a":)";
  append_number_json(out, A, exact);
  out += R"(,"c":)";
  append_number_json(out, C, exact);
  out += R"(,"eccentricity":)";
  append_number_json(out, ECC, exact);
  out += R"(,"vertex":)";
  append_point_json(out, plane.sr_vertex, exact);
  out += R"(,"axis":)";
  append_point_json(out, plane.sr_axis, exact);
  out += R"(},"axis_angle":)";
}

// A geometry object's edges after its "axis_angle": the main reflector's and the subreflector's,
// lower and upper.
template <typename Plane>
void append_geometry_edges(std::string& out, const Plane& plane, bool exact) {
  out += R"(,"main_reflector_edges":{"lower":)";
  append_point_json(out, plane.mr_lower, exact);
  out += R"(,"upper":)";
  append_point_json(out, plane.mr_upper, exact);
  out += R"(},"subreflector_edges":{"lower":)";
  append_point_json(out, plane.sr_lower, exact);
  out += R"(,"upper":)";
  append_point_json(out, plane.sr_upper, exact);
  out += '}';
}

// The points of a section as CSV, after its heading: each surface's points numbered from 1, each
// coordinate written by `write`, every row ending with the length unit's field.
template <typename Write>
std::string section_csv(const Request& r, const std::vector<Vec2>& main_reflector,
                        const std::vector<Vec2>& subreflector, const Write& write) {
  std::string out = "surface,point,x,y,length_unit\n";
  // The unit's field ends every row, the same in each.
  std::string unit = ",";
  unit += csv_field(r.unit);
  unit += '\n';
  const auto surface = [&](std::string_view name, const std::vector<Vec2>& points) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      out += name;
      out += ',';
      out += std::to_string(i + 1);
      out += ',';
      write(out, points[i].x);
      out += ',';
      write(out, points[i].y);
      out += unit;
    }
  };
  surface("main_reflector", main_reflector);
  surface("subreflector", subreflector);
  return out;
}

}  // namespace

std::string section_points(const Request& r, const FamilyDesign& d, std::string& note) {
  const FamilyPlane p = family_plane(d);
  note.clear();
  std::string out = section_csv(r, p.main_reflector, p.subreflector,
                                [](std::string& text, double v) { append_json_number(text, v); });
  if (!p.traced) note = "the feed's rays could not all be traced through the design's reflectors";
  return out;
}

void append_geometry_json(std::string& out, const FamilyDesign& d, std::string_view unit) {
  const FamilyPlane p = family_plane(d);
  const std::string_view fault =
      p.traced ? "" : "the feed's rays could not all be traced through the design's reflectors";
  const std::string_view conic = is_gregorian(d.family) ? "ellipsoid" : "hyperboloid";
  append_geometry_opening(out, fault, p, p.mr_vertex, d.F, conic, d.A, d.C, d.ECC, true);
  append_json_number(out, std::fabs(d.ALPHA) / kRadiansPerDegree);
  append_geometry_edges(out, p, true);
  out += R"(,"feed_axis":)";
  append_point_json(out, p.feed_axis, true);
  out += R"(,"frame_3d":)";
  out += frame_3d_json(d, unit);
  out += '}';
}

std::string section_points(const Request& r, const Design& d, std::string& note) {
  const bool exact = d.complete();
  const TracedGeometry t = exact ? trace_design(d.exact) : trace_design(d.g);
  const Sections s = exact ? trace_sections(d.exact, t) : trace_sections(d.g, t);
  note.clear();
  std::string out = section_csv(r, s.main_reflector, s.subreflector,
                                [exact](std::string& text, double v) { append_coordinate(text, v, exact); });
  if (t.fault != TraceFault::kNone) {
    std::string missing;
    if (s.main_reflector.empty()) missing = "the main reflector";
    if (s.subreflector.empty()) missing += missing.empty() ? "the subreflector" : " and the subreflector";
    if (!missing.empty()) {
      note = "no points of " + missing + ": " + trace_fault_text(t.fault);
    } else {
      note = "the design could not be traced (" + trace_fault_text(t.fault) + ")";
    }
    if (!s.main_reflector.empty() && !s.mr_traced) {
      note += "; the main reflector's points run between THO - THS and THO + THS as the design gives them";
    }
  }
  return out;
}

void append_geometry_json(std::string& out, const Design& d, std::string_view unit) {
  if (d.complete()) {
    append_geometry_json(out, d.exact, trace_design(d.exact), frame_3d_json(d.wide(), unit), true);
  } else {
    append_geometry_json(out, d.g, trace_design(d.g), frame_3d_json(d.wide(), unit));
  }
}

void append_geometry_json(std::string& out, const DesignGeometry& g, const TracedGeometry& t,
                          std::string_view frame_3d) {
  append_geometry_json(out, to_double(g), t, frame_3d, false);
}

void append_geometry_json(std::string& out, const DoubleDesign& g, const TracedGeometry& t,
                          std::string_view frame_3d, bool exact) {
  const bool paraboloid = std::isfinite(g.F) && g.F > 0;
  append_geometry_opening(out, trace_fault_text(t.fault), t, paraboloid ? t.mr_vertex : Vec2{kNaN, kNaN}, g.F,
                          "hyperboloid", g.A, g.C, g.ECC, exact);
  const double between = std::fabs(std::atan2(t.mr_axis.x * t.sr_axis.y - t.mr_axis.y * t.sr_axis.x,
                                    t.mr_axis.x * t.sr_axis.x + t.mr_axis.y * t.sr_axis.y));
  // Not a number when an axis is not.
  if (exact) {
    append_json_number(out, between / kRadiansPerDegree);
  } else {
    append_json_number(out, degrees(static_cast<float>(between)));
  }
  append_geometry_edges(out, t, exact);
  if (!frame_3d.empty()) {
    out += R"(,"frame_3d":)";
    out += frame_3d;
  }
  out += '}';
}

std::string frame_3d_json(const DoubleDesign& d, std::string_view unit) { return frame_json(frame_3d(d, unit), unit); }

std::string frame_3d_json(const FamilyDesign& d, std::string_view unit) {
  return frame_json(frame_3d(d, unit), unit);
}

}  // namespace ombrelta::engine
