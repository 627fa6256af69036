// The console output and its first-character line control.
//
// Every console line is shown without its first character, which says how the line is placed:
//
//   first character   bytes sent                                   state afterwards
//   blank (default)   LF if due, text, CR                          pending line feed
//   prompt            LF if due, text                              open prompt
//   0                 LF if due, CR, LF, text, CR                  pending line feed
//   1                 LF if due, FF, CR, blank, CR, text, CR       pending line feed
//   +                 text, CR                                     pending line feed
//
// A prompt is a line left open whose first character is a blank. "LF if due" is one line feed when
// the last line was completed by a CR only, or a prompt was left open.
//
// That is the primary build. The secondary build sends every line as it stands, first character
// included, then CR LF, and a line left open as it stands with nothing after it (console_lines.h);
// its line state never becomes true, so it sends no line feed of its own anywhere: not before a
// line or a read, not before a message, not at the end.
#pragma once

#include <string>
#include <string_view>

#include "textio/line_sink.h"

namespace ombrelta {

class Console : public LineSink {
 public:
  /// `input_is_terminal`: whether standard input is an interactive terminal, whose echo of the
  /// user's Enter ends a prompt's line.
  Console(int fd, bool input_is_terminal);

  /// One line, in one write: through the line control, or as it stands in the secondary build. A
  /// refused write is error 38.
  void put_line(std::string_view line, LineEnd end) override;

  /// Before a line is read: on a terminal the due line feed goes out and the state is cleared.
  void before_read();

  /// A message written outside the line control (the root finder's pause): LF if due, the text,
  /// CR LF; the state is cleared.
  void put_message(std::string_view text);

  /// Bytes written as they are, outside the line control; the state is left alone.
  void put_raw(std::string_view bytes);

  /// The end of the run: the due line feed, so that the output ends with a completed line. With
  /// `quiet`, a refused write is ignored (the run is already ending on an error).
  void close(bool quiet = false);

 private:
  void put_as_it_stands(std::string_view line, LineEnd end);
  void put_with_line_control(std::string_view line, LineEnd end);
  void send(std::string_view bytes);
  bool lf_due() const { return pending_line_feed_ || open_prompt_; }

  int fd_;
  bool input_is_terminal_;
  bool pending_line_feed_ = false;
  bool open_prompt_ = false;
  std::string bytes_;  // the bytes of the line being sent, kept to avoid an allocation per line
};

}  // namespace ombrelta
