// The rows of a sweep or a grid as one block of fixed-size records, which NumPy views as a
// structured array: the numeric columns of the command line's --csv, by the same names, and the
// status's word. Each record is read from the engine's own CSV line of its row (the writer of
// engine::csv_text, engine/writer.h), so the table holds exactly the numbers the command line
// writes, and its columns are the CSV's header: nothing of the schema is written twice.
//
// A field becomes: a number, the double its decimal reads as (the dialogue's float written as its
// shortest decimal reads back to that decimal's double, as a CSV reader gets it); true and false,
// PASS and FAIL 1 and 0; an empty field not a number, or 0 in a column of whole numbers (row,
// option, point, solution, solutions, branch), where the CSV leaves `solution` empty for a point
// with no design and `option` for a set that is no option of the dialogue. The text columns
// (warnings, length_unit, solver, family, failed) are left out: they are the request's, or words
// that design() gives in full.
//
// The rows are made by engine::solve_rows, which hands them over on the calling thread, and turned
// into records on threads of their own, in batches of kBatchRows, so that the conversion runs
// beside the solving and not after it; at most kBatchesInFlight batches per converting thread
// wait, which bounds the memory the rows take before they are records (a row is some 3 kB). The
// records are written in place, in a block of one record per point of the request (each point
// gives one row at least), whose pages the converting threads touch first; the rows of points
// that give several solutions past it are joined at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace ombrelta::python {

/// A column of the records: its name as the CSV heads it, its NumPy type ("<f8", "<i8" or
/// "<U10"), and where it lies in a record.
struct Column {
  enum class Kind { kNumber, kWhole, kStatus };
  std::string name;
  Kind kind = Kind::kNumber;
  std::string format;  // NumPy's name of the kind
  std::size_t offset = 0;
  std::size_t csv_index = 0;  // its field in a CSV line
};

/// The records' layout for a request: the numeric columns and the status, in the CSV's order.
struct Layout {
  std::vector<Column> columns;
  std::size_t record_size = 0;
  std::size_t csv_fields = 0;  // fields in a CSV line
};

/// The characters the status column holds (its longest word is "not finite").
inline constexpr std::size_t kStatusChars = 10;

/// Rows per batch handed to a converting thread.
inline constexpr std::size_t kBatchRows = 1024;

/// Batches made and not yet converted, at most, per converting thread.
inline constexpr std::size_t kBatchesInFlight = 4;

/// The layout of `r`'s table, of its CSV header.
Layout table_layout(const engine::Request& r);

/// The fields of the CSV line that starts at `at` of `text` (RFC 4180: a quoted field may hold
/// commas, doubled quotes and line breaks) into `fields`, as views of the text: a quoted field's
/// without its quotes, its doubled quotes left as they are (the table reads no quoted column, it
/// only passes over the warnings). Returns where the next line starts (text.size() after the
/// last).
std::size_t csv_line(std::string_view text, std::size_t at, std::vector<std::string_view>& fields);

/// Writes the record of a CSV line's fields at `record`; throws std::runtime_error for a line
/// with another count of fields, or a field of a numeric column that is no number.
void write_record(const Layout& layout, const std::vector<std::string_view>& fields, std::byte* record);

/// Why a table stopped before its last row.
enum class Stopped { kNo, kTooManyRows, kAsked };

/// The table of `r`: its rows solved on `jobs` threads (0: one per CPU) and turned into records
/// on as many, at most `max_rows` of them. `interrupted`, called on the calling thread every
/// kPollRows rows at most, stops the table when it returns true (the interpreter's Ctrl-C). Any
/// exception of the engine or of a record is thrown again here.
struct Table {
  Layout layout;
  std::unique_ptr<std::byte[]> records;  // rows × layout.record_size bytes, and perhaps more
  std::size_t bytes = 0;                 // rows × layout.record_size
  std::int64_t rows = 0;
  Stopped stopped = Stopped::kNo;
};
inline constexpr std::int64_t kPollRows = 4096;
Table make_table(const engine::Request& r, int jobs, std::int64_t max_rows, const std::function<bool()>& interrupted);

}  // namespace ombrelta::python
