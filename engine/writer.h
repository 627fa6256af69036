// How the designs of a run are written: a readable table (one design, or one row per design of a
// sweep), one JSON object per design, or CSV rows under a header. In the JSON and the CSV every
// number of a design is the shortest decimal that reads back to the same double (the complete
// solver's) or float (the dialogue's); the table gives kTableDigits significant digits. Angles are
// in degrees as the dialogue's report shows them, lengths in whatever unit the values were given
// in, named by --unit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/check.h"
#include "engine/design_words.h"
#include "engine/json_csv.h"
#include "engine/remarks.h"
#include "engine/request.h"
#include "engine/study.h"

namespace ombrelta::engine {

class Writer {
 public:
  virtual ~Writer() = default;
  Writer() = default;
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  Writer(Writer&&) = delete;
  Writer& operator=(Writer&&) = delete;

  /// Before the first design.
  virtual void begin(std::string& out) const = 0;
  /// The head of a design's row, which carries its row number; written in row order, before the
  /// text of row().
  virtual void row_head(std::int64_t row, std::string& out) const = 0;
  /// Where a row has no place for its design's branch.
  static constexpr std::size_t kNoBranch = std::string::npos;
  /// One design and, with --check, its checks, without the head, and what standard error is to say
  /// of it (engine/remarks.h: the table's; the other formats carry theirs in the data). Called from
  /// several threads at once. Returns where in `out` the design's branch goes (kNoBranch: nowhere): the branches
  /// are numbered only as the rows are written in order (engine/branches.h), and branch_text's text
  /// is put there then.
  virtual std::size_t row(const Design& d, const CheckReport* check, std::string& out,
                          std::vector<Remark>& remarks) const = 0;
  /// The text of a design's branch, at the place row() gave (0: a point with no design).
  virtual void branch_text(int branch, std::string& out) const = 0;
  /// After the last design; `failed` of the `designs` made (a point with none not counted) failed
  /// a check.
  virtual void end(std::int64_t designs, std::int64_t failed, std::string& out) const = 0;
};

/// The writers of JSON (engine/json_writer.cc) and CSV (engine/csv_writer.cc); the readable table is
/// the command line's (cli/table.h).
std::unique_ptr<Writer> make_json_writer(const Request& r);
std::unique_ptr<Writer> make_csv_writer(const Request& r);

}  // namespace ombrelta::engine
