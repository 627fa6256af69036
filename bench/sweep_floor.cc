// The floor of a sweep through the dialogue: the same rows solved by the same engine, each row
// followed by two write(2) calls of 42 bytes, one to standard output and one to a report file,
// and nothing else: no dialogue, no reading of answers, no layout of fields, no line control.
//
//   sweep_floor OPTION CHOICE V1 V2 V3 V4 START STOP STEP REPORT_FILE
//
// V1 to V4 are the option's four prescribed values as typed in the dialogue, in its order (angles
// in degrees); CHOICE (1 to 4) picks the varied one, which runs from START to STOP by STEP. Each
// number is read with one rounding straight to a float, an angle then multiplied by DTR, as the
// dialogue does, and the row count and row values are the dialogue's (sweep.h). Built for each
// variant from the engine of that variant, so that its floor computes in the variant's arithmetic.
//
// Exit status 0; 3 when a row made the root finder pause (the range is then no fair comparison,
// the dialogue would wait for an answer), 1 when a write fails, 2 for a malformed command line.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "geometry/degrees.h"
#include "geometry/design.h"
#include "geometry/options.h"
#include "geometry/sweep.h"

namespace {

bool g_paused = false;

bool read_float(const char* text, float& value) {
  char* end = nullptr;
  value = std::strtof(text, &end);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ombrelta;
  if (argc != 11) {
    std::fprintf(stderr, "usage: sweep_floor OPTION CHOICE V1 V2 V3 V4 START STOP STEP REPORT_FILE\n");
    return 2;
  }
  const int option = std::atoi(argv[1]);
  const int choice = std::atoi(argv[2]);
  if (option < 1 || option > kOptionCount || choice < 1 || choice > 4) return 2;
  const OptionSpec& chosen = option_spec(option);

  DesignGeometry g;
  for (int k = 0; k < 4; ++k) {
    const ParamInfo& p = param_info(chosen.prescribed[static_cast<std::size_t>(k)]);
    float typed = 0;
    if (!read_float(argv[3 + k], typed)) return 2;
    g.*p.field = p.angle ? radians(typed) : typed;
  }
  float start = 0;
  float stop = 0;
  float step = 0;
  if (!read_float(argv[7], start) || !read_float(argv[8], stop) || !read_float(argv[9], step)) return 2;
  const ParamInfo& varied = param_info(chosen.prescribed[static_cast<std::size_t>(choice - 1)]);

  const int report = ::open(argv[10], O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (report < 0) return 1;
  char row[42];
  std::memset(row, ' ', sizeof row);
  const Pause pause = [](std::string_view) { g_paused = true; };

  const std::int32_t rows = sweep_rows(start, stop, step);
  for (std::int32_t i = 1; i <= rows; ++i) {
    g.*varied.field = sweep_value(i, start, step, varied.angle);
    solve(g, option, pause);
    // The record is in memory the compiler cannot see through: the solve cannot be left out.
    asm volatile("" : : "r"(&g) : "memory");
    if (::write(1, row, sizeof row) != sizeof row || ::write(report, row, sizeof row) != sizeof row) return 1;
  }
  ::close(report);
  return g_paused ? 3 : 0;
}
