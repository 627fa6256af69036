#include "textio/console.h"

#include "textio/console_lines.h"
#include "textio/run_error.h"
#include "textio/write_all.h"

namespace ombrelta {

namespace {
constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kFF = '\f';
}  // namespace

Console::Console(int fd, bool input_is_terminal) : fd_(fd), input_is_terminal_(input_is_terminal) {}

void Console::put_line(std::string_view line, LineEnd end) {
  if constexpr (kConsoleLines == ConsoleLines::kAsTheyStand) {
    put_as_it_stands(line, end);
  } else {
    put_with_line_control(line, end);
  }
}

void Console::put_as_it_stands(std::string_view line, LineEnd end) {
  // The line state stays false for the whole run: no line feed is ever due.
  bytes_.assign(line);
  if (end == LineEnd::kEnded) bytes_ += kCrLf;
  send(bytes_);
}

void Console::put_with_line_control(std::string_view line, LineEnd end) {
  const char control = line.empty() ? ' ' : line.front();
  const std::string_view text = line.empty() ? line : line.substr(1);
  bytes_.clear();

  if (control == '+') {
    // An overprint line never moves down first; left open it is its text alone.
    bytes_ += text;
    if (end == LineEnd::kOpen) {
      send(bytes_);
      pending_line_feed_ = false;
      open_prompt_ = true;
      return;
    }
    bytes_ += kCR;
    send(bytes_);
    pending_line_feed_ = true;
    open_prompt_ = false;
    return;
  }

  if (lf_due()) bytes_ += kLF;
  if (control == ' ' && end == LineEnd::kOpen) {
    bytes_ += text;  // a prompt: the cursor stays after its last character
    send(bytes_);
    pending_line_feed_ = false;
    open_prompt_ = true;
    return;
  }
  if (control == '0') {
    bytes_ += kCR;
    bytes_ += kLF;
  } else if (control == '1') {
    bytes_ += kFF;
    bytes_ += kCR;
    bytes_ += ' ';
    bytes_ += kCR;
  }
  bytes_ += text;
  bytes_ += kCR;
  send(bytes_);
  pending_line_feed_ = true;
  open_prompt_ = false;
}

void Console::before_read() {
  if (!input_is_terminal_) return;  // redirected input leaves the prompt open until the next line
  if (pending_line_feed_) send(std::string_view(&kLF, 1));
  pending_line_feed_ = false;
  open_prompt_ = false;
}

void Console::put_message(std::string_view text) {
  bytes_.clear();
  if (lf_due()) bytes_ += kLF;
  bytes_ += text;
  bytes_ += kCrLf;
  pending_line_feed_ = false;
  open_prompt_ = false;
  send(bytes_);
}

void Console::put_raw(std::string_view bytes) { send(bytes); }

void Console::close(bool quiet) {
  if (!lf_due()) return;
  pending_line_feed_ = false;
  open_prompt_ = false;
  if (!write_all(fd_, std::string_view(&kLF, 1)) && !quiet) {
    throw RunError(kWriteError, kStandardOutput);
  }
}

void Console::send(std::string_view bytes) {
  if (!write_all(fd_, bytes)) throw RunError(kWriteError, kStandardOutput);
}

}  // namespace ombrelta
