/*
 * Runs the page's server as a child process and makes its exit status the command's own. The
 * program is looked for in the running executable's folder, then spawned with the request's
 * options as arguments. The signals are blocked before the spawn and then taken by the waiting
 * loop, which passes SIGINT and SIGTERM on and treats SIGCHLD as a cue to poll the child again.
 */
#include "cli/serve.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output_file.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX declares it nowhere

namespace ombrelta::cli {

namespace {

// A message that cannot be written is dropped, so a closed standard error leaves the exit status
// as it was.
void say(int err_fd, std::string_view line) {
  try {
    write_all(err_fd, std::string(engine::kMessagePrefix) + std::string(line) + "\n", kStandardError);
  } catch (const WriteError&) {
    // Standard error carries no data.
  }
}

// The folder of the running program, from /proc/self/exe; empty when it cannot be read.
std::string own_folder() {
  std::array<char, 4096> path{};
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  // readlink writes no terminating NUL, so the text is bounded by the length it returns.
  if (n <= 0) return {};
  const std::string_view exe(path.data(), static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(exe.substr(0, slash));
}

}  // namespace

std::string server_program() {
  const std::string folder = own_folder();
  return folder.empty() ? std::string() : folder + "/" + std::string(kServerProgram);
}

int serve_page(const ServeRequest& s, int err_fd) {
  const std::string program = server_program();
  if (program.empty() || ::access(program.c_str(), X_OK) != 0) {
    say(err_fd, "--serve runs " + std::string(kServerProgram) + ", installed beside ombrelta-design, and " +
                    (program.empty() ? std::string("this program's folder cannot be read")
                                     : quoted_name(program) + " is not there or cannot be run"));
    return 3;
  }
  std::vector<std::string> arguments{program, "--address", s.address, "--port", std::to_string(s.port)};
  if (s.jobs > 0) arguments.insert(arguments.end(), {"--jobs", std::to_string(s.jobs)});
  // The pointers lead into the strings of `arguments`, which must stay unchanged until the spawn.
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);

  // SIGINT and SIGTERM are waited for here and handed on to the server, which stops cleanly on
  // either; the server starts with the signal mask and handlers the command had.
  sigset_t waited;
  sigemptyset(&waited);
  sigaddset(&waited, SIGINT);
  sigaddset(&waited, SIGTERM);
  sigaddset(&waited, SIGCHLD);
  sigset_t old;
  if (::pthread_sigmask(SIG_BLOCK, &waited, &old) != 0) return 3;
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The signal mask is inherited through exec: without the old one the server would start with
  // SIGINT and SIGTERM blocked.
  posix_spawnattr_setsigmask(&attributes, &old);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, program.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    // posix_spawn returns the error number instead of setting errno.
    say(err_fd, "--serve: " + quoted_name(program) + " cannot be started: " + std::strerror(spawned));
    return 3;
  }
  int status = 0;
  for (;;) {
    // Polled before each wait: a child that exits between this poll and sigwaitinfo leaves SIGCHLD
    // pending, which ends that wait at once.
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) {
      // Laid out as a wait status, the exit code in the second byte, so that WEXITSTATUS gives 3
      // below.
      status = 3 << 8;
      break;
    }
    siginfo_t info;
    if (::sigwaitinfo(&waited, &info) == SIGINT || info.si_signo == SIGTERM) ::kill(child, info.si_signo);
  }
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 3;
}

}  // namespace ombrelta::cli
