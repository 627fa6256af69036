// Fixed-point fields Fw.d: how a float becomes exactly w characters of a report line.
#pragma once

#include <string>

namespace ombrelta {

// Renders `value` in a field of width w with d digits after the period, right-aligned.
// The rounding is made on the exact binary value of the float, ties to even. A zero result never
// shows a minus sign; the zero before the period is left out when the field has no room for it;
// a value that does not fit gives w asterisks. NaN gives " NaN", an infinity " Infinity" or
// " -Infinity", left-aligned after one blank, or w asterisks when that does not fit.
//   fmtfix(1.5f, 9, 4)   == "   1.5000"
//   fmtfix(0.5f, 5, 4)   == ".5000"
//   fmtfix(-1234.5f, 9, 4) == "*********"
std::string fmtfix(float value, int w, int d);

/// The same field, appended to `out`.
void append_fmtfix(std::string& out, float value, int w, int d);

}  // namespace ombrelta
