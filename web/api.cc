/*
 * Answers two kinds of request, one for designs as JSON and one for a mesh as bytes, each from a
 * JSON body to a status, a content type and a body. Both take the same path: the body is checked
 * and turned into the engine's own text form, the engine reads and solves that, and the design to
 * show is picked from the rows. A helper that finds a fault throws, and the two reply functions
 * turn it into a 400 with an error object. Nothing is kept here from one request to the next.
 */
#include "web/api.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/json_csv.h"
#include "engine/pattern_plot.h"

namespace ombrelta::web {

namespace {

// Ordered, so that the values reach the engine in the order they were written, as the command
// line's arguments do: the first value refused is the first written, and a set is named in that
// order ("Dm, F, Te, Lm and To are given").
using json = nlohmann::ordered_json;

// What is wrong with the request's JSON, or with a value the engine refuses: a 400.
struct BadRequest {
  std::string what;
};

// The message goes through the JSON string writer because it can quote the user's own field names,
// and can hold a line break before the list of valid sets.
Reply error_reply(int status, std::string_view what) {
  std::string body = "{\"error\":";
  engine::append_json_string(body, what);
  body += '}';
  return {status, "application/json", body};
}

// A value as the engine reads it: a text as typed, or a number as its shortest decimal.
std::string text_of(const json& v, std::string_view field) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer() || v.is_number_unsigned()) return v.dump();
  if (v.is_number_float()) {
    // The shortest form that reads back as the same double takes at most 24 characters, so 32 hold
    // it: 0.1 gives "0.1", not a long binary expansion.
    std::array<char, 32> digits{};
    const auto [end, ec] = std::to_chars(digits.begin(), digits.end(), v.get<double>());
    return std::string(digits.begin(), end);
  }
  // A null gives the same empty text as a field left out; true, false, a list or an object is
  // refused below.
  if (v.is_null()) return {};
  throw BadRequest{"\"" + std::string(field) + "\" is a number or a text"};
}

// Absent and null both mean false. A 1 or the text "true" is refused, not converted.
bool flag_of(const json& request, std::string_view field) {
  const auto at = request.find(field);
  if (at == request.end() || at->is_null()) return false;
  if (!at->is_boolean()) throw BadRequest{"\"" + std::string(field) + "\" is true or false"};
  return at->get<bool>();
}

std::string field_text(const json& request, std::string_view field) {
  const auto at = request.find(field);
  return at == request.end() ? std::string() : text_of(*at, field);
}

// The request of the page, and the solution it shows (from 1) and the mesh format it asks for.
struct PageRequest {
  engine::Request request;
  int solution = 1;
  bool pattern = false;
  std::string format;
};

// The names a request may hold. A new field has to be added here as well as read in page_request,
// or every request that uses it gets a 400.
constexpr std::string_view kFields[] = {"family",     "compensated", "values", "margin",  "sweeps",   "unit",
                                        "frequency",  "wavelength",  "horn",   "feed_taper", "feed_q", "check",
                                        "solution",   "pattern",     "format"};

PageRequest page_request(const std::string& body) {
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // line tests.
  const json request = json::parse(body, nullptr, false);
  if (request.is_discarded()) throw BadRequest{"the request is not JSON"};
  if (!request.is_object()) throw BadRequest{"the request is a JSON object"};
  for (const auto& [key, value] : request.items()) {
    // An unknown name is refused before any field is read, so a misspelt "frequency" cannot be
    // passed over in silence.
    if (std::ranges::find(kFields, key) == std::end(kFields)) throw BadRequest{"\"" + key + "\": no such field"};
  }
  engine::RequestText t;
  // An empty family leaves the member as RequestText sets it up.
  if (const std::string family = field_text(request, "family"); !family.empty()) t.family = family;
  t.compensated = flag_of(request, "compensated");
  t.check = flag_of(request, "check");
  if (const auto values = request.find("values"); values != request.end()) {
    // Unlike "sweeps", a null here is refused; only leaving the field out means no values.
    if (!values->is_object()) throw BadRequest{"\"values\" is an object of the prescribed parameters"};
    for (const auto& [name, value] : values->items()) {
      const std::string v = text_of(value, "values." + name);
      // A box left empty on the page prescribes nothing.
      if (v.empty()) continue;
      // The engine takes NAME=VALUE texts: {"Dm": 2.5} becomes "Dm=2.5".
      std::string given = name;
      given += '=';
      given += v;
      t.values.push_back(std::move(given));
    }
  }
  // The margin travels as one more value, after the prescribed ones: 0.1 becomes "CLR=0.1".
  if (const std::string margin = field_text(request, "margin"); !margin.empty()) t.values.push_back("CLR=" + margin);
  if (const auto sweeps = request.find("sweeps"); sweeps != request.end() && !sweeps->is_null()) {
    if (!sweeps->is_array()) throw BadRequest{"\"sweeps\" is a list of NAME=START:STOP:STEP"};
    for (const json& s : *sweeps) {
      if (!s.is_string()) throw BadRequest{"\"sweeps\" is a list of NAME=START:STOP:STEP"};
      t.sweeps.push_back(s.get<std::string>());
    }
  }
  t.unit = field_text(request, "unit");
  t.frequency = field_text(request, "frequency");
  t.wavelength = field_text(request, "wavelength");
  t.horn = field_text(request, "horn");
  t.feed_taper = field_text(request, "feed_taper");
  t.feed_q = field_text(request, "feed_q");
  PageRequest page;
  page.pattern = flag_of(request, "pattern");
  page.format = field_text(request, "format");
  if (const auto solution = request.find("solution"); solution != request.end() && !solution->is_null()) {
    // The range 1 to 64 is tested in 64 bits, before the narrowing to int. 2.0 is refused, being
    // stored as a float.
    if (!solution->is_number_integer() || solution->get<std::int64_t>() < 1 || solution->get<std::int64_t>() > 64) {
      throw BadRequest{"\"solution\" is a whole number from 1"};
    }
    page.solution = solution->get<int>();
  }
  try {
    page.request = engine::read_request(t);
  } catch (const engine::UsageError& e) {
    std::string what = e.what();
    // For an error about the set of given parameters, the valid sets follow on a new line.
    if (e.sets) what += "\n" + engine::valid_sets_text();
    throw BadRequest{what};
  }
  // Counted before anything is solved, so an oversized sweep costs no computation.
  if (const std::int64_t rows = engine::row_count(page.request); rows > kMostRows) {
    throw BadRequest{"the request gives " + std::to_string(rows) + " rows, more than the " +
                     std::to_string(kMostRows) + " a page shows: the command line writes any sweep (--csv)"};
  }
  return page;
}

// The design the page shows: solution `solution` of a single design.
const engine::Design* shown(const PageRequest& page, const engine::Results& results) {
  // Null for a sweep, and below when no row has the wanted solution. The pointer leads into
  // results.rows, so the results must outlive it.
  if (!page.request.sweeps.empty()) return nullptr;
  const auto row = std::ranges::find_if(results.rows, [&](const engine::Row& r) {
    return r.design.solutions > 0 && r.design.solution == page.solution;
  });
  return row == results.rows.end() ? nullptr : &row->design;
}

void append_text_or_null(std::string& out, std::string_view key, const std::string& text) {
  // Starts with a comma, so another member must already stand before it in the object.
  out += ",\"";
  out += key;
  out += "\":";
  if (text.empty()) {
    out += "null";
  } else {
    engine::append_json_string(out, text);
  }
}

}  // namespace

Reply design_reply(const std::string& body) {
  try {
    const PageRequest page = page_request(body);
    const engine::Results results = engine::solve(page.request);
    const engine::Design* d = shown(page, results);
    std::string out = "{\"designs\":[";
    for (std::size_t k = 0; k < results.rows.size(); ++k) {
      if (k > 0) out += ',';
      // Each row already carries its JSON, which is joined in unescaped.
      out += results.rows[k].json;
    }
    out += ']';
    append_text_or_null(out, "csv", engine::csv_text(page.request, results));
    // Without a single design to show, the sweep plot takes the picture's place.
    append_text_or_null(out, "svg",
                        d != nullptr ? engine::picture_svg(page.request, *d)
                                     : engine::sweep_plot_svg(page.request, results));
    append_text_or_null(out, "view3d", d != nullptr ? engine::picture_svg(page.request, *d, true) : std::string());
    std::string pattern_json;
    std::string pattern_svg;
    // The pattern is computed only when asked for and when there is a design; otherwise both its
    // members are null.
    if (page.pattern && d != nullptr) {
      const std::shared_ptr<const engine::DesignPattern> p = engine::design_pattern(page.request, *d);
      engine::append_pattern_json(pattern_json, *p, false);
      pattern_svg = engine::pattern_plot(*p, engine::view_title(page.request, *d, ": radiation pattern by physical optics"),
                                         engine::pattern_subtitle(page.request, *p, 1, 1), page.request.unit);
    }
    out += ",\"pattern\":";
    // This is a JSON object, not a text, so it goes in without quotes.
    out += pattern_json.empty() ? "null" : pattern_json;
    append_text_or_null(out, "pattern_svg", pattern_svg);
    out += ",\"notes\":[";
    for (std::size_t k = 0; k < results.notes.size(); ++k) {
      if (k > 0) out += ',';
      engine::append_json_string(out, results.notes[k]);
    }
    out += "]}";
    return {200, "application/json", out};
  } catch (const BadRequest& e) {
    return error_reply(400, e.what);
  } catch (const engine::UsageError& e) {
    return error_reply(400, e.what());
  }
}

Reply mesh_reply(const std::string& body) {
  try {
    const PageRequest page = page_request(body);
    if (!page.request.sweeps.empty()) throw BadRequest{"a mesh is of one design: give no sweep"};
    const engine::Results results = engine::solve(page.request);
    const engine::Design* d = shown(page, results);
    if (d == nullptr) throw BadRequest{"the request has no design " + std::to_string(page.solution) + " to mesh"};
    std::string bytes = engine::mesh_file(page.request, *d, page.format, page.request.mesh_tolerance);
    // These two formats are sent as text; any other that the engine accepts goes out as plain
    // bytes.
    const bool text = page.format == "obj" || page.format == "rims";
    return {200, text ? "text/plain; charset=utf-8" : "application/octet-stream", std::move(bytes)};
  } catch (const BadRequest& e) {
    return error_reply(400, e.what);
  } catch (const std::invalid_argument& e) {
    return error_reply(400, e.what());
  } catch (const engine::MeshError& e) {
    return error_reply(400, e.what());
  }
}

}  // namespace ombrelta::web
