// The progress line of a long run: one line on standard error, redrawn in place, saying how many
// of the run's designs are written, at what rate so far, and how long the rest takes at that rate:
//   ombrelta-design: 2 of 8 designs (25%), 2 designs/s, 3 s left It appears only on a terminal and only once the run has gone
// on for kDelay, so that a short run, or one whose standard error is a file or a pipe, writes
// nothing of it. The clock and the writer are given to it, so that a test can drive it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <memory>
#include <string_view>

#include "pattern/pattern.h"

namespace ombrelta::cli {

class Progress {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;
  using Write = std::function<void(std::string_view)>;

  /// How long a run goes on before the line appears, and how often at most it is redrawn.
  static constexpr Clock::duration kDelay = std::chrono::seconds(1);
  static constexpr Clock::duration kRedraw = std::chrono::milliseconds(100);

  /// The line of a run of `total` designs that starts now, written through `write` when
  /// `terminal`; with `terminal` false it never writes anything.
  Progress(std::int64_t total, bool terminal, Write write, Now now = Clock::now);

  /// `done` of the designs are written: draws the line once the run has gone on for kDelay, and
  /// then again when kRedraw has passed since it was drawn or at once after a clear. Nothing
  /// once every design is done.
  void update(std::int64_t done);

  /// Removes the line, if it is shown: before anything else goes to the terminal, and at the end.
  void clear();

  /// `done` of `total` in whole percent, rounded down: below 100 until every design is done,
  /// for any total.
  static std::int64_t percent(std::int64_t done, std::int64_t total);

  /// A rate in designs a second: three significant digits below 100 ("2.5", "0.125"), whole above.
  static std::string rate_text(double per_second);

  /// A time left, rounded up to a whole second: "3 s", "2 min 5 s", "1 h 2 min".
  static std::string time_text(double seconds);

 private:
  std::int64_t total_;
  bool terminal_;
  Write write_;
  Now now_;
  Clock::time_point start_;
  Clock::time_point drawn_;
  bool shown_ = false;
};

/// The progress line of a pattern's long steps: "ombrelta-design: pattern: main reflector 40%",
/// as Progress draws its line (only on a terminal, after Progress::kDelay, at most every
/// Progress::kRedraw).
class PatternProgress {
 public:
  PatternProgress(bool terminal, Progress::Write write, const Progress::Now& now = Progress::Clock::now);
  /// The library's callback, drawing this line.
  pattern::Progress callback();
  /// Removes the line, if it is shown.
  void clear();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace ombrelta::cli
