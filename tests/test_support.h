// Small fixtures shared by the tests: scratch files and directories, and runs of the built programs
// and of outside tools in a child, one way for all of them.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "textio/variant.h"

namespace ombrelta::testing {

// This build's expectation, of the two written side by side where the variants differ: the
// primary's, or the secondary's.
template <typename T>
constexpr T by_variant(T primary, T secondary) {
  return kSecondaryVariant ? secondary : primary;
}
inline std::string by_variant(std::string_view primary, std::string_view secondary) {
  return std::string(kSecondaryVariant ? secondary : primary);
}

/// A scratch directory, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ombrelta-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// A file descriptor open on a fresh scratch file, whose content can be read back.
class CaptureFile {
 public:
  explicit CaptureFile(std::string_view initial = {}) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ombrelta-capture-XXXXXX").string();
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) std::abort();
    ::unlink(pattern.c_str());
    if (!initial.empty() && ::write(fd_, initial.data(), initial.size()) != static_cast<ssize_t>(initial.size())) {
      std::abort();
    }
    ::lseek(fd_, 0, SEEK_SET);
  }
  ~CaptureFile() { ::close(fd_); }
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;

  int fd() const { return fd_; }
  std::string content() const {
    std::string bytes;
    char chunk[4096];
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(fd_, chunk, sizeof chunk, at);
      if (n <= 0) break;
      bytes.append(chunk, static_cast<std::size_t>(n));
      at += n;
    }
    return bytes;
  }

 private:
  int fd_;
};

// ---- Running a program in a child -----------------------------------------------------------

/// How a child runs a program: its standard streams, its working directory and its search path.
struct Launch {
  int in = -1;   // the descriptor that becomes standard input; -1: closed
  int out = -1;  // standard output
  int err = -1;  // standard error
  std::string directory;           // working directory; empty: the current one
  std::function<void()> in_child;  // runs in the child just before the program starts
  std::string program = OMBRELTA_BINARY;  // a path, or a name looked up on the child's `path`
  std::vector<std::string> arguments{};   // after the program name
  // The command search path of the child; nothing: the test's own. A root-finder pause runs any
  // non-empty line as a shell command; should a test's input fall out of step with the dialogue,
  // no program on this path can be started by accident (the shell's own built-in commands still
  // work).
  std::optional<std::string> path = "/nonexistent";
};

// Starts `l.program` in a child. The child exits with 126 when it cannot take its streams or its
// directory, and with 127 when the program cannot be started.
inline pid_t launch(const Launch& l) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  const int fds[3] = {l.in, l.out, l.err};
  for (int target = 0; target < 3; ++target) {
    if (fds[target] < 0) {
      ::close(target);
    } else if (::dup2(fds[target], target) < 0) {
      ::_exit(126);
    }
  }
  if (!l.directory.empty() && ::chdir(l.directory.c_str()) != 0) ::_exit(126);
  // The program is to set up its own signal handling: start from the defaults, so that a run
  // killed by SIGPIPE or SIGXFSZ shows as a death by that signal.
  std::signal(SIGPIPE, SIG_DFL);
  std::signal(SIGXFSZ, SIG_DFL);
  if (l.path) ::setenv("PATH", l.path->c_str(), 1);
  if (l.in_child) l.in_child();
  std::string program = l.program;
  std::vector<std::string> arguments = l.arguments;
  std::vector<char*> argv{program.data()};
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execvp(program.c_str(), argv.data());
  ::_exit(127);
}

/// The exit status of a child, or 128 + the signal that ended it.
inline int exit_status(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

/// Waits for a child to end: its exit status, or 128 + the signal that ended it.
inline int wait_for(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return exit_status(status);
}

/// What a run of a program left.
struct Run {
  int status = -1;   // exit status, or 128 + signal number
  std::string out;   // standard output, byte for byte
  std::string err;   // standard error (as the terminal passed it on, when it is one)
};

/// Which standard stream of a run is a pseudo-terminal, if any.
enum class TerminalAt { kNone, kInput, kError };

struct RunOptions {
  std::string program = OMBRELTA_BINARY;  // a path, or a name looked up on the child's `path`
  std::vector<std::string> arguments;     // after the program name
  std::string input;                      // standard input: a file of these bytes, or typed
                                          // into the terminal
  TerminalAt terminal = TerminalAt::kNone;
  std::string directory;                  // working directory; empty: the current one
  std::string stdout_path;                // standard output to this file instead of a capture
  int user = -1;                          // run under this user id (needs root); status 125 if refused
  std::optional<std::string> path = "/nonexistent";  // as Launch::path
};

/// Options for a run in `dir`, with the given command-line arguments.
inline RunOptions in(const ScratchDir& dir, std::vector<std::string> arguments = {}) {
  RunOptions options;
  options.directory = dir.path().string();
  options.arguments = std::move(arguments);
  return options;
}

// Runs a program to its end, its standard output and standard error captured in files. With a
// terminal at standard input, `input` is typed into it (without echo) and the child has it as its
// controlling terminal; with one at standard error, `err` is what the terminal received. Status
// 125: no terminal to be had here; 126: the standard output file cannot be opened.
inline Run run_process(const RunOptions& options) {
  Run run;
  int master = -1;
  std::string slave_name;
  if (options.terminal != TerminalAt::kNone) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
      if (master >= 0) ::close(master);
      run.status = 125;
      return run;
    }
    slave_name = ::ptsname(master);
  }
  CaptureFile in(options.terminal == TerminalAt::kInput ? std::string_view{} : std::string_view{options.input});
  CaptureFile out;
  CaptureFile err;
  int out_fd = out.fd();
  if (!options.stdout_path.empty()) {
    out_fd = ::open(options.stdout_path.c_str(), O_WRONLY | O_CLOEXEC);
    if (out_fd < 0) {
      if (master >= 0) ::close(master);
      run.status = 126;
      return run;
    }
  }
  const TerminalAt terminal = options.terminal;
  const int user = options.user;
  Launch l{in.fd(), out_fd, err.fd(), options.directory,
           [terminal, &slave_name, user] {
             if (terminal != TerminalAt::kNone) {
               // A terminal for input is the child's controlling terminal, as a user's is; one for
               // standard error only is not, so that the child's end does not hang it up before
               // its last bytes are read.
               if (terminal == TerminalAt::kInput) ::setsid();
               const int slave = ::open(slave_name.c_str(), terminal == TerminalAt::kInput ? O_RDWR : O_RDWR | O_NOCTTY);
               if (slave < 0) ::_exit(125);
               termios mode{};
               ::tcgetattr(slave, &mode);
               mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
               ::tcsetattr(slave, TCSANOW, &mode);
               ::dup2(slave, terminal == TerminalAt::kInput ? 0 : 2);
               ::close(slave);
             }
             if (user >= 0 && (::setgid(static_cast<gid_t>(user)) != 0 || ::setuid(static_cast<uid_t>(user)) != 0)) {
               ::_exit(125);
             }
           },
           options.program, options.arguments, options.path};
  const pid_t child = launch(l);
  if (out_fd != out.fd()) ::close(out_fd);
  if (master < 0) {
    run.status = wait_for(child);
  } else {
    // Type the whole input (the terminal holds it until it is read, a line at a time), and drain
    // whatever the terminal passes back until the child is gone and nothing is left.
    if (!options.input.empty() &&
        ::write(master, options.input.data(), options.input.size()) != static_cast<ssize_t>(options.input.size())) {
      ::kill(child, SIGKILL);
    }
    std::string shown;
    int status = 0;
    bool gone = false;
    for (;;) {
      pollfd p{master, POLLIN, 0};
      const int ready = ::poll(&p, 1, gone ? 0 : 50);
      if (ready > 0 && (p.revents & POLLIN) != 0) {
        char chunk[4096];
        const ssize_t n = ::read(master, chunk, sizeof chunk);
        if (n > 0) {
          shown.append(chunk, static_cast<std::size_t>(n));
          continue;
        }
      }
      if (gone) break;
      if (ready > 0) ::usleep(10000);  // a terminal with no child on it answers at once: no busy loop
      gone = ::waitpid(child, &status, WNOHANG) == child;
    }
    ::close(master);
    run.status = exit_status(status);
    if (terminal == TerminalAt::kError) run.err = shown;
  }
  run.out = out.content();
  if (options.terminal != TerminalAt::kError) run.err = err.content();
  return run;
}

// Runs the built program with `input` as standard input (a file, not a terminal).
inline Run run_program(std::string_view input, RunOptions options = {}) {
  options.input = input;
  return run_process(options);
}

// Runs the built program with a pseudo-terminal as standard input, `input` typed into it.
inline Run run_on_terminal(std::string_view input, RunOptions options = {}) {
  options.input = input;
  options.terminal = TerminalAt::kInput;
  return run_process(options);
}

/// Runs an outside program found on the test's own search path, with empty standard input.
inline Run run_tool(const std::string& program, const std::vector<std::string>& arguments) {
  RunOptions options;
  options.program = program;
  options.arguments = arguments;
  options.path.reset();
  return run_process(options);
}

}  // namespace ombrelta::testing
