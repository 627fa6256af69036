#include "cli/table.h"

namespace ombrelta::cli {

using namespace engine;  // NOLINT(google-build-using-namespace): the command line is the engine's front end

std::unique_ptr<Writer> make_writer(const Request& r) {
  switch (r.format) {
    case Format::kJson:
      return make_json_writer(r);
    case Format::kCsv:
      return make_csv_writer(r);
    case Format::kText:
      break;
  }
  return make_table_writer(r);
}

}  // namespace ombrelta::cli
