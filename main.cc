// ombrelta: designs classical open (offset-fed) Cassegrain dual-reflector antennas.
#include <csignal>
#include <string>
#include <vector>

#include "dialogue/session.h"

int main(int argc, char** argv) {
  // A refused write must end the run with error 38, not a silent death by signal: a console pipe
  // closed by its reader (SIGPIPE), and a report file beyond the process's file size limit
  // (SIGXFSZ). With the signals ignored, the writes fail with EPIPE and EFBIG instead.
  (void)std::signal(SIGPIPE, SIG_IGN);
  (void)std::signal(SIGXFSZ, SIG_IGN);
  return ombrelta::run_session(0, 1, 2, std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}
