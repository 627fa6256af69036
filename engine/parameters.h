// How the command line names the six primary parameters and reads their values, and views of the
// words that say what each of the 13 quantities of a design is (engine/quantities.h). The parameter table itself (field, angle or
// length, menu symbol, record name) and the option table are the engine's (geometry/options.h);
// these are the front end's words for them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/quantities.h"
#include "geometry/design.h"
#include "geometry/options.h"

namespace ombrelta::engine {

/// The parameter a command-line name stands for: its menu symbol (Dm F To Ds Te Lm) or its record
/// name (DM F THO DS THE DISTM), in any case. Nothing for any other name.
std::optional<Param> find_param(std::string_view name);

/// A typed number read as the dialogue reads one (lexical/decimal.h: D and Q exponents too),
/// rounded once, straight to the nearest float (the dialogue's value; a value below the smallest
/// float becomes zero), and once to double (the complete solver's). Nothing, with `why` set ("is
/// not a number", "is too large for a 32-bit float"), for anything else: blanks, a second number,
/// a suffix, "nan" or "inf", a value that rounds beyond the largest float; with `beyond_float` (a
/// value given to the complete solver) only when it rounds beyond the largest double ("is too
/// large for a double"; the float is then an infinity, which no one reads).
struct TypedNumber {
  float value;
  double exact;
};
std::optional<TypedNumber> read_typed(std::string_view text, std::string& why, bool beyond_float = false);

struct ParamText {
  std::string_view label;    // as a report names it
  std::string_view meaning;  // what it measures
};

constexpr std::array<ParamText, kParamCount> param_texts() {
  std::array<ParamText, kParamCount> texts{};
  for (const ParamInfo& p : kParams) {
    const QuantityWords& words = parameter_words(p.param);
    texts[static_cast<std::size_t>(p.param)] = {words.parameter, words.meaning};
  }
  return texts;
}

constexpr std::array<ParamText, kQuantities.size()> quantity_texts() {
  std::array<ParamText, kQuantities.size()> texts{};
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = {kQuantityWords[i].label, kQuantityWords[i].meaning};
  return texts;
}

/// Views of the one table of words (engine/quantities.h, kQuantityWords), for callers that index
/// by Param: a parameter's label and meaning.
inline constexpr std::array<ParamText, kParamCount> kParamTexts = param_texts();

/// The same view indexed like kQuantities: the report's label and the meaning of each quantity.
inline constexpr std::array<ParamText, kQuantities.size()> kQuantityTexts = quantity_texts();

/// The five valid sets of four, one line each ("  option 1: F To Ds Te  (F THO DS THE)").
std::string valid_sets();

/// The label a value of this dimension carries: `length_unit` for a length (may be empty),
/// "deg" for an angle, nothing for a ratio.
std::string_view unit_label(Dimension dimension, std::string_view length_unit);

}  // namespace ombrelta::engine
