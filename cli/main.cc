// ombrelta-design: the open Cassegrain geometry engine from the command line.
#include <string>
#include <vector>

#include "cli/run.h"

int main(int argc, char** argv) {
  return ombrelta::cli::run_command(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), 1, 2);
}
