// The lineweight and point readers over a parsed JSON value, for the
// other readers of the forms; colours are read by doc's color_from_value. Private:
// brings in the JSON library.
#pragma once

#include <expected>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "doc/properties.h"
#include "geom/types.h"

namespace quodra::engine::forms {

std::expected<doc::Lineweight, std::string> read_lineweight(const nlohmann::json& v);
std::expected<geom::Vec2, std::string> read_point_pair(const nlohmann::json& array);

}  // namespace quodra::engine::forms
