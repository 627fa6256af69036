// The six primary parameters of an open Cassegrain design and the five design options: which four
// parameters each option prescribes, which solver closes the geometry from them, and the solve
// that every front end runs (solver, then beam clearance and offset centre).
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "geometry/design.h"

namespace ombrelta {

/// The six primary parameters; each option prescribes four of them.
enum class Param { kDM, kF, kTHO, kDS, kTHE, kDISTM };

inline constexpr int kParamCount = 6;

struct ParamInfo {
  Param param;
  float DesignGeometry::*field;
  bool angle;                  // typed and shown in degrees, held in radians
  std::string_view symbol;     // as the option menu names it: Dm F To Ds Te Lm
  std::string_view name;       // the design record's field: DM F THO DS THE DISTM
};

/// Indexed by Param.
inline constexpr std::array<ParamInfo, kParamCount> kParams{{
    {Param::kDM, &DesignGeometry::DM, false, "Dm", "DM"},
    {Param::kF, &DesignGeometry::F, false, "F", "F"},
    {Param::kTHO, &DesignGeometry::THO, true, "To", "THO"},
    {Param::kDS, &DesignGeometry::DS, false, "Ds", "DS"},
    {Param::kTHE, &DesignGeometry::THE, true, "Te", "THE"},
    {Param::kDISTM, &DesignGeometry::DISTM, false, "Lm", "DISTM"},
}};

constexpr const ParamInfo& param_info(Param p) { return kParams[static_cast<std::size_t>(p)]; }

/// A solver of one option (see solvers.h).
using Solver = void (*)(DesignGeometry& g, const Pause& pause);

struct OptionSpec {
  Solver solver;
  std::array<Param, 4> prescribed;  // in the order the dialogue asks for them
};

inline constexpr int kOptionCount = 5;

/// Option 1 to 5.
const OptionSpec& option_spec(int option);

/// The option that prescribes exactly these four parameters (in any order), or 0 when none does.
int option_prescribing(std::span<const Param> four);

// Solves the design from the option's four prescribed fields: the option's solver, then the beam
// clearance into CLR and the offset centre into XCEN. The other fields are read only where the
// solver writes them first, so the result depends on the four prescribed values alone.
void solve(DesignGeometry& g, int option, const Pause& pause);

}  // namespace ombrelta
