// Numbers as text for people and scripts, independent of the locale: what both front ends write
// in messages, pictures and data files goes through std::to_chars, so that a host program that
// sets LC_NUMERIC never puts a comma into a number.
#pragma once

#include <string>

namespace ombrelta {

/// `v` with `digits` significant digits (1 to 17), as printf's "%.*g" shows it in the C locale:
/// "2.635", "1e-05", "nan", "inf", "-inf".
std::string significant(double v, int digits);

/// The shortest decimal that reads back to the same double: "31", "0.1", "1e-07".
std::string shortest(double v);

/// The shortest decimal that reads back to the same float: "0.2" for 0.2f (the double of the
/// same value reads "0.20000000298023224"), "1e-09", "nan", "inf", "-inf".
std::string shortest_float(float v);

/// `v` with `decimals` digits after the point (fixed notation), as "%.*f" shows it.
std::string fixed_decimals(double v, int decimals);

}  // namespace ombrelta
