// The mesh files of one design (--stl FILE, --obj FILE, --rims FILE, cli/mesh_formats.h) written
// as one set, and the frame they are in as the JSON's `geometry.frame_3d`.
//
// One set, whole or not at all. Every file is opened first (its temporary file made beside it,
// cli/output_file.h), before anything is computed, so that a name that cannot be written (a
// directory, a folder that does not exist or may not be written) stops the run with nothing
// written; then the meshes are made and every file's bytes are built in memory; then the files
// are committed one after another. A commit that fails (a full disk, a close or a rename that
// fails) undoes the commits before it: a file that was new is removed, a file that was replaced
// is put back from the hard link kept of it beside it (".NAME.PID.bak", made just before it was
// replaced and removed once the whole set is written). So after a failure every name is as it
// was before the run, except a device or a pipe, which is written straight, and a replaced file
// on a file system without hard links, which then holds the new content. A run ended by a signal
// while the set is being committed may leave the files committed so far and their .bak links.
//
// STL: a binary STL holds one solid, so --stl dish.stl writes dish-main_reflector.stl and
// dish-subreflector.stl (stl_file_name). The order of writing is STL main, STL sub, OBJ, rims.
//
// Sweeps: the meshes belong to one design, so --stl, --obj and --rims with a sweep are a usage
// error unless the row to mesh is chosen with --row N (mesh_usage_error).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/output_file.h"
#include "geometry/forward.h"
#include "mesh/mesh.h"

namespace ombrelta::cli {

/// The files a run asks for; an empty name asks for nothing.
struct MeshPaths {
  std::string stl;   // --stl: the name the two reflectors' files are made from
  std::string obj;   // --obj
  std::string rims;  // --rims

  bool any() const { return !stl.empty() || !obj.empty() || !rims.empty(); }
};

/// Every file `p` makes, in the order they are written: the two STL files (stl_file_name), the
/// OBJ, the rims CSV.
std::vector<std::string> mesh_file_names(const MeshPaths& p);

/// What is wrong with asking for these files, as a usage error says it (no newline), or empty:
///   - with a sweep and no row chosen: "--stl, --obj and --rims write the meshes of one design:
///     with --sweep, choose its row with --row N";
///   - two of the files, or one of them and one of `others` (the names of --svg and --points),
///     one file (same_file): "--obj and --rims name one file, \"x\": give each its own".
/// `others` pairs each option with its file name: {"--svg", "pic.svg"}.
std::string mesh_usage_error(const MeshPaths& p, bool sweep, bool row_chosen,
                             const std::vector<std::pair<std::string, std::string>>& others = {});

/// The files of one set, opened at once and written by write().
class MeshFiles {
 public:
  /// Opens every file of `p` (the temporary files); throws WriteError naming the first that
  /// cannot be made, with nothing left behind. `close` closes a descriptor (empty: ::close), as
  /// RunSeams::close_file.
  explicit MeshFiles(const MeshPaths& p, const CloseFile& close = {});
  ~MeshFiles();
  MeshFiles(const MeshFiles&) = delete;
  MeshFiles& operator=(const MeshFiles&) = delete;
  MeshFiles(MeshFiles&&) = delete;
  MeshFiles& operator=(MeshFiles&&) = delete;

  /// Meshes design `d` for `tolerance` (a length; not set: default_mesh_tolerance(d)), lengths
  /// named `unit` (empty: none named), and writes every file. A design that cannot be meshed
  /// writes nothing and returns its fault (mesh_fault_text says why); a failed write throws
  /// WriteError (status 3) once every name is as it was. Called once.
  MeshFault write(const DoubleDesign& d, std::optional<double> tolerance, std::string_view unit);

  /// The same for meshes already made without a fault.
  void write(const AntennaMesh& a);

 private:
  struct File;
  MeshPaths paths_;
  std::vector<std::unique_ptr<File>> files_;
  bool written_ = false;
};

/// MeshFiles(p, close).write(d, tolerance, unit): the whole set, or nothing.
MeshFault write_mesh_files(const MeshPaths& p, const DoubleDesign& d, std::optional<double> tolerance,
                           std::string_view unit, const CloseFile& close = {});

/// The JSON object `geometry.frame_3d` of design `d` (mesh/frame.h), on one line:
///   {"origin":"…","unit":"mm","F1":[x,y,z],"F2":[…],"axis":[0,0,1],"feed_axis":[…],
///    "aperture_centre":[…]}
/// `unit` null when no unit is named; each number the shortest decimal that reads back to the same
/// double, null when it is not finite.
std::string frame_3d_json(const DoubleDesign& d, std::string_view unit);

}  // namespace ombrelta::cli
