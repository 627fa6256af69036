// The plot of a pattern's cuts (--pattern-svg): the co- and cross-polar levels of each cut in dB
// relative to the beam's peak gain against θ in degrees, one colour per cut (the sweep plots'
// palette, engine/plot.h curve_style), the co-polar solid and the cross-polar dashed; the −3 dB
// level marked by a dashed line; a legend, and the figures beside the plot (pattern_figure_rows).
// Levels below kPlotFloorDB are drawn on the floor. A cut of more points than kMaxPlotPoints is
// drawn through the lowest and the highest level of each of kMaxPlotPoints stretches, so that no
// peak or null is lost and the file stays small.
//
// Marks that a reader or a test can find by id: plot-area (the frame of the curves), co-K and
// cross-K (the polylines of the K-th cut, from 1, in the order of --phi), minus-3dB (the line of
// the −3 dB level), legend.
#pragma once

#include <string>
#include <string_view>

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/pattern_output.h"
#include "engine/request.h"
#include "engine/study.h"

namespace ombrelta::engine {

inline constexpr double kPlotFloorDB = -50;
inline constexpr std::size_t kMaxPlotPoints = 2000;

/// The plot as a standalone SVG document, headed `title` over `subtitle`; lengths in `unit`.
/// Empty when a number of the page is not finite (svg::kNotFinite).
std::string pattern_plot(const DesignPattern& p, std::string_view title, std::string_view subtitle,
                         std::string_view unit);

/// The designs whose pattern the request asks for: every solution of the single design (the
/// point's one Design with solutions 0 when it has none), or the design of the sweep's row
/// --row chose, found by solving the points in order, each point's designs (or its one row of no
/// design) a row each; none when the output has fewer rows, which `notes` then says.
std::vector<Design> pattern_designs(const Request& r, std::string& notes);

/// The patterns of `designs` (pattern_designs, in order), with the request's options, its
/// figures' wavelength and feed, and --jobs threads (default_jobs when not given): one per
/// design, none (a null) for one that is not physical, or no design, which `notes` then says, a
/// line each. Throws pattern::PatternError for an antenna too many wavelengths across to sample.
std::vector<std::shared_ptr<const DesignPattern>> compute_patterns(const Request& r, const std::vector<Design>& designs,
                                                                   const pattern::Progress& progress,
                                                                   std::string& notes);

/// What the plot of solution k of `count` says under its title: the run, the solution, the
/// wavelength, the feed.
std::string pattern_subtitle(const Request& r, const DesignPattern& p, std::size_t k, std::size_t count);

}  // namespace ombrelta::engine
