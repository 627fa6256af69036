#include "dialogue/session.h"

#include <unistd.h>

#include <array>
#include <new>
#include <utility>

#include "dialogue/option_dialogue.h"
#include "textio/freeform.h"
#include "textio/layout.h"
#include "textio/pause.h"
#include "textio/program_end.h"

namespace ombrelta {

namespace {

constexpr LayoutItem kBanner[] = {
    lit(" Designing Classical Open-Cassegrain Dual-Reflector"), slash(),
    lit(" Antennas from Combinations of Prescribed Parameters"), slash(),
    lit(" Tarsel Review  2012"), slash(),
    lit(" Equations by Anselm Brovik; Code: E.R. Dunmore"),
};

constexpr std::string_view kFilePrompt = " Enter output file ";
constexpr std::size_t kFileNameWidth = 70;

// The option menu; its last line is left open for the option number.
constexpr LayoutItem kOptionMenu[] = {
    lit(" Open Cassegrain Design Options:"), slash(),
    lit("     Main  Focal  Offset  Subr  Feed    Feed"), slash(),
    lit(" No. Dia.   Lth   Angle   Dia.  Subt/2  to Main"), slash(),
    lit("  1          F     To      Ds    Te"), slash(),
    lit("  2   Dm     F             Ds    Te"), slash(),
    lit("  3   Dm     F     To            Te"), slash(),
    lit("  4   Dm           To      Ds            Lm"), slash(),
    lit("  5   Dm                   Ds    Te      Lm"), slash(),
    lit(" Enter option "),
};

// Start-up: banner, report file name, report file, banner again in the file.
void start(Session& s) {
  putlines(s.console, kBanner);
  putline(s.console, kFilePrompt, LineEnd::kOpen);
  const std::array<std::size_t, 1> width{kFileNameWidth};
  const std::string field = rdtext(s.input, width).front();
  s.report.emplace(openrpt(field, s.names, s.console, s.input));
  putlines(*s.report, kBanner);
}

}  // namespace

Session::Session(int input_fd, int output_fd, std::vector<std::string> arguments)
    : console(output_fd, ::isatty(input_fd) == 1),
      input(input_fd, console),
      names{std::move(arguments)},
      pause([this](std::string_view message) { console_pause(console, input, message); }) {}

int run_session(int input_fd, int output_fd, int error_fd, std::vector<std::string> arguments) {
  Session s(input_fd, output_fd, std::move(arguments));
  return run_session(s, error_fd);
}

int run_session(Session& s, int error_fd) {
  try {
    start(s);
    for (;;) {
      putlines(s.console, kOptionMenu, {}, LineEnd::kOpen);
      rdfree(s.input, &s.option);
      if (s.option < 1 || s.option > 5) return endrun(s.console, &*s.report);
      runopt(s, s.option);
    }
  } catch (const RunError& error) {
    return error_end(error, error_fd, s.console, s.report ? &*s.report : nullptr);
  } catch (const std::bad_alloc&) {
    // No memory left, for one after an endless input line: a run-time error like the others,
    // whose line is written without memory from the heap.
    return error_end(RunError(kOutOfMemory), error_fd, s.console, s.report ? &*s.report : nullptr);
  }
}

}  // namespace ombrelta
