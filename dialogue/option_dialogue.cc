#include "dialogue/option_dialogue.h"

#include "dialogue/session.h"

namespace ombrelta {

void runopt(Session& s, int option) {
  (void)s;
  (void)option;
}

}  // namespace ombrelta
