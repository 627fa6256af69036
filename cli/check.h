// Is a solved design physically sound? The feed's rays are traced through it (geometry/raytrace.h)
// and each check compares one measured value with a limit that float precision leaves a sound
// design; a failed check says in words what is wrong with the design.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "geometry/design.h"
#include "geometry/raytrace.h"

namespace ombrelta::cli {

/// How a check's value must stand to its limit.
enum class Test { kAtMost, kAbove, kAtLeast };

/// The symbol of a test: "<=", ">" or ">=".
std::string_view test_symbol(Test t);

struct CheckResult {
  std::string_view name;     // short, for tables and scripts: "collimation"
  std::string_view what;     // what a sound design satisfies, in words
  double value = 0;          // the measurement; not a number when it could not be made
  Test test = Test::kAtMost;
  double limit = 0;
  std::string measure;       // the value's unit or scale: "rad", "of F", the length unit, or empty
  bool pass = false;
  std::string message;       // when failed: what is wrong with the design
};

inline constexpr std::size_t kCheckCount = 11;

struct CheckReport {
  std::array<CheckResult, kCheckCount> results;
  int failed = 0;
  bool pass() const { return failed == 0; }
};

/// The value of a check and its limit, in words: "2.42 > 1", "1.3e-08 of DM <= 1e-05 of DM",
/// three significant digits, or as many more as a value needs to read differently from its limit.
std::string check_line(const CheckResult& c);

/// A number in a message, with `digits` significant digits: "2.635", "1e-05".
std::string message_number(double v, int digits);

/// How many significant digits, `digits` or more, two numbers need to read differently in a
/// message; `digits` when they are equal or one is not finite.
int telling_digits(double a, double b, int digits);

/// Why the tracer could not trace a design, in words; empty for TraceFault::kNone.
std::string trace_fault_text(TraceFault fault);

/// Checks a design of `option` (1 to 5); lengths are named with `unit` (may be empty). The report
/// is filled in place, so that one report can serve many designs.
void check_design(const DesignGeometry& g, int option, std::string_view unit, CheckReport& report);

}  // namespace ombrelta::cli
