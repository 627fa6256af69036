#include "textio/input.h"

#include <unistd.h>

#include <cerrno>

#include "textio/console.h"
#include "textio/run_error.h"

namespace ombrelta {

namespace {
constexpr std::size_t kChunk = std::size_t{64} * 1024;
constexpr char kCtrlZ = '\x1a';
}  // namespace

Input::Input(int fd, Console& console) : fd_(fd), console_(console) {}

bool Input::fill() {
  if (system_end_) return false;
  // Drop what has been handed out before the buffer grows, so a long run never accumulates it.
  if (start_ > 0) {
    buffer_.erase(0, start_);
    scanned_ -= start_;
    start_ = 0;
  }
  const std::size_t old_size = buffer_.size();
  buffer_.resize(old_size + kChunk);
  ssize_t n;
  do {
    n = ::read(fd_, buffer_.data() + old_size, kChunk);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    buffer_.resize(old_size);
    throw RunError(kReadError, kStandardInput);
  }
  buffer_.resize(old_size + static_cast<std::size_t>(n));
  if (n == 0) system_end_ = true;
  return n > 0;
}

bool Input::read_line(std::string& line) {
  console_.before_read();
  if (at_end_) return false;

  std::size_t newline;
  while ((newline = buffer_.find('\n', scanned_)) == std::string::npos) {
    scanned_ = buffer_.size();
    if (!fill()) break;
  }

  if (newline == std::string::npos) {
    if (start_ == buffer_.size()) {  // nothing left: the end of input
      at_end_ = true;
      return false;
    }
    line.assign(buffer_, start_);  // a last line without a line feed
    start_ = scanned_ = buffer_.size();
  } else {
    std::size_t end = newline;
    if (end > start_ && buffer_[end - 1] == '\r') --end;
    line.assign(buffer_, start_, end - start_);
    start_ = scanned_ = newline + 1;
  }

  if (line.size() == 1 && line.front() == kCtrlZ) {
    at_end_ = true;
    return false;
  }
  return true;
}

}  // namespace ombrelta
