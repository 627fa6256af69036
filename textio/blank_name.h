// What a blank report file name leads to once the command line gives no name either.
//
// Both builds first take the next unused command-line argument. When there is none, or it is
// blank, the primary build asks on the console ("UNIT 66? ") until a name is typed; the secondary
// build asks nothing and ends the run with error 43, "report file name missing or blank", before
// any file is created.
#pragma once

#include "textio/variant.h"

namespace ombrelta {

enum class BlankName { kAskForIt, kEndTheRun };

/// What this build does with a blank name that the command line does not replace.
inline constexpr BlankName kBlankName = kSecondaryVariant ? BlankName::kEndTheRun : BlankName::kAskForIt;

}  // namespace ombrelta
