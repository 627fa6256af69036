// The engine interface (engine/engine.h) beside the command line that stands on it: the same
// request through both gives the same bytes of JSON and CSV, the same pictures and mesh files, and
// the same words for what is wrong.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "engine/engine.h"
#include "tests/test_support.h"

namespace ombrelta {
namespace {

using testing::run_design;

// A request as the engine takes it, and the same as command-line arguments.
struct Case {
  std::string name;
  engine::RequestText text;
};

// Turns a request into the arguments the command needs for the same work. A field at its default,
// an empty string or a false flag adds nothing, so the family "cassegrain" and the solver
// "complete" are left for the command to assume. The sweep_branches case becomes --sweep,
// Ds=0.3:0.34:0.005, F=1, To=45, Te=15. A request field that a test sets but this function does
// not pass on would have the two sides solving different requests.
std::vector<std::string> arguments_of(const engine::RequestText& t) {
  std::vector<std::string> a;
  if (t.family != "cassegrain") a.insert(a.end(), {"--family", t.family});
  if (t.compensated) a.emplace_back("--compensated");
  if (!t.unit.empty()) a.insert(a.end(), {"--unit", t.unit});
  if (t.solver != "complete") a.insert(a.end(), {"--solver", t.solver});
  if (t.check) a.emplace_back("--check");
  // The table points at the request's own strings instead of copying them, which holds because t
  // outlives the loop.
  const std::pair<const char*, const std::string*> options[] = {{"--frequency", &t.frequency},
                                                                {"--wavelength", &t.wavelength},
                                                                {"--horn", &t.horn},
                                                                {"--feed-taper", &t.feed_taper},
                                                                {"--feed-q", &t.feed_q}};
  for (const auto& [flag, value] : options) {
    if (!value->empty()) a.insert(a.end(), {flag, *value});
  }
  for (const std::string& s : t.sweeps) a.insert(a.end(), {"--sweep", s});
  a.insert(a.end(), t.values.begin(), t.values.end());
  return a;
}

// Builds a request from its values and sweeps alone. The family, solver, unit and antenna fields
// keep the defaults of RequestText, and callers set them afterwards.
engine::RequestText text(std::vector<std::string> values, std::vector<std::string> sweeps = {}) {
  engine::RequestText t;
  t.values = std::move(values);
  t.sweeps = std::move(sweeps);
  return t;
}

// Each name becomes the suffix of a test's name, so it must be unique and made of letters, digits
// and underscores only.
std::vector<Case> cases() {
  std::vector<Case> c;
  c.push_back({"classical", text({"F=1", "To=45", "Ds=0.2", "Te=15"})});
  c.push_back({"two_solutions", text({"F=1", "To=45", "Ds=0.33", "Te=15"})});
  c.push_back({"no_design", text({"Dm=1", "F=0.1", "Te=80", "Lm=5"})});
  // A sweep through the fold of Ds: its branches are numbered along it.
  c.push_back({"sweep_branches", text({"F=1", "To=45", "Te=15"}, {"Ds=0.3:0.34:0.005"})});
  // Two sweeps cross into a grid: To at 40, 45 and 50 with Ds at 0.2, 0.25 and 0.3, nine points.
  c.push_back({"grid", text({"F=1", "Te=15"}, {"To=40:50:5", "Ds=0.2:0.3:0.05"})});
  engine::RequestText antenna = text({"Dm=1200", "F=900", "Te=12", "Lm=500"});
  antenna.unit = "mm";
  antenna.frequency = "12";
  antenna.feed_taper = "-10";
  antenna.horn = "40";
  antenna.check = true;
  c.push_back({"antenna_checked", antenna});
  // Copied once the antenna request is complete, so it carries the same unit, frequency, taper,
  // horn and check and differs only in being compensated. A field set on the antenna after this
  // line would not reach it.
  engine::RequestText compensated = antenna;
  compensated.compensated = true;
  c.push_back({"compensated", compensated});
  engine::RequestText gregorian = text({"F=1", "To=45", "Ds=0.2", "Te=15"});
  gregorian.family = "gregorian";
  gregorian.check = true;
  c.push_back({"gregorian", gregorian});
  engine::RequestText dialogue = text({"F=1", "To=45", "Ds=0.2", "Te=15"});
  dialogue.solver = "dialogue";
  c.push_back({"dialogue", dialogue});
  return c;
}

// A row's JSON has no line end of its own, and the command writes one object per line, so the
// newline is added here before the bytes are compared.
std::string joined_json(const engine::Results& results) {
  std::string out;
  for (const engine::Row& row : results.rows) out += row.json + "\n";
  return out;
}

class SameRequest : public ::testing::TestWithParam<Case> {};

TEST_P(SameRequest, GivesTheCommandLinesJsonAndCsvByteForByte) {
  const engine::RequestText& t = GetParam().text;
  std::vector<std::string> json_args = arguments_of(t);
  json_args.insert(json_args.begin(), "--json");
  const testing::Run json = run_design(json_args);
  std::vector<std::string> csv_args = arguments_of(t);
  csv_args.insert(csv_args.begin(), "--csv");
  const testing::Run csv = run_design(csv_args);

  // Two empty outputs would compare equal, so the command must first have written something; its
  // standard error is shown if it has not.
  ASSERT_FALSE(json.out.empty()) << json.err;
  // Asks for more than the header line. A header of 4 characters with its newline at index 3 gives
  // 4 > 4, which fails until a row follows it.
  ASSERT_GT(csv.out.size(), csv.out.find('\n') + 1) << csv.err;
  const engine::Request r = engine::read_request(t);
  const engine::Results results = engine::solve(r, 3);
  EXPECT_EQ(joined_json(results), json.out);
  EXPECT_EQ(engine::csv_text(r, results), csv.out);
  // Threads never change the rows.
  EXPECT_EQ(joined_json(engine::solve(r, 1)), json.out);
}

INSTANTIATE_TEST_SUITE_P(EngineInterface, SameRequest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

TEST(EngineInterface, RowsAreNumberedAndTheirBranchesNamedAlongASweep) {
  const engine::Request r = engine::read_request(text({"F=1", "To=45", "Te=15"}, {"Ds=0.3:0.34:0.005"}));
  const engine::Results results = engine::solve(r);
  ASSERT_FALSE(results.rows.empty());
  std::int64_t row = 0;
  bool two_branches = false;
  for (const engine::Row& x : results.rows) {
    // Row numbers start at 1 and rise by one from row to row, counting the two branches of a point
    // separately.
    EXPECT_EQ(x.design.row, ++row);
    if (x.design.solutions == 2) {
      EXPECT_NE(x.design.branch, 0);
      two_branches = two_branches || x.design.branch == 2;
    }
    if (x.design.solutions == 0) {
      EXPECT_EQ(x.design.branch, 0);
    }
  }
  // Without this the loop would also pass on a sweep that never reached a second branch, leaving
  // the branch rule untested.
  EXPECT_TRUE(two_branches);
  EXPECT_GT(results.designs, 0);
}

TEST(EngineInterface, RefusesWithTheCommandLinesWords) {
  const std::vector<engine::RequestText> bad = {
      text({"Dm=1", "F=1", "To=45"}),                   // three parameters
      text({"Dm=1", "F=1", "To=45", "Ds=0.2"}),         // over-determined
      text({"F=nan", "To=45", "Ds=0.2", "Te=15"}),      // not a number
      text({"F=-1", "To=45", "Ds=0.2", "Te=15"}),       // outside the domain
      text({"F=1", "Te=15", "Ds=0.2"}, {"To=40:50:0"}),  // a step that does not move
      text({"F=1", "To=45", "Ds=0.2", "Te=15", "CLR=1", "CLR=2"}),
  };
  engine::RequestText frequency = text({"F=1", "To=45", "Ds=0.2", "Te=15"});
  frequency.frequency = "12e9";
  frequency.unit = "m";
  engine::RequestText family = text({"F=1", "To=45", "Ds=0.2", "Te=15"});
  family.family = "newtonian";
  std::vector<engine::RequestText> all = bad;
  all.push_back(frequency);
  all.push_back(family);
  for (const engine::RequestText& t : all) {
    const testing::Run cli = run_design(arguments_of(t));
    // Status 2 is the command's usage error. The assertion ends the whole test at the first
    // request the command accepts, since there would then be no refusal to compare.
    ASSERT_EQ(cli.status, 2) << cli.err;
    try {
      (void)engine::read_request(t);
      ADD_FAILURE() << "accepted: " << cli.err;
    } catch (const engine::UsageError& e) {
      // Rebuilds the start of the command's standard error: prefix, message, newline, then the
      // list of valid sets when the error asks for it. Only the start is compared because the
      // command goes on to print its usage.
      std::string said = std::string(engine::kMessagePrefix) + e.what() + "\n";
      if (e.sets) said += engine::valid_sets_text();
      EXPECT_TRUE(cli.err.starts_with(said)) << cli.err << "\nengine: " << said;
    }
  }
}

TEST(EngineInterface, PicturesAndMeshFilesAreTheCommandLinesFiles) {
  testing::ScratchDir dir;
  const engine::RequestText t = text({"F=1", "To=45", "Ds=0.2", "Te=15"});
  const std::string svg = dir.file("d.svg");
  const std::string view = dir.file("v.svg");
  const std::string obj = dir.file("d.obj");
  std::vector<std::string> a = arguments_of(t);
  // The tolerance given here as text must equal the 0.001 passed to mesh_file and design_mesh
  // below, or the meshes would be divided differently.
  a.insert(a.begin(), {"--svg", svg, "--obj", obj, "--mesh-tolerance", "0.001"});
  ASSERT_EQ(run_design(a).status, 0);
  std::vector<std::string> b = arguments_of(t);
  b.insert(b.begin(), {"--svg", view, "--view", "3d"});
  ASSERT_EQ(run_design(b).status, 0);

  const engine::Request r = engine::read_request(t);
  const engine::Results results = engine::solve(r);
  ASSERT_EQ(results.rows.size(), 1u);
  // A reference into results, which must stay alive and unchanged while d is used.
  const engine::Design& d = results.rows.front().design;
  EXPECT_EQ(engine::picture_svg(r, d), testing::read_file(svg));
  EXPECT_EQ(engine::picture_svg(r, d, true), testing::read_file(view));
  EXPECT_EQ(engine::mesh_file(r, d, "obj", 0.001), testing::read_file(obj));

  // The arrays are the OBJ's vertices and faces: one "v" line per vertex, one "f" line per face.
  const engine::DesignMesh m = engine::design_mesh(d, 0.001);
  const std::string text_obj = testing::read_file(obj);
  std::size_t v = 0;
  std::size_t f = 0;
  for (std::size_t at = 0; at < text_obj.size();) {
    const std::size_t end = text_obj.find('\n', at);
    const std::string_view line(text_obj.data() + at, (end == std::string::npos ? text_obj.size() : end) - at);
    // The space after the letter matters: it keeps other OBJ records such as "vn" and "vt" out of
    // the vertex count.
    if (line.starts_with("v ")) ++v;
    if (line.starts_with("f ")) ++f;
    // Steps past the newline, or to the end when the last line has none. In "v 0\nf 1" the first
    // newline is at 3, so the next line starts at 4, and the one after that ends the loop at 7.
    at = end == std::string::npos ? text_obj.size() : end + 1;
  }
  // Both surfaces share one OBJ file, so their counts are added before the comparison.
  EXPECT_EQ(m.main_reflector.vertices.size() + m.subreflector.vertices.size(), v);
  EXPECT_EQ(m.main_reflector.faces.size() + m.subreflector.faces.size(), f);
  EXPECT_THROW((void)engine::mesh_file(r, d, "ply", {}), std::invalid_argument);
}

TEST(EngineInterface, APointWithNoDesignHasNoPictureAndNoMesh) {
  const engine::Request r = engine::read_request(text({"Dm=1", "F=0.1", "Te=80", "Lm=5"}));
  const engine::Results results = engine::solve(r);
  // A point without a design still gives a row, which carries the reason in none, while the count
  // of designs stays at 0. Its picture is an empty string, but asking for its mesh throws.
  ASSERT_EQ(results.rows.size(), 1u);
  const engine::Design& d = results.rows.front().design;
  EXPECT_EQ(d.solutions, 0);
  ASSERT_TRUE(d.none);
  EXPECT_TRUE(engine::picture_svg(r, d).empty());
  EXPECT_THROW((void)engine::design_mesh(d, {}), engine::MeshError);
  EXPECT_EQ(results.designs, 0);
}

TEST(EngineInterface, StopsAtTheNextPointOnceAsked) {
  // About 1001 values of To by 21 of Ds, some 21,000 points, so the tenth row comes long before
  // the sweep would end by itself.
  const engine::Request r = engine::read_request(text({"F=1", "Te=15"}, {"To=20:70:0.05", "Ds=0.1:0.3:0.01"}));
  std::atomic<bool> stop{false};
  std::int64_t rows = 0;
  // The callback raises the flag at exactly the tenth row and nothing lowers it again. The flag is
  // atomic because it is shared with the solver's two threads; rows is a plain integer, so the
  // count relies on the callback never running twice at once.
  engine::solve_rows(r, 2, false, [&](engine::Row&&) {
    if (++rows == 10) stop = true;
  }, &stop);
  // The block under way when it was set is handed over whole, and no other after it: the rows of
  // one block at most past the tenth.
  EXPECT_GE(rows, 10);
  EXPECT_LE(rows, 10 + engine::kBlockRows * 2);
}

}  // namespace
}  // namespace ombrelta
