#include "cli/mesh_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <utility>

#include <nlohmann/json.hpp>

#include "cli/mesh_formats.h"
#include "lexical/number_text.h"
#include "mesh/frame.h"

namespace ombrelta::cli {

namespace {

void append_number(std::string& out, double v) { out += std::isfinite(v) ? shortest(v) : std::string("null"); }

void append_vec(std::string& out, std::string_view key, Vec3 v) {
  out += ",\"";
  out += key;
  out += "\":[";
  append_number(out, v.x);
  out += ',';
  append_number(out, v.y);
  out += ',';
  append_number(out, v.z);
  out += ']';
}

std::string json_string(std::string_view s) {
  return nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// One file of the set: its name as given, what was there before, and the hard link kept of a
// file it replaces until the set is whole.
struct MeshFiles::File {
  std::string name;
  std::string target;      // the file replaced: the name, or the file a symbolic link names
  bool existed = false;    // a regular file of that name was there before the run
  bool straight = false;   // a device or a pipe, written straight: nothing to undo
  std::string backup;      // the hard link to what was there, while the set is being committed
  bool committed = false;
  OutputFile out;

  File(std::string n, const CloseFile& close) : name(std::move(n)), target(name), out(name, close) {
    // OutputFile has refused a directory and made its temporary file: the name can be written.
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) {
      existed = S_ISREG(st.st_mode);
      straight = !existed;
    }
    struct stat link {};
    if (existed && ::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      if (char* resolved = ::realpath(name.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
      }
    }
  }

  // Keeps what is there under a hidden name in the same folder; without hard links, nothing.
  void keep_old() {
    if (!existed) return;
    const std::string b = hidden_beside(target, ".bak");
    (void)::unlink(b.c_str());  // one left by an earlier run of the same process id
    if (::link(target.c_str(), b.c_str()) == 0) backup = b;
  }

  void drop_backup() {
    if (!backup.empty()) (void)::unlink(backup.c_str());
    backup.clear();
  }

  // Puts the name back as it was before the run.
  void undo() {
    if (!committed) {
      drop_backup();
    } else if (!backup.empty()) {
      (void)::rename(backup.c_str(), target.c_str());
      backup.clear();
    } else if (!existed && !straight) {
      (void)::unlink(target.c_str());
    }
  }
};

std::vector<std::string> mesh_file_names(const MeshPaths& p) {
  std::vector<std::string> names;
  if (!p.stl.empty()) {
    names.push_back(stl_file_name(p.stl, Reflector::kMain));
    names.push_back(stl_file_name(p.stl, Reflector::kSub));
  }
  if (!p.obj.empty()) names.push_back(p.obj);
  if (!p.rims.empty()) names.push_back(p.rims);
  return names;
}

std::string mesh_usage_error(const MeshPaths& p, bool sweep, bool row_chosen,
                             const std::vector<std::pair<std::string, std::string>>& others) {
  if (!p.any()) return {};
  if (sweep && !row_chosen) {
    return "--stl, --obj and --rims write the meshes of one design: with --sweep, choose its row with --row N";
  }
  // Every file with the option that makes it; --stl's two files cannot clash with each other.
  std::vector<std::pair<std::string, std::string>> files;
  if (!p.stl.empty()) {
    files.emplace_back("--stl", stl_file_name(p.stl, Reflector::kMain));
    files.emplace_back("--stl", stl_file_name(p.stl, Reflector::kSub));
  }
  if (!p.obj.empty()) files.emplace_back("--obj", p.obj);
  if (!p.rims.empty()) files.emplace_back("--rims", p.rims);
  const std::size_t own = files.size();
  std::ranges::copy_if(others, std::back_inserter(files), [](const auto& o) { return !o.second.empty(); });
  for (std::size_t i = 0; i < own; ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      if (files[i].first == files[j].first && files[i].first == "--stl") continue;
      if (same_file(files[i].second, files[j].second)) {
        return files[i].first + " and " + files[j].first + " name one file, " + quoted_name(files[j].second) +
               ": give each its own";
      }
    }
  }
  return {};
}

MeshFiles::MeshFiles(const MeshPaths& p, const CloseFile& close) : paths_(p) {
  // A constructor that throws destroys the files made so far: their temporary files go.
  const std::vector<std::string> names = mesh_file_names(p);
  std::ranges::transform(names, std::back_inserter(files_),
                         [&](const std::string& name) { return std::make_unique<File>(name, close); });
}

MeshFiles::~MeshFiles() = default;

MeshFault MeshFiles::write(const DoubleDesign& d, std::optional<double> tolerance, std::string_view unit) {
  const AntennaMesh a = mesh_antenna(d, tolerance.value_or(default_mesh_tolerance(d)), unit);
  if (a.fault != MeshFault::kNone) return a.fault;
  write(a);
  return MeshFault::kNone;
}

void MeshFiles::write(const AntennaMesh& a) {
  if (written_) return;
  written_ = true;
  // Every byte first: memory that runs out leaves every name untouched.
  std::vector<std::string> bytes;
  if (!paths_.stl.empty()) {
    bytes.push_back(mesh_stl(a, Reflector::kMain));
    bytes.push_back(mesh_stl(a, Reflector::kSub));
  }
  if (!paths_.obj.empty()) bytes.push_back(mesh_obj(a));
  if (!paths_.rims.empty()) bytes.push_back(mesh_rims_csv(a));
  std::size_t k = 0;
  try {
    for (; k < files_.size(); ++k) {
      File& f = *files_[k];
      f.keep_old();
      f.out.commit(bytes[k]);
      f.committed = true;
    }
  } catch (...) {
    for (std::size_t j = 0; j <= k && j < files_.size(); ++j) files_[j]->undo();
    throw;
  }
  for (const auto& f : files_) f->drop_backup();
}

MeshFault write_mesh_files(const MeshPaths& p, const DoubleDesign& d, std::optional<double> tolerance,
                           std::string_view unit, const CloseFile& close) {
  MeshFiles files(p, close);
  return files.write(d, tolerance, unit);
}

std::string frame_3d_json(const DoubleDesign& d, std::string_view unit) {
  const Frame3d f = frame_3d(d, unit);
  std::string out = "{\"origin\":" + json_string(f.origin) + ",\"unit\":";
  out += unit.empty() ? std::string("null") : json_string(unit);
  append_vec(out, "F1", f.F1);
  append_vec(out, "F2", f.F2);
  append_vec(out, "axis", f.axis);
  append_vec(out, "feed_axis", f.feed_axis);
  append_vec(out, "aperture_centre", f.aperture_centre);
  out += '}';
  return out;
}

}  // namespace ombrelta::cli
