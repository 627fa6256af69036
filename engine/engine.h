// The engine interface: what every front end of ombrelta-design (the command line, the Python
// module, the page) asks of the engine and what it gets back. A front end hands over the request
// as the engineer typed it (RequestText), so that every value is read by one reader and refused
// with one message, whichever front end it came through; it gets back the rows of the request,
// each a design or a point with none, numbered as the command line numbers them, with the JSON
// object of each (the one schema of a design: engine/json_writer.cc), and asks for the pictures,
// the meshes and the pattern of a design it holds.
//
// Nothing here knows of a command line, a file or a terminal: the command line's grammar, its
// files and signals, its progress line and its readable table are cli/'s.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/check.h"
#include "engine/pattern_output.h"
#include "engine/request.h"
#include "engine/study.h"

namespace ombrelta::engine {

/// A request as a front end receives it, every value as typed: the readers of read_request take
/// each one as the command line takes the same text (a number in decimal, a length with a unit of
/// its own such as "20cm", a frequency in GHz or with Hz, kHz, MHz or GHz). An empty text is a
/// value not given.
struct RequestText {
  std::string family = "cassegrain";  // cassegrain or gregorian
  bool compensated = false;
  std::vector<std::string> values;  // NAME=VALUE: "Dm=1.2", "Te=12", and the margin "CLR=0.01"
  std::vector<std::string> sweeps;  // NAME=START:STOP:STEP: at most two, the first outermost
  std::string unit;                 // the label of every length, e.g. "mm"
  std::string solver = "complete";  // complete or dialogue
  bool check = false;
  std::string blockage_tolerance;   // percent, with check and horn
  // The antenna figures' inputs.
  std::string frequency;
  std::string wavelength;
  std::string horn;
  std::string feed_taper;
  std::string feed_q;
  // The radiation pattern: each option by its command-line name ("--phi" → "0,90"), and its flags.
  std::vector<std::pair<std::string, std::string>> pattern;
  bool pattern_cuts = false;
  bool no_directivity = false;
  // The meshes: wanted (their tolerance a length, empty for the default) and, with a sweep, the
  // row whose design they are of ("" for none).
  bool mesh = false;
  std::string mesh_tolerance;
  std::string row;
  bool json = true;  // the rows' JSON objects are wanted (the pattern's cuts go in them alone)
};

/// What a request that cannot be made says, word for word as the command line's usage error says
/// it (without the program's name before it); with `sets`, the sets that fix a design follow it
/// there (valid_sets_text).
struct UsageError : std::runtime_error {
  UsageError(const std::string& what, bool with_sets) : std::runtime_error(what), sets(with_sets) {}
  bool sets;
};

/// The request of `text`; throws UsageError.
Request read_request(const RequestText& text);

/// What follows a usage error about the parameters: the heading and the sets that fix a design.
std::string valid_sets_text();

/// One row of the results: a design, or a point of the request with none (design.solutions 0,
/// design.none saying why and the feasible intervals).
struct Row {
  Design design;
  std::optional<CheckReport> check;  // with the request's check, of a design
  std::string json;                  // its JSON object, as the command line writes it, no line break
};

/// What a request gives, in row order.
struct Results {
  std::vector<Row> rows;
  std::int64_t designs = 0;        // rows that are designs
  std::int64_t failed = 0;         // designs that failed a check
  std::vector<std::string> notes;  // what the command line says of them on standard error
};

/// Every row of `r`, solved on `jobs` threads (0: one per CPU), their branches numbered along a
/// sweep as the command line numbers them; `each` gets them in row order on the calling thread.
/// Stops at the next point once `stop` is set. With json false, the rows' JSON is left empty.
void solve_rows(const Request& r, int jobs, bool json, const std::function<void(Row&&)>& each,
                const std::atomic<bool>* stop = nullptr);

/// solve_rows into Results, with the notes.
Results solve(const Request& r, int jobs = 0);

/// The CSV of the rows, header first, as the command line's --csv writes it.
std::string csv_text(const Request& r, const Results& results);

/// A design's picture as SVG text: its section to scale, or with `three_d` both reflectors in
/// three dimensions; empty when it cannot be drawn (a coordinate not finite, or, in three
/// dimensions, a design that cannot be meshed).
std::string picture_svg(const Request& r, const Design& d, bool three_d = false);

/// A picture's title: the family, the prescribed values as typed and the solution of several, in
/// a line that fits the page: "Open Cassegrain antenna F 1 m, To 45°, Ds 0.2 m, Te 15°, in three
/// dimensions" (or what `end` says instead of ", in three dimensions").
std::string view_title(const Request& r, const Design& d, std::string_view end = ", in three dimensions");

/// A sweep's plots of its solved quantities as SVG text, of the rows of `results`.
std::string sweep_plot_svg(const Request& r, const Results& results);

/// The points along both sections of a design, as the command line's --points CSV.
std::string section_points_csv(const Request& r, const Design& d);

/// A reflector's mesh in the frame of geometry.frame_3d: vertices and the triangles' vertex
/// indices, counter-clockwise seen from the reflecting side.
struct MeshArrays {
  std::vector<std::array<double, 3>> vertices;
  std::vector<std::array<std::uint32_t, 3>> faces;
};
struct DesignMesh {
  MeshArrays main_reflector;
  MeshArrays subreflector;
};

/// A design that cannot be meshed, in words.
struct MeshError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Both reflectors' meshes at `tolerance` (a length in the design's unit; none: the mesher's
/// default); throws MeshError.
DesignMesh design_mesh(const Design& d, std::optional<double> tolerance);

/// A mesh file's bytes: "stl-main", "stl-sub", "obj" or "rims", as --stl, --obj and --rims write
/// them; throws MeshError, and std::invalid_argument for another format.
std::string mesh_file(const Request& r, const Design& d, const std::string& format,
                      std::optional<double> tolerance);

/// The radiation pattern of a design (engine/pattern_output.h) with the request's antenna inputs
/// and pattern options, on `jobs` threads (0: every core); throws UsageError for a request the
/// design cannot be sampled for, or that lacks the wavelength or the feed.
std::shared_ptr<const DesignPattern> design_pattern(const Request& r, const Design& d, int jobs = 0);

}  // namespace ombrelta::engine
