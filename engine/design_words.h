// What every output says about a design in words: the run's title, a design's status, the text of
// each quantity, its warnings, and why a point gives no design and where one exists.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/request.h"
#include "engine/study.h"
#include "geometry/vec3.h"

namespace ombrelta::engine {

/// A quantity of the design as written: an angle in degrees as degrees() gives it, else as stored.
float shown(const QuantityInfo& q, const DesignGeometry& g);

/// What a run computes, in one line: "Option 1: F To Ds Te prescribed, To from 30 to 60 by 10;
/// lengths in m, angles in degrees".
std::string run_title(const Request& r);

/// The warnings of a design, in words: the root finder's messages, then (with `non_finite`) the
/// quantities that are not finite. Empty for a design that closed without trouble.
std::vector<std::string> warning_texts(const Design& d, bool non_finite = true);

/// What every output says of a design, the first that applies: "not finite" (a quantity is not a
/// number or infinite), "unsound" (a condition of a physical design fails, geometry/forward.h),
/// "warning" (the root finder complained), else "ok". Only a physical design is ever ok.
/// A point of the complete solver that gives no design is "no design".
enum class Status { kOk, kWarning, kUnsound, kNotFinite, kNoDesign };
Status design_status(const Design& d);
std::string_view status_text(Status s);

/// The text of quantity i (of kQuantities) of a design as written: the complete solver's the
/// shortest decimal of its double (a prescribed value as typed, a solved angle in degrees), the
/// dialogue's the shortest decimal of its float; empty when it is not a number or infinite. With
/// `digits` (1 to 17; 0: in full), the table's: rounded to that many significant digits when the
/// shortest decimal has more (table_number).
std::string quantity_text(const Request& r, const Design& d, std::size_t i, int digits = 0);

/// `text`, the shortest decimal of `v`, when it has at most `digits` significant digits (a
/// trailing zero of a whole number is none: "1200" has two), else `v` rounded to `digits` as
/// significant() writes it: 0.1 and 1200 stay, 1.5144429639360506 at 7 digits is "1.514443".
/// Every number of the table's quantities goes through it.
std::string table_number(const std::string& text, double v, int digits);

/// The number behind quantity_text: a prescribed value as typed (a swept margin's CLR too), an
/// angle in degrees; the
/// dialogue's float as a double. Not a number when the design has none.
double quantity_value(const Request& r, const Design& d, std::size_t i);

/// Why a point gives no design and where one exists, one line each: "no design: Te < THS fails",
/// then per prescribed value "Ds must lie in 0.31..0.52 (Dm=1, F=3, Te=10 held)".
std::vector<std::string> no_design_lines(const Request& r, const Design& d);

/// Why values that fix a design give none when no angle THS closes the relations with them.
inline constexpr std::string_view kNoAntennaHasThese =
    "no open Cassegrain antenna has these four values, whatever the half angle THS (0° to 90°) under which F1 "
    "sees its main reflector";

/// Why a prescription gives no design, in words: the first failed condition of the closure of
/// the relations that came nearest to a design, with its values ("Te 17° is not below THS
/// 16.13°: a Cassegrain subreflector needs Te < THS"); kNoAntennaHasThese when there is no such
/// closure; else the engine's reason.
std::string no_design_reason(const NoDesign& none, std::string_view unit);
/// The same for a point of the run: a point of another family than the classical Cassegrain
/// gives its family's reason (solve_family's, in words) as it is.
std::string no_design_reason(const Design& d, std::string_view unit);

/// Whether a design's antenna figures mean anything: only a physical design's (geometry/forward.h)
/// are given; a design that is none gets kNoFigures instead (the JSON's "performance_why", the
/// table's line), and empty fields in the CSV.
bool has_figures(const Design& d);
inline constexpr std::string_view kNoFigures =
    "the design is no physical antenna (its status and warnings say why), so its figures would mean nothing";

/// Whether the request prescribes the quantity (a field of kQuantities).
bool prescribed(const Request& r, float DesignGeometry::*field);

/// Whether the request sweeps the margin CLR: its quantity CLR is then written as typed, the
/// point's margin, in every row (a point with no design's too).
bool margin_swept(const Request& r);

/// The four prescribed parameters by menu symbol: "F To Ds Te".
std::string given_symbols(const Request& r);

/// What a title calls the run's set: "option 1", or "Dm F Ds Lm prescribed" for a set that is
/// no option.
std::string title_set(const Request& r);

/// The warnings every output gives with a design: warning_texts, then each failed condition of a
/// physical design in an engineer's words (engine/soundness.h), then for a physical design the
/// antenna figures' warnings (performance_warnings of engine/performance.h: F2 inside the beam, for
/// nearly every design of this family, and what the inputs given open), lengths carrying `unit`.
/// They leave the design's status as it is: the status speaks of the geometry.
std::vector<std::string> design_warnings(const Design& d, std::string_view unit);

/// What a classical design's "cannot be compensated by tilting the feed alone" is followed by (a
/// warning of its own, and in the table's Mizuguchi readout after a semicolon): the
/// compensated geometry (--compensated), which tilts the subreflector axis as well, and what it
/// gives at the same values (study.h's Compensation): a design with no cross-polarisation by
/// geometrical optics, none, or that the compensated Gregorian needs a margin; in a sweep's row,
/// where it was not sought, that it cancels the cross-polarisation where it has a design. Empty
/// for the dialogue's solver, which solves the classical Cassegrain alone, and for a compensated
/// design.
std::string compensation_words(const Design& d);

/// The family's own figures of a design, for every family (a classical Cassegrain's from its
/// design in double, family_of): α and β in degrees, the feed axis, F2's signed distance from the
/// beam and, with --horn, the horn rim's (horn_gap): positive clear of the beam, negative inside.
struct FamilyFigures {
  double alpha = 0;
  double beta = 0;
  Vec3 axis;
  double f2_gap = 0;
  std::optional<double> horn_gap;
};
FamilyFigures family_figures(const Request& r, const Design& d);

/// Whether a design has the figures above: a physical design, as has_figures (the figures of any
/// other mean nothing).
bool has_family_figures(const Design& d);

}  // namespace ombrelta::engine
