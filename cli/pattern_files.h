// The names of the radiation pattern's files (--pattern, --pattern-svg) of each solution, and
// what is wrong with them beside the run's other files.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/pattern_output.h"

namespace ombrelta::cli {

/// The files of the pattern of solution k (from 1) with the option that makes each, for the
/// checks of one name for two files: {"--pattern", "cuts.csv"}, {"--pattern-svg", ...}.
std::vector<std::pair<std::string, std::string>> pattern_files_by_option(const engine::PatternOptions& options, std::size_t k);

/// What is wrong with the pattern's files' names, or empty: two of them, or one of them and one
/// of `others` (each option with its file: {"--svg", "pic.svg"}, an empty name none), one file
/// (same_file): "--pattern and --points name one file, \"x\": give each its own".
std::string pattern_names_error(const engine::PatternOptions& options,
                                const std::vector<std::pair<std::string, std::string>>& others);

}  // namespace ombrelta::cli
