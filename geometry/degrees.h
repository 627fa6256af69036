// Degrees as the user types and reads them, radians as the engine holds them.
#pragma once

#include "geometry/arith.h"
#include "geometry/design.h"

namespace ombrelta {

/// A typed angle as it is stored: degrees times DTR, stored as a float.
constexpr float radians(float degrees) { return narrow(wide(degrees) * wide(DTR)); }

/// A stored angle as it is shown: radians divided by DTR, stored as a float before rendering.
constexpr float degrees(float radians) { return narrow(wide(radians) / wide(DTR)); }

}  // namespace ombrelta
