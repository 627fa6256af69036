// The mesh files of one design (--stl FILE, --obj FILE, --rims FILE, engine/mesh_formats.h) written
// as one set, and the frame they are in as the JSON's `geometry.frame_3d`.
//
// One set, whole or not at all, within the run's set of files (cli/output_file.h's OutputSet):
// every file is opened first (its temporary file made beside it), before anything of the set is
// committed, so that a name that cannot be written (a directory, a folder that does not exist or
// may not be written) stops the run with nothing committed; then the meshes are planned and each
// file is written to its temporary file as the meshes are made, ring by ring, in bounded memory
// (engine/mesh_formats.h); the run's set commits them with its other files once every one of them
// is written, and what a commit that fails or a signal can leave is said there. A device or a
// pipe is written straight; --stl naming one writes both reflectors' STL to it, one after the
// other.
//
// STL: a binary STL holds one solid, so --stl dish.stl writes dish-main_reflector.stl and
// dish-subreflector.stl (stl_file_name). The order of writing is STL main, STL sub, OBJ, rims.
//
// Sweeps: the meshes belong to one design, so --stl, --obj and --rims with a sweep are a usage
// error unless the row to mesh is chosen with --row N (mesh_usage_error).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/output_file.h"
#include "geometry/family.h"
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

/// Every file `p` makes, in the order they are written: the two STL files (stl_file_name, or the
/// name itself twice when it is written straight), the OBJ, the rims CSV.
std::vector<std::string> mesh_file_names(const MeshPaths& p);

/// mesh_file_names(p), each with the option that makes it: {"--stl", "dish-main_reflector.stl"}.
std::vector<std::pair<std::string, std::string>> mesh_files_by_option(const MeshPaths& p);

/// The files of solution k (from 1) of a design: solution_file's names for k from 2, and none for
/// a name written straight (a device or a pipe gets solution 1's alone).
MeshPaths solution_paths(const MeshPaths& p, std::size_t k);

/// What is wrong with asking for these files, as a usage error says it (no newline), or empty:
///   - with a sweep and no row chosen: "--stl, --obj and --rims write the meshes of one design:
///     with --sweep, choose its row with --row N";
///   - two of the files, or one of them and one of `others` (the names of --svg and --points),
///     one file (same_file): "--obj and --rims name one file, \"x\": give each its own".
/// `others` pairs each option with its file name: {"--svg", "pic.svg"}.
std::string mesh_usage_error(const MeshPaths& p, bool sweep, bool row_chosen,
                             const std::vector<std::pair<std::string, std::string>>& others = {});

/// The files of one set, opened in the run's set of files and written by write().
class MeshFiles {
 public:
  /// Opens every file of `p` in `files` (OutputSet::open); throws WriteError naming the first
  /// that cannot be opened.
  MeshFiles(const MeshPaths& p, OutputSet& files);

  /// Meshes design `d` for `tolerance` (a length; not set: default_mesh_tolerance(d)), lengths
  /// named `unit` (empty: none named), and writes every file, for the set to commit. A design that
  /// cannot be meshed writes nothing, leaves every name of it as it was (discard) and returns its
  /// fault (mesh_fault_text says why); a failed write throws WriteError. Called once.
  MeshFault write(const DoubleDesign& d, std::optional<double> tolerance, std::string_view unit);
  /// The same for a design of any family (mesh/mesh.h): its ellipsoid or hyperboloid, the rim
  /// its feed's cone cuts, in its frame. Called once, instead of the other.
  MeshFault write(const FamilyDesign& d, std::optional<double> tolerance, std::string_view unit);

  /// Takes the files out of the set: every name of them stays as it was.
  void discard();

 private:
  template <class D>
  MeshFault write_design(const D& d, std::optional<double> tolerance, std::string_view unit);

  MeshPaths paths_;
  std::vector<OutputFile*> files_;
};

/// The set of `p` alone: opened, written and committed, or, after a failure (WriteError) or a
/// design that cannot be meshed (its fault returned), every name as it was. `close` and `rename`
/// as OutputSet's.
MeshFault write_mesh_files(const MeshPaths& p, const DoubleDesign& d, std::optional<double> tolerance,
                           std::string_view unit, const CloseFile& close = {}, const RenameFile& rename = {});
MeshFault write_mesh_files(const MeshPaths& p, const FamilyDesign& d, std::optional<double> tolerance,
                           std::string_view unit, const CloseFile& close = {}, const RenameFile& rename = {});


/// The file of one reflector's STL: "-main_reflector" or "-subreflector" before the extension of
/// `file` ("dish.stl" gives "dish-main_reflector.stl"; before_extension, cli/output_file.h).
std::string stl_file_name(std::string_view file, Reflector r);

}  // namespace ombrelta::cli
