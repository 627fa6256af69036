// The mesh files (engine/mesh_formats.h), each read back by a reader written here from its format's
// definition: binary STL (80-byte header, little-endian count, 50-byte facets), Wavefront OBJ (v,
// vn, g and f lines) and the rims CSV; what they hold against the meshes themselves.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "cli/mesh_output.h"
#include "engine/mesh_formats.h"
#include "tests/mesh_test_support.h"

namespace ombrelta {
namespace {

using namespace mesh_test;

// The length handed to mesh_antenna is a fraction of the design's own DM, so it scales with the
// design instead of being an absolute length. The defaults serve the tests that compare contents;
// the header tests pass 1e-2 and their own unit.
AntennaMesh worked(std::string_view unit = "mm", double fraction = 1e-3) {
  const DoubleDesign d = design(kCases[0]);
  return mesh_antenna(d, fraction * d.DM, unit);
}

// Returns a reference into a, so the AntennaMesh must outlive it: bind it to a named mesh, not to
// the result of worked() directly.
const Mesh& of(const AntennaMesh& a, Reflector r) { return r == Reflector::kMain ? a.main_reflector : a.subreflector; }

// Binary STL: UINT8[80] header, UINT32 count, then per facet REAL32[3] normal, REAL32[3] × 3
// vertices, UINT16 attribute; little-endian throughout.
struct Stl {
  std::string header;
  // The count as the file states it, kept apart from facets.size(), which follows from the file's
  // length, so that a test can hold each to the mesh.
  std::uint32_t count = 0;
  // Filled field by field, not copied whole from the bytes: a facet takes 50 bytes in the file,
  // while the struct is usually padded to 52 for its floats' alignment.
  struct Facet {
    float normal[3];
    float vertex[3][3];
    std::uint16_t attribute;
  };
  std::vector<Facet> facets;
};

// Assembles four bytes from the highest down, so the result doesn't depend on the host's byte
// order: 01 02 00 00 gives 0x0201 = 513. The cast to unsigned char matters where char is signed,
// as a byte of 0x80 or more would otherwise extend its sign over the higher bits. The caller sees
// to it that at + 4 stays within b.
std::uint32_t u32_at(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
  return v;
}

// Needs at least the 84 bytes of header and count. The loop runs by the length of b and not by the
// stated count, and a last piece shorter than 50 bytes is left out; the test's check of the exact
// file size is what catches one.
Stl read_stl(const std::string& b) {
  Stl s;
  s.header = b.substr(0, 80);
  s.count = u32_at(b, 80);
  for (std::size_t at = 84; at + 50 <= b.size(); at += 50) {
    Stl::Facet f{};
    // Twelve floats in a row: k = 0 to 2 are the normal, then three per vertex. For k = 7, (7 - 3)
    // / 3 = 1 and (7 - 3) % 3 = 1, the y of the second vertex, read at byte 28 of the facet.
    for (int k = 0; k < 12; ++k) {
      const float v = std::bit_cast<float>(u32_at(b, at + 4 * static_cast<std::size_t>(k)));
      if (k < 3) {
        f.normal[k] = v;
      } else {
        f.vertex[(k - 3) / 3][(k - 3) % 3] = v;
      }
    }
    f.attribute = static_cast<std::uint16_t>(static_cast<unsigned char>(b[at + 48]) |
                                             (static_cast<unsigned char>(b[at + 49]) << 8));
    s.facets.push_back(f);
  }
  return s;
}

TEST(MeshFormats, StlReadsBackFacetForTriangle) {
  const AntennaMesh a = worked();
  ASSERT_EQ(a.fault, MeshFault::kNone);
  for (const Reflector r : {Reflector::kMain, Reflector::kSub}) {
    SCOPED_TRACE(reflector_name(r));
    const Mesh& m = of(a, r);
    const std::string bytes = engine::mesh_stl(a, r);
    // With rings = 10 this is 600 triangles, hence a file of 84 + 50 · 600 = 30084 bytes.
    const std::size_t n = 6 * static_cast<std::size_t>(m.rings) * static_cast<std::size_t>(m.rings);
    ASSERT_EQ(bytes.size(), 84 + 50 * n);
    const Stl s = read_stl(bytes);
    EXPECT_NE(s.header.substr(0, 5), "solid");  // would pass for ASCII STL
    EXPECT_NE(s.header.find(reflector_name(r)), std::string::npos);
    EXPECT_NE(s.header.find("unit mm; z beam, y offset, origin rim axis in vertex plane"), std::string::npos);
    ASSERT_EQ(s.count, n);
    ASSERT_EQ(s.facets.size(), n);
    // Facet i is held to triangle i and corner k to corner k, so the order of the triangles and
    // their winding are fixed too, not just the set of facets.
    for (std::size_t i = 0; i < n; ++i) {
      const Stl::Facet& f = s.facets[i];
      EXPECT_EQ(f.attribute, 0);
      Vec3 v[3];
      for (int k = 0; k < 3; ++k) {
        const Vec3 want = m.vertices[m.triangles[i][static_cast<std::size_t>(k)]];
        // Exact equality holds because the expected double is rounded to float in the same way as
        // the file's value.
        EXPECT_EQ(f.vertex[k][0], static_cast<float>(want.x));
        EXPECT_EQ(f.vertex[k][1], static_cast<float>(want.y));
        EXPECT_EQ(f.vertex[k][2], static_cast<float>(want.z));
        v[k] = Vec3{static_cast<double>(f.vertex[k][0]), static_cast<double>(f.vertex[k][1]),
                    static_cast<double>(f.vertex[k][2])};
      }
      // The facet normal is the unit right-hand normal of its vertices, towards the feed side.
      const Vec3 normal{static_cast<double>(f.normal[0]), static_cast<double>(f.normal[1]),
                        static_cast<double>(f.normal[2])};
      EXPECT_NEAR(norm(normal), 1, 1e-6);
      // The normal is checked against the vertices read from the file. Their rounding to float
      // weighs more in the differences along short edges, so the tolerance is wider than the one
      // on the length.
      EXPECT_LT(angle(normal, cross(v[1] - v[0], v[2] - v[0])), 1e-3);
      EXPECT_GT(dot(normal, a.frame.F2 - v[0]), 0);
    }
  }
}

TEST(MeshFormats, StlHeaderIsEightyBytesWhateverTheUnit) {
  // Longer than the whole header, so the unit alone would push the count off byte 80 if the header
  // weren't cut.
  const std::string long_unit(200, 'u');
  for (const std::string_view unit : {std::string_view{}, std::string_view{"m"}, std::string_view{long_unit}}) {
    const AntennaMesh a = worked(unit, 1e-2);
    const std::string bytes = engine::mesh_stl(a, Reflector::kMain);
    // The count is read at byte 80: a header of another length would put other bytes there and the
    // two numbers would disagree.
    EXPECT_EQ(read_stl(bytes).count, (bytes.size() - 84) / 50);
    // The text before the unit has 21 characters, so the 22nd is the unit's first letter, which
    // even the overlong unit must show.
    EXPECT_EQ(bytes.substr(0, 22), "main_reflector, unit " + std::string(unit.empty() ? kUnnamedUnit : unit).substr(0, 1));
  }
}

// The header holds whole words of its sentence, as many as fit: never a word cut in two, and the
// whole sentence when the unit leaves room for it.
TEST(MeshFormats, StlHeaderHoldsWholeWords) {
  const std::string frame = "; z beam, y offset, origin rim axis in vertex plane";
  for (const std::string_view unit : {std::string_view{}, std::string_view{"m"}, std::string_view{"mm"},
                                      std::string_view{"micrometre"}}) {
    SCOPED_TRACE(std::string(unit));
    for (const Reflector r : {Reflector::kMain, Reflector::kSub}) {
      const std::string header = engine::mesh_stl(worked(unit, 1e-2), r).substr(0, 80);
      // Strips the spaces that pad the header to its 80 bytes.
      const std::string shown = header.substr(0, header.find_last_not_of(' ') + 1);
      const std::string full =
          std::string(reflector_name(r)) + ", unit " + std::string(unit.empty() ? kUnnamedUnit : unit) + frame;
      EXPECT_TRUE(full.starts_with(shown)) << shown;
      // The cut must fall just before a space of the full sentence. For the main reflector, "mm"
      // gives 23 + 51 = 74 characters, which fit whole; "micrometre" gives 82, so at least the
      // last word has to go.
      EXPECT_TRUE(shown.size() == full.size() || full[shown.size()] == ' ') << shown;
      if (full.size() <= 80) {
        EXPECT_EQ(shown, full);
      }
    }
  }
}

struct NameCase {
  const char* file;
  const char* main;
  const char* sub;
};

TEST(MeshFormats, StlFileNames) {
  // The reflector's name goes in before the last dot of the last path component, or at the end
  // where that component has no extension.
  const NameCase cases[] = {
      {"dish.stl", "dish-main_reflector.stl", "dish-subreflector.stl"},
      {"out/dish", "out/dish-main_reflector", "out/dish-subreflector"},
      {"v1.2/dish", "v1.2/dish-main_reflector", "v1.2/dish-subreflector"},  // a dot in a folder
      {"dish.v2.stl", "dish.v2-main_reflector.stl", "dish.v2-subreflector.stl"},
      {"out/.stl", "out/.stl-main_reflector", "out/.stl-subreflector"},  // a hidden name, no extension
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(cli::stl_file_name(c.file, Reflector::kMain), c.main);
    EXPECT_EQ(cli::stl_file_name(c.file, Reflector::kSub), c.sub);
  }
}

// The whole field must be a number. On failure from_chars leaves v as it was, a NaN, which
// compares unequal to everything, so a later EXPECT_EQ fails as well.
double number(std::string_view s) {
  double v = std::nan("");
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  EXPECT_TRUE(ec == std::errc() && end == s.data() + s.size()) << s;
  return v;
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// OBJ: "v x y z", "vn x y z", "g name", "f v//vn …" with one-based indices through the file.
TEST(MeshFormats, ObjReadsBackGroupForReflector) {
  const AntennaMesh a = worked();
  ASSERT_EQ(a.fault, MeshFault::kNone);
  std::istringstream in(engine::mesh_obj(a));
  std::vector<Vec3> v;
  std::vector<Vec3> vn;
  struct Group {
    std::string name;
    std::vector<std::array<long, 3>> faces;
  };
  std::vector<Group> groups;
  std::string comments;
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> w = words(line);
    ASSERT_FALSE(w.empty());
    if (w[0] == "#") {
      EXPECT_TRUE(v.empty()) << "comments come first";
      comments += line + "\n";
    } else if (w[0] == "v" || w[0] == "vn") {
      ASSERT_EQ(w.size(), 4u) << line;
      (w[0] == "v" ? v : vn).push_back(Vec3{number(w[1]), number(w[2]), number(w[3])});
    } else if (w[0] == "g") {
      ASSERT_EQ(w.size(), 2u);
      // Faces carry no reflector of their own: each belongs to the last g line before it.
      groups.push_back({w[1], {}});
    } else if (w[0] == "f") {
      ASSERT_EQ(w.size(), 4u) << line;
      ASSERT_FALSE(groups.empty());
      std::array<long, 3> face{};
      for (int k = 0; k < 3; ++k) {
        const std::string& corner = w[static_cast<std::size_t>(k) + 1];
        const std::size_t sep = corner.find("//");
        ASSERT_NE(sep, std::string::npos) << corner;
        // Each vertex has its own normal under the same index, so one index per corner is enough
        // to keep.
        EXPECT_EQ(corner.substr(0, sep), corner.substr(sep + 2)) << "normal index differs";
        face[static_cast<std::size_t>(k)] = std::stol(corner.substr(0, sep));
      }
      groups.back().faces.push_back(face);
    } else {
      ADD_FAILURE() << "unexpected line " << line;
    }
  }
  EXPECT_NE(comments.find(kFrameOrigin), std::string::npos);
  EXPECT_NE(comments.find("# unit: mm"), std::string::npos);
  ASSERT_EQ(groups.size(), 2u);
  ASSERT_EQ(v.size(), a.main_reflector.vertices.size() + a.subreflector.vertices.size());
  ASSERT_EQ(vn.size(), v.size());
  // The one-based index in the file of the current reflector's first vertex. If the main reflector
  // had 7 vertices, the second group would start at 8, and its mesh index 0 would be written as 8.
  long first = 1;
  for (std::size_t g = 0; g < 2; ++g) {
    const Reflector r = g == 0 ? Reflector::kMain : Reflector::kSub;
    const Mesh& m = of(a, r);
    EXPECT_EQ(groups[g].name, reflector_name(r));
    const std::size_t n = static_cast<std::size_t>(m.rings);
    ASSERT_EQ(groups[g].faces.size(), 6 * n * n);
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
      const std::size_t at = static_cast<std::size_t>(first - 1) + i;
      EXPECT_EQ(v[at].x, m.vertices[i].x);  // the shortest decimal reads back to the same double
      EXPECT_EQ(v[at].y, m.vertices[i].y);
      EXPECT_EQ(v[at].z, m.vertices[i].z);
      EXPECT_EQ(vn[at].x, m.normals[i].x);
      EXPECT_EQ(vn[at].z, m.normals[i].z);
    }
    for (std::size_t t = 0; t < m.triangles.size(); ++t) {
      for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(groups[g].faces[t][k], first + m.triangles[t][k]);
    }
    first += static_cast<long>(m.vertices.size());
  }
}

TEST(MeshFormats, RimsCsv) {
  for (const std::string_view unit : {std::string_view{"mm"}, std::string_view{}}) {
    SCOPED_TRACE(std::string(unit));
    const AntennaMesh a = worked(unit);
    ASSERT_EQ(a.fault, MeshFault::kNone);
    std::istringstream in(engine::mesh_rims_csv(a));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "reflector,point,x,y,z,length_unit");  // the same names whatever the unit
    for (const Reflector r : {Reflector::kMain, Reflector::kSub}) {
      const Mesh& m = of(a, r);
      for (std::size_t k = 0; k < m.rim.size(); ++k) {
        ASSERT_TRUE(std::getline(in, line));
        std::vector<std::string> f;
        std::istringstream cells(line);
        for (std::string c; std::getline(cells, c, ',');) f.push_back(c);
        ASSERT_EQ(f.size(), unit.empty() ? 5u : 6u) << line;  // getline drops an empty last field
        if (!unit.empty()) {
          EXPECT_EQ(f[5], unit);
        }
        EXPECT_EQ(f[0], reflector_name(r));
        // Points are numbered from 1 anew for each reflector, in the order of its rim.
        EXPECT_EQ(f[1], std::to_string(k + 1));
        const Vec3 p = m.vertices[m.rim[k]];
        EXPECT_EQ(number(f[2]), p.x);
        EXPECT_EQ(number(f[3]), p.y);
        EXPECT_EQ(number(f[4]), p.z);
      }
    }
    // The rims must use up the file: a further row, even an empty one, fails here.
    EXPECT_FALSE(std::getline(in, line)) << "after the rims: " << line;
  }
}

}  // namespace
}  // namespace ombrelta
