// ombrelta: designs classical open (offset-fed) Cassegrain dual-reflector antennas.
#include <csignal>
#include <string>
#include <vector>

#include "dialogue/session.h"

int main(int argc, char** argv) {
  // A console pipe closed by its reader must end the run with a write error, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  return ombrelta::run_session(0, 1, 2, std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}
