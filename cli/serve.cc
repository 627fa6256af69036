#include "cli/serve.h"

#include <string>
#include <string_view>

#include "cli/output_file.h"
#include "web/api.h"
#include "web/server.h"

namespace ombrelta::cli {

int serve_page(const ServeRequest& s, int err_fd) {
  web::ServeOptions options;
  options.address = s.address;
  options.port = s.port;
  options.threads = s.jobs;
  web::Api api;
  api.design = [](const std::string& body) { return web::design_reply(body); };
  api.mesh = [](const std::string& body) { return web::mesh_reply(body); };
  return web::serve(options, api, [err_fd](std::string_view line) {
    try {
      write_all(err_fd, std::string(kMessagePrefix) + std::string(line) + "\n", kStandardError);
    } catch (const WriteError&) {
      // Standard error carries no data: the page goes on being served.
    }
  });
}

}  // namespace ombrelta::cli
