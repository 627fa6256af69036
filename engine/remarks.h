// What a run says on standard error about its designs, and how a sweep keeps it short.
//
// A remark is one line about one design: where it stands (a sweep's point or row and its swept
// values, and which solution of several), a word for what it is (the design's status: "warning",
// "unsound", "not finite", "no design"; or "check failed"), and the text: "ombrelta-design: point 7
// (Ds 0.33), solution 2 of 2: warning: the feed point F2 lies inside ...".
//
// The rule of a sweep or a grid: remarks of one kind, the same word and the same text but for its
// numbers, are said in full for the first design that has one; the others of that kind are
// counted, and after the table one line says how many more there were and where the first stands:
// "ombrelta-design: warning: the same as point 1 (Ds 0.31), with numbers of their own, for 1002000
// more designs (1002001 in all)" (points, for a point with no design). The table's status column, the JSON and the CSV still give every design's
// remarks in full. A single design says every remark of each of its solutions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ombrelta::engine {

struct Remark {
  std::string where;      // "point 7 (Ds 0.33), solution 2 of 2"; empty for a lone design
  std::string_view word;  // "warning", "unsound", "not finite", "no design", "check failed"
  std::string text;
  std::string kind{};     // remark_kind's, where the remark was made (empty: found when counted)
};

/// The line of a remark, with the command's prefix and a line break.
std::string remark_line(const Remark& r);

/// The kind of a remark: its word and its text with every number written as '#'.
std::string remark_kind(const Remark& r);

/// The kinds of remark a run tells apart; beyond them, every remark of a new kind is said.
inline constexpr std::size_t kMaxRemarkKinds = 4096;

/// Counts a sweep's remarks in row order by the rule above.
class RemarkCounter {
 public:
  /// Whether the remark is to be said (the first of its kind), counting it.
  bool say(const Remark& r);
  /// The lines after the table, one per kind that had more than one remark, in the order the
  /// kinds first came.
  std::string summary() const;

 private:
  struct Kind {
    Remark first;
    std::int64_t count = 0;
  };
  std::vector<Kind> kinds_;
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace ombrelta::engine
