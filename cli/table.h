// The readable table of ombrelta-design (cli/table_writer.cc), and the writer of a run's format.
#pragma once

#include <memory>

#include "cli/request.h"
#include "engine/writer.h"

namespace ombrelta::cli {

/// The readable table: one design, or one row per design of a sweep, to the --digits asked.
std::unique_ptr<engine::Writer> make_table_writer(const Request& r);

/// The writer of the request's format: the table, or the engine's JSON or CSV.
std::unique_ptr<engine::Writer> make_writer(const Request& r);

}  // namespace ombrelta::cli
