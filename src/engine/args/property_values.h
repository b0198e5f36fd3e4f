// The values of a property change read from JSON the same way wherever they are given:
// colours, lineweights, transparencies and thicknesses. None of them look at a drawing.
#pragma once

#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "doc/properties.h"

namespace quodra::engine {

/// An integer 0 to 256 (0 ByBlock, 256 ByLayer, else an index) or a colour text;
/// reals, null and everything else give none.
std::optional<doc::Color> parse_color_value(const nlohmann::json& value);

/// A JSON number of millimetres (×100, rounded, held to 0..211), or a text: ByLayer,
/// ByBlock, Default, or millimetres with an optional "mm". None when invalid.
std::optional<doc::Lineweight> parse_lineweight_arg(const nlohmann::json& value);

/// A number, or a text (blanks around it trimmed, one trailing run of '%' and the
/// blanks before it dropped): ByLayer, ByBlock, or a percentage from 0 to 90 rounded
/// to a whole one. The range is checked before rounding, so 90.4 is refused.
std::optional<doc::Transparency> parse_transparency_value(const nlohmann::json& value);

}  // namespace quodra::engine
