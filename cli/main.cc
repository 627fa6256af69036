// ombrelta-design: the open Cassegrain geometry engine from the command line.
#include <string>
#include <vector>

#include "cli/output_file.h"
#include "cli/run.h"

int main(int argc, char** argv) {
  ombrelta::cli::install_signal_handlers();
  return ombrelta::cli::run_command(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), 1, 2);
}
