// Reading the user's answers: free-form numbers (RDFREE) and fixed text fields (RDTEXT).
//
// A free-form read fills a list of integer and real items from values separated by blanks, tabs,
// line ends and at most one comma, on one line or spread over several:
//   - a comma after a comma (blanks between) is a null value: the item keeps what it held; so is a
//     comma first in a read, or first on a line after a line that ended in a comma;
//   - a slash ends the read, leaving the current and all later items as they were;
//   - r*v stands for r copies of v, r* for r null values (r a whole number from 1 on);
//   - a numeric token: optional sign, digits with at most one period, optional exponent
//     E, D or Q (either case) with an optionally signed whole number;
//   - a truth-value token starts with T or F, or a period and T or F (either case): -1 or 0 for an
//     integer item; a syntax error for a real item.
// Every read starts on a new line and discards the rest of the last line it used. Failures end the
// run: end of input is error 24, a token that is not a value 59, a value that does not fit 64.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace ombrelta {

class Input;

/// One item of a free-form read: an integer or a real to be filled.
using FreeItem = std::variant<std::int32_t*, float*>;

// Fills `items` in order from standard input. Integer items: a whole token's exact value
// (outside the 32-bit range: error 64); a token with a period or an exponent is truncated toward
// zero from its double value, keeping the low 32 bits of the 64-bit truncation (0 beyond that
// range). Real items: the float nearest to the token's exact decimal value; a value that rounds
// beyond the largest float is error 64, a tiny one gives the nearest float down to zero.
// Returns how many of the items received a value.
std::size_t rdfree(Input& input, std::span<const FreeItem> items);

/// A free-form read of one item; true when it received a value.
inline bool rdfree(Input& input, FreeItem item) { return rdfree(input, std::span<const FreeItem>(&item, 1)) == 1; }

// Reads exactly one line and cuts it into consecutive fields of the given widths, from its first
// character on, without any conversion; a field reaching past the line's end is filled up with
// blanks, characters after the last field are ignored. End of input is error 24.
std::vector<std::string> rdtext(Input& input, std::span<const std::size_t> widths);

}  // namespace ombrelta
