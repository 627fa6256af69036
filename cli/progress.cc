#include "cli/progress.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "cli/request.h"
#include "lexical/number_text.h"

namespace ombrelta::cli {

using namespace engine;  // NOLINT(google-build-using-namespace): the command line is the engine's front end

Progress::Progress(std::int64_t total, bool terminal, Write write, Now now)
    : total_(total), terminal_(terminal), write_(std::move(write)), now_(std::move(now)), start_(now_()) {}

std::int64_t Progress::percent(std::int64_t done, std::int64_t total) {
  if (total <= 0 || done >= total) return 100;
  // done · 100 overflows for a grid of more than 9·10^16 designs; there a hundredth of the total
  // is so large that dividing by it is exact to far below a percent.
  if (done <= std::numeric_limits<std::int64_t>::max() / 100) return done * 100 / total;
  return std::min<std::int64_t>(99, done / (total / 100));
}

std::string Progress::rate_text(double per_second) {
  if (per_second >= 100) return std::to_string(std::llround(per_second));
  return significant(per_second, 3);
}

std::string Progress::time_text(double seconds) {
  // Whole seconds, rounded up: a run never ends later than its last line said.
  const double whole = std::ceil(seconds);
  if (!(whole < 1e15)) return significant(whole / 3600, 3) + " h";  // beyond what 64 bits of seconds say
  const auto s = static_cast<std::int64_t>(whole);
  if (s < 60) return std::to_string(s) + " s";
  if (s < 3600) return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
  return std::to_string(s / 3600) + " h " + std::to_string(s % 3600 / 60) + " min";
}

void Progress::update(std::int64_t done) {
  if (!terminal_ || done >= total_) return;
  const Clock::time_point now = now_();
  if (now - start_ < kDelay || (shown_ && now - drawn_ < kRedraw)) return;
  drawn_ = now;
  std::string line = "\r" + std::string(kMessagePrefix) + std::to_string(done) + " of " + std::to_string(total_) +
                     " designs (" + std::to_string(percent(done, total_)) + "%)";
  // The rate so far, and the time the designs left take at it: (total − done) / rate.
  if (done > 0) {
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = static_cast<double>(done) / seconds;
    line += ", " + rate_text(rate) + " designs/s, " + time_text(static_cast<double>(total_ - done) / rate) + " left";
  }
  write_(line + "\x1b[K");
  shown_ = true;
}

void Progress::clear() {
  if (!shown_) return;
  write_("\r\x1b[K");
  shown_ = false;
}

struct PatternProgress::State {
  bool terminal;
  Progress::Write write;
  Progress::Now now;
  Progress::Clock::time_point start;
  Progress::Clock::time_point drawn;
  bool shown = false;
};

PatternProgress::PatternProgress(bool terminal, Progress::Write write, const Progress::Now& now)
    : state_(std::make_shared<State>(State{terminal, std::move(write), now, now(), {}, false})) {}

pattern::Progress PatternProgress::callback() {
  return [state = state_](const char* stage, double fraction) {
    if (!state->terminal || fraction >= 1) return;
    const Progress::Clock::time_point now = state->now();
    if (now - state->start < Progress::kDelay || (state->shown && now - state->drawn < Progress::kRedraw)) return;
    state->drawn = now;
    const auto percent = static_cast<int>(std::clamp(fraction, 0.0, 0.99) * 100);
    state->write("\r" + std::string(kMessagePrefix) + "pattern: " + stage + " " + std::to_string(percent) + "%\x1b[K");
    state->shown = true;
  };
}

void PatternProgress::clear() {
  if (!state_->shown) return;
  state_->write("\r\x1b[K");
  state_->shown = false;
}

}  // namespace ombrelta::cli
