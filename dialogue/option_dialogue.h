// The option dialogue: prescribed values, solve, design report, and the sweeps offered after it.
#pragma once

namespace ombrelta {

struct Session;

/// Runs the dialogue of option 1 to 5 until the user declines to vary a parameter.
void runopt(Session& s, int option);

}  // namespace ombrelta
