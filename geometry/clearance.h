// The two quantities every design report ends with, whatever the option: the beam clearance and
// the centre of the main-reflector offset. Both are closed forms of a solved design; angles are
// radians, lengths in the design's unit.
#pragma once

namespace ombrelta {

/// Beam clearance of a solved design (length): the gap between the beam reflected by the lower
/// MR edge and the upper SR edge, positive when the subreflector stays out of the beam.
float cleara(float F, float C, float THO, float THS, float ECC);

/// Centre of the main-reflector offset (length): the mid-point between the MR edges seen from
/// the focus at THO − THS and THO + THS.
float centero(float F, float THO, float THS);

}  // namespace ombrelta
