// Fixtures for the tests of ombrelta-design: runs of the command (in-process and as the built
// program), the worked designs, runs of the dialogue with the same typed numbers, and readers of
// what both write.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <bit>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/run.h"
#include "geometry/degrees.h"
#include "geometry/options.h"
#include "test_support.h"

namespace ombrelta::testing {

/// ombrelta-design run in this process on scratch descriptors.
inline Run run_design(const std::vector<std::string>& arguments) {
  CaptureFile out;
  CaptureFile err;
  Run run;
  run.status = cli::run_command(arguments, out.fd(), err.fd());
  run.out = out.content();
  run.err = err.content();
  return run;
}

/// Options for a run of the built ombrelta-design with these arguments (standard input empty).
inline RunOptions design_binary(std::vector<std::string> arguments) {
  RunOptions options;
  options.program = OMBRELTA_DESIGN_BINARY;
  options.arguments = std::move(arguments);
  return options;
}

/// A prescribed value as a user types it.
struct Typed {
  Param param;
  std::string text;  // in degrees for an angle
};

/// A worked design: its option and its four values, in the order the dialogue asks for them.
struct WorkedExample {
  int option;
  std::vector<Typed> values;
};

// The worked designs of the five solvers, the first of each option the one its pictures and
// points are tested on.
inline const std::vector<WorkedExample>& worked_examples() {
  using enum Param;
  static const std::vector<WorkedExample> examples = {
      {1, {{kF, "1"}, {kTHO, "45"}, {kDS, "0.2"}, {kTHE, "15"}}},
      {2, {{kDM, "1.5144"}, {kF, "1"}, {kDS, "0.2"}, {kTHE, "15"}}},
      {2, {{kDM, "4.1079"}, {kF, "1.5"}, {kDS, "0.4"}, {kTHE, "20"}}},  // pauses once
      {3, {{kDM, "100"}, {kF, "60"}, {kTHO, "45"}, {kTHE, "15"}}},
      {4, {{kDM, "100"}, {kTHO, "45"}, {kDS, "8.6519"}, {kDISTM, "48.692"}}},
      {5, {{kDM, "10"}, {kDS, "2.2228"}, {kTHE, "10"}, {kDISTM, "1.1074"}}},
      {5, {{kDM, "100"}, {kDS, "8.6519"}, {kTHE, "15"}, {kDISTM, "48.692"}}},  // pauses once
  };
  return examples;
}

/// The first worked design of each option, options 1 to 5 in turn.
inline std::vector<WorkedExample> one_example_per_option() {
  std::vector<WorkedExample> first;
  for (const WorkedExample& e : worked_examples()) {
    if (first.empty() || first.back().option != e.option) first.push_back(e);
  }
  return first;
}

/// The values of an example as the floats they are read as (one rounding, angles in degrees).
inline std::vector<std::pair<Param, float>> typed_floats(const WorkedExample& e) {
  std::vector<std::pair<Param, float>> typed;
  for (const Typed& t : e.values) typed.emplace_back(t.param, std::stof(t.text));
  return typed;
}

/// The command line of an example, the parameters named as the option menu names them.
inline std::vector<std::string> arguments(const WorkedExample& e) {
  std::vector<std::string> args;
  for (const Typed& t : e.values) args.push_back(std::string(param_info(t.param).symbol) + "=" + t.text);
  return args;
}

/// The lines of a text, without their line ends (LF or CR LF).
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

/// The fields of one CSV line (RFC 4180: a quoted field may hold commas and doubled quotes).
inline std::vector<std::string> csv_cells(const std::string& line) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      cells.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

/// The JSON objects of a --json run, one per line.
inline std::vector<nlohmann::json> json_objects(const std::string& out) {
  std::vector<nlohmann::json> objects;
  for (const std::string& line : lines_of(out)) objects.push_back(nlohmann::json::parse(line));
  return objects;
}

/// A number of the JSON output as the float it stands for (the shortest decimal of a float reads
/// back to it); not a number for null.
inline float json_float(const nlohmann::json& v) {
  return v.is_null() ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(v.get<double>());
}

/// Bit for bit, and any NaN equal to any NaN (the JSON null has no payload).
inline bool same_float(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

/// A design solved by the engine directly from typed numbers, as the dialogue reads them; the
/// root finder's pauses are counted.
struct DirectDesign {
  DesignGeometry g;
  int pauses = 0;
};

inline DirectDesign solve_typed(int option, const std::vector<std::pair<Param, float>>& typed) {
  DirectDesign d;
  for (const auto& [p, value] : typed) {
    const ParamInfo& info = param_info(p);
    d.g.*info.field = info.angle ? radians(value) : value;
  }
  solve(d.g, option, [&d](std::string_view) { ++d.pauses; });
  return d;
}

/// A worked design solved by the engine directly.
inline DirectDesign solve_typed(const WorkedExample& e) { return solve_typed(e.option, typed_floats(e)); }

/// The report file of a dialogue run on `input` (typed answers, the report file named report.txt).
inline std::string dialogue_report(const std::string& input, int* status = nullptr) {
  ScratchDir dir;
  const Run run = run_program(input, in(dir));
  if (status != nullptr) *status = run.status;
  return read_file(dir.file("report.txt"));
}

/// The 13 fields (F9.4 or F9.2) of the last design report in a report file, in report order.
inline std::vector<std::string> report_fields(const std::string& report) {
  const std::vector<std::string> lines = lines_of(report);
  std::size_t first = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with(" Main reflector diameter:          ") && lines[i].size() == 44) first = i;
  }
  std::vector<std::string> fields;
  for (std::size_t i = first; i < first + 13 && i < lines.size(); ++i) fields.push_back(lines[i].substr(35));
  return fields;
}

/// The rows of the first sweep table in a report file, each its four F9.3 fields.
inline std::vector<std::array<std::string, 4>> report_sweep_rows(const std::string& report) {
  const std::vector<std::string> lines = lines_of(report);
  std::vector<std::array<std::string, 4>> rows;
  std::size_t i = 0;
  // The header: an empty line and two title lines of 41 and 42 characters, after the first report.
  while (i + 2 < lines.size() && !(lines[i].empty() && lines[i + 1].size() == 41 && lines[i + 2].size() == 42)) ++i;
  for (i += 3; i < lines.size() && lines[i].size() == 42 && lines[i][9] == ' '; ++i) {
    rows.push_back({lines[i].substr(0, 9), lines[i].substr(11, 9), lines[i].substr(22, 9), lines[i].substr(33, 9)});
  }
  return rows;
}

}  // namespace ombrelta::testing
