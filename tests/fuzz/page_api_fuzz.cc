// Fuzzing the page's JSON API (web/api.h): the bytes as the body of POST /api/design and of POST
// /api/mesh, and, so that the engine's readers are reached past the JSON parser, the same bytes
// spliced as the values of a request that is otherwise well formed.
//
// What must hold, whatever the bytes: a reply is 200 or 400; a 400 is a JSON object with an
// "error" in words; a 200 of /api/design is a JSON object with its "designs". Nothing crashes,
// nothing is thrown. The reply's rows are bounded (web::kMostRows), so no input runs for long.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "web/api.h"

namespace {

void check_reply(const ombrelta::web::Reply& reply, bool design) {
  if (reply.status != 200 && reply.status != 400) std::abort();
  if (reply.status == 400 || design) {
    const nlohmann::json j = nlohmann::json::parse(reply.body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) std::abort();
    if (reply.status == 400 && (!j.contains("error") || !j["error"].is_string() || j["error"].empty())) std::abort();
    if (reply.status == 200 && !j["designs"].is_array()) std::abort();
  }
}

// A well-formed request whose values are cut from `bytes`, at its NUL bytes: the family, four
// parameters' values, a sweep, the unit and two antenna inputs.
std::string spliced(std::string_view bytes) {
  std::string parts[9];
  std::size_t k = 0;
  for (const char c : bytes) {
    if (c == '\0') {
      if (++k == 9) break;
      continue;
    }
    parts[k] += c;
  }
  nlohmann::json r;
  r["family"] = parts[0].empty() ? "cassegrain" : parts[0];
  r["values"] = {{"F", parts[1]}, {"To", parts[2]}, {"Ds", parts[3]}, {"Te", parts[4]}};
  if (!parts[5].empty()) r["sweeps"] = {parts[5]};
  r["unit"] = parts[6];
  r["frequency"] = parts[7];
  r["feed_taper"] = parts[8];
  r["compensated"] = bytes.size() % 2 == 1;
  return r.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  check_reply(ombrelta::web::design_reply(bytes), true);
  check_reply(ombrelta::web::mesh_reply(bytes), false);
  check_reply(ombrelta::web::design_reply(spliced(bytes)), true);
  return 0;
}
