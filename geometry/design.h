// The design record of one open (offset-fed) Cassegrain antenna, and the values shared by the
// whole geometry engine.
//
// The main reflector (MR) is a paraboloid of focal length F whose focus F1 is also a focus of the
// hyperboloidal subreflector (SR); the feed stands at the other focus F2. Angles are radians;
// lengths are in whatever single unit the user types.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <string_view>

namespace ombrelta {

/// One design, in the order of the design report.
struct DesignGeometry {
  float DM = 0;     // main reflector diameter (projected aperture), length
  float F = 0;      // focal length of the MR paraboloid, length
  float THO = 0;    // offset angle of the main reflector, radians
  float DS = 0;     // subreflector diameter (edge-to-edge chord), length
  float A = 0;      // semi-transverse axis a of the SR hyperboloid, length
  float C = 0;      // half interfocal distance of the SR hyperboloid, length
  float THS = 0;    // half angle the MR subtends at F1, in SR coordinates, radians
  float THE = 0;    // feed half-subtended angle (half the angle the SR subtends at F2), radians
  float ECC = 0;    // eccentricity of the SR hyperboloid, no unit
  float DISTM = 0;  // distance from the MR surface to the feed point, length
  float THV = 0;    // SR edge angle seen from the MR vertex, radians
  float CLR = 0;    // beam clearance, length
  float XCEN = 0;   // centre of the MR offset, length
};

/// What a quantity of the record measures.
enum class Dimension { kLength, kAngle, kNone };

struct QuantityInfo {
  float DesignGeometry::*field;
  std::string_view name;  // the record's field name: DM, F, THO, …
  Dimension dimension;
};

/// The 13 quantities of a design, in the order of the design report.
inline constexpr std::array<QuantityInfo, 13> kQuantities{{
    {&DesignGeometry::DM, "DM", Dimension::kLength},
    {&DesignGeometry::F, "F", Dimension::kLength},
    {&DesignGeometry::THO, "THO", Dimension::kAngle},
    {&DesignGeometry::DS, "DS", Dimension::kLength},
    {&DesignGeometry::A, "A", Dimension::kLength},
    {&DesignGeometry::C, "C", Dimension::kLength},
    {&DesignGeometry::THS, "THS", Dimension::kAngle},
    {&DesignGeometry::THE, "THE", Dimension::kAngle},
    {&DesignGeometry::ECC, "ECC", Dimension::kNone},
    {&DesignGeometry::DISTM, "DISTM", Dimension::kLength},
    {&DesignGeometry::THV, "THV", Dimension::kAngle},
    {&DesignGeometry::CLR, "CLR", Dimension::kLength},
    {&DesignGeometry::XCEN, "XCEN", Dimension::kLength},
}};

/// Degrees-to-radians factor: the float nearest 0.017453292. Typed degrees are multiplied by it,
/// printed degrees are divided by it, and every fixed angle of the engine is a multiple of it.
inline constexpr float DTR = std::bit_cast<float>(std::uint32_t{0x3C8EFA35});

/// Residual argument vector: element 0 is the free angle (radians), elements 1 to 3 the three
/// fixed design values a residual function needs.
using XV = std::array<float, 4>;

/// A residual function of one angle; its sign changes across the root.
using Residual = float (*)(const XV& xv);

/// The root finder's pause: shows the message and returns when the user resumes. The engine does
/// no I/O of its own; whoever calls a solver decides what a pause does.
using Pause = std::function<void(std::string_view message)>;

}  // namespace ombrelta
