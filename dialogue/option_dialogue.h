// The option dialogue: the prescribed values, the solve, the design report, and the parameter
// sweeps offered after it.
#pragma once

#include "geometry/options.h"

namespace ombrelta {

struct Session;

/// Runs the dialogue of option 1 to 5 until the user declines to vary a parameter or gives a
/// vary choice outside 1 to 4.
void runopt(Session& s, int option);

// Asks for one prescribed parameter and stores it: the prompt on the console, one free-form
// value, its echo line in the report file, and for an angle the conversion from degrees to
// radians. A null value keeps the stored value unchanged.
void enterp(Session& s, Param p);

/// Solves the run's design with the option's solver, then its beam clearance and offset centre.
void solve(Session& s, int option);

/// The 18 lines of the design report, on the console and then in the report file.
void report(Session& s, int option);

// One sweep of the vary choice (1 to 4) of the option: range, table on both channels, then the
// varied parameter entered again. Returns false, having written nothing, when the step is zero.
bool sweep(Session& s, int option, int choice);

}  // namespace ombrelta
