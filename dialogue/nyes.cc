/*
 * Reduces one console line to yes, no or neither: nyes joins the fields it reads into one string,
 * and classify_answer scans that until a letter decides.
 */
#include "dialogue/nyes.h"

#include <array>
#include <cstddef>

#include "textio/freeform.h"

namespace ombrelta {

namespace {
constexpr std::size_t kAnswerColumns = 20;
}

int classify_answer(std::string_view first_twenty) {
  // Position matters, not whole words: "unsure" skips u and returns kNo at n.
  for (const char c : first_twenty.substr(0, kAnswerColumns)) {
    switch (c) {
      case 'y':
      case 'Y':
        return kYes;
      case 'n':
      case 'N':
        return kNo;
      case 's':  // si, sim
      case 'S':
      case 'd':  // da
      case 'D':
      case 'j':  // ja
      case 'J':
        return kYes;
      default:
        break;
    }
  }
  // Blank input also lands here; runopt continues only on kYes, so it acts like no.
  return 0;
}

int nyes(Input& input) {
  // Twenty one-character fields; a shorter line leaves the rest blank.
  std::array<std::size_t, kAnswerColumns> widths;
  widths.fill(1);
  std::string answer;
  for (const std::string& field : rdtext(input, widths)) answer += field;
  return classify_answer(answer);
}

}  // namespace ombrelta
