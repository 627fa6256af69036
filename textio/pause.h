// The root finder's pause on the console.
#pragma once

#include <string>
#include <string_view>

namespace ombrelta {

class Console;
class Input;

// Runs `command` with /bin/sh -c and waits for it; its exit status is the user's business. While
// it runs the program ignores SIGINT and SIGQUIT, so that an interrupt typed at the terminal ends
// the command and not the run; the command gets them with the program's own earlier handling.
void run_command(const std::string& command);

/// What runs a line typed at the pause.
using CommandRunner = void (*)(const std::string& command);

// Shows `message` on a line of its own, outside the line control, and reads a line: an empty line
// resumes; any other line is handed whole to `run` (the command processor, /bin/sh -c) and the
// message is shown again. At the end of input the pause resumes, and the next read ends the run.
// A line holding a NUL byte cannot reach the shell whole: it is not run, and the message is shown
// again.
void console_pause(Console& console, Input& input, std::string_view message, CommandRunner run = run_command);

}  // namespace ombrelta
