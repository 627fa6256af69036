// Small fixtures shared by the tests: scratch files and directories, and runs of the built program.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace ombrelta::testing {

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

/// What a run of the built program left.
struct Run {
  int status = -1;   // exit status, or 128 + signal number
  std::string out;   // standard output, byte for byte
  std::string err;   // standard error
};

struct RunOptions {
  std::vector<std::string> arguments;  // after the program name
  std::string directory;               // working directory; empty: the current one
  std::string stdout_path;             // standard output to this file instead of a capture
  int user = -1;                       // run under this user id (needs root); status 125 if refused
  // The command search path of the run. A root-finder pause runs any non-empty line as a shell
  // command; should a test's input fall out of step with the dialogue, no program on this path
  // can be started by accident (the shell's own built-in commands still work).
  std::string path = "/nonexistent";
};

/// Options for a run in `dir`, with the given command-line arguments.
inline RunOptions in(const ScratchDir& dir, std::vector<std::string> arguments = {}) {
  RunOptions options;
  options.directory = dir.path().string();
  options.arguments = std::move(arguments);
  return options;
}

// Runs the built program with `input` as standard input (a file, not a terminal).
inline Run run_program(std::string_view input, const RunOptions& options = {}) {
  CaptureFile in(input);
  CaptureFile out;
  CaptureFile err;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(in.fd(), 0);
    if (options.stdout_path.empty()) {
      ::dup2(out.fd(), 1);
    } else {
      const int fd = ::open(options.stdout_path.c_str(), O_WRONLY);
      if (fd < 0) ::_exit(126);
      ::dup2(fd, 1);
    }
    ::dup2(err.fd(), 2);
    if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) ::_exit(126);
    ::setenv("PATH", options.path.c_str(), 1);
    if (options.user >= 0 && (::setgid(static_cast<gid_t>(options.user)) != 0 ||
                              ::setuid(static_cast<uid_t>(options.user)) != 0)) {
      ::_exit(125);
    }
    std::vector<char*> argv;
    std::string program = OMBRELTA_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> arguments = options.arguments;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  Run run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = out.content();
  run.err = err.content();
  return run;
}

// Runs the built program with a pseudo-terminal as standard input, `input` typed into it (without
// echo), standard output and standard error captured in files. Status 125: no terminal here.
inline Run run_on_terminal(std::string_view input, const RunOptions& options = {}) {
  Run run;
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    run.status = 125;
    return run;
  }
  const std::string slave_name = ::ptsname(master);
  CaptureFile out;
  CaptureFile err;
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    const int slave = ::open(slave_name.c_str(), O_RDWR);
    if (slave < 0) ::_exit(125);
    termios mode{};
    ::tcgetattr(slave, &mode);
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(slave, TCSANOW, &mode);
    ::dup2(slave, 0);
    ::dup2(out.fd(), 1);
    ::dup2(err.fd(), 2);
    if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) ::_exit(126);
    ::setenv("PATH", options.path.c_str(), 1);
    std::string program = OMBRELTA_BINARY;
    char* argv[] = {program.data(), nullptr};
    ::execv(program.c_str(), argv);
    ::_exit(127);
  }
  // Type the whole input (the terminal holds it until it is read, a line at a time), and drain
  // whatever the terminal sends back until the child is gone.
  if (::write(master, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    ::kill(child, SIGKILL);
  }
  int status = 0;
  for (;;) {
    if (::waitpid(child, &status, WNOHANG) == child) break;
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 50) > 0 && (p.revents & POLLIN) != 0) {
      char sink[4096];
      if (::read(master, sink, sizeof sink) < 0) ::usleep(10000);
    }
  }
  ::close(master);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = out.content();
  run.err = err.content();
  return run;
}

}  // namespace ombrelta::testing
