// ombrelta-serve-dev: the page's server on the stand-in API (web/interim_api.h), for the page's
// tests and for working on the page; not installed.
//   ombrelta-serve-dev [[ADDRESS:]PORT] [--threads N]
// Listens on 127.0.0.1:8080 by default; PORT 0 takes a free port, which it says. Stops on
// SIGINT or SIGTERM.
#include <charconv>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "web/interim_api.h"
#include "web/server.h"

namespace {

bool whole(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc{} && end == text.data() + text.size();
}

int usage(std::string_view why) {
  std::cerr << "ombrelta-serve-dev: " << why << "\nusage: ombrelta-serve-dev [[ADDRESS:]PORT] [--threads N]\n";
  return ombrelta::web::kServeBadOptions;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  ombrelta::web::ServeOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view a = arguments[i];
    if (a == "--threads" && i + 1 < arguments.size()) {
      if (!whole(arguments[++i], options.threads)) return usage("--threads takes a whole number");
      continue;
    }
    const std::size_t colon = a.rfind(':');
    if (colon != std::string_view::npos) options.address = std::string(a.substr(0, colon));
    if (!whole(colon == std::string_view::npos ? a : a.substr(colon + 1), options.port)) {
      std::string why(a);
      why += " is not [ADDRESS:]PORT";
      return usage(why);
    }
  }
  // A client that goes away while its reply is written must not end the server.
  (void)std::signal(SIGPIPE, SIG_IGN);
  return ombrelta::web::serve(options, ombrelta::web::interim_api(), [](std::string_view line) {
    std::cerr << "ombrelta-serve-dev: " << line << std::endl;
  });
}
