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
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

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

// The CSV line of one row: engine::csv_text of a table of that row alone, after its header.
std::string row_csv(const engine::Request& r, engine::Row&& row) {
  engine::Results one;
  one.rows.push_back(std::move(row));
  return engine::csv_text(r, one);
}

}  // namespace

Layout table_layout(const engine::Request& r) {
  const std::string header(first_line(engine::csv_text(r, engine::Results{})));
  std::string scratch;
  const std::vector<std::string_view> names = csv_fields(header, scratch);
  Layout layout;
  layout.csv_fields = names.size();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (among(names[i], kTextColumns)) continue;
    Column c{std::string(names[i]), "<f8", layout.record_size, i};
    if (names[i] == kStatusColumn) {
      c.format = "<U" + std::to_string(kStatusChars);
      layout.record_size += kStatusChars * sizeof(char32_t);
    } else {
      if (among(names[i], kWholeColumns)) c.format = "<i8";
      layout.record_size += 8;
    }
    layout.columns.push_back(std::move(c));
  }
  return layout;
}

std::vector<std::string_view> csv_fields(std::string_view line, std::string& scratch) {
  // Where each field lies in `scratch`: a quoted field's quotes are taken off and its doubled
  // quotes made single there; the views are made once scratch holds every field.
  scratch.clear();
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  std::size_t i = 0;
  while (true) {
    const std::size_t start = scratch.size();
    if (i < line.size() && line[i] == '"') {
      ++i;
      while (i < line.size()) {
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            scratch += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        scratch += line[i++];
      }
    }
    while (i < line.size() && line[i] != ',') scratch += line[i++];
    spans.emplace_back(start, scratch.size() - start);
    if (i >= line.size()) break;
    ++i;  // the comma
  }
  std::vector<std::string_view> fields;
  fields.reserve(spans.size());
  for (const auto& [at, length] : spans) fields.emplace_back(scratch.data() + at, length);
  return fields;
}

void write_record(const Layout& layout, std::string_view line, std::byte* record) {
  thread_local std::string scratch;
  const std::vector<std::string_view> fields = csv_fields(line, scratch);
  if (fields.size() != layout.csv_fields) {
    throw std::runtime_error("a CSV line of " + std::to_string(fields.size()) + " fields under a header of " +
                             std::to_string(layout.csv_fields));
  }
  for (const Column& c : layout.columns) {
    const std::string_view field = fields[c.csv_index];
    if (c.format == "<f8") {
      write_double(c, field, record);
    } else if (c.format == "<i8") {
      write_whole(c, field, record);
    } else {
      write_status(c, field, record);
    }
  }
}

namespace {

// Batches of rows from the calling thread, turned into records by `threads` threads; the records
// of batch k are chunks[k].
class Converter {
 public:
  Converter(const engine::Request& r, const Layout& layout, int threads) : r_(r), layout_(layout) {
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

  /// Hands over a batch; waits while too many wait already. Throws what a converting thread threw.
  void add(std::vector<engine::Row>&& rows) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return error_ || queue_.size() < kBatchesInFlight * workers_.size(); });
    if (error_) std::rethrow_exception(error_);
    queue_.push_back({chunks_.size(), std::move(rows)});
    chunks_.emplace_back();
    work_.notify_one();
  }

  /// Every batch's records in order, once all are converted.
  std::vector<std::vector<std::byte>> finish() {
    close();
    for (std::thread& w : workers_) w.join();
    workers_.clear();
    if (error_) std::rethrow_exception(error_);
    return std::move(chunks_);
  }

 private:
  struct Batch {
    std::size_t index;
    std::vector<engine::Row> rows;
  };

  void close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    work_.notify_all();
  }

  void work() {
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
        std::vector<std::byte> records(batch.rows.size() * layout_.record_size);
        for (std::size_t i = 0; i < batch.rows.size(); ++i) {
          const std::string text = row_csv(r_, std::move(batch.rows[i]));
          const std::size_t line = text.find('\n') + 1;
          write_record(layout_, first_line(std::string_view(text).substr(line)), records.data() + i * layout_.record_size);
        }
        batch.rows.clear();
        const std::lock_guard lock(mutex_);
        chunks_[batch.index] = std::move(records);
      } catch (...) {
        const std::lock_guard lock(mutex_);
        if (!error_) error_ = std::current_exception();
        room_.notify_all();
        return;
      }
    }
  }

  const engine::Request& r_;
  const Layout& layout_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable room_;
  std::deque<Batch> queue_;
  std::vector<std::vector<std::byte>> chunks_;
  std::exception_ptr error_;
  bool closed_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace

Table make_table(const engine::Request& r, int jobs, std::int64_t max_rows, const std::function<bool()>& interrupted) {
  Table table;
  table.layout = table_layout(r);
  const int threads = jobs > 0 ? jobs : static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  std::vector<std::vector<std::byte>> chunks;
  {
    Converter converter(r, table.layout, threads);
    std::vector<engine::Row> batch;
    std::atomic<bool> stop = false;
    std::int64_t polled = 0;
    engine::solve_rows(
        r, jobs, false,
        [&](engine::Row&& row) {
          if (stop.load()) return;
          if (table.rows == max_rows) {
            table.stopped = Stopped::kTooManyRows;
            stop = true;
            return;
          }
          ++table.rows;
          batch.push_back(std::move(row));
          if (batch.size() == kBatchRows) {
            converter.add(std::move(batch));
            batch = {};
          }
          if (table.rows - polled >= kPollRows) {
            polled = table.rows;
            if (interrupted && interrupted()) {
              table.stopped = Stopped::kAsked;
              stop = true;
            }
          }
        },
        &stop);
    if (table.stopped != Stopped::kNo) return table;
    if (!batch.empty()) converter.add(std::move(batch));
    chunks = converter.finish();
  }
  table.records.resize(static_cast<std::size_t>(table.rows) * table.layout.record_size);
  std::size_t at = 0;
  for (std::vector<std::byte>& chunk : chunks) {
    std::copy(chunk.begin(), chunk.end(), table.records.begin() + static_cast<std::ptrdiff_t>(at));
    at += chunk.size();
    chunk = {};
  }
  return table;
}

}  // namespace ombrelta::python
