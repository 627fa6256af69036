// A STAND-IN for the page's API until the engine interface (engine/engine.h) answers it: it turns
// each request into ombrelta-design's command line and runs that in-process (cli/run.h), its
// standard output and error into memory files and its picture and mesh files into a temporary
// folder of its own, removed after each request. The handler on the engine interface replaces it,
// keeping the request and the replies below; nothing else in web/ depends on this file.
//
// The request (POST /api/design), a JSON object; every field may be left out:
//   {"family": "cassegrain" | "gregorian", "compensated": false,
//    "values": {"Dm": "1200", "F": "900", "Te": "12", "Lm": "500"},   // any names of the command line
//    "margin": "0", "sweeps": ["To=40:50:5"], "unit": "mm",
//    "frequency": "12", "wavelength": "", "horn": "40", "feed_taper": "-10", "feed_q": "",
//    "check": false, "solution": 1}
// A value is a string as typed or a number; an empty string is a value not given.
// The reply, 200: {"designs": [the --json objects, one per row], "csv": "the --csv text",
//   "svg": the section of design `solution` of a single point, or the sweep's plot, or null,
//   "view3d": the --view 3d picture of design `solution` of a single point, or null,
//   "notes": [the lines written on standard error]}.
// 400: {"error": the command line's usage error, without the program's name and the usage line
//   that follows it}, and the same for a body that is not such an object, and for sweeps of more
//   than 10 000 rows together (the command line takes a billion: a reply of that would be
//   terabytes).
//
// POST /api/mesh: the same request and "format": "stl-main" | "stl-sub" | "obj" | "rims": the
// file of design `solution`, binary STL as application/octet-stream, OBJ and rims as text/plain;
// 400 as above; 422 with the reason when the point has no design or its design cannot be meshed.
#pragma once

#include "web/server.h"

namespace ombrelta::web {

/// The API above, on ombrelta-design's command line.
Api interim_api();

}  // namespace ombrelta::web
