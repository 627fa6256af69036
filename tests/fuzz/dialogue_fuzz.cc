// Fuzzing the whole dialogue: any bytes as standard input, from the report file name to the end.
//
// The run is the program's own session with three changes that keep fuzzing safe and short:
//   - the root finder's pause runs no command: a line typed at it is dropped, not handed to the
//     shell, so no random bytes ever reach /bin/sh;
//   - the report file stays in a scratch directory: a '/' in the first line (the name) becomes '_',
//     and a blank name takes the command-line argument, so the name is never asked for again;
//   - the console is a pipe that nobody reads, set not to block: when its 64 KiB are full the next
//     write is refused and the run ends with error 38, which bounds every run, even a sweep of two
//     billion rows. The input itself is at most kBudget bytes.
//
// What must hold, whatever the bytes: the session returns 0 after the stop line (of the primary
// build), with nothing on standard error; or the status of one of the program's run-time errors, with exactly one error
// line on standard error, whose number gives that status. The report file holds whole CR LF lines
// only. Nothing crashes, nothing else is thrown, nothing loops for ever.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "dialogue/session.h"
#include "textio/normal_end.h"
#include "textio/open_errors.h"
#include "textio/pause.h"
#include "textio/run_error.h"

namespace {

constexpr std::size_t kBudget = 4096;
constexpr int kConsoleBytes = 64 * 1024;

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
  (void)std::fprintf(stderr, "dialogue_fuzz: %s\n%s\n", what, detail.c_str());
  std::abort();
}

void check(bool holds, const char* what, const std::string& detail = {}) {
  if (!holds) fail(what, detail);
}

int scratch_dir = -1;  // where the report files go
int home_dir = -1;     // the working directory to come back to
std::string scratch_path;

// Stands in for the shell at a pause: the line is dropped, and the pause shows its message again.
void run_no_command(const std::string& /*command*/) {}

std::string drain(int fd) {
  std::string bytes;
  char chunk[8192];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return bytes;
}

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool whole_lines(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) return false;
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
  }
  return bytes.empty() || bytes.back() == '\n';
}

// One of the program's errors: a row of its table, or in the secondary build an open that the
// system refused, shown with the system's own number and message.
bool listed_error(long number, const std::string& err) {
  if (ombrelta::find_error(static_cast<int>(number)) != nullptr) return true;
  if constexpr (ombrelta::kOpenErrors == ombrelta::OpenErrors::kSystemNumbers) {
    const std::string text = std::string("): ") + std::strerror(static_cast<int>(number)) + ", unit 66, file ";
    return err.find(text) != std::string::npos;
  }
  return false;
}

// Checks the one error line "severe (N): text\r\n": N is one of the program's errors, and the status is
// the low 8 bits of its code.
void check_error_line(const std::string& err, int status) {
  check(err.rfind("severe (", 0) == 0, "the error line does not start with its severity", err);
  check(ends_with(err, "\r\n"), "the error line does not end with CR LF", err);
  // A file name is shown with its control characters escaped: the line holds no other CR or LF.
  check(err.find_first_of("\r\n") == err.size() - 2, "more than one error line", err);
  char* digits_end = nullptr;
  const long number = std::strtol(err.c_str() + 8, &digits_end, 10);
  check(std::string_view(digits_end).rfind("): ", 0) == 0, "the error line has no number", err);
  check(listed_error(number, err), "an error that is not in the program's table", err);
  const unsigned code = 0xC0000000u | static_cast<unsigned>(number);
  check(status == static_cast<int>(code & 0xFFu), "the exit status is not the error's", err);
}

// Checks every file the run left in the scratch directory, then removes it.
void check_and_clear_reports() {
  for (const auto& entry : std::filesystem::directory_iterator(scratch_path)) {
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      check(whole_lines(bytes), "the report file holds a partial line", entry.path().string());
    }
    std::filesystem::remove_all(entry.path());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  (void)std::signal(SIGPIPE, SIG_IGN);  // as the program's main does
  (void)std::signal(SIGXFSZ, SIG_IGN);
  std::string pattern = (std::filesystem::temp_directory_path() / "ombrelta-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) fail("mkdtemp failed");
  scratch_path = pattern;
  scratch_dir = ::open(scratch_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  home_dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (scratch_dir < 0 || home_dir < 0) fail("cannot open the working directories");
  (void)std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(scratch_path, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kBudget) return -1;
  std::string typed(reinterpret_cast<const char*>(data), size);
  for (char& c : typed) {
    if (c == '\n') break;
    if (c == '/') c = '_';
  }

  const int in = ::memfd_create("dialogue-input", MFD_CLOEXEC);
  check(in >= 0, "memfd_create failed");
  check(::write(in, typed.data(), typed.size()) == static_cast<ssize_t>(typed.size()), "cannot write the input");
  ::lseek(in, 0, SEEK_SET);
  int out[2];
  int err[2];
  check(::pipe2(out, O_CLOEXEC | O_NONBLOCK) == 0 && ::pipe2(err, O_CLOEXEC | O_NONBLOCK) == 0, "pipe2 failed");
  ::fcntl(out[1], F_SETPIPE_SZ, kConsoleBytes);

  if (::fchdir(scratch_dir) != 0) fail("cannot enter the scratch directory");
  int status;
  {
    ombrelta::Session s(in, out[1], {"argument-report.txt"});
    s.pause = [&s](std::string_view message) { ombrelta::console_pause(s.console, s.input, message, run_no_command); };
    status = ombrelta::run_session(s, err[1]);
  }
  if (::fchdir(home_dir) != 0) fail("cannot leave the scratch directory");

  const std::string console = drain(out[0]);
  const std::string error_line = drain(err[0]);
  if (status == 0) {
    check(error_line.empty(), "a normal end with an error line", error_line);
    if constexpr (ombrelta::kStopLineAtNormalEnd) {
      check(ends_with(console, "\nStop - Program terminated.\r\n"), "a normal end without the stop line");
    }
  } else {
    check_error_line(error_line, status);
  }
  check_and_clear_reports();
  for (const int fd : {in, out[0], out[1], err[0], err[1]}) ::close(fd);
  return 0;
}
