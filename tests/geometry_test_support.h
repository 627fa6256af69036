// Helpers shared by the geometry engine's tests: a pause that records and resumes, angle
// conversions, and the design examples every option is checked on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "geometry/degrees.h"
#include "geometry/design.h"

namespace ombrelta::test_support {

/// A pause that records every message it is asked to show and resumes at once, as an empty line
/// typed at the console would.
class PauseLog {
 public:
  Pause pause() {
    return [this](std::string_view message) { shown_.emplace_back(message); };
  }
  const std::vector<std::string>& shown() const { return shown_; }

 private:
  std::vector<std::string> shown_;
};

/// Typed degrees as the dialogue stores them: the typed float times DTR, stored as a float.
inline float rad(float degrees) { return radians(degrees); }

/// A float as a double: the tests work out their own figures in double, whatever the engine's
/// evaluation type.
constexpr double dbl(float x) { return static_cast<double>(x); }

/// A stored angle in degrees, divided by DTR in double (unrounded, unlike the report's figure).
inline double deg(float radians) { return dbl(radians) / dbl(DTR); }

/// A solver of one option.
using Solver = void (*)(DesignGeometry&, const Pause&);

}  // namespace ombrelta::test_support
