// Yes/no answers.
#pragma once

#include <string_view>

namespace ombrelta {

class Input;

/// The answer read by nyes: 1 yes, -1 no, 0 neither.
inline constexpr int kYes = 1;
inline constexpr int kNo = -1;

// Classifies an answer line by the first recognised letter in its first 20 characters:
// y, s, d, j (either case) mean yes, n means no; anything else is skipped. No letter: neither.
int classify_answer(std::string_view first_twenty);

/// Reads one line from the console and classifies it.
int nyes(Input& input);

}  // namespace ombrelta
