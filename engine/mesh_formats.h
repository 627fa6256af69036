// The reflectors' meshes and rims as files for mechanical CAD and electromagnetic solvers. Every
// file is in the frame of mesh/frame.h (origin on the main reflector's rim axis in the paraboloid's
// vertex plane, z along the outgoing beam, y towards the offset, x = y × z), lengths in the
// design's unit, and says so where its format has room for it. Each writer hands the file's bytes
// to a sink, in pieces; the mesh_* functions return the whole file of meshes made whole.
//
//   - Binary STL: one file per reflector, since a binary STL holds one solid (ASCII STL's
//     `solid … endsolid` has no binary counterpart). The 80-byte header, blank-padded, names the
//     reflector, the unit and the frame, "main_reflector, unit mm; z beam, y offset, origin rim
//     axis in vertex plane", as many whole words of it as fit in 80 bytes (a unit name too long
//     for the header alone is cut); it begins with the reflector's name, never with "solid", so
//     that no reader takes the file for ASCII. Then the triangle count (32-bit little-endian) and
//     per triangle its unit normal and its three vertices, each three 32-bit little-endian IEEE
//     floats, and a 16-bit attribute of 0: 84 + 50·n bytes. Facet normals and windings point to
//     the feed side (counter-clockwise seen from it, mesh/mesh.h), which a viewer shows as the
//     outside. The floats round every coordinate to 2⁻²⁴ of its size; a mesh whose coordinates a
//     float cannot hold is not made (MeshFault::kBeyondFloat).
//   - Wavefront OBJ: both reflectors in one file, "g main_reflector" then "g subreflector", each
//     group's vertices ("v x y z") and their exact surface normals ("vn x y z", unit, towards the
//     feed side) before its faces ("f a//a b//b c//c", one-based indices counting through the
//     file); comment lines ("# …") first give the frame, the unit and the tolerance.
//   - Rims CSV: "reflector,point,x,y,z,length_unit", then the main reflector's rim and the
//     subreflector's ("main_reflector", "subreflector"), points numbered from 1 on each from
//     azimuth 0 (the upper edge and the point that feeds it) round, each row ending with the unit's
//     name (empty when none is named), as --points does; the frame is the one above (a CSV file
//     has no place for comments).
// Numbers in OBJ and CSV are the shortest decimals that read back to the same double.
//
// Memory: each writer takes a reflector's mesh ring by ring (mesh/mesh.h's Rings), holding two
// rings and about kPieceBytes of text at a time, and hands its bytes on in pieces: written from a
// RingMaker, a file of any size takes a few megabytes (two rings of at most 6·kMaxRings vertices
// and normals, 0.6 MB, and the piece).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "mesh/mesh.h"

namespace ombrelta::engine {


/// Where a writer hands its bytes, in pieces of about kPieceBytes.
using Sink = std::function<void(std::string_view)>;
inline constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

/// The binary STL of reflector `r`, of its rings, in `frame`.
void write_stl(const Rings& rings, Reflector r, const Frame3d& frame, const Sink& sink);

/// The OBJ of both reflectors, made for `tolerance`.
void write_obj(const Rings& main, const Rings& sub, const Frame3d& frame, double tolerance, const Sink& sink);

/// The CSV of both rims, `unit` in each row (empty: none named).
void write_rims_csv(const Rings& main, const Rings& sub, std::string_view unit, const Sink& sink);

/// The same files whole, of meshes made without a fault.
std::string mesh_stl(const AntennaMesh& a, Reflector r);
std::string mesh_obj(const AntennaMesh& a);
std::string mesh_rims_csv(const AntennaMesh& a);

}  // namespace ombrelta::engine
