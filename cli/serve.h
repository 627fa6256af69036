// ombrelta-design --serve: the page that redesigns as you type (web/server.h), its API answered by
// the engine interface (web/api.h), served until SIGINT or SIGTERM. The server is a program of its
// own, ombrelta-design-serve (web/serve_design.cc), installed beside this one: the HTTP library
// is a shared library linked with the shared C++ runtime, while this command is linked statically
// to start as fast as a C program.
#pragma once

#include <string>
#include <string_view>

#include "cli/request.h"

namespace ombrelta::cli {

/// The server's program name, and where it is looked for: beside the running program.
inline constexpr std::string_view kServerProgram = "ombrelta-design-serve";
std::string server_program();

/// Runs the server as `s` asks, which says where it listens (and whether only this machine can
/// reach it) and that it stopped on standard error, handing it SIGINT and SIGTERM; returns its
/// exit status: 0 once stopped by a signal, 2 for options that cannot be served, 3 when the
/// address and port cannot be bound or the server cannot be run (said on `err_fd`).
int serve_page(const ServeRequest& s, int err_fd);

}  // namespace ombrelta::cli
