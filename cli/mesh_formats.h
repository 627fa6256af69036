// The reflectors' meshes and rims as files for mechanical CAD and electromagnetic solvers. Every
// file is in the frame of mesh/frame.h (origin on the main reflector's rim axis in the paraboloid's
// vertex plane, z along the outgoing beam, y towards the offset, x = y × z), lengths in the
// design's unit, and says so where its format has room for it. Each function returns the whole
// file; writing it is the caller's.
//
//   - Binary STL: one file per reflector, since a binary STL holds one solid (ASCII STL's
//     `solid … endsolid` has no binary counterpart). The 80-byte header, blank-padded, names the
//     reflector, the unit and the frame, "main_reflector, unit mm; z beam, y offset, origin rim
//     axis in vertex plane (ombrelta-design)", cut at 80 bytes; it begins with the reflector's
//     name, never with "solid", so that no reader takes the file for ASCII. Then the triangle count
//     (32-bit little-endian) and per triangle its unit normal and its three vertices, each three
//     32-bit little-endian IEEE floats, and a 16-bit attribute of 0: 84 + 50·n bytes. Facet
//     normals and windings point to the feed side (counter-clockwise seen from it, mesh/mesh.h),
//     which a viewer shows as the outside. The floats round every coordinate to 2⁻²⁴ of its size.
//   - Wavefront OBJ: both reflectors in one file, "g main_reflector" then "g subreflector", each
//     group's vertices ("v x y z") and their exact surface normals ("vn x y z", unit, towards the
//     feed side) before its faces ("f a//a b//b c//c", one-based indices counting through the
//     file); comment lines ("# …") first give the frame, the unit and the tolerance.
//   - Rims CSV: "reflector,point,x,y,z" (each coordinate's column named with the unit in
//     brackets when one is named: "x [mm]"), then the main reflector's rim and the subreflector's
//     ("main_reflector", "subreflector"), points numbered from 1 on each from azimuth 0 (the upper
//     edge and the point that feeds it) round; the frame is the one above (a CSV file has no
//     place for comments).
// Numbers in OBJ and CSV are the shortest decimals that read back to the same double.
#pragma once

#include <string>
#include <string_view>

#include "mesh/mesh.h"

namespace ombrelta::cli {

/// The file of one reflector's STL: "-main_reflector" or "-subreflector" before the extension of
/// `file` ("dish.stl" gives "dish-main_reflector.stl"), or at its end when it has none.
std::string stl_file_name(std::string_view file, Reflector r);

/// The binary STL of one reflector of meshes made without a fault.
std::string mesh_stl(const AntennaMesh& a, Reflector r);

/// The OBJ of both reflectors of meshes made without a fault.
std::string mesh_obj(const AntennaMesh& a);

/// The CSV of both rims of meshes made without a fault.
std::string mesh_rims_csv(const AntennaMesh& a);

}  // namespace ombrelta::cli
