/*
 * Turns the requested mesh names into files and fills them with one design's meshes. The
 * constructor opens the names in the order mesh_file_names lists them, and write_design takes them
 * by position in that same order, so the two must change together. A design is planned before the
 * first byte goes out, so a fault can still drop the files. Committing is left to the owner of the
 * OutputSet; write_mesh_files plays that part for a set of its own.
 */
#include "cli/mesh_output.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/mesh_formats.h"
#include "engine/writer.h"
#include "mesh/frame.h"

namespace ombrelta::cli {

using namespace engine;  // NOLINT(google-build-using-namespace): the command line is the engine's front end

namespace {


}  // namespace

std::vector<std::string> mesh_file_names(const MeshPaths& p) {
  std::vector<std::string> names;
  if (!p.stl.empty()) {
    // A device or pipe has no extension to vary, so its name is listed twice, which keeps two
    // entries for --stl in both cases.
    const bool straight = written_straight(p.stl);
    names.push_back(straight ? p.stl : stl_file_name(p.stl, Reflector::kMain));
    names.push_back(straight ? p.stl : stl_file_name(p.stl, Reflector::kSub));
  }
  if (!p.obj.empty()) names.push_back(p.obj);
  if (!p.rims.empty()) names.push_back(p.rims);
  return names;
}

std::vector<std::pair<std::string, std::string>> mesh_files_by_option(const MeshPaths& p) {
  const std::vector<std::string> names = mesh_file_names(p);
  std::vector<std::pair<std::string, std::string>> files;
  std::size_t n = 0;
  // Walks the options in the order of mesh_file_names, since n only counts forward through its
  // list. With dish.stl and r.csv given, --stl takes names 0 and 1, --obj is skipped and --rims
  // takes name 2.
  for (const auto& [option, given] : {std::pair{"--stl", &p.stl}, std::pair{"--obj", &p.obj}, std::pair{"--rims", &p.rims}}) {
    if (given->empty()) continue;
    for (int parts = given == &p.stl ? 2 : 1; parts > 0; --parts) files.emplace_back(option, names[n++]);
  }
  return files;
}

MeshPaths solution_paths(const MeshPaths& p, std::size_t k) {
  if (k == 1) return p;
  const auto of = [k](const std::string& name) {
    // An empty result asks for nothing, so a stream keeps solution 1 alone. For k = 2, dish.stl
    // becomes dish-2.stl, from which stl_file_name later makes dish-2-main_reflector.stl.
    return name.empty() || written_straight(name) ? std::string() : solution_file(name, k);
  };
  return {of(p.stl), of(p.obj), of(p.rims)};
}

std::string mesh_usage_error(const MeshPaths& p, bool sweep, bool row_chosen,
                             const std::vector<std::pair<std::string, std::string>>& others) {
  if (!p.any()) return {};
  if (sweep && !row_chosen) {
    return std::string(kMeshOfOneDesign);
  }
  // Every file with the option that makes it; --stl's two files cannot clash with each other.
  std::vector<std::pair<std::string, std::string>> files = mesh_files_by_option(p);
  // The outer loop stops here, so a mesh file is compared with the later mesh files and with the
  // others, but the others are not compared among themselves.
  const std::size_t own = files.size();
  std::ranges::copy_if(others, std::back_inserter(files), [](const auto& o) { return !o.second.empty(); });
  for (std::size_t i = 0; i < own; ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      // A name written straight appears twice under --stl and would otherwise be reported as a
      // clash with itself.
      if (files[i].first == files[j].first && files[i].first == "--stl") continue;
      if (same_file(files[i].second, files[j].second)) {
        return files[i].first + " and " + files[j].first + " name one file, " + quoted_name(files[j].second) +
               ": give each its own";
      }
    }
  }
  return {};
}

MeshFiles::MeshFiles(const MeshPaths& p, OutputSet& files) : paths_(p) {
  // The set owns each OutputFile through a unique_ptr, so these pointers hold while it opens more,
  // but the set must outlive this object.
  std::ranges::transform(mesh_file_names(p), std::back_inserter(files_),
                         [&files](const std::string& name) { return &files.open(name); });
}

void MeshFiles::discard() {
  for (OutputFile* f : files_) f->discard();
}

MeshFault MeshFiles::write(const DoubleDesign& d, std::optional<double> tolerance, std::string_view unit) {
  return write_design(d, tolerance, unit);
}

MeshFault MeshFiles::write(const FamilyDesign& d, std::optional<double> tolerance, std::string_view unit) {
  return write_design(d, tolerance, unit);
}

template <class D>
MeshFault MeshFiles::write_design(const D& d, std::optional<double> tolerance, std::string_view unit) {
  const MeshPlan plan = plan_meshes(d, tolerance.value_or(default_mesh_tolerance(d)), unit);
  if (plan.fault != MeshFault::kNone) {
    discard();
    return plan.fault;
  }
  // Each file made from the rings as they are written: a few megabytes whatever the tolerance.
  const RingMaker main(d, Reflector::kMain, plan.main_rings);
  const RingMaker sub(d, Reflector::kSub, plan.sub_rings);
  std::size_t k = 0;
  // Each call moves on to the next opened file, so it is made once per file, in opening order. The
  // sink copies the pointer, as f ends with the call.
  const auto next = [&]() -> Sink {
    OutputFile* f = files_[k++];
    return [f](std::string_view bytes) { f->write(bytes); };
  };
  if (!paths_.stl.empty()) {
    write_stl(main, Reflector::kMain, plan.frame, next());
    write_stl(sub, Reflector::kSub, plan.frame, next());
  }
  if (!paths_.obj.empty()) write_obj(main, sub, plan.frame, plan.tolerance, next());
  if (!paths_.rims.empty()) write_rims_csv(main, sub, unit, next());
  return MeshFault::kNone;
}

namespace {

template <class D>
MeshFault write_set(const MeshPaths& p, const D& d, std::optional<double> tolerance, std::string_view unit,
                    const CloseFile& close, const RenameFile& rename) {
  OutputSet set(close, rename);
  MeshFiles files(p, set);
  const MeshFault fault = files.write(d, tolerance, unit);
  // On a fault the files are already discarded. A WriteError skips this line, and the set's
  // destructor then removes the temporary files.
  if (fault == MeshFault::kNone) set.commit();
  return fault;
}


}  // namespace

MeshFault write_mesh_files(const MeshPaths& p, const DoubleDesign& d, std::optional<double> tolerance,
                           std::string_view unit, const CloseFile& close, const RenameFile& rename) {
  return write_set(p, d, tolerance, unit, close, rename);
}

MeshFault write_mesh_files(const MeshPaths& p, const FamilyDesign& d, std::optional<double> tolerance,
                           std::string_view unit, const CloseFile& close, const RenameFile& rename) {
  return write_set(p, d, tolerance, unit, close, rename);
}


std::string stl_file_name(std::string_view file, Reflector r) {
  // Built by appends: GCC 12 warns falsely (-Wrestrict) on the same concatenation with operator+.
  std::string insert = "-";
  insert += reflector_name(r);
  // Only a dot inside the last path component counts as an extension: v1.2/dish gives
  // v1.2/dish-main_reflector.
  return before_extension(file, insert);
}

}  // namespace ombrelta::cli
