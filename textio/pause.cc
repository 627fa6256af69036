#include "textio/pause.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>

#include "textio/console.h"
#include "textio/input.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX has the program declare it

namespace ombrelta {

void run_command(const std::string& command) {
  // The program ignores SIGPIPE and SIGXFSZ for its own writes; the command gets the defaults
  // back, as it would from an interactive shell.
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return;
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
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
