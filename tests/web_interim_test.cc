// The stand-in API (web/interim_api.h): a request of the page gives what the command line gives for
// the same values, its errors the command line's words.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cli/run.h"
#include "test_support.h"
#include "web/interim_api.h"
#include "web_test_support.h"

namespace ombrelta::testing {
namespace {

using nlohmann::json;

// ombrelta-design in this process: its status, standard output and standard error.
testing::Run command(const std::vector<std::string>& arguments) {
  // The command writes to the descriptors of these two files, and their content is read only once
  // it has returned, so the run holds the complete output.
  const CaptureFile out;
  const CaptureFile err;
  testing::Run run;
  run.status = cli::run_command(arguments, out.fd(), err.fd());
  run.out = out.content();
  run.err = err.content();
  return run;
}

// A line counts only if its line feed is found: text after the last one is dropped, not parsed, so
// a final object without a line feed would show up as a missing row in the comparisons.
std::vector<json> json_lines(const std::string& text) {
  std::vector<json> rows;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    rows.push_back(json::parse(text.substr(at, end - at)));
  }
  return rows;
}

// Every field of the request set, each to a value that shows if it went to another option.
constexpr const char* kEveryField = R"({
  "family": "cassegrain", "compensated": false,
  "values": {"Dm": "1200", "F": 900, "Te": "12", "Lm": "500"},
  "margin": "2", "sweeps": [], "unit": "mm", "frequency": "12", "wavelength": "",
  "horn": "40", "feed_taper": "-10", "feed_q": "", "check": true, "solution": 1})";
// The margin of 2 is written CLR=2 here. The family, compensated, the blank wavelength and feed_q,
// the empty sweeps and the solution have no argument in this list, so the comparison also needs
// those fields to mean the same as leaving the option out.
const std::vector<std::string> kEveryOption{"--unit",        "mm",  "--frequency", "12",  "--horn", "40",
                                            "--feed-taper", "-10", "--check",     "Dm=1200", "F=900",
                                            "Te=12",        "Lm=500", "CLR=2"};

TEST(WebInterimApi, GivesTheCommandLinesDesignsCsvAndPictures) {
  const web::Reply reply = web::interim_api().design(kEveryField);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.content_type, "application/json");
  const json answer = json::parse(reply.body);

  std::vector<std::string> arguments{"--json"};
  // The output form stays at index 0, so that the second run can swap --json for --csv and keep
  // the rest of the request unchanged.
  arguments.insert(arguments.end(), kEveryOption.begin(), kEveryOption.end());
  const testing::Run json_run = command(arguments);
  ASSERT_EQ(json_run.status, 0) << json_run.err;
  EXPECT_EQ(answer["designs"], json(json_lines(json_run.out)));
  EXPECT_EQ(answer["designs"][0]["margin"], 2);  // CLR reached the design
  EXPECT_TRUE(answer["designs"][0].contains("check"));

  arguments[0] = "--csv";
  EXPECT_EQ(answer["csv"], command(arguments).out);

  // The type is asserted before the text is taken: a picture that could not be drawn is null, and
  // get on a null throws instead of reporting a failed check.
  ASSERT_TRUE(answer["svg"].is_string());
  EXPECT_TRUE(answer["svg"].get<std::string>().starts_with("<?xml"));
  EXPECT_NE(answer["svg"].get<std::string>().find("<svg"), std::string::npos);
  ASSERT_TRUE(answer["view3d"].is_string());
  EXPECT_NE(answer["view3d"].get<std::string>().find("in three dimensions"), std::string::npos);
  EXPECT_NE(answer["svg"], answer["view3d"]);
  EXPECT_TRUE(answer["notes"].is_array());
}

TEST(WebInterimApi, GivesAPointWithNoDesignItsReasonAndIntervals) {
  // Dm F Ds Te with Te above THS: Dm alone can move to make a design, above 3.19875 (Dm 1 F 3 Ds 0.9
  // Te 10: THS is 5.338°, and it grows with Dm until it passes Te).
  const web::Reply reply = web::interim_api().design(R"({"values": {"Dm": 1, "F": 3, "Ds": 0.9, "Te": 10}})");
  // A point without a design is still an answer to a well-formed request: status 200, with the
  // reason inside the design. Only the mesh call turns the same point into an error.
  ASSERT_EQ(reply.status, 200) << reply.body;
  const json design = json::parse(reply.body)["designs"][0];
  EXPECT_EQ(design["status"], "no design");
  EXPECT_EQ(design["solutions"], 0);
  EXPECT_NE(design["why"].get<std::string>().find("a Cassegrain subreflector needs Te < THS"), std::string::npos);
  ASSERT_EQ(design["feasible"]["DM"].size(), 1U);
  // Each interval is a pair of lower and upper end. The lower end is where THS, growing with Dm,
  // reaches the Te of 10, hence a tolerance and not an exact match; a null upper end means no
  // limit was met.
  EXPECT_NEAR(design["feasible"]["DM"][0][0].get<double>(), 3.19875, 1e-5);
  EXPECT_TRUE(design["feasible"]["DM"][0][1].is_null());  // open to the domain's bound
  // An empty list, not a missing key: no value of F alone makes a design while the others stay as
  // given.
  EXPECT_EQ(design["feasible"]["F"], json::array());
  EXPECT_TRUE(json::parse(reply.body)["svg"].is_null());
}

TEST(WebInterimApi, DrawsTheSolutionAsked) {
  // A Gregorian Dm F Te Lm set of two designs.
  const std::string request = R"({"family": "gregorian", "unit": "mm",
      "values": {"Dm": "1000", "F": "500", "Te": "4", "Lm": "400"}, "solution": )";
  // The request text stops right after the solution's colon, so each pass adds the number and the
  // closing brace.
  std::vector<json> answers;
  for (const char* k : {"1", "2", "3"}) {
    const web::Reply reply = web::interim_api().design(request + k + "}");
    // Holds for solution 3 as well: asking to draw a design that is not there leaves the pictures
    // null but is no error, as the designs themselves are still given.
    ASSERT_EQ(reply.status, 200) << reply.body;
    answers.push_back(json::parse(reply.body));
  }
  ASSERT_EQ(answers[0]["designs"].size(), 2U);
  EXPECT_EQ(answers[0]["designs"][1]["solution"], 2);
  EXPECT_EQ(answers[0]["designs"], answers[1]["designs"]);  // every design whichever is drawn
  ASSERT_TRUE(answers[1]["svg"].is_string());
  EXPECT_NE(answers[0]["svg"], answers[1]["svg"]);
  EXPECT_NE(answers[0]["view3d"], answers[1]["view3d"]);
  EXPECT_TRUE(answers[2]["svg"].is_null());  // there is no third
}

TEST(WebInterimApi, SweepsAndPlots) {
  // The sweep takes in both ends: To is 40, 45 and 50, three rows, so index 2 is the row at 50.
  const web::Reply reply = web::interim_api().design(
      R"({"unit": "mm", "values": {"F": "900", "Ds": "100", "Te": "12"}, "sweeps": ["To=40:50:5"]})");
  ASSERT_EQ(reply.status, 200) << reply.body;
  const json answer = json::parse(reply.body);
  ASSERT_EQ(answer["designs"].size(), 3U);
  // The parameter is typed To but comes back under the key THO.
  EXPECT_EQ(answer["designs"][2]["quantities"]["THO"], 50);
  EXPECT_NE(answer["svg"].get<std::string>().find("To from 40 to 50 by 5"), std::string::npos);
  // A sweep is drawn as one plot in svg; there is no single design to show in three dimensions.
  EXPECT_TRUE(answer["view3d"].is_null());
}

TEST(WebInterimApi, AnswersBadValues400WithTheCommandLinesWords) {
  struct Case {
    const char* request;
    std::vector<std::string> arguments;  // the same request on the command line
  };
  // Options are joined to their values with an equals sign here, so a value that itself holds one,
  // as in --sweep=Lm=1:2:0, must be split at the first sign only.
  const Case kCases[] = {
      {R"({"values": {"Dm": "x", "F": "900", "Te": "12", "Lm": "500"}})", {"Dm=x", "F=900", "Te=12", "Lm=500"}},
      {R"({"values": {"Dm": "1", "F": "900", "Te": "12", "Lm": "500", "To": "3"}})",
       {"Dm=1", "F=900", "Te=12", "Lm=500", "To=3"}},
      {R"({"values": {"Dm": "1", "F": "900", "Te": "12"}, "feed_taper": "3"})",
       {"--feed-taper=3", "Dm=1", "F=900", "Te=12"}},
      {R"({"values": {"Dm": "1", "F": "9", "Te": "12", "Lm": "5"}, "family": "newtonian"})",
       {"--family=newtonian", "Dm=1", "F=9", "Te=12", "Lm=5"}},
      {R"({"values": {"Dm": "1", "F": "9", "Te": "12"}, "sweeps": ["Lm=1:2:0"]})",
       {"--sweep=Lm=1:2:0", "Dm=1", "F=9", "Te=12"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.request);
    const web::Reply reply = web::interim_api().design(c.request);
    EXPECT_EQ(reply.status, 400);
    const testing::Run run = command(c.arguments);
    // The cut below relies on a usage error, where the message stands between the program's name
    // and the usage line. The second argument of substr is a length, so the name's length is taken
    // off the position found.
    ASSERT_EQ(run.status, cli::kStatusUsage);
    // The command line's words without its name, up to its usage line.
    const std::string words = run.err.substr(std::strlen("ombrelta-design: "), run.err.find("\nUsage: ") -
                                                                                   std::strlen("ombrelta-design: "));
    EXPECT_EQ(json::parse(reply.body)["error"], words);
  }
}

TEST(WebInterimApi, AnswersABodyThatIsNotTheRequest400) {
  struct Case {
    const char* body;
    const char* error;
  };
  // The errors are beginnings of messages, which is why the first stops before its column number.
  // In the last case the units differ within one sweep: from 1 mm to 2000 mm by 0.1 mm is 19990
  // steps, so 19991 rows. Reading the numbers without their units would give another count.
  constexpr Case kCases[] = {
      {"{\"values\": {", "the request is not JSON: parse error at line 1, column "},
      {"[1, 2]", "the request is a JSON object, not array"},
      {R"({"Values": {}})", R"(the request has no field "Values")"},
      {R"({"values": {"--svg": "/tmp/x"}})", R"(values: "--svg" is not a parameter's name)"},  // never an option
      {R"({"values": {"Dm": [1]}})", "values.Dm: a value is a string or a number, not [1]"},
      {R"({"compensated": "yes"})", R"(compensated: true or false, not "yes")"},
      {R"({"sweeps": "To=1:2:1"})", "sweeps: a list of NAME=START:STOP:STEP"},
      {R"({"solution": 0})", "solution: a whole number from 1, not 0"},
      // 101 by 100 rows: a grid the command line would make, too big for one reply.
      {R"({"values": {"Dm": 1, "F": 9}, "sweeps": ["Te=1:11:0.1", "Lm=1:100:1"]})",
       "the sweeps give 10100 rows, more than the 10000 a request of the page may have"},
      {R"({"unit": "m", "values": {"Dm": 1, "F": 9, "Te": 10}, "sweeps": ["Lm=1mm:2m:0.1mm"]})",
       "the sweeps give 19991 rows, more than the 10000"},  // the values' own units counted
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.body);
    const web::Reply reply = web::interim_api().design(c.body);
    EXPECT_EQ(reply.status, 400);
    EXPECT_TRUE(json::parse(reply.body)["error"].get<std::string>().starts_with(c.error)) << reply.body;
  }
}

TEST(WebInterimApi, MeshesTheSolutionAsked) {
  // A run of fields without braces, so that each request below can add its own format and solution
  // before closing the object.
  const std::string design = R"("family": "gregorian", "unit": "mm", "values": {"Dm": "1000", "F": "500", "Te": "4", "Lm": "400"})";
  const web::Api api = web::interim_api();
  // Binary STL: an 80-byte header, the triangles' count, 50 bytes a triangle; every byte as made.
  std::vector<std::string> stl;
  for (const char* k : {"1", "2"}) {
    const web::Reply reply = api.mesh("{" + design + R"(, "format": "stl-main", "solution": )" + k + "}");
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.content_type, "application/octet-stream");
    // The count takes bytes 80 to 83, so a body shorter than 84 must end the test before memcpy
    // reads past it.
    ASSERT_GE(reply.body.size(), 84U);
    std::uint32_t triangles = 0;
    std::memcpy(&triangles, reply.body.data() + 80, sizeof triangles);  // little-endian, as this machine
    EXPECT_GT(triangles, 0U);
    // Ties the length to the count: 12 triangles, for example, need 84 + 600 = 684 bytes, so a cut
    // or padded body fails. The count is widened first to keep the product out of 32 bits.
    EXPECT_EQ(reply.body.size(), 84 + 50 * std::size_t{triangles});
    stl.push_back(reply.body);
  }
  EXPECT_NE(stl[0], stl[1]);
  // The solution is left out here and in the obj request, so the field has to be optional for a
  // mesh.
  const web::Reply sub = api.mesh("{" + design + R"(, "format": "stl-sub"})");
  EXPECT_EQ(sub.status, 200);
  EXPECT_NE(sub.body, stl[0]);
  const web::Reply obj = api.mesh("{" + design + R"(, "format": "obj"})");
  EXPECT_EQ(obj.status, 200);
  EXPECT_EQ(obj.content_type, "text/plain; charset=utf-8");
  // The line feed in front pins the letter to the start of a line, where OBJ puts its vertex (v)
  // and face (f) records; a match inside a comment's text would prove nothing.
  EXPECT_NE(obj.body.find("\nv "), std::string::npos);
  EXPECT_NE(obj.body.find("\nf "), std::string::npos);

  // The same point that design answers with 200. A mesh reply is the file itself and has no place
  // for a reason, so a request that is well formed but has nothing to mesh gets 422, as does
  // solution 3 of two below.
  const web::Reply none = api.mesh(R"({"values": {"Dm": 1, "F": 3, "Ds": 0.9, "Te": 10}, "format": "obj"})");
  EXPECT_EQ(none.status, 422);
  EXPECT_TRUE(json::parse(none.body)["error"].get<std::string>().starts_with("this point has no design: Te 10"));
  const web::Reply third = api.mesh("{" + design + R"(, "format": "obj", "solution": 3})");
  EXPECT_EQ(third.status, 422);
  // An unknown format is a fault of the request itself, so it gets 400 and not 422.
  const web::Reply format = api.mesh("{" + design + R"(, "format": "step"})");
  EXPECT_EQ(format.status, 400);
  EXPECT_EQ(json::parse(format.body)["error"], R"(format "step": the mesh files are stl-main, stl-sub, obj and rims)");
}

// Through the server: a bad value is 400 with the command line's words, a design 200.
TEST(WebInterimApi, AnswersThroughTheServer) {
  RunningServer server(web::interim_api());
  // Only one value is given, too few for a design, yet the error is about the number: values are
  // read before their set is judged.
  const RawReply bad =
      raw_request(server.port(), http_request("POST", "/api/design", R"({"values": {"Dm": "1.2.3"}})"));
  EXPECT_EQ(bad.status, 400);
  // The API's own reply says just application/json; the charset is there by the time the header
  // reaches the client.
  EXPECT_TRUE(bad.has_header("Content-Type: application/json; charset=utf-8")) << bad.head;
  EXPECT_TRUE(json::parse(bad.body)["error"].get<std::string>().starts_with(R"("1.2.3" in "Dm=1.2.3" is not a number)"))
      << bad.body;
  // Goes to the same server after the refused request, so an error reply must not stop it from
  // serving.
  const RawReply good = raw_request(server.port(), http_request("POST", "/api/design", kEveryField));
  EXPECT_EQ(good.status, 200);
  EXPECT_EQ(json::parse(good.body)["designs"][0]["status"], "ok");
}

}  // namespace
}  // namespace ombrelta::testing
