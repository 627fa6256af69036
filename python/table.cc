// The rows of a sweep or a grid as records (python/table.h).
#include "python/table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "engine/writer.h"

namespace ombrelta::python {

namespace {

// The CSV's columns of whole numbers, and its text columns, which the table leaves out.
constexpr std::array<std::string_view, 6> kWholeColumns{"row", "option", "point", "solution", "solutions", "branch"};
constexpr std::array<std::string_view, 5> kTextColumns{"warnings", "length_unit", "solver", "family", "failed"};
constexpr std::string_view kStatusColumn = "status";

bool among(std::string_view name, const auto& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The first line of `text`, without its line break.
std::string_view first_line(std::string_view text) { return text.substr(0, text.find('\n')); }

[[noreturn]] void bad_field(const Column& c, std::string_view field) {
  throw std::runtime_error("the CSV's column " + c.name + " holds \"" + std::string(field) + "\", no number");
}

void write_double(const Column& c, std::string_view field, std::byte* record) {
  double v = std::numeric_limits<double>::quiet_NaN();
  if (field == "true" || field == "PASS") {
    v = 1;
  } else if (field == "false" || field == "FAIL") {
    v = 0;
  } else if (!field.empty()) {
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), v);
    if (error != std::errc() || end != field.data() + field.size()) bad_field(c, field);
  }
  std::memcpy(record + c.offset, &v, sizeof v);
}

void write_whole(const Column& c, std::string_view field, std::byte* record) {
  std::int64_t v = 0;
  if (!field.empty()) {
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), v);
    if (error != std::errc() || end != field.data() + field.size()) bad_field(c, field);
  }
  std::memcpy(record + c.offset, &v, sizeof v);
}

// NumPy's "<U10": ten UCS-4 code points, padded with zeros. The status is a word of ASCII letters.
void write_status(const Column& c, std::string_view field, std::byte* record) {
  if (field.size() > kStatusChars) bad_field(c, field);
  std::array<char32_t, kStatusChars> chars{};
  std::copy(field.begin(), field.end(), chars.begin());
  std::memcpy(record + c.offset, chars.data(), sizeof chars);
}

}  // namespace

Layout table_layout(const engine::Request& r) {
  const std::string header(first_line(engine::csv_text(r, engine::Results{})));
  std::vector<std::string_view> names;
  csv_line(header, 0, names);
  Layout layout;
  layout.csv_fields = names.size();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (among(names[i], kTextColumns)) continue;
    Column c{std::string(names[i]), Column::Kind::kNumber, "<f8", layout.record_size, i};
    if (names[i] == kStatusColumn) {
      c.kind = Column::Kind::kStatus;
      c.format = "<U" + std::to_string(kStatusChars);
      layout.record_size += kStatusChars * sizeof(char32_t);
    } else {
      if (among(names[i], kWholeColumns)) {
        c.kind = Column::Kind::kWhole;
        c.format = "<i8";
      }
      layout.record_size += 8;
    }
    layout.columns.push_back(std::move(c));
  }
  return layout;
}

std::size_t csv_line(std::string_view text, std::size_t at, std::vector<std::string_view>& fields) {
  fields.clear();
  while (true) {
    std::size_t end = at;  // where the field's text ends: at its comma or line break
    if (at < text.size() && text[at] == '"') {
      // To the quote that closes it: a doubled quote is one inside.
      std::size_t close = at + 1;
      while (true) {
        close = text.find('"', close);
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != '"') break;
        close += 2;
      }
      if (close == std::string_view::npos) close = text.size();
      fields.push_back(text.substr(at + 1, close - at - 1));
      end = std::min(close + 1, text.size());
      while (end < text.size() && text[end] != ',' && text[end] != '\n') ++end;
    } else {
      while (end < text.size() && text[end] != ',' && text[end] != '\n') ++end;
      fields.push_back(text.substr(at, end - at));
    }
    if (end >= text.size()) return text.size();
    if (text[end] == '\n') return end + 1;
    at = end + 1;
  }
}

void write_record(const Layout& layout, const std::vector<std::string_view>& fields, std::byte* record) {
  if (fields.size() != layout.csv_fields) {
    throw std::runtime_error("a CSV line of " + std::to_string(fields.size()) + " fields under a header of " +
                             std::to_string(layout.csv_fields));
  }
  for (const Column& c : layout.columns) {
    const std::string_view field = fields[c.csv_index];
    switch (c.kind) {
      case Column::Kind::kNumber:
        write_double(c, field, record);
        break;
      case Column::Kind::kWhole:
        write_whole(c, field, record);
        break;
      case Column::Kind::kStatus:
        write_status(c, field, record);
        break;
    }
  }
}

namespace {

// One row's CSV line at a time, as engine::csv_text writes it after its header, into buffers kept
// from row to row. (csv_text makes a whole table's text, each row's text apart and then copied,
// which costs a third as much again as the command's text of the same rows; this is its loop,
// with its writer, for one row. It belongs beside csv_text in the engine's interface.)
class CsvLines {
 public:
  explicit CsvLines(const engine::Request& r) : writer_(engine::make_csv_writer(r)) {}

  /// The line of `row`, its line break included.
  void line(const engine::Row& row) {
    line_.clear();
    text_.clear();
    remarks_.clear();
    writer_->row_head(row.design.row, line_);
    const std::size_t at = writer_->row(row.design, row.check ? &*row.check : nullptr, text_, remarks_);
    const std::size_t split = std::min(at, text_.size());
    line_.append(text_, 0, split);
    if (at != engine::Writer::kNoBranch) writer_->branch_text(row.design.branch, line_);
    line_.append(text_, split);
  }
  std::string_view text() const { return line_; }

 private:
  std::unique_ptr<engine::Writer> writer_;
  std::string line_;
  std::string text_;
  std::vector<engine::Remark> remarks_;
};

// Batches of rows from the calling thread, turned into records by `threads` threads: into
// `records`, which holds `capacity` rows, where a batch fits, else into a chunk of its own (the
// rows past the capacity, of points that gave several solutions).
class Converter {
 public:
  Converter(const engine::Request& r, const Layout& layout, int threads, std::byte* records, std::int64_t capacity)
      : r_(r), layout_(layout), records_(records), capacity_(capacity) {
    for (int t = 0; t < threads; ++t) workers_.emplace_back([this] { work(); });
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  Converter(Converter&&) = delete;
  Converter& operator=(Converter&&) = delete;
  // Unless finished, the batches still waiting are dropped.
  ~Converter() {
    {
      const std::lock_guard lock(mutex_);
      queue_.clear();
    }
    close();
    for (std::thread& w : workers_) w.join();
  }

  /// Hands over the batch of rows from `first` (from 0); waits while too many wait already.
  /// Throws what a converting thread threw.
  void add(std::int64_t first, std::vector<engine::Row>&& rows) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return error_ || queue_.size() < kBatchesInFlight * workers_.size(); });
    if (error_) std::rethrow_exception(error_);
    queue_.push_back({first, std::move(rows)});
    work_.notify_one();
  }

  /// Once every batch is converted: the chunks of the rows past the capacity, by their first row.
  std::map<std::int64_t, std::vector<std::byte>> finish() {
    close();
    for (std::thread& w : workers_) w.join();
    workers_.clear();
    if (error_) std::rethrow_exception(error_);
    return std::move(overflow_);
  }

 private:
  struct Batch {
    std::int64_t first = 0;
    std::vector<engine::Row> rows;
  };

  void close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    work_.notify_all();
  }

  void work() {
    CsvLines lines(r_);
    std::vector<std::string_view> fields;
    while (true) {
      Batch batch;
      {
        std::unique_lock lock(mutex_);
        work_.wait(lock, [this] { return closed_ || !queue_.empty(); });
        if (queue_.empty() || error_) return;
        batch = std::move(queue_.front());
        queue_.pop_front();
        room_.notify_one();
      }
      try {
        // Each row's CSV line, read while it is in the cache.
        const auto n = static_cast<std::int64_t>(batch.rows.size());
        const bool fits = batch.first + n <= capacity_;
        std::vector<std::byte> chunk(fits ? 0 : static_cast<std::size_t>(n) * layout_.record_size);
        std::byte* into = fits ? records_ + static_cast<std::size_t>(batch.first) * layout_.record_size : chunk.data();
        for (std::int64_t i = 0; i < n; ++i) {
          lines.line(batch.rows[static_cast<std::size_t>(i)]);
          csv_line(lines.text(), 0, fields);
          write_record(layout_, fields, into + static_cast<std::size_t>(i) * layout_.record_size);
        }
        if (!fits) {
          const std::lock_guard lock(mutex_);
          overflow_[batch.first] = std::move(chunk);
        }
      } catch (...) {
        const std::lock_guard lock(mutex_);
        // Another thread may have failed first, which cppcheck does not follow.
        // cppcheck-suppress knownConditionTrueFalse
        if (!error_) error_ = std::current_exception();
        room_.notify_all();
        return;
      }
    }
  }

  const engine::Request& r_;
  const Layout& layout_;
  std::byte* records_;
  std::int64_t capacity_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable room_;
  std::deque<Batch> queue_;
  std::map<std::int64_t, std::vector<std::byte>> overflow_;
  std::exception_ptr error_;
  bool closed_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace

Table make_table(const engine::Request& r, int jobs, std::int64_t max_rows, const std::function<bool()>& interrupted) {
  Table table;
  table.layout = table_layout(r);
  const std::size_t size = table.layout.record_size;
  const int threads = jobs > 0 ? jobs : engine::default_jobs();
  // Every point gives a row at least, a design or none; left unset, the pages of the records are
  // touched first by the threads that write them.
  const std::int64_t capacity = std::min(engine::row_count(r), max_rows);
  table.records.reset(new std::byte[static_cast<std::size_t>(capacity) * size]);
  std::map<std::int64_t, std::vector<std::byte>> overflow;
  {
    Converter converter(r, table.layout, threads, table.records.get(), capacity);
    std::vector<engine::Row> batch;
    batch.reserve(kBatchRows);
    std::int64_t first = 0;
    std::int64_t polled = 0;
    // Thrown through the engine to stop it: its threads stop at once, where a stop flag would
    // still see every block of the rest of the request start and end.
    struct Stop {};
    try {
      engine::solve_rows(r, jobs, false, [&](engine::Row&& row) {
        if (table.rows == max_rows) {
          table.stopped = Stopped::kTooManyRows;
          throw Stop{};
        }
        ++table.rows;
        batch.push_back(std::move(row));
        if (batch.size() == kBatchRows) {
          converter.add(first, std::move(batch));
          first = table.rows;
          batch = {};
          batch.reserve(kBatchRows);
        }
        if (table.rows - polled >= kPollRows) {
          polled = table.rows;
          if (interrupted && interrupted()) {
            table.stopped = Stopped::kAsked;
            throw Stop{};
          }
        }
      });
    } catch (const Stop&) {
    }
    if (table.stopped != Stopped::kNo) return table;
    // The last rows, which the engine's callback put in `batch`, as cppcheck does not follow.
    // cppcheck-suppress knownConditionTrueFalse
    if (!batch.empty()) converter.add(first, std::move(batch));
    overflow = converter.finish();
  }
  // The rows past the capacity, after those within it.
  if (table.rows > capacity) {
    std::unique_ptr<std::byte[]> all(new std::byte[static_cast<std::size_t>(table.rows) * size]);
    const std::int64_t within = overflow.empty() ? table.rows : overflow.begin()->first;
    std::copy_n(table.records.get(), static_cast<std::size_t>(within) * size, all.get());
    for (const auto& [from, chunk] : overflow) {
      std::copy(chunk.begin(), chunk.end(), all.get() + static_cast<std::size_t>(from) * size);
    }
    table.records = std::move(all);
  }
  table.bytes = static_cast<std::size_t>(table.rows) * size;
  return table;
}

}  // namespace ombrelta::python
