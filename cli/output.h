// How the designs of a run are written: a readable table (one design, or one row per design of a
// sweep), one JSON object per design, or CSV rows under a header. Every number of a design is the
// shortest decimal that reads back to the same float; angles are in degrees as the dialogue's
// report shows them, lengths in whatever unit the values were given in, named by --unit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/check.h"
#include "cli/request.h"
#include "cli/study.h"

namespace ombrelta::cli {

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
  /// One design and, with --check, its checks. Called from several threads at once.
  virtual void row(const Design& d, const CheckReport* check, std::string& out, std::string& err) const = 0;
  /// After the last design; `failed` of `rows` designs failed a check.
  virtual void end(std::int64_t rows, std::int64_t failed, std::string& out) const = 0;
};

/// The writer of the request's format.
std::unique_ptr<Writer> make_writer(const Request& r);

/// Appends the shortest decimal that reads back to the same float: "1.5144424", "1e-07", and
/// "nan", "inf" or "-inf" for a value that is not finite.
void append_float(std::string& out, float v);

/// Appends a JSON number, the shortest decimal that reads back to the same float or double, or
/// null for a value that is not finite.
void append_json_number(std::string& out, float v);
void append_json_number(std::string& out, double v);

/// Appends a string as a JSON string, quotes and escapes included; bytes that are not UTF-8
/// become U+FFFD. The program's own texts need no escape and are copied as they are.
void append_json_string(std::string& out, std::string_view s);

/// A CSV field (RFC 4180): quoted when it holds a comma, a quote or a line break.
std::string csv_field(std::string_view s);

/// A quantity of the design as written: an angle in degrees as degrees() gives it, else as stored.
float shown(const QuantityInfo& q, const DesignGeometry& g);

/// What a run computes, in one line: "Option 1: F To Ds Te prescribed, To from 30 to 60 by 10;
/// lengths in m, angles in degrees".
std::string run_title(const Request& r);

/// The warnings of a design, in words: the root finder's messages, then (with `non_finite`) the
/// quantities that are not finite. Empty for a design that closed without trouble.
std::vector<std::string> warning_texts(const Design& d, bool non_finite = true);

/// What every output says of a design, the first that applies: "not finite" (a quantity is not a
/// number or infinite), "unsound" (a condition of a physical design fails, geometry/forward.h),
/// "warning" (the root finder complained), else "ok". Only a physical design is ever ok.
enum class Status { kOk, kWarning, kUnsound, kNotFinite };
Status design_status(const Design& d);
std::string_view status_text(Status s);

/// The warnings every output gives with a design: warning_texts, then each failed condition of a
/// physical design in an engineer's words (cli/soundness.h), lengths carrying `unit`.
std::vector<std::string> design_warnings(const Design& d, std::string_view unit);

}  // namespace ombrelta::cli
