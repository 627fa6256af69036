// The five option solvers of the open Cassegrain geometry and their residual functions.
//
// Each solver reads exactly the four fields its option prescribes and writes exactly seven others;
// it never touches CLR and XCEN and leaves the prescribed fields unchanged. Nothing is validated:
// impossible designs come out with infinite or not-a-number fields, and the root finder's trouble
// is shown through `pause`, after which the solve goes on. A solved design is closed by the beam
// clearance and the offset centre of clearance.h, which `solve` of options.h adds.
#pragma once

#include "geometry/clearance.h"
#include "geometry/design.h"

namespace ombrelta {

/// Option 1: prescribed F, THO, DS, THE; writes THS, DM, ECC, C, DISTM, THV, A.
void ocageo1(DesignGeometry& g, const Pause& pause);
/// Option 2: prescribed DM, F, DS, THE; writes THS, THO, ECC, C, DISTM, THV, A.
void ocageo2(DesignGeometry& g, const Pause& pause);
/// Option 3: prescribed DM, F, THO, THE; writes THS, DS, ECC, C, DISTM, THV, A.
void ocageo3(DesignGeometry& g, const Pause& pause);
/// Option 4: prescribed DM, THO, DS, DISTM; writes THS, F, C, ECC, THE, THV, A.
void ocageo4(DesignGeometry& g, const Pause& pause);
/// Option 5: prescribed DM, DS, THE, DISTM; writes THV, THS, THO, F, ECC, C, A.
void ocageo5(DesignGeometry& g, const Pause& pause);

// Residual functions, XV = (free angle, three fixed values).
float thmrr(const XV& xv);   // option 1: (t, F, THO, DS)
float thmrm(const XV& xv);   // option 2, first search: (t, F, DM, DS)
float thmrrp(const XV& xv);  // option 2, second search: (t, F, DM, DS)
float thmrd(const XV& xv);   // option 3: (t, F, THO, DM)
float thmrf(const XV& xv);   // option 4: (t, DS, THO, DM)
float themr(const XV& xv);   // option 5, first search: (t, DS, THE, DISTM)
float thmrx(const XV& xv);   // option 5, second search: (t, DM, THV, DS)
float thmre(const XV& xv);   // option 5, third search: (t, DM, THV, DS)

}  // namespace ombrelta
