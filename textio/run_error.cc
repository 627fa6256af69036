#include "textio/run_error.h"

namespace ombrelta {

RunError::RunError(int number, const std::string& text)
    : std::runtime_error(text), number_(number) {}

RunError::RunError(int number, const std::string& text, int unit, const std::string& file)
    : std::runtime_error(text + ", unit " + std::to_string(unit) + ", file " + file),
      number_(number) {}

std::string RunError::line() const {
  return "severe (" + std::to_string(number_) + "): " + what() + "\r\n";
}

}  // namespace ombrelta
