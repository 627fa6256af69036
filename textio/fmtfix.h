// Fixed-point fields Fw.d: how a float becomes exactly w characters of a report line.
#pragma once

#include <string>

namespace ombrelta {

/// Where the digits of a field come from. Both give the same bytes for every float.
///   kScaledInteger: |value|·10^d computed exactly in double, rounded to an integer and written as
///                   one, wherever that is exact (d up to kScaledIntegerDecimals) and the integer
///                   fits 64 bits; otherwise, and for larger d, the standard library's
///                   fixed-precision conversion of the float. What every field of the program uses.
///   kLibrary:       always the standard library's conversion: the reference the first is held to.
enum class FixedDigits { kScaledInteger, kLibrary };

/// The most fraction digits for which |value|·10^d is exact in double for every float.
inline constexpr int kScaledIntegerDecimals = 12;

// Renders `value` in a field of width w with d digits after the period, right-aligned.
// The rounding is made on the exact binary value of the float, ties to even. A zero result never
// shows a minus sign; the zero before the period is left out when the field has no room for it;
// a value that does not fit gives w asterisks. NaN gives " NaN", an infinity " Infinity" or
// " -Infinity", left-aligned after one blank, or w asterisks when that does not fit.
//   fmtfix(1.5f, 9, 4)   == "   1.5000"
//   fmtfix(0.5f, 5, 4)   == ".5000"
//   fmtfix(-1234.5f, 9, 4) == "*********"
std::string fmtfix(float value, int w, int d, FixedDigits digits = FixedDigits::kScaledInteger);

/// The same field, appended to `out`.
void append_fmtfix(std::string& out, float value, int w, int d, FixedDigits digits = FixedDigits::kScaledInteger);

}  // namespace ombrelta
