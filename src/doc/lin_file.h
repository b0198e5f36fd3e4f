// The reader of linetype definition (.lin) text, and the header and number syntax that
// the hatch pattern reader shares with it.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "doc/linetype.h"
#include "doc/resource_report.h"

namespace quodra::doc {

/// The most linetypes one text gives; reading stops at the next one.
inline constexpr std::size_t kMaxLinFileLinetypes = 4096;
/// The most elements of one linetype.
inline constexpr std::size_t kMaxLinetypeElements = 256;

/// Reads .lin text: `*NAME[,description]`, then one pattern line `[A,]field,...` whose
/// fields are dash lengths, text elements `["text",style,S=..,R=..,X=..,Y=..]` or shape
/// elements (left out: they need shape files). Never fails: a definition it cannot use
/// is skipped whole with a warning naming its line; of two with one name (ASCII case
/// ignored) the first is kept.
ResourceParseReport<Linetype> parse_lin_file(std::string_view text);

struct DefinitionHeader {
  std::string name;         // trimmed, case kept, 1-255 characters, no control characters
  std::string description;  // trimmed, control characters left out, at most 255 characters
};

/// The text of a header line after its `*`: the name up to the first comma, the
/// description after it.
std::expected<DefinitionHeader, std::string> parse_definition_header(std::string_view text);

/// A rotation value in radians: a number with an optional unit letter d (degrees, also
/// without a letter), g (grads) or r (radians); the number at most 100000 in magnitude.
std::optional<double> parse_lin_angle(std::string_view text);

/// A decimal real (sign, digits with an optional point, optional exponent), trimmed,
/// finite and at most 1000000 in magnitude.
std::optional<double> parse_lin_number(std::string_view text);

}  // namespace quodra::doc
