// ombrelta-design-serve: the page's server on the engine's API (web/api.h), the program that
// `ombrelta-design --serve` runs. The command itself is linked statically, to start as fast as a C
// program; the HTTP library is a shared one, linked with its TLS and the shared C++ runtime, so the
// server is a program of its own, installed beside the command, which has checked its options.
//
//   ombrelta-design-serve [--address ADDRESS] [--port N] [--jobs N]
//
// Says where it listens, and that it stopped, on standard error; stops on SIGINT or SIGTERM.
// The exit statuses are web::serve's.
#include <charconv>
#include <csignal>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "web/api.h"
#include "web/server.h"

namespace {

constexpr std::string_view kPrefix = "ombrelta-design: ";

bool whole(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc{} && end == text.data() + text.size();
}

int usage(std::string_view why) {
  std::cerr << kPrefix << why
            << "\nUsage: ombrelta-design-serve [--address ADDRESS] [--port N] [--jobs N] (ombrelta-design --serve "
               "runs it)\n";
  return ombrelta::web::kServeBadOptions;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  ombrelta::web::ServeOptions options;
  for (std::size_t i = 0; i < arguments.size(); i += 2) {
    if (i + 1 >= arguments.size()) return usage(std::string(arguments[i]) + " needs a value");
    const std::string_view option = arguments[i];
    const std::string_view value = arguments[i + 1];
    if (option == "--address") {
      options.address = std::string(value);
    } else if (option == "--port") {
      if (!whole(value, options.port)) return usage("--port takes a whole number");
    } else if (option == "--jobs") {
      if (!whole(value, options.threads)) return usage("--jobs takes a whole number");
    } else {
      return usage(std::string(option) + " is not an option of the page's server");
    }
  }
  // A client that goes away while its reply is written must not end the server.
  (void)std::signal(SIGPIPE, SIG_IGN);
  ombrelta::web::Api api;
  api.design = [](const std::string& body) { return ombrelta::web::design_reply(body); };
  api.mesh = [](const std::string& body) { return ombrelta::web::mesh_reply(body); };
  return ombrelta::web::serve(options, api, [](std::string_view line) { std::cerr << kPrefix << line << std::endl; });
}
