/*
 * Serialises the triangulated main reflector and subreflector as a binary STL, a Wavefront OBJ and
 * a CSV of rim points. The write_* functions pull a mesh ring by ring from a Rings source, append
 * to the one text buffer that Pieces owns, and let Pieces pass that buffer to the sink whenever it
 * has grown large enough. Vertex numbering, winding and ring layout come from the mesh library, so
 * the order in which rings are requested here must match its indices. The mesh_* functions run the
 * same writers over stored meshes, with a sink that collects the pieces into one string.
 */
#include "engine/mesh_formats.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <vector>

#include "engine/writer.h"
#include "lexical/number_text.h"

namespace ombrelta::engine {

namespace {

const Mesh& mesh_of(const AntennaMesh& a, Reflector r) {
  return r == Reflector::kMain ? a.main_reflector : a.subreflector;
}

// The text of a file, handed on whenever it holds a piece.
class Pieces {
 public:
  explicit Pieces(const Sink& sink) : sink_(sink) { text_.reserve(kPieceBytes + 4096); }
  std::string& text() { return text_; }
  // Writers call this between rings, not after each line, so a piece can exceed kPieceBytes by up
  // to the text of one ring.
  void maybe_hand_on() {
    if (text_.size() >= kPieceBytes) hand_on();
  }
  // Clears the same string instead of replacing it, so the reference that text() gave the writer
  // stays valid. The sink is never called with an empty piece. The last, partly filled piece goes
  // out only if the writer calls this at its end.
  void hand_on() {
    if (!text_.empty()) sink_(text_);
    text_.clear();
  }

 private:
  // Held by reference: the sink must outlive the Pieces object.
  const Sink& sink_;
  std::string text_;
};

// The two rings an annulus joins, and its triangles' corners by vertex index.
class Annuli {
 public:
  // Ring 0 is loaded as the outer ring, so that the first call, next(1), swaps it into the inner
  // place.
  explicit Annuli(const Rings& rings) : rings_(rings) { rings_.ring(0, outer_, outer_normals_); }
  // Moves on to the annulus between rings i − 1 and i (i from 1, in order).
  const std::vector<std::array<std::uint32_t, 3>>& next(int i) {
    // The previous outer ring becomes the inner one without being made again, and its old buffers
    // are reused. This is why i must rise by one on each call: a skipped or repeated i would leave
    // the wrong ring in inner_.
    std::swap(inner_, outer_);
    std::swap(inner_normals_, outer_normals_);
    rings_.ring(i, outer_, outer_normals_);
    annulus_triangles(i, triangles_);
    inner0_ = ring_start(i - 1);
    outer0_ = ring_start(i);
    return triangles_;
  }
  // Turns a mesh-wide vertex index into a position in one of the two rings held. It is valid only
  // for corners of the current annulus; there are no bounds checks for other vertices.
  const Vec3& at(std::uint32_t v) const { return v < outer0_ ? inner_[v - inner0_] : outer_[v - outer0_]; }

 private:
  const Rings& rings_;
  std::vector<Vec3> inner_;
  std::vector<Vec3> inner_normals_;
  std::vector<Vec3> outer_;
  std::vector<Vec3> outer_normals_;
  std::vector<std::array<std::uint32_t, 3>> triangles_;
  std::uint32_t inner0_ = 0;
  std::uint32_t outer0_ = 0;
};

// Shifting out the low byte first gives little-endian output whatever the host's byte order:
// 0x01020304 becomes the bytes 04 03 02 01.
void put_u32(std::string& out, std::uint32_t v) {
  for (int b = 0; b < 4; ++b) out += static_cast<char>((v >> (8 * b)) & 0xFFu);
}

void put_float(std::string& out, double v) { put_u32(out, std::bit_cast<std::uint32_t>(static_cast<float>(v))); }

void put_vec(std::string& out, Vec3 v) {
  put_float(out, v.x);
  put_float(out, v.y);
  put_float(out, v.z);
}

void append_vec(std::string& out, std::string_view tag, Vec3 v) {
  out += tag;
  for (const double c : {v.x, v.y, v.z}) {
    out += ' ';
    out += shortest(c);
  }
  out += '\n';
}

// The STL's 80 bytes: what matters most first, the reflector and the unit (cut only when the unit
// alone leaves no room), then as many whole words of the frame as fit, blank-padded.
std::string stl_header(Reflector r, std::string_view unit) {
  constexpr std::size_t kHeader = 80;
  std::string header(reflector_name(r));
  header += ", unit ";
  header += unit;
  header += ';';
  // After a cut the header is exactly 80 bytes, so the loop below stops at its first word.
  if (header.size() > kHeader) header.resize(kHeader);
  for (const std::string_view word : {"z", "beam,", "y", "offset,", "origin", "rim", "axis", "in", "vertex", "plane"}) {
    // The 1 counts the blank before the word. With "main_reflector" and "mm" the text before the
    // loop has 24 characters and all ten words bring it to 74, leaving 6 blanks of padding.
    if (header.size() + 1 + word.size() > kHeader) break;
    header += ' ';
    header += word;
  }
  header.resize(kHeader, ' ');
  return header;
}

bool unit_named(const Frame3d& f) { return f.unit != kUnnamedUnit; }

}  // namespace


void write_stl(const Rings& rings, Reflector r, const Frame3d& frame, const Sink& sink) {
  Pieces out(sink);
  std::string& o = out.text();
  o += stl_header(r, frame.unit);
  const auto n = static_cast<std::uint32_t>(rings.count());
  // The count precedes the triangles and the sink only moves forward, so it is computed from the
  // ring count, not tallied. It must equal the total that the annuli yield: n = 2 rings give 24
  // triangles, hence 84 + 50 · 24 = 1284 bytes.
  put_u32(o, 6 * n * n);
  Annuli annuli(rings);
  for (int i = 1; i <= rings.count(); ++i) {
    for (const auto& t : annuli.next(i)) {
      const Vec3& p = annuli.at(t[0]);
      const Vec3& q = annuli.at(t[1]);
      const Vec3& s = annuli.at(t[2]);
      // The normal is computed from the double coordinates, before they are rounded to float. Its
      // direction follows the corner order p, q, s, so swapping two corners would flip both it and
      // the winding.
      put_vec(o, unit(cross(q - p, s - p)));
      put_vec(o, p);
      put_vec(o, q);
      put_vec(o, s);
      // Two zero bytes of attribute complete the record: 12 floats of 4 bytes and these 2 make 50.
      o += '\0';
      o += '\0';
    }
    out.maybe_hand_on();
  }
  out.hand_on();
}

void write_obj(const Rings& main, const Rings& sub, const Frame3d& frame, double tolerance, const Sink& sink) {
  Pieces out(sink);
  std::string& o = out.text();
  o += "# ombrelta-design: the main reflector and the subreflector\n";
  o += "# frame: ";
  o += frame.origin;
  o += "\n# unit: ";
  o += frame.unit;
  o += "\n# tolerance: ";
  o += shortest(tolerance);
  o += " (the largest distance between a triangle and its surface)\n";
  o += "# normals: towards the feed side; faces counter-clockwise seen from it\n";
  std::size_t first = 1;  // OBJ counts vertices from 1 through the whole file
  std::vector<Vec3> points;
  std::vector<Vec3> normals;
  std::vector<std::array<std::uint32_t, 3>> triangles;
  for (const Reflector r : {Reflector::kMain, Reflector::kSub}) {
    const Rings& rings = r == Reflector::kMain ? main : sub;
    o += "g ";
    o += reflector_name(r);
    o += '\n';
    // Two passes over the rings put all of a group's "v" lines before its "vn" lines. Each ring is
    // requested twice so that the whole mesh need not be held.
    for (const bool vertices : {true, false}) {
      for (int i = 0; i <= rings.count(); ++i) {
        rings.ring(i, points, normals);
        for (const Vec3& v : vertices ? points : normals) append_vec(o, vertices ? "v" : "vn", v);
        out.maybe_hand_on();
      }
    }
    for (int i = 1; i <= rings.count(); ++i) {
      annulus_triangles(i, triangles);
      for (const auto& t : triangles) {
        o += 'f';
        for (const std::uint32_t v : t) {
          // Vertices and normals are written in the same order and number, so one index serves
          // both: vertex 0 of the main reflector is "1//1".
          const std::string k = std::to_string(first + v);
          o += ' ';
          o += k;
          o += "//";
          o += k;
        }
        o += '\n';
      }
      out.maybe_hand_on();
    }
    // The start of the last ring plus its size is the vertex count of this mesh, so the next
    // group's indices continue after it.
    first += ring_start(rings.count()) + ring_size(rings.count());
  }
  out.hand_on();
}

void write_rims_csv(const Rings& main, const Rings& sub, std::string_view unit, const Sink& sink) {
  Pieces out(sink);
  std::string& o = out.text();
  o += "reflector,point,x,y,z,length_unit\n";
  // The unit's field ends every row, the same in each.
  std::string unit_field = ",";
  unit_field += csv_field(unit);
  unit_field += '\n';
  std::vector<Vec3> points;
  std::vector<Vec3> normals;
  for (const Reflector r : {Reflector::kMain, Reflector::kSub}) {
    const Rings& rings = r == Reflector::kMain ? main : sub;
    // The outermost ring is the rim; the normals are filled in too but not written.
    rings.ring(rings.count(), points, normals);
    for (std::size_t k = 0; k < points.size(); ++k) {
      o += reflector_name(r);
      o += ',';
      o += std::to_string(k + 1);
      for (const double c : {points[k].x, points[k].y, points[k].z}) {
        o += ',';
        o += shortest(c);
      }
      o += unit_field;
    }
  }
  out.hand_on();
}

std::string mesh_stl(const AntennaMesh& a, Reflector r) {
  assert(a.fault == MeshFault::kNone);
  std::string bytes;
  // The temporary rings and the std::function made from the lambda live until the call returns, as
  // long as the writer's references to them are used.
  write_stl(StoredRings(mesh_of(a, r)), r, a.frame, [&bytes](std::string_view b) { bytes += b; });
  return bytes;
}

std::string mesh_obj(const AntennaMesh& a) {
  assert(a.fault == MeshFault::kNone);
  std::string bytes;
  write_obj(StoredRings(a.main_reflector), StoredRings(a.subreflector), a.frame, a.tolerance,
            [&bytes](std::string_view b) { bytes += b; });
  return bytes;
}

std::string mesh_rims_csv(const AntennaMesh& a) {
  assert(a.fault == MeshFault::kNone);
  std::string bytes;
  // A frame whose unit is kUnnamedUnit gives an empty last field here, whereas the STL and OBJ
  // writers print frame.unit as it stands.
  write_rims_csv(StoredRings(a.main_reflector), StoredRings(a.subreflector),
                 unit_named(a.frame) ? std::string_view(a.frame.unit) : std::string_view(),
                 [&bytes](std::string_view b) { bytes += b; });
  return bytes;
}

}  // namespace ombrelta::engine
