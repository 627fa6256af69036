// The text --help shows after the options of ombrelta-design: the parameters, the sets that fix
// a design, the 13 quantities, the sweeps, the files and the exit statuses, from the engine's
// tables and the words beside them (engine/quantities.h), so that the help names what the parser takes.
#pragma once

#include <string>

namespace ombrelta::cli {

/// The help's footer, every line ending in a line break.
std::string help_footer();

}  // namespace ombrelta::cli
