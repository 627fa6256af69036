// The false-position root finder of the engine, for the residual functions of the solvers.
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>

#include "geometry/design.h"

namespace ombrelta {

/// At most this many estimates per root search.
inline constexpr int kMaxEstimates = 30;

/// The accuracy every solver asks for: 1.0e-5 radians (the float with bits 0x3727C5AC).
inline constexpr float XACC = std::bit_cast<float>(std::uint32_t{0x3727C5AC});

/// Shown when the residuals at the two ends of the interval have the same sign.
inline constexpr std::string_view kNotBracketed = "root must be bracketed in rtflsp";
/// Shown when kMaxEstimates estimates did not converge.
inline constexpr std::string_view kTooManyIterations = "rtflsp exceed maximum iterations";

// Root of `func` by false position (regula falsi) on the interval [x1, x2] (either order),
// varying element n (1-based) of `xv`. Returns when an estimate's residual is exactly zero or when
// the end just replaced moved by less than `xacc`. A missing sign change or the estimate limit is
// shown through `pause` and the search goes on: the caller always gets a value, and xv[n-1] holds
// it on return.
float rtflsp(Residual func, XV& xv, int n, float x1, float x2, float xacc, const Pause& pause);

}  // namespace ombrelta
