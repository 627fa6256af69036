// The page's API on the engine interface (web/api.h) and `ombrelta-design --serve`, each beside
// the command line: the same request gives the same designs, the same files and the same words
// for what is wrong.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"
#include "web/api.h"
#include "web_test_support.h"

namespace ombrelta::testing {
namespace {

using nlohmann::json;

// The command line's JSON objects, one a line.
std::vector<json> json_lines(const std::string& out) {
  // Cuts the text at its line feeds and parses each piece. For two lines holding {} the feeds are
  // found at 2 and 5, so at goes 0, 3, 6 and the loop ends at the size with two objects. Empty
  // output gives an empty vector; an empty line between objects would make parse throw and fail
  // the test.
  std::vector<json> objects;
  for (std::size_t at = 0; at < out.size();) {
    const std::size_t end = out.find('\n', at);
    objects.push_back(json::parse(out.substr(at, end - at)));
    // With no last line feed, find gives npos: substr cuts the oversized length down to the rest
    // of the text, and at must jump to the size, because npos + 1 wraps to 0 and would start over
    // without end.
    at = end == std::string::npos ? out.size() : end + 1;
  }
  return objects;
}

// Runs the built program as a process of its own, so the exit status and both streams are those a
// shell would get.
testing::Run design_command(std::vector<std::string> arguments) {
  RunOptions options;
  options.program = OMBRELTA_DESIGN_BINARY;
  options.arguments = std::move(arguments);
  return run_process(options);
}

// The same request as kAntennaRequest, option for field. A change to one has to be made in the
// other, or the comparisons of designs fail.
const std::vector<std::string> kAntenna = {"--unit", "mm",  "--frequency", "12",     "--feed-taper", "-10",
                                           "--horn", "40",  "Dm=1200",     "F=900",  "Te=12",        "Lm=500"};
// Values stand both as text and as bare numbers ("1200" beside 900), so both forms must reach the
// engine as what the command line reads.
constexpr std::string_view kAntennaRequest =
    R"({"values":{"Dm":"1200","F":900,"Te":"12","Lm":500},"unit":"mm","frequency":"12","feed_taper":-10,"horn":"40"})";

// One reply carries the designs and the CSV together, while the program prints one form a run, so
// each body is held against two runs with the same arguments.
TEST(PageApi, GivesTheCommandLinesDesignsAndCsv) {
  struct Case {
    std::string body;
    std::vector<std::string> arguments;
  };
  const std::vector<Case> cases = {
      {std::string(kAntennaRequest), kAntenna},
      {R"({"family":"gregorian","compensated":true,"values":{"Dm":1,"F":1,"To":40,"Te":12},"margin":"0.3"})",
       {"--family", "gregorian", "--compensated", "Dm=1", "F=1", "To=40", "Te=12", "CLR=0.3"}},
      {R"({"values":{"F":1,"To":45,"Te":15},"sweeps":["Ds=0.3:0.34:0.005"]})",
       {"--sweep", "Ds=0.3:0.34:0.005", "F=1", "To=45", "Te=15"}},
      {R"({"values":{"Dm":1,"F":0.1,"Te":80,"Lm":5}})", {"Dm=1", "F=0.1", "Te=80", "Lm=5"}},
  };
  for (const Case& c : cases) {
    const web::Reply reply = web::design_reply(c.body);
    // Ends the test on an error reply: j below is const, and its operator[] needs the key to be
    // there.
    ASSERT_EQ(reply.status, 200) << reply.body;
    const json j = json::parse(reply.body);
    std::vector<std::string> as_json = c.arguments;
    as_json.insert(as_json.begin(), "--json");
    // The vector of objects becomes a JSON array, so the number of designs, their order and their
    // fields must all agree.
    EXPECT_EQ(j["designs"], json(json_lines(design_command(as_json).out))) << c.body;
    std::vector<std::string> as_csv = c.arguments;
    as_csv.insert(as_csv.begin(), "--csv");
    EXPECT_EQ(j["csv"], design_command(as_csv).out) << c.body;
  }
}

TEST(PageApi, DrawsTheSolutionAskedForAndMeshesIt) {
  ScratchDir dir;
  const std::vector<std::string> two = {"F=1", "To=45", "Ds=0.33", "Te=15"};
  std::vector<std::string> arguments = two;
  // These values have two designs, and the program then puts the solution's number into the file
  // names: d.svg is written as d-2.svg for the second, the one the page is asked for below.
  arguments.insert(arguments.begin(), {"--svg", dir.file("d.svg"), "--obj", dir.file("d.obj")});
  ASSERT_EQ(design_command(arguments).status, 0);
  // Left without its closing brace, so that the design request can close it and the mesh request
  // can first add its format.
  const std::string body = R"({"values":{"F":1,"To":45,"Ds":0.33,"Te":15},"solution":2)";
  const json j = json::parse(web::design_reply(body + "}").body);
  EXPECT_EQ(j["designs"].size(), 2u);
  EXPECT_EQ(j["svg"], read_file(dir.file("d-2.svg")));
  const web::Reply obj = web::mesh_reply(body + R"(,"format":"obj"})");
  ASSERT_EQ(obj.status, 200) << obj.body;
  EXPECT_EQ(obj.body, read_file(dir.file("d-2.obj")));
  // One past the two designs there are: an error status, not an empty mesh.
  const web::Reply third = web::mesh_reply(R"({"values":{"F":1,"To":45,"Ds":0.33,"Te":15},"solution":3,"format":"obj"})");
  EXPECT_EQ(third.status, 400);
}

TEST(PageApi, RefusesInTheCommandLinesWordsAndSaysWhatIsWrongWithTheJson) {
  struct Case {
    std::string body;
    std::vector<std::string> arguments;  // the same request on the command line; none: JSON alone
    std::string_view says;               // for the JSON's own faults
  };
  // The last case is refused for its size: To from 10 to 80 by 0.01 is 7001 values with both ends,
  // Ds from 0.1 to 0.3 by 0.01 is 21, together 147021 points against the limit of 20000.
  const std::vector<Case> cases = {
      {R"({"values":{"Dm":1,"F":1,"To":45}})", {"Dm=1", "F=1", "To=45"}, ""},
      {R"({"values":{"F":"x","To":45,"Ds":0.2,"Te":15}})", {"F=x", "To=45", "Ds=0.2", "Te=15"}, ""},
      {R"({"values":{"F":1,"To":45,"Ds":0.2,"Te":15},"frequency":"12e9","unit":"m"})",
       {"--frequency", "12e9", "--unit", "m", "F=1", "To=45", "Ds=0.2", "Te=15"}, ""},
      {R"({"family":"newtonian","values":{"F":1,"To":45,"Ds":0.2,"Te":15}})",
       {"--family", "newtonian", "F=1", "To=45", "Ds=0.2", "Te=15"}, ""},
      // The values in the order they were written, as the command line takes its arguments: the
      // first refused is the first written, and the five given are named in that order.
      {R"({"values":{"Te":"x","Dm":"y","F":900,"Lm":500}})", {"Te=x", "Dm=y", "F=900", "Lm=500"}, ""},
      {R"({"values":{"Dm":1,"F":900,"Te":12,"Lm":500,"To":3}})", {"Dm=1", "F=900", "Te=12", "Lm=500", "To=3"}, ""},
      {"{", {}, "not JSON"},
      {"[]", {}, "a JSON object"},
      {R"({"value":{}})", {}, "\"value\": no such field"},
      {R"({"values":{"F":[1]}})", {}, "\"values.F\" is a number or a text"},
      {R"({"values":{"F":1,"To":45,"Ds":0.2,"Te":15},"check":"yes"})", {}, "\"check\" is true or false"},
      {R"({"values":{"F":1,"Te":15},"sweeps":["To=10:80:0.01","Ds=0.1:0.3:0.01"]})", {}, "more than the 20000"},
  };
  for (const Case& c : cases) {
    const web::Reply reply = web::design_reply(c.body);
    ASSERT_EQ(reply.status, 400) << c.body;
    const std::string error = json::parse(reply.body)["error"];
    if (c.arguments.empty()) {
      EXPECT_NE(error.find(c.says), std::string::npos) << error;
      continue;
    }
    const testing::Run cli = design_command(c.arguments);
    ASSERT_EQ(cli.status, 2);
    // Compares only the start, since the program may print more after the error, such as its usage
    // line.
    EXPECT_TRUE(cli.err.starts_with("ombrelta-design: " + error)) << cli.err << "\npage: " << error;
  }
}

// ombrelta-design --serve runs the page's server: it says where, answers with the engine's
// designs, and stops on SIGTERM with status 0.
TEST(DesignServe, ServesTheEnginesDesignsAndStopsOnSigterm) {
  // Port 0 has the system pick a free port, so the test needs no fixed one; port() must then give
  // the port picked.
  ServedCommand served({"--port", "0", "--jobs", "2"});
  ASSERT_NE(served.port(), 0) << served.said();
  EXPECT_EQ(raw_request(served.port(), http_request("GET", "/")).status, 200);
  const RawReply reply = raw_request(served.port(), http_request("POST", "/api/design", kAntennaRequest));
  ASSERT_EQ(reply.status, 200) << reply.body;
  std::vector<std::string> as_json = kAntenna;
  as_json.insert(as_json.begin(), "--json");
  EXPECT_EQ(json::parse(reply.body)["designs"], json(json_lines(design_command(as_json).out)));
  EXPECT_EQ(served.stop(SIGTERM), 0);
  // Looked at after stop has returned, when the last words are out; ends_with also fails if
  // anything follows them.
  EXPECT_TRUE(served.said().ends_with("ombrelta-design: stopped by SIGTERM, every request under way answered\n"))
      << served.said();
}

}  // namespace
}  // namespace ombrelta::testing
