// The stand-in API on ombrelta-design's command line (web/interim_api.h), until the engine
// interface answers the page.
#include "web/interim_api.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/run.h"
#include "engine/request_sweep.h"
#include "engine/request_values.h"

namespace ombrelta::web {

namespace {

// Ordered, so that the parameters go to the command line in the order they were written: its
// words name them in that order.
using json = nlohmann::ordered_json;

// The most rows a request may give: a sweep's row is some 3 kB of JSON and CSV, so that these
// make a reply of some 30 MB, already far more than a page draws (its sweep panel asks for at most
// 5001 points). The command line's own bound, a billion rows, is a batch run's.
constexpr std::int64_t kMostRows = 10'000;

// A request the command line is not even asked about: a body that is not the request's object.
struct BadRequest {
  std::string words;
};

constexpr std::string_view kProgramPrefix = "ombrelta-design: ";

// ---- The request ---------------------------------------------------------------------------------

// The request's fields, and for the antenna's inputs the option each one is.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kTextOptions{{
    {"unit", "--unit"},
    {"frequency", "--frequency"},
    {"wavelength", "--wavelength"},
    {"horn", "--horn"},
    {"feed_taper", "--feed-taper"},
    {"feed_q", "--feed-q"},
}};
constexpr std::array<std::string_view, 8> kOtherFields{"family", "compensated", "values", "margin",
                                                       "sweeps", "check",       "solution", "format"};

std::string json_string(std::string_view text) {
  return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

// A value as typed: a string as it is, a number as the shortest decimal that reads back to it.
std::string text_of(const json& value, const std::string& field) {
  if (value.is_null()) return "";
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  if (value.is_number_float()) {
    std::array<char, 32> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value.get<double>());
    return error == std::errc{} ? std::string(digits.data(), end) : std::string{};
  }
  throw BadRequest{field + ": a value is a string or a number, not " + value.dump()};
}

bool flag_of(const json& request, const char* field) {
  const auto it = request.find(field);
  if (it == request.end() || it->is_null()) return false;
  if (!it->is_boolean()) throw BadRequest{std::string(field) + ": true or false, not " + it->dump()};
  return it->get<bool>();
}

std::string field_text(const json& request, std::string_view field) {
  const auto it = request.find(field);
  return it == request.end() ? std::string{} : text_of(*it, std::string(field));
}

// What a request asks, as the command line's arguments.
struct Asked {
  std::vector<std::string> options;     // before the parameters
  std::vector<std::string> parameters;  // NAME=VALUE, after "--"
  bool single = true;                   // no sweep
  int solution = 1;                     // the design of a single point whose pictures and meshes are wanted
  std::string format;                   // of a mesh
  std::string unit;                     // the lengths' unit, for the sweeps' values
};

// The rows the sweeps of `asked` give, as the engine reads them; a sweep it refuses counts 1 row,
// and the command line then says what is wrong with it.
std::int64_t rows_of(const std::vector<std::string>& options, const std::string& unit) {
  std::int64_t rows = 1;
  constexpr std::string_view kSweep = "--sweep=";
  for (const std::string& option : options) {
    if (!option.starts_with(kSweep)) continue;
    try {
      rows *= engine::sweep(std::string_view(option).substr(kSweep.size()), unit).rows;
    } catch (const engine::ArgumentError&) {
      // counted as one row
    }
  }
  return rows;
}

Asked read_request(const std::string& body) {
  json request;
  try {
    request = json::parse(body);
  } catch (const json::parse_error& e) {
    // nlohmann's words follow its "[json.exception.parse_error.101] " tag.
    const std::string what = e.what();
    const std::size_t tag = what.find("] ");
    throw BadRequest{"the request is not JSON: " + (tag == std::string::npos ? what : what.substr(tag + 2))};
  }
  if (!request.is_object()) throw BadRequest{"the request is a JSON object, not " + std::string(request.type_name())};
  for (const auto& item : request.items()) {
    const std::string& key = item.key();
    const bool known = std::ranges::any_of(kTextOptions, [&](const auto& o) { return o.first == key; }) ||
                       std::ranges::find(kOtherFields, key) != kOtherFields.end();
    if (!known) throw BadRequest{"the request has no field " + json_string(key)};
  }

  Asked asked;
  if (const std::string family = field_text(request, "family"); !family.empty()) {
    asked.options.push_back("--family=" + family);
  }
  if (flag_of(request, "compensated")) asked.options.emplace_back("--compensated");
  if (flag_of(request, "check")) asked.options.emplace_back("--check");
  for (const auto& [field, option] : kTextOptions) {
    // Written NAME=VALUE, so that a value that begins with "-" (a taper of -10) is a value.
    if (const std::string text = field_text(request, field); !text.empty()) {
      asked.options.push_back(std::string(option) + "=" + text);
    }
  }
  if (const auto sweeps = request.find("sweeps"); sweeps != request.end() && !sweeps->is_null()) {
    if (!sweeps->is_array()) throw BadRequest{"sweeps: a list of NAME=START:STOP:STEP, not " + sweeps->dump()};
    for (const json& sweep : *sweeps) {
      if (!sweep.is_string()) throw BadRequest{"sweeps: each is NAME=START:STOP:STEP text, not " + sweep.dump()};
      if (sweep.get<std::string>().empty()) continue;
      asked.options.push_back("--sweep=" + sweep.get<std::string>());
      asked.single = false;
    }
  }
  // One point needs no more than the calling thread.
  if (asked.single) asked.options.emplace_back("--jobs=1");
  asked.unit = field_text(request, "unit");

  if (const auto values = request.find("values"); values != request.end() && !values->is_null()) {
    if (!values->is_object()) throw BadRequest{"values: an object of NAME: VALUE, not " + values->dump()};
    for (const auto& [name, value] : values->items()) {
      // A name is letters alone: nothing that the command line would read as anything but a
      // parameter's name.
      if (name.empty() || !std::ranges::all_of(name, [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); })) {
        throw BadRequest{"values: " + json_string(name) + " is not a parameter's name (Dm F To Ds Te Lm)"};
      }
      if (const std::string text = text_of(value, "values." + name); !text.empty()) {
        std::string parameter = name;
        parameter += '=';
        parameter += text;
        asked.parameters.push_back(std::move(parameter));
      }
    }
  }
  if (const std::string margin = field_text(request, "margin"); !margin.empty()) {
    asked.parameters.push_back("CLR=" + margin);
  }
  if (const auto solution = request.find("solution"); solution != request.end() && !solution->is_null()) {
    if (!solution->is_number_integer() || solution->get<std::int64_t>() < 1 || solution->get<std::int64_t>() > 1000) {
      throw BadRequest{"solution: a whole number from 1, not " + solution->dump()};
    }
    asked.solution = static_cast<int>(solution->get<std::int64_t>());
  }
  asked.format = field_text(request, "format");
  if (const std::int64_t rows = rows_of(asked.options, asked.unit); rows > kMostRows) {
    throw BadRequest{"the sweeps give " + std::to_string(rows) + " rows, more than the " + std::to_string(kMostRows) +
                     " a request of the page may have: take a larger step"};
  }
  return asked;
}

// ---- A run of the command line -------------------------------------------------------------------

// Every byte of `fd` from its start.
std::string read_all(int fd) {
  std::string text;
  std::array<char, 65536> buffer{};
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::system_error(errno, std::generic_category(), "cannot read a file of the run");
    if (n == 0) return text;
    text.append(buffer.data(), static_cast<std::size_t>(n));
    at += n;
  }
}

// A file in memory for a run's standard output or error.
class MemoryFile {
 public:
  MemoryFile() : fd_(::memfd_create("ombrelta-web", MFD_CLOEXEC)) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "cannot make a file in memory");
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  MemoryFile(MemoryFile&&) = delete;
  MemoryFile& operator=(MemoryFile&&) = delete;
  ~MemoryFile() { ::close(fd_); }
  int fd() const { return fd_; }
  std::string contents() const { return read_all(fd_); }

 private:
  int fd_;
};

// A folder of the request's own for the files of a run, removed with all it holds.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "ombrelta-web-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "cannot make a temporary folder");
    }
    path_ = name;
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  TemporaryFolder(TemporaryFolder&&) = delete;
  TemporaryFolder& operator=(TemporaryFolder&&) = delete;
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A file of the run: its bytes, or nothing when the run did not make it.
std::optional<std::string> file_contents(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes;
  try {
    bytes = read_all(fd);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  return bytes;
}

// The name of solution k's file of a run given `name`: "a.svg", "a-2.svg", ...; `suffix` goes
// after the number, as the mesh files' "-main_reflector" does.
std::string solution_name(const std::string& stem, int k, const std::string& suffix, const std::string& extension) {
  return stem + (k == 1 ? "" : "-" + std::to_string(k)) + suffix + extension;
}

struct Ran {
  int status;
  std::string out;
  std::string err;
};

Ran run(const Asked& asked, std::vector<std::string> arguments) {
  arguments.insert(arguments.end(), asked.options.begin(), asked.options.end());
  arguments.emplace_back("--");
  arguments.insert(arguments.end(), asked.parameters.begin(), asked.parameters.end());
  const MemoryFile out;
  const MemoryFile err;
  cli::ProgressSource source;
  source.terminal = false;
  const int status = cli::run_command(arguments, out.fd(), err.fd(), source);
  return {status, out.contents(), err.contents()};
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// What standard error says, without the program's name before it and, for a usage error, without
// the command line's usage line and its pointer to --help, which name options the page has not.
std::string words_of(const std::string& err) {
  std::string words;
  for (std::string line : lines_of(err)) {
    if (line.starts_with("Usage: ") || line.starts_with("Run '")) continue;
    if (line.starts_with(kProgramPrefix)) line.erase(0, kProgramPrefix.size());
    words += (words.empty() ? "" : "\n") + line;
  }
  return words.empty() ? "the command failed and said nothing" : words;
}

Reply error_reply(int status, const std::string& words) {
  return {status, "application/json", "{\"error\":" + json_string(words) + "}"};
}

// A run that did not make its designs: a usage error (400) or a failure (500).
std::optional<Reply> failed(const Ran& ran) {
  if (ran.status == cli::kStatusUsage) return error_reply(400, words_of(ran.err));
  if (ran.status == cli::kStatusSystem) return error_reply(500, words_of(ran.err));
  return std::nullopt;
}

// ---- The calls -----------------------------------------------------------------------------------

Reply design(const std::string& body) {
  const Asked asked = read_request(body);
  const TemporaryFolder folder;
  const Ran designs = run(asked, {"--json", "--svg=" + (folder / "section.svg")});
  if (auto reply = failed(designs)) return *reply;
  std::vector<std::string> csv_run{"--csv"};
  if (asked.single) {
    csv_run.emplace_back("--view=3d");
    csv_run.push_back("--svg=" + (folder / "view.svg"));
  }
  const Ran table = run(asked, csv_run);
  if (auto reply = failed(table)) return *reply;

  std::string reply = "{\"designs\":[";
  bool first = true;
  for (const std::string& line : lines_of(designs.out)) {
    reply += (first ? "" : ",") + line;
    first = false;
  }
  const auto picture = [&](const std::string& stem) {
    const std::optional<std::string> svg = file_contents(folder / solution_name(stem, asked.solution, "", ".svg"));
    return svg ? json_string(*svg) : std::string("null");
  };
  reply += "],\"csv\":" + json_string(table.out);
  reply += ",\"svg\":" + picture("section");
  reply += ",\"view3d\":" + (asked.single ? picture("view") : std::string("null"));
  // The notes of both runs, each line once.
  std::vector<std::string> notes = lines_of(designs.err);
  for (const std::string& line : lines_of(table.err)) {
    if (std::ranges::find(notes, line) == notes.end()) notes.push_back(line);
  }
  reply += ",\"notes\":" + json(notes).dump(-1, ' ', false, json::error_handler_t::replace) + "}";
  return {200, "application/json", std::move(reply)};
}

Reply mesh(const std::string& body) {
  const Asked asked = read_request(body);
  struct Format {
    std::string_view name;
    std::string_view option;
    std::string_view suffix;
    std::string_view extension;
    std::string_view content_type;
  };
  constexpr std::array<Format, 4> kFormats{{
      {"stl-main", "--stl", "-main_reflector", ".stl", "application/octet-stream"},
      {"stl-sub", "--stl", "-subreflector", ".stl", "application/octet-stream"},
      {"obj", "--obj", "", ".obj", "text/plain; charset=utf-8"},
      {"rims", "--rims", "", ".csv", "text/plain; charset=utf-8"},
  }};
  const auto* format = std::ranges::find(kFormats, asked.format, &Format::name);
  if (format == kFormats.end()) {
    return error_reply(400, "format " + json_string(asked.format) + ": the mesh files are stl-main, stl-sub, obj and rims");
  }
  const TemporaryFolder folder;
  const std::string extension(format->extension);
  const Ran ran = run(asked, {"--json", std::string(format->option) + "=" + (folder / ("mesh" + extension))});
  if (auto reply = failed(ran)) return *reply;
  if (ran.status == cli::kStatusNoDesign) {
    std::string why = "this point has no design";
    const std::vector<std::string> rows = lines_of(ran.out);
    if (!rows.empty()) {
      const json row = json::parse(rows.front(), nullptr, false);
      if (row.is_object() && row.contains("why") && row["why"].is_string()) why += ": " + row["why"].get<std::string>();
    }
    return error_reply(422, why);
  }
  if (ran.status == cli::kStatusNoMesh) return error_reply(422, words_of(ran.err));
  const std::optional<std::string> file =
      file_contents(folder / solution_name("mesh", asked.solution, std::string(format->suffix), extension));
  if (!file) return error_reply(422, "this point has no design " + std::to_string(asked.solution));
  return {200, std::string(format->content_type), *file};
}

// A handler's BadRequest as 400; anything else travels on to the server (500).
Handler answering(Reply (*call)(const std::string&)) {
  return [call](const std::string& body) {
    try {
      return call(body);
    } catch (const BadRequest& e) {
      return error_reply(400, e.words);
    } catch (const json::exception& e) {
      return error_reply(400, std::string("the request could not be read: ") + e.what());
    }
  };
}

}  // namespace

Api interim_api() { return {answering(design), answering(mesh)}; }

}  // namespace ombrelta::web
