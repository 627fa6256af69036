// The reader of a sweep on ombrelta-design's command line, --sweep NAME=START:STOP:STEP: the
// parameter, its three values, and the series they give (engine/sweep_series.h).
#pragma once

#include <string_view>

#include "engine/request.h"

namespace ombrelta::engine {

/// The sweep of `argument` ("To=40:50:5", or the margin's "CLR=0:0.05:0.01", a length of any
/// sign as CLR=H). Refused (request_values.h's ArgumentError): a text that is not
/// NAME=START:STOP:STEP, an unknown name, a value that is not a number, a zero step, a
/// series a run cannot make (a step that does not move the value, more than kMaxRows rows, values
/// beyond the float range), and a first or last value no design may prescribe (a parameter's).
/// A length's three values may carry units of their own, converted into `run_unit` (request_values.h,
/// length_number).
SweepAxis sweep(std::string_view argument, std::string_view run_unit);

}  // namespace ombrelta::engine
