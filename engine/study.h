// The designs of one run: a single design, a sweep's rows or a grid's, each solved on its own with
// the root finder's pauses recorded as warnings (nothing is read, nothing is run), and the blocks
// of rows in which a run makes them (spread over threads by engine/ordered_pool.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "antenna/figures.h"
#include "complete/solve_any.h"
#include "engine/branches.h"
#include "engine/check.h"
#include "engine/ordered_pool.h"
#include "engine/pattern_output.h"
#include "engine/remarks.h"
#include "engine/request.h"
#include "geometry/design.h"
#include "geometry/family.h"
#include "geometry/forward.h"

namespace ombrelta::engine {

/// What the root finder showed during one solve, where the dialogue would have paused.
struct Warnings {
  int not_bracketed = 0;        // "root must be bracketed in rtflsp"
  int too_many_iterations = 0;  // "rtflsp exceed maximum iterations"
  std::string other;            // any other message, as shown

  bool any() const { return not_bracketed > 0 || too_many_iterations > 0 || !other.empty(); }
};

/// What the compensated geometry gives at a classical design's four values and margin, for the
/// Mizuguchi warning of a classical design whose feed alone cannot be tilted to cancel the
/// cross-polarisation: sought for a point run alone (solve_point), since a solve of a compensated
/// family costs some ten classical ones and nearly every classical design has that warning.
enum class Compensation {
  kNotSought,   // a sweep's or a grid's row, or no such warning
  kDesign,      // the compensated family has a physical design there
  kNone,        // it has none at these values
  kNeedsMargin  // the compensated Gregorian, whose scale only a margin CLR=H gives, and none given
};

/// One solved design, or a point of the request that gives none.
struct Design {
  std::int64_t row = 1;    // from 1, in the order the rows are written
  std::int64_t point = 1;  // the request's point (a sweep's or a grid's row of values), from 1
  DesignGeometry g;        // the float record: the dialogue's, or the complete solver's rounded
  Warnings warnings;
  // The solver that made it: "dialogue" (the option's float solver) or "complete".
  std::string_view solver = "dialogue";
  // The complete solver's design in double, and the values prescribed as typed (angles in
  // degrees), which the writers show as typed.
  DoubleDesign exact;
  std::array<double, kParamCount> typed{};  // indexed by Param: the prescribed ones as typed
  double margin = 0;  // the margin h the point was solved with, as typed (point_margin); 0 for the dialogue's
  int solution = 1;   // 1 to solutions: ascending THS
  int solutions = 1;  // designs at this point: 0 when none (then `none` says why)
  // Its solution branch along the sweep or grid (engine/branches.h): known only when the rows are
  // written in order, and set then; 0 for a point with no design.
  int branch = 1;
  std::shared_ptr<const NoDesign> none;
  // A design of another family than the classical Cassegrain (--family, --compensated): the
  // family's design in double, whose lengths and angles `exact` and `g` hold too (its THV
  // generalised, family_double below); none for the classical Cassegrain, and for a point of a
  // family with no design, whose `none` holds the family's reason and its feasible ranges.
  std::optional<FamilyDesign> family;
  Family family_kind = Family::kClassicalCassegrain;  // the point's family, of a design or of none
  // The antenna figures of the design (antenna/figures.h) with the request's inputs: of the double
  // design (the complete solver's, or the dialogue's float record widened); left as they are
  // for a point with no design.
  antenna::Performance performance;
  // Its radiation pattern, when the request asks for one and this is the design of it (the single
  // design's, or the point --row chose); else none.
  std::shared_ptr<const DesignPattern> pattern;
  Compensation compensation = Compensation::kNotSought;  // of a classical design of the complete solver

  bool complete() const { return solver == "complete"; }
  /// The design in double: the complete solver's, or the dialogue's float record widened.
  DoubleDesign wide() const { return complete() ? exact : to_double(g); }
};

/// A family design's fields in the classical record's double design. THV, the subreflector's edge
/// angle seen from the main reflector's point M on the subreflector axis, is half the angle
/// between the directions from M to the two subreflector edges: in the classical family the rim is
/// symmetric about the axis, so it is each edge's angle from the axis, as the classical record's.
DoubleDesign family_double(const FamilyDesign& f);

/// The design of a classical Cassegrain as a family design (its α, β, F2's clearance): of the
/// family's own design, or of the classical record in double.
FamilyDesign family_of(const Design& d);

/// The designs of point `point` (from 1) of the request: one from the dialogue's solver; none,
/// one or several, ascending THS, from the complete solver (none: one Design with solutions 0,
/// the prescribed values in its record and the others not a number). Their rows are not set;
/// their antenna figures are, with the inputs of r.performance in the unit r.unit, and for a
/// point run alone, their `compensation`.
std::vector<Design> solve_point(const Request& r, std::int64_t point);

/// π/180 in double: a typed angle in degrees times it is the complete solver's angle.
inline constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

/// The typed values of point `point` (from 1), angles in degrees: the given ones, then the
/// swept ones (a swept margin is none of them: point_margin), start + (i − 1)·step as the
/// decimal it stands for, rounded once to double where start and step have at most 15 decimals
/// (else the sum in double).
std::array<Prescribed, 4> typed_values(const Request& r, std::int64_t point);

/// The clearance margin h of point `point` (from 1): a swept CLR's value there, as typed_values
/// forms a swept value; else CLR=H's, 0 when none is given.
double point_margin(const Request& r, std::int64_t point);

/// A field of the double design: a parameter's, or the i-th of kQuantities.
double& exact_field(DoubleDesign& d, Param p);
double exact_quantity(const DoubleDesign& d, std::size_t i);

/// The prescription of point `point` for the complete solver: typed values as doubles, angles
/// times π/180, a swept value start + (i − 1)·step in double; its margin point_margin's.
ombrelta::Prescription point_prescription(const Request& r, std::int64_t point);

/// How many designs the request makes: 1 without a sweep, else the product of the sweeps' rows.
std::int64_t row_count(const Request& r);

/// The design of row `row` (from 1): the prescribed fields set as the dialogue sets them (a
/// typed angle times DTR; a swept value as the dialogue's sweep forms it), then solved.
Design solve_row(const Request& r, std::int64_t row);

/// The index (from 1) along sweep axis `axis` of row `row`: the first axis outermost.
std::int64_t axis_index(const Request& r, std::int64_t row, std::size_t axis);

/// A design written in a block, as its branch is numbered (engine/branches.h) when the rows are
/// written in order.
struct Found {
  std::int64_t point = 1;
  int solutions = 1;   // 0: the point gives no design
  BranchKey key{};
  bool kept = false;   // the design is among the block's `designs`
  std::size_t branch_at = 0;  // where in the block's `out` its branch is written (npos: nowhere)
};

/// A run of consecutive rows and what was written for them.
struct Block {
  std::int64_t first = 1;  // the first row, from 1
  std::int64_t count = 0;
  std::string out;         // for standard output: the designs' texts without their row heads
  std::vector<std::size_t> starts;  // where each design's text begins in `out`
  std::vector<Found> found;         // what each design of `starts` is, for its branch
  std::int64_t designs_made = 0;    // designs (rows) the block's points gave
  std::vector<Remark> remarks;  // for standard error, in row order (engine/remarks.h)
  std::int64_t failed = 0; // designs that failed a check
  std::vector<Design> designs;  // the designs kept for a picture, a plot or the points
  std::vector<std::optional<CheckReport>> checks;  // their checks, where they are kept with them
};

/// The branch of each design of `found` (a block's, in row order), numbered point by point; 0 for
/// a point with no design.
std::vector<int> number_branches(BranchNumbering& numbering, std::span<const Found> found);

/// Traces design `d` (a design, not a point with none) as the request's --check does, into
/// `report`: a family design in double, a classical one by its float record with the tolerances of
/// the solver that made it (the complete solver's designs as made with no search).
void check_row(const Request& r, const Design& d, CheckReport& report);

/// Blocks a run holds at once, made and not yet written, whatever the number of threads: with
/// blocks of kBlockRows rows, at most 8192 designs. A design's bytes (a JSON object with --check
/// is the largest, some 6 kB) bound the memory of a run's pending rows to some 50 MB.
inline constexpr std::int64_t kBlockWindow = 128;

/// Rows per block of a run: enough that a block's work outweighs handing it over, few enough
/// that every thread gets many blocks of a sweep of some thousand rows.
inline constexpr std::int64_t kBlockRows = 64;

/// Fills blocks of at most `block_rows` rows with `compute`, on up to `jobs` threads (at most
/// kBlockWindow; the calling thread alone when jobs is 1 or there is a single block), and hands
/// each block to `emit` on the calling thread, in row order, so that the bytes written never
/// depend on the number of threads. The threads are started first; `ready` is then told how many
/// could be started (0: the calling thread computes every block itself), before any block is
/// emitted. An exception from `compute`, `emit` or `ready` stops the threads and is thrown again
/// here.
void run_in_blocks(std::int64_t rows, int jobs, std::int64_t block_rows,
                   const std::function<void(Block&)>& compute, const std::function<void(Block&)>& emit,
                   const std::function<void(int started)>& ready = {}, const StartThread& start = start_thread);

/// The threads of a sweep when --jobs is not given: one for each CPU the process may run on (its
/// affinity mask, which taskset and cpusets narrow), else one per core the system has; at least 1.
int default_jobs();

}  // namespace ombrelta::engine
