/*
 * Lists the pattern files a solution writes and looks for two options that lead to one file. The
 * check uses the list of solution 1, so it compares the names as given, without the numbered ones.
 */
#include "cli/pattern_files.h"

#include <algorithm>
#include <iterator>

#include "cli/output_file.h"

namespace ombrelta::cli {

using namespace engine;  // NOLINT(google-build-using-namespace): the command line is the engine's front end

std::vector<std::pair<std::string, std::string>> pattern_files_by_option(const PatternOptions& options, std::size_t k) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& [flag, name] : {std::pair{"--pattern", &options.csv}, std::pair{"--pattern-svg", &options.svg}}) {
    if (name->empty()) continue;
    if (k == 1) {
      files.emplace_back(flag, *name);
    } else if (!written_straight(*name)) {
      // For k = 2, "a.svg" gives "--pattern-svg (solution 2)" with "a-2.svg"; a name written
      // straight adds no entry.
      files.emplace_back(std::string(flag) + " (solution " + std::to_string(k) + ")", solution_file(*name, k));
    }
  }
  return files;
}

std::string pattern_names_error(const PatternOptions& options,
                                const std::vector<std::pair<std::string, std::string>>& others) {
  std::vector<std::pair<std::string, std::string>> files = pattern_files_by_option(options, 1);
  const std::size_t own = files.size();
  std::ranges::copy_if(others, std::back_inserter(files), [](const auto& o) { return !o.second.empty(); });
  // The pattern's own files come first and i stops after them, so a clash between two of the
  // others is not reported here.
  for (std::size_t i = 0; i < own; ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      if (same_file(files[i].second, files[j].second)) {
        return files[i].first + " and " + files[j].first + " name one file, " + quoted_name(files[j].second) +
               ": give each its own";
      }
    }
  }
  return {};
}

}  // namespace ombrelta::cli
