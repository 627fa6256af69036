#include "textio/pause.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>

#include "textio/console.h"
#include "textio/input.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX has the program declare it

namespace ombrelta {

namespace {

// While the command runs, an interrupt or a quit typed at the terminal reaches the whole process
// group: the command, and this program too. As the standard way of running a command does, the
// program ignores both for that time, so that Ctrl-C ends the command and the pause comes back;
// the command itself gets the handling the program had, the default unless it was started with
// them ignored. The program's own handling comes back when the command has ended.
class InterruptsIgnored {
 public:
  InterruptsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &interrupt_);
    ::sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~InterruptsIgnored() {
    ::sigaction(SIGINT, &interrupt_, nullptr);
    ::sigaction(SIGQUIT, &quit_, nullptr);
  }
  InterruptsIgnored(const InterruptsIgnored&) = delete;
  InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;
  InterruptsIgnored(InterruptsIgnored&&) = delete;
  InterruptsIgnored& operator=(InterruptsIgnored&&) = delete;

  /// Adds to `set` the signals the command is to get with their default handling.
  void add_defaults(sigset_t& set) const {
    if (interrupt_.sa_handler != SIG_IGN) sigaddset(&set, SIGINT);
    if (quit_.sa_handler != SIG_IGN) sigaddset(&set, SIGQUIT);
  }

 private:
  struct sigaction interrupt_ {};
  struct sigaction quit_ {};
};

}  // namespace

void run_command(const std::string& command) {
  const InterruptsIgnored ignored;
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return;
  // The program ignores SIGPIPE and SIGXFSZ for its own writes; the command gets the defaults
  // back, as it would from an interactive shell.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  ignored.add_defaults(defaults);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  char shell[] = "/bin/sh";
  char dash_c[] = "-c";
  std::string line = command;
  char* argv[] = {shell, dash_c, line.data(), nullptr};
  pid_t child;
  const int spawned = posix_spawn(&child, shell, nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return;
  int status;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

void console_pause(Console& console, Input& input, std::string_view message, CommandRunner run) {
  std::string line;
  for (;;) {
    console.put_message(message);
    if (!input.read_line(line) || line.empty()) return;
    if (line.find('\0') == std::string::npos) run(line);
  }
}

}  // namespace ombrelta
