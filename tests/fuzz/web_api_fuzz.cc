// Fuzzing the page's JSON API (web/interim_api.h) as the server calls it: request bodies built from
// the input bytes, handed to the design call and, when they name a mesh format, to the mesh call.
//
// An input that begins with '{' or '[' is the body itself, byte for byte (the seeds in
// corpus/web_api/ are such requests). Any other is read one field at a time: a field's name
// (mostly the request's own, sometimes an unknown one or a near miss), then its value from a
// table of the values at the edges for that field (the six parameters' names and numbers as
// strings or as JSON numbers, units, families, booleans, solutions, sweeps of a few rows, and
// values of the wrong JSON type: null, arrays, objects, huge numbers), or a few raw bytes.
//
// What must hold, whatever the bytes: nothing is thrown out of a call (the server would answer
// 500); the design call answers 200 with {"designs": [...], "csv": "...", "svg", "view3d",
// "notes": [...]} or 400 with {"error": "<words>"}; the mesh call 200, 400 or 422, its errors
// such objects too; no descriptor is left open.
#include <fcntl.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "web/interim_api.h"

namespace {

constexpr std::size_t kBudget = 1024;  // input bytes read by the grammar
constexpr int kMostFields = 16;

[[noreturn]] void fail(const char* what, const std::string& detail) {
  (void)std::fprintf(stderr, "web_api_fuzz: %s\n%s\n", what, detail.c_str());
  std::abort();
}

// The input, one byte at a time; zeros once it is used up.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  unsigned next() { return at_ < size_ ? data_[at_++] : 0U; }
  template <std::size_t N>
  std::string_view pick(const std::array<std::string_view, N>& table) {
    return table[next() % N];
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

constexpr std::array<std::string_view, 16> kFields{
    "family", "compensated", "values",     "margin", "sweeps", "unit", "frequency", "wavelength",
    "horn",   "feed_taper",  "feed_q",     "check",  "solution", "format", "Values", "values "};
constexpr std::array<std::string_view, 10> kNames{"Dm", "F", "To", "Ds", "Te", "Lm", "DM", "THO", "CLR", "D"};
// JSON values: numbers as text and as numbers, and the other types.
constexpr std::array<std::string_view, 32> kValues{
    R"("1")",   R"("0.2")", R"("15")",  R"("45")",   R"("1200")", R"("900")",  R"("12")",  R"("500")",
    R"("-10")", R"("0")",   R"("-1")",  R"("90")",   R"("1e39")", R"("nan")",  R"("20cm")", R"("1.2.3")",
    R"("")",    "1",        "0.5",      "12",        "-0",        "1e308",     "1e400",     "null",
    "true",     "[]",       "{}",       R"(["1"])",  R"("\u0000")", R"("1\n")", "18446744073709551616", "-3"};
constexpr std::array<std::string_view, 12> kSpecial{
    R"("cassegrain")", R"("gregorian")", R"("mm")",        R"("m")",    R"("in")",  R"("stl-main")",
    R"("stl-sub")",    R"("obj")",       R"("rims")",      "2",         "true",     "false"};
constexpr std::array<std::string_view, 8> kSweeps{
    R"(["To=40:50:5"])", R"(["Lm=300:700:100"])", R"(["Te=5:15:5","Lm=300:500:100"])", R"(["Dm=1:2:0"])",
    R"(["To=1:1e9:1"])", R"([""])",               R"(["x"])",                            R"([1])"};

std::string value(Bytes& in) {
  const unsigned kind = in.next() % 8;
  if (kind < 3) return std::string(in.pick(kValues));
  if (kind < 5) return std::string(in.pick(kSpecial));
  if (kind == 5) return std::string(in.pick(kSweeps));
  if (kind == 6) {
    std::string object = "{";
    const unsigned n = in.next() % 7;
    for (unsigned i = 0; i < n; ++i) {
      object += (i == 0 ? "\"" : ",\"") + std::string(in.pick(kNames)) + "\":" + std::string(in.pick(kValues));
    }
    return object + "}";
  }
  std::string raw;
  for (unsigned n = in.next() % 6; n > 0; --n) raw += static_cast<char>(in.next());
  return raw;
}

std::string body_of(const std::uint8_t* data, std::size_t size) {
  if (size > 0 && (data[0] == '{' || data[0] == '[')) {
    return {data, data + size};  // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic)
  }
  Bytes in(data, std::min(size, kBudget));
  std::string body = "{";
  for (int i = 0; i < kMostFields && !in.done(); ++i) {
    body += (i == 0 ? "\"" : ",\"") + std::string(in.pick(kFields)) + "\":" + value(in);
  }
  return body + "}";
}

// The descriptors open among the first 1024.
int open_descriptors() {
  int n = 0;
  for (int fd = 0; fd < 1024; ++fd) n += ::fcntl(fd, F_GETFD) != -1 ? 1 : 0;
  return n;
}

// An error reply: a JSON object whose "error" is words.
void check_error(const ombrelta::web::Reply& reply, const std::string& body) {
  const nlohmann::json j = nlohmann::json::parse(reply.body, nullptr, false);
  if (!j.is_object() || !j.contains("error") || !j["error"].is_string() || j["error"].get<std::string>().empty()) {
    fail("an error reply that is not {\"error\": words}", body + "\n->\n" + reply.body);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ombrelta::web::Api api = ombrelta::web::interim_api();
  const std::string body = body_of(data, size);
  const int before = open_descriptors();
  try {
    const ombrelta::web::Reply design = api.design(body);
    if (design.status == 200) {
      const nlohmann::json j = nlohmann::json::parse(design.body, nullptr, false);
      if (!j.is_object() || !j["designs"].is_array() || !j["csv"].is_string() || !j["notes"].is_array()) {
        fail("a design reply that is not the designs' object", body + "\n->\n" + design.body.substr(0, 2000));
      }
    } else if (design.status == 400) {
      check_error(design, body);
    } else {
      fail("the design call answered neither 200 nor 400", body + "\n->\n" + design.body);
    }
    if (body.find("\"format\"") != std::string::npos) {
      const ombrelta::web::Reply mesh = api.mesh(body);
      if (mesh.status == 400 || mesh.status == 422) {
        check_error(mesh, body);
      } else if (mesh.status != 200) {
        fail("the mesh call answered neither 200, 400 nor 422", body + "\n->\n" + mesh.body);
      }
    }
  } catch (const std::exception& e) {
    fail("a call threw", body + "\n-> " + e.what());
  }
  if (open_descriptors() != before) fail("a call left a descriptor open", body);
  return 0;
}
