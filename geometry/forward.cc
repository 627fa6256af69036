// The forward model in double precision. The relations are those of relations.cc, written here
// for doubles and for the clearance margin h; their derivations stand there, and what h changes
// is derived below.
#include "geometry/forward.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace ombrelta {

DoubleDesign forward_design(double F, double THO, double THS, double THE, double h) {
  DoubleDesign d;
  d.F = F;
  d.THO = THO;
  d.THS = THS;
  d.THE = THE;
  d.H = h;
  const double sin_ths = std::sin(THS);
  const double cos_ths = std::cos(THS);
  const double cos_tho = std::cos(THO);
  const double sin_the = std::sin(THE);
  const double cos_the = std::cos(THE);

  // G1: the MR edges, seen from F1 at THO ∓ THS, stand 2·F·tan((THO ∓ THS)/2) from the axis;
  // their difference is the projected aperture 4·F·sin THS / (cos THS + cos THO).
  d.DM = 4 * F * sin_ths / (cos_ths + cos_tho);

  // Generalised G2. The SR edges lie at one distance r from F1, at ±THS about the SR axis (the
  // hyperbola is symmetric about it), so the chord is DS = 2·r·sin THS, and an edge seen from F1 at
  // THO ± THS stands r·sin(THO ± THS) from the paraboloid axis. The beam reflected by the lower MR
  // edge runs parallel to the axis at y_low = 2·F·tan((THO − THS)/2); the edge nearest to it is the
  // one farther from the axis: the upper one (THO + THS) for THO ≤ 90°, the lower one (THO − THS)
  // for THO ≥ 90°, as sin(THO + THS) − sin(THO − THS) = 2·cos THO·sin THS. With ψ that edge's
  // angle, standing h clear of the beam, below it on the axis's side, it has
  //   r·sin ψ = y_low − h,   so   DS = 2·sin THS·(2·F·tan((THO − THS)/2) − h) / sin ψ.
  // With h = 0 and THO ≤ 90° this is G2 (2·F·tan(x/2) = sin x·2·F / (cos x + 1)). Nothing else
  // depends on h: the hyperbola's shape is fixed by the angles THS and THE alone (G3), its size by
  // DS (G4), and G5 (the feed 2·C from F1 on the SR axis) and G6 (the chord seen from the MR point
  // on that axis) are the same relations of the new DS. G1 does not involve the subreflector.
  const double y_low = 2 * F * std::tan((THO - THS) / 2);
  const double sin_near = std::max(std::sin(THO + THS), std::sin(THO - THS));
  d.DS = 2 * sin_ths * (y_low - h) / sin_near;

  // G3: a point of the branch around F1 seen at THS from F1 and at THE from F2 has
  // 1/e = sin(THS − THE) / (sin THE + sin THS).
  const double einv = std::sin(THS - THE) / (sin_the + sin_ths);
  d.ECC = 1 / einv;

  // G4: the law of cosines in the triangle F1, F2, SR edge, the edge DS/(2·sin THE) from F2 and
  // 2·a = 2·C·EINV nearer to F1: C = (cos THE − EINV)·DS / (2·sin THE·(1 − EINV²)).
  d.C = (cos_the - einv) * d.DS / (2 * sin_the * (1 - einv * einv));

  // A hyperbola's semi-transverse axis.
  d.A = d.C / d.ECC;

  // G5: along the SR axis the paraboloid lies 2·F / (1 + cos THO) from F1, the feed 2·C.
  d.DISTM = 2 * F / (1 + cos_tho) - 2 * d.C;

  // G6: from the MR point on the SR axis the SR edge is DS/2 off the axis and
  // 2·F / (1 + cos THO) − DS / (2·tan THS) back along it.
  const double tan_ths = std::tan(THS);
  const double k = (1 + cos_tho) * d.DS;
  d.THV = std::atan(tan_ths * k / (tan_ths * 4 * F - k));

  // The clearance measured as the float CLEARA measures it, at the edge nearest the beam: the
  // edge, at r = C·(1 − EINV²) / (cos THS + EINV) from F1 (the hyperbola's polar form about F1),
  // stands r·sin ψ from the axis; y_low less that is the gap. It equals h by construction, to
  // rounding: a measurement of the design, not a copy of the margin.
  const double r_edge = d.C * (1 - einv * einv) / (cos_ths + einv);
  d.CLR = y_low - r_edge * sin_near;

  // The mid-point of the MR edges' distances from the axis.
  d.XCEN = F * (std::tan((THO - THS) / 2) + std::tan((THO + THS) / 2));
  return d;
}

double param_value(const DoubleDesign& d, Param p) {
  switch (p) {
    case Param::kDM:
      return d.DM;
    case Param::kF:
      return d.F;
    case Param::kTHO:
      return d.THO;
    case Param::kDS:
      return d.DS;
    case Param::kTHE:
      return d.THE;
    case Param::kDISTM:
      return d.DISTM;
  }
  return 0;
}

DesignGeometry to_float(const DoubleDesign& d) {
  DesignGeometry g;
  for (std::size_t i = 0; i < kQuantities.size(); ++i) g.*kQuantities[i].field = static_cast<float>(d.*kDoubleFields[i]);
  return g;
}

DoubleDesign to_double(const DesignGeometry& g) {
  DoubleDesign d;
  for (std::size_t i = 0; i < kQuantities.size(); ++i) d.*kDoubleFields[i] = static_cast<double>(g.*kQuantities[i].field);
  return d;
}

namespace {

constexpr std::array<std::string_view, kPhysicalCount> kRules{{
    "every quantity finite",
    "F > 0",
    "Dm > 0",
    "Ds > 0",
    "Te > 0",
    "Te < THS",
    "THS < To",
    "To + THS < 180 deg",
    "ECC > 1",
    "C > 0",
    "A > 0",
    "Lm > 0",
    "the subreflector in front of the main reflector",
}};

}  // namespace

std::string_view physical_rule(Physical c) { return kRules[static_cast<std::size_t>(c)]; }

std::vector<Physical> physical_failures(const DoubleDesign& d) {
  using enum Physical;
  std::vector<Physical> failed;
  const std::array<double, 13> all{d.DM, d.F, d.THO, d.DS, d.A, d.C, d.THS,
                                   d.THE, d.ECC, d.DISTM, d.THV, d.CLR, d.XCEN};
  bool finite = true;
  for (const double v : all) finite = finite && std::isfinite(v);
  if (!finite) failed.push_back(kFinite);
  // Each test is written so that a not-a-number fails it.
  const auto check = [&](bool holds, Physical c) {
    if (!holds) failed.push_back(c);
  };
  check(d.F > 0, kFPositive);
  check(d.DM > 0, kDmPositive);
  check(d.DS > 0, kDsPositive);
  check(d.THE > 0, kTePositive);
  check(d.THE < d.THS, kTeBelowThs);
  check(d.THS < d.THO, kThsBelowTo);
  check(d.THO + d.THS < std::numbers::pi, kSumBelow180);
  check(d.ECC > 1, kEccAboveOne);
  check(d.C > 0, kCPositive);
  check(d.A > 0, kAPositive);
  check(d.DISTM > 0, kLmPositive);
  // The SR edges stand DS/(2·sin THS) from F1 (G2); the MR point on the ray to the lower edge, at
  // THO − THS, stands 2·F/(1 + cos(THO − THS)) from F1 (the paraboloid's polar form about its
  // focus). Along the subreflector from that edge, the hyperbola's distance from F1 falls to its
  // vertex and rises back to the other edge, while the paraboloid's grows with the angle from
  // THO − THS to THO + THS: so the whole subreflector is nearer to F1 than the main reflector
  // exactly when that edge is. An edge on the main reflector is not in front of it: with h = 0
  // and THO > 90° the generalised G2 puts the lower edge there exactly, and rounding must not
  // call that side of it a design, so the edge must stand kSrGap of that distance in front.
  // 1 + cos ψ is written 2·cos²(ψ/2), which does not cancel where ψ nears 180°.
  const double cos_half_lower = std::cos((d.THO - d.THS) / 2);
  check(d.DS * (2 * cos_half_lower * cos_half_lower) < (1 - kSrGap) * 4 * d.F * std::sin(d.THS), kSrInFront);
  return failed;
}

}  // namespace ombrelta
