// The C++ part of the Python module `ombrelta` (python/ombrelta/__init__.py is the rest): the
// engine interface (engine/engine.h) for Python. A request comes as the engine's RequestText, every
// value as text, and is read by engine::read_request, so that a value is refused in the command
// line's words; a request's rows come back as Row objects, each with its JSON object (the command
// line's --json line) and the design's pictures, meshes and pattern, or, for a sweep or a grid, as
// the records of a NumPy structured array (python/table.h).
//
// The interpreter's lock is released while the engine works, so that other Python threads run,
// and taken back only to poll for Ctrl-C during a table. Every failure is a Python exception:
// engine::UsageError and engine::MeshError a ValueError with their words, a lack of memory a
// MemoryError, anything else a RuntimeError.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <Python.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/pattern_output.h"
#include "python/table.h"

namespace py = pybind11;

namespace ombrelta::python {

namespace {

// ---- Errors ---------------------------------------------------------------------------------------

// What read_request refused, as the command line says it: the line, and for a set of parameters
// that fixes no design the sets that do.
std::string usage_words(const engine::UsageError& e) {
  std::string words = e.what();
  if (e.sets) {
    if (!words.empty() && words.back() != '\n') words += '\n';
    words += engine::valid_sets_text();
  }
  while (!words.empty() && words.back() == '\n') words.pop_back();
  return words;
}

// A thread count as engine::solve_rows takes it: 0 (one per CPU) to engine::kMostJobs.
int checked_jobs(int jobs) {
  if (jobs < 0 || jobs > engine::kMostJobs) {
    throw py::value_error("jobs: 0 (one thread per CPU) to " + std::to_string(engine::kMostJobs) + ", not " +
                          std::to_string(jobs));
  }
  return jobs;
}

// ---- The request ---------------------------------------------------------------------------------

// A str as UTF-8; one that UTF-8 cannot hold (a lone surrogate) raises UnicodeEncodeError.
std::string utf8(const py::handle v, const char* key) {
  if (!py::isinstance<py::str>(v)) throw py::type_error(std::string(key) + ": a str");
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(v.ptr(), &size);
  if (data == nullptr) throw py::error_already_set();
  return {data, static_cast<std::size_t>(size)};
}

// A text of the request's dict.
std::string text_item(const py::dict& d, const char* key) {
  if (!d.contains(key)) return {};
  return utf8(d[key], key);
}

bool flag_item(const py::dict& d, const char* key) {
  if (!d.contains(key)) return false;
  const py::handle v = d[key];
  if (!py::isinstance<py::bool_>(v)) throw py::type_error(std::string(key) + ": True or False");
  return v.cast<bool>();
}

std::vector<std::string> texts_item(const py::dict& d, const char* key) {
  std::vector<std::string> texts;
  if (!d.contains(key)) return texts;
  const py::handle list = d[key];
  if (!py::isinstance<py::list>(list)) throw py::type_error(std::string(key) + ": a list of str");
  const auto items = py::reinterpret_borrow<py::list>(list);
  std::transform(items.begin(), items.end(), std::back_inserter(texts), [key](const py::handle v) { return utf8(v, key); });
  return texts;
}

engine::RequestText request_text(const py::dict& d) {
  static constexpr std::array<const char*, 13> kKeys{"family", "compensated", "values", "sweeps", "unit",
                                                     "solver", "check", "blockage_tolerance", "frequency",
                                                     "wavelength", "horn", "feed_taper", "feed_q"};
  for (const auto& [key, value] : d) {
    const std::string name = py::str(key);
    if (std::find_if(kKeys.begin(), kKeys.end(), [&](const char* k) { return name == k; }) == kKeys.end()) {
      throw py::type_error("a request has no " + name);
    }
  }
  engine::RequestText t;
  if (d.contains("family")) t.family = text_item(d, "family");
  t.compensated = flag_item(d, "compensated");
  t.values = texts_item(d, "values");
  t.sweeps = texts_item(d, "sweeps");
  t.unit = text_item(d, "unit");
  if (d.contains("solver")) t.solver = text_item(d, "solver");
  t.check = flag_item(d, "check");
  t.blockage_tolerance = text_item(d, "blockage_tolerance");
  t.frequency = text_item(d, "frequency");
  t.wavelength = text_item(d, "wavelength");
  t.horn = text_item(d, "horn");
  t.feed_taper = text_item(d, "feed_taper");
  t.feed_q = text_item(d, "feed_q");
  return t;
}

// A request read, and the text it was read from, which a design's mesh or pattern reads again with
// their own options.
struct ReadRequest {
  engine::RequestText text;
  engine::Request request;
};

std::shared_ptr<const ReadRequest> read(engine::RequestText text) {
  auto read = std::make_shared<ReadRequest>();
  read->request = engine::read_request(text);
  read->text = std::move(text);
  return read;
}

// ---- A design -------------------------------------------------------------------------------------

// A NumPy array that owns `values`, of shape `shape`.
template <typename T, typename Item>
py::array owning_array(std::vector<Item>&& values, std::vector<py::ssize_t> shape) {
  auto* held = new std::vector<Item>(std::move(values));
  const py::capsule owner(held, [](void* p) { delete static_cast<std::vector<Item>*>(p); });
  return py::array_t<T>(shape, reinterpret_cast<const T*>(held->data()), owner);
}

py::dict mesh_arrays(engine::MeshArrays&& m) {
  static_assert(sizeof(std::array<double, 3>) == 3 * sizeof(double));
  static_assert(sizeof(std::array<std::uint32_t, 3>) == 3 * sizeof(std::uint32_t));
  py::dict d;
  const auto vertices = static_cast<py::ssize_t>(m.vertices.size());
  const auto faces = static_cast<py::ssize_t>(m.faces.size());
  d["vertices"] = owning_array<double>(std::move(m.vertices), {vertices, 3});
  d["faces"] = owning_array<std::uint32_t>(std::move(m.faces), {faces, 3});
  return d;
}

// One row of a request: a design, or a point with none.
class PyRow {
 public:
  PyRow(std::shared_ptr<const ReadRequest> request, engine::Row&& row)
      : request_(std::move(request)), row_(std::move(row)) {}

  const std::string& json() const { return row_.json; }

  std::string picture_svg(bool three_d) const {
    const py::gil_scoped_release unlocked;
    return engine::picture_svg(request_->request, row_.design, three_d);
  }

  // The request again with the mesh asked for at `tolerance` (empty: the default), so that the
  // tolerance is read and refused as --mesh-tolerance is.
  engine::Request mesh_request(const std::string& tolerance) const {
    engine::RequestText text = request_->text;
    text.mesh = true;
    text.mesh_tolerance = tolerance;
    return engine::read_request(text);
  }

  py::dict mesh(const std::string& tolerance) const {
    const engine::Request r = mesh_request(tolerance);
    engine::DesignMesh m;
    {
      const py::gil_scoped_release unlocked;
      m = engine::design_mesh(row_.design, r.mesh_tolerance);
    }
    py::dict d;
    d["main_reflector"] = mesh_arrays(std::move(m.main_reflector));
    d["subreflector"] = mesh_arrays(std::move(m.subreflector));
    return d;
  }

  py::bytes mesh_file(const std::string& format, const std::string& tolerance) const {
    const engine::Request r = mesh_request(tolerance);
    std::string bytes;
    {
      const py::gil_scoped_release unlocked;
      bytes = engine::mesh_file(r, row_.design, format, r.mesh_tolerance);
    }
    return py::bytes(bytes);
  }

  py::dict pattern(const std::vector<std::pair<std::string, std::string>>& options, bool no_directivity,
                   int jobs) const {
    engine::RequestText text = request_->text;
    text.pattern = options;
    text.no_directivity = no_directivity;
    const engine::Request r = engine::read_request(text);
    const int threads = checked_jobs(jobs);
    std::shared_ptr<const engine::DesignPattern> p;
    std::string csv;
    {
      const py::gil_scoped_release unlocked;
      p = engine::design_pattern(r, row_.design, threads);
      csv = engine::pattern_csv(*p);
    }
    return pattern_arrays(*p, csv);
  }

 private:
  // The cuts and the u–v grid from the --pattern file's text (its columns kind, phi, theta, u, v,
  // co_dBi, cross_dBi, co_phase, cross_phase, angle_unit): each cut's points in turn, in the order
  // of the azimuths, then the grid's row by row, v outer.
  static py::dict pattern_arrays(const engine::DesignPattern& p, const std::string& csv) {
    constexpr std::array<const char*, 6> kColumns{"u", "v", "co_dBi", "cross_dBi", "co_phase", "cross_phase"};
    const std::size_t n_cuts = p.pattern.cuts.size();
    const std::size_t n_points = n_cuts > 0 ? p.pattern.cuts.front().points.size() : 0;
    if (std::ranges::any_of(p.pattern.cuts, [n_points](const auto& cut) { return cut.points.size() != n_points; })) {
      throw std::runtime_error("the pattern's cuts are of different lengths");
    }
    std::vector<double> phi;
    std::vector<double> theta;
    std::array<std::vector<double>, 6> cuts;  // of kColumns: u, v, then the levels
    std::array<std::vector<double>, 6> uv;
    std::vector<std::string_view> f;
    std::size_t at = csv.find('\n') + 1;
    std::size_t row = 0;
    while (at < csv.size()) {
      at = csv_line(csv, at, f);
      if (f.size() != 10) throw std::runtime_error("a line of the pattern's CSV of " + std::to_string(f.size()) + " fields");
      std::array<std::vector<double>, 6>& into = f[0] == "cut" ? cuts : uv;
      if (f[0] == "cut") {
        if (row % n_points == 0) phi.push_back(number(f[1]));
        if (row < n_points) theta.push_back(number(f[2]));
        ++row;
      }
      for (std::size_t k = 0; k < kColumns.size(); ++k) into[k].push_back(number(f[3 + k]));
    }
    if (row != n_cuts * n_points) throw std::runtime_error("the pattern's CSV holds another count of points");
    py::dict d;
    d["phi"] = owning_array<double>(std::move(phi), {static_cast<py::ssize_t>(n_cuts)});
    d["theta"] = owning_array<double>(std::move(theta), {static_cast<py::ssize_t>(n_points)});
    const std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(n_cuts), static_cast<py::ssize_t>(n_points)};
    for (std::size_t k = 2; k < kColumns.size(); ++k) d[kColumns[k]] = owning_array<double>(std::move(cuts[k]), shape);
    // The figures as the JSON's "pattern" object (without the cuts' points), which the Python
    // layer reads.
    std::string figures;
    engine::append_pattern_json(figures, p, false);
    d["figures_json"] = figures;
    if (!uv[0].empty()) {
      // An N × N grid.
      py::ssize_t side = 0;
      while (static_cast<std::size_t>((side + 1) * (side + 1)) <= uv[0].size()) ++side;
      if (static_cast<std::size_t>(side * side) != uv[0].size()) throw std::runtime_error("the u-v grid is not square");
      py::dict grid;
      for (std::size_t k = 0; k < kColumns.size(); ++k) grid[kColumns[k]] = owning_array<double>(std::move(uv[k]), {side, side});
      d["uv"] = grid;
    }
    return d;
  }

  // A number of the pattern's CSV; an empty field (a level of none) is not a number.
  static double number(std::string_view field) {
    double v = std::numeric_limits<double>::quiet_NaN();
    if (field.empty()) return v;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), v);
    if (error != std::errc() || end != field.data() + field.size()) {
      throw std::runtime_error("the pattern's CSV holds \"" + std::string(field) + "\", no number");
    }
    return v;
  }

  std::shared_ptr<const ReadRequest> request_;
  engine::Row row_;
};

// ---- The request's rows ------------------------------------------------------------------------

// How often a table made on the main thread looks for Ctrl-C, at most.
constexpr std::chrono::milliseconds kPollEvery{50};

class PyRequest {
 public:
  explicit PyRequest(const py::dict& text) : read_(read(request_text(text))) {}

  std::vector<PyRow> solve(int jobs) const {
    const int threads = checked_jobs(jobs);
    std::vector<engine::Row> rows;
    {
      const py::gil_scoped_release unlocked;
      engine::solve_rows(read_->request, threads, true, [&rows](engine::Row&& row) { rows.push_back(std::move(row)); });
    }
    std::vector<PyRow> out;
    out.reserve(rows.size());
    std::ranges::transform(rows, std::back_inserter(out), [this](engine::Row& row) { return PyRow(read_, std::move(row)); });
    return out;
  }

  // The records of the rows, and their NumPy dtype's names, formats, offsets and item size.
  py::tuple table(int jobs, std::int64_t max_rows) const {
    const engine::Request& r = read_->request;
    checked_jobs(jobs);
    if (max_rows < 1) throw py::value_error("max_rows: a whole number above 0, not " + std::to_string(max_rows));
    const std::int64_t points = engine::row_count(r);
    if (points > max_rows) throw py::value_error(too_many(points, max_rows, "points"));
    // Ctrl-C: the interpreter's handler only sets a flag, which the main thread reads once it
    // holds the lock. So the main thread polls, taking the lock back at most every kPollEvery
    // (another Python thread may hold it for its switch interval, 5 ms); any other thread, which
    // signals never reach, does not.
    const py::module_ threading = py::module_::import("threading");
    const bool main_thread = threading.attr("current_thread")().is(threading.attr("main_thread")());
    auto polled = std::chrono::steady_clock::now();
    std::function<bool()> interrupted;
    if (main_thread) {
      interrupted = [&polled] {
        const auto now = std::chrono::steady_clock::now();
        if (now - polled < kPollEvery) return false;
        polled = now;
        const py::gil_scoped_acquire locked;
        return PyErr_CheckSignals() != 0;
      };
    }
    auto table = std::make_unique<Table>();
    {
      const py::gil_scoped_release unlocked;
      *table = make_table(r, jobs, max_rows, interrupted);
    }
    if (table->stopped == Stopped::kAsked) throw py::error_already_set();
    if (table->stopped == Stopped::kTooManyRows) {
      throw py::value_error(too_many(max_rows + 1, max_rows, "rows or more"));
    }
    py::list names;
    py::list formats;
    py::list offsets;
    for (const Column& c : table->layout.columns) {
      names.append(c.name);
      formats.append(c.format);
      offsets.append(c.offset);
    }
    const std::size_t size = table->layout.record_size;
    auto* records = table->records.release();
    const py::capsule owner(records, [](void* p) { delete[] static_cast<std::byte*>(p); });
    const py::array raw(py::dtype("u1"), {static_cast<py::ssize_t>(table->bytes)}, records, owner);
    return py::make_tuple(raw, names, formats, offsets, size);
  }

 private:
  static std::string too_many(std::int64_t n, std::int64_t max_rows, const char* what) {
    return "the request gives " + std::to_string(n) + " " + what + ", more than max_rows=" + std::to_string(max_rows) +
           " (each row of the table takes some 400 bytes)";
  }

  std::shared_ptr<const ReadRequest> read_;
};

}  // namespace

}  // namespace ombrelta::python

PYBIND11_MODULE(_ombrelta, m) {
  using ombrelta::python::PyRequest;
  using ombrelta::python::PyRow;
  namespace engine = ombrelta::engine;
  m.doc() = "The engine of ombrelta-design (python/ombrelta/__init__.py is the module's interface).";

  // pybind11's translator takes the exception by value.
  py::register_exception_translator([](std::exception_ptr p) {  // NOLINT(performance-unnecessary-value-param)
    try {
      if (p) std::rethrow_exception(p);
    } catch (const engine::UsageError& e) {
      PyErr_SetString(PyExc_ValueError, ombrelta::python::usage_words(e).c_str());
    } catch (const engine::MeshError& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    }
  });

  m.attr("most_jobs") = engine::kMostJobs;

  py::class_<PyRow>(m, "Row")
      .def_property_readonly("json", &PyRow::json)
      .def("picture_svg", &PyRow::picture_svg, py::arg("three_d"))
      .def("mesh", &PyRow::mesh, py::arg("tolerance"))
      .def("mesh_file", &PyRow::mesh_file, py::arg("format"), py::arg("tolerance"))
      .def("pattern", &PyRow::pattern, py::arg("options"), py::arg("no_directivity"), py::arg("jobs"));

  py::class_<PyRequest>(m, "Request")
      .def(py::init<const py::dict&>(), py::arg("text"))
      .def("solve", &PyRequest::solve, py::arg("jobs"))
      .def("table", &PyRequest::table, py::arg("jobs"), py::arg("max_rows"));
}
