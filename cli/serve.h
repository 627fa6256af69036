// ombrelta-design --serve: the page that redesigns as you type (web/server.h), its API answered by
// the engine interface (web/api.h), served until SIGINT or SIGTERM.
#pragma once

#include "cli/request.h"

namespace ombrelta::cli {

/// Serves the page as `s` asks, saying where (and whether only this machine can reach it) and
/// that it stopped on `err_fd`; returns the exit status: 0 once stopped by a signal, 2 for options
/// that cannot be served, 3 when the address and port cannot be bound.
int serve_page(const ServeRequest& s, int err_fd);

}  // namespace ombrelta::cli
