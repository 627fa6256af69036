// The page's JSON API on the engine interface (engine/engine.h): a request as the page sends it,
// read into the engine's request by the engine's own reader, and the rows, pictures and files it
// gives, in the JSON every front end writes.
//
//   POST /api/design  {"family":"cassegrain","compensated":false,"values":{"Dm":"1200","F":"900",
//                     "Te":"12","Lm":"500"},"margin":"0","sweeps":["To=40:50:5"],"unit":"mm",
//                     "frequency":"12","wavelength":"","horn":"40","feed_taper":"-10","feed_q":"",
//                     "check":false,"solution":1,"pattern":false}
//     200 {"designs":[...],"csv":"...","svg":"<svg…>"|null,"view3d":"<svg…>"|null,
//          "pattern":{...}|null,"pattern_svg":"<svg…>"|null,"notes":["..."]}
//   POST /api/mesh    the same request and "format": "stl-main", "stl-sub", "obj" or "rims"
//     200 the file's bytes
//   400 {"error":"..."}: the words of the command line's usage error, or what is wrong with the
//       request's JSON itself.
//
// Each value is a text as typed or a JSON number (taken as its shortest decimal); "" is a value not
// given. `designs` holds one object per row, as `ombrelta-design --json` writes them; `svg` is
// the section of solution `solution` of a single design, or a sweep's plots; `view3d` its three
// dimensions. A page asks for one design at a time or a sweep to plot: a request of more than
// kMostRows rows is refused (the command line streams up to a billion; a reply is held whole).
#pragma once

#include <cstdint>
#include <string>

#include "web/server.h"

namespace ombrelta::web {

/// The most rows of one request.
inline constexpr std::int64_t kMostRows = 20'000;

/// POST /api/design and POST /api/mesh with their bodies; never throws but for memory.
Reply design_reply(const std::string& body);
Reply mesh_reply(const std::string& body);

}  // namespace ombrelta::web
