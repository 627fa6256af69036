#include "cli/progress.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "cli/request.h"

namespace ombrelta::cli {

Progress::Progress(std::int64_t total, bool terminal, Write write, Now now)
    : total_(total), terminal_(terminal), write_(std::move(write)), now_(std::move(now)), start_(now_()) {}

std::int64_t Progress::percent(std::int64_t done, std::int64_t total) {
  if (total <= 0 || done >= total) return 100;
  // done · 100 overflows for a grid of more than 9·10^16 designs; there a hundredth of the total
  // is so large that dividing by it is exact to far below a percent.
  if (done <= std::numeric_limits<std::int64_t>::max() / 100) return done * 100 / total;
  return std::min<std::int64_t>(99, done / (total / 100));
}

void Progress::update(std::int64_t done) {
  if (!terminal_ || done >= total_) return;
  const Clock::time_point now = now_();
  if (now - start_ < kDelay || (shown_ && now - drawn_ < kRedraw)) return;
  drawn_ = now;
  write_("\r" + std::string(kMessagePrefix) + std::to_string(done) + " of " + std::to_string(total_) + " designs (" +
         std::to_string(percent(done, total_)) + "%)\x1b[K");
  shown_ = true;
}

void Progress::clear() {
  if (!shown_) return;
  write_("\r\x1b[K");
  shown_ = false;
}

}  // namespace ombrelta::cli
