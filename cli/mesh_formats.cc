/*
 * Turns the two meshes of an AntennaMesh into the bytes of a binary STL, an OBJ or a CSV of the
 * rims, each built whole in one string and returned. The STL packs its numbers through put_vec,
 * put_float and put_u32; the OBJ and the CSV print theirs with shortest. Each writer asserts that
 * the mesh was made without a fault and only reads it.
 */
#include "cli/mesh_formats.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "cli/output.h"
#include "lexical/number_text.h"

namespace ombrelta::cli {

namespace {

const Mesh& mesh_of(const AntennaMesh& a, Reflector r) {
  return r == Reflector::kMain ? a.main_reflector : a.subreflector;
}

// The shifts take the lowest byte first, so the order does not depend on the host: 0x01020304 is
// written as 04 03 02 01.
void put_u32(std::string& out, std::uint32_t v) {
  for (int b = 0; b < 4; ++b) out += static_cast<char>((v >> (8 * b)) & 0xFFu);
}

// The STL loses precision here, where the double is narrowed to a float; the bits of that float
// are then written as an integer.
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

bool unit_named(const Frame3d& f) { return f.unit != kUnnamedUnit; }

}  // namespace

std::string stl_file_name(std::string_view file, Reflector r) {
  const std::size_t slash = file.find_last_of('/');
  const std::size_t dot = file.find_last_of('.');
  // A dot that begins the last component (".stl", a hidden file's name) is no extension.
  const std::size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
  // The npos test must come first, since npos is greater than any start. In "a.b/dish" the dot at
  // 1 lies before the name's start at 4, so the suffix goes at the end and the folder's name stays
  // whole.
  const bool has_extension = dot != std::string_view::npos && dot > name_start;
  const std::size_t cut = has_extension ? dot : file.size();
  std::string out(file.substr(0, cut));
  out += '-';
  out += reflector_name(r);
  out += file.substr(cut);
  return out;
}

std::string mesh_stl(const AntennaMesh& a, Reflector r) {
  assert(a.fault == MeshFault::kNone);
  const Mesh& m = mesh_of(a, r);
  std::string out;
  out.reserve(84 + 50 * m.triangles.size());
  // What matters most first, so that a long unit name cuts the least of it.
  std::string header(reflector_name(r));
  header += ", unit ";
  header += a.frame.unit;
  header += "; z beam, y offset, origin rim axis in vertex plane (ombrelta-design)";
  // The resize pads a short header and cuts a long one, so the triangle count begins at byte 80
  // either way.
  header.resize(80, ' ');
  out += header;
  put_u32(out, static_cast<std::uint32_t>(m.triangles.size()));
  for (const auto& t : m.triangles) {
    const Vec3 p = m.vertices[t[0]];
    const Vec3 q = m.vertices[t[1]];
    const Vec3 s = m.vertices[t[2]];
    const Vec3 e{q.x - p.x, q.y - p.y, q.z - p.z};
    const Vec3 f{s.x - p.x, s.y - p.y, s.z - p.z};
    // The cross product of the two edges from p follows the order of the vertices, so the normal
    // agrees with the winding.
    const Vec3 n{e.y * f.z - e.z * f.y, e.z * f.x - e.x * f.z, e.x * f.y - e.y * f.x};
    const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    put_vec(out, Vec3{n.x / len, n.y / len, n.z / len});
    put_vec(out, p);
    put_vec(out, q);
    put_vec(out, s);
    // The two zero bytes are the attribute; with twelve floats of 4 bytes they make the 50 bytes
    // reserved per triangle.
    out += '\0';
    out += '\0';
  }
  return out;
}

std::string mesh_obj(const AntennaMesh& a) {
  assert(a.fault == MeshFault::kNone);
  std::string out = "# ombrelta-design: the main reflector and the subreflector\n";
  out += "# frame: ";
  out += a.frame.origin;
  out += "\n# unit: ";
  out += a.frame.unit;
  out += "\n# tolerance: ";
  out += shortest(a.tolerance);
  out += " (the largest distance between a triangle and its surface)\n";
  out += "# normals: towards the feed side; faces counter-clockwise seen from it\n";
  std::size_t first = 1;  // OBJ counts vertices from 1 through the whole file
  for (const Reflector r : {Reflector::kMain, Reflector::kSub}) {
    const Mesh& m = mesh_of(a, r);
    out += "g ";
    out += reflector_name(r);
    out += '\n';
    for (const Vec3& v : m.vertices) append_vec(out, "v", v);
    for (const Vec3& n : m.normals) append_vec(out, "vn", n);
    for (const auto& t : m.triangles) {
      out += 'f';
      for (const std::uint32_t i : t) {
        // One index names both the vertex and its normal, so the mesh must hold its normals in the
        // order of its vertices. With 100 vertices in the main reflector, the subreflector's index
        // 0 becomes 101.
        const std::string k = std::to_string(first + i);
        out += ' ';
        out += k;
        out += "//";
        out += k;
      }
      out += '\n';
    }
    first += m.vertices.size();
  }
  return out;
}

std::string mesh_rims_csv(const AntennaMesh& a) {
  assert(a.fault == MeshFault::kNone);
  const std::string unit = unit_named(a.frame) ? " [" + a.frame.unit + "]" : std::string();
  std::string out = "reflector,point,";
  // The name and the unit are quoted as one field, so a unit that holds a comma does not split the
  // column.
  out += csv_field("x" + unit) + "," + csv_field("y" + unit) + "," + csv_field("z" + unit) + "\n";
  for (const Reflector r : {Reflector::kMain, Reflector::kSub}) {
    const Mesh& m = mesh_of(a, r);
    for (std::size_t k = 0; k < m.rim.size(); ++k) {
      // The rim holds indices into the vertices, not points.
      const Vec3 p = m.vertices[m.rim[k]];
      out += reflector_name(r);
      out += ',';
      out += std::to_string(k + 1);
      for (const double c : {p.x, p.y, p.z}) {
        out += ',';
        out += shortest(c);
      }
      out += '\n';
    }
  }
  return out;
}

}  // namespace ombrelta::cli
