// Helpers shared by the geometry engine's tests: a pause that records and resumes, angle
// conversions, and the design examples every option is checked on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "geometry/arith.h"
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
inline float rad(float degrees) { return narrow(wide(degrees) * wide(DTR)); }

/// A stored angle shown in degrees, as the report divides it by DTR.
inline double deg(float radians) { return wide(radians) / wide(DTR); }

/// A solver of one option.
using Solver = void (*)(DesignGeometry&, const Pause&);

}  // namespace ombrelta::test_support
