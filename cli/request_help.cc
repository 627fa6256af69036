/*
 * Builds the long text below the option list in --help, as one string returned by value. Fixed
 * prose alternates with parts made from the tables the program itself uses: kParams gives the
 * parameter lines, kQuantities with kQuantityWords the output lines, valid_sets() the dialogue's
 * options and kMaxRows the row limit. A new row in a table thus appears by itself, while a number
 * or rule typed in the prose must be changed by hand along with the code it describes. pad lines
 * up the columns of both lists.
 */
#include "cli/request_help.h"

#include <string_view>

#include "engine/parameters.h"
#include "engine/quantities.h"
#include "engine/sweep_series.h"
#include "geometry/options.h"

namespace ombrelta::cli {

using namespace engine;  // NOLINT(google-build-using-namespace): the command line is the engine's front end

namespace {

// Fills s with spaces on the right up to width, and returns a longer or equal one whole, never
// cut. A column therefore needs a width above its longest entry, or the next column touches it:
// "length" has six characters and is padded to 8, which leaves two spaces. The count is in bytes,
// so a character outside ASCII would shift the columns.
std::string pad(std::string_view s, std::size_t width) {
  std::string out(s);
  // The test guards an unsigned subtraction: for a string longer than width, width - out.size()
  // would wrap to a huge count and append would throw.
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

}  // namespace

// Has no state and takes no input, so each call gives the same text. The line breaks are typed
// into the literals to keep lines near 100 characters; a reworded sentence has to be broken again
// by hand.
std::string help_footer() {
  std::string s;
  s += "Parameters (NAME as the option menu shows it or as the design record names it, in any case;\n"
       "lengths in any one unit, angles in degrees):\n";
  // One line for each primary parameter, in the order of kParams. The symbol takes 4 columns, the
  // name 7 and the kind 8, after an indent of two, so the words start at column 22 as long as each
  // entry fits.
  for (const ParamInfo& p : kParams) {
    // The words are looked up by the parameter itself, not by position, so kParams may be in
    // another order than the table of words.
    const QuantityWords& words = parameter_words(p.param);
    // pad returns a std::string, which makes the chain of + work from the first literal on; the
    // views after it are converted because a string and a string_view cannot be joined by + in
    // every standard this may be built with.
    s += "  " + pad(p.symbol, 4) + pad(p.name, 7) + pad(p.angle ? "angle" : "length", 8) + std::string(words.parameter) +
         ": " + std::string(words.meaning) + "\n";
  }
  // Four out of six makes 15 sets, and taking away Dm F To Ds leaves the fourteen named here. The
  // literals are joined by the compiler into one before the + is applied, so valid_sets() lands
  // after the whole passage, right below the line that announces the dialogue's options.
  s += "\nAny four of the six fix a design but Dm F To Ds (Dm, F and To fix Ds): fourteen sets.\n"
       "The complete solver (the default) finds every physical design of the four values: Dm, F,\n"
       "Ds, A, C and Lm positive, ECC above 1, 0 < Te < THS < To, To + THS below 180 degrees. It\n"
       "reads each value as a double (angles times pi/180) and writes each number as the shortest\n"
       "decimal that reads back to the same double (a prescribed value as typed). Several designs\n"
       "are written one after the other, ascending THS, each with its solution number; when there\n"
       "is none, it says which condition fails first and, for each prescribed value, where that\n"
       "value gives a design with the other three held (\"no design: Ds must lie in 0.31..0.52\n"
       "(Dm=1, F=3, Te=10 held)\"), status 4. CLR=H asks for a clearance margin: the\n"
       "subreflector's edge H clear of the beam from the main reflector's lower edge (any finite\n"
       "length, negative too; default 0; --sweep CLR=START:STOP:STEP sweeps it).\n"
       "\n--solver dialogue solves as the dialogue does, its five options alone (the set picks the\n"
       "option), values rounded once to float, every number the shortest decimal of its float:\n" +
       valid_sets();
  s += "\nOutput: the 13 quantities of each design, prescribed or solved, lengths in the --unit label,\n"
       "angles in degrees:\n";
  // One index reads both tables: the record name comes from kQuantities, the label and meaning
  // from kQuantityWords. They must keep the same order, or a name would stand beside another
  // quantity's meaning.
  for (std::size_t i = 0; i < kQuantities.size(); ++i) {
    // "Main reflector diameter" has 23 characters, so a width of 32 leaves nine spaces before the
    // meaning. A label of 32 or more would run into it.
    s += "  " + pad(kQuantities[i].name, 7) + pad(kQuantityWords[i].label, 32) + std::string(kQuantityWords[i].meaning) +
         "\n";
  }
  // The row limit is inserted from kMaxRows and follows that constant. Other figures in this
  // passage are typed: the default of 7 digits repeats kDefaultDigits in request.h, and the exit
  // statuses and the 301 points are plain text too. The row example works out as two rows to a
  // point: rows 1 and 2 are point 1, 3 and 4 are point 2, so row 5 is the first solution of point
  // 3.
  s += "\nA prescribed length must be above 0, Te strictly between 0 and 90 degrees, To strictly\n"
       "between 0 and 180 degrees.\n"
       "\nA sweep varies one of the four parameters from START by STEP while the value lies up to\n"
       "0.4 STEP beyond STOP (the rows the dialogue's sweep gives); two sweeps give a grid, the\n"
       "first outermost. A sweep takes the place of a value given for the same parameter\n"
       "(F=1 To=45 Ds=0.2 Te=15 --sweep To=40:50:5 sweeps To). The margin CLR, a length, may be\n"
       "swept beside the four, alone or in a grid (not with --solver dialogue). A run makes at\n"
       "most " + std::to_string(kMaxRows) + " rows; a step too small to move the value at float precision, or a\n"
       "series that leaves the float range, is refused; a stop behind the start gives no rows, and\n"
       "says so.\n"
       "\nEvery design is marked: ok, or warning (the root search was unhappy), unsound (a condition\n"
       "of a physical design fails: Dm, F, Ds, A, C, Lm positive, ECC above 1, 0 < Te < THS < To,\n"
       "To + THS below 180 degrees), not finite (a quantity is not a number); the reasons are among\n"
       "its warnings. --check traces the feed's rays through each design and tells whether it is\n"
       "physically sound.\n"
       "\n--svg draws the design's cross-section to scale from the traced surfaces and rays (with\n"
       "--sweep: plots each solved quantity against the swept parameter); --points writes 301\n"
       "points along each reflector's section, edge to edge, as CSV; --json gives each design's\n"
       "traced geometry. All three use one frame, the plane of symmetry: the origin at F1, the\n"
       "paraboloid's focus; x along the paraboloid axis from its vertex towards the aperture; y\n"
       "across it, towards the main reflector's offset.\n"
       "\nA sweep's point may give no design, one or several: each design is a row (numbered in\n"
       "the order written) naming its point and solution; a point with none is a row of status\n"
       "no design. --svg and --points write one file per solution: the first under the name\n"
       "given, the others with -2, -3, ... before the extension.\n"
       "\nExit status: 0 success, 1 a checked design failed a check, 2 a usage error,\n"
       "3 the run could not be completed: an output or a file of --svg, --points, --stl, --obj or\n"
       "--rims could not be written (a reader that leaves early included), or memory ran out,\n"
       "4 the complete solver found no design at any point,\n"
       "5 the design to mesh (or draw with --view 3d) cannot be meshed, or the row --row chose\n"
       "gives none, or --svg cannot draw it (a coordinate would not be finite): no file of it is\n"
       "written. When several apply, 1 comes before 5, 5 before 4.\n"
       "A file of --svg or --points is written whole or not at all; the mesh files as one set.\n"
       "\n--stl, --obj and --rims write the two reflectors as meshes and their rims in 3-D, for CAD and\n"
       "electromagnetic solvers, in one frame: z along the outgoing beam (the paraboloid axis), y in\n"
       "the plane of symmetry towards the offset, x = y cross z, the origin on the axis of the main\n"
       "reflector's rim cylinder in the paraboloid's vertex plane (the JSON's geometry.frame_3d).\n"
       "--stl F.stl writes F-main_reflector.stl and F-subreflector.stl. A single design's files are\n"
       "written for each solution (-2, -3, ... before the extension, as --svg); with --sweep, --row N\n"
       "chooses the design meshed by the output's row, the CSV's and JSON's row, not the sweep's\n"
       "point: with two solutions at each point, row 5 is point 3, solution 1. A design that cannot\n"
       "be meshed writes none of them, status 5. --mesh-tolerance and --row shape these files\n"
       "alone, and are refused without one of them, as an option that would do nothing.\n"
       "--view 3d draws both reflectors in three dimensions in the --svg file instead of the section.\n"
       "\nThe antenna figures: --frequency (with --unit naming a length unit) or --wavelength give the\n"
       "sizes in wavelengths and the gain; --horn the blockage of the feed horn; --feed-taper or\n"
       "--feed-q the feed pattern cos^q for the efficiencies. With --check and --horn, the\n"
       "feed_point check fails when the horn's shadow covers more of the aperture than\n"
       "--blockage-tolerance, in percent (default 1).\n"
       "\nThe radiation pattern by physical optics (PO, two steps: feed to subreflector to main reflector,\n"
       "to the far field; no edge currents, no multiple reflections): --pattern FILE writes its cuts as CSV,\n"
       "--pattern-svg FILE plots them, and either (or --phi, --theta-max, --theta-step, --uv,\n"
       "--polarisation) adds its figures to the table and a pattern object to the JSON: the gain at the\n"
       "beam's peak, the directivity from the sphere's integral, the PO gain less the GO gain, each cut's\n"
       "half-power beamwidth and first sidelobe, the cross-polar peak within -3 dB, the squint of a\n"
       "circular polarisation and the spillover past each reflector. It needs --wavelength or --frequency\n"
       "and --feed-taper or --feed-q; with --sweep, --row N chooses the row. Cuts in the plane at\n"
       "azimuth phi about the beam axis, phi 0 in the plane of symmetry towards the offset, theta signed\n"
       "(Ludwig's third definition; levels in dBi, phases in degrees).\n"
       "\nUnits: a length (Dm, F, Ds, Lm, CLR, a sweep's values, --horn, --wavelength,\n"
       "--mesh-tolerance) is taken in the run's unit, or carries one of its own, written at once\n"
       "after the number (20cm, 1.5in; km m dm cm mm um mil in ft yd), converted into the unit\n"
       "of --unit, which must then be one of these. A frequency is in GHz, or carries Hz, kHz,\n"
       "MHz or GHz (12GHz, 900MHz); a bare frequency above 3000 GHz is refused, as hertz with\n"
       "their unit forgotten.\n"
       "\nValues: an empty value (--unit= or --unit \"\") is a usage error, and so is a value of\n"
       "--unit, --svg, --points, --stl, --obj or --rims that begins with '-': it is taken for the\n"
       "next option (write ./-name for such a file). A number may begin with '-'. Whole numbers\n"
       "(--jobs, --digits, --row) are decimal digits: 010 is ten.\n"
       "\nThe table writes each number to --digits significant digits (default 7), or in its shortest\n"
       "form when that is shorter; --json and --csv write every number as the shortest decimal that\n"
       "reads back to the same value.\n";
  return s;
}

}  // namespace ombrelta::cli
